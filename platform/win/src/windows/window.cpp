/*
 * Gives threads their message queues, made on first need, and moves messages between windows,
 * threads and processes. A window's record decides the route: a send runs the procedure at once on
 * the owner thread, is handed to the owner's queue from another thread, or goes to the remote side
 * of a proxy; a post joins the owner's queue. GetOrPeek takes messages out again and
 * DispatchMessageA calls the procedure. The loops that wait for a message, an answer, a descriptor
 * or an object keep handling incoming sends, so threads that send to each other do not block for
 * good.
 */
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "windows/input_state.h"
#include "windows/remote_window.h"
#include "threads/thread_queue.h"
#include "windows/window_core.h"
#include "windows/window_registry.h"
#include "win/clock.h"
#include "win/copydata.h"
#include "win/control.h"
#include "win/expect.h"
#include "threads/wakeups.h"

namespace win::detail {
namespace {

// Counting starts at 1 because 0 in t_threadId means that the thread has no number yet.
std::atomic<DWORD> g_nextThreadId{1};

// Maps thread ids to queues. The pointers are weak so that the directory never keeps the queue of
// an ended thread alive; a reader must lock an entry before using it.
struct QueueDirectory {
  std::mutex mutex;
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueDirectory& Directory() {
  static QueueDirectory* directory = new QueueDirectory;  // outlives threads still running at exit
  return *directory;
}

void EndThreadWindows(ThreadQueue& queue);

// Owns the calling thread's queue; at the thread's end its windows go away and waiting senders get 0.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // The order matters: the queue first leaves the directory, so PostThreadMessageA can no longer
  // find it, then shuts down, and then its windows go. The inner block releases the directory's
  // mutex before the other two steps run.
  ~QueueHolder() {
    if (!queue) return;
    {
      std::lock_guard lock(Directory().mutex);
      Directory().queues.erase(queue->ThreadId());
    }
    queue->Shutdown();
    EndThreadWindows(*queue);
  }
};

thread_local DWORD t_threadId = 0;
thread_local QueueHolder t_queue;
// Where the cursor was for the last message this thread removed, x in the low word and y in the
// high word. Peeking without removal leaves it alone.
thread_local DWORD t_lastMessagePos = 0;
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The calling thread's queue if it has one yet.
ThreadQueue* CurrentQueueIfMade() { return t_queue.queue.get(); }

// The record of a window the calling thread owns, or null; valid until the thread destroys the window.
WindowRecord* OwnRecord(HWND hwnd) {
  if (WindowRecord* cached = Windows().FindOwn(hwnd)) return cached;
  // A thread without a queue owns no window, because creating one makes the queue first. The test
  // also matters for proxies and the desktop: their owner is null and would otherwise compare
  // equal to a null queue.
  ThreadQueue* own = CurrentQueueIfMade();
  auto record = own ? Windows().Find(hwnd, own) : nullptr;
  return record && record->owner.get() == own ? record.get() : nullptr;
}

// False for an unknown handle, and also for a proxy or the desktop, which have a record but no
// owner.
bool IsWindowOfAThread(HWND hwnd) {
  auto record = Windows().Find(hwnd);
  return record && record->owner;
}

// The record must stay alive until the procedure is called; the procedure may destroy the window.
LRESULT CallProcedureOf(const WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = record.hwnd;
  // Read once, so the null test and the call use the same procedure even if ReplaceProcedure
  // changes the record in between.
  WNDPROC proc = record.proc;
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Looks the window up anew on each call. A window destroyed since the message was sent therefore
// answers 0, while a live window of another thread breaks the expectation below.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const WindowRecord* own = OwnRecord(hwnd)) return CallProcedureOf(*own, message, wParam, lParam);
  ZYL_EXPECT(!IsWindowOfAThread(hwnd), "a window procedure runs on its owner thread");
  return 0;
}

// An atomic field of a window's record: without the lock for a window of the calling thread.
template <typename T>
T ReadAtomicField(HWND hwnd, std::atomic<T> WindowRecord::*field) {
  if (const WindowRecord* own = Windows().FindOwn(hwnd)) return (own->*field).load();
  // For a window of another thread the shared pointer keeps the record alive during the read. An
  // unknown window gives T{}, which is null for the pointer fields read here.
  auto record = Windows().Find(hwnd, CurrentQueueIfMade());
  return record ? (record.get()->*field).load() : T{};
}

// Handles the messages other threads have sent to this thread's windows.
// Handles the messages other threads have sent to this thread's windows, and the requests other processes
// have sent on the connections this thread serves.
void HandleIncomingSends(ThreadQueue& queue) {
  // Runs until no send is left, so one call can run many procedures, and these may send messages
  // or destroy windows themselves. Callers must not rely on window state they read before the
  // call.
  while (SentMessage* sent = queue.TakeIncomingSend())
    ThreadQueue::Complete(*sent, CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam));
  queue.ServeReadyWatched();
}

// How long a sleep may last before the thread's next timer is due; -1 stands for no limit when no
// timer is set.
long long RealTimeoutForTimers(ThreadQueue& queue) {
  std::optional<std::uint64_t> due = queue.NextTimerDue();
  if (!due) return -1;
  return RealWaitMsUntil(Deadline{false, *due});
}

LRESULT SendToOtherThread(ThreadQueue& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message lives on this stack frame and the target thread works on it there, so after a
  // successful Send this function must not return before `done` is set.
  SentMessage sent{hwnd, message, wParam, lParam, CurrentQueueShared()};
  // A refused send looks the same to the caller as a procedure that returned 0.
  if (!target.Send(sent)) return 0;
  ThreadQueue& own = CurrentQueue();
  while (!sent.done.load(std::memory_order_acquire)) {
    // Needed against deadlock: if the procedure in the other thread sends a message back to this
    // one, that message is handled here, and only then can the first send be answered.
    HandleIncomingSends(own);
    own.Sleep({.answered = &sent.done}, -1);
  }
  return sent.result;
}

// Takes the records out directly, without DestroyWindow, so the procedures are not called with
// WM_DESTROY or WM_NCDESTROY.
void EndThreadWindows(ThreadQueue& queue) {
  for (HWND hwnd : Windows().OwnedBy(&queue)) Windows().Remove(hwnd);
}

// The common body of GetMessageA (remove and wait) and PeekMessageA (never wait). A quit gives
// FALSE only when waiting; to a peek it is a message like the others and gives TRUE.
BOOL GetOrPeek(LPMSG msg, HWND hWnd, UINT first, UINT last, bool remove, bool wait) {
  ThreadQueue& queue = CurrentQueue();
  const ThreadQueue::Filter filter{hWnd, first, last};
  for (;;) {
    // Comes before each fetch, so even a peek that finds nothing lets other threads' sends
    // through.
    HandleIncomingSends(queue);
    switch (queue.Fetch(*msg, filter, remove)) {
      // GetMessage says FALSE for WM_QUIT, whether it came from PostQuitMessage or was posted.
      case ThreadQueue::Fetched::Message:
        // `continue` belongs to the outer loop: a message RouteInput turns down is already off the
        // queue, so the next one is fetched in its place. A peek that removes nothing skips this
        // step and shows the message unrouted.
        if (remove && !RouteInput(*msg)) continue;
        if (remove) NoteInputRead(*msg);
        if (remove) t_lastMessagePos = MAKELONG(static_cast<WORD>(msg->pt.x), static_cast<WORD>(msg->pt.y));
        return wait && msg->message == WM_QUIT ? FALSE : TRUE;
      case ThreadQueue::Fetched::Quit: return wait ? FALSE : TRUE;
      case ThreadQueue::Fetched::Nothing: break;
    }
    if (!wait) return FALSE;
    // The sleep ends at the latest when the next timer is due, and the loop then fetches again.
    // Waking up does not promise a message.
    queue.Sleep({.fetchable = &filter}, RealTimeoutForTimers(queue));
  }
}

}  // namespace

