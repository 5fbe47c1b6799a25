// The group tree after login (the readers of the AppSystem, group-tree and group-children answers, the
// rebuilt user tree with its cycle guard), the panel's single-user tree operations, and the presence of
// contacts (online, offline, the online-user answer, a group's node filled once its users arrived).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel/GroupTreeNotes.h"
#include "panel/HeaderLayout.h"
#include "panel_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

namespace {

constexpr char kTreeOwnerId[] = "me";
constexpr char kRootId[] = "R";

// An answer of the operation with the XML body and the context.
std::unique_ptr<CResponse> Answer(const char* operation, const std::string& xml, LPARAM context = 0) {
  auto answer = CResponse::CreateFromXML(operation, CString(xml.c_str()));
  answer->m_dwContext = static_cast<DWORD_PTR>(context);
  return answer;
}

std::string Group(const std::string& id, const std::string& name, const std::string& parent, const std::string& more = "") {
  return "<Group><GroupID>" + id + "</GroupID><Name>" + name + "</Name><SupGroupID>" + parent + "</SupGroupID>" + more +
         "</Group>";
}

std::string User(const std::string& id) {
  return "<User><UserID>" + id + "</UserID><UserAccount>" + id + "@srv</UserAccount><Face>4</Face></User>";
}

class TreeTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    panel_->m_myInfo.strUserID = kTreeOwnerId;
    panel_->m_strRootGroupID = kRootId;
    tree_ = panel_->GetUserList()->GetContactTree();
    ASSERT_NE(tree_, nullptr);
    zylfc::ClearNotices();
  }

  // The tree as "text[child,child]" items, top level joined by " ".
  std::string Outline(HTREEITEM first = TVI_ROOT) {
    std::string outline;
    for (HTREEITEM item = first == TVI_ROOT ? tree_->GetRootItem() : first; item; item = tree_->GetNextSiblingItem(item)) {
      if (!outline.empty()) outline += first == TVI_ROOT ? " " : ",";
      outline += tree_->GetItemText(item).GetString();
      if (HTREEITEM child = tree_->GetChildItem(item)) outline += "[" + Outline(child) + "]";
    }
    return outline;
  }

  std::vector<std::string> Notices() {
    std::vector<std::string> texts;
    CQQDisplayLock lock;
    for (const CString& notice : panel_->m_lstNotices) texts.push_back(notice.GetString());
    return texts;
  }

  std::vector<std::string> UserIds() {
    std::vector<std::string> ids;
    CQQDisplayLock lock;
    for (const FRIEND_INFO& row : panel_->m_contacts.Rows()) ids.push_back(win::FieldText(row.szUserID));
    return ids;
  }

  CBaseTreeView* tree_ = nullptr;
};

// ---- Readers and the rebuilt tree ------------------------------------------------------------------------

