// Inside the window library: who must wake when the platform clock moves.
#pragma once

namespace win::detail {

// Wakes threads that wait for messages, so due timers are seen.
void WakeAllMessageQueues();
// Wakes threads in timed waits on kernel objects, so passed deadlines are seen.
void WakeTimedWaits();

// A deadline on the platform clock; INFINITE time-outs give none.
struct Deadline {
  bool infinite;
  unsigned long long atMs;
};
Deadline DeadlineAfter(unsigned long timeoutMs);
// Milliseconds of real time to wait at most before looking at the deadline again: the rest of the time on the
// real clock, unbounded (-1) on the manual clock, which wakes the waiters itself when it moves.
long long RealWaitMsUntil(const Deadline& deadline);
bool HasPassed(const Deadline& deadline);

}  // namespace win::detail
