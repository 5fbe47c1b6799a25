/*
 * Runs sessions against an in-process network and checks what reaches the other side, mostly byte
 * for byte. A send finds the receiver by address and queues a packet, which the receiver's
 * delivery thread hands over later, so the tests wait for a number of packets before they look. A
 * refused send fails at once and leaves its reason in the session's last result. Sessions find the
 * network through one process-wide current instance, which must exist before they connect.
 * Notices, returned packets and link reports travel as window messages instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kiv_network_test_support.h"
#include "netframe/NetFrameProcessor.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace {

using kivnettest::CollectingWindow;
using kivnettest::CRecordingSession;
using kivnettest::Received;

// Two connected sessions, neither with a window; alice mostly sends and bob receives. A connect
// that fails in SetUp keeps the test body from running.
class KivNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(alice.ConnectServer(nullptr));
    ASSERT_TRUE(bob.ConnectServer(nullptr));
  }

  // The header a packet from alice carries, with the given command and payload.
  std::vector<BYTE> FromAlice(int command, const std::string& payload) {
    kivnet::HeadCmdHeader header;
    header.nCommand = static_cast<DWORD>(command);
    header.strAccount = "alice@营业部";
    header.strUserID = "U0001";
    return kivnet::EncodeHeadCmd(header, payload);
  }

  // Declared before the sessions, so it is built first and destroyed last: the sessions go while
  // their network still exists. The lifetime test below covers the opposite order.
  CKivNetwork network;
  CRecordingSession alice{"10.0.0.1:8000", "alice@营业部", "U0001"};
  CRecordingSession bob{"10.0.0.2:8000", "bob", "U0002"};
};

TEST_F(KivNetworkTest, HeadCommandReachesThePeerOnANetworkThreadWithItsBytes) {
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 266, 7), CKivNet_Send::kSendOk);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].from, "10.0.0.1:8000");
  // The whole packet is compared, so this also checks that the network puts alice's account and
  // user id into the header.
  EXPECT_EQ(received[0].packet, FromAlice(266, kivnet::EncodeIntPayload(7)));
  EXPECT_NE(received[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(alice.WaitFor(0).empty());
}

TEST_F(KivNetworkTest, PacketsArriveInTheOrderSent) {
  QQMsg message;
  message.nType = 1;
  message.nTime = 100;
  message.strNetAddress = "10.0.0.2:8000";
  message.strMessage = "<p>你好</p>";
  ASSERT_EQ(alice.sendMessage(message, 1), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.userNowStatic("10.0.0.2:8000", 3), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.SendSystemMessage("10.0.0.2:8000", "文件.txt", 270), CKivNet_Send::kSendOk);
  // Only the third argument travels, as the text of command 20. The name and the second path
  // appear nowhere in the packet bob gets.
  ASSERT_EQ(alice.askFile("10.0.0.2:8000", "bob", "D:\\list\\a.doc", "C:\\in\\a.doc"), CKivNet_Send::kSendOk);
  // The value goes out as a little-endian two's complement word, so -5 becomes FB FF FF FF. The
  // text and its closing zero follow it.
  ASSERT_EQ(alice.sendSynchChartViewCommand("画线", -5, "10.0.0.2:8000"), CKivNet_Send::kSendOk);

  const std::vector<Received> received = bob.WaitFor(5);
  ASSERT_EQ(received.size(), 5u);
  EXPECT_EQ(received[0].packet, FromAlice(11, kivnet::EncodeChatPayload(message)));
  EXPECT_EQ(received[1].packet, FromAlice(259, kivnet::EncodeIntPayload(3)));
  EXPECT_EQ(received[2].packet, FromAlice(270, kivnet::EncodeTextPayload("文件.txt")));
  EXPECT_EQ(received[3].packet, FromAlice(20, kivnet::EncodeTextPayload("D:\\list\\a.doc")));
  // The chart command: its value, then its text.
  EXPECT_EQ(received[4].packet, FromAlice(267, std::string("\xFB\xFF\xFF\xFF") + "画线" + '\0'));
  // Each session has one delivery thread.
  EXPECT_EQ(received[0].thread, received[3].thread);
}

TEST_F(KivNetworkTest, OnlineAndOfflineNotices) {
  // userOnline has no parameter for this status. It is read from the session's own record when the
  // notice is sent and arrives as the third int of the payload.
  alice.m_info.nStatus = DIRode::kLeft;
  ASSERT_EQ(alice.userOnline("10.0.0.2:8000", 1, "忙碌中"), CKivNet_Send::kSendOk);
  // The text decides the command: an empty one goes out as 257 with no payload, any other as 258
  // with the text as payload.
  ASSERT_EQ(alice.userOffline("10.0.0.2:8000", ""), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.userOffline("10.0.0.2:8000", "再见"), CKivNet_Send::kSendOk);

  const std::vector<Received> received = bob.WaitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].packet, FromAlice(256, kivnet::EncodeOnlinePayload(1, 12, DIRode::kLeft, "忙碌中")));
  EXPECT_EQ(received[1].packet, FromAlice(257, ""));
  EXPECT_EQ(received[2].packet, FromAlice(258, kivnet::EncodeTextPayload("再见")));
}

TEST_F(KivNetworkTest, SendsToUnknownOrMissingAddressesAreRefused) {
  struct Case {
    const char* what;
    std::function<int()> send;
    KivNetResult expected;
  };
  BYTE frame[4] = {1, 2, 3, 4};
  const Case cases[] = {
      {"unknown address", [&] { return alice.sendqqcmd("10.9.9.9:1", 13, 0); }, KivNetResult::UnknownAddress},
      {"null address", [&] { return alice.userNowStatic(nullptr, 1); }, KivNetResult::BadArgument},
      {"empty address", [&] { return alice.sendScreen("", frame, 4); }, KivNetResult::BadArgument},
      {"null screen data", [&] { return alice.sendScreen("10.0.0.2:8000", nullptr, 4); }, KivNetResult::BadArgument},
      {"null chart command", [&] { return alice.sendSynchChartViewCommand(nullptr, 1, "10.0.0.2:8000"); },
       KivNetResult::BadArgument},
      {"null text", [&] { return alice.SendSystemMessage("10.0.0.2:8000", nullptr, 31); }, KivNetResult::BadArgument},
  };
  // Each refusal shows twice: the send returns the plain failure code, and GetLastSendResult tells
  // the cases apart.
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(), CKivNet_Send::kSendFailed) << c.what;
    EXPECT_EQ(alice.GetLastSendResult(), c.expected) << c.what;
  }
  // Bob's address is still good here, so the failure comes from alice having disconnected. For the
  // same reason the packet that follows is pushed by the network and not sent by her.
  alice.SetNetFrameQQToNull();
  EXPECT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NotConnected);
  EXPECT_FALSE(network.IsConnected("10.0.0.1:8000"));
  // None of it reached bob: a later packet is the first he sees.
  ASSERT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", FromAlice(17, "x").data(), FromAlice(17, "x").size()),
            KivNetResult::Ok);
  // "server" is no connected session; a push hands its sender name on as given. at(0) throws if
  // the wait ended with nothing received, where [0] would read past the end.
  EXPECT_EQ(bob.WaitFor(1).at(0).from, "server");
}

TEST_F(KivNetworkTest, ServerPushIsCheckedBeforeDelivery) {
  std::vector<BYTE> badVersion = FromAlice(15, "");
  // Byte 4 is the low byte of the version word, so the packet now claims version 2.
  badVersion[4] = 2;
  const std::vector<BYTE> good = FromAlice(15, "公告");
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", badVersion.data(), badVersion.size()),
            KivNetResult::Malformed);
  // Only 40 bytes of a good packet are offered, fewer than the 72 its header needs.
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", good.data(), 40), KivNetResult::Malformed);
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", nullptr, 80), KivNetResult::BadArgument);
  EXPECT_EQ(network.PushHeadCmd("nobody", "server", good.data(), good.size()), KivNetResult::UnknownAddress);
  ASSERT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", good.data(), good.size()), KivNetResult::Ok);
  const std::vector<Received> received = bob.WaitFor(1);
  // Packets arrive in the order sent, so if one of the refused pushes had been queued, it would be
  // here ahead of the good one.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].packet, good);
}

// The sender fields of a delivered packet, as "account / user id".
std::string SenderOf(const Received& received) {
  kivnet::HeadCmdHeader header;
  // A packet that cannot be decoded yields a text that matches no expected sender, so the caller's
  // comparison fails and shows why.
  if (kivnet::DecodeHeadCmd(received.packet.data(), received.packet.size(), header) != kivnet::HeadCmdError::None) {
    return "undecodable";
  }
  return header.strAccount + " / " + header.strUserID;
}

TEST_F(KivNetworkTest, PeerPacketsCarryTheirSessionsOwnIdentityWhateverTheHeaderClaims) {
  kivnet::HeadCmdHeader forged;
  // A size above the minimum of 72 shows that relaying keeps the sender's header size and does not
  // build a standard header.
  forged.nHeaderSize = 80;
  forged.nCommand = 11;
  forged.strAccount = "bob";
  forged.strUserID = "U0002";
  const std::vector<BYTE> claimsToBeBob = kivnet::EncodeHeadCmd(forged, "转账");
  ASSERT_EQ(network.RelayPeerHeadCmd("10.0.0.1:8000", "10.0.0.2:8000", claimsToBeBob.data(), claimsToBeBob.size()),
            KivNetResult::Ok);

  std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(SenderOf(received[0]), "alice@营业部 / U0001");
  // The expected packet is the forged one encoded again with alice's identity, so size, command
  // and payload must all have survived.
  forged.strAccount = "alice@营业部";
  forged.strUserID = "U0001";
  EXPECT_EQ(received[0].packet, kivnet::EncodeHeadCmd(forged, "转账")) << "only the sender fields change";

  // A record that changes is followed from the session's next send on, for its peer link too.
  alice.m_info.strAccount = "alice2";
  alice.m_info.strUserID = "U0011";
  // This send is what makes the network take over the changed record. The relay after it passes no
  // identity of its own and has to pick up the new one.
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendOk);
  ASSERT_EQ(network.RelayPeerHeadCmd("10.0.0.1:8000", "10.0.0.2:8000", claimsToBeBob.data(), claimsToBeBob.size()),
            KivNetResult::Ok);
  // WaitFor counts from the start of the test, so the packet checked earlier is still at index 0
  // and the two new ones follow it.
  received = bob.WaitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(SenderOf(received[1]), "alice2 / U0011");
  EXPECT_EQ(SenderOf(received[2]), "alice2 / U0011");
}

TEST_F(KivNetworkTest, ServerPushesKeepTheSenderTheyName) {
  const std::vector<BYTE> fromAlice = FromAlice(15, "公告");
  ASSERT_EQ(network.PushHeadCmd("10.0.0.2:8000", "10.0.0.1:8000", fromAlice.data(), fromAlice.size()),
            KivNetResult::Ok);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  // Unlike a relayed packet, a pushed one is delivered with the address and header it was given,
  // here those of a connected session.
  EXPECT_EQ(received[0].from, "10.0.0.1:8000");
  EXPECT_EQ(received[0].packet, fromAlice);
}

TEST_F(KivNetworkTest, PeerPacketsNeedAConnectedSenderAndAValidHeader) {
  std::vector<BYTE> badVersion = FromAlice(15, "");
  badVersion[4] = 2;
  const std::vector<BYTE> good = FromAlice(15, "x");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const std::vector<BYTE>* packet;
    KivNetResult expected;
  };
  const Case cases[] = {
      {"sender not connected", "10.0.0.9:8000", "10.0.0.2:8000", &good, KivNetResult::NotConnected},
      {"bad version", "10.0.0.1:8000", "10.0.0.2:8000", &badVersion, KivNetResult::Malformed},
      {"unknown receiver", "10.0.0.1:8000", "nobody", &good, KivNetResult::UnknownAddress},
      {"no sender", nullptr, "10.0.0.2:8000", &good, KivNetResult::BadArgument},
      {"no packet", "10.0.0.1:8000", "10.0.0.2:8000", nullptr, KivNetResult::BadArgument},
  };
  for (const Case& c : cases) {
    const BYTE* bytes = c.packet != nullptr ? c.packet->data() : nullptr;
    // A missing packet still comes with a length of 80, enough for a header, so it is the null
    // pointer that gets refused and not a short length.
    const std::size_t length = c.packet != nullptr ? c.packet->size() : 80;
    EXPECT_EQ(network.RelayPeerHeadCmd(c.from, c.to, bytes, length), c.expected) << c.what;
  }
  // A refused relay must not leave a packet counted as under way for the sender.
  EXPECT_FALSE(alice.CheckSendIng());
}

TEST_F(KivNetworkTest, ConnectingNeedsANetworkAFreeAddressAndAnOwnRecord) {
  // Alice already holds this address from SetUp, so the second session is turned away.
  CRecordingSession twin{"10.0.0.1:8000", "twin", "U0009"};
  EXPECT_FALSE(twin.ConnectServer(nullptr));
  EXPECT_EQ(twin.GetLastSendResult(), KivNetResult::AddressInUse);

  twin.m_info.strNetAddress = "";
  EXPECT_FALSE(twin.ConnectServer(nullptr));
  EXPECT_EQ(twin.GetLastSendResult(), KivNetResult::BadArgument);

  // Reconnecting under a new address gives up the old one.
  alice.m_info.strNetAddress = "10.0.0.3:8000";
  // Alice connects again without disconnecting first, so connecting itself has to release her old
  // address.
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  EXPECT_FALSE(network.IsConnected("10.0.0.1:8000"));
  EXPECT_TRUE(alice.CheckP2PLink("10.0.0.2:8000"));
  EXPECT_FALSE(alice.CheckP2PLink("10.0.0.1:8000"));
}

TEST_F(KivNetworkTest, SendInProgressUntilTheReceiverHasTakenThePacket) {
  std::mutex gate;
  std::unique_lock held(gate);
  // Runs on bob's delivery thread and blocks there while the test holds the gate. Without it the
  // packet could be finished before CheckSendIng is asked, and the check would depend on timing.
  bob.onDelivery = [&] { std::lock_guard wait(gate); };
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 259, 1), CKivNet_Send::kSendOk);
  EXPECT_TRUE(alice.CheckSendIng());
  held.unlock();
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  bob.SetNetFrameQQToNull();  // joins bob's delivery thread, so the count is settled
  EXPECT_FALSE(alice.CheckSendIng());
}

// The file events the window gets until one of the kind (bounded wait), as their kinds.
std::vector<kivnettest::TakenFileEvent> EventsUntil(CollectingWindow& window, int kind) {
  std::vector<kivnettest::TakenFileEvent> events;
  // Events are gathered over several polls, and the wait ends when the newest one is of the wanted
  // kind. If that does not happen in time, whatever came is returned and the caller's size check
  // fails.
  zyltest::WaitUntil([&] {
    for (kivnettest::TakenFileEvent& taken : window.TakeFileEvents()) events.push_back(std::move(taken));
    return !events.empty() && events.back().kind == kind;
  });
  return events;
}

TEST_F(KivNetworkTest, WhatIsStillQueuedWhenTheReceiverGoesComesBackToTheSenderAsRefused) {
  CollectingWindow aliceWindow;
  // Alice connects again under her own address, this time with a window, because returned packets
  // are reported there.
  ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
  std::mutex gate;
  std::unique_lock held(gate);
  // Counted on bob's delivery thread and read by the test, hence atomic.
  std::atomic<int> busy{0};
  bob.onDelivery = [&] {
    ++busy;
    std::lock_guard wait(gate);
  };
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 259, 1), CKivNet_Send::kSendOk);
  // The first packet must have left the queue before the second is sent. Otherwise both could
  // still be waiting when bob goes, and both would come back.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return busy == 1; })) << "bob is busy with the first line";
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 259, 2), CKivNet_Send::kSendOk);
  // Disconnecting waits for the delivery thread, which is stuck at the gate. On the test's own
  // thread this would block for good, as the gate is opened further down.
  std::thread logOff([&] { bob.SetNetFrameQQToNull(); });

  // Collected while the gate is still closed, so alice must hear of the loss without waiting for
  // bob's busy delivery to end. The refused packet comes first, then the notice that the peer is
  // gone.
  const std::vector<kivnettest::TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventPeerGone);
  held.unlock();
  logOff.join();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].kind, kFileEventRefused);
  EXPECT_EQ(told[0].event->strPeerAddress, "10.0.0.2:8000");
  const std::vector<BYTE> second = FromAlice(259, kivnet::EncodeIntPayload(2));
  // The event hands back the complete packet, header included, exactly as bob would have received
  // it.
  EXPECT_EQ(std::vector<BYTE>(told[0].event->pData, told[0].event->pData + told[0].event->nLength), second);
  EXPECT_EQ(told[1].event->strPeerAddress, "10.0.0.2:8000");
  EXPECT_EQ(bob.WaitFor(1).size(), 1u) << "bob took only the first line";
  EXPECT_FALSE(alice.CheckSendIng());
}

TEST_F(KivNetworkTest, ASlotMayDisconnectItsOwnSession) {
  // Here the disconnect is called on bob's delivery thread itself. A thread cannot join itself, so
  // this path has to end the session without that wait.
  bob.onDelivery = [&] { bob.SetNetFrameQQToNull(); };
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendOk);
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  EXPECT_FALSE(network.IsConnected("10.0.0.2:8000"));
  EXPECT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendFailed);
}

// Uses no fixture, because the fixture's network would already be the current one.
TEST(KivNetworkLifetimeTest, WithoutANetworkNothingConnectsAndOnlyOneNetworkLives) {
  CRecordingSession lonely{"10.0.0.1:8000", "a", "U1"};
  EXPECT_EQ(CKivNetwork::GetCurrent(), nullptr);
  EXPECT_FALSE(lonely.ConnectServer(nullptr));
  EXPECT_EQ(lonely.GetLastSendResult(), KivNetResult::NoNetwork);
  {
    // The inner scope ends the network while the session lives on. The session must notice this,
    // since its later calls would otherwise reach a destroyed object.
    CKivNetwork network;
    EXPECT_EQ(CKivNetwork::GetCurrent(), &network);
    EXPECT_THROW(CKivNetwork second, std::logic_error);
    ASSERT_TRUE(lonely.ConnectServer(nullptr));
  }
  // The network went first: the session is left disconnected, not dangling.
  EXPECT_FALSE(lonely.IsConnected());
  EXPECT_EQ(lonely.sendqqcmd("10.0.0.1:8000", 13, 0), CKivNet_Send::kSendFailed);
}

// A single digit such as "3" gives its number, and the four words give 0 to 3 in the order Online,
// Offline, Left, Hidden. The match is exact, so "02", "online" and "Left " fall back to 1, as does
// a missing or empty address whatever the status says. The session is not connected, so the lookup
// needs no network.
TEST(KivNetworkStatusTest, LoginStatusTexts) {
  struct Case {
    const char* address;
    const char* status;
    int expected;
  };
  const Case cases[] = {
      {"10.0.0.1", "0", 0},       {"10.0.0.1", "3", 3},      {"10.0.0.1", "4", 1},       {"10.0.0.1", "", 1},
      {"10.0.0.1", "02", 1},      {"", "0", 1},              {nullptr, nullptr, 1},      {"10.0.0.1", "Online", 0},
      {"10.0.0.1", "Offline", 1}, {"10.0.0.1", "Left", 2},   {"10.0.0.1", "Hidden", 3},  {"10.0.0.1", "online", 1},
      {"10.0.0.1", "HIDDEN", 1},  {"10.0.0.1", "Left ", 1},  {"10.0.0.1", "Away", 1},    {"", "Online", 1},
  };
  CRecordingSession session{"10.0.0.1:8000", "a", "U1"};
  for (const Case& c : cases) {
    EXPECT_EQ(session.GetUserInfoStatus(c.address, c.status), c.expected)
        << (c.address ? c.address : "null") << " / " << (c.status ? c.status : "null");
  }
}

TEST_F(KivNetworkTest, OfflineMessageNoticeReachesTheWindowGivenAtConnect) {
  constexpr UINT kNotice = CKivNetwork::kMsgOfflineMessageNotice;
  CollectingWindow panel;
  CRecordingSession carol{"10.0.0.3:8000", "carol", "U0003"};
  ASSERT_TRUE(carol.ConnectServer(panel.Handle()));

  ASSERT_EQ(network.PostOfflineMessageNotice("10.0.0.3:8000", "S0042"), KivNetResult::Ok);
  // The message number serves as both ends of the range, so only this kind of message is taken
  // from the queue.
  EXPECT_EQ(panel.TextMessages(kNotice, kNotice), std::vector<std::string>{std::to_string(kNotice) + " S0042"});
  EXPECT_TRUE(carol.WaitFor(0).empty()) << "a window message, not a head command";
}

TEST_F(KivNetworkTest, OfflineMessageNoticeWithoutAWindowIsRefusedAndLeaksNothing) {
  CRecordingSession gone{"10.0.0.4:8000", "dave", "U0004"};
  {
    // The window is destroyed at the end of this scope while the session stays connected and still
    // holds its handle.
    CollectingWindow destroyedSoon;
    ASSERT_TRUE(gone.ConnectServer(destroyedSoon.Handle()));
  }
  struct Case {
    const char* what;
    const char* to;
    const char* userId;
    KivNetResult expected;
  };
  // The two cases without a user id use bob's address, which has no window either. They expect
  // BadArgument, so the arguments are checked before the window is looked up.
  const Case cases[] = {
      {"connected without a window", "10.0.0.2:8000", "S0042", KivNetResult::NoWindow},
      {"window destroyed", "10.0.0.4:8000", "S0042", KivNetResult::NoWindow},
      {"nobody at the address", "10.0.0.9:8000", "S0042", KivNetResult::UnknownAddress},
      {"no user id", "10.0.0.2:8000", nullptr, KivNetResult::BadArgument},
      {"empty user id", "10.0.0.2:8000", "", KivNetResult::BadArgument},
      {"no address", nullptr, "S0042", KivNetResult::BadArgument},
  };
  for (const Case& c : cases) EXPECT_EQ(network.PostOfflineMessageNotice(c.to, c.userId), c.expected) << c.what;
}

// The monitor window of the network frame: the link reports are read from its queue.
class LinkMonitor {
 public:
  // The monitor window is a process-wide setting and not tied to a network, so it can be set
  // before one exists.
  LinkMonitor() { CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(m_window.Handle()); }
  // The setting is cleared first, so that no new report is posted to this window, and then the
  // reports still queued are taken out. Left in place, it would point later tests at a destroyed
  // window.
  ~LinkMonitor() {
    CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(nullptr);
    Reports();
  }
  // A copy's destructor would clear the shared setting while the other monitor is still in use.
  LinkMonitor(const LinkMonitor&) = delete;
  LinkMonitor& operator=(const LinkMonitor&) = delete;

  // The reports queued so far, as "4000 address".
  std::vector<std::string> Reports() {
    // Reading takes the messages out of the queue, so each call returns just what was reported
    // since the last one.
    return m_window.TextMessages(CZylNetFrameProcessor::kMsgP2PLinkUp, CZylNetFrameProcessor::kMsgP2PLinkDown);
  }

 private:
  CollectingWindow m_window;
};

TEST(KivNetworkLinkReportTest, ConnectAndDisconnectAreReportedToTheMonitorWindow) {
  LinkMonitor monitor;
  CRecordingSession alice{"10.0.0.1:8000", "alice", "U1"};
  CRecordingSession bob{"10.0.0.2:8000", "bob", "U2"};
  {
    CKivNetwork network;
    ASSERT_TRUE(alice.ConnectServer(nullptr));
    ASSERT_TRUE(bob.ConnectServer(nullptr));
    EXPECT_EQ(monitor.Reports(), (std::vector<std::string>{"4000 10.0.0.1:8000", "4000 10.0.0.2:8000"}));
    alice.SetNetFrameQQToNull();
    // The second disconnect finds nothing to end and must not add another report.
    alice.SetNetFrameQQToNull();
    EXPECT_EQ(monitor.Reports(), (std::vector<std::string>{"4001 10.0.0.1:8000"}));
    // A refused connect must not report a link, neither up for the newcomer nor down for bob, who
    // keeps the address.
    CRecordingSession intruder{"10.0.0.2:8000", "mallory", "U3"};
    EXPECT_FALSE(intruder.ConnectServer(nullptr));
    EXPECT_TRUE(monitor.Reports().empty());
  }
  // The network going takes bob's link with it.
  EXPECT_EQ(monitor.Reports(), (std::vector<std::string>{"4001 10.0.0.2:8000"}));
}

TEST(KivNetworkLinkReportTest, WithoutAMonitorWindowNothingIsReported) {
  LinkMonitor monitor;
  // The monitor's window still exists and could take messages, so an empty list shows that
  // clearing the setting is what stops the reports.
  CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(nullptr);
  CKivNetwork network;
  CRecordingSession alice{"10.0.0.1:8000", "alice", "U1"};
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  alice.SetNetFrameQQToNull();
  EXPECT_TRUE(monitor.Reports().empty());
}

}  // namespace
