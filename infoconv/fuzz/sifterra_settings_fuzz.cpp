// The settings file and the broker list (the input's first and second arrival): the items are the file's or
// the defaults, a record interval from 50 to 2000, item intervals from 1 to 1000, and at most 20 broker items
// more.
#include <filesystem>
#include <vector>

#include "data/SifterraSettings.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(sifterra_settings)(const std::uint8_t* data, std::size_t size) {
  constexpr char kSettings[] = "C:\\ZylQor\\zylconfig\\sifterra.set";
  constexpr char kBrokers[] = "C:\\ZylQor\\zylconfig\\Sifterra.INI";
  const char* files[] = {kSettings, kBrokers};
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "zylqor" / "zylconfig");
  zyltest::WriteFuzzFile(kSettings, "");
  zyltest::WriteFuzzFile(kBrokers, "");
  std::size_t next = 0;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes bytes) {
    if (next < 2) zyltest::WriteFuzzFile(files[next++], zyltest::FuzzText(bytes));
  });
  sifterra::GlobalSettings probe;
  const std::size_t stored = sifterra::ReadSettingsFile(kSettings, probe).size();
  std::vector<sifterra::SifterraItem> items = sifterra::DefaultItems(20100813);
  const std::size_t held = stored > 0 ? stored : items.size();
  sifterra::GlobalSettings settings;
  sifterra::LoadUserSettings(kSettings, kBrokers, 20100813, items, settings);
  zyltest::FuzzRequire(settings.m_nRecordInterval >= 50 && settings.m_nRecordInterval <= 2000,
                       "the record interval in range");
  zyltest::FuzzRequire(items.size() >= held && items.size() <= held + 20, "at most 20 broker items more");
  for (const sifterra::SifterraItem& item : items)
    zyltest::FuzzRequire(item.interval >= 1 && item.interval <= 1000, "every item's interval in the dialog's range");
  for (std::size_t i = held; i < items.size(); ++i) {
    zyltest::FuzzRequire(items[i].category == 3 && items[i].name[31] == '\0', "new broker names end in their field");
  }
  return 0;
}
