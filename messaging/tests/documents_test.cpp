// The panel's contact table maintenance, conversation documents and links to the other modules and the relay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/DelUserFileDlg.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "conversation_page_support.h"
#include "core/SystemMessages.h"
#include "marquee_module_stub.h"
#include "panel_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/UserInfoDlg.h"
#include "ticklonnet/KivNetwork.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
namespace ui = win::ui;

constexpr char kContactAddress[] = "10.0.0.9:4000";

// Extends ContactRow with the account, which decides the name given to a user put among the
// strangers. The defaults leave address and account empty, so a test that passes neither gets a
// contact with no network address.
FRIEND_INFO PeerContact(const char* userId, int group, const char* netAddress = "", const char* account = "") {
  FRIEND_INFO row = ContactRow(userId, group, netAddress);
  row.strAccount = account;
  return row;
}

// The message comes from new and is handed to m_lstWaiting, which keeps it as an untyped pointer.
// Whoever takes it off the list has to cast it back and delete it.
QQMsg* WaitingMessage(const char* userId, const char* text) {
  auto* message = new QQMsg;
  message->strUserID = userId;
  message->strMessage = text;
  return message;
}

// Adds to the panel fixture a marquee module stub, helpers that read the contact tree and open
// conversations, and access to posted messages and recorded notices. The tests drive the panel
// directly or by window commands, then look at its tables, tree and windows.
class DocumentsTest : public PanelTest {
 protected:
  // A fatal assertion in the base SetUp only leaves that function, so the wrapper is needed to
  // stop here as well instead of going on with a half-built panel.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    // Notices are recorded outside the fixture, and several tests compare the whole list, so what
    // an earlier test left has to go first.
    zylfc::ClearNotices();
    auto marquee = std::make_unique<CMarqueeModuleStub>();
    // The plain pointer is taken before the move empties the unique_ptr. From then on the host has
    // the stub, and marquee_ only looks at it.
    marquee_ = marquee.get();
    ASSERT_TRUE(host_.AddHostResource(kMarqueeModuleId, kMarqueeModuleName, "", std::move(marquee)));
  }
  // Messages no test consumed are deleted here through their real type, because the list holds
  // void pointers. This has to come before the base TearDown, while the panel and its list can
  // still be used.
  void TearDown() override {
    while (void* left = panel_->m_lstWaiting.RemoveHead()) delete static_cast<QQMsg*>(left);
    PanelTest::TearDown();
  }

  CTreeCtrl& Tree() { return panel_->GetUserList()->GetContactTree()->GetTreeCtrl(); }
  // The top-level item of a custom group; null while it has none.
  HTREEITEM CustomGroupItem(int group) {
    // A custom group's item carries the negated group number as its data, whereas a contact's item
    // carries its row index. Comparing with -group therefore cannot pick up a contact row by
    // mistake.
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item))
      if (static_cast<LPARAM>(Tree().GetItemData(item)) == -group) return item;
    return nullptr;
  }
  // The data of the children of an item.
  std::vector<LPARAM> ChildData(HTREEITEM parent) {
    // For contact items the data are row indexes into the contact table, so a result of {1} means
    // that just the contact in row 1 hangs under the parent.
    std::vector<LPARAM> data;
    for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
      data.push_back(static_cast<LPARAM>(Tree().GetItemData(item)));
    return data;
  }
  // Opens the document directly, without the panel's open command, so the window has no chat user
  // until a test calls SetChatUser. The result is null both when no document opens and when the
  // view is of another type.
  CZylChatView* OpenConversation(const char* userId) {
    int created = 0;
    return dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(userId, CKivCtrlView::kConversationFileType,
                                                                CKivCtrlView::kConversationExtension, &created, 1));
  }
  // Whether a message carrying a user id was posted to the panel; the id is freed.
  bool TakePostedUserId(UINT message, std::string* userId = nullptr) {
    // Using the same message as lower and upper bound leaves other posted messages in the queue.
    // PM_REMOVE takes one out, so a second call reports only a further post.
    MSG posted{};
    if (!::PeekMessageA(&posted, *panel_, message, message, PM_REMOVE)) return false;
    // The receiver owns the text passed in lParam. Holding it in a unique_ptr for arrays frees it
    // even when the caller did not ask for the id.
    const std::unique_ptr<char[]> text(reinterpret_cast<char*>(posted.lParam));
    if (userId) *userId = text ? text.get() : "";
    return true;
  }
  // Reduces the notices to their texts so that one comparison checks number, order and wording
  // together. An empty vector means no notice was raised.
  static std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }

  // Not owned: the host received the stub in SetUp, so it must not be deleted here.
  CMarqueeModuleStub* marquee_ = nullptr;
};

