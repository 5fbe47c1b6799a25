/*
 * Checks CReaderWriter under contention: timeouts on both sides, the wake-up of a waiting writer,
 * and mutual exclusion. The timeout tests run on a manual clock pushed forward by a ClockTicker,
 * so a 20-second wait needs no real 20 seconds, while the nested-read test leaves the clock still
 * so that only an unlock can let the writer in. The log is part of the result: a timed-out lock
 * writes a line there.
 */
#include "keelbrin/ReaderWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "KernelTest.h"
#include "win/clock.h"

namespace keelbrin::testing {
namespace {

using ReaderWriterTest = KernelTest;

TEST_F(ReaderWriterTest, WriterTimesOutAgainstReadersAndLogsWholeSeconds) {
  win::ManualClock& clock = win::UseManualClock();
  CReaderWriter lock;
  ASSERT_EQ(lock.LockR(INFINITE), 1);
  // This thread has ended before its hold is released below, so read holds are counted for the
  // lock as a whole and not tied to the thread that took them.
  std::thread otherReader([&] { EXPECT_EQ(lock.LockR(INFINITE), 1); });
  otherReader.join();
  EXPECT_EQ(lock.GetReaderCount(), 2);

  const DWORD start = GetTickCount();
  {
    ClockTicker ticker(clock);
    EXPECT_EQ(lock.LockW(500), 0);
  }
  EXPECT_GE(GetTickCount() - start, 500u);
  // The log shows whole seconds rounded down, so 500 ms appears as 0.
  EXPECT_NE(ReadLog().find(Utf8(": 写加锁等待超时: 0秒\r\n")), std::string::npos) << ReadLog();
  EXPECT_EQ(lock.GetReaderCount(), 2);
  lock.UnlockR();
  lock.UnlockR();
  EXPECT_EQ(lock.GetReaderCount(), 0);
  EXPECT_EQ(lock.LockW(0), 1);
}

TEST_F(ReaderWriterTest, ReaderTimesOutWhileAWriterHoldsTheLock) {
  win::ManualClock& clock = win::UseManualClock();
  CReaderWriter lock;
  ASSERT_EQ(lock.LockW(INFINITE), 1);
  const DWORD start = GetTickCount();
  {
    // At 100 ms a step, the 20000 ms wait needs about 200 steps. Leaving the block joins the
    // ticker's thread, so the clock stands still before the elapsed time is read.
    ClockTicker ticker(clock, 100);
    EXPECT_EQ(lock.LockR(20000), 0);
  }
  EXPECT_GE(GetTickCount() - start, 20000u);
  EXPECT_NE(ReadLog().find(Utf8(": 读加锁等待超时: 20秒\r\n")), std::string::npos) << ReadLog();
  EXPECT_EQ(lock.GetReaderCount(), 0);
  lock.UnlockW();
  EXPECT_EQ(lock.LockR(0), 1);
}

TEST_F(ReaderWriterTest, NestedReadPassesAWaitingWriterWhichEntersAfterTheLastUnlock) {
  win::UseManualClock();  // the clock never moves: a wait that is not woken would hang the test
  CReaderWriter lock;
  ASSERT_EQ(lock.LockR(INFINITE), 1);
  auto writer = std::async(std::launch::async, [&] {
    const int locked = lock.LockW(1000);
    if (locked) lock.UnlockW();
    return locked;
  });
  // The writer may or may not be waiting yet; the nested read must succeed either way, or this
  // thread would block behind a writer that is itself waiting for this thread's first hold.
  EXPECT_EQ(lock.LockR(1000), 1);
  lock.UnlockR();
  lock.UnlockR();
  EXPECT_EQ(writer.get(), 1);
  EXPECT_EQ(ReadLog(), "");
}

// Readers and writers hammer one lock; no reader may ever see a writer inside, nor a writer anyone else.
TEST_F(ReaderWriterTest, WriterNeverSharesTheLock) {
  CReaderWriter lock;
  std::atomic<int> readersInside{0};
  std::atomic<int> writersInside{0};
  std::atomic<int> violations{0};
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  for (int reader = 0; reader < 4; ++reader) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(lock.LockR(INFINITE), 1);
        readersInside.fetch_add(1);
        if (writersInside.load() != 0) violations.fetch_add(1);
        readersInside.fetch_sub(1);
        lock.UnlockR();
      }
    });
  }
  for (int writer = 0; writer < 2; ++writer) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(lock.LockW(INFINITE), 1);
        // fetch_add returns the count before this writer entered, so anything but 0 means another
        // writer was already inside.
        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) violations.fetch_add(1);
        writersInside.fetch_sub(1);
        lock.UnlockW();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(lock.GetReaderCount(), 0);
}

}  // namespace
}  // namespace keelbrin::testing
