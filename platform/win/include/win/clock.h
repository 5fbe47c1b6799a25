// The platform clock: the one source of time for timers, tick counts, timed waits and the time of day.
//
// Programs run on the real clock.  Tests install a manual clock and advance it; everything that waits on
// time (window timers, timed waits on events) wakes when the manual clock passes its deadline, so no test
// sleeps.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

#include "win/types.h"

namespace win {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale, for timers and time-outs.
  virtual std::uint64_t MonotonicMs() const = 0;
  // Seconds since 1970-01-01 UTC, for the time of day.
  virtual std::time_t TimeOfDay() const = 0;
  virtual bool IsManual() const = 0;
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::time_t timeOfDay = 1767225600 /* 2026-01-01 00:00:00 UTC */);

  std::uint64_t MonotonicMs() const override;
  std::time_t TimeOfDay() const override;
  bool IsManual() const override { return true; }

  // Moves time forward and wakes every thread that waits on time.  The time of day moves with it.
  void Advance(std::uint64_t milliseconds);
  void SetTimeOfDay(std::time_t timeOfDay);

 private:
  mutable std::mutex m_mutex;
  std::uint64_t m_monotonicMs = 0;
  std::time_t m_timeOfDayBase;
  std::uint64_t m_monotonicAtBase = 0;
};

const Clock& CurrentClock();
// Installs a manual clock for the whole process (tests) and returns it; UseRealClock goes back.
ManualClock& UseManualClock(std::time_t timeOfDay = 1767225600);
void UseRealClock();

}  // namespace win

DWORD GetTickCount();
// On the manual clock Sleep lets the time pass by advancing the clock instead of blocking.
void Sleep(DWORD milliseconds);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Local time of day from the platform clock.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