// ---- Putting users into groups ------------------------------------------------------------------------------

TEST_F(DocumentsTest, AddContactMovesTheUsersRowIntoTheNamedCustomGroup) {
  // A movedTo of 0 means the row is expected to keep its group. The answer does not tell whether
  // anything moved: a user already in the group gets 0 like a moved one, and only the unknown
  // group name gets 1.
  const struct {
    const char* name;
    const char* group;
    int rowGroup;
    int answer;
    int movedTo;
    const char* nickname;
  } cases[] = {
      {"from a server group", "我的好友", 1, 0, CKivCtrlView::kGroupMyFriends, "昵称li"},
      {"a stranger is named by the account", "陌生人", 1, 0, CKivCtrlView::kGroupStrangers, "li"},
      {"already in the group", "服务人员", CKivCtrlView::kGroupServiceStaff, 0, 0, "昵称li"},
      {"no such custom group", "同事", 1, 1, 0, "昵称li"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so a count of 0 afterwards proves that the call inserted nothing.
    Tree().DeleteAllItems();
    FRIEND_INFO row = PeerContact("li", c.rowGroup, "", "li@branch");
    // The row starts out marked as deleted so that the reset to 0 made by a successful move can be
    // seen.
    row.nDeleted = 1;
    // With zhao in row 0, li sits in row 1. The tree data expected below is then 1, which cannot
    // be confused with the 0 of an item whose data was never set.
    SetContacts({PeerContact("zhao", 1), row});

    EXPECT_EQ(panel_->AddContact("li", c.group), c.answer);
    const FRIEND_INFO& after = *panel_->GetUser(1);
    EXPECT_EQ(after.strNickname, c.nickname);
    if (c.movedTo == 0) {
      EXPECT_EQ(after.nGroup, c.rowGroup);
      EXPECT_EQ(Tree().GetCount(), 0u) << "the tree is left as it was";
      continue;
    }
    EXPECT_EQ(after.nGroup, c.movedTo);
    EXPECT_EQ(after.nDeleted, 0);
    const HTREEITEM group = CustomGroupItem(c.movedTo);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Tree().GetItemText(group), c.group);
    EXPECT_EQ(ChildData(group), std::vector<LPARAM>{1});
  }
}

// The contact starts under a server group's item and must end under the custom group alone. A move
// that only inserted the new item would leave the contact listed twice.
TEST_F(DocumentsTest, AddContactTakesTheRowOutOfTheGroupItLeaves) {
  const HTREEITEM serverGroup = Tree().InsertItem("营业部");
  // The position in the group table is the group number: root takes 0 and branch takes 1, matching
  // the nGroup of 1 given to li. The hItem of branch leads from that number to the tree item.
  GROUP_INFO root, branch;
  branch.hItem = serverGroup;
  panel_->m_groups.Replace({root, branch});
  SetContacts({PeerContact("li", 1)});
  // The data 0 is li's row index, by which the item under the old group can be recognised.
  Tree().SetItemData(Tree().InsertItem("昵称li", serverGroup), 0);

  EXPECT_EQ(panel_->AddContact("li", "我的好友"), 0);
  EXPECT_TRUE(ChildData(serverGroup).empty());
  EXPECT_EQ(ChildData(CustomGroupItem(CKivCtrlView::kGroupMyFriends)), std::vector<LPARAM>{0});
}

