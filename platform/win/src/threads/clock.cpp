/*
 * Supplies elapsed time, time of day, deadlines and sleeping from one current clock, either the
 * real one or a manual one that moves only when told. An atomic pointer selects the clock, so a
 * switch reaches all of these together. Advancing the manual clock or switching clocks wakes the
 * message queues and timed waits, which must then check their deadlines again.
 */
#include "win/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "threads/wakeups.h"

namespace win {
namespace {

class RealClock final : public Clock {
 public:
  std::uint64_t MonotonicMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  std::time_t TimeOfDay() const override { return std::time(nullptr); }
  bool IsManual() const override { return false; }
};

RealClock g_realClock;
ManualClock g_manualClock;
std::atomic<const Clock*> g_currentClock{&g_realClock};

void NotifyClockChanged() {
  detail::WakeAllMessageQueues();
  detail::WakeTimedWaits();
}

}  // namespace

ManualClock::ManualClock(std::time_t timeOfDay) : m_timeOfDayBase(timeOfDay) {}

std::uint64_t ManualClock::MonotonicMs() const {
  std::lock_guard lock(m_mutex);
  return m_monotonicMs;
}

std::time_t ManualClock::TimeOfDay() const {
  std::lock_guard lock(m_mutex);
  // Whole seconds since the base was set are added: 2500 ms after a base of 1000 gives 1002.
  return m_timeOfDayBase + static_cast<std::time_t>((m_monotonicMs - m_monotonicAtBase) / 1000);
}

void ManualClock::Advance(std::uint64_t milliseconds) {
  {
    std::lock_guard lock(m_mutex);
    m_monotonicMs += milliseconds;
  }
  // Called after m_mutex is released: waking takes the dispatcher lock, and waiters read this
  // clock while holding that lock, so notifying under m_mutex could deadlock.
  NotifyClockChanged();
}

void ManualClock::SetTimeOfDay(std::time_t timeOfDay) {
  std::lock_guard lock(m_mutex);
  m_timeOfDayBase = timeOfDay;
  // The monotonic count itself is not reset, so deadlines already computed from it keep their
  // meaning.
  m_monotonicAtBase = m_monotonicMs;
}

const Clock& CurrentClock() { return *g_currentClock.load(std::memory_order_acquire); }

ManualClock& UseManualClock(std::time_t timeOfDay) {
  g_manualClock.SetTimeOfDay(timeOfDay);
  g_currentClock.store(&g_manualClock, std::memory_order_release);
  NotifyClockChanged();
  return g_manualClock;
}

void UseRealClock() {
  g_currentClock.store(&g_realClock, std::memory_order_release);
  NotifyClockChanged();
}

namespace detail {

Deadline DeadlineAfter(unsigned long timeoutMs) {
  if (timeoutMs == INFINITE) return {true, 0};
  return {false, CurrentClock().MonotonicMs() + timeoutMs};
}

bool HasPassed(const Deadline& deadline) {
  return !deadline.infinite && CurrentClock().MonotonicMs() >= deadline.atMs;
}

long long RealWaitMsUntil(const Deadline& deadline) {
  const Clock& clock = CurrentClock();
  // -1 tells the caller to wait without a time limit. Real time says nothing about a manual
  // deadline; Advance wakes the waiter instead.
  if (deadline.infinite || clock.IsManual()) return -1;
  std::uint64_t now = clock.MonotonicMs();
  // Compared first because the unsigned subtraction would wrap for a deadline already past.
  return now >= deadline.atMs ? 0 : static_cast<long long>(deadline.atMs - now);
}

}  // namespace detail
}  // namespace win

// The cast keeps the low 32 bits, so the count starts again from 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(win::CurrentClock().MonotonicMs()); }

void Sleep(DWORD milliseconds) {
  const win::Clock& clock = win::CurrentClock();
  if (clock.IsManual()) {
    // Returns without really sleeping, and the time moves for all users of the manual clock.
    win::g_manualClock.Advance(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  std::time_t now = win::CurrentClock().TimeOfDay();
  std::tm local{};
  localtime_r(&now, &local);
  *lpSystemTime = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900),
                             static_cast<WORD>(local.tm_mon + 1),
                             static_cast<WORD>(local.tm_wday),
                             static_cast<WORD>(local.tm_mday),
                             static_cast<WORD>(local.tm_hour),
                             static_cast<WORD>(local.tm_min),
                             static_cast<WORD>(local.tm_sec),
                             0};
}
