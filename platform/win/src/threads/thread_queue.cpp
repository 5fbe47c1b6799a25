/*
 * Hands messages, sends, timers and descriptor events to one owner thread. Other threads change
 * the shared state under m_mutex, claim the wake of a sleeping owner in the same locked step, and
 * make the system call after unlocking. Fetch looks at posted messages first, then the quit
 * request, then due timers; sends and watched descriptors are taken by separate calls. Sleep
 * checks its conditions again under the lock before it waits, so a post or send cannot slip in
 * unseen. Shutdown refuses further puts and answers the sends still queued.
 */
#include "threads/thread_queue.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <system_error>
#include <utility>

#include "win/clock.h"
#include "win/expect.h"

namespace win::detail {

namespace {

// The kernel reads the futex as a plain 32-bit word, so the atomic must have that size and keep no
// lock beside its value.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

std::uint32_t* FutexOf(std::atomic<std::uint32_t>& word) { return reinterpret_cast<std::uint32_t*>(&word); }

}  // namespace

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_threadId(threadId), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Throwing here skips the destructor, so close never sees a negative descriptor.
  if (m_wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd for a message queue");
}

ThreadQueue::~ThreadQueue() { close(m_wakeFd); }

bool ThreadQueue::Post(const MSG& message) {
  Sleeper sleeper = Sleeper::Awake;
  {
    std::lock_guard lock(m_mutex);
    if (!m_alive) return false;
    m_posted.push_back(message);
    // Claimed under the lock that guards the push: the owner either finds the message before it
    // sleeps or has already set m_sleeper and is woken.
    sleeper = ClaimWakeLocked();
  }
  WakeSleeper(sleeper);
  return true;
}

bool ThreadQueue::Send(SentMessage& message) {
  Sleeper sleeper = Sleeper::Awake;
  {
    std::lock_guard lock(m_mutex);
    if (!m_alive) return false;
    m_incoming.push_back(&message);
    // Set after the push and under the lock, so the flag cannot stay false while a message waits
    // in m_incoming.
    m_hasIncoming.store(true, std::memory_order_release);
    sleeper = ClaimWakeLocked();
  }
  WakeSleeper(sleeper);
  return true;
}

void ThreadQueue::PostQuit(int exitCode) {
  std::lock_guard lock(m_mutex);
  // A later request replaces the exit code of one not yet fetched.
  m_quitCode = exitCode;
}

void ThreadQueue::Wake() {
  Sleeper sleeper = Sleeper::Awake;
  {
    std::lock_guard lock(m_mutex);
    sleeper = ClaimWakeLocked();
  }
  WakeSleeper(sleeper);
}

bool ThreadQueue::Watch(std::shared_ptr<WatchedDescriptor> watched) {
  Sleeper sleeper = Sleeper::Awake;
  {
    std::lock_guard lock(m_mutex);
    if (!m_alive) return false;
    m_watched.push_back(std::move(watched));
    m_hasWatched.store(true, std::memory_order_release);
    sleeper = ClaimWakeLocked();
  }
  WakeSleeper(sleeper);
  return true;
}

// The exchange leaves Awake behind, so of several putters during one sleep the first makes the
// system call and the others do nothing.
ThreadQueue::Sleeper ThreadQueue::ClaimWakeLocked() { return std::exchange(m_sleeper, Sleeper::Awake); }

void ThreadQueue::WakeSleeper(Sleeper sleeper) {
  switch (sleeper) {
    case Sleeper::Awake: break;
    case Sleeper::OnWord:
      // Counted before the futex call, for an owner that has unlocked but not yet begun to wait.
      // If it read 7 and the word is now 8, FUTEX_WAIT sees the difference and returns instead of
      // sleeping through the wake.
      m_wakes.fetch_add(1, std::memory_order_release);
      syscall(SYS_futex, FutexOf(m_wakes), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
      break;
    // The eventfd stays readable until drained, so a write that comes before poll starts still
    // ends that poll.
    case Sleeper::OnFd: eventfd_write(m_wakeFd, 1); break;
  }
}

void ThreadQueue::Complete(SentMessage& message, LRESULT result) {
  // The sender is copied first because the message lives on its stack and may vanish as soon as
  // done is set. The result is stored before done, so a sender that sees the flag with acquire
  // also sees the result.
  std::shared_ptr<ThreadQueue> sender = message.sender;
  message.result = result;
  message.done.store(true, std::memory_order_release);
  sender->Wake();
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::lock_guard lock(m_mutex);
  // Thread timers ignore the caller's id: the first two get 1 and 2, whatever was passed.
  if (!hwnd) id = m_nextThreadTimerId++;
  const std::uint64_t due = CurrentClock().MonotonicMs() + elapseMs;
  // Setting a timer again with the same window and id restarts it with the new period and callback
  // instead of adding a second one.
  auto same = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  if (same != m_timers.end())
    *same = Timer{hwnd, id, elapseMs, due, proc};
  else
    m_timers.push_back(Timer{hwnd, id, elapseMs, due, proc});
  // A window timer with id 0 is stored under 0 but reported as 1, because a zero result from
  // SetTimer means failure.
  return hwnd ? (id ? id : 1) : id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(m_mutex);
  return std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; }) > 0;
}