TEST_F(DocumentsTest, AddContactRefusesOnlyAFullTable) {
  // The limit is one below kMaxRows. A table of cap - 1 rows still lets the move through and one
  // of cap rows does not, so the loop checks both sides of the boundary.
  const int cap = CRowTable<FRIEND_INFO>::kMaxRows - 1;
  for (int rows : {cap - 1, cap}) {
    SCOPED_TRACE(rows);
    zylfc::ClearNotices();
    // All rows but the last belong to another user, so the search for li has to run through the
    // whole table. li already has a row, which shows that a full table refuses even a move that
    // needs no new row.
    std::vector<FRIEND_INFO> table(static_cast<std::size_t>(rows), PeerContact("other", 1));
    table.back() = PeerContact("li", 1);
    SetContacts(table);
    // The answer is 0 on both sides of the limit, so a refusal shows only in the unchanged group
    // and the notice.
    EXPECT_EQ(panel_->AddContact("li", "我的好友"), 0);
    const bool full = rows == cap;
    EXPECT_EQ(panel_->GetUser(rows - 1)->nGroup, full ? 1 : CKivCtrlView::kGroupMyFriends);
    EXPECT_EQ(NoticeTexts(), full ? std::vector<std::string>{"Kiv提示\n您的QQ用户数居然超过了20000？不能加入新的用户了"}
                                  : std::vector<std::string>{});
  }
}

// A contact with a network address counts as reachable once added: the row turns online, and the
// open window changes its title, writes a line to its page and has nothing left in the offline
// queue.
TEST_F(DocumentsTest, AddContactOfAnOfflineUserWithAnAddressTellsTheOpenConversation) {
  SetContacts({PeerContact("li", 1, kContactAddress)});
  CZylChatView* conversation = OpenConversation("li");
  ASSERT_NE(conversation, nullptr);
  // The window was opened without a chat user, so it is bound to li before AddContact has any news
  // for it.
  conversation->SetChatUser("li");
  EXPECT_EQ(panel_->AddContact("li", "我的好友"), 0);
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
  EXPECT_EQ(conversation->GetZylViewTitle(), "与昵称li交谈中（在线）");
  // Find returns -1 when the text is absent, so any other value means the line was written to the
  // page.
  EXPECT_NE(conversation->GetViewPane().GetHtmlView()->GetHtmlStr().Find("已经上线了，转为即时交流状态"), -1);
  EXPECT_TRUE(conversation->GetSendPane().GetOfflineQueue().empty());
}

// Splits the work by thread: the contact table changes inside the call, while the tree item
// appears only after the panel's thread has handled its messages.
TEST_F(DocumentsTest, AddContactOnANetworkThreadLeavesTheTreeToThePanelsThread) {
  SetContacts({PeerContact("li", 1)});
  std::thread network([this] { EXPECT_EQ(panel_->AddContact("li", "我的好友"), 0); });
  // Joined before anything is pumped, so the next two checks see the table already changed and the
  // tree still untouched. Pumping earlier would hide the difference.
  network.join();
  EXPECT_EQ(panel_->GetUser(0)->nGroup, CKivCtrlView::kGroupMyFriends) << "the table changes at once";
  EXPECT_EQ(CustomGroupItem(CKivCtrlView::kGroupMyFriends), nullptr);
  win::PumpMessages();
  EXPECT_EQ(ChildData(CustomGroupItem(CKivCtrlView::kGroupMyFriends)), std::vector<LPARAM>{0});
}

