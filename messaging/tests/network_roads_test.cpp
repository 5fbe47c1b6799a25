// The main panel and its peers on a messaging server of the suite's own over TCP on loopback: a peer's line
// reaching the user, the user's line reaching the peer, the two roads where a peer going away used to lose
// what the user sent (a line it never took, a file it stopped taking), and a peer's file that stops coming.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/FileDataList.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "files/TransferRows.h"
#include "kivserver/AccountFile.h"
#include "kivserver/KivServer.h"
#include "ticklon/TransmitPacket.h"
#include "gated_peer_support.h"
#include "peers_test_support.h"
#include "ticklonnet/KivNetServer.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"

namespace {

constexpr char kBranchAccount[] = "wang@branch";
constexpr char kBuddyAddress[] = "10.0.0.3:4000";
constexpr char kBuddyId[] = "001001000003";
constexpr char kBuddyAccount[] = "buddy@branch";
constexpr char kUnconfirmedNote[] = "未能确认对方收到该消息";

// The buddy, whose delivery thread holds each packet until the test opens the gate; it takes every file.
class BusyRoadPeer : public GatedPeer {
 public:
  BusyRoadPeer() : GatedPeer(kBuddyAddress) {
    m_record.strNetAddress = kBuddyAddress;
    m_record.strUserID = kBuddyId;
    m_record.strAccount = kBuddyAccount;
    SetMyInfo(&m_record);
  }
  int OnReceiveFile(CString, CString, CString) override { return 1; }

 private:
  DIRode m_record;
};

class NetworkRoadsTest : public PeersTest {
 protected:
  static void SetUpTestSuite() {
    StartServer();
    kivnet::SetAccountPassword(kBranchAccount, "own-pw");
    kivnet::SetAccountPassword(kPeerAccount, "peer-pw");
    kivnet::SetAccountPassword(kBuddyAccount, "buddy-pw");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static void StartServer() {
    // Its accounts file, read again as the server starts again: the sessions hold it to the salts it proved
    // itself with.
    static const std::vector<kivserver::Account> accounts = {
        kivserver::MakeAccount(kBranchAccount, kOwnId, kOwnAddress, "own-pw"),
        kivserver::MakeAccount(kPeerAccount, kPeerId, kPeerAddress, "peer-pw"),
        kivserver::MakeAccount(kBuddyAccount, kBuddyId, kBuddyAddress, "buddy-pw")};
    server_ = new kivserver::CKivServer(accounts);
    ASSERT_TRUE(server_->Start());
  }
  // The server goes away; the tests after this one have a new one of the same accounts.
  static void KillServer() {
    delete server_;
    StartServer();
  }

  void SetUp() override {
    kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", server_->Port()});
    // The sessions of the test before may still be closing at the server.
    ASSERT_TRUE(zyltest::WaitUntil([] {
      return !server_->IsConnected(kOwnAddress) && !server_->IsConnected(kPeerAddress) &&
             !server_->IsConnected(kBuddyAddress);
    }));
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    std::filesystem::create_directories(win::MapPath("C:\\out"));
  }
  void TearDown() override {
    // What the link brought last (a peer's going) is handled before the panel goes.
    if (panel_) panel_->SetNetFrameQQToNull();  // null once the test ended the workbench
    while (win::PumpMessages() > 0) {
    }
    PeersTest::TearDown();
    kivnet::UseMessagingServer(std::nullopt);
  }

  // The conversation with a contact online at the address, opened and bound as the panel does.
  CZylChatView* OpenConversation(const char* userId, const char* address, const char* account) {
    FRIEND_INFO row = ContactRow(userId, 1, address);
    row.strAccount = account;
    row.nStatus = kFriendOnline;
    row.nRights = kFriendRightShown;
    SetContacts({row});
    int created = 0;
    auto* chat = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
        userId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 1));
    if (chat) chat->SetChatUser(userId);
    while (win::PumpMessages() > 0) {
    }
    return chat;
  }

