/*
 * Runs a modal window on the calling thread as a nested message loop driven by scripted steps. Run
 * makes sure a driver session exists, then alternates between draining ready messages and
 * performing the next step until End sets m_ended. If the steps run out while the window is still
 * open, Cancel asks it to close and forces an end if it does not. The running loops of a thread
 * stack up in t_loops, and each one keeps its owner window disabled for its own lifetime.
 */
#include "win/modal.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "threads/thread_queue.h"
#include "ui/driver_core.h"
#include "win/clock.h"
#include "win/msgbox.h"

namespace win {
namespace {

// The loops running on this thread, innermost last.
thread_local std::vector<ModalLoop*> t_loops;

constexpr detail::ThreadQueue::Filter kAnyMessage{nullptr, 0, 0};

// Sleeps until something is ready for this thread or `limitMs` of real time (or, on the real clock, the time
// until this thread's next timer) has passed.
void SleepForMessages(long long limitMs) {
  detail::ThreadQueue& queue = detail::CurrentQueue();
  const Clock& clock = CurrentClock();
  if (const auto due = queue.NextTimerDue(); due && !clock.IsManual()) {
    const std::uint64_t now = clock.MonotonicMs();
    // With a timer due at 1040, now at 1000 and a limit of 100, the sleep is 40 ms; an overdue
    // timer gives 0.
    limitMs = std::min<long long>(limitMs, *due > now ? static_cast<long long>(*due - now) : 0);
  }
  queue.Sleep({.fetchable = &kAnyMessage}, std::max<long long>(limitMs, 0));
}

}  // namespace

ModalLoop::ModalLoop(HWND window, HWND owner) : m_window(window) {
  HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Only an owner that was enabled is remembered, so a nested loop on the same owner does not
  // re-enable it while the outer loop still needs it disabled.
  if (ownerTop && IsWindowEnabled(ownerTop)) {
    EnableWindow(ownerTop, FALSE);
    m_disabledOwner = ownerTop;
  }
  t_loops.push_back(this);
}

ModalLoop::~ModalLoop() {
  std::erase(t_loops, this);
  if (m_disabledOwner && IsWindow(m_disabledOwner)) EnableWindow(m_disabledOwner, TRUE);
}

ModalLoop* ModalLoop::Of(HWND window) {
  // Searches from the back, so the innermost loop wins if two share a window.
  const auto found = std::find_if(t_loops.rbegin(), t_loops.rend(), [&](ModalLoop* loop) { return loop->m_window == window; });
  return found == t_loops.rend() ? nullptr : *found;
}

bool ModalLoop::AnyRunning() { return !t_loops.empty(); }

void ModalLoop::End(INT_PTR result) {
  m_ended = true;
  m_result = result;
}

INT_PTR ModalLoop::Run() {
  if (!m_session) detail::DriverCore::Instance().BeginDialog(*this, m_window, 0);
  HandleReadyMessages();
  while (!m_ended) {
    if (m_session->steps.empty()) {
      Cancel();
      continue;
    }
    // The step leaves the queue before it runs, because RunStep may clear the queue.
    const UiStep step = std::move(m_session->steps.front());
    m_session->steps.pop_front();
    RunStep(step);
    HandleReadyMessages();
  }
  detail::DriverCore::Instance().EndModal(*m_session, m_result);
  return m_result;
}

bool ModalLoop::HandleReadyMessages() {
  MSG msg;
  // m_ended is tested before each peek, so messages that arrive after the end stay queued for the
  // outer loops.
  while (!m_ended && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loops outside this one
      End(-1);
      // False is returned for WM_QUIT only; a loop ended in another way returns true, so callers
      // test m_ended as well.
      return false;
    }
    HandleMessage(msg);
  }
  return true;
}

void ModalLoop::RunStep(const UiStep& step) {
  std::string error;
  switch (step.action) {
    case UiStep::Action::Wait: Wait(step.milliseconds); return;
    case UiStep::Action::WaitUntil:
      if (WaitUntil(step.condition, step.milliseconds)) return;
      error = "it did not come true within " + std::to_string(step.milliseconds) + " ms";
      break;
    case UiStep::Action::Call:
      if (step.call) step.call();
      return;
    case UiStep::Action::Picture:
      detail::DriverCore::Instance().ShowWindowPicture(m_session->kind, m_session->id, m_window);
      return;
    default:
      if (detail::PerformControlStep(m_window, step, &error)) return;
  }
  detail::DriverCore::Instance().Error(m_session->subject + ": cannot " + step.Describe() + ": " + error);
  // A failed step drops the rest of the script, which makes Run cancel the window on its next
  // pass.
  m_session->steps.clear();
}

void ModalLoop::Wait(unsigned long milliseconds) {
  const std::uint64_t deadline = CurrentClock().MonotonicMs() + milliseconds;
  while (HandleReadyMessages()) {
    const Clock& clock = CurrentClock();
    const std::uint64_t now = clock.MonotonicMs();
    if (m_ended || now >= deadline) return;
    std::uint64_t until = deadline;
    // Timers come due one at a time, so a timer of this thread fires at each of its periods.
    if (const auto due = detail::CurrentQueue().NextTimerDue()) until = std::clamp(*due, now + 1, deadline);
    if (clock.IsManual())
      ::Sleep(static_cast<DWORD>(until - now));  // moves the manual clock on
    else
      SleepForMessages(static_cast<long long>(until - now));
  }
}

bool ModalLoop::WaitUntil(const std::function<bool()>& condition, DWORD realLimitMs) {
  using std::chrono::steady_clock;
  const auto limit = realLimitMs == INFINITE ? steady_clock::time_point::max()
                                             : steady_clock::now() + std::chrono::milliseconds(realLimitMs);
  // A loop that ends meanwhile stops waiting: the steps it leaves are reported when it ends.
  while (HandleReadyMessages() && !m_ended) {
    // The condition is tested before the time left, so it gets a chance even with a limit of 0.
    if (!condition || condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - steady_clock::now()).count();
    if (left <= 0) return false;
    SleepForMessages(std::min<long long>(left, kWaitUntilLimitMs));  // an unlimited wait sleeps in slices
  }
  return true;
}

void ModalLoop::Cancel() {
  if (m_cancel)
    m_cancel();
  else if (m_window)
    SendMessageA(m_window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  // A false return also means ended, since WM_QUIT calls End(-1).
  if (!HandleReadyMessages() || m_ended) return;
  detail::DriverCore::Instance().Error(m_session->subject + " stayed open when cancelled; ended with IDCANCEL");
  End(IDCANCEL);
}

}  // namespace win