// With no row for the user, AddContact answers 1 and sends a FindFriend request. The row is
// created later, when the answer is handled, and only if the answer is about the user asked for.
TEST_F(DocumentsTest, AddContactAsksTheServerForAnUnknownUser) {
  const struct {
    const char* name;
    const char* friendId;
    int rows;
  } cases[] = {{"the answer names the user", "newbie", 1}, {"the answer names another user", "someone", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts({});
    // Only the FriendID differs between the cases. The account belongs to newbie in both, so the
    // id alone decides whether the answer is accepted.
    const std::string answer = std::string("<Answer><Friend><FriendID>") + c.friendId +
                               "</FriendID><QorAccount>newbie@branch</QorAccount><Face>3</Face></Friend></Answer>";
    // The handler stays with the client after this statement, so it holds its own copy of the
    // answer. It builds a new tree for each request because the caller takes ownership of the one
    // returned.
    client_->SetHandler("FindFriend", [answer](const CClntRequest&) -> zylhost::QorAnswer {
      auto tree = std::make_unique<CQorNode>();
      tree->LoadXML(answer.c_str());
      return tree;
    });
    EXPECT_EQ(panel_->AddContact("newbie", "我的好友"), 1);
    win::PumpMessages();
    ASSERT_EQ(panel_->m_contacts.GetCount(), c.rows);
    if (c.rows) {
      EXPECT_EQ(panel_->GetUser(0)->nGroup, CKivCtrlView::kGroupMyFriends);
    }
    // The id is cleared in both cases, so an answer about somebody else leaves nothing behind for
    // a later search.
    EXPECT_TRUE(panel_->m_foundUser.IsEmpty());
  }
}

// ---- Faces ----------------------------------------------------------------------------------------------------

TEST_F(DocumentsTest, SetContactFaceTellsThePanelOnlyOfAUserWithSeveralRows) {
  // faceMessage expects a message to the panel, which happens only when the user has more than one
  // row. detailsAsked expects a request for the user's details, which needs face 85 and a user id
  // that is not empty.
  const struct {
    const char* name;
    std::vector<FRIEND_INFO> rows;
    int face;
    const char* userId;
    bool faceMessage;
    bool detailsAsked;
  } cases[] = {
      {"one row", {PeerContact("li", 1)}, 7, "li", false, false},
      {"two rows", {PeerContact("li", 1), PeerContact("li", 2)}, 7, "", true, false},
      {"a custom picture asks for the details", {PeerContact("li", 1)}, 85, "li", false, true},
      {"a custom picture of no user id", {PeerContact("li", 1)}, 85, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts(c.rows);
    // Only row 0 is named, and the two-row case passes no user id, so the other row has to be
    // found through the user in row 0. Nothing is pumped before the faces are checked, so the call
    // itself must change both rows.
    panel_->SetContactFace(0, c.face, c.userId);
    for (int row = 0; row < panel_->m_contacts.GetCount(); ++row) EXPECT_EQ(panel_->GetUser(row)->nFace, c.face);
    // Looking also removes the message, which keeps it from being counted in the next case.
    EXPECT_EQ(TakePosted(*panel_, CKivCtrlView::kMsgSetContactFace), c.faceMessage);
    std::string asked;
    EXPECT_EQ(TakePostedUserId(CKivCtrlView::kMsgUserRequest, &asked), c.detailsAsked);
    if (c.detailsAsked) {
      EXPECT_EQ(asked, c.userId);
    }
  }
}

// ---- The details dialog -----------------------------------------------------------------------------------------

TEST_F(DocumentsTest, EditedDetailsReachEveryRowOfTheUserWhoKeepTheirGroups) {
  SetContacts({PeerContact("li", 1), PeerContact("zhao", 1), PeerContact("li", 2)});
  // The edit starts from li's second row, so the greeting in row 0 proves that the change spread
  // to the user's other row.
  panel_->m_nCurUser = 2;
  // The steps are registered before the command is sent, because the dialog runs inside
  // SendMessage and has closed by the time that returns.
  win::UiDriver::Instance().ExpectDialog(user_info_dlg::kTemplateId,
                                         {ui::Type(user_info_dlg::kOnlineGreetingEdit, "早上好"), ui::Press(IDOK)});
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdUserInfo);
  EXPECT_EQ(panel_->GetUser(0)->strOnlineGreeting, "早上好");
  EXPECT_EQ(panel_->GetUser(2)->strOnlineGreeting, "早上好");
  EXPECT_EQ(panel_->GetUser(1)->strOnlineGreeting, "");
  // Copying the whole edited record over row 0 would give it group 2, so the group has to be left
  // out of what is shared.
  EXPECT_EQ(panel_->GetUser(0)->nGroup, 1);
  EXPECT_EQ(panel_->GetUser(2)->nGroup, 2);
}

// ---- Waiting messages and conversations -------------------------------------------------------------------------

TEST_F(DocumentsTest, OpeningAConversationShowsEveryWaitingMessageOfTheContactInOrder) {
  SetContacts({PeerContact("zhao", 1), PeerContact("li", 1)});
  // The list ends up as li, li, zhao, li. Taking li's messages must step over the foreign one and
  // go on to the end, and zhao's message must still be there afterwards.
  for (const char* text : {"一", "二"}) panel_->m_lstWaiting.AddTail(WaitingMessage("li", text));
  panel_->m_lstWaiting.AddTail(WaitingMessage("zhao", "别人的"));
  panel_->m_lstWaiting.AddTail(WaitingMessage("li", "三"));
  panel_->m_nCurUser = 1;

  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdOpenConversation);
  CZylChatView* conversation = panel_->ConversationOf("li");
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(conversation->GetChatUser(), "li");
  EXPECT_EQ(PageLineTexts(conversation->GetViewPane()), (std::vector<std::string>{"一", "二", "三"}));
  // No line may carry the class of the user's own messages, since waiting messages come from the
  // contact.
  EXPECT_EQ(conversation->GetViewPane().GetHtmlView()->GetHtmlStr().Find("class=\"mine\""), -1);
  ASSERT_EQ(panel_->m_lstWaiting.GetCount(), 1);
  EXPECT_EQ(static_cast<QQMsg*>(panel_->m_lstWaiting.GetHead())->strUserID, "zhao");
}