void ThreadQueue::ForgetWindow(HWND hwnd) {
  ExpectOwnerThread();
  const auto ofWindow = [&](const MSG& message) { return message.hwnd == hwnd; };
  // Needs no lock, since m_taken belongs to the owner thread; m_posted and m_timers are shared and
  // do.
  std::erase_if(m_taken, ofWindow);
  std::lock_guard lock(m_mutex);
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
  std::erase_if(m_posted, ofWindow);
}

void ThreadQueue::ExpectOwnerThread() const {
  ZYL_EXPECT(GetCurrentThreadId() == m_threadId, "a message queue is read by its owner thread only");
}

SentMessage* ThreadQueue::TakeIncomingSend() {
  ExpectOwnerThread();
  // Looks without the lock to keep the common empty case cheap. A send missed here is still found
  // by Sleep, which checks m_incoming under the lock.
  if (!m_hasIncoming.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard lock(m_mutex);
  if (m_incoming.empty()) return nullptr;
  SentMessage* message = m_incoming.front();
  m_incoming.pop_front();
  m_hasIncoming.store(!m_incoming.empty(), std::memory_order_relaxed);
  return message;
}

void ThreadQueue::StopWatching(const WatchedDescriptor& watched) {
  ExpectOwnerThread();
  std::lock_guard lock(m_mutex);
  std::erase_if(m_watched, [&](const auto& entry) { return entry.get() == &watched; });
  m_hasWatched.store(!m_watched.empty(), std::memory_order_relaxed);
}

bool ThreadQueue::IsWatched(const WatchedDescriptor& watched) {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_watched.begin(), m_watched.end(), [&](const auto& entry) { return entry.get() == &watched; });
}

// Leaves out descriptors whose OnReadable is still running, so a wait nested in one does not enter
// the same handler again. The shared_ptr copies keep each descriptor alive through the poll and
// its handler, even if its watch ends meanwhile.
std::vector<std::shared_ptr<WatchedDescriptor>> ThreadQueue::IdleWatchedLocked() const {
  std::vector<std::shared_ptr<WatchedDescriptor>> idle;
  for (const auto& watched : m_watched)
    if (std::find(m_serving.begin(), m_serving.end(), watched.get()) == m_serving.end()) idle.push_back(watched);
  return idle;
}

// Entry i of polled must belong to watched[i]. Call it without m_mutex held: IsWatched takes that
// lock, and a handler may call back into the queue.
void ThreadQueue::ServeReadable(const std::vector<std::shared_ptr<WatchedDescriptor>>& watched, const pollfd* polled) {
  for (std::size_t i = 0; i < watched.size(); ++i) {
    // An earlier one, or a wait nested in it, may have ended this one's watch.
    if (polled[i].revents == 0 || !IsWatched(*watched[i])) continue;
    m_serving.push_back(watched[i].get());
    watched[i]->OnReadable();
    m_serving.pop_back();
  }
}