// The reference stays good until the calling thread ends, since t_queue holds the queue for that
// long.
ThreadQueue& CurrentQueue() {
  if (ThreadQueue* made = CurrentQueueIfMade()) return *made;
  return *CurrentQueueShared();
}

// Makes the queue on the thread's first call and enters it in the directory. From then on other
// threads can post to this one by its id.
std::shared_ptr<ThreadQueue> CurrentQueueShared() {
  if (!t_queue.queue) {
    t_queue.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    std::lock_guard lock(Directory().mutex);
    Directory().queues[t_queue.queue->ThreadId()] = t_queue.queue;
  }
  return t_queue.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard lock(Directory().mutex);
  auto it = Directory().queues.find(threadId);
  // lock() gives null for a queue whose thread has just let go of it, so callers see an ended
  // thread and an unknown id alike.
  return it == Directory().queues.end() ? nullptr : it->second.lock();
}

void WakeAllMessageQueues() {
  // Strong pointers are gathered under the lock and the queues woken after it is released. The
  // pointers keep each queue alive until then, even if its thread ends meanwhile, and Wake never
  // runs with the directory locked.
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    std::lock_guard lock(Directory().mutex);
    for (auto& [id, queue] : Directory().queues)
      if (auto alive = queue.lock()) queues.push_back(std::move(alive));
  }
  for (auto& queue : queues) queue->Wake();
}

