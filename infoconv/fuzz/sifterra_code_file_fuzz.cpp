// Market code files as the host leaves them: a table of at most 65536 records of the slot's market, and a
// search of the input as a text over it.
#include <filesystem>
#include <memory>
#include <string>

#include "data/CodeTables.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(sifterra_code_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "zylqor" / "data");
  zyltest::WriteFuzzFile("C:\\ZylQor\\data\\SHcode.cod", bytes);
  sifterra::MarketSlots slots;
  slots.SetStandardNames();
  slots.SetEnabled(1, 1);
  sifterra::LoadCodeTablesFromFiles(slots, "C:\\ZylQor");
  const auto table = slots.Table(1);
  zyltest::FuzzRequire(!table || table->size() <= 65536, "at most 65536 records");
  if (table) {
    for (const sifterra::CodeRecord& record : *table) {
      zyltest::FuzzRequire(std::string(record.market) == "SH", "every record of the slot's market");
    }
  }
  const std::string text(bytes);
  for (const int allMatches : {0, 1}) {
    const auto found = sifterra::FindCodesInText(slots, text.c_str(), allMatches);
    zyltest::FuzzRequire(found.size() <= (table ? table->size() : 0), "no more matches than records");
  }
  return 0;
}