TEST_F(TreeTest, GroupTreeAnswerFillsTheTablesAndTheRebuiltTree) {
  const std::string xml =
      "<Answer><Groups>" +
      Group(kRootId, "根", kRootId,
            "<Layer>3</Layer><ChildNum>2</ChildNum><Users>" + User(kTreeOwnerId) + User("u1") + User("u3") +
                "</Users><OnlineUsers><OnlineUser><Id>u1</Id><DN>10.0.0.1:1</DN><LoginStatus>Online</LoginStatus>"
                "</OnlineUser><OnlineUser><Id>u2</Id><DN>10.0.0.2:1</DN><LoginStatus>Online</LoginStatus>"
                "</OnlineUser></OnlineUsers>") +
      Group("H", "隐藏", kRootId, "<Layer>2</Layer><Rights>4096</Rights>") +
      Group("S", "下级", "H", "<Layer>3</Layer><Users>" + User("u2") + "</Users>") +
      Group("L", "自身", "L", "<Layer>1</Layer><Rights>x7</Rights><ExRights>-5</ExRights>") +
      "</Groups><GroupUsers>"
      "<GroupUser><UserID>u1</UserID><RoleRights1>32</RoleRights1></GroupUser>"
      "<GroupUser><UserID>u2</UserID><RoleRights1>16</RoleRights1><RoleRights2>abc</RoleRights2></GroupUser>"
      "<GroupUser><UserID>u3</UserID><RoleRights2>32</RoleRights2><RoleRights3>1</RoleRights3></GroupUser>"
      "</GroupUsers></Answer>";
  ASSERT_TRUE(panel_->ReadGroupTree(Answer("Group!GetRightsGroupUser", xml).get()));
  {
    CQQDisplayLock lock;
    ASSERT_EQ(panel_->m_groups.GetCount(), 4);
    const GROUP_INFO& root = *panel_->m_groups.GetAt(0);
    EXPECT_EQ(root.nLayer, 1) << "the root group is on the first layer whatever the answer says";
    EXPECT_EQ(root.nChildNum, 2);
    EXPECT_EQ(panel_->m_groups.GetAt(3)->nRights, 0) << "a value without digits reads as 0";
    EXPECT_EQ(panel_->m_groups.GetAt(3)->nExRights, -5);
    EXPECT_EQ(panel_->m_myInfo.bGroupMember, 1);
  }
  EXPECT_EQ(UserIds(), (std::vector<std::string>{"u1", "u3", "u2"})) << "the own user is no contact";
  {
    CQQDisplayLock lock;
    const FRIEND_INFO& u1 = *panel_->GetUser(0);
    EXPECT_EQ(u1.strNetAddress, "10.0.0.1:1");
    EXPECT_EQ(u1.nStatus, kFriendOnline);
    EXPECT_EQ(u1.nRights, 32);
    EXPECT_EQ(panel_->GetUser(2)->strNetAddress, "") << "an online user of another group is not this group's";
    EXPECT_EQ(panel_->GetUser(1)->nRights, 33);
  }
  panel_->RebuildUserTree();
  // u2 lacks the right to be shown; the hidden group's subgroup hangs under the root; the group that is its
  // own parent is not put below itself.
  EXPECT_EQ(Outline(), "根[u1 （在线）,下级,u3] 自身");
  EXPECT_EQ(mail_->calls.back().code, 0x30002031) << "the mail module refreshes its contacts";
}

TEST_F(TreeTest, UsersPastTheTablesCapAreLeftOutWithANotice) {
  std::vector<FRIEND_INFO> full(CRowTable<FRIEND_INFO>::kMaxRows - 3, ContactRow("old", 0));
  SetContacts(full);
  const std::string xml = "<Answer><Groups>" +
                          Group(kRootId, "根", kRootId, "<Users>" + User("n1") + User("n2") + User("n3") + "</Users>") +
                          "</Groups></Answer>";
  EXPECT_TRUE(panel_->ReadGroupTree(Answer("Group!GetRightsGroupUser", xml).get())) << "the groups were read";
  EXPECT_EQ(panel_->m_contacts.GetCount(), CRowTable<FRIEND_INFO>::kMaxRows - 1);
  EXPECT_EQ(Notices(), std::vector<std::string>{"查询用户组列表失败：\n联系人数量已达上限！"});
}

TEST_F(TreeTest, GroupsInACycleArePlacedOnce) {
  const std::string xml = "<Answer><Groups>" + Group("A", "甲", "C", "<Layer>1</Layer>") + Group("B", "乙", "A") +
                          Group("C", "丙", "B") + Group("B", "乙二", "A") + "</Groups></Answer>";
  ASSERT_TRUE(panel_->ReadGroupTree(Answer("Group!GetRightsGroupUser", xml).get()));
  panel_->RebuildUserTree();
  EXPECT_EQ(Outline(), "甲[乙[丙],乙二]");
}