// A top-level window without WS_POPUP gets a null parent here even when its record names an owner
// window.
std::optional<ParentAndId> ParentAndIdOf(HWND hwnd) {
  std::optional<ParentAndId> found;
  Windows().Inspect(hwnd, [&](const WindowRecord& r) {
    // GetParent's answer: the parent of a child, the owner of a pop-up window.
    const HWND parent = r.parent ? r.parent : (r.style & WS_POPUP) ? r.ownerWindow : nullptr;
    found = ParentAndId{parent, r.controlId};
  });
  return found;
}

bool IsOwnedByCallingThread(HWND hwnd) { return OwnRecord(hwnd) != nullptr; }

// Runs on the thread that is to own the window. The record is complete before it is registered,
// then come WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE and, if asked for, the showing. Returns null
// without a procedure, for a child without a valid parent, when a creation message refuses, or
// when a handler destroys the window.
HWND CreateWindowWithProcedure(const WindowCreation& creation, WNDPROC proc, void* object) {
  if (!proc) return nullptr;
  const bool child = (creation.style & WS_CHILD) != 0;
  if (child && !IsWindow(creation.parent)) return nullptr;
  auto record = std::make_shared<WindowRecord>();
  record->owner = CurrentQueueShared();
  record->proc = proc;
  record->object = object;
  record->className = creation.className ? creation.className : "";
  record->caption = creation.caption ? creation.caption : "";
  // Visibility is held back although the CREATESTRUCT still reports it. ShowWindow must find the
  // window hidden at the end, or it would leave out WM_SHOWWINDOW.
  record->style = creation.style & ~WS_VISIBLE;
  record->exStyle = creation.exStyle;
  // The window given to a top-level window is its owner; an owner is always a top-level window.
  record->parent = child ? creation.parent : nullptr;
  // If the window given is itself a child, its top-level ancestor becomes the owner: a pop-up
  // created from a button belongs to the dialog around that button.
  record->ownerWindow = child ? nullptr : GetAncestor(creation.parent, GA_ROOT);
  record->controlId = creation.controlId;
  record->rect = creation.rect;
  record->restoredRect = creation.rect;
  // From here on other threads can find the window by its handle.
  HWND hwnd = Windows().Add(record);

  const RECT& r = creation.rect;
  // Height and y come before width and x in this structure. The rectangle {10, 20, 110, 70} gives
  // cy 50, cx 100, y 20 and x 10.
  CREATESTRUCT create{creation.createParam, creation.parent, creation.controlId,
                      static_cast<int>(r.bottom - r.top), static_cast<int>(r.right - r.left),
                      static_cast<int>(r.top), static_cast<int>(r.left), static_cast<LONG>(creation.style),
                      creation.caption, creation.className, creation.exStyle};
  LPARAM createParam = reinterpret_cast<LPARAM>(&create);
  // Zero from WM_NCCREATE or -1 from WM_CREATE calls the window off; a refused WM_NCCREATE means
  // WM_CREATE is not sent. The window is registered by now, so it goes through DestroyWindow and
  // hears the destroy messages as well.
  if (!proc(hwnd, WM_NCCREATE, 0, createParam) || proc(hwnd, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // As on Windows, a new window hears its size and place, and a window made visible is shown (and, if it is a
  // top-level window, activated) only once it exists.
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(create.cx), static_cast<WORD>(create.cy)));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(create.x), static_cast<WORD>(create.y)));
  if (creation.style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Handlers of the messages above may already have destroyed the window.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

WNDPROC ClassProcedure(LPCSTR className) {
  static std::once_flag standardControls;
  // A second thread waits here until the registration is complete, so it cannot miss a standard
  // class. RegisterStandardControls must not call this function, since the once_flag would then
  // wait for itself.
  std::call_once(standardControls, win::RegisterStandardControls);
  return Windows().ClassProcedure(className);
}

WNDPROC ReplaceProcedure(HWND hwnd, WNDPROC proc) {
  WNDPROC previous = nullptr;
  Windows().Modify(hwnd, [&](WindowRecord& record) {
    // Proxies and the desktop have no procedure to replace; they are left as they are and the
    // answer stays null.
    if (!record.owner) return;
    previous = record.proc;
    record.proc = proc;
  });
  return previous;
}

bool StoreCaption(HWND hwnd, LPCSTR text) {
  return Windows().Modify(hwnd, [&](WindowRecord& record) { record.caption = text ? text : ""; });
}

void* AttachedObject(HWND hwnd) { return ReadAtomicField(hwnd, &WindowRecord::object); }

void SetAttachedObject(HWND hwnd, void* object) {
  Windows().Modify(hwnd, [&](WindowRecord& record) { record.object = object; });
}

void* AttachedControl(HWND hwnd) { return ReadAtomicField(hwnd, &WindowRecord::control); }

void SetAttachedControl(HWND hwnd, void* control) {
  Windows().Modify(hwnd, [&](WindowRecord& record) { record.control = control; });
}

// Makes a proxy: a record with `remote` set and no owner. These two fields are how the rest of the
// code tells it from a window of this process.
HWND RegisterRemoteWindow(std::shared_ptr<RemoteWindow> remote) {
  auto record = std::make_shared<WindowRecord>();
  record->remote = std::move(remote);
  return Windows().Add(std::move(record));
}

std::shared_ptr<RemoteWindow> RemoteWindowOf(HWND hwnd) {
  auto record = hwnd ? Windows().Find(hwnd) : nullptr;
  return record ? record->remote : nullptr;
}

void UnregisterRemoteWindow(HWND proxy) {
  auto record = Windows().Find(proxy);
  // The check keeps a local window from losing its record without going through DestroyWindow.
  if (record && record->remote) Windows().Remove(proxy);
}

HWND FindLocalTopLevelWindow(LPCSTR className, LPCSTR caption) { return Windows().FindTopLevel(className, caption); }

// The descriptor is served by the thread that owns the window, whichever thread calls this. False
// if the window is unknown or has no owner.
bool WatchOnOwnerThread(HWND window, std::shared_ptr<WatchedDescriptor> watched) {
  auto record = Windows().Find(window);
  return record && record->owner && record->owner->Watch(std::move(watched));
}

// Looks only at the calling thread's queue, so it must run on the thread that serves the
// descriptor.
void StopWatching(const WatchedDescriptor& watched) { CurrentQueue().StopWatching(watched); }

// Returns true once the sleep reports the descriptor and false when the time is up; a negative
// timeout waits without limit.
bool WaitReadableHandlingSends(int fd, int timeoutMs) {
  // The fd is waited on in real time, whatever the platform clock: it is I/O, not a timer.
  using std::chrono::steady_clock;
  ThreadQueue& queue = CurrentQueue();
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    HandleIncomingSends(queue);
    long long wait = -1;
    if (timeoutMs >= 0) {
      // The cast cuts towards zero, so 0.4 ms past the deadline still gives 0 and the descriptor
      // gets one more look without waiting. Only a full millisecond past it gives up.
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
      if (wait < 0) return false;
    }
    if (queue.Sleep({.fd = fd}, wait)) return true;
  }
}

}  // namespace win::detail

