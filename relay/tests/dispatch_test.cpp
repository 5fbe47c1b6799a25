// One packet dispatched at a time: what waits meanwhile is served urgent ones first, the latest urgent one
// at the head, then the others in the order they came.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "transmitter_fixture.h"
#include "win/clock.h"
#include "win/path.h"

namespace relaytest {
namespace {

class DispatchOrderTest : public TransmitterTest {
 protected:
  // Keeps the dispatcher busy with a mail call that the service holds, hands in packets (command 514, each
  // answered under its own command, urgent or not) meanwhile, and returns the commands of all answers in the
  // order they came.
  std::vector<int> ServeWhileBusy(const std::vector<std::pair<int, bool>>& packets) {
    Register(ServiceType::Mail, kMailPath);
    m_services.Script("GetMailboxInfo",
                      {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "x"}}), false, true});
    const HWND window = m_window;
    std::thread busy([&] { Send(kCmdGetMailboxInfo, TextPayload("u1"), window); });
    EXPECT_TRUE(m_services.WaitForCalls(1));
    for (const auto& [answerCommand, urgent] : packets) {
      EXPECT_EQ(Send(kCmdGetOutLineInfo, Record(444).Int32(8, answerCommand).Bytes(), window, urgent), 1);
    }
    EXPECT_EQ(m_transmitter.QueuedCount(), packets.size());
    m_services.OpenGate();
    EXPECT_TRUE(m_window.PumpUntilAnswers(packets.size() + 1));
    busy.join();
    std::vector<int> commands;
    for (const auto& answer : m_window.answers) commands.push_back(answer.command);
    return commands;
  }
};

TEST_F(DispatchOrderTest, AnUrgentPacketOvertakesTheWaitingOnes) {
  EXPECT_EQ(ServeWhileBusy({{1001, false}, {1002, true}, {1003, false}}), (std::vector<int>{128, 1002, 1001, 1003}));
}

TEST_F(DispatchOrderTest, TheLatestUrgentPacketStandsFirst) {
  EXPECT_EQ(ServeWhileBusy({{1001, true}, {1002, true}, {1003, false}}), (std::vector<int>{128, 1002, 1001, 1003}));
}

// A request that says how long its requester waits is served only while its answer can still come within
// that wait, counted from its arrival on the platform clock: one whose wait is over, or too short for its
// service call and its answer (QuickSettings: 2 s and 2 s), is dropped unserved and unanswered, so that a
// requester that has given up never has it sent behind its back.
TEST_F(DispatchOrderTest, ARequestIsServedOnlyWhileItsAnswerCanStillComeWithinItsWait) {
  struct Case {
    const char* name;
    std::uint16_t waitSeconds;
    std::uint64_t queuedMs;  // how long the busy dispatcher keeps it waiting
    bool served;
  };
  const std::vector<Case> cases = {
      {"no wait given", 0, 600000, true},
      {"time enough left", 60, 56000, true},
      {"too little left for the call and its answer", 60, 56001, false},
      {"the wait over while it queued", 60, 60000, false},
      {"a wait too short for any call", 3, 0, false},
  };
  win::ManualClock& clock = win::UseManualClock();
  Register(ServiceType::Mail, kMailPath);
  Register(ServiceType::OfflineInformation, kOfflinePath);
  m_services.Script("GetMailboxInfo", {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "x"}}), false, true});
  m_services.Script("InsertOutLineByXml",
                    {200, AnswerBody("InsertOutLineByXml", {{"InsertOutLineByXmlResult", "true"}})});
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    m_window.answers.clear();
    m_services.CloseGate();
    const std::size_t callsBefore = m_services.Calls().size();
    const HWND window = m_window;
    std::atomic<bool> drained = false;
    std::thread busy([&] {
      Send(kCmdGetMailboxInfo, TextPayload("u1"), window);  // drains the queue before it returns
      drained = true;
    });
    EXPECT_TRUE(m_services.WaitForCalls(callsBefore + 1));
    const auto packet = RequestPacket(kCmdInsertOutLineByXml, TextPayload("<r/>"), false, item.waitSeconds);
    EXPECT_EQ(m_transmitter.Receive(OwnedCopy(packet), static_cast<int>(packet.size()), window), 1);
    clock.Advance(item.queuedMs);
    m_services.OpenGate();
    EXPECT_TRUE(zyltest::PumpUntil([&] { return drained.load(); }));
    busy.join();
    EXPECT_EQ(m_window.answers.size(), item.served ? 2u : 1u);
    EXPECT_EQ(m_services.Calls().size(), callsBefore + (item.served ? 2 : 1));
  }
  win::UseRealClock();
}

