// Time into a session on the platform clock (win/clock.h), from the moment the object was made.  The script
// player schedules by it and the picture index labels by it, so both tell the same times.
#pragma once

#include <cstdint>

#include "win/clock.h"

namespace zylhost {

class SessionTime {
 public:
  SessionTime() : m_startMs(win::CurrentClock().MonotonicMs()) {}
  std::uint64_t Ms() const { return win::CurrentClock().MonotonicMs() - m_startMs; }

 private:
  std::uint64_t m_startMs;
};

}  // namespace zylhost