  // A logs in at the host (the user document open, his settings folder, the offline-records option) and his
  // panel is on the server again.
  void LogInOwnUser() {
    ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, kOwnId));
    std::filesystem::create_directories(root_ / "c/zylqor/users/000001/001001000001/ChatSet");
    resource_->m_strUserSetPath = kOwnSettings;
    panel_->m_myInfo.strNetAddress = kOwnAddress;
    panel_->m_myInfo.strUserID = kOwnId;
    panel_->m_myInfo.strAccount = kBranchAccount;
    panel_->m_myInfo.nStatus = kFriendOnline;
    panel_->SetMyInfo(&panel_->m_myInfo);
    panel_->m_nOptionBits |= CKivNetSession::kOptionOfflineRecords;
    if (!panel_->IsConnected()) {
      ASSERT_TRUE(panel_->ConnectServer(*panel_));
    }
  }
  // The conversation with the peer, a contact who is offline.
  CZylChatView* ConversationWithTheOfflinePeer() {
    FRIEND_INFO row = ContactRow(kPeerId, 1, "");
    row.strAccount = kPeerAccount;
    row.nStatus = kFriendOffline;
    SetContacts({row});
    auto* chat = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
        kPeerId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, nullptr, 1));
    if (chat) chat->SetChatUser(kPeerId);
    return chat;
  }
  // A's conversation with the offline peer, holding two lines in its offline queue.
  CZylChatView* ConversationWithAnOfflineQueue() {
    CZylChatView* chat = ConversationWithTheOfflinePeer();
    if (!chat) return nullptr;
    for (const char* line : {"<p>第一句</p>", "<p>第二句</p>"}) {
      chat->GetSendPane().GetEditor()->SetHtmlStr(line);
      chat->GetSendPane().OnSendMsg();
    }
    EXPECT_EQ(chat->GetSendPane().GetOfflineQueue().size(), 2u);
    relay_->packets.clear();
    zylfc::ClearNotices();
    return chat;
  }
  // The offline records the relay was handed, as text.
  std::vector<std::string> OfflineUploads() const {
    std::vector<std::string> found;
    for (const std::vector<BYTE>& packet : relay_->packets)
      if (ReadTransmitHeader(packet).nCommand == kCmdInsertOutLineByXml)
        found.emplace_back(reinterpret_cast<const char*>(packet.data()) + kTransmitHeaderSize);
    return found;
  }
  // One upload, from A to the peer, with both lines.
  void ExpectTheQueueUploadedInAsName() {
    const std::vector<std::string> uploads = OfflineUploads();
    ASSERT_EQ(uploads.size(), 1u) << "the lines A wrote went to the relay";
    for (const char* part : {kOwnId, kPeerId, "第一句", "第二句"})
      EXPECT_NE(uploads[0].find(part), std::string::npos) << part << " in " << uploads[0];
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices())
      EXPECT_EQ(notice.text.find("离线消息"), std::string::npos) << "taken: nothing kept back or lost";
  }

  static constexpr char kOwnSettings[] = "C:\\ZylQor\\users\\000001\\001001000001\\ChatSet\\";

  static std::string PageOf(CZylChatView& chat) { return chat.GetViewPane().GetHtmlView()->GetHtmlStr().GetString(); }
  static std::size_t Count(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

  static kivserver::CKivServer* server_;
};

kivserver::CKivServer* NetworkRoadsTest::server_ = nullptr;

// What answers at the server's address can't prove itself the server to the user's session (here a server
// whose line for the account was made before the server key): the user stays offline and hears why.
TEST_F(NetworkRoadsTest, AServerThatDoesNotProveItselfLeavesTheUserOfflineAndToldWhy) {
  const std::string ownAddress = "127.0.0.1:8702";  // as the branch names it
  kivserver::Account own = kivserver::MakeAccount(kBranchAccount, kOwnId, ownAddress, "own-pw");
  own.strServerKey.clear();
  kivserver::CKivServer unproved({own});
  ASSERT_TRUE(unproved.Start());
  kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", unproved.Port()});
  panel_->SetNetFrameQQToNull();
  panel_->m_myInfo.strAccount = kBranchAccount;
  zylfc::ClearNotices();
  EXPECT_EQ(panel_->ConnectMessaging(0), 0);
  EXPECT_EQ(panel_->GetLastSendResult(), KivNetResult::ServerUnproved);
  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_EQ(notices, std::vector<std::string>{"Kiv提示：\n消息服务器未能证明其身份，未登录!"});
}