TEST_F(TreeTest, ReadersWithoutTheirNodesQueueTheirNotice) {
  CKivCtrlView& panel = *panel_;
  const struct {
    const char* operation;
    std::string xml;
    std::function<bool(CResponse*)> read;  // whether the reader answered "read"
    std::string notice;
  } cases[] = {
      {"AppSystem!Login", "<Answer/>", [&](CResponse* a) { return panel.ReadAppSystem(a) != 0; },
       "查询外围系统失败：\n无法找到用户节点！！"},
      {"Group!GetRightsGroupUser", "<Answer><Group/></Answer>", [&](CResponse* a) { return panel.ReadGroupTree(a); },
       "查询用户组列表失败：\n无法找到组节点！！"},
      {"Group!GetChildren", "<Answer/>", [&](CResponse* a) { return panel.ReadGroupChildren(a); },
       "查询Zylmar在线列表失败：\n无法找到用户节点！！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_FALSE(c.read(Answer(c.operation, c.xml).get()));
    EXPECT_FALSE(c.read(nullptr));
    EXPECT_EQ(Notices(), (std::vector<std::string>{c.notice, c.notice}));
    CQQDisplayLock lock;
    panel_->m_lstNotices.clear();
  }
}

TEST_F(TreeTest, AppSystemAnswerNamesTheRootGroup) {
  const auto answer = Answer("AppSystem!Login",
                             "<Answer><AppSystem><Name>营业部</Name><RootGroupID>G1</RootGroupID>"
                             "<RootSortID>S1</RootSortID></AppSystem></Answer>");
  ASSERT_EQ(panel_->ReadAppSystem(answer.get()), 1);
  EXPECT_EQ(panel_->m_strRootGroupName, "营业部");
  EXPECT_EQ(panel_->m_strRootGroupID, "G1");
  EXPECT_EQ(panel_->m_strRootSortID, "S1");
  EXPECT_EQ(panel_->m_nOptionBits & 0x6, 0x6u);
}

TEST_F(TreeTest, GroupChildrenArriveGroupByGroupThenEveryGroupIsAsked) {
  panel_->m_strRootGroupName = "根";
  const std::string rootAnswer = "<Answer><Groups>" + Group("A", "甲", kRootId, "<ChildNum>1</ChildNum>") +
                                 Group("B", "乙", kRootId, "<ChildNum>many</ChildNum><Rights>4096</Rights>") +
                                 "</Groups></Answer>";
  ASSERT_TRUE(panel_->ReadGroupChildren(Answer("Group!GetChildren", rootAnswer, -1).get()));
  EXPECT_EQ(panel_->m_nExpectedGroups, 4);
  MSG posted{};
  ASSERT_TRUE(::PeekMessageA(&posted, panel_->m_hWnd, CKivCtrlView::kMsgRequestGroupTree,
                             CKivCtrlView::kMsgRequestGroupTree, PM_REMOVE));
  EXPECT_EQ(posted.lParam, 1) << "group A asks for its children";
  EXPECT_FALSE(TakePosted(panel_->m_hWnd, CKivCtrlView::kMsgRequestGroupTree));
  const std::string childAnswer = "<Answer><Groups>" + Group("A1", "甲一", "A") + "</Groups></Answer>";
  ASSERT_TRUE(panel_->ReadGroupChildren(Answer("Group!GetChildren", childAnswer, 1).get()));
  EXPECT_EQ(Outline(), "根[甲[甲一]]");
  for (int group = 0; group < 4; ++group) {
    ASSERT_TRUE(::PeekMessageA(&posted, panel_->m_hWnd, CKivCtrlView::kMsgQueryGroupUsers,
                               CKivCtrlView::kMsgQueryGroupUsers, PM_REMOVE));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>(group));
  }
}

// ---- One user in the tree -------------------------------------------------------------------------------

TEST_F(TreeTest, UserAddedToAGroupOfTheUsersOwn) {
  panel_->AddUserToTree(kTreeOwnerId, "10.0.0.9:1", "我的好友", "自己", "me@srv", 1, 1);
  panel_->AddUserToTree("x1", "10.0.0.9:1", "没有的组", "某人", "x1@srv", 1, 1);
  EXPECT_TRUE(UserIds().empty()) << "neither the own user nor an unknown group";

  panel_->AddUserToTree("s1", "10.0.0.3:1", "陌生人", "生人", "s1@srv", 5, 1);
  EXPECT_EQ(UserIds(), std::vector<std::string>{"s1"});
  {
    CQQDisplayLock lock;
    EXPECT_EQ(panel_->GetUser(0)->strNickname, "s1") << "a stranger is named by its account";
    EXPECT_EQ(panel_->GetUser(0)->nGroup, CKivCtrlView::kGroupStrangers);
  }
  EXPECT_FALSE(TakePosted(panel_->m_hWnd, CKivCtrlView::kMsgUserRequest)) << "a stranger is not asked to be friend";

  panel_->AddUserToTree("s1", "10.0.0.3:1", "我的好友", "生人", "s1@srv", 5, 0);
  EXPECT_EQ(UserIds(), std::vector<std::string>{"s1"});
  MSG posted{};
  ASSERT_TRUE(::PeekMessageA(&posted, panel_->m_hWnd, CKivCtrlView::kMsgUserRequest, CKivCtrlView::kMsgUserRequest,
                             PM_REMOVE));
  EXPECT_EQ(posted.wParam, CKivCtrlView::kUserRequestAddFriend) << "a stranger taken in becomes a friend";
  delete[] reinterpret_cast<char*>(posted.lParam);
  EXPECT_EQ(Outline().find("陌生人[s1"), std::string::npos);
  EXPECT_NE(Outline().find("我的好友[s1"), std::string::npos) << Outline();
}

