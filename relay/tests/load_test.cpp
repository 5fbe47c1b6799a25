// Many plug-ins at once: 16 senders hand in 500 packets each through the front door, while the dispatcher is
// held busy or while it runs free.  Every request that wants an answer gets exactly one, packets that wait are
// served urgent ones first (the latest first) and then in the order they came, nothing is lost, and nothing
// is kept afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of the bytes the program holds (its quarantine left out).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "fake_services.h"
#include "relay_harness.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace relaytest {
namespace {

constexpr int kSenders = 16;
// A loaded machine may take long over 8000 packets; a broken relay still fails the test in bounded time.
constexpr auto kLoadPatience = std::chrono::seconds(100);
constexpr char kBlockerOperation[] = "GetMailboxInfo";

// The call that holds the dispatcher lasts as long as the test holds it at the services' gate.
RelaySettings HoldingSettings() {
  RelaySettings settings = QuickSettings();
  settings.soap.timeoutMs = static_cast<DWORD>(std::chrono::milliseconds(kLoadPatience).count());
  return settings;
}

std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

bool IsUrgent(int index) { return index % 7 == 3; }
bool WantsAnswer(int index) { return index % 10 != 9; }
int AnswerCommand(int sender, int index) { return 100000 + sender * 1000 + index; }

// What one sender got back: the packet index of each answer, and when it arrived.
struct SenderResult {
  std::vector<int> indexes;
  std::vector<long> orders;
};

class LoadTest : public ::testing::Test {
 protected:
  LoadTest() {
    m_relay.Transmitter().SetServiceUrl(m_services.Address("svc/EmailInfo.asmx"), 1);
    m_services.Script(kBlockerOperation, {200, AnswerBody(kBlockerOperation, {}), false, true});
  }

  LRESULT Deliver(const std::vector<BYTE>& packet, HWND requester) {
    COPYDATASTRUCT data{0, static_cast<DWORD>(packet.size()), const_cast<BYTE*>(packet.data())};
    return SendMessageA(m_relay.Window(), WM_COPYDATA, reinterpret_cast<WPARAM>(requester),
                        reinterpret_cast<LPARAM>(&data));
  }

  // One round in which the senders hand in their packets while the dispatcher runs free.
  std::vector<SenderResult> Round(int packetsPerSender) {
    std::vector<SenderResult> results(kSenders);
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
      senders.emplace_back([&, sender] { results[sender] = Send(sender, packetsPerSender); });
    }
    for (auto& sender : senders) sender.join();
    return results;
  }

  std::size_t BlockerCalls() const {
    const auto calls = m_services.Calls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const ReceivedCall& call) {
      return call.operation == kBlockerOperation;
    }));
  }

  // One round in which the dispatcher is held by a mail call at the services' gate while the senders hand in
  // their packets; once all of them wait in the queue it is let go.  The mail call itself is awaited: packets
  // of the round before that want no answer may still be on their way to the services.
  std::vector<SenderResult> HeldRound(int packetsPerSender) {
    m_services.CloseGate();
    const std::size_t blockersBefore = BlockerCalls();
    CAnswerWindow blockerWindow;
    Deliver(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), blockerWindow);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return BlockerCalls() > blockersBefore; }));

    std::vector<SenderResult> results;
    std::thread round([&] { results = Round(packetsPerSender); });
    const auto everyPacket = static_cast<std::size_t>(kSenders * packetsPerSender);
    zyltest::WaitUntil([&] { return m_relay.Transmitter().QueuedCount() >= everyPacket; }, kLoadPatience);
    EXPECT_EQ(m_relay.Transmitter().QueuedCount(), everyPacket);
    m_services.OpenGate();
    EXPECT_TRUE(blockerWindow.PumpUntilAnswers(1));
    round.join();
    return results;
  }

  // Packets that want no answer may still wait when the last answer came; a packet left behind never goes.
  bool QueueDrains() {
    return zyltest::WaitUntil([&] { return m_relay.Transmitter().QueuedCount() == 0; }, kLoadPatience);
  }

  SenderResult Send(int sender, int packetsPerSender) {
    CAnswerWindow window;
    int wanted = 0;
    for (int index = 0; index < packetsPerSender; ++index) {
      const auto packet = RequestPacket(kCmdGetOutLineInfo, Record(444).Int32(8, AnswerCommand(sender, index)).Bytes(),
                                        IsUrgent(index));
      Deliver(packet, WantsAnswer(index) ? window.GetSafeHwnd() : nullptr);
      wanted += WantsAnswer(index) ? 1 : 0;
    }
    window.PumpUntilAnswers(static_cast<std::size_t>(wanted), kLoadPatience);
    SenderResult result;
    for (const auto& answer : window.answers) {
      result.indexes.push_back(answer.command - AnswerCommand(sender, 0));
      result.orders.push_back(answer.order);
    }
    return result;
  }

  FakeServices m_services{};
  InProcessRelay m_relay{HoldingSettings()};
};

