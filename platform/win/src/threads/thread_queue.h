// Inside the window library: the message queue of one thread.
//
// Other threads put posted messages, sent messages and the quit request in; only the owner thread takes them
// out.  An owner that waits for its queue alone sleeps on a futex word, which one wake-up call ends; one that
// also waits on descriptors (its socket while it waits for a cross-process answer, the connections it serves)
// sleeps in poll() on an eventfd beside them.  Putters wake the owner only while it sleeps, and in the way it
// sleeps, which keeps a post to a busy thread free of system calls; a putter keeps the queue alive (holds a
// shared_ptr to it) while it puts.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "win/window.h"
#include "windows/remote_window.h"

struct pollfd;

namespace win::detail {

class ThreadQueue;

// A message sent to a window of another thread.  It lives on the sending thread's stack until `done`.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<ThreadQueue> sender;
  LRESULT result = 0;
  std::atomic<bool> done{false};
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapseMs;
  std::uint64_t dueMs;
  TIMERPROC proc;
};

class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD ThreadId() const { return m_threadId; }

  // From any thread.  Post and Send fail once the owner thread has ended.
  bool Post(const MSG& message);
  bool Send(SentMessage& message);
  void PostQuit(int exitCode);
  void Wake();
  // Adds a descriptor the owner thread serves whenever it looks for sends.
  bool Watch(std::shared_ptr<WatchedDescriptor> watched);
  // Marks a sent message handled and wakes its sender.  After this the message may be gone.
  static void Complete(SentMessage& message, LRESULT result);

  // Timers of the owner thread's windows (hwnd null: a thread timer, whose id the queue picks).
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);

  // Owner thread only (checked in the sanitize build).
  // Forgets the timers and posted messages of a destroyed window.
  void ForgetWindow(HWND hwnd);
  SentMessage* TakeIncomingSend();
  void StopWatching(const WatchedDescriptor& watched);
  // Serves the watched descriptors that are readable now.
  void ServeReadyWatched();
  enum class Fetched { Message, Quit, Nothing };
  struct Filter {
    HWND hwnd;
    UINT first;
    UINT last;
  };
  Fetched Fetch(MSG& out, const Filter& filter, bool remove);
  // What a sleeping owner thread waits for besides sends from other threads: messages that `fetchable` lets
  // through, the `answered` flag of its own send, `fd` becoming readable (any of them may be absent).
  struct WakeConditions {
    const Filter* fetchable = nullptr;
    const std::atomic<bool>* answered = nullptr;
    int fd = -1;
  };
  // Sleeps until one of the conditions holds, a send arrives, a watched descriptor is readable (it is then
  // served), the queue is woken, or `timeoutMs` (real time, -1 for none) passes.  Returns whether the fd is
  // readable.
  bool Sleep(const WakeConditions& conditions, long long timeoutMs);
  // When the next timer is due, if any.
  std::optional<std::uint64_t> NextTimerDue();

  // The owner thread ended: sends still waiting are answered 0 and nothing is accepted any more.
  void Shutdown();

 private:
  // What the owner thread sleeps on, if it sleeps.
  enum class Sleeper { Awake, OnWord, OnFd };

  void ExpectOwnerThread() const;
  // How the owner sleeps, when this putter is the one to wake it (once per sleep), else Awake.  The owner is
  // then woken after the lock is released, so it never waits for the lock behind a system call.  A wake that
  // comes after the owner woke for another reason is lost on the word; on the eventfd it ends the next sleep
  // early.
  Sleeper ClaimWakeLocked();
  void WakeSleeper(Sleeper sleeper);
  // Sleeps on the word while the queue holds no wake since `wakesSeen`, at most timeoutMs (-1: no limit).
  void SleepOnWord(std::uint32_t wakesSeen, long long timeoutMs);
  // Returns whether `fd` is readable.
  bool SleepOnFd(std::vector<std::shared_ptr<WatchedDescriptor>>& watched, int fd, long long timeoutMs);
  bool Matches(const MSG& message, const Filter& filter) const;
  Timer* DueTimerLocked(const Filter& filter, std::uint64_t now);
  bool FetchableLocked(const Filter& filter);
  // Moves what was posted since the last call behind the messages the owner thread has taken already.
  void TakePostedLocked();
  std::deque<MSG>::iterator FirstTakenMatching(const Filter& filter);
  // The watched descriptors not being served now.
  std::vector<std::shared_ptr<WatchedDescriptor>> IdleWatchedLocked() const;
  bool IsWatched(const WatchedDescriptor& watched);
  // Serves those of `watched` whose poll entry (from `polled` on) says they are readable.
  void ServeReadable(const std::vector<std::shared_ptr<WatchedDescriptor>>& watched, const pollfd* polled);

  const DWORD m_threadId;
  const int m_wakeFd;
  std::mutex m_mutex;
  std::deque<MSG> m_posted;
  // Posted messages the owner thread has moved out of m_posted, all older than those still there.  Only the
  // owner thread touches them, so it hands them out without the lock and takes the lock once per batch.
  std::deque<MSG> m_taken;
  std::deque<SentMessage*> m_incoming;
  // Whether m_incoming may hold a message; lets the owner thread look for sends without the lock.
  std::atomic<bool> m_hasIncoming{false};
  std::vector<std::shared_ptr<WatchedDescriptor>> m_watched;
  // Whether m_watched is not empty; lets the owner thread skip looking at them without the lock.
  std::atomic<bool> m_hasWatched{false};
  // The watched descriptors being served, innermost last (owner thread only).
  std::vector<const WatchedDescriptor*> m_serving;
  std::vector<Timer> m_timers;
  UINT_PTR m_nextThreadTimerId = 1;
  std::optional<int> m_quitCode;
  Sleeper m_sleeper = Sleeper::Awake;
  // Counts the wakes of sleeps on the word; the futex the owner sleeps on.
  std::atomic<std::uint32_t> m_wakes{0};
  bool m_alive = true;
};

// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);

}  // namespace win::detail
