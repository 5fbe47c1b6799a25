#include "keelbrin/ClockWaiters.h"

#include <algorithm>

#include "win/clock.h"
#include "win/sync.h"

namespace keelbrin {
namespace {

// The auto-reset event a thread sleeps on while it waits; made when the thread first waits.
class ThreadWakeEvent {
 public:
  ThreadWakeEvent() : m_event(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
  ~ThreadWakeEvent() {
    if (m_event != nullptr) CloseHandle(m_event);
  }
  ThreadWakeEvent(const ThreadWakeEvent&) = delete;
  ThreadWakeEvent& operator=(const ThreadWakeEvent&) = delete;

  HANDLE Get() const { return m_event; }

 private:
  HANDLE m_event;
};

HANDLE ThisThreadWakeEvent() {
  thread_local ThreadWakeEvent event;
  return event.Get();
}

std::uint64_t NowMs() { return win::CurrentClock().MonotonicMs(); }

}  // namespace

std::uint64_t CClockWaiters::DeadlineAfter(DWORD milliseconds) {
  return milliseconds == INFINITE ? 0 : NowMs() + milliseconds;
}

DWORD CClockWaiters::TimeLeft(DWORD milliseconds, std::uint64_t deadline) {
  if (milliseconds == INFINITE) return INFINITE;
  const std::uint64_t now = NowMs();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

void CClockWaiters::NotifyAll() {
  for (HANDLE sleeper : m_sleepers) SetEvent(sleeper);
}

// A notification between the release of the lock and the sleep is not lost: the event stays set.  A stale
// one from an earlier wait only makes the caller look at the state once more.
bool CClockWaiters::SleepUntilNotified(std::unique_lock<std::mutex>& lock, DWORD milliseconds) {
  const HANDLE event = ThisThreadWakeEvent();
  if (event == nullptr) return false;
  m_sleepers.push_back(event);
  lock.unlock();
  const DWORD result = WaitForSingleObject(event, milliseconds);
  lock.lock();
  m_sleepers.erase(std::find(m_sleepers.begin(), m_sleepers.end(), event));
  return result != WAIT_FAILED;
}

}  // namespace keelbrin
