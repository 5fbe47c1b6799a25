/*
 * Checks how answers travel through a processor and how the shared registry decides which
 * processors may receive them. SetAnsData queues an answer, OnSendData hands it out, and the
 * harness's Pull plays the part of the frame that collects it. CDealBase keeps the registered
 * processors in a static array behind a read-write lock: SendData needs the read lock and a
 * registered processor before it queues anything, while AddProcessor needs the write lock. Other
 * tests cover the offline sequence, the destroy event and the lookup of users by key.
 */
#include "keelbrin/QorProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "KernelTest.h"
#include "ServerHarness.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUser.h"
#include "win/clock.h"
#include "win/sync.h"
#include "win/textfield.h"

namespace keelbrin::testing {
namespace {

class ProcessorTest : public KernelTest {
 protected:
  // Queues an answer whose bytes are its text.
  static void Queue(CQorProcessor* processor, const std::string& text, int id, int urgent = 0) {
    // Allocated with new[] because the processor takes ownership: the answer is later handed to
    // the receiver, which uses delete[], or freed by the processor. No terminating zero is added;
    // the length travels separately.
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    processor->SetAnsData(data, static_cast<int>(text.size()), ("name-" + text).c_str(), id, urgent);
  }

  ServerHarness m_server;
};

TEST_F(ProcessorTest, UrgentAnswersGoFirstThenTheOthersInTheirOrder) {
  CQorProcessor* processor = m_server.Connect();
  Queue(processor, "first", 1);
  Queue(processor, "second", 2);
  Queue(processor, "urgent", 3, 1);
  const std::vector<FrameBlock> blocks = m_server.PullAll(processor);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].bytes, "urgent");
  EXPECT_EQ(blocks[0].id, 3u);
  EXPECT_EQ(blocks[0].name, "name-urgent");
  EXPECT_EQ(blocks[1].bytes, "first");
  EXPECT_EQ(blocks[2].bytes, "second");
  // An empty queue answers 0, and asking again changes nothing; only a processor going offline
  // answers -1.
  EXPECT_EQ(m_server.Pull(processor).result, 0);
  EXPECT_EQ(m_server.Pull(processor).result, 0);
}

TEST_F(ProcessorTest, AnswersOf32BytesAndMoreSetFlagBit0Only) {
  CQorProcessor* processor = m_server.Connect();
  // The two lengths sit on either side of the limit. The flags start at 0x10 to show that bit 0 is
  // added and the others kept: 31 bytes leave 0x10, 32 bytes give 0x11. The extra values must come
  // back untouched.
  for (const std::size_t length : {31u, 32u}) {
    Queue(processor, std::string(length, 'x'), 1);
    char* data = nullptr;
    std::string name;
    unsigned int id = 0;
    int extra1 = 5, flags = 0x10, extra2 = 6;
    ASSERT_EQ(processor->OnSendData(name, data, id, extra1, flags, extra2), static_cast<int>(length));
    delete[] data;
    EXPECT_EQ(flags, length >= 32 ? 0x11 : 0x10) << length;
    EXPECT_EQ(extra1, 5);
    EXPECT_EQ(extra2, 6);
  }
}

TEST_F(ProcessorTest, AnswerNamesKeepAtMost64Characters) {
  CQorProcessor* processor = m_server.Connect();
  const std::string longName(80, 'n');
  processor->SetAnsData(new char[1]{'a'}, 1, longName.c_str(), 1, 0);
  EXPECT_EQ(m_server.Pull(processor).name, std::string(64, 'n'));
}