using win::detail::CurrentQueue;
using win::detail::WindowRecord;
using win::detail::Windows;

DWORD GetCurrentThreadId() {
  // Numbered on first use. The counter is atomic, so two threads asking at once get different ids.
  if (!win::detail::t_threadId) win::detail::t_threadId = win::detail::g_nextThreadId++;
  return win::detail::t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL RegisterClassA(const WNDCLASS* wndClass) {
  return wndClass && Windows().RegisterClass(*wndClass) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, UINT controlId, LPVOID lpParam) {
  WNDPROC proc = win::detail::ClassProcedure(lpClassName);
  if (!proc) return nullptr;
  RECT rect{x, y, x + nWidth, y + nHeight};
  return win::detail::CreateWindowWithProcedure(
      {dwExStyle, lpClassName, lpWindowName, dwStyle, rect, hWndParent, controlId, lpParam}, proc, nullptr);
}

// Works only on the owner thread and only once per window. The record stays registered until
// WM_NCDESTROY has been handled, because CallProcedure finds the procedure through it.
BOOL DestroyWindow(HWND hWnd) {
  bool destroyable = false;
  Windows().Modify(hWnd, [&](WindowRecord& r) {
    // Test and mark happen in one Modify call. A handler that calls DestroyWindow again for the
    // same window, say from WM_DESTROY, gets FALSE instead of a second round of messages.
    destroyable = r.owner && r.owner.get() == &CurrentQueue() && !r.destroying;
    if (destroyable) r.destroying = true;
  });
  if (!destroyable) return FALSE;
  // Owned windows go first; then parents hear WM_DESTROY before their children, and children hear
  // WM_NCDESTROY before their parents.
  for (HWND owned : Windows().OwnedWindowsOf(hWnd)) DestroyWindow(owned);
  // Must come while the window still exists, since giving up activation, focus and capture sends
  // messages.
  win::detail::HandOffInput(hWnd);
  win::detail::CallProcedure(hWnd, WM_DESTROY, 0, 0);
  for (HWND child : Windows().ChildrenOf(hWnd)) DestroyWindow(child);
  win::detail::CallProcedure(hWnd, WM_NCDESTROY, 0, 0);
  // The queue drops what it holds for the window before the handle goes out of use.
  CurrentQueue().ForgetWindow(hWnd);
  Windows().Remove(hWnd);
  return TRUE;
}

DWORD GetLastError() { return win::detail::t_lastError; }

void SetLastError(DWORD dwErrCode) { win::detail::t_lastError = dwErrCode; }

BOOL IsWindow(HWND hWnd) { return hWnd && Windows().Find(hWnd) ? TRUE : FALSE; }

// Tries the cheapest route first: a window of this thread has its procedure called directly, past
// the queue. Only an unknown handle sets the last error; a 0 from the desktop or a refused send
// does not.
LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const WindowRecord* own = Windows().FindOwn(hWnd))
    return win::detail::CallProcedureOf(*own, message, wParam, lParam);
  // Holding the shared pointer keeps the record, and through it the owner's queue, alive while the
  // call below runs or waits.
  auto record = Windows().Find(hWnd, win::detail::CurrentQueueIfMade());
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (record->remote) return record->remote->Send(hWnd, message, wParam, lParam);
  if (!record->owner) return 0;  // the desktop
  if (record->owner.get() == &CurrentQueue()) return win::detail::CallProcedureOf(*record, message, wParam, lParam);
  return win::detail::SendToOtherThread(*record->owner, hWnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
  auto record = Windows().Find(hWnd);
  // A proxy or the desktop has no queue in this process, so posting to it fails.
  if (!record || !record->owner) return FALSE;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Time and cursor position are taken at posting, not when the message is read.
  return record->owner->Post(MSG{hWnd, message, wParam, lParam, GetTickCount(), cursor}) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue if it has none yet. Another thread must already have one:
  // posting to a thread that has not yet used messages gives FALSE.
  auto queue = threadId == GetCurrentThreadId() ? win::detail::CurrentQueueShared()
                                                : win::detail::QueueOfThread(threadId);
  if (!queue) return FALSE;
  return queue->Post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {}}) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { CurrentQueue().PostQuit(exitCode); }

BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return win::detail::GetOrPeek(msg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
}

BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return win::detail::GetOrPeek(msg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer set with a function carries its address in lParam. The function is called in place of
  // the window procedure, which also serves timers that have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // Thread messages, whose window is null, and messages for windows that are gone end here with 0.
  // A window of another thread is also stopped before CallProcedure's expectation can fail.
  if (!win::detail::IsOwnedByCallingThread(msg->hwnd)) return 0;
  return win::detail::CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos() { return win::detail::t_lastMessagePos; }

// Takes nothing off the queue, and the sleep may end because a timer is due; the caller fetches
// the message itself.
BOOL WaitMessage() {
  win::detail::ThreadQueue& queue = CurrentQueue();
  const win::detail::ThreadQueue::Filter all{nullptr, 0, 0};
  queue.Sleep({.fetchable = &all}, win::detail::RealTimeoutForTimers(queue));
  return TRUE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  // Without a window the caller's nIDEvent is not used and the timer belongs to the calling
  // thread.
  if (!hWnd) return CurrentQueue().SetTimer(nullptr, 0, uElapse, lpTimerFunc);
  auto record = Windows().Find(hWnd);
  if (!record || !record->owner) return 0;
  // The timer goes to the owner's queue, so it fires on the window's thread even when another
  // thread set it.
  return record->owner->SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  // A timer without a window can be stopped only from the thread that set it, as only that
  // thread's queue is searched.
  if (!hWnd) return CurrentQueue().KillTimer(nullptr, uIDEvent) ? TRUE : FALSE;
  auto record = Windows().Find(hWnd);
  if (!record || !record->owner) return FALSE;
  return record->owner->KillTimer(hWnd, uIDEvent) ? TRUE : FALSE;
}

// Other processes are searched only when no window of this one matches.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  if (HWND local = win::detail::FindLocalTopLevelWindow(lpClassName, lpWindowName)) return local;
  return win::detail::FindRemoteTopLevelWindow(lpClassName, lpWindowName);
}