// The wait counts from when the front door took the packet (its arrival number), which is before the
// requester's send returns and so before the requester starts its own count; a worker that gets to the
// packet late must not lengthen it, or the relay would serve a request its requester has just given up on.
TEST_F(DispatchOrderTest, AnAnswerWaitCountsFromTheFrontDoorNotFromTheWorker) {
  win::ManualClock& clock = win::UseManualClock();
  Register(ServiceType::OfflineInformation, kOfflinePath);
  m_services.Script("InsertOutLineByXml",
                    {200, AnswerBody("InsertOutLineByXml", {{"InsertOutLineByXmlResult", "true"}})});
  const std::uint64_t before = m_transmitter.TakeArrivalNumber();
  const std::uint64_t request = m_transmitter.TakeArrivalNumber();
  const HWND window = m_window;
  std::atomic<bool> admitted = false;
  std::thread worker([&] {
    const auto packet = RequestPacket(kCmdInsertOutLineByXml, TextPayload("<r/>"), false, 60);
    m_transmitter.ReceiveInOrder(request, OwnedCopy(packet), static_cast<int>(packet.size()), window);
    admitted = true;
  });
  // Its worker comes to it only now: 56.001 s of the 60-s wait are gone, too few are left for the call (2 s)
  // and the answer (2 s).
  clock.Advance(56001);
  const auto address = RequestPacket(kCmdSetServiceUrl,
                                     ServiceAddressPayload(ServiceType::Mail, m_services.Address(kMailPath)));
  m_transmitter.ReceiveInOrder(before, OwnedCopy(address), static_cast<int>(address.size()), nullptr);
  EXPECT_TRUE(zyltest::PumpUntil([&] { return admitted.load(); }));
  worker.join();

  EXPECT_TRUE(m_window.answers.empty());
  EXPECT_TRUE(m_services.Calls().empty()) << "served after its requester had given up";
  win::UseRealClock();
}


// The wait is looked at again just before a call that changes something goes out, with the same rule: a relay
// that stalls after the dispatch check (here reading the file to upload, a pipe the test feeds once it has
// moved the clock) must not post what its requester has meanwhile been told was not sent.
TEST_F(DispatchOrderTest, AChangingCallGoesOutOnlyWhileItsAnswerCanStillComeWithinTheWait) {
  struct Case {
    const char* name;
    int command;
    const char* operation;
    std::uint64_t stallMs;  // how long reading the file takes, after the dispatch check
    bool served;
  };
  const std::vector<Case> cases = {
      {"forum attachment, time enough left", kCmdInsertMsgDt, "InsertMsgDt", 56000, true},
      {"forum attachment, 1 ms too little left", kCmdInsertMsgDt, "InsertMsgDt", 56001, false},
      {"offline attachment, time enough left", kCmdInsertOutLineDt, "InsertOutLineDt", 56000, true},
      {"offline attachment, 1 ms too little left", kCmdInsertOutLineDt, "InsertOutLineDt", 56001, false},
  };
  win::ManualClock& clock = win::UseManualClock();
  Register(ServiceType::Forum, kForumPath);
  Register(ServiceType::OfflineInformation, kOfflinePath);
  m_services.Script("InsertMsgDt", {200, AnswerBody("InsertMsgDt", {{"InsertMsgDtResult", "7"}})});
  m_services.Script("InsertOutLineDt", {200, AnswerBody("InsertOutLineDt", {{"InsertOutLineDtResult", "5"}})});
  const std::string upload = m_folder.WriteFileOnC("up\\slow.doc", "");  // its folder; the file becomes a pipe
  const std::string pipePath = win::MapPath(upload);
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    m_window.answers.clear();
    std::filesystem::remove(pipePath);
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    const std::size_t callsBefore = m_services.Calls().size();
    const HWND window = m_window;
    std::atomic<bool> done = false;
    std::thread request([&] {
      const auto packet = RequestPacket(item.command, Record(276).Text(0, "u1").Text(16, upload).Bytes(), false, 60);
      m_transmitter.Receive(OwnedCopy(packet), static_cast<int>(packet.size()), window);
      done = true;
    });
    // The handler has passed the dispatch check once it has the pipe open for reading.
    int writer = -1;
    EXPECT_TRUE(zyltest::PumpUntil([&] { return (writer = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    clock.Advance(item.stallMs);
    EXPECT_EQ(::write(writer, "hi", 2), 2);
    ::close(writer);
    EXPECT_TRUE(zyltest::PumpUntil([&] { return done.load(); }));  // the answer, if any, is taken meanwhile
    request.join();
    EXPECT_EQ(m_window.answers.size(), item.served ? 1u : 0u);
    const auto calls = m_services.Calls();
    EXPECT_EQ(calls.size(), callsBefore + (item.served ? 1 : 0)) << "sent after its requester had given up";
    if (item.served && !calls.empty()) {
      EXPECT_EQ(calls.back().operation, item.operation);
    }
  }
  win::UseRealClock();
}

}  // namespace
}  // namespace relaytest
