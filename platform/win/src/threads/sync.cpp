// Kernel objects live in one handle table guarded by one lock, with one condition for all waiters: waits are
// rare and short in this system, and a single lock makes waiting on several objects at once simple.
#include "win/sync.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "threads/mapping_objects.h"
#include "threads/process_objects.h"
#include "threads/wakeups.h"

namespace win::detail {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool IsSignaled() const = 0;
  // Called when a wait is satisfied by this object: auto-reset events reset, semaphores count down.
  virtual void Consume() {}
};

}  // namespace win::detail

namespace {

using win::detail::KernelObject;

class Event final : public KernelObject {
 public:
  Event(bool manualReset, bool signaled) : m_manualReset(manualReset), m_signaled(signaled) {}
  bool IsSignaled() const override { return m_signaled; }
  void Consume() override {
    if (!m_manualReset) m_signaled = false;
  }
  void Set(bool signaled) { m_signaled = signaled; }

 private:
  bool m_manualReset;
  bool m_signaled;
};

class Semaphore final : public KernelObject {
 public:
  Semaphore(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}
  bool IsSignaled() const override { return m_count > 0; }
  void Consume() override { --m_count; }
  bool Release(LONG count, LONG* previous) {
    if (count <= 0 || count > m_maximum - m_count) return false;
    if (previous) *previous = m_count;
    m_count += count;
    return true;
  }

 private:
  LONG m_count;
  LONG m_maximum;
};

// A thread may be held before its start (created suspended) or hold itself (SuspendThread on its own handle):
// either waits on the table's condition until the suspend count is back at 0.
class Thread final : public KernelObject {
 public:
  explicit Thread(DWORD suspendCount) : m_suspendCount(suspendCount) {}
  bool IsSignaled() const override { return m_finished; }
  DWORD Id() const { return m_id; }
  void SetId(DWORD id) { m_id = id; }
  bool IsHeld() const { return m_suspendCount > 0; }
  DWORD Suspend() { return m_suspendCount++; }
  DWORD Resume() { return m_suspendCount > 0 ? m_suspendCount-- : 0; }
  void Finish(DWORD exitCode) {
    m_exitCode = exitCode;
    m_finished = true;
  }
  DWORD ExitCode() const { return m_finished ? m_exitCode : STILL_ACTIVE; }

 private:
  bool m_finished = false;
  DWORD m_exitCode = 0;
  DWORD m_id = 0;
  DWORD m_suspendCount;
};

// A process of the user: signalled when it ended (a program this process started is reaped and noted at once;
// another is seen to be gone when a wait looks).
class Process final : public KernelObject {
 public:
  explicit Process(pid_t pid) : m_pid(pid) {}
  bool IsSignaled() const override { return m_ended || (::kill(m_pid, 0) != 0 && errno == ESRCH); }
  pid_t Pid() const { return m_pid; }
  void End() { m_ended = true; }

 private:
  pid_t m_pid;
  bool m_ended = false;
};

// The descriptor of a shared memory object; never signalled.
class Mapping final : public KernelObject {
 public:
  explicit Mapping(int descriptor) : m_descriptor(descriptor) {}
  ~Mapping() override { ::close(m_descriptor); }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  bool IsSignaled() const override { return false; }
  int Descriptor() const { return m_descriptor; }

 private:
  int m_descriptor;
};

struct Dispatcher {
  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t nextHandle = 0x1000;
  // The waits other loops drive (win::detail::ObjectWait), told of every change.
  std::vector<const std::function<void()>*> listeners;

  // The caller holds the lock.
  void NotifyChanged() {
    changed.notify_all();
    for (const auto* listener : listeners) (*listener)();
  }
};

Dispatcher& TheDispatcher() {
  static Dispatcher* dispatcher = new Dispatcher;  // outlives threads still running at exit
  return *dispatcher;
}

HANDLE AddObject(std::shared_ptr<KernelObject> object) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  std::uintptr_t handle = d.nextHandle;
  d.nextHandle += 4;
  d.objects.emplace(handle, std::move(object));
  return reinterpret_cast<HANDLE>(handle);
}

// Looks an object up; the caller holds the dispatcher lock.
template <typename T = KernelObject>
T* FindObject(HANDLE handle) {
  auto& objects = TheDispatcher().objects;
  auto it = objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == objects.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

// Changes an object of type T under the lock and wakes the waiters; FALSE for a handle of another kind.
template <typename T, typename Change>
BOOL ChangeObject(HANDLE handle, Change change) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  T* object = FindObject<T>(handle);
  if (!object || !change(*object)) return FALSE;
  d.NotifyChanged();
  return TRUE;
}