TEST_F(TreeTest, BlockingTakesEveryRowOfTheUser) {
  SetContacts({ContactRow("u1", 1), ContactRow("u2", 1), ContactRow("u1", 2), ContactRow("u1", 3)});
  panel_->m_nCurUser = 2;
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdToggleBlocked);
  CQQDisplayLock lock;
  for (int row : {0, 2, 3}) EXPECT_EQ(panel_->GetUser(row)->dwOptions & kFriendOptionBlocked, kFriendOptionBlocked);
  EXPECT_EQ(panel_->GetUser(1)->dwOptions, 0u);
}

TEST_F(TreeTest, SavedContactCopyRestored) {
  FRIEND_INFO saved = ContactRow("u1", CKivCtrlView::kGroupStrangers, "10.0.0.1:1");
  saved.strAccount = "u1@srv";
  saved.dwOptions = 0x41;
  saved.strOnlineGreeting = "你好";
  panel_->m_newUsers.Replace({saved});
  SetContacts({ContactRow("u1", 1), ContactRow("u1", 2)});
  panel_->SendMessage(CKivCtrlView::kMsgRestoreContactCopy);
  {
    CQQDisplayLock lock;
    EXPECT_EQ(panel_->GetUser(1)->strOnlineGreeting, "你好");
    EXPECT_EQ(panel_->GetUser(1)->dwOptions, 0x41u);
  }
  panel_->RestoreContactCopy(2);
  CQQDisplayLock lock;
  ASSERT_EQ(panel_->m_contacts.GetCount(), 1);
  const FRIEND_INFO& row = *panel_->GetUser(0);
  EXPECT_EQ(row.strNickname, "u1");
  EXPECT_EQ(row.nStatus, kFriendOffline);
  EXPECT_EQ(row.nRestored, 1);
  EXPECT_EQ(panel_->FindUserIndex("u1", 0), 0);
}

// ---- Presence --------------------------------------------------------------------------------------------

// A peer that keeps the head commands it hears.
class CommandPeer : public PeerEndpoint {
 public:
  using PeerEndpoint::PeerEndpoint;
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    PeerEndpoint::OnHeadCmd(reserved, netAddress, packet, length);
    std::lock_guard lock(m_mutex);
    m_commands.push_back(m_lastCommand.load());
  }
  // How many of the commands heard had the number.
  int Heard(int command) {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::ranges::count(m_commands, command));
  }

 private:
  std::mutex m_mutex;
  std::vector<int> m_commands;
};

constexpr int kCmdUserOnline = 256;

class PresenceTest : public TreeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TreeTest::SetUp());
    panel_->m_myInfo.strNetAddress = "10.0.0.100:1";
    panel_->SetMyInfo(&panel_->m_myInfo);
    ASSERT_TRUE(panel_->ConnectServer(panel_->m_hWnd));
  }
  void TearDown() override {
    panel_->SetNetFrameQQToNull();
    TreeTest::TearDown();
  }

  FRIEND_INFO Shown(const char* userId, int group, const char* netAddress = "") {
    FRIEND_INFO row = ContactRow(userId, group, netAddress);
    row.nRights = kFriendRightShown;
    row.strAccount = CString(userId) + "@srv";
    return row;
  }

  // The presence notices raised as system messages.
  std::vector<std::string> Raised() {
    std::vector<std::string> raised;
    for (const auto& message : zylfc::WaitingSystemMessages())
      if (message.name == "好友上线" || message.name == "好友下线") raised.push_back(message.name + " " + message.text);
    return raised;
  }

  void Pump() { zyltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50)); }

  CKivNetwork network_;
};

TEST_F(PresenceTest, ConnectingEmptiesTheTableAndTakesTheBranchsServer) {
  SetContacts({Shown("u1", 1)});
  panel_->SetNetFrameQQToNull();
  EXPECT_EQ(panel_->ConnectMessaging(0), 1);
  EXPECT_EQ(panel_->m_myInfo.strNetAddress, "127.0.0.1:8702");
  EXPECT_TRUE(UserIds().empty());
  EXPECT_TRUE(panel_->IsConnected());
}

// The host names no messaging server for the branch.
class NoMessagingServerTest : public TreeTest {
 protected:
  void SetUp() override {
    messagingServer_.clear();
    ASSERT_NO_FATAL_FAILURE(TreeTest::SetUp());
  }
};