TEST_F(NetworkRoadsTest, LinesTravelBothWaysThroughTheServer) {
  CZylChatView* chat = OpenConversation(kPeerId, kPeerAddress, kPeerAccount);
  ASSERT_NE(chat, nullptr);
  chat->GetSendPane().SendToPeer("<p>你好</p>", kPeerId);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return !peer_.Messages().empty(); }));
  EXPECT_EQ(peer_.Messages()[0].text, "<p>你好</p>");

  QQMsg answer;
  answer.strNetAddress = kOwnAddress;
  answer.strMessage = "<p>收到</p>";
  ASSERT_EQ(peer_.sendMessage(answer, 1), CKivNet_Send::kSendOk);
  ASSERT_TRUE(zyltest::PumpUntil([&] { return PageOf(*chat).find("收到") != std::string::npos; }));
}

TEST_F(NetworkRoadsTest, ALineThePeerNeverTookBecauseItLoggedOffWaitsAsAnOfflineLine) {
  BusyRoadPeer busy;
  ASSERT_TRUE(busy.ConnectServer(nullptr));
  CZylChatView* chat = OpenConversation(kBuddyId, kBuddyAddress, kBuddyAccount);
  ASSERT_NE(chat, nullptr);
  ExpectAnUntakenLineToWaitAsAnOfflineLine(*chat, busy, kBuddyId);
}

TEST_F(NetworkRoadsTest, AFileWhoseReceiverLogsOffMidwayEndsOnTheSendList) {
  constexpr char kFile[] = "C:\\out\\report.bin";
  std::ofstream(win::MapPath(kFile), std::ios::binary) << std::string(3 * 256 * 1024, 'r');
  BusyRoadPeer receiver;
  ASSERT_TRUE(receiver.ConnectServer(nullptr));
  receiver.SetReceiveFolder("C:\\in");
  FRIEND_INFO row = ContactRow(kBuddyId, 1, kBuddyAddress);
  row.strAccount = kBuddyAccount;
  row.nStatus = kFriendOnline;
  SetContacts({row});
  auto& sendList = *dynamic_cast<CZylWndFileDataList*>(panel_->GetArchivesWnd(CKivCtrlView::kSendTab));
  FILE_LIST_ITEM sending;
  murmelo::SetSenderPath(sending, kFile);
  win::CopyToField(sending.szLocalPath, kFile);
  win::CopyToField(sending.szPeer, kBuddyAccount);
  win::CopyToField(sending.szState, "正在发送");
  const int index = sendList.InsertItem(sending);

  kivnet::HoldServerTransfers(true);
  ASSERT_EQ(panel_->sendFile(kBuddyAddress, kFile), CKivNet_Send::kSendOk);
  const auto state = [&] { return std::string(win::FieldText(sendList.GetItemData(index)->szState)); };
  const bool midway = zyltest::PumpUntil([&] { return sendList.GetItemData(index)->fProgress > 0; });
  receiver.SetNetFrameQQToNull();
  const bool ended = zyltest::PumpUntil([&] { return state() == "对方已离线"; });
  kivnet::HoldServerTransfers(false);
  ASSERT_TRUE(midway);
  EXPECT_TRUE(ended) << state();
  // The receipts of what the receiver took may follow the file's end by a moment (they wait for other frames).
  EXPECT_TRUE(zyltest::PumpUntil([&] { return !panel_->CheckSendIng(); }));
}