TEST_F(ProcessorTest, GoingOfflineDropsNewAnswersAndFinishesOnceDrained) {
  CQorProcessor* processor = m_server.Connect();
  Queue(processor, "one", 1);
  Queue(processor, "two", 2);
  // From here new answers are refused, but the two already queued still go out; the third pull
  // then returns -1.
  processor->SetSendNextTimeOffline(1, 0);
  Queue(processor, "dropped", 3);  // freed at once; the leak checker would see it otherwise
  EXPECT_EQ(m_server.Pull(processor).bytes, "one");
  EXPECT_EQ(m_server.Pull(processor).bytes, "two");
  EXPECT_FALSE(processor->IsDeleteRequested());
  // The processor is gone after this pull, so the pointer must not be used again; the registry has
  // to be empty too.
  const FrameBlock end = m_server.Pull(processor);  // the harness deletes the processor as the frame does
  EXPECT_EQ(end.result, -1);
  EXPECT_TRUE(CDealBase::m_arrProcessorPtr.empty());
}

TEST_F(ProcessorTest, OfflineWithAnEmptyQueueEndsAtTheSecondCall) {
  CQorProcessor* processor = m_server.Connect();
  processor->SetSendNextTimeOffline(1, 7);
  // The first call after going offline returns 0 even with nothing to send, and only the next one
  // ends the connection.
  EXPECT_EQ(m_server.Pull(processor).result, 0);
  EXPECT_EQ(m_server.Pull(processor).result, -1);
}

TEST_F(ProcessorTest, QueuedAnswersAreFreedWithTheProcessor) {
  CQorProcessor* processor = m_server.Connect();
  Queue(processor, "never sent", 1);
  m_server.Disconnect(processor);  // the leak checker proves the answer was freed
}