TEST_F(NoMessagingServerTest, ConnectingLeavesNoOwnAddressFromBefore) {
  AnswerRequests({"ModLoginStatus"});
  panel_->m_myInfo.strNickname = "我";
  panel_->m_myInfo.strNetAddress = "127.0.0.1:8702";
  panel_->m_myInfo.nStatus = kFriendOnline;
  EXPECT_EQ(panel_->ConnectMessaging(0), 0);
  EXPECT_EQ(panel_->m_myInfo.strNetAddress, "");
  EXPECT_EQ(murmelo::HeaderNameText(panel_->m_myInfo), "我（脱机）");
  panel_->ApplyStatus(1);
  EXPECT_TRUE(sent_.empty()) << "no status is told over no connection";
}

TEST_F(PresenceTest, OnlineEventsOfOtherStatusesChangeNothing) {
  SetContacts({Shown("u1", 1)});
  for (int status : {kFriendOffline, kFriendHidden}) {
    panel_->OnUserOnline("10.0.0.1:1", "u1", "u1@srv", "", status, 3, 0);
    CQQDisplayLock lock;
    EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "") << status;
    EXPECT_EQ(panel_->GetUser(0)->nFace, 0) << status;
  }
  EXPECT_TRUE(Raised().empty());
}

TEST_F(PresenceTest, ContactComingOnlineIsNoticedOncePerAddress) {
  CommandPeer peer("10.0.0.1:1");
  peer.ConnectServer(nullptr);
  SetContacts({Shown("u1", 1), Shown("u1", 2)});
  for (int round = 0; round < 2; ++round) panel_->OnUserOnline("10.0.0.1:1", "u1", "u1@srv", "", kFriendAway, 0, 0);
  EXPECT_EQ(Raised(), std::vector<std::string>{"好友上线 u1上线了"});
  const auto tray = zylfc::RecordedNotices();
  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray.front().kind, zylfc::HostNotice::Kind::Tray);
  {
    CQQDisplayLock lock;
    for (int row : {0, 1}) {
      EXPECT_EQ(panel_->GetUser(row)->strNetAddress, "10.0.0.1:1");
      EXPECT_EQ(panel_->GetUser(row)->nStatus, kFriendAway);
    }
  }
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer.Heard(kCmdUserOnline) >= 1; })) << "the own presence told";
  Pump();
  EXPECT_EQ(peer.Heard(kCmdUserOnline), 1) << "and only once";
}

TEST_F(PresenceTest, UnknownUserComingOnlineBecomesAStranger) {
  panel_->OnUserOnline("10.0.0.7:1", "s7", "s7@srv", "", kFriendOnline, 2, 0);
  EXPECT_EQ(UserIds(), std::vector<std::string>{"s7"});
  EXPECT_NE(Outline().find("陌生人[s7"), std::string::npos) << Outline();
}

TEST_F(PresenceTest, OnlineEventFromANetworkThreadPostsItsWindowWork) {
  SetContacts({Shown("u1", 1)});
  std::thread network([this] { panel_->OnUserOnline("10.0.0.1:1", "u1", "u1@srv", "在忙", kFriendOnline, 0, 0); });
  network.join();
  {
    CQQDisplayLock lock;
    EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "10.0.0.1:1") << "the table changes on the network thread";
  }
  EXPECT_TRUE(Raised().empty()) << "the notice waits for the user-interface thread";
  ASSERT_TRUE(zyltest::PumpUntil([&] { return !Raised().empty(); }));
  EXPECT_EQ(Raised(), std::vector<std::string>{"好友上线 u1上线了"});
}

TEST_F(PresenceTest, ContactGoingOffline) {
  SetContacts({Shown("u1", 1, "10.0.0.1:1"), Shown("u1", 2, "10.0.0.1:1")});
  {
    CQQDisplayLock lock;
    panel_->GetUser(0)->nStatus = kFriendOnline;
  }
  panel_->OnUserOffline("u1", 0, "");
  EXPECT_EQ(Raised(), std::vector<std::string>{"好友下线 昵称u1下线了"});
  {
    CQQDisplayLock lock;
    for (int row : {0, 1}) EXPECT_EQ(panel_->GetUser(row)->strNetAddress, "");
  }
  zylfc::ClearNotices();
  panel_->OnUserOffline("u1", 0, "");
  EXPECT_TRUE(zylfc::RecordedNotices().empty()) << "a contact already offline is not noticed again";
}

