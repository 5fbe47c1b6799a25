// When a session on the manual clock starts its clock.
//
// The session's clock starts at the real time and runs ahead of it.  The answers the session's server
// connection gives date their records at the session's start ("{today}"), so a session that passes midnight
// finds its own records a day old after it: the information conversion's day's broadcast store, opened after
// the session's midnight, takes none of them.  So a session that could pass midnight, one started less than
// kSessionSpan before it, starts its clock at the next midnight and plays the whole script on the next day.
#pragma once

#include <chrono>
#include <ctime>

namespace zylqor {

// Longer than any session script plays on the manual clock.
inline constexpr std::chrono::seconds kSessionSpan{3600};

// The session clock's start for a session started at `now` (local time): now, or the next midnight.
std::time_t SessionClockStart(std::time_t now);

}  // namespace zylqor