// Returns the index of the object that satisfies the wait (0 for wait-all), or -1; consumes on success.
int TrySatisfy(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll) {
  if (waitAll) {
    for (const auto& object : objects)
      if (!object->IsSignaled()) return -1;
    for (const auto& object : objects) object->Consume();
    return 0;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsSignaled()) {
      objects[i]->Consume();
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

namespace win::detail {

void WakeTimedWaits() {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  d.NotifyChanged();
}

ObjectWait::ObjectWait(HANDLE handle, std::function<void()> onChange) : m_onChange(std::move(onChange)) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  d.listeners.push_back(&m_onChange);
  if (auto found = d.objects.find(reinterpret_cast<std::uintptr_t>(handle)); found != d.objects.end())
    m_object = found->second;
}

ObjectWait::~ObjectWait() {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  std::erase(d.listeners, &m_onChange);
}

bool ObjectWait::Poll() {
  std::lock_guard lock(TheDispatcher().mutex);
  return TrySatisfy({m_object}, false) == 0;
}

}  // namespace win::detail

void InitializeCriticalSection(LPCRITICAL_SECTION) {}
void DeleteCriticalSection(LPCRITICAL_SECTION) {}
void EnterCriticalSection(LPCRITICAL_SECTION section) { section->mutex.lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { section->mutex.unlock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) { return section->mutex.try_lock() ? TRUE : FALSE; }

HANDLE CreateEventA(void*, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  return AddObject(std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
}

BOOL SetEvent(HANDLE hEvent) {
  return ChangeObject<Event>(hEvent, [](Event& event) { return event.Set(true), true; });
}

BOOL ResetEvent(HANDLE hEvent) {
  return ChangeObject<Event>(hEvent, [](Event& event) { return event.Set(false), true; });
}

HANDLE CreateSemaphoreA(void*, LONG lInitialCount, LONG lMaximumCount, LPCSTR) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) return nullptr;
  return AddObject(std::make_shared<Semaphore>(lInitialCount, lMaximumCount));
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount) {
  return ChangeObject<Semaphore>(
      hSemaphore, [&](Semaphore& semaphore) { return semaphore.Release(lReleaseCount, lpPreviousCount); });
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE startAddress, LPVOID parameter,
                    DWORD creationFlags, DWORD* threadId) {
  if (!startAddress) return nullptr;
  auto thread = std::make_shared<Thread>((creationFlags & CREATE_SUSPENDED) ? 1 : 0);
  HANDLE handle = AddObject(thread);
  Dispatcher& d = TheDispatcher();
  std::mutex started;
  std::condition_variable startedSignal;
  DWORD newThreadId = 0;
  std::thread([=, &started, &startedSignal, &newThreadId, &d] {
    const DWORD id = GetCurrentThreadId();
    {
      std::lock_guard lock(d.mutex);
      thread->SetId(id);
    }
    {
      // Notifying under the lock: the creator cannot return (and drop these locals) before it is done.
      std::lock_guard lock(started);
      newThreadId = id;
      startedSignal.notify_one();
    }
    {
      std::unique_lock lock(d.mutex);
      d.changed.wait(lock, [&] { return !thread->IsHeld(); });
    }
    DWORD exitCode = startAddress(parameter);
    std::lock_guard lock(d.mutex);
    thread->Finish(exitCode);
    d.NotifyChanged();
  }).detach();
  std::unique_lock lock(started);
  startedSignal.wait(lock, [&] { return newThreadId != 0; });
  if (threadId) *threadId = newThreadId;
  return handle;
}

DWORD ResumeThread(HANDLE hThread) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  Thread* thread = FindObject<Thread>(hThread);
  if (!thread) return kThreadSuspendFailed;
  const DWORD previous = thread->Resume();
  d.NotifyChanged();
  return previous;
}

DWORD SuspendThread(HANDLE hThread) {
  Dispatcher& d = TheDispatcher();
  std::unique_lock lock(d.mutex);
  auto found = d.objects.find(reinterpret_cast<std::uintptr_t>(hThread));
  const auto thread = found == d.objects.end() ? nullptr : std::dynamic_pointer_cast<Thread>(found->second);
  if (!thread || thread->Id() != GetCurrentThreadId()) return kThreadSuspendFailed;
  const DWORD previous = thread->Suspend();
  d.changed.wait(lock, [&] { return !thread->IsHeld(); });
  return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, DWORD* exitCode) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  Thread* thread = FindObject<Thread>(hThread);
  if (!thread || !exitCode) return FALSE;
  *exitCode = thread->ExitCode();
  return TRUE;
}