TEST_F(PresenceTest, OnlineUserAnswerSetsEveryRowButNeverTheOwnUser) {
  SetContacts({Shown("u1", 1), Shown("u1", 2), Shown(kTreeOwnerId, 1)});
  const auto answer = [](const char* id) {
    return Answer("OnlineUser!Get", std::string("<Answer><OnlineUser><Id>") + id +
                                        "</Id><DN>10.0.0.5:1</DN><LoginStatus>Left</LoginStatus></OnlineUser></Answer>");
  };
  panel_->OnOnlineUserAnswer(answer("u1").get());
  panel_->OnOnlineUserAnswer(answer(kTreeOwnerId).get());
  CQQDisplayLock lock;
  for (int row : {0, 1}) {
    EXPECT_EQ(panel_->GetUser(row)->strNetAddress, "10.0.0.5:1");
    EXPECT_EQ(panel_->GetUser(row)->nStatus, kFriendAway);
  }
  EXPECT_EQ(panel_->GetUser(2)->strNetAddress, "");
}

TEST_F(PresenceTest, OnlineUserAnswerWithoutItsNodeChangesNothing) {
  SetContacts({Shown("u1", 1)});
  panel_->OnOnlineUserAnswer(Answer("OnlineUser!Get", "<Answer><User/></Answer>").get());
  panel_->OnOnlineUserAnswer(nullptr);
  CQQDisplayLock lock;
  EXPECT_TRUE(panel_->m_lstNotices.empty()) << "an offline user is no failure";
  EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "");
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOffline);
}

TEST_F(PresenceTest, ContactInTwoGroupsIsGreetedOnceWhenTheLaterNodeFills) {
  CommandPeer peer("10.0.0.1:1");
  peer.ConnectServer(nullptr);
  const std::string xml = "<Answer><Groups>" + Group(kRootId, "根", kRootId, "<Layer>1</Layer>") +
                          Group("A", "甲", kRootId) + Group("B", "乙", kRootId) + "</Groups></Answer>";
  ASSERT_TRUE(panel_->ReadGroupTree(Answer("Group!GetRightsGroupUser", xml).get()));
  panel_->RebuildUserTree();
  FRIEND_INFO online = Shown("u1", 1, "10.0.0.1:1");
  online.nStatus = kFriendOnline;
  FRIEND_INFO alsoOnline = online;
  alsoOnline.nGroup = 2;
  SetContacts({online, alsoOnline, Shown("u2", 1)});
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgGroupUsersArrived, 0), 1);
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgGroupUsersArrived, 1), 1);
  Pump();
  EXPECT_EQ(peer.Heard(kCmdUserOnline), 0) << "not at the user's first row";
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgGroupUsersArrived, 2), 1);
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgGroupUsersArrived, 2), 1) << "filled once";
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer.Heard(kCmdUserOnline) >= 1; }));
  Pump();
  EXPECT_EQ(peer.Heard(kCmdUserOnline), 1);
  EXPECT_EQ(Outline(), "根[甲[昵称u1 （在线）,昵称u2],乙[昵称u1 （在线）]]");
}

// ---- Notes ------------------------------------------------------------------------------------------------

TEST_F(TreeTest, NotesReadInOnePassAgreeWithSingleLookUps) {
  const char* file = "C:\\ZylQor\\notes.ini";
  std::FILE* out = win::OpenFile(file, "wb");
  ASSERT_NE(out, nullptr);
  const std::string text =
      "u0=above every section\r\n[Other]\r\nu1=other\r\n[userconfiginfo]\r\n  U1 =  \"老朋友\"  \r\n; u2=comment\r\n"
      "u1=second\r\nnoequals\r\nu3='quoted'x\r\n=empty key\r\nu4=" + std::string(300, 'n') + "\r\n[Next]\r\nu5=next\r\n"
      "[UserConfigInfo]\r\nu6=repeated section\r\n";
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  const murmelo::panel::UserNotes notes(file);
  for (const char* id : {"u0", "u1", "U1", "u2", "u3", "u4", "u5", "u6", "", "noequals"}) {
    char single[murmelo::panel::UserNotes::kNoteBufferSize] = {};
    ::GetPrivateProfileStringA("UserConfigInfo", id, "", single, sizeof single, file);
    EXPECT_EQ(notes.NoteOf(id), single) << id;
  }
}

}  // namespace
