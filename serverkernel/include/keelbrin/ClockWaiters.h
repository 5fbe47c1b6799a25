// Threads that wait for a change of state guarded by a std::mutex, with time-outs on the platform clock.
//
// The platform clock is the one the tests drive: with the manual clock a wait ends when the test advances
// the clock past its deadline, never on the real clock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "win/types.h"

namespace keelbrin {

class CClockWaiters {
 public:
  enum class WaitResult { Ready, TimedOut, Failed };

  // Waits until ready() holds or `milliseconds` have passed on the platform clock (INFINITE: no limit).
  // ready() is called with `lock` held; the lock is released while the thread sleeps.
  template <typename Ready>
  WaitResult WaitUntil(std::unique_lock<std::mutex>& lock, DWORD milliseconds, Ready ready) {
    const std::uint64_t deadline = DeadlineAfter(milliseconds);
    for (;;) {
      if (ready()) return WaitResult::Ready;
      const DWORD left = TimeLeft(milliseconds, deadline);
      if (left == 0) return WaitResult::TimedOut;
      if (!SleepUntilNotified(lock, left)) return WaitResult::Failed;
    }
  }

  // Wakes every waiting thread; the caller holds the mutex that guards the state.
  void NotifyAll();

 private:
  static std::uint64_t DeadlineAfter(DWORD milliseconds);
  static DWORD TimeLeft(DWORD milliseconds, std::uint64_t deadline);
  bool SleepUntilNotified(std::unique_lock<std::mutex>& lock, DWORD milliseconds);

  std::vector<HANDLE> m_sleepers;  // the wake-up events of the threads inside SleepUntilNotified
};

}  // namespace keelbrin