// A page waiting in m_strPendingHtml goes into the editor of the send pane, ready to be sent, and
// not into the page of received messages.
TEST_F(DocumentsTest, AConversationAlreadyOpenTakesThePendingPage) {
  SetContacts({PeerContact("li", 1)});
  CZylChatView* conversation = OpenConversation("li");
  ASSERT_NE(conversation, nullptr);
  panel_->m_strPendingHtml = "<p>转发</p>";
  panel_->m_nCurUser = 0;
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdOpenConversation);
  EXPECT_EQ(conversation->GetSendPane().GetEditor()->GetSrcMsg(), "<p>转发</p>");
  EXPECT_EQ(conversation->GetChatUser(), "") << "an open window keeps its binding";
  // Emptied once it is used, or the next conversation opened would be given the same page again.
  EXPECT_TRUE(panel_->m_strPendingHtml.IsEmpty());
}

TEST_F(DocumentsTest, AConversationMessageTheUserOpensIsShownInItsWindow) {
  // The message lives on the stack, so the handler may neither delete it nor keep its address. The
  // checks follow without pumping, so the message must be shown before the call returns.
  QQMsg message;
  message.strUserID = "li";
  message.strMessage = "你好";
  resource_->OnProcessSystemMessage(kSystemMessageAct | kSystemMessageOpenedByUser, murmelo::kMsgConversation, 1, "",
                                    nullptr, reinterpret_cast<WPARAM>(&message), 0);
  CZylChatView* conversation = panel_->ConversationOf("li");
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(conversation->GetChatUser(), "li");
  EXPECT_EQ(PageLineTexts(conversation->GetViewPane()), std::vector<std::string>{"你好"});
}

// The user id becomes part of a document name, so ids with a path separator and the empty id are
// turned down. Otherwise ..\li would lead to a folder above the intended one.
TEST_F(DocumentsTest, OnlyAPlainUserIdNamesAConversationDocument) {
  for (const char* userId : {"..\\li", "a\\b", ""}) {
    SCOPED_TRACE(userId);
    QQMsg message;
    message.strUserID = userId;
    message.strMessage = "你好";
    // Called for its refusal: with an id that names no document it has to return without a window
    // to write to.
    panel_->ShowInConversation(&message, 0, 1);
    EXPECT_EQ(OpenConversation(userId), nullptr);
  }
}

TEST_F(DocumentsTest, DocumentStateIsTwoOnlyForTheActiveWindowWhileTheHostIsActive) {
  // Asks afresh at each use. The answers are 0 for no open document, 1 for an open one, and 2 when
  // its window is active and the host is active too.
  const auto state = [this] {
    return panel_->GetDocumentState("li", CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension);
  };
  EXPECT_EQ(state(), 0);
  CZylChatView* conversation = OpenConversation("li");
  ASSERT_NE(conversation, nullptr);
  conversation->SetActiveWindow();
  EXPECT_EQ(state(), 1) << "the host is not active";
  zylfc::SetSystemInformation(zylfc::kSystemInfoHostActive, "1");
  EXPECT_EQ(state(), 2);
  // The conversation stays open but loses the active window to the panel, so the state falls back
  // from 2 to 1 although the host is still active.
  panel_->SetActiveWindow();
  EXPECT_EQ(state(), 1);
  panel_->CloseUserDocument("li", CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension);
  EXPECT_EQ(state(), 0);
}

