/*
 * Exercises the Windows-style synchronisation calls: critical sections, events, semaphores,
 * threads that suspend and resume, and waits on an object together with a POSIX descriptor. Most
 * waits use a time-out of 0, which merely asks for the present state, or wait without limit for
 * something that is bound to happen. Long time-outs run on a manual clock that a second thread
 * moves forward, so ten seconds pass without real waiting. Tests that switch to the manual clock
 * have to restore the real one at the end.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "win/clock.h"
#include "win/sync.h"
#include "win/winthread.h"

namespace {

// Whether a wait of 10000 ms ends as timed out, and not before the manual clock, moved on by another thread
// meanwhile, has passed its time-out.
template <typename Wait>
::testing::AssertionResult EndsAtItsTimeOut(win::ManualClock& clock, Wait wait) {
  // Shared by the two threads, so it is atomic; it tells the ticker when to stop.
  std::atomic<bool> waiting{true};
  std::thread ticker([&] {
    while (waiting) {
      // At 100 ms a step, a wait of 10000 ms needs about a hundred rounds. Yielding lets the
      // waiting thread notice the new time.
      clock.Advance(100);
      std::this_thread::yield();
    }
  });
  const std::uint64_t start = clock.MonotonicMs();
  const DWORD result = wait();
  const std::uint64_t waited = clock.MonotonicMs() - start;
  // Has to be cleared before the join, or the ticker would loop on and the join would never
  // return.
  waiting = false;
  ticker.join();
  if (result != WAIT_TIMEOUT) return ::testing::AssertionFailure() << "the wait ended with " << result;
  // Only the lower bound is checked: the ticker may push the clock further before this thread gets
  // to read it.
  if (waited < 10000) return ::testing::AssertionFailure() << "the wait ended after " << waited << " ms";
  return ::testing::AssertionSuccess();
}

TEST(CriticalSection, TheOwnerEntersAgainAndOthersWait) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // re-entrant
  bool otherGotIn = true;
  // A critical section belongs to a thread, so the try must come from another one; here it would
  // succeed. The join also makes otherGotIn readable afterwards.
  std::thread([&] { otherGotIn = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherGotIn);
  // Entered twice, so it takes two leaves to set it free.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIn = TryEnterCriticalSection(&section);
    // The thread that entered must leave, both because ownership is its own and because the
    // section is deleted below.
    if (otherGotIn) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherGotIn);
  DeleteCriticalSection(&section);
}

TEST(Events, AutoResetReleasesOneWaitManualResetStaysSignalled) {
  // Auto-reset and signalled from the start: the first wait succeeds and clears it, so the second
  // times out.
  HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);

  HANDLE manualReset = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetEvent(manualReset);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_OBJECT_0);
  ResetEvent(manualReset);
  EXPECT_EQ(WaitForSingleObject(manualReset, 0), WAIT_TIMEOUT);

  CloseHandle(autoReset);
  CloseHandle(manualReset);
  // Once closed, the handle is no longer valid, and calls on it must fail rather than block.
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(autoReset));
}

TEST(Events, AWaitOnSeveralObjectsNamesTheOneThatWasSignalled) {
  HANDLE events[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                      CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  SetEvent(events[2]);
  // With FALSE a single signalled object is enough, and the result adds its index, here 2. With
  // TRUE the same state times out, as the other two are not signalled.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(Semaphores, CountDownOnWaitsAndRefuseReleasesPastTheMaximum) {
  // Starts at 1 with a maximum of 2, so one wait succeeds and the next finds 0.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  // Raises the count from 0 to 2 and reports the 0. One more release would make 3, so it is
  // refused as a whole.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  // A starting count above the maximum is refused with a null handle.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
  CloseHandle(semaphore);
}

// Turns the pointer-sized parameter back into the number packed into it, so the exit code shows
// that the parameter arrived.
DWORD ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter)); }

TEST(Threads, AThreadHandleIsSignalledWithTheExitCodeWhenTheThreadEnds) {
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, &ReturnParameter, reinterpret_cast<LPVOID>(42), 0, &threadId);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(threadId, 0u);
  EXPECT_NE(threadId, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
  EXPECT_EQ(exitCode, 42u);
  CloseHandle(thread);
}

// Takes the address of a handle variable, not the handle, because the handle is known only after
// CreateThread returns. The exit code is 7 if the count before the suspension was 0, and 8
// otherwise.
DWORD SuspendItself(LPVOID suspended) {
  const DWORD previous = SuspendThread(*static_cast<HANDLE*>(suspended));
  return previous == 0 ? 7 : 8;
}

TEST(Threads, ACreatedSuspendedThreadStartsOnlyWhenResumed) {
  std::atomic<bool> started{false};
  // The comma drops the old value that exchange returns, and the thread's exit code is 0.
  auto mark = [](LPVOID flag) -> DWORD { return static_cast<std::atomic<bool>*>(flag)->exchange(true), 0; };
  HANDLE thread = CreateThread(nullptr, 0, mark, &started, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(started);
  // ResumeThread returns the count before the call: 1 for a thread still suspended, 0 for one that
  // is not.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(started);
  EXPECT_EQ(ResumeThread(thread), 0u) << "a running thread: nothing to resume";
  CloseHandle(thread);
}

TEST(Threads, AThreadSuspendsOnlyItselfAndGoesOnWhenResumed) {
  HANDLE self = nullptr;
  HANDLE thread = CreateThread(nullptr, 0, &SuspendItself, &self, CREATE_SUSPENDED, nullptr);
  // Set while the thread is still suspended, so the thread is sure to find its handle when it
  // starts.
  self = thread;
  EXPECT_EQ(SuspendThread(thread), kThreadSuspendFailed) << "another thread's handle";
  // Ends the suspension from creation; the thread then runs on to suspend itself at a moment this
  // test cannot foresee.
  ResumeThread(thread);
  // The resume counts only once the thread has suspended itself.
  while (ResumeThread(thread) == 0) std::this_thread::yield();
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  EXPECT_EQ(exitCode, 7u) << "SuspendThread gave the count before it";
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // An event is a valid handle but no thread, so both calls must fail.
  EXPECT_EQ(ResumeThread(event), kThreadSuspendFailed);
  EXPECT_EQ(SuspendThread(event), kThreadSuspendFailed);
  CloseHandle(event);
  CloseHandle(thread);
}

// A class-library thread made from its run-time class: counts its turns, suspending itself after each.
class CountingThread : public CWinThread {
  DECLARE_DYNCREATE(CountingThread)

 public:
  BOOL InitInstance() override { return TRUE; }
  int Run() override {
    while (++turns < 3) SuspendThread();
    // turns goes 1, suspend, 2, suspend, 3, and the loop ends. ExitInstance adds its own code, and
    // the exit code of 3 expected below means that it gives 0.
    return ExitInstance() + turns;
  }
  std::atomic<int> turns{0};

  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CountingThread, CWinThread)
BEGIN_MESSAGE_MAP(CountingThread, CWinThread)
END_MESSAGE_MAP()

TEST(Threads, AClassLibraryThreadRunsItsObjectAfterBeingResumed) {
  auto* thread = static_cast<CountingThread*>(AfxBeginThread(RUNTIME_CLASS(CountingThread), 0, 0, CREATE_SUSPENDED));
  ASSERT_NE(thread, nullptr);
  // Must be set before the first resume. Otherwise the object could delete itself when the thread
  // ends, and the handle and turns read below would be gone.
  thread->m_bAutoDelete = FALSE;
  EXPECT_NE(thread->m_nThreadID, 0u);
  EXPECT_EQ(thread->turns, 0);
  EXPECT_EQ(thread->ResumeThread(), 1u);
  // The thread suspends itself twice at unknown moments, so it is resumed again and again until
  // its handle is signalled. A resume that finds it running changes nothing.
  while (WaitForSingleObject(thread->m_hThread, 0) == WAIT_TIMEOUT) {
    thread->ResumeThread();
    std::this_thread::yield();
  }
  DWORD exitCode = 0;
  GetExitCodeThread(thread->m_hThread, &exitCode);
  EXPECT_EQ(exitCode, 3u);
  // With auto-delete off, the object belongs to the test.
  delete thread;

  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CObject)), nullptr) << "not a thread class";
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto signal = [](LPVOID event) -> UINT { return SetEvent(static_cast<HANDLE>(event)), 0u; };
  // The pointer is compared with null and not kept, since the object may be gone as soon as the
  // worker ends. The event shows that the worker ran.
  ASSERT_NE(AfxBeginThread(signal, done), nullptr) << "a worker function; the object deletes itself";
  EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
  CloseHandle(done);
}

TEST(TimedWaits, EndWhenTheManualClockPassesTheirDeadlineAndNotBefore) {
  win::ManualClock& clock = win::UseManualClock();
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(EndsAtItsTimeOut(clock, [&] { return WaitForSingleObject(never, 10000); }));
  CloseHandle(never);
  win::UseRealClock();
}

TEST(TimedWaits, SleepOnTheManualClockLetsTheTimePass) {
  // The start is a multiple of 60, so the local time begins at second 0. After 1500 ms the clock
  // stands at 1.5 seconds, and whole seconds give 1 in both checks below.
  win::ManualClock& clock = win::UseManualClock(1767225600);
  DWORD before = GetTickCount();
  Sleep(1500);
  EXPECT_EQ(GetTickCount() - before, 1500u);
  EXPECT_EQ(clock.TimeOfDay(), 1767225601);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(now.wSecond, 1);
  win::UseRealClock();
}

// The waits watch one end of a socket pair.
TEST(ObjectOrDescriptorWaits, EndOnWhicheverIsReadyTheObjectFirst) {
  // When both are ready the object wins, and a closed peer counts as readable just as a waiting
  // byte does.
  const struct {
    const char* name;
    bool signalled;
    bool written;  // a byte waits at the watched end
    bool hungUp;   // the other end is closed
    DWORD outcome;
  } cases[] = {
      {"the event signalled", true, false, false, WAIT_OBJECT_0},
      {"a byte to read", false, true, false, WAIT_OBJECT_0 + 1},
      {"the other end closed", false, false, true, WAIT_OBJECT_0 + 1},
      {"both", true, true, false, WAIT_OBJECT_0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // Manual-reset, created in the state the case asks for, so the wait finds its outcome ready
    // and needs no other thread.
    HANDLE event = CreateEventA(nullptr, TRUE, c.signalled, nullptr);
    if (c.written) {
      EXPECT_EQ(write(ends[1], "x", 1), 1);
    }
    if (c.hungUp) close(ends[1]);
    EXPECT_EQ(win::WaitForObjectOrDescriptor(event, ends[0], POLLIN), c.outcome);
    CloseHandle(event);
    close(ends[0]);
    // Closed here unless the case has closed it already; a second close could hit a descriptor
    // reused meanwhile.
    if (!c.hungUp) close(ends[1]);
  }
}

TEST(ObjectOrDescriptorWaits, AnEventAnotherThreadSignalsEndsTheWait) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Starts with a value that the test does not expect, so a result that was never stored shows up.
  std::atomic<DWORD> outcome{WAIT_FAILED};
  std::thread waiter([&] { outcome = win::WaitForObjectOrDescriptor(event, ends[0], POLLIN); });
  // May come before or after the waiter begins. An auto-reset event stays signalled until a wait
  // takes it, so either order ends the wait.
  SetEvent(event);
  waiter.join();
  EXPECT_EQ(outcome, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the auto-reset event was consumed";
  CloseHandle(event);
  EXPECT_EQ(win::WaitForObjectOrDescriptor(event, ends[0], POLLIN), WAIT_FAILED) << "a closed handle";
  close(ends[0]);
  close(ends[1]);
}

// With an event beside the socket or none, a wait whose socket stays quiet ends at its time-out on the platform
// clock, and not before.
TEST(ObjectOrDescriptorWaits, EndAtTheirTimeOutWhenTheManualClockPassesIt) {
  win::ManualClock& clock = win::UseManualClock();
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A null object leaves the descriptor as the one thing to watch.
  for (const HANDLE object : {never, HANDLE{nullptr}}) {
    SCOPED_TRACE(object ? "an event" : "no object");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_EQ(win::WaitForObjectOrDescriptor(object, ends[0], POLLIN, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(
        EndsAtItsTimeOut(clock, [&] { return win::WaitForObjectOrDescriptor(object, ends[0], POLLIN, 10000); }));
    // The ticker has stopped by now and the clock stands still, so only this byte can end the next
    // wait. The result is still WAIT_OBJECT_0 + 1 when there is no object.
    EXPECT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_EQ(win::WaitForObjectOrDescriptor(object, ends[0], POLLIN, 10000), WAIT_OBJECT_0 + 1);
    close(ends[0]);
    close(ends[1]);
  }
  CloseHandle(never);
  win::UseRealClock();
}

}  // namespace
