/*
 * Checks the window side of a Win32-style API together with the pump, wait and clock helpers in
 * the win namespace. Messages are sent, posted, filtered and dispatched to small window
 * procedures, which note what they hear in a thread-local log or answer with a number that shows
 * which thread ran them. The same approach covers timers, the order of destruction, and look-up,
 * text and visibility of windows. Windows belong to the thread that made them, so the cross-thread
 * tests first wait on an event until the worker has published its handle. Timer tests run on a
 * manual clock and pump after each step, which makes firing times exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "win/clock.h"
#include "win/sync.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace {

constexpr UINT WM_PING = WM_USER + 1;
constexpr UINT WM_RECORD = WM_USER + 2;
constexpr UINT WM_IDENTIFY = WM_USER + 3;  // answers the window's user data
constexpr UINT WM_COUNT = WM_USER + 4;     // counted in Recorder::counted

// Windows of a plain class whose procedure writes down what it hears.
struct Recorder {
  // Per thread, so each thread that wants a record points it at its own vector, and a procedure
  // running on another thread finds null and writes nothing. Tests point it at a local vector and
  // must clear it before that vector goes out of scope.
  static thread_local std::vector<std::string>* log;
  // Atomic because the procedure adds to it on the window's own thread while the test thread reads
  // it.
  static inline std::atomic<int> counted{0};
  static LRESULT CALLBACK_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      // The answer carries both the argument and the thread that ran the procedure: wParam 21 on
      // thread 7 gives 42 + 7000 = 7042. Tests compare it with a known thread id to prove where a
      // send was handled.
      case WM_PING: return static_cast<LRESULT>(wParam) * 2 + GetCurrentThreadId() * 1000;
      case WM_IDENTIFY: return GetWindowLongPtrA(hwnd, GWLP_USERDATA);
      case WM_RECORD:
        if (log) log->push_back(std::to_string(wParam));
        return 0;
      case WM_TIMER:
        if (log) log->push_back("timer " + std::to_string(wParam));
        return 0;
      case WM_COUNT: ++counted; return 0;
      default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
  }
};
thread_local std::vector<std::string>* Recorder::log = nullptr;

// The new window belongs to the calling thread, which must therefore also pump for it and destroy
// it. Its control id is 7, and with the default style it starts as a hidden top-level window.
HWND MakeWindow(LPCSTR caption = "recorder", HWND parent = nullptr, DWORD style = 0) {
  // A function-local static is initialised once even when several threads arrive together, so the
  // class is registered a single time; a second registration under the same name would fail. The
  // stored result is checked again on each call.
  static const bool registered = [] {
    WNDCLASS wc{0, &Recorder::CALLBACK_Proc, "RecorderClass"};
    return RegisterClassA(&wc) != FALSE;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "RecorderClass", caption, style, 0, 0, 10, 10, parent, 7, nullptr);
}

// A thread that owns one window and runs a message loop until told to quit.
class WindowThread {
 public:
  // The thread starts in the constructor body, when all members are already initialised, including
  // those declared after m_thread. Waiting for m_ready then orders the worker's write of the plain
  // m_window before any read through Window().
  WindowThread() {
    m_thread = std::thread([this] {
      m_threadId = GetCurrentThreadId();
      m_window = MakeWindow("worker");
      SetEvent(m_ready);
      m_exitCode = win::RunMessageLoop();
      // Destroyed here, after the loop, because a window can be destroyed only by the thread that
      // owns it.
      DestroyWindow(m_window);
    });
    WaitForSingleObject(m_ready, INFINITE);
  }
  // The quit ends the worker's loop, and WM_NULL asks for nothing when handled. The join must come
  // before CloseHandle and before the members go, since the worker uses the event, the window
  // handle and the exit code.
  ~WindowThread() {
    PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
    PostMessageA(m_window, WM_NULL, 0, 0);
    m_thread.join();
    CloseHandle(m_ready);
  }
  HWND Window() const { return m_window; }
  DWORD ThreadId() const { return m_threadId; }

 private:
  // Manual-reset and initially unset, so the signal stays on even if the worker sets it before the
  // constructor begins to wait.
  HANDLE m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread m_thread;
  std::atomic<DWORD> m_threadId{0};
  HWND m_window = nullptr;
  int m_exitCode = 0;
};

TEST(WindowMessages, SendWithinThreadCallsTheProcedureAtOnce) {
  HWND hwnd = MakeWindow();
  ASSERT_NE(hwnd, nullptr);
  // No pump runs here, yet the answer arrives with this thread's id in it, so the procedure was
  // called directly inside the send.
  EXPECT_EQ(SendMessageA(hwnd, WM_PING, 21, 0), 42 + GetCurrentThreadId() * 1000);
  DestroyWindow(hwnd);
}

TEST(WindowMessages, PostedMessagesArriveInOrderWhenPumped) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND hwnd = MakeWindow();
  for (WPARAM i = 1; i <= 3; ++i) ASSERT_TRUE(PostMessageA(hwnd, WM_RECORD, i, 0));
  // Posting merely queues. The log stays empty until the pump dispatches, and the pump returns how
  // many messages it handled.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(win::PumpMessages(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
  DestroyWindow(hwnd);
  Recorder::log = nullptr;
}

// A filtered PeekMessage looks past the messages it does not take; they keep their place before messages
// posted later and still go with their window.
TEST(WindowMessages, MessagesAFilteredPeekPassedKeepTheirOrderAndTheirWindow) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND first = MakeWindow("first");
  HWND second = MakeWindow("second");
  HWND third = MakeWindow("third");
  PostMessageA(first, WM_RECORD, 1, 0);
  PostMessageA(third, WM_RECORD, 2, 0);
  PostMessageA(second, WM_RECORD, 3, 0);
  MSG message;
  // The filter on the second window has to pass over messages 1 and 2, which were queued earlier
  // for other windows, to reach 3.
  ASSERT_TRUE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
  // The join guarantees that 4 is queued before the pump below. It must line up behind 1, which
  // the peek passed over.
  std::thread([first] { PostMessageA(first, WM_RECORD, 4, 0); }).join();
  // Message 2 goes with its window, so of the passed messages just 1 is left, and the pump handles
  // 1 and 4.
  DestroyWindow(third);
  EXPECT_EQ(win::PumpMessages(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "4"}));
  DestroyWindow(first);
  DestroyWindow(second);
  Recorder::log = nullptr;
}

// The receiver sleeps and wakes many times while the poster runs: no message is lost or reordered.
TEST(WindowMessages, MessagesPostedFromAnotherThreadWhileTheOwnerWaitsAllArriveInOrder) {
  constexpr int kMessages = 2000;
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND hwnd = MakeWindow();
  std::thread poster([hwnd] {
    for (int i = 0; i < kMessages; ++i) PostMessageA(hwnd, WM_RECORD, static_cast<WPARAM>(i), 0);
  });
  // The size is tested before GetMessageA is called. In the other order the loop would block for
  // good after the last message, with nothing more to come. The vector needs no lock, as the
  // poster just posts and this thread does the logging.
  MSG message;
  while (log.size() < kMessages && GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
  poster.join();
  std::vector<std::string> expected;
  for (int i = 0; i < kMessages; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(log, expected);
  DestroyWindow(hwnd);
  Recorder::log = nullptr;
}

// One hand-over at a time, each waited for, so most find the owner asleep in its loop: each must wake it.
TEST(WindowMessages, EachHandOverWakesAnOwnerThatSleepsForMessages) {
  struct HandOver {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*handOver)(HWND);
  };
  const HandOver handOvers[] = {
      {"post", [](HWND hwnd) { PostMessageA(hwnd, WM_COUNT, 0, 0); }},
      {"send", [](HWND hwnd) { SendMessageA(hwnd, WM_COUNT, 0, 0); }},
  };
  constexpr int kRounds = 100;
  WindowThread worker;
  for (const HandOver& each : handOvers) {
    // Each kind of hand-over counts from zero again, so the count can be compared directly with
    // the round number.
    Recorder::counted = 0;
    for (int round = 1; round <= kRounds; ++round) {
      each.handOver(worker.Window());
      // The next round starts once this one has been counted, which gives the owner time to go
      // back to sleep. For "send" the count is already there when SendMessageA returns; for "post"
      // it comes later.
      ASSERT_TRUE(zyltest::WaitUntil([round] { return Recorder::counted == round; })) << each.name << " " << round;
    }
  }
}

TEST(WindowMessages, SendToAnotherThreadRunsOnTheOwnerThreadAndWaits) {
  WindowThread worker;
  EXPECT_EQ(SendMessageA(worker.Window(), WM_PING, 5, 0), 10 + worker.ThreadId() * 1000);
}

TEST(WindowMessages, PostFromAnotherThreadIsHandledByTheOwner) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND hwnd = MakeWindow();
  // The log pointer set above is this thread's own and is null on the posting thread, so an entry
  // "9" proves that the message was handled here.
  std::thread([hwnd] { PostMessageA(hwnd, WM_RECORD, 9, 0); }).join();
  win::PumpMessages();
  EXPECT_EQ(log, std::vector<std::string>{"9"});
  DestroyWindow(hwnd);
  Recorder::log = nullptr;
}

// The worker's procedure sends back to a window of the thread that is waiting in SendMessage.
LRESULT BouncingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The target window travels in lParam, so a caller of WM_PING must pass a handle there. The
  // nested send carries 0 as its lParam, which the recorder's procedure ignores.
  if (message == WM_PING) return SendMessageA(reinterpret_cast<HWND>(lParam), WM_PING, wParam + 1, 0) + 1;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(WindowMessages, AThreadWaitingInSendStillHandlesSendsToItsOwnWindows) {
  HWND mine = MakeWindow("mine");
  WNDCLASS bouncing{0, &BouncingProc, "BouncingClass"};
  RegisterClassA(&bouncing);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> theirs{nullptr};
  std::atomic<DWORD> workerThreadId{0};
  std::thread worker([&] {
    workerThreadId = GetCurrentThreadId();
    theirs = CreateWindowExA(0, "BouncingClass", "bouncer", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
    SetEvent(ready);
    win::RunMessageLoop();
    DestroyWindow(theirs);
  });
  // Until the event is set, theirs may still be null. In the send that follows, this thread is
  // blocked while the bouncer sends back to a window it owns; unless the wait handled incoming
  // sends, the two threads would wait for each other forever.
  WaitForSingleObject(ready, INFINITE);
  // Our window answers 2*(10+1) plus our thread id * 1000; the bouncer adds one.
  EXPECT_EQ(SendMessageA(theirs, WM_PING, 10, reinterpret_cast<LPARAM>(mine)), 23 + GetCurrentThreadId() * 1000);
  PostMessageA(theirs, WM_CLOSE, 0, 0);
  PostThreadMessageA(workerThreadId, WM_QUIT, 0, 0);
  worker.join();
  CloseHandle(ready);
  DestroyWindow(mine);
}

// A worker that reports to the waiting thread's window by SendMessage and posts to it, sets `reported` once its
// sends are answered, then waits for `go`.
struct ReportingWorker {
  HWND owner;
  HANDLE go;
  HANDLE reported;
  // Thread entry point; self must point to a ReportingWorker that outlives the thread. The posted
  // 2 lies between the sent 1 and 3 so that the log shows whether the wait picks up posts too, and
  // the return value 5 is the exit code read back later.
  static DWORD Main(LPVOID self) {
    auto* worker = static_cast<ReportingWorker*>(self);
    SendMessageA(worker->owner, WM_RECORD, 1, 0);
    PostMessageA(worker->owner, WM_RECORD, 2, 0);
    SendMessageA(worker->owner, WM_RECORD, 3, 0);
    SetEvent(worker->reported);
    WaitForSingleObject(worker->go, INFINITE);
    return 5;
  }
};

TEST(WindowMessages, AWaitForAThreadHandlesItsSendsLeavesItsPostsAndIsBounded) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND mine = MakeWindow("waiting");
  ReportingWorker report{mine, CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, &ReportingWorker::Main, &report, 0, nullptr);

  // The wait's time-out is measured on this clock, so it would not run out unless somebody
  // advances it. This thread is inside the wait, hence the separate ticker: at 100 per step, 3000
  // takes thirty steps.
  win::ManualClock& clock = win::UseManualClock();
  std::atomic<bool> ticking{true};
  std::thread ticker([&] {
    WaitForSingleObject(report.reported, INFINITE);  // the time-out runs out only after both sends
    while (ticking) {
      clock.Advance(100);
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(win::WaitHandlingSends(thread, 3000), WAIT_TIMEOUT) << "the worker still waits";
  // The ticker has to be stopped and joined before the real clock returns, because it still calls
  // Advance on the manual one.
  ticking = false;
  ticker.join();
  win::UseRealClock();
  EXPECT_EQ(log, (std::vector<std::string>{"1", "3"})) << "the sends handled, the post left queued";

  // With go set the worker can return, its thread handle becomes signalled, and the unbounded wait
  // ends. The posted 2 has been in the queue all along, so the pump afterwards finds exactly one
  // message.
  SetEvent(report.go);
  EXPECT_EQ(win::WaitHandlingSends(thread, INFINITE), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  EXPECT_EQ(exitCode, 5u);
  EXPECT_EQ(win::PumpMessages(), 1);
  EXPECT_EQ(log.back(), "2");
  CloseHandle(thread);
  EXPECT_EQ(win::WaitHandlingSends(thread, 0), WAIT_FAILED) << "a closed handle";
  CloseHandle(report.go);
  CloseHandle(report.reported);
  DestroyWindow(mine);
  Recorder::log = nullptr;
}

TEST(WindowMessages, SendToAWindowOfAThreadThatEndedAnswersZero) {
  HWND orphan = nullptr;
  // A thread's windows end with it, so after the join the handle names nothing. The send must then
  // answer 0 instead of waiting for a thread that is gone, and the post must report failure.
  std::thread([&] { orphan = MakeWindow("orphan"); }).join();
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessageA(orphan, WM_PING, 1, 0), 0);
  EXPECT_FALSE(PostMessageA(orphan, WM_PING, 1, 0));
}

// Sends to a thread's own windows skip the window table after the first look-up; these cases would reach a
// stale or wrong window if that short cut went wrong.
TEST(WindowMessages, SendsReachTheRightWindowWhileWindowsComeAndGo) {
  std::vector<HWND> windows;
  for (LONG_PTR i = 0; i < 300; ++i) {
    windows.push_back(MakeWindow());
    // Each window carries its own index, so an answer tells which window was really reached.
    SetWindowLongPtrA(windows.back(), GWLP_USERDATA, i);
  }
  for (std::size_t i = 0; i < windows.size(); ++i)
    ASSERT_EQ(SendMessageA(windows[i], WM_IDENTIFY, 0, 0), static_cast<LRESULT>(i));
  for (std::size_t i = 0; i < windows.size(); i += 2) DestroyWindow(windows[i]);
  // Made after half the windows have gone, so it could take over something a destroyed one left
  // behind. Its mark is -1: a stale handle that reached it would answer -1 instead of the expected
  // 0.
  HWND newcomer = MakeWindow();
  SetWindowLongPtrA(newcomer, GWLP_USERDATA, -1);
  for (std::size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(SendMessageA(windows[i], WM_IDENTIFY, 0, 0), i % 2 ? static_cast<LRESULT>(i) : 0) << i;
  EXPECT_EQ(SendMessageA(newcomer, WM_IDENTIFY, 0, 0), -1);
  for (std::size_t i = 1; i < windows.size(); i += 2) DestroyWindow(windows[i]);
  DestroyWindow(newcomer);
}

LRESULT SelfDestroyingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PING) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The window is gone before the procedure returns, yet the 5 must still reach the sender.
  // Nothing after this call may use hwnd.
  DestroyWindow(hwnd);
  return 5;
}

TEST(WindowMessages, AWindowMayDestroyItselfWhileHandlingASend) {
  HWND hwnd = MakeWindow();
  // This first send makes the look-up that later ones may skip, so the destruction below is tested
  // with the short cut already in place.
  SendMessageA(hwnd, WM_IDENTIFY, 0, 0);
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelfDestroyingProc));
  EXPECT_EQ(SendMessageA(hwnd, WM_PING, 0, 0), 5);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessageA(hwnd, WM_PING, 0, 0), 0);
}

TEST(WindowMessages, AProcedureReplacedFromAnotherThreadTakesTheNextSend) {
  HWND hwnd = MakeWindow();
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 4);
  // Sends once through the old procedure first, so that a remembered procedure would show up as a
  // wrong answer after the replacement.
  ASSERT_EQ(SendMessageA(hwnd, WM_IDENTIFY, 0, 0), 4);
  std::thread([hwnd] {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BouncingProc));
  }).join();
  // The bouncer passes WM_PING on to the window in lParam and adds one.
  HWND other = MakeWindow();
  EXPECT_EQ(SendMessageA(hwnd, WM_PING, 1, reinterpret_cast<LPARAM>(other)), 4 + GetCurrentThreadId() * 1000 + 1);
  EXPECT_EQ(SendMessageA(hwnd, WM_IDENTIFY, 0, 0), 0);  // the bouncer leaves it to DefWindowProc
  DestroyWindow(other);
  DestroyWindow(hwnd);
}

TEST(WindowMessages, AThreadsSendsToItsOwnWindowsDoNotShortCutItsSendsToOthers) {
  HWND mine = MakeWindow();
  ASSERT_EQ(SendMessageA(mine, WM_PING, 1, 0), 2 + GetCurrentThreadId() * 1000);
  // Zero means "not answered yet". The answer for mine is 2 plus a thread id times 1000, never
  // zero, so the loop below can use it as its end signal. That loop must pump, since the sender is
  // blocked until this thread handles its send.
  std::atomic<LRESULT> toTheirs{0};
  std::atomic<LRESULT> toMine{0};
  std::thread sender([&] {
    HWND theirs = MakeWindow();
    toTheirs = SendMessageA(theirs, WM_PING, 1, 0);
    toMine = SendMessageA(mine, WM_PING, 1, 0);  // waits until this thread handles it
    DestroyWindow(theirs);
  });
  while (!toMine) win::PumpMessages();
  sender.join();
  EXPECT_NE(toTheirs, toMine);
  EXPECT_EQ(toMine, 2 + GetCurrentThreadId() * 1000);
  DestroyWindow(mine);
}

TEST(WindowMessages, GetMessageReturnsFalseAtQuitWithItsCode) {
  // Without a window the message goes to the thread's own queue. It was posted before the quit and
  // must come out first; the quit then makes GetMessageA return false with the code 3 in wParam.
  PostMessageA(nullptr, WM_RECORD, 1, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_RECORD);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST(WindowMessages, AWaitHandlesTheNextMessageAndPostsQuitAgain) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND hwnd = MakeWindow();
  PostMessageA(hwnd, WM_RECORD, 1, 0);
  PostQuitMessage(5);
  EXPECT_TRUE(win::HandleNextMessage());
  EXPECT_EQ(log, std::vector<std::string>{"1"});
  // Meeting the quit makes the helper return false and post it again with the same code. The
  // GetMessageA below also takes it off the queue, which later tests on this thread share.
  EXPECT_FALSE(win::HandleNextMessage());
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0)) << "the quit is there again for the loop outside";
  EXPECT_EQ(msg.wParam, 5u);
  DestroyWindow(hwnd);
  Recorder::log = nullptr;
}

// Puts each timer test on the manual clock, so time stands still until the test advances it, and
// gives it a log of its own. Tear-down clears the log pointer before the vector dies and restores
// the real clock for the tests that follow.
class WindowTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = &win::UseManualClock();
    Recorder::log = &log;
  }
  void TearDown() override {
    Recorder::log = nullptr;
    win::UseRealClock();
  }
  win::ManualClock* clock = nullptr;
  std::vector<std::string> log;
};

TEST_F(WindowTimers, FireWhenTheClockPassesTheirTimeAndNotBefore) {
  HWND hwnd = MakeWindow();
  SetTimer(hwnd, 17, 1000, nullptr);
  clock->Advance(999);
  win::PumpMessages();
  EXPECT_TRUE(log.empty());
  clock->Advance(1);
  win::PumpMessages();
  EXPECT_EQ(log, std::vector<std::string>{"timer 17"});
  // Missed periods collapse into one WM_TIMER; the next comes one period after it.
  clock->Advance(3500);
  // The timer fired at 1000 and the clock now stands at 4500, with 2000, 3000 and 4000 passed, yet
  // one message comes. The next is due at 5500, counted from this firing: 5499 brings nothing,
  // 5500 brings the third.
  win::PumpMessages();
  EXPECT_EQ(log.size(), 2u);
  clock->Advance(999);
  win::PumpMessages();
  EXPECT_EQ(log.size(), 2u);
  clock->Advance(1);
  win::PumpMessages();
  EXPECT_EQ(log.size(), 3u);

  EXPECT_TRUE(KillTimer(hwnd, 17));
  clock->Advance(5000);
  win::PumpMessages();
  EXPECT_EQ(log.size(), 3u);
  DestroyWindow(hwnd);
}

TEST_F(WindowTimers, AWaitOnAnIdleQueueWakesAtTheTimer) {
  HWND hwnd = MakeWindow();
  SetTimer(hwnd, 9, 500, nullptr);
  // The timer is already due when the wait begins. Nothing else is queued and the clock stands
  // still, so without this step the wait would not end.
  clock->Advance(500);
  EXPECT_TRUE(win::HandleNextMessage());
  EXPECT_EQ(log, std::vector<std::string>{"timer 9"});
  DestroyWindow(hwnd);
}

TEST_F(WindowTimers, SettingATimerAgainRestartsIt) {
  HWND hwnd = MakeWindow();
  SetTimer(hwnd, 1, 100, nullptr);
  clock->Advance(80);
  // The same window and id replace the running timer. It was due at 100 and is now due at 180, so
  // the pump at 160 finds nothing and the one at 180 fires it.
  SetTimer(hwnd, 1, 100, nullptr);
  clock->Advance(80);
  win::PumpMessages();
  EXPECT_TRUE(log.empty());
  clock->Advance(20);
  win::PumpMessages();
  EXPECT_EQ(log.size(), 1u);
  DestroyWindow(hwnd);
}

// Global because a timer procedure is a plain function and cannot capture a test's local variable.
std::atomic<int> g_threadTimerCalls{0};
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_threadTimerCalls; }

TEST_F(WindowTimers, AThreadTimerCallsItsProcedure) {
  g_threadTimerCalls = 0;
  // Without a window the id passed in is ignored and a new one is returned, which KillTimer needs
  // later. Dispatching the timer message calls the procedure directly, as there is no window to
  // receive it.
  UINT_PTR id = SetTimer(nullptr, 0, 50, &CountingTimerProc);
  ASSERT_NE(id, 0u);
  clock->Advance(50);
  win::PumpMessages();
  EXPECT_EQ(g_threadTimerCalls, 1);
  KillTimer(nullptr, id);
}

TEST_F(WindowTimers, AdvancingTheClockWakesAThreadWaitingInItsLoop) {
  HANDLE fired = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    // PostQuitMessage acts on the thread that calls it, so the timer procedure has to run on the
    // worker to end the worker's loop.
    UINT_PTR id = SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    // Signalled after SetTimer, so the clock cannot be advanced before the timer has its starting
    // time.
    SetEvent(ready);
    win::RunMessageLoop();
    KillTimer(nullptr, id);
    SetEvent(fired);
  });
  WaitForSingleObject(ready, INFINITE);
  clock->Advance(1000);
  worker.join();
  EXPECT_EQ(WaitForSingleObject(fired, 0), WAIT_OBJECT_0);
  CloseHandle(fired);
  CloseHandle(ready);
}

// Destruction order and the fate of messages left for a destroyed window.
std::vector<std::string>* g_destroyLog = nullptr;
// The caption is read for each message, even WM_NCDESTROY, so the text must last until the very
// end of the window. g_destroyLog must be set while such windows live, as it is used without a
// null check.
LRESULT DestroyLoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  char caption[32];
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (message == WM_DESTROY) g_destroyLog->push_back(std::string("destroy ") + caption);
  if (message == WM_NCDESTROY) g_destroyLog->push_back(std::string("ncdestroy ") + caption);
  if (message == WM_RECORD) g_destroyLog->push_back(std::string("record ") + caption);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(WindowLifetime, DestroyReachesChildrenInWindowsOrderAndDropsTheirMessages) {
  std::vector<std::string> log;
  g_destroyLog = &log;
  WNDCLASS wc{0, &DestroyLoggingProc, "DestroyLogging"};
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "DestroyLogging", "parent", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
  HWND child = CreateWindowExA(0, "DestroyLogging", "child", WS_CHILD, 0, 0, 1, 1, parent, 5, nullptr);
  ASSERT_EQ(GetDlgItem(parent, 5), child);
  ASSERT_EQ(GetParent(child), parent);
  // The post and the timer are left pending on purpose. Both must vanish with the child: no
  // "record child" appears in the log, and the last pump handles nothing.
  PostMessageA(child, WM_RECORD, 0, 0);
  SetTimer(child, 1, 10, nullptr);

  ASSERT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes from the parent down, so a parent still has its children when it hears it;
  // WM_NCDESTROY comes from the children up.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy parent", "destroy child", "ncdestroy child",
                                           "ncdestroy parent"}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(win::PumpMessages(), 0);
  g_destroyLog = nullptr;
}

TEST(WindowLifetime, OnlyTheOwnerThreadDestroysAWindow) {
  WindowThread worker;
  // Called from the test's thread, so it must fail and leave the window alive for the worker to
  // destroy after its loop.
  EXPECT_FALSE(DestroyWindow(worker.Window()));
  EXPECT_TRUE(IsWindow(worker.Window()));
}

TEST(WindowAttributes, FindWindowMatchesCaptionAndClassWithoutRegardToCase) {
  HWND target = MakeWindow("Relay Front Door");
  // Same caption as the target, but FindWindowA looks at top-level windows, so the child must not
  // be the one found.
  HWND child = MakeWindow("Relay Front Door", target, WS_CHILD);
  EXPECT_EQ(FindWindowA(nullptr, "relay front door"), target);
  EXPECT_EQ(FindWindowA("recorderclass", nullptr) != nullptr, true);
  EXPECT_EQ(FindWindowA("RecorderClass", "Relay Front Door"), target);
  EXPECT_EQ(FindWindowA(nullptr, "nobody has this caption"), nullptr);
  DestroyWindow(child);
  DestroyWindow(target);
  EXPECT_EQ(FindWindowA(nullptr, "Relay Front Door"), nullptr);
}

TEST(WindowAttributes, TextIsCutToTheCallersBuffer) {
  HWND hwnd = MakeWindow("abcdef");
  // Room for three characters and the terminator. The returned length leaves the terminator out:
  // "abcdef" gives "abc" and 3.
  char buffer[4];
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  SetWindowTextA(hwnd, "xy");
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 2);
  DestroyWindow(hwnd);
}

TEST(WindowAttributes, AChildIsVisibleOnlyWithItsParent) {
  HWND parent = MakeWindow("parent");
  HWND child = MakeWindow("child", parent, WS_CHILD | WS_VISIBLE);
  // The child has WS_VISIBLE but its parent was made without it. Visibility needs the flag on
  // both, so showing the parent is enough here, and hiding the child alone takes it away again.
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(parent, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  ShowWindow(child, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child));
  DestroyWindow(parent);
}

}  // namespace