// ---- Screen viewing -----------------------------------------------------------------------------------------------

TEST_F(DocumentsTest, AScreenViewRequestBindsTheUsersRowsAndARefusalAnswersIt) {
  // Declared before the peer and therefore destroyed after it, so the network object is there for
  // as long as the peer is.
  CKivNetwork network;
  PeerEndpoint peer(kContactAddress);
  ASSERT_TRUE(peer.ConnectServer(nullptr));
  // The own address has to be in place before the panel connects, so it is filled in and handed
  // over by SetMyInfo first.
  panel_->m_myInfo.strNetAddress = "10.0.0.1:4000";
  panel_->SetMyInfo(&panel_->m_myInfo);
  ASSERT_TRUE(panel_->ConnectServer(nullptr));
  SetContacts({PeerContact("li", 1), PeerContact("li", 2)});

  // A refusal with no request pending must send nothing. This shows only later, when the peer has
  // heard exactly one command after the second refusal.
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdRefuseScreenView);
  panel_->OnScreenViewRequest("li", "li@branch", kContactAddress);
  for (int row : {0, 1}) {
    EXPECT_EQ(panel_->GetUser(row)->strNetAddress, kContactAddress);
    EXPECT_EQ(panel_->GetUser(row)->strAccount, "li@branch");
  }
  const auto notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "服务人员_昵称li请求查看您当前屏幕");
  EXPECT_EQ(notices[0].firstButton, "同意");
  // The second button carries the same command that the test then sends itself, so sending it
  // stands for pressing that button.
  EXPECT_EQ(notices[0].secondCommand, CKivCtrlView::kCmdRefuseScreenView);

  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdRefuseScreenView);
  // The peer counts what it hears in an atomic filled from the network side, so the test has to
  // wait for the value instead of reading it once.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer.m_nHeard.load() == 1; })) << "nothing before the request";
  EXPECT_EQ(peer.m_lastCommand.load(), 30);
  // Called while the peer and the network object, both locals of this test, still exist.
  panel_->SetNetFrameQQToNull();
}

// ---- The relay, the marquee and mail modules, group users
// ------------------------------------------------------------

TEST_F(DocumentsTest, TheOfflineRecordQueryAsksTheRelayForTheOwnRecords) {
  // The id has 16 characters, one more than its field can hold beside the terminating NUL, so the
  // packet must carry it without the final W.
  panel_->m_myInfo.strUserID = "001001000001XYZW";
  panel_->QueryOfflineRecords();
  ASSERT_EQ(relay_->packets.size(), 1u);
  const std::vector<BYTE>& packet = relay_->packets[0];
  ASSERT_EQ(packet.size(), 464u);
  EXPECT_EQ(ReadTransmitHeader(packet).nCommand, kCmdGetOutLineInfo);
  // The 464 bytes consist of the header and a query of 444, which leaves 20 for the header. The
  // offsets below count from the start of the query.
  const std::span<const BYTE> query(packet.data() + kTransmitHeaderSize, 444);
  EXPECT_EQ(query[0], 1);
  EXPECT_EQ(ReadInt32(query, 8), 513);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&query[28])), "离线记录");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&query[44])), "001001000001XYZ") << "15 bytes and the NUL";
  // The id field runs from 44 to 59, with its NUL at 59. The 384 bytes from 60 on must be zero, so
  // stray memory in the packet would be noticed.
  std::vector<BYTE> rest(query.begin() + 60, query.end());
  EXPECT_EQ(rest, std::vector<BYTE>(rest.size(), 0));
}

