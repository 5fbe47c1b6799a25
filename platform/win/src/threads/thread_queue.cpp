#include "threads/thread_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "win/clock.h"
#include "win/expect.h"

namespace win::detail {

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_threadId(threadId), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (m_wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd for a message queue");
}

ThreadQueue::~ThreadQueue() { close(m_wakeFd); }

bool ThreadQueue::Post(const MSG& message) {
  std::lock_guard lock(m_mutex);
  if (!m_alive) return false;
  m_posted.push_back(message);
  WakeLocked();
  return true;
}

bool ThreadQueue::Send(SentMessage& message) {
  std::lock_guard lock(m_mutex);
  if (!m_alive) return false;
  m_incoming.push_back(&message);
  WakeLocked();
  return true;
}

void ThreadQueue::PostQuit(int exitCode) {
  std::lock_guard lock(m_mutex);
  m_quitCode = exitCode;
}

void ThreadQueue::Wake() {
  std::lock_guard lock(m_mutex);
  WakeLocked();
}

void ThreadQueue::WakeLocked() {
  if (!m_sleeping) return;
  eventfd_write(m_wakeFd, 1);
  m_sleeping = false;
}

void ThreadQueue::Complete(SentMessage& message, LRESULT result) {
  std::shared_ptr<ThreadQueue> sender = message.sender;
  message.result = result;
  message.done.store(true, std::memory_order_release);
  sender->Wake();
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::lock_guard lock(m_mutex);
  if (!hwnd) id = m_nextThreadTimerId++;
  const std::uint64_t due = CurrentClock().MonotonicMs() + elapseMs;
  auto same = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  if (same != m_timers.end())
    *same = Timer{hwnd, id, elapseMs, due, proc};
  else
    m_timers.push_back(Timer{hwnd, id, elapseMs, due, proc});
  return hwnd ? (id ? id : 1) : id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(m_mutex);
  return std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; }) > 0;
}

void ThreadQueue::ForgetWindow(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
  std::erase_if(m_posted, [&](const MSG& message) { return message.hwnd == hwnd; });
}

void ThreadQueue::ExpectOwnerThread() const {
  ZYL_EXPECT(GetCurrentThreadId() == m_threadId, "a message queue is read by its owner thread only");
}

SentMessage* ThreadQueue::TakeIncomingSend() {
  ExpectOwnerThread();
  std::lock_guard lock(m_mutex);
  if (m_incoming.empty()) return nullptr;
  SentMessage* message = m_incoming.front();
  m_incoming.pop_front();
  return message;
}

bool ThreadQueue::MatchesLocked(const MSG& message, const Filter& filter) const {
  if (filter.hwnd && message.hwnd != filter.hwnd) return false;
  if (filter.first == 0 && filter.last == 0) return true;
  return message.message >= filter.first && message.message <= filter.last;
}

Timer* ThreadQueue::DueTimerLocked(const Filter& filter, std::uint64_t now) {
  Timer* earliest = nullptr;
  for (Timer& timer : m_timers) {
    if (timer.dueMs > now) continue;
    if (!MatchesLocked(MSG{timer.hwnd, WM_TIMER, 0, 0, 0, {}}, filter)) continue;
    if (!earliest || timer.dueMs < earliest->dueMs) earliest = &timer;
  }
  return earliest;
}

ThreadQueue::Fetched ThreadQueue::Fetch(MSG& out, const Filter& filter, bool remove) {
  ExpectOwnerThread();
  std::lock_guard lock(m_mutex);
  auto posted = std::find_if(m_posted.begin(), m_posted.end(),
                             [&](const MSG& message) { return MatchesLocked(message, filter); });
  if (posted != m_posted.end()) {
    out = *posted;
    if (remove) m_posted.erase(posted);
    return Fetched::Message;
  }
  if (m_quitCode) {
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*m_quitCode), 0, GetTickCount(), {}};
    if (remove) m_quitCode.reset();
    return Fetched::Quit;
  }
  const std::uint64_t now = CurrentClock().MonotonicMs();
  if (Timer* timer = DueTimerLocked(filter, now)) {
    out = MSG{timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), static_cast<DWORD>(now), {}};
    if (remove) timer->dueMs = now + timer->elapseMs;  // missed periods collapse into this one
    return Fetched::Message;
  }
  return Fetched::Nothing;
}

bool ThreadQueue::FetchableLocked(const Filter& filter) {
  if (m_quitCode) return true;
  if (std::any_of(m_posted.begin(), m_posted.end(), [&](const MSG& message) { return MatchesLocked(message, filter); }))
    return true;
  return DueTimerLocked(filter, CurrentClock().MonotonicMs()) != nullptr;
}

std::optional<std::uint64_t> ThreadQueue::NextTimerDue() {
  std::lock_guard lock(m_mutex);
  std::optional<std::uint64_t> next;
  for (const Timer& timer : m_timers)
    if (!next || timer.dueMs < *next) next = timer.dueMs;
  return next;
}

bool ThreadQueue::Sleep(const WakeConditions& conditions, long long timeoutMs) {
  ExpectOwnerThread();
  {
    std::lock_guard lock(m_mutex);
    if (!m_incoming.empty()) return false;
    if (conditions.fetchable && FetchableLocked(*conditions.fetchable)) return false;
    if (conditions.answered && conditions.answered->load(std::memory_order_acquire)) return false;
    m_sleeping = true;
  }
  const int extraFd = conditions.fd;
  pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {extraFd, POLLIN, 0}};
  int count = poll(fds, extraFd >= 0 ? 2 : 1, timeoutMs > INT32_MAX ? INT32_MAX : static_cast<int>(timeoutMs));
  {
    std::lock_guard lock(m_mutex);
    m_sleeping = false;
  }
  eventfd_t drained;
  eventfd_read(m_wakeFd, &drained);
  return count > 0 && extraFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

void ThreadQueue::Shutdown() {
  std::deque<SentMessage*> unanswered;
  {
    std::lock_guard lock(m_mutex);
    m_alive = false;
    unanswered.swap(m_incoming);
    m_posted.clear();
    m_timers.clear();
  }
  for (SentMessage* message : unanswered) Complete(*message, 0);
}

}  // namespace win::detail