// The server goes away while the buddy's slot holds the user's line: the line is noted as not confirmed and is
// not queued to go again (the buddy has it), and a message written now waits for the link, which is down.
TEST_F(NetworkRoadsTest, ALineDeliveredBeforeTheServerWentIsNotConfirmedAndNotSentAgain) {
  BusyRoadPeer busy;
  ASSERT_TRUE(busy.ConnectServer(nullptr));
  CZylChatView* chat = OpenConversation(kBuddyId, kBuddyAddress, kBuddyAccount);
  ASSERT_NE(chat, nullptr);
  CZylWndSendMsg& pane = chat->GetSendPane();
  {
    std::unique_lock held(busy.gate);
    pane.SendToPeer("<p>到了吗</p>", kBuddyId);
    ASSERT_TRUE(zyltest::WaitUntil([&] { return busy.entered > 0; })) << "the buddy has the line";
    KillServer();
    EXPECT_TRUE(zyltest::PumpUntil([&] { return Count(PageOf(*chat), kUnconfirmedNote) == 1; })) << PageOf(*chat);
  }
  EXPECT_TRUE(pane.GetOfflineQueue().empty()) << "not sent again";
  EXPECT_EQ(Count(PageOf(*chat), "已转为离线消息"), 0u);

  EXPECT_FALSE(panel_->IsConnected());
  zylfc::ClearNotices();
  pane.GetEditor()->SetHtmlStr("<p>还在吗</p>");
  pane.OnSendMsg();
  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
  EXPECT_EQ(notices, std::vector<std::string>{"Kiv提示：\n直通车通讯连接处于断开状态!"});
}

// The user logs off while the buddy's slot holds the first line and the second waits behind it: neither was
// heard taken, and the buddy may leave without the second when nobody is left to hear it, so both are noted as
// not confirmed at the log-off.
TEST_F(NetworkRoadsTest, LinesNotConfirmedWhenTheUserLogsOffAreNoted) {
  BusyRoadPeer busy;
  ASSERT_TRUE(busy.ConnectServer(nullptr));
  CZylChatView* chat = OpenConversation(kBuddyId, kBuddyAddress, kBuddyAccount);
  ASSERT_NE(chat, nullptr);
  std::unique_lock held(busy.gate);
  chat->GetSendPane().SendToPeer("<p>第一句</p>", kBuddyId);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return busy.entered > 0; }));
  chat->GetSendPane().SendToPeer("<p>第二句</p>", kBuddyId);
  panel_->SetNetFrameQQToNull();
  const bool noted = zyltest::PumpUntil([&] { return Count(PageOf(*chat), kUnconfirmedNote) == 2; });
  std::thread logOff([&] { busy.SetNetFrameQQToNull(); });
  held.unlock();
  logOff.join();
  EXPECT_TRUE(noted) << PageOf(*chat);
  EXPECT_TRUE(chat->GetSendPane().GetOfflineQueue().empty());
}

// Lines A wrote to a contact who is offline wait in the conversation's offline queue; closing the conversation
// hands them to the relay as offline records in A's name.  A log-off and the workbench's end close it the same
// way, while A's session and folder still exist, and nothing is handed over after them.
TEST_F(NetworkRoadsTest, ALogOffHandsTheOfflineQueueOverAsTheConversationsOwnCloseDoes) {
  ASSERT_NO_FATAL_FAILURE(LogInOwnUser());
  ASSERT_NE(ConversationWithAnOfflineQueue(), nullptr);
  host_.CloseUserDocument();
  win::PumpMessages();
  ExpectTheQueueUploadedInAsName();
  EXPECT_EQ(CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType)->GetDocumentCount(), 0);

  relay_->packets.clear();
  host_.CloseUserDocument();  // a repeated log-off hands nothing over again
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, "001001000009"));  // the next user
  host_.CloseUserDocument();
  EXPECT_TRUE(OfflineUploads().empty());
}