// RootGroup is TRUE when the id of the first row of the group table occurs in the list sent, here
// 001G in 001G;002G. With an empty table there is no root to find, and it is FALSE.
TEST_F(DocumentsTest, AMarqueeSentByTheServerNamesWhetherTheRootGroupIsAmongTheGroups) {
  AnswerRequests({"SendZMDBySvr"});
  GROUP_INFO root;
  root.strGroupID = "001G";
  const struct {
    const char* name;
    std::vector<GROUP_INFO> groups;
    const char* rootGroup;
  } cases[] = {{"root listed", {root}, "TRUE"}, {"no group table", {}, "FALSE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied for each case, since the checks below expect exactly one request
    // and one call to the marquee module.
    sent_.clear();
    marquee_->calls.clear();
    panel_->m_groups.Replace(c.groups);
    // Ownership passes to the panel with the message and the test never frees the buffer, so the
    // handler has to release it as an array. The text needs 10 bytes with its NUL.
    auto* groups = new char[16];
    std::strcpy(groups, "001G;002G");
    // The list travels in wParam, and the 7 in lParam comes back as InfoSortID in the request.
    panel_->SendMessage(CKivCtrlView::kMsgSendMarqueeBySvr, reinterpret_cast<WPARAM>(groups), 7);
    win::PumpMessages();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], std::string("SendZMDBySvr <Business><UserID/><UserName/><RecGroup>001G;002G"
                                    "</RecGroup><InfoSortID>7</InfoSortID><RootGroup>") +
                            c.rootGroup + "</RootGroup></Business>");
    EXPECT_EQ(marquee_->calls, (std::vector<CMarqueeModuleStub::Call>{
                                   {CMarqueeModuleStub::kPublishResult, static_cast<WPARAM>(-3), 0, {}, {}}}));
  }
}

TEST_F(DocumentsTest, TheMarqueeCommandOffersTheSelectedGroup) {
  const HTREEITEM groupItem = Tree().InsertItem("营业部");
  const HTREEITEM contactItem = Tree().InsertItem("昵称li", groupItem);
  GROUP_INFO root, branch;
  branch.hItem = groupItem;
  branch.strGroupID = "002G";
  panel_->m_groups.Replace({root, branch});
  // Three commands lead to two calls: no selection shows the groups with an empty id, the group
  // item passes 002G, and the contact item, which is no group's hItem, makes no call.
  for (HTREEITEM selected : {HTREEITEM{}, groupItem, contactItem}) {
    Tree().SelectItem(selected);
    panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdMarquee);
  }
  EXPECT_EQ(marquee_->calls[0], (CMarqueeModuleStub::Call{CMarqueeModuleStub::kShowGroups, 0, 1, "", {}}));
  ASSERT_EQ(marquee_->calls.size(), 2u) << "a contact is no group";
  EXPECT_EQ(marquee_->calls[1].text, "002G");
}

TEST_F(DocumentsTest, AGroupOfCustomerManagersIsAskedWithTheirRole) {
  AnswerRequests({"QryGroupUser"});
  GROUP_INFO root, plain, managers;
  plain.strGroupID = "002G";
  managers.strGroupID = "003G";
  // Apart from the id this is the one difference between the two groups, so the 0x800 bit alone
  // brings the RoleID into the request.
  managers.nRights = 0x800;
  panel_->m_groups.Replace({root, plain, managers, GROUP_INFO{}});
  // Row 1 is the plain group, 2 the managers, 3 a group without an id, and 9 lies beyond the four
  // rows. The message returns 0 for each of them, so only the requests sent tell them apart.
  for (WPARAM group : {WPARAM{1}, WPARAM{2}, WPARAM{3}, WPARAM{9}}) {
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgQueryGroupUsers, group, 0), 0);
    win::PumpMessages();
  }
  ASSERT_EQ(sent_.size(), 2u) << "a group without id or outside the table is not asked";
  EXPECT_EQ(sent_[0].find("<RoleID>"), std::string::npos) << sent_[0];
  EXPECT_NE(sent_[1].find("<RoleID>KHJL</RoleID>"), std::string::npos) << sent_[1];
}

// ---- Recent contacts --------------------------------------------------------------------------------------------