void ThreadQueue::ServeReadyWatched() {
  ExpectOwnerThread();
  if (!m_hasWatched.load(std::memory_order_acquire)) return;
  std::vector<std::shared_ptr<WatchedDescriptor>> watched;
  {
    std::lock_guard lock(m_mutex);
    watched = IdleWatchedLocked();
  }
  std::vector<pollfd> fds;
  for (const auto& each : watched) fds.push_back({each->Fd(), POLLIN, 0});
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0) ServeReadable(watched, fds.data());
}

// A null hwnd lets every window through, and a range of 0 to 0 every message. Otherwise both ends
// count: 15 to 15 passes just message 15.
bool ThreadQueue::Matches(const MSG& message, const Filter& filter) const {
  if (filter.hwnd && message.hwnd != filter.hwnd) return false;
  if (filter.first == 0 && filter.last == 0) return true;
  return message.message >= filter.first && message.message <= filter.last;
}

// The result points into m_timers, so it is good only while the lock is held; SetTimer may move
// the elements. Of timers due at the same moment, the one stored first wins.
Timer* ThreadQueue::DueTimerLocked(const Filter& filter, std::uint64_t now) {
  Timer* earliest = nullptr;
  for (Timer& timer : m_timers) {
    if (timer.dueMs > now) continue;
    // The timer is tested as the WM_TIMER message it would become, so filters treat it like a
    // posted message.
    if (!Matches(MSG{timer.hwnd, WM_TIMER, 0, 0, 0, {}}, filter)) continue;
    if (!earliest || timer.dueMs < earliest->dueMs) earliest = &timer;
  }
  return earliest;
}

void ThreadQueue::TakePostedLocked() {
  // With nothing left over, swapping takes the whole batch without moving single messages.
  // Otherwise new ones go behind: A, B taken and C posted give A, B, C.
  if (m_taken.empty())
    m_taken.swap(m_posted);
  else
    std::move(m_posted.begin(), m_posted.end(), std::back_inserter(m_taken));
  m_posted.clear();
}

std::deque<MSG>::iterator ThreadQueue::FirstTakenMatching(const Filter& filter) {
  return std::find_if(m_taken.begin(), m_taken.end(),
                      [&](const MSG& message) { return Matches(message, filter); });
}

ThreadQueue::Fetched ThreadQueue::Fetch(MSG& out, const Filter& filter, bool remove) {
  ExpectOwnerThread();
  auto posted = FirstTakenMatching(filter);
  std::unique_lock lock(m_mutex, std::defer_lock);
  if (posted == m_taken.end()) {
    lock.lock();
    TakePostedLocked();
    // Searched again because adding to the deque invalidates the earlier iterator.
    posted = FirstTakenMatching(filter);
  }
  if (posted != m_taken.end()) {
    out = *posted;
    if (remove) m_taken.erase(posted);
    return Fetched::Message;
  }
  // The lock is held from here on, as a match found without it has already returned. The quit
  // request ignores the filter, but comes after each posted message that passes it.
  if (m_quitCode) {
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*m_quitCode), 0, GetTickCount(), {}};
    if (remove) m_quitCode.reset();
    return Fetched::Quit;
  }
  const std::uint64_t now = CurrentClock().MonotonicMs();
  if (Timer* timer = DueTimerLocked(filter, now)) {
    out = MSG{timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), static_cast<DWORD>(now), {}};
    // The next due time counts from now, not from the old one: a 100 ms timer due at 1000 and
    // fetched at 1350 gives one message and is next due at 1450. A look without remove leaves it
    // due.
    if (remove) timer->dueMs = now + timer->elapseMs;  // missed periods collapse into this one
    return Fetched::Message;
  }
  return Fetched::Nothing;
}

// Must accept the same sources as Fetch. If it said yes where Fetch finds nothing, Sleep would
// keep returning at once; if it said no, the owner would sleep beside a waiting message.
bool ThreadQueue::FetchableLocked(const Filter& filter) {
  if (m_quitCode) return true;
  TakePostedLocked();
  if (FirstTakenMatching(filter) != m_taken.end()) return true;
  return DueTimerLocked(filter, CurrentClock().MonotonicMs()) != nullptr;
}

std::optional<std::uint64_t> ThreadQueue::NextTimerDue() {
  std::lock_guard lock(m_mutex);
  std::optional<std::uint64_t> next;
  for (const Timer& timer : m_timers)
    if (!next || timer.dueMs < *next) next = timer.dueMs;
  return next;
}

