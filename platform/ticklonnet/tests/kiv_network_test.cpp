#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netframe/NetFrameProcessor.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/window.h"

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);

// What reached a session, and on which thread.
struct Received {
  std::string from;
  std::vector<BYTE> packet;  // empty for a file
  std::string path;
  std::thread::id thread;
};

class CRecordingSession : public CKivNet_Send {
 public:
  CRecordingSession(const char* address, const char* account, const char* userId) {
    m_info.strNetAddress = address;
    m_info.strAccount = account;
    m_info.strUserID = userId;
    m_info.nFace = 12;
    m_info.nStatus = DIRode::kOnline;
    SetMyInfo(&m_info);
  }
  ~CRecordingSession() override { SetNetFrameQQToNull(); }

  void OnHeadCmd(int, LPCSTR lpszNetAddress, BYTE* pPacket, UINT nLength) override {
    Record({lpszNetAddress, std::vector<BYTE>(pPacket, pPacket + nLength), {}, std::this_thread::get_id()});
  }
  int OnReceiveFile(CString peer, CString peerPath, CString) override {
    Record({peer.GetString(), {}, peerPath.GetString(), std::this_thread::get_id()});
    return 1;
  }

  // Waits (bounded) until `count` deliveries have arrived; answers them.
  std::vector<Received> WaitFor(std::size_t count) {
    std::unique_lock guard(m_lock);
    m_arrived.wait_for(guard, kWaitLimit, [&] { return m_received.size() >= count; });
    return m_received;
  }

  // Runs inside every slot before it records: lets a test block or act on the delivery thread.
  std::function<void()> onDelivery;
  DIRode m_info;

 private:
  void Record(Received received) {
    if (onDelivery) onDelivery();
    // Notified under the lock: once the waiter is back, this thread no longer touches the session.
    std::lock_guard guard(m_lock);
    m_received.push_back(std::move(received));
    m_arrived.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<Received> m_received;
};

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

  CKivNetwork network;
  CRecordingSession alice{"10.0.0.1:8000", "alice@营业部", "U0001"};
  CRecordingSession bob{"10.0.0.2:8000", "bob", "U0002"};
};

TEST_F(KivNetworkTest, HeadCommandReachesThePeerOnANetworkThreadWithItsBytes) {
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 266, 7), CKivNet_Send::kSendOk);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].from, "10.0.0.1:8000");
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
  ASSERT_EQ(alice.askFile("10.0.0.2:8000", "bob", "D:\\list\\a.doc", "C:\\in\\a.doc"), CKivNet_Send::kSendOk);

  const std::vector<Received> received = bob.WaitFor(4);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].packet, FromAlice(11, kivnet::EncodeChatPayload(message)));
  EXPECT_EQ(received[1].packet, FromAlice(259, kivnet::EncodeIntPayload(3)));
  EXPECT_EQ(received[2].packet, FromAlice(270, kivnet::EncodeTextPayload("文件.txt")));
  EXPECT_EQ(received[3].packet, FromAlice(20, kivnet::EncodeTextPayload("D:\\list\\a.doc")));
  // Each session has one delivery thread.
  EXPECT_EQ(received[0].thread, received[3].thread);
}

TEST_F(KivNetworkTest, OnlineAndOfflineNotices) {
  alice.m_info.nStatus = DIRode::kLeft;
  ASSERT_EQ(alice.userOnline("10.0.0.2:8000", 1, "忙碌中"), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.userOffline("10.0.0.2:8000", ""), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.userOffline("10.0.0.2:8000", "再见"), CKivNet_Send::kSendOk);

  const std::vector<Received> received = bob.WaitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].packet, FromAlice(256, kivnet::EncodeOnlinePayload(1, 12, DIRode::kLeft, "忙碌中")));
  EXPECT_EQ(received[1].packet, FromAlice(257, ""));
  EXPECT_EQ(received[2].packet, FromAlice(258, kivnet::EncodeTextPayload("再见")));
}