TEST_F(DocumentsTest, ARecentContactComesFirstWithTheTimeOfNow) {
  // The fields are face, user id, name and time. The times t1 and t2 are no real times, so an
  // entry that was given a new one is easy to tell.
  panel_->m_recentContacts = {{5, "li", "李", "t1"}, {7, "zhao", "赵", "t2"}};
  // Takes one rebuild message out of the user list's queue, so a true answer also uses it up.
  const auto rebuildPosted = [this] {
    MSG posted{};
    return ::PeekMessageA(&posted, *panel_->GetUserList(), kMsgRebuildRecent, kMsgRebuildRecent, PM_REMOVE) != FALSE;
  };
  // li is already at the top, so even the new face and name passed here are ignored and the list
  // is not rebuilt.
  panel_->AddRecentContact({9, "li", "新名", ""});
  EXPECT_EQ(panel_->m_recentContacts[0].strTime, "t1") << "already first: nothing changes";
  EXPECT_FALSE(rebuildPosted());

  // zhao moves up from second place, taking the new face and name, and wang then enters in front.
  // The list grows to three and not four, because the old entry of zhao is not kept.
  panel_->AddRecentContact({8, "zhao", "老赵", ""});
  panel_->AddRecentContact({3, "wang", "王", ""});
  const std::vector<std::string> order = {panel_->m_recentContacts[0].strUserID.GetString(),
                                          panel_->m_recentContacts[1].strUserID.GetString(),
                                          panel_->m_recentContacts[2].strUserID.GetString()};
  EXPECT_EQ(order, (std::vector<std::string>{"wang", "zhao", "li"}));
  EXPECT_EQ(panel_->m_recentContacts[1].strName, "老赵");
  EXPECT_EQ(panel_->m_recentContacts[1].nFace, 8);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CString time;
  // The entry was passed with an empty time, so this text can only have been filled in by
  // AddRecentContact.
  time.Format("%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  EXPECT_EQ(panel_->m_recentContacts[1].strTime, time);
  EXPECT_TRUE(rebuildPosted());
}

// ---- Cleaning a contact's files -------------------------------------------------------------------------------------

TEST_F(DocumentsTest, CleaningDeletesTheChosenFilesOfTheContact) {
  // The panel is given the Windows form of the folder, while the paths below name the same place
  // under the test's root. The two have to be changed together.
  resource_->m_strUserSetPath = "C:\\ZylQor\\users\\000001\\me\\ChatSet\\";
  const fs::path settings = root_ / "c/zylqor/users/000001/me/ChatSet";
  const fs::path screenshots = settings / "temp";
  const fs::path received = settings / "Orvik" / "li" / u8"接收的文件";
  SetContacts({PeerContact("li", 1)});
  panel_->m_nCurUser = 0;
  constexpr std::time_t kDay = 24 * 60 * 60;
  const struct {
    const char* name;
    // Both boxes must start out ticked, since the cases that want one kind of file untick the
    // other and the last case unticks none.
    std::vector<win::UiStep> steps;
    std::time_t fileAge;  // seconds before the dialog's now
    bool screenshotsLeft;
    bool receivedLeft;
  } cases[] = {
      {"cancelled", {ui::Press(IDCANCEL)}, kDay, true, true},
      {"screenshots", {ui::Uncheck(CDelUserFileDlg::kReceivedFilesCheck), ui::Press(IDOK)}, kDay, false, true},
      {"received files", {ui::Uncheck(CDelUserFileDlg::kScreenshotsCheck), ui::Press(IDOK)}, kDay, true, false},
      {"newer than the range", {ui::Press(IDOK)}, -2 * kDay, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The age is subtracted from the dialog's clock, so the -2 days of the last case give a file
    // dated two days ahead, past the end of the range. The conversion to file_clock is what
    // last_write_time needs.
    const auto stamp = std::chrono::file_clock::from_sys(
        std::chrono::system_clock::from_time_t(win::CurrentClock().TimeOfDay() - c.fileAge));
    // The files are written again for each case because the one before may have deleted them.
    for (const fs::path& folder : {screenshots, received}) {
      fs::create_directories(folder);
      std::ofstream(folder / "a.bmp") << "x";
      fs::last_write_time(folder / "a.bmp", stamp);
    }
    win::UiDriver::Instance().ExpectDialog(CDelUserFileDlg::kTemplateId, c.steps);
    panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdCleanFiles);
    EXPECT_EQ(fs::exists(screenshots / "a.bmp"), c.screenshotsLeft);
    EXPECT_EQ(fs::exists(received / "a.bmp"), c.receivedLeft);
  }
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
}

}  // namespace