// False says only that the caller's descriptor is not readable; the other reasons to wake look
// alike, so the caller must check its conditions again.
bool ThreadQueue::Sleep(const WakeConditions& conditions, long long timeoutMs) {
  ExpectOwnerThread();
  std::vector<std::shared_ptr<WatchedDescriptor>> watched;
  std::uint32_t wakesSeen = 0;
  bool onWord = false;
  {
    std::lock_guard lock(m_mutex);
    if (!m_incoming.empty()) return false;
    if (conditions.fetchable && FetchableLocked(*conditions.fetchable)) return false;
    if (conditions.answered && conditions.answered->load(std::memory_order_acquire)) return false;
    watched = IdleWatchedLocked();
    onWord = conditions.fd < 0 && watched.empty();
    m_sleeper = onWord ? Sleeper::OnWord : Sleeper::OnFd;
    // Read before unlocking, so a putter that claims this sleep can only count after this value
    // was taken.
    wakesSeen = m_wakes.load(std::memory_order_relaxed);
  }
  if (onWord) {
    SleepOnWord(wakesSeen, timeoutMs);
    return false;
  }
  return SleepOnFd(watched, conditions.fd, timeoutMs);
}

void ThreadQueue::SleepOnWord(std::uint32_t wakesSeen, long long timeoutMs) {
  timespec limit{};
  // FUTEX_WAIT takes a relative time: 2500 ms becomes 2 s and 500000000 ns. A negative time-out
  // passes no limit.
  if (timeoutMs >= 0) limit = {static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000000};
  // Returns at once when a putter counted a wake since wakesSeen was read.
  syscall(SYS_futex, FutexOf(m_wakes), FUTEX_WAIT_PRIVATE, wakesSeen, timeoutMs >= 0 ? &limit : nullptr, nullptr, 0);
  std::lock_guard lock(m_mutex);
  // After a time-out no putter has reset this, and a stale OnWord would cost the next one a
  // needless system call.
  m_sleeper = Sleeper::Awake;
}

bool ThreadQueue::SleepOnFd(std::vector<std::shared_ptr<WatchedDescriptor>>& watched, int fd, long long timeoutMs) {
  // The wake-up, the caller's descriptor (poll passes over a negative one), then the watched descriptors.
  constexpr std::size_t kFirstWatched = 2;
  std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
  for (const auto& each : watched) fds.push_back({each->Fd(), POLLIN, 0});
  // poll takes an int, so a longer time-out is cut to INT32_MAX and ends early; -1 still means no
  // limit.
  int count = poll(fds.data(), fds.size(), timeoutMs > INT32_MAX ? INT32_MAX : static_cast<int>(timeoutMs));
  {
    std::lock_guard lock(m_mutex);
    m_sleeper = Sleeper::Awake;
  }
  // Drained only when poll saw it written: a write that came after poll returned makes the next sleep end at
  // once, which costs a loop but loses nothing.
  if (count > 0 && fds[0].revents != 0) {
    eventfd_t drained;
    eventfd_read(m_wakeFd, &drained);
  }
  if (count > 0) ServeReadable(watched, fds.data() + kFirstWatched);
  // A hang-up or error counts as readable, so the caller goes on to read and meets it there.
  return count > 0 && fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

void ThreadQueue::Shutdown() {
  std::deque<SentMessage*> unanswered;
  std::vector<std::shared_ptr<WatchedDescriptor>> watched;
  {
    std::lock_guard lock(m_mutex);
    // Cleared in the same locked step that empties m_incoming: a racing Send is either answered
    // below or returns false.
    m_alive = false;
    watched.swap(m_watched);
    m_hasWatched.store(false, std::memory_order_relaxed);
    unanswered.swap(m_incoming);
    m_hasIncoming.store(false, std::memory_order_relaxed);
    m_posted.clear();
    m_taken.clear();
    m_timers.clear();
  }
  // Done after unlocking, because Complete locks the sender's queue, which would deadlock if that
  // were this one.
  for (SentMessage* message : unanswered) Complete(*message, 0);
  for (const auto& each : watched) each->OnOwnerEnded();
}

}  // namespace win::detail