TEST_F(ProcessorTest, DestroyEventIsSignalledOnce) {
  CQorProcessor processor;
  // An auto-reset event: the first successful wait consumes the signal, so the later timeout
  // proves that the second OnDestroy did not set it again.
  const HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  processor.SetDestroyEvent(event);
  EXPECT_EQ(processor.OnDestroy(0), 1);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(processor.OnDestroy(0), 1);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST_F(ProcessorTest, UsersAreFoundByTheirKeyUpperCasedAndTrimmed) {
  CQorProcessor processor;
  tagOnlineUser user;
  // The stored key is normalised as well as the one searched for: " ab\t" is filed as "AB", and "
  // aB " leads to the same entry.
  win::CopyToField(user.szUserKey, " ab\t");
  processor.AddOnlineUser(&user);
  EXPECT_EQ(processor.FindOnlineUser("AB"), &user);
  EXPECT_EQ(processor.FindOnlineUser("  aB "), &user);
  EXPECT_EQ(processor.FindOnlineUser("abc"), nullptr);
  processor.RemoveOnlineUser("Ab");
  EXPECT_EQ(processor.FindOnlineUser("AB"), nullptr);
}

TEST_F(ProcessorTest, IdKeepsTwelveCharacters) {
  CQorProcessor processor;
  processor.SetID("ABCDEFGHIJKLMNOP");
  EXPECT_STREQ(processor.GetID(), "ABCDEFGHIJKL");
}

TEST_F(ProcessorTest, RegistryKeepsProcessorsSortedAndKnowsWhichAreLive) {
  CQorProcessor* a = m_server.Connect();
  CQorProcessor* b = m_server.Connect();
  CQorProcessor* c = m_server.Connect();
  // std::less orders pointers to separate objects reliably, which the plain < operator does not
  // promise.
  EXPECT_TRUE(std::is_sorted(CDealBase::m_arrProcessorPtr.begin(), CDealBase::m_arrProcessorPtr.end(), std::less<>()));
  m_server.Disconnect(b);
  CQorProcessor unregistered;
  // Removing a processor that was never registered still returns 1 and leaves the other two in
  // place.
  EXPECT_EQ(CDealBase::RemoveProcessor(&unregistered), 1);
  EXPECT_EQ(CDealBase::m_arrProcessorPtr.size(), 2u);

  // A refused lock leaves no reader behind, so the caller must not unlock after a 0.
  EXPECT_EQ(CDealBase::LockProcessor(&unregistered), 0);
  EXPECT_EQ(CDealBase::m_rwProcessor.GetReaderCount(), 0);
  {
    CLockProcessorHelper helper(a);
    EXPECT_EQ(helper.IsLocked(), 1);
    // Asking while the lock is held must not leave a second reader counted.
    EXPECT_EQ(CDealBase::IsProcessorExists(c), 1);
    EXPECT_EQ(CDealBase::m_rwProcessor.GetReaderCount(), 1);
  }
  EXPECT_EQ(CDealBase::m_rwProcessor.GetReaderCount(), 0);
  ASSERT_EQ(CDealBase::LockProcessor(nullptr), 1);  // holds the read lock until unlocked
  EXPECT_EQ(CDealBase::m_rwProcessor.GetReaderCount(), 1);
  CDealBase::UnlockProcessor();
}

TEST_F(ProcessorTest, AnswersForAProcessorThatLeftTheRegistryAreRefused) {
  CQorProcessor* processor = m_server.Connect();
  // This only takes the processor out of the registry; the object lives on and can be added again
  // below.
  CDealBase::RemoveProcessor(processor);
  EXPECT_EQ(CDealBase::SendData(processor, const_cast<char*>("x"), 1, "n", 0, 1, 1), 0);
  CDealBase::AddProcessor(processor);
  // The bytes are a string literal, which the queue could never free, so this call relies on the
  // copy being made: 1 byte goes in and 2 come out.
  EXPECT_EQ(CDealBase::SendData(processor, const_cast<char*>("x"), 1, "n", 0, 1, 1), 1);
  // A copy gets a terminating zero byte.
  EXPECT_EQ(m_server.Pull(processor).bytes, std::string("x\0", 2));
}

TEST_F(ProcessorTest, RegistryWaitsRunOutOnThePlatformClockAndAreLogged) {
  win::ManualClock& clock = win::UseManualClock();
  // The first number is the read wait and the second the write wait, as the two log messages below
  // show.
  CDealBase::SetProcessorMaxWaitSeconds(3, 5);
  // Connecting registers the processor, so it has to happen before the read lock is taken.
  CQorProcessor* processor = m_server.Connect();

  // A request thread holds the read lock: the server program cannot register or remove processors.
  ASSERT_EQ(CDealBase::LockProcessor(processor), 1);
  CQorProcessor another;
  {
    ClockTicker ticker(clock, 50);
    // The call runs on another thread because this one holds the read lock, and the ticker moves
    // the clock while get() blocks. The refusal also means that the local processor never enters
    // the registry.
    EXPECT_EQ(std::async(std::launch::async, [&] { return CDealBase::AddProcessor(&another); }).get(), 0);
  }
  CDealBase::UnlockProcessor();
  EXPECT_NE(ReadLog().find(Utf8("写加锁等待超时: 5秒")), std::string::npos) << ReadLog();

  // The registry is held for writing: answers cannot be queued and are refused after the read wait.
  ASSERT_EQ(CDealBase::m_rwProcessor.LockW(INFINITE), 1);
  {
    ClockTicker ticker(clock, 50);
    EXPECT_EQ(std::async(std::launch::async, [&] {
                return CDealBase::SendData(processor, const_cast<char*>("x"), 1, "n", 0, 1, 1);
              }).get(),
              0);
  }
  CDealBase::m_rwProcessor.UnlockW();
  EXPECT_NE(ReadLog().find(Utf8("读加锁等待超时: 3秒")), std::string::npos) << ReadLog();
  // The refused answer must not have reached the queue.
  EXPECT_EQ(m_server.Pull(processor).result, 0);
}

TEST_F(ProcessorTest, LogsTheRegisteredProcessors) {
  CQorProcessor* processor = m_server.Connect();
  CDealBase::LogProcessorArray();
  char pointer[32];
  // The %jx conversion expects a uintmax_t, so the pointer is widened first. The trailing space
  // belongs to the expected text, since the log puts one after each pointer.
  const auto address = static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(processor));
  std::snprintf(pointer, sizeof pointer, "0x%jx ", address);
  EXPECT_NE(ReadLog().find(std::string("ProcessorCount: 1 ProcessorPtr: ") + pointer + "\r\n"), std::string::npos)
      << ReadLog();
}

}  // namespace
}  // namespace keelbrin::testing
