// Dates from the server's records read as times: whatever the bytes, a text that is accepted names a day and a
// time of day that exist.
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(time_text)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::string text(bytes.substr(0, bytes.find('\0')));  // the callers pass NUL-terminated texts
  for (const int withClock : {0, 1}) {
    SYSTEMTIME time{};
    if (!CZylQorQQBaseFunction::GetTime(text.c_str(), withClock, time)) continue;
    zyltest::FuzzRequire(time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31,
                         "an accepted date exists");
    zyltest::FuzzRequire(time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wDayOfWeek < 7,
                         "an accepted time of day exists");
  }
  return 0;
}
