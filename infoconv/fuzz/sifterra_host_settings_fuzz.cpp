// The host's settings file: read whatever it holds, with each market block looked for inside the file.
#include <filesystem>

#include "data/SifterraSettings.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(sifterra_host_settings)(const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "zylqor" / "zylconfig");
  zyltest::WriteFuzzFile("C:\\ZylQor\\zylconfig\\zylQorset.set", zyltest::FuzzText({data, size}));
  sifterra::MarketSlots slots;
  sifterra::QorHostSettings copy{};
  zyltest::FuzzRequire(sifterra::ReadHostSettings("C:\\ZylQor", &copy, slots) == 0, "an existing file is read");
  zyltest::FuzzRequire(slots.Name(0) == "SZ" && slots.Name(8) == "FE", "the slots are named");
  return 0;
}