// The relay is not running at A's log-off: the lines wait in A's own folder, A is told, the next user's
// conversation with the same peer starts empty, and A's next one has them again.
TEST_F(NetworkRoadsTest, AnOfflineQueueTheRelayDoesNotTakeAtLogOffWaitsForTheWritersNextConversation) {
  ASSERT_NO_FATAL_FAILURE(LogInOwnUser());
  ASSERT_NE(ConversationWithAnOfflineQueue(), nullptr);
  relay_->DestroyWindow();
  host_.CloseUserDocument();
  std::vector<std::string> notices;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices())
    if (notice.text.find("离线消息") != std::string::npos) notices.push_back(notice.text);
  EXPECT_EQ(notices, std::vector<std::string>{"Kiv提示：\n离线消息未能交给中转程序，已经保存，下次打开对话时再发送!"});

  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, "001001000009"));  // the next user, same peer
  resource_->m_strUserSetPath = "C:\\ZylQor\\users\\000001\\001001000009\\ChatSet\\";
  CZylChatView* chat = ConversationWithTheOfflinePeer();
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(chat->GetSendPane().GetOfflineQueue().empty()) << "nothing of A's";
  host_.CloseUserDocument();

  ASSERT_NO_FATAL_FAILURE(LogInOwnUser());
  chat = ConversationWithTheOfflinePeer();
  ASSERT_NE(chat, nullptr);
  ASSERT_EQ(chat->GetSendPane().GetOfflineQueue().size(), 2u);
  EXPECT_EQ(chat->GetSendPane().GetOfflineQueue()[0].strText, "<p>第一句</p>");
}

TEST_F(NetworkRoadsTest, TheWorkbenchsEndHandsTheOfflineQueueOverAsTheConversationsOwnCloseDoes) {
  ASSERT_NO_FATAL_FAILURE(LogInOwnUser());
  ASSERT_NE(ConversationWithAnOfflineQueue(), nullptr);
  host_.Shutdown();
  panel_ = nullptr;
  ExpectTheQueueUploadedInAsName();
}

// A peer's file stops coming midway: the user's session waits for the next chunk no longer than its deadline,
// the receive list shows the sender gave up, and the peer's line sent meanwhile reaches the conversation.
TEST_F(NetworkRoadsTest, APeersFileThatStopsComingEndsAtItsDeadlineAndLinesGoOn) {
  kivnet::SetServerLinkTimings({.chunkWait = std::chrono::milliseconds(300)});
  const bool reconnected = panel_->ConnectServer(*panel_);
  kivnet::SetServerLinkTimings({});
  ASSERT_TRUE(reconnected);
  panel_->SetReceiveFolder("C:\\in\\");
  CZylChatView* chat = OpenConversation(kPeerId, kPeerAddress, kPeerAccount);
  ASSERT_NE(chat, nullptr);
  constexpr char kFile[] = "C:\\out\\stalled.bin";
  std::ofstream(win::MapPath(kFile), std::ios::binary) << std::string(3 * 256 * 1024, 's');
  auto& received = *dynamic_cast<CZylWndFileDataList*>(panel_->GetArchivesWnd(CKivCtrlView::kReceiveTab));

  kivnet::HoldServerTransfers(true);  // the peer sends one chunk and no more
  ASSERT_EQ(peer_.sendFile(kOwnAddress, kFile), CKivNet_Send::kSendOk);
  QQMsg line;
  line.strNetAddress = kOwnAddress;
  line.strMessage = "<p>还在吗</p>";
  ASSERT_EQ(peer_.sendMessage(line, 1), CKivNet_Send::kSendOk);
  const bool gaveUp = zyltest::PumpUntil([&] {
    return received.GetItemCount() == 1 && win::FieldText(received.GetItemData(0)->szState) == "对方中止发送";
  });
  const bool lineShown = zyltest::PumpUntil([&] { return PageOf(*chat).find("还在吗") != std::string::npos; });
  kivnet::HoldServerTransfers(false);
  EXPECT_TRUE(gaveUp);
  EXPECT_TRUE(lineShown);
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !peer_.CheckSendIng(); })) << "the peer hears the transfer ended";
}

}  // namespace