// Reads the stored caption without sending a message. nMaxCount includes the closing null:
// "abcdef" with room for 4 gives "abc" and returns 3. An unknown window gives an empty string and
// 0.
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  std::string caption;
  Windows().Inspect(hWnd, [&](const WindowRecord& r) { caption = r.caption; });
  std::size_t length = std::min(caption.size(), static_cast<std::size_t>(nMaxCount - 1));
  std::memcpy(lpString, caption.data(), length);
  lpString[length] = '\0';
  return static_cast<int>(length);
}

// Cuts and terminates like GetWindowTextA.
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  if (!lpClassName || nMaxCount <= 0) return 0;
  std::string className;
  Windows().Inspect(hWnd, [&](const WindowRecord& r) { className = r.className; });
  const std::size_t length = std::min(className.size(), static_cast<std::size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, className.data(), length);
  lpClassName[length] = '\0';
  return static_cast<int>(length);
}

int GetWindowTextLengthA(HWND hWnd) {
  std::size_t length = 0;
  Windows().Inspect(hWnd, [&](const WindowRecord& r) { length = r.caption.size(); });
  return static_cast<int>(length);
}

// As on Windows, the text goes through the window's procedure (a control keeps it, and tells its parent);
// the default procedure stores it as the caption.
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  auto record = Windows().Find(hWnd);
  if (!record || !record->owner) return FALSE;
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND hWnd) {
  auto record = Windows().Find(hWnd);
  return record ? static_cast<int>(record->controlId) : 0;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  return Windows().FindChildById(hDlg, static_cast<UINT>(nIDDlgItem));
}

// For a proxy the process id stands in for the thread id as well. For an unknown window or the
// desktop the result is 0 and *processId is not written.
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId) {
  auto record = Windows().Find(hWnd);
  if (record && record->remote) {
    const DWORD process = record->remote->ProcessId();
    if (processId) *processId = process;
    return process;
  }
  if (!record || !record->owner) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return record->owner->ThreadId();
}

namespace win {

void HandleMessage(MSG& msg) {
  // A message that PreTranslate takes is finished and is not dispatched.
  if (PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

// Handles what is waiting and returns without blocking. The count leaves out WM_QUIT: two messages
// followed by a quit give 2.
int PumpMessages() {
  int handled = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Removing WM_QUIT used it up. It is posted again so that the enclosing message loop sees it
      // and ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    HandleMessage(msg);
    ++handled;
  }
  return handled;
}

// Blocks until one message has been handled. On a quit it returns false and, like PumpMessages,
// posts the quit again for the loop outside.
bool HandleNextMessage() {
  MSG msg;
  if (!GetMessageA(&msg, nullptr, 0, 0)) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  HandleMessage(msg);
  return true;
}

// The outermost loop: it consumes the quit for good and returns its exit code.
int RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) HandleMessage(msg);
  return static_cast<int>(msg.wParam);
}

DWORD WaitHandlingSends(HANDLE object, DWORD timeoutMs) {
  using namespace win::detail;
  const std::shared_ptr<ThreadQueue> own = CurrentQueueShared();
  std::atomic<bool> changed{false};
  // The callback uses `own` and `changed` by reference. Both are declared before `wait`, so they
  // are destroyed after it.
  ObjectWait wait(object, [&] {
    changed.store(true, std::memory_order_release);
    own->Wake();
  });
  if (!wait.IsValid()) return WAIT_FAILED;
  const Deadline deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    // Cleared before the poll, not after: a change that comes between Poll and Sleep then leaves
    // the flag set and ends the sleep. Clearing it later could lose that change.
    changed.store(false, std::memory_order_release);
    // Polled before the deadline is tested, so a zero timeout still looks at the object once, and
    // a signalled object wins over a time that has run out.
    if (wait.Poll()) return WAIT_OBJECT_0;
    if (HasPassed(deadline)) return WAIT_TIMEOUT;
    HandleIncomingSends(*own);
    own->Sleep({.answered = &changed}, RealWaitMsUntil(deadline));
  }
}

}  // namespace win
