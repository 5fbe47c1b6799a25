/*
 * Compares the local day now and kSessionSpan later: at 22:30 the day stays and now is returned,
 * at 23:30 it changes and the next midnight is.
 */
#include "SessionClock.h"

namespace zylqor {

std::time_t SessionClockStart(std::time_t now) {
  const std::time_t end = now + static_cast<std::time_t>(kSessionSpan.count());
  std::tm started{};
  std::tm ended{};
  if (::localtime_r(&now, &started) == nullptr || ::localtime_r(&end, &ended) == nullptr ||
      ended.tm_mday == started.tm_mday) {
    return now;
  }
  ended.tm_hour = 0;
  ended.tm_min = 0;
  ended.tm_sec = 0;
  // Lets mktime work out whether daylight saving time holds at that midnight.
  ended.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&ended);
  return midnight == -1 ? now : midnight;
}

}  // namespace zylqor
