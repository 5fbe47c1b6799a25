// Inside the window library: who must wake when the platform clock moves.
#pragma once

#include <functional>
#include <memory>

#include "win/types.h"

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

class KernelObject;

// A wait on one kernel object that another loop drives (a wait that also handles messages): while it lives,
// onChange runs, under the kernel objects' lock, whenever any object changes or the platform clock moves.
class ObjectWait {
 public:
  ObjectWait(HANDLE handle, std::function<void()> onChange);
  ~ObjectWait();
  ObjectWait(const ObjectWait&) = delete;
  ObjectWait& operator=(const ObjectWait&) = delete;

  // False for a handle that names no object.
  bool IsValid() const { return m_object != nullptr; }
  // True, and the object consumed, when it is signalled now.
  bool Poll();

 private:
  std::function<void()> m_onChange;
  std::shared_ptr<KernelObject> m_object;
};

}  // namespace win::detail