// Each sender got exactly one answer for every packet that wanted one, and those of its ordinary packets in
// the order it sent them.
void ExpectEachAnsweredOnce(const std::vector<SenderResult>& results, int packetsPerSender) {
  for (int sender = 0; sender < kSenders; ++sender) {
    SCOPED_TRACE(sender);
    std::vector<int> wanted;
    std::vector<int> ordinary;
    for (int index = 0; index < packetsPerSender; ++index) {
      if (WantsAnswer(index)) wanted.push_back(index);
      if (WantsAnswer(index) && !IsUrgent(index)) ordinary.push_back(index);
    }
    std::vector<int> answered = results[sender].indexes;
    std::vector<int> answeredOrdinary;
    std::copy_if(answered.begin(), answered.end(), std::back_inserter(answeredOrdinary),
                 [](int index) { return !IsUrgent(index); });
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, wanted);
    EXPECT_EQ(answeredOrdinary, ordinary);
  }
}

// Every packet waited in the queue: all urgent ones were served before any other, the latest first.
void ExpectUrgentFirst(const std::vector<SenderResult>& results, int packetsPerSender) {
  long lastUrgent = 0;
  long firstOrdinary = std::numeric_limits<long>::max();
  for (int sender = 0; sender < kSenders; ++sender) {
    SCOPED_TRACE(sender);
    std::vector<int> urgent;
    for (std::size_t i = 0; i < results[sender].indexes.size(); ++i) {
      const int index = results[sender].indexes[i];
      const long order = results[sender].orders[i];
      if (IsUrgent(index)) urgent.push_back(index);
      lastUrgent = IsUrgent(index) ? std::max(lastUrgent, order) : lastUrgent;
      firstOrdinary = IsUrgent(index) ? firstOrdinary : std::min(firstOrdinary, order);
    }
    std::vector<int> latestFirst;
    for (int index = packetsPerSender - 1; index >= 0; --index) {
      if (WantsAnswer(index) && IsUrgent(index)) latestFirst.push_back(index);
    }
    EXPECT_EQ(urgent, latestFirst);
  }
  EXPECT_LT(lastUrgent, firstOrdinary);
}

TEST_F(LoadTest, WhatWaitsIsServedOnceEachUrgentFirstAndNothingIsKept) {
  const auto warmUp = HeldRound(50);
  ExpectEachAnsweredOnce(warmUp, 50);
  ExpectUrgentFirst(warmUp, 50);
  const std::size_t settled = AllocatedBytes();

  const auto results = HeldRound(500);
  ExpectEachAnsweredOnce(results, 500);
  ExpectUrgentFirst(results, 500);

  EXPECT_TRUE(QueueDrains());
  EXPECT_LT(AllocatedBytes(), settled + 512 * 1024) << "grew from " << settled;
}

// Workers queue their packets just as the dispatcher finishes, again and again: none may be left behind.
TEST_F(LoadTest, PacketsQueuedAsTheDispatcherFinishesAreStillServed) {
  ExpectEachAnsweredOnce(Round(500), 500);
  EXPECT_TRUE(QueueDrains());
}

}  // namespace
}  // namespace relaytest
