// The hidden window as the plug-ins meet it: WM_COPYDATA returns at once, every packet goes to a worker, and
// command 1 closes the relay while packets wait.
#include <gtest/gtest.h>

#include <chrono>

#include "fake_services.h"
#include "relay_harness.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace relaytest {
namespace {

class FrontDoorTest : public ::testing::Test {
 protected:
  FrontDoorTest() { m_relay.Transmitter().SetServiceUrl(m_services.Address("svc/EmailInfo.asmx"), 1); }

  // The packet is only lent for the length of the send. Tests pass temporaries, so the relay needs
  // its own copy by the time SendMessageA returns.
  LRESULT Deliver(const std::vector<BYTE>& packet, HWND requester, ULONG_PTR dwData = 0) {
    COPYDATASTRUCT data{dwData, static_cast<DWORD>(packet.size()), const_cast<BYTE*>(packet.data())};
    return SendMessageA(m_relay.Window(), WM_COPYDATA, reinterpret_cast<WPARAM>(requester),
                        reinterpret_cast<LPARAM>(&data));
  }

  // The last two values are chunked and waitForGate. The gate starts closed, so the call is held
  // until the test calls OpenGate.
  void HoldMailService() {
    m_services.Script("GetMailboxInfo",
                      {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "held"}}), false, true});
  }

  // Members are destroyed in reverse order: the relay goes first, while the window it answers to
  // and the services it calls still exist.
  FakeServices m_services;
  CAnswerWindow m_window;
  InProcessRelay m_relay;
};

TEST_F(FrontDoorTest, TheWindowIsHiddenYetFoundByItsCaption) {
  EXPECT_EQ(FindWindowA(nullptr, "DUZUDUZIDAZ_IVIZERUZ"), m_relay.Window());
  EXPECT_FALSE(IsWindowVisible(m_relay.Window()));
}

TEST_F(FrontDoorTest, TheSenderIsReleasedAtOnceWhileTheServiceTakesItsTime) {
  HoldMailService();
  EXPECT_EQ(Deliver(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), m_window), 0);
  // The call is logged before it waits at the gate, so from here on the relay is known to be in
  // the middle of it.
  ASSERT_TRUE(m_services.WaitForCalls(1));
  EXPECT_TRUE(m_window.answers.empty());

  m_services.OpenGate();
  ASSERT_TRUE(m_window.PumpUntilAnswers(1));
  EXPECT_EQ(m_window.answers[0].text, "held");
}

TEST_F(FrontDoorTest, EmptyDataIsIgnoredAndDwDataChangesNothing) {
  const auto packet = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  COPYDATASTRUCT empty{0, 0, nullptr};
  EXPECT_EQ(SendMessageA(m_relay.Window(), WM_COPYDATA, reinterpret_cast<WPARAM>(m_window.GetSafeHwnd()),
                         reinterpret_cast<LPARAM>(&empty)),
            0);
  Deliver(packet, m_window, 0);
  Deliver(packet, m_window, 0x5A5A);

  ASSERT_TRUE(m_window.PumpUntilAnswers(2));
  EXPECT_EQ(m_window.answers[0].bytes, m_window.answers[1].bytes);
  // A third answer could only come from the empty message or from a packet served twice. The wait
  // is short because it runs its full length whenever the test passes.
  EXPECT_FALSE(m_window.PumpUntilAnswers(3, 50ms));
}

TEST_F(FrontDoorTest, PacketsAreServedInTheOrderTheyArrived) {
  // Each address replaces the one before: the last one sent must be the one in use.
  for (int i = 0; i < 20; ++i) {
    Deliver(RequestPacket(kCmdSetServiceUrl,
                          ServiceAddressPayload(ServiceType::Mail, m_services.Address("v" + std::to_string(i)))),
            nullptr);
  }
  Deliver(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), m_window);
  ASSERT_TRUE(m_window.PumpUntilAnswers(1));
  // The loop ends with i at 19, hence v19. If no call was logged, at(0) throws and the test fails
  // instead of reading past the end.
  EXPECT_EQ(m_services.Calls().at(0).requestLine, "POST /v19 HTTP/1.1");
}

TEST_F(FrontDoorTest, APostedJobIsHandledOnTheWindowsThread) {
  auto job = std::make_unique<TransmitJob>();
  const auto packet = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  job->hRequester = m_window;
  job->pPacket = OwnedCopy(packet);
  job->nLength = static_cast<int>(packet.size());
  job->pProcessor = &m_relay.Transmitter();
  // The message carries the bare pointer, so the job changes hands with release() and the test
  // must not touch it afterwards.
  ASSERT_TRUE(PostMessageA(m_relay.Window(), WM_TRANSMIT_JOB, reinterpret_cast<WPARAM>(job.release()), 0));
  ASSERT_TRUE(m_window.PumpUntilAnswers(1));
  EXPECT_EQ(m_window.answers[0].command, kCmdDownloadAttachment);
}

TEST_F(FrontDoorTest, CommandOneClosesTheRelayAndReleasesWhatWaits) {
  HoldMailService();
  Deliver(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), m_window);
  ASSERT_TRUE(m_services.WaitForCalls(1));
  for (int answerCommand : {1001, 1002, 1003}) {
    Deliver(RequestPacket(kCmdGetOutLineInfo, Record(444).Int32(8, answerCommand).Bytes()), m_window);
  }
  // Sent as urgent, so it is served ahead of the three requests that already wait.
  Deliver(RequestPacket(kCmdClose, TextPayload("关闭"), true), m_window);
  // Three outline requests and the close make 4; the held mail call has left the queue and is not
  // counted. Opening the gate before all four wait could let the relay answer an outline request
  // before the close arrives.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return m_relay.Transmitter().QueuedCount() == 4; }));

  m_services.OpenGate();
  ASSERT_TRUE(m_window.PumpUntilAnswers(1));
  EXPECT_TRUE(m_relay.WaitUntilClosed());
  EXPECT_FALSE(IsWindow(m_relay.Window()));
  // The mail call under way still gets its answer, while the three requests behind the close are
  // dropped unanswered.
  EXPECT_FALSE(m_window.PumpUntilAnswers(2, 50ms));
  EXPECT_EQ(m_window.answers[0].command, kCmdGetMailboxInfo);
}

}  // namespace
}  // namespace relaytest