TEST_F(KivNetworkTest, FilesArriveAsReceiveFileWithTheSendersAddress) {
  ASSERT_EQ(alice.sendFile("10.0.0.2:8000", "/tmp/report.xls"), CKivNet_Send::kSendOk);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].from, "10.0.0.1:8000");
  EXPECT_EQ(received[0].path, "/tmp/report.xls");
  EXPECT_TRUE(received[0].packet.empty());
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
      {"unknown file peer", [&] { return alice.sendFile("nobody", "/tmp/a"); }, KivNetResult::UnknownAddress},
      {"null address", [&] { return alice.userNowStatic(nullptr, 1); }, KivNetResult::BadArgument},
      {"empty address", [&] { return alice.sendScreen("", frame, 4); }, KivNetResult::BadArgument},
      {"null screen data", [&] { return alice.sendScreen("10.0.0.2:8000", nullptr, 4); }, KivNetResult::BadArgument},
      {"null text", [&] { return alice.SendSystemMessage("10.0.0.2:8000", nullptr, 31); }, KivNetResult::BadArgument},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(), CKivNet_Send::kSendFailed) << c.what;
    EXPECT_EQ(alice.GetLastSendResult(), c.expected) << c.what;
  }
  alice.SetNetFrameQQToNull();
  EXPECT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NotConnected);
  EXPECT_FALSE(network.IsConnected("10.0.0.1:8000"));
  // None of it reached bob: a later packet is the first he sees.
  ASSERT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", FromAlice(17, "x").data(), FromAlice(17, "x").size()),
            KivNetResult::Ok);
  EXPECT_EQ(bob.WaitFor(1).at(0).from, "server");
}

TEST_F(KivNetworkTest, ServerPushIsCheckedBeforeDelivery) {
  std::vector<BYTE> badVersion = FromAlice(15, "");
  badVersion[4] = 2;
  const std::vector<BYTE> good = FromAlice(15, "公告");
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", badVersion.data(), badVersion.size()),
            KivNetResult::Malformed);
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", good.data(), 40), KivNetResult::Malformed);
  EXPECT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", nullptr, 80), KivNetResult::BadArgument);
  EXPECT_EQ(network.PushHeadCmd("nobody", "server", good.data(), good.size()), KivNetResult::UnknownAddress);
  ASSERT_EQ(network.PushHeadCmd("10.0.0.2:8000", "server", good.data(), good.size()), KivNetResult::Ok);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].packet, good);
}

TEST_F(KivNetworkTest, ConnectingNeedsANetworkAFreeAddressAndAnOwnRecord) {
  CRecordingSession twin{"10.0.0.1:8000", "twin", "U0009"};
  EXPECT_FALSE(twin.ConnectServer(nullptr));
  EXPECT_EQ(twin.GetLastSendResult(), KivNetResult::AddressInUse);

  twin.m_info.strNetAddress = "";
  EXPECT_FALSE(twin.ConnectServer(nullptr));
  EXPECT_EQ(twin.GetLastSendResult(), KivNetResult::BadArgument);

  // Reconnecting under a new address gives up the old one.
  alice.m_info.strNetAddress = "10.0.0.3:8000";
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  EXPECT_FALSE(network.IsConnected("10.0.0.1:8000"));
  EXPECT_TRUE(alice.CheckP2PLink("10.0.0.2:8000"));
  EXPECT_FALSE(alice.CheckP2PLink("10.0.0.1:8000"));
}

TEST_F(KivNetworkTest, SendInProgressUntilTheReceiverHasTakenThePacket) {
  std::mutex gate;
  std::unique_lock held(gate);
  bob.onDelivery = [&] { std::lock_guard wait(gate); };
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 259, 1), CKivNet_Send::kSendOk);
  EXPECT_TRUE(alice.CheckSendIng());
  held.unlock();
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  bob.SetNetFrameQQToNull();  // joins bob's delivery thread, so the count is settled
  EXPECT_FALSE(alice.CheckSendIng());
}

TEST_F(KivNetworkTest, ASlotMayDisconnectItsOwnSession) {
  bob.onDelivery = [&] { bob.SetNetFrameQQToNull(); };
  ASSERT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendOk);
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  EXPECT_FALSE(network.IsConnected("10.0.0.2:8000"));
  EXPECT_EQ(alice.sendqqcmd("10.0.0.2:8000", 13, 0), CKivNet_Send::kSendFailed);
}