namespace win::detail {

HANDLE AddProcessObject(pid_t pid) { return AddObject(std::make_shared<Process>(pid)); }

pid_t ProcessOfHandle(HANDLE handle) {
  std::lock_guard lock(TheDispatcher().mutex);
  const Process* process = FindObject<Process>(handle);
  return process ? process->Pid() : 0;
}

void NoteProcessEnded(pid_t pid) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  for (auto& [handle, object] : d.objects)
    if (auto* process = dynamic_cast<Process*>(object.get()); process && process->Pid() == pid) process->End();
  d.NotifyChanged();
}

HANDLE AddMappingObject(int descriptor) { return AddObject(std::make_shared<Mapping>(descriptor)); }

int MappingDescriptorOfHandle(HANDLE handle) {
  std::lock_guard lock(TheDispatcher().mutex);
  const Mapping* mapping = FindObject<Mapping>(handle);
  return mapping ? mapping->Descriptor() : -1;
}

}  // namespace win::detail

BOOL CloseHandle(HANDLE hObject) {
  Dispatcher& d = TheDispatcher();
  std::lock_guard lock(d.mutex);
  return d.objects.erase(reinterpret_cast<std::uintptr_t>(hObject)) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  Dispatcher& d = TheDispatcher();
  std::unique_lock lock(d.mutex);
  // Holding shared owners keeps the objects alive even if another thread closes a handle during the wait.
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    auto it = d.objects.find(reinterpret_cast<std::uintptr_t>(lpHandles[i]));
    if (it == d.objects.end()) return WAIT_FAILED;
    objects.push_back(it->second);
  }
  if (objects.empty()) return WAIT_FAILED;

  const win::detail::Deadline deadline = win::detail::DeadlineAfter(dwMilliseconds);
  for (;;) {
    int satisfied = TrySatisfy(objects, bWaitAll != FALSE);
    if (satisfied >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(satisfied);
    if (win::detail::HasPassed(deadline)) return WAIT_TIMEOUT;
    long long realWait = win::detail::RealWaitMsUntil(deadline);
    if (realWait < 0)
      d.changed.wait(lock);
    else
      d.changed.wait_for(lock, std::chrono::milliseconds(realWait));
  }
}

namespace {

// Milliseconds for poll(): the real wait until the deadline, -1 for none.
int PollTimeout(const win::detail::Deadline& deadline) {
  const long long realWait = win::detail::RealWaitMsUntil(deadline);
  return realWait < 0 ? -1 : static_cast<int>(std::min<long long>(realWait, std::numeric_limits<int>::max()));
}

// The wait, told on changed (an eventfd) of every change from before its first look at the object, so a signal
// that comes between a look and the poll still ends the poll; a move of the platform clock tells it too.
DWORD WaitNoticingChanges(HANDLE object, int descriptor, short events, DWORD milliseconds, int changed) {
  win::detail::ObjectWait wait(object, [changed] { ::eventfd_write(changed, 1); });
  if (object && !wait.IsValid()) return WAIT_FAILED;
  const win::detail::Deadline deadline = win::detail::DeadlineAfter(milliseconds);
  for (;;) {
    if (object && wait.Poll()) return WAIT_OBJECT_0;
    if (win::detail::HasPassed(deadline)) return WAIT_TIMEOUT;
    pollfd fds[] = {{descriptor, events, 0}, {changed, POLLIN, 0}};
    if (::poll(fds, 2, PollTimeout(deadline)) < 0 && errno != EINTR) return WAIT_FAILED;
    if (fds[0].revents != 0) return WAIT_OBJECT_0 + 1;
    eventfd_t drained;
    ::eventfd_read(changed, &drained);
  }
}

}  // namespace

namespace win {

DWORD WaitForObjectOrDescriptor(HANDLE object, int descriptor, short events, DWORD milliseconds) {
  const int changed = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (changed < 0) return WAIT_FAILED;
  const DWORD outcome = WaitNoticingChanges(object, descriptor, events, milliseconds, changed);
  ::close(changed);
  return outcome;
}

}  // namespace win