TEST(KivNetworkLifetimeTest, WithoutANetworkNothingConnectsAndOnlyOneNetworkLives) {
  CRecordingSession lonely{"10.0.0.1:8000", "a", "U1"};
  EXPECT_EQ(CKivNetwork::GetCurrent(), nullptr);
  EXPECT_FALSE(lonely.ConnectServer(nullptr));
  EXPECT_EQ(lonely.GetLastSendResult(), KivNetResult::NoNetwork);
  {
    CKivNetwork network;
    EXPECT_EQ(CKivNetwork::GetCurrent(), &network);
    EXPECT_THROW(CKivNetwork second, std::logic_error);
    ASSERT_TRUE(lonely.ConnectServer(nullptr));
  }
  // The network went first: the session is left disconnected, not dangling.
  EXPECT_FALSE(lonely.IsConnected());
  EXPECT_EQ(lonely.sendqqcmd("10.0.0.1:8000", 13, 0), CKivNet_Send::kSendFailed);
}

TEST(KivNetworkStatusTest, LoginStatusTexts) {
  struct Case {
    const char* address;
    const char* status;
    int expected;
  };
  const Case cases[] = {{"10.0.0.1", "0", 0}, {"10.0.0.1", "3", 3}, {"10.0.0.1", "4", 1},
                        {"10.0.0.1", "", 1},  {"10.0.0.1", "02", 1}, {"", "0", 1}, {nullptr, nullptr, 1}};
  CRecordingSession session{"10.0.0.1:8000", "a", "U1"};
  for (const Case& c : cases) {
    EXPECT_EQ(session.GetUserInfoStatus(c.address, c.status), c.expected)
        << (c.address ? c.address : "null") << " / " << (c.status ? c.status : "null");
  }
}

// A window that only collects messages: the link reports are read straight from its queue.
class LinkMonitor {
 public:
  LinkMonitor() {
    static const bool registered = [] {
      WNDCLASS windowClass{0, &DefWindowProcA, "KivLinkMonitor"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    m_hWnd = CreateWindowExA(0, "KivLinkMonitor", "monitor", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(m_hWnd);
  }
  ~LinkMonitor() {
    CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(nullptr);
    Reports();
    DestroyWindow(m_hWnd);
  }
  LinkMonitor(const LinkMonitor&) = delete;
  LinkMonitor& operator=(const LinkMonitor&) = delete;

  // The reports queued so far, as "4000 address"; each address array is freed as the receiver must.
  std::vector<std::string> Reports() {
    std::vector<std::string> reports;
    MSG message{};
    while (PeekMessageA(&message, m_hWnd, CZylNetFrameProcessor::kMsgP2PLinkUp,
                        CZylNetFrameProcessor::kMsgP2PLinkDown, PM_REMOVE)) {
      const std::unique_ptr<char[]> address(reinterpret_cast<char*>(message.wParam));
      reports.push_back(std::to_string(message.message) + " " + address.get());
    }
    return reports;
  }

 private:
  HWND m_hWnd = nullptr;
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
    alice.SetNetFrameQQToNull();
    EXPECT_EQ(monitor.Reports(), (std::vector<std::string>{"4001 10.0.0.1:8000"}));
    CRecordingSession intruder{"10.0.0.2:8000", "mallory", "U3"};
    EXPECT_FALSE(intruder.ConnectServer(nullptr));
    EXPECT_TRUE(monitor.Reports().empty());
  }
  // The network going takes bob's link with it.
  EXPECT_EQ(monitor.Reports(), (std::vector<std::string>{"4001 10.0.0.2:8000"}));
}

TEST(KivNetworkLinkReportTest, WithoutAMonitorWindowNothingIsReported) {
  LinkMonitor monitor;
  CZylNetFrameProcessor::SetNetProcessorMonitorWnd_UPDP2P(nullptr);
  CKivNetwork network;
  CRecordingSession alice{"10.0.0.1:8000", "alice", "U1"};
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  alice.SetNetFrameQQToNull();
  EXPECT_TRUE(monitor.Reports().empty());
}

}  // namespace
