// The main panel as the host makes it: its tabs, tool bar and editor, its menus, its own status and the
// requests it queues, the messages other windows send it, and what it tells the relay.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "conversation/ConversationClasses.h"
#include "core/ResourceData.h"
#include "core/ResourceIds.h"
#include "core/SystemMessages.h"
#include "panel/ZylWndQorQQStatus.h"
#include "panel_test_support.h"
#include "session_test_support.h"
#include "ticklon/ZuZavuNode.h"
#include "views/LinkManView.h"
#include "win/copydata.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/path.h"
#include "win/profile.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylToolBar.h"

namespace {

using win::UiDriver;
using win::UiKind;

// The items of the last pop-up menu shown: "<id> <text>", "-" for a separator; empty when none was shown.
std::vector<std::string> LastMenu() {
  // The records keep the menus of earlier steps, so this can give back an old one. A test that may
  // see no menu must compare MenuCount before and after first.
  const std::vector<win::UiRecord> menus = UiDriver::Instance().Records(UiKind::Menu);
  std::vector<std::string> items;
  if (menus.empty()) return items;
  for (const win::MenuItemShown& item : menus.back().items)
    items.push_back(item.separator ? "-" : std::to_string(item.id) + " " + item.text);
  return items;
}

// ---- Creation --------------------------------------------------------------------------------------------------

TEST_F(PanelTest, CreationMakesTheTabsTheToolBarAndTheEditor) {
  EXPECT_FALSE(panel_->GetStyle() & WS_BORDER);
  const struct {
    int id;
    CRuntimeClass* runtimeClass;
    const char* title;
  } tabs[] = {{CKivCtrlView::kUserListTab, RUNTIME_CLASS(CLinkManView), "联系人名单"},
              {CKivCtrlView::kReceiveTab, RUNTIME_CLASS(CZylWndFileDataList), "接收"},
              {CKivCtrlView::kSendTab, RUNTIME_CLASS(CZylWndFileDataList), "发送"}};
  EXPECT_EQ(panel_->GetArchivesWndsCount(), 3);
  for (const auto& tab : tabs) {
    CWnd* window = panel_->GetArchivesWnd(tab.id);
    ASSERT_NE(window, nullptr) << tab.title;
    EXPECT_TRUE(window->IsKindOf(tab.runtimeClass)) << tab.title;
    char title[64] = {};
    window->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, tab.title);
  }
  EXPECT_EQ(panel_->GetActiveArchivesWnd(), panel_->GetUserList());
  EXPECT_FALSE(panel_->GetUserList()->GetStyle() & WS_BORDER);

  CZylToolBar* bar = panel_->GetZylToolBar("Kiv工具条");
  ASSERT_NE(bar, nullptr);
  for (UINT id : murmelo::kToolBarButtons) EXPECT_EQ(bar->IsButtonVisible(id), id == CKivCtrlView::kCmdMail) << id;
  EXPECT_EQ(bar->GetButtonText(CKivCtrlView::kCmdMail), "邮箱");
  EXPECT_EQ(bar->GetButtonTip(CKivCtrlView::kCmdMail), "转到电子邮箱");
  EXPECT_FALSE(bar->IsButtonEnabled(3539));

  // The editor is made with the panel but stays hidden until it is used, so the editor tests below
  // can find it by its id during set-up. 64 is the most a user can type into it.
  auto* editor = static_cast<CEdit*>(panel_->GetDlgItem(CKivCtrlView::kInfoEditorId));
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->IsWindowVisible());
  EXPECT_EQ(editor->GetLimitText(), 64u);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendOffline);
}

TEST_F(PanelTest, TimerPushesPendingPacketsEveryMinute) {
  // One millisecond short of the period nothing may be due; the next millisecond completes it. The
  // WM_TIMER message carries the timer's id in wParam.
  clock_->Advance(CKivCtrlView::kSendPacketsMs - 1);
  EXPECT_FALSE(TakePosted(*panel_, WM_TIMER));
  clock_->Advance(1);
  MSG timer{};
  ASSERT_TRUE(::PeekMessageA(&timer, *panel_, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(timer.wParam, CKivCtrlView::kTimerSendPackets);
}

TEST_F(PanelTest, ShowsTheGroupButtonOnlyOnTheGroupArchive) {
  CZylToolBar* bar = panel_->GetZylToolBar("Kiv工具条");
  // Creation makes no group archive, so the test adds one; going back to the user list has to hide
  // the button again.
  ASSERT_NE(panel_->AddArchivesWnd("组", "组", 0, CKivCtrlView::kGroupArchive, nullptr, 0), nullptr);
  panel_->ShowArchivesWnd(CKivCtrlView::kGroupArchive, 1);
  EXPECT_TRUE(bar->IsButtonVisible(CKivCtrlView::kCmdAddToGroup));
  panel_->ShowArchivesWnd(CKivCtrlView::kUserListTab, 1);
  EXPECT_FALSE(bar->IsButtonVisible(CKivCtrlView::kCmdAddToGroup));
}

// ---- Relay ------------------------------------------------------------------------------------------------------

TEST_F(PanelTest, DestroyingThePanelTellsTheRelayToClose) {
  // Shutdown destroys the panel, so panel_ must not be used from here on. The length 25 is the 20
  // bytes of the header, two bytes for each of the two characters, and the NUL.
  host_.Shutdown();
  ASSERT_EQ(relay_->packets.size(), 1u);
  const std::vector<BYTE>& packet = relay_->packets.front();
  const TransmitPacketHeader header = ReadTransmitHeader(packet);
  EXPECT_EQ(header.nCommand, TransmitCommand::kCmdClose);
  EXPECT_EQ(header.bUrgent, 1);
  EXPECT_EQ(header.nTotalLength, 25);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.data()) + kTransmitHeaderSize), "关闭");
}

TEST_F(PanelTest, RelayAnswersAreCopiedAndPostedUnlessEmpty) {
  char answer[] = "answer";
  // 7 is six letters and the NUL. An answer of length 0 has no text at all, so nothing may be
  // posted for it.
  for (DWORD length : {0u, 7u}) {
    COPYDATASTRUCT data{0, length, length ? answer : nullptr};
    panel_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    MSG posted{};
    // PM_NOREMOVE leaves the message in the queue: the copy it points to is freed by the handler,
    // which needs the message to be dispatched below.
    const bool queued =
        ::PeekMessageA(&posted, *panel_, CKivCtrlView::kMsgRelayAnswer, CKivCtrlView::kMsgRelayAnswer, PM_NOREMOVE);
    EXPECT_EQ(queued, length > 0) << length;
    if (!queued) continue;
    EXPECT_EQ(posted.lParam, 7);
    // Data of WM_COPYDATA is valid only until the call returns, so the posted message must point
    // to a copy and not to the sender's buffer.
    EXPECT_NE(reinterpret_cast<char*>(posted.wParam), answer);
    EXPECT_STREQ(reinterpret_cast<char*>(posted.wParam), "answer");
    win::PumpMessages();  // the handler frees the copy
  }
}

// An answer that arrives just before the panel goes is freed with it (the leak checker sees the copy otherwise).
TEST_F(PanelTest, ARelayAnswerStillQueuedWhenThePanelGoesIsFreed) {
  char answer[] = "answer";
  COPYDATASTRUCT data{0, sizeof answer, answer};
  panel_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  MSG posted{};
  // Proves that the answer is still waiting; nothing is pumped before Shutdown, so the test does
  // not give the handler a chance to free it.
  ASSERT_TRUE(
      ::PeekMessageA(&posted, *panel_, CKivCtrlView::kMsgRelayAnswer, CKivCtrlView::kMsgRelayAnswer, PM_NOREMOVE));
  host_.Shutdown();
}

// ---- Menus -------------------------------------------------------------------------------------------------------

TEST_F(PanelTest, TabStripMenuTogglesOnlineUsersOnly) {
  RECT tab{};
  ASSERT_TRUE(panel_->GetArchivesTabRect(CKivCtrlView::kUserListTab, &tab));
  const POINT onStrip{tab.left + 4, tab.top + 4};
  // The order of the pairs matters: the menu offers the opposite of the present setting, so the
  // first pass turns the filter on and the second finds it on and turns it off.
  for (const auto& [shown, online] : {std::pair{"只显示在线用户", "1"}, std::pair{"显示全部用户", "0"}}) {
    // The choice has to be registered before the click, because the menu is shown, answered and
    // gone while the click is being handled.
    UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CKivCtrlView::kCmdOnlineOnly));
    ASSERT_TRUE(win::ClickAt(*panel_, onStrip, win::MouseButton::Right));
    EXPECT_EQ(LastMenu(), (std::vector<std::string>{"3063 添加组", std::string("42987 ") + shown}));
    EXPECT_EQ(ProfileText("MyConfigInfo", "DisplayOnline"), online);
    EXPECT_EQ(panel_->m_bOnlineOnly, online[0] - '0');
  }
}

TEST_F(PanelTest, UserMenuDependsOnTheEntry) {
  SetContacts({ContactRow("u0"), ContactRow("u1"), ContactRow("u2")});
  const std::vector<std::string> kContactMenu = {"3489 发送即时消息", "3508 发送电子邮件", "-", "3493 用户资料",
                                                 "42868 清理个人文件"};
  const std::vector<std::string> kNoServerMenu = {"3489 聊天历史", "-", "3493 用户资料", "42868 清理个人文件"};
  const std::vector<std::string> kChatUsersMenu = {"42908 召开会议", "-", "3061 大图标", "3059 小图标",
                                                   "3538 添加", "42894 修改", "42893 删除"};
  const struct {
    const char* name;
    int index;
    BYTE noServer;
    std::vector<std::string> menu;  // empty: none shown
    int currentUser;
  } cases[] = {
      {"contact", 1, 0, kContactMenu, 1},
      {"contact without server", 2, 1, kNoServerMenu, 2},
      {"past the contacts", 3, 0, kChatUsersMenu, 3},
      {"another entry", CKivCtrlView::kFirstOtherEntry, 0, kChatUsersMenu, CKivCtrlView::kFirstOtherEntry},
      {"negative", -5, 0, {}, 7},
      {"server group, nothing selected", static_cast<int>(kServerGroupItem), 0, {}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 stands for an earlier choice: where no menu is shown it must survive, otherwise the index
    // replaces it.
    panel_->m_nCurUser = 7;
    panel_->m_bNoServer = c.noServer;
    const std::size_t before = MenuCount();
    panel_->PopupUserMenu(c.index, 0);
    EXPECT_EQ(MenuCount(), before + (c.menu.empty() ? 0 : 1));
    if (!c.menu.empty()) {
      EXPECT_EQ(LastMenu(), c.menu);
    }
    EXPECT_EQ(panel_->m_nCurUser, c.currentUser);
  }
}

TEST_F(PanelTest, ChatUsersMenuCommandsChooseTheIconSize) {
  // Large comes first, so that the small-icon command has a 1 to turn back into 0.
  for (const auto& [command, large] : {std::pair{CKivCtrlView::kCmdLargeIcons, 1}, {CKivCtrlView::kCmdSmallIcons, 0}}) {
    UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(command));
    panel_->PopupUserMenu(CKivCtrlView::kFirstOtherEntry, 0);
    win::PumpMessages();
    EXPECT_EQ(panel_->m_bLargeIcons, large);
  }
}

TEST_F(PanelTest, ServerGroupMenuOffersMarqueesForMarqueeGroups) {
  CBaseTreeView* tree = panel_->GetUserList()->GetContactTree();
  ASSERT_NE(tree, nullptr);
  CTreeCtrl& control = tree->GetTreeCtrl();
  const HTREEITEM plain = control.InsertItem("普通组");
  const HTREEITEM marquee = control.InsertItem("走马灯组");
  // The panel matches the selected tree item to a group by hItem. The root stands at position 0
  // without an item here, and only the group with the marquee right gets a menu.
  GROUP_INFO root, plainGroup, marqueeGroup;
  plainGroup.hItem = plain;
  marqueeGroup.hItem = marquee;
  marqueeGroup.nRights = kGroupRightMarquee;
  panel_->m_groups.Replace({root, plainGroup, marqueeGroup});
  for (const auto& [item, shown] : {std::pair{plain, false}, std::pair{marquee, true}}) {
    control.SelectItem(item);
    const std::size_t before = MenuCount();
    panel_->PopupUserMenu(static_cast<int>(kServerGroupItem), 0);
    ASSERT_EQ(MenuCount(), before + (shown ? 1 : 0));
    if (shown) {
      EXPECT_EQ(LastMenu(), std::vector<std::string>{"3566 发送走马灯"});
    }
  }
}

// ---- Commands -------------------------------------------------------------------------------------------------

TEST_F(PanelTest, MailButtonShowsTheMailModule) {
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdMail);
  EXPECT_EQ(mail_->calls, (std::vector<CMailModuleStub::Call>{{CMailModuleStub::kShowNewMail, 1, 0}}));
}

// ---- Own status ----------------------------------------------------------------------------------------------

TEST_F(PanelTest, ApplyStatusShowsTheIconAndTellsTheServerOnlyWhenConnected) {
  // Answers this request so that the queue moves on; sent_ collects each request as its name, a
  // blank and the XML.
  AnswerRequests({"ModLoginStatus"});
  panel_->m_myInfo.strUserID = "10001";
  const struct {
    int status;
    const char* netAddress;
    UINT bitmap;
    std::vector<std::string> sent;
  } cases[] = {
      {kFriendAway, "", 3103, {}},
      {kFriendOnline, "10.0.0.5:4000", 3099,
       {"ModLoginStatus <Business><User><UserID>10001</UserID><LoginStatus>Online</LoginStatus></User></Business>"}},
      {kFriendHidden, "10.0.0.5:4000", 3096,
       {"ModLoginStatus <Business><User><UserID>10001</UserID><LoginStatus>Hidden</LoginStatus></User></Business>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    sent_.clear();
    panel_->m_myInfo.nStatus = c.status;
    // Without an address the panel counts as not connected: the icon still follows the status, but
    // nothing is sent.
    panel_->m_myInfo.strNetAddress = c.netAddress;
    panel_->ApplyStatus(1);
    win::PumpMessages();
    EXPECT_EQ(sent_, c.sent);
    EXPECT_EQ(CentreOfIcon(resource_->m_pStatusWnd->GetIcon()), CentreOf(win::PlaceholderPicture(c.bitmap, 16, 16)));
  }
  sent_.clear();
  // The address of the last case is still set, so here only the argument 0 keeps the status from
  // being sent.
  panel_->ApplyStatus(0);
  EXPECT_EQ(sent_, std::vector<std::string>{});
}

TEST_F(PanelTest, QueuedStatusRequestsAreSentOneAfterTheOther) {
  AnswerRequests({"ModLoginStatus"});
  panel_->m_myInfo.strNetAddress = "10.0.0.5:4000";
  panel_->ApplyStatus(1);
  panel_->ApplyStatus(1);
  // The second request waits until the first has its answer, which the panel gets only when
  // messages are pumped.
  EXPECT_EQ(sent_.size(), 1u);
  win::PumpMessages();
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(panel_->m_requests.GetCount(), 0);
}

TEST_F(PanelTest, GoingOnline) {
  AnswerRequests({"ModLoginStatus"});
  const struct {
    const char* name;
    int status;
    const char* account;
    bool goesOnline;
  } cases[] = {{"offline with an account", kFriendOffline, "li@zylmar", true},
               {"already online", kFriendOnline, "li@zylmar", false},
               {"no account", kFriendAway, "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    panel_->m_myInfo.nStatus = c.status;
    panel_->m_myInfo.strAccount = c.account;
    panel_->m_myInfo.strNetAddress = "10.0.0.5:4000";
    // 9 is a mark: going online sets the cursor back to 0, and a command that is refused must
    // leave it alone.
    panel_->m_nStatusCursor = 9;
    panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdGoOnline);
    win::PumpMessages();
    EXPECT_EQ(panel_->m_myInfo.nStatus, c.goesOnline ? kFriendOnline : c.status);
    EXPECT_EQ(panel_->m_nStatusCursor, c.goesOnline ? 0 : 9);
    EXPECT_EQ(sent_.size(), c.goesOnline ? 1u : 0u);
    // The timer of the status notices is the sign that going online took its full course; it must
    // not run after a command that changed nothing.
    clock_->Advance(CKivCtrlView::kStatusNoticesMs);
    MSG timer{};
    const bool ticked = ::PeekMessageA(&timer, *panel_, WM_TIMER, WM_TIMER, PM_REMOVE) &&
                        timer.wParam == CKivCtrlView::kTimerStatusNotices;
    EXPECT_EQ(ticked, c.goesOnline);
    // Stops the timer, or the next case would see it tick without having started it.
    panel_->KillTimer(CKivCtrlView::kTimerStatusNotices);
  }
}

TEST_F(PanelTest, AppLoginIsQueuedWithTheApplicationId) {
  AnswerRequests({"AppSystem!Login"});
  // 70 characters go in and 62 come out in the request: longer ids are cut.
  zylfc::SetApplicationString(kApplicationStringAppId, std::string(70, 'A'));
  panel_->SendMessage(CKivCtrlView::kMsgAppLogin, 0, 5);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_.front(), "AppSystem!Login <Business><AppSystem><AppID>" + std::string(62, 'A') +
                               "</AppID></AppSystem></Business>");
  // The string is set outside the panel and may outlast it, so it is emptied for the tests that
  // follow.
  zylfc::SetApplicationString(kApplicationStringAppId, "");
}

// wParam 0 means that the request failed and 1 that it was sent. A notice needs both a failure and
// a record that asks for one; the other two cases each lack one of them.
TEST_F(PanelTest, FailedRequestsAreNoticedOnlyWhenTheyAskForIt) {
  CZuZavuNode record;
  record.SetErrorPrefix("用户信息获取失败");
  record.SetFailureText("连接断开");
  const struct {
    WPARAM sent;
    BOOL notice;
    bool noticed;
  } cases[] = {{0, TRUE, true}, {0, FALSE, false}, {1, TRUE, false}};
  for (const auto& c : cases) {
    panel_->m_lstNotices.clear();
    record.m_bNotice = c.notice;
    EXPECT_EQ(panel_->SendMessage(kMsgRequestNotify, c.sent, reinterpret_cast<LPARAM>(&record)), 1);
    EXPECT_EQ(panel_->m_lstNotices.size(), c.noticed ? 1u : 0u);
  }
  // A message without a record is answered as well and must not be read through the null pointer.
  EXPECT_EQ(panel_->SendMessage(kMsgRequestNotify, 0, 0), 1);
}

// The server refuses every request (no handler answers): only the user-details query of 0x3419 says so.
TEST_F(PanelTest, RefusedBackgroundQueriesShowNothing) {
  panel_->m_strRootSortID = "S01";
  const struct {
    const char* name;
    std::function<void()> queue;
    bool noticed;
  } cases[] = {
      {"group tree", [&] { panel_->RequestGroupTree(0); }, false},
      {"group users", [&] { panel_->QueryGroupUsers("G1", "", panel_->m_hWnd, 0, 1); }, false},
      {"online users of a group", [&] { panel_->QueryGroupUsers("G1", "", panel_->m_hWnd, 1, 1); }, false},
      {"root categories",
       [] { CZylDataChannelCtrl::GetResourceData("Murmelo", murmelo::kDataRootCategories, 0, 0, nullptr, 0, nullptr); },
       false},
      {"user details", [&] { panel_->QueueUserQuery(1, panel_->m_hWnd, 1, "User!Get", "u1", "用户信息获取失败", "Kiv提示"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->m_lstNotices.clear();
    // The outcome is checked without pumping messages, so the refusal has to be handled within the
    // call itself.
    c.queue();
    EXPECT_EQ(panel_->m_lstNotices.size(), c.noticed ? 1u : 0u);
  }
}

// ---- Opening contacts ------------------------------------------------------------------------------------------

TEST_F(PanelTest, ActivatingAContactOpensItsConversation) {
  AnswerRequests({"OnlineUser!Get"});
  // Row 0 has an address and row 1 has none, so only row 1 makes the panel ask the server, and
  // only while there is one.
  SetContacts({ContactRow("u0", 1, "10.0.0.1:4000"), ContactRow("u1", 1)});
  panel_->m_myInfo.strNetAddress = "10.0.0.5:4000";
  const struct {
    const char* name;
    int index;
    BYTE noServer;
    bool opens;
    std::vector<std::string> sent;
  } cases[] = {
      {"address known", 0, 0, true, {}},
      {"address asked for", 1, 0, true,
       {"OnlineUser!Get <Business><OnlineUser><OnlineUserID>u1</OnlineUserID></OnlineUser></Business>"}},
      {"no server", 1, 1, true, {}},
      {"other entry", CKivCtrlView::kFirstOtherEntry, 0, false, {}},
      {"negative", -1, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    panel_->m_nCurUser = 7;
    panel_->m_bNoServer = c.noServer;
    panel_->ActivateUser(c.index);
    EXPECT_EQ(TakePosted(*panel_, CKivCtrlView::kMsgOpenCurrentUser), c.opens);
    // Only a negative index leaves the current user as it was; an entry that is no contact becomes
    // current although no conversation opens.
    EXPECT_EQ(panel_->m_nCurUser, c.index >= 0 ? c.index : 7);
    win::PumpMessages();
    EXPECT_EQ(sent_, c.sent);
  }
}

TEST_F(PanelTest, AWaitingConversationMessageIsOpenedInstead) {
  SetContacts({ContactRow("1001")});
  auto* message = new QQMsg;
  message->strUserID = "1001";
  // The message number 1001 has to agree with the user id "1001", for the number is what ties a
  // waiting message to its contact.
  ASSERT_TRUE(CZylResource::SetSystemMessage(murmelo::kMsgConversation, 1001, "", nullptr,
                                             reinterpret_cast<WPARAM>(message), 0, 1, ""));
  panel_->ActivateUser(0);
  EXPECT_FALSE(TakePosted(*panel_, CKivCtrlView::kMsgOpenCurrentUser));
  EXPECT_EQ(panel_->m_nCurUser, 0);
  panel_->ActivateUser(0);  // nothing waits any more
  EXPECT_TRUE(TakePosted(*panel_, CKivCtrlView::kMsgOpenCurrentUser));
}

TEST_F(PanelTest, RestoreClickOpensTheOldestWaitingConversationOrShowsThePanel) {
  SetContacts({ContactRow("u0"), ContactRow("u1")});
  panel_->ShowWindow(SW_HIDE);
  panel_->SendMessage(CKivCtrlView::kMsgStatusClick, CKivCtrlView::kClickRestore);
  EXPECT_TRUE(panel_->IsWindowVisible());
  EXPECT_EQ(zylfc::ActiveZylViewId(), CKivCtrlView::kViewId);
  // u1 goes in first, which makes it the oldest although it is row 1: taking the lowest row or the
  // newest message instead would give 0.
  for (const char* userId : {"u1", "u0"}) {
    auto* message = new QQMsg;
    message->strUserID = userId;
    panel_->m_lstWaiting.AddTail(message);
  }
  panel_->SendMessage(CKivCtrlView::kMsgStatusClick, CKivCtrlView::kClickRestore);
  EXPECT_EQ(panel_->m_nCurUser, 1);
  EXPECT_TRUE(TakePosted(*panel_, CKivCtrlView::kMsgOpenCurrentUser));
}

// ---- Messages of other windows ----------------------------------------------------------------------------------

char* UserIdArray(const char* userId) {
  // The array must come from new[], as the panel takes it over with the message and frees it; a
  // literal or a local buffer won't do.
  char* array = new char[std::strlen(userId) + 1];
  std::strcpy(array, userId);
  return array;
}

// The sender's text is freed in every case (the leak checker sees one that is not).
TEST_F(PanelTest, UserRequestsAskForDetailsOrAddAFriend) {
  AnswerRequests({"User!Get", "AddFriend"});
  SetContacts({ContactRow("u0", 2)});
  // Job 7 is unknown: nothing is sent, yet the answer is 1. The friend request is filled from the
  // contact's own row, hence the group 2 and the nickname.
  const struct {
    WPARAM job;
    std::vector<std::string> sent;
  } cases[] = {
      {CKivCtrlView::kUserRequestDetails, {"User!Get <Business><User><UserID>u0</UserID></User></Business>"}},
      {CKivCtrlView::kUserRequestAddFriend,
       {"AddFriend <Business><User><UserID>u0</UserID></User><Friend><FriendID>u0</FriendID><QorAccount/>"
        "<Nickname>昵称u0</Nickname><Face>0</Face><FriendGroup>2</FriendGroup></Friend></Business>"}},
      {7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    sent_.clear();
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgUserRequest, c.job, reinterpret_cast<LPARAM>(UserIdArray("u0"))), 1);
    win::PumpMessages();
    EXPECT_EQ(sent_, c.sent);
  }
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgUserRequest, CKivCtrlView::kUserRequestDetails, 0), 1);
}

TEST_F(PanelTest, ContactFaceIsSetForRowsOfTheTable) {
  SetContacts({ContactRow("u0"), ContactRow("u1")});
  panel_->SendMessage(CKivCtrlView::kMsgSetContactFace, 1, 42);
  // 2 is one past the last row, -1 becomes the largest WPARAM, and (1 << 32) + 1 would turn into
  // row 1 if it were cut to 32 bits. The 42 set before must survive all three.
  for (WPARAM outside : {WPARAM{2}, static_cast<WPARAM>(-1), (WPARAM{1} << 32) + 1})
    panel_->SendMessage(CKivCtrlView::kMsgSetContactFace, outside, 99);
  EXPECT_EQ(panel_->GetUser(0)->nFace, 0);
  EXPECT_EQ(panel_->GetUser(1)->nFace, 42);
}

// ---- The user tree -----------------------------------------------------------------------------------------------

TEST_F(PanelTest, RefreshUserRedrawsEveryTreeItemOfTheUser) {
  CBaseTreeView* tree = panel_->GetUserList()->GetContactTree();
  ASSERT_NE(tree, nullptr);
  CTreeCtrl& control = tree->GetTreeCtrl();
  const HTREEITEM first = control.InsertItem("组一");
  const HTREEITEM second = control.InsertItem("组二");
  GROUP_INFO root, groupOne, groupTwo;
  groupOne.hItem = first;
  groupTwo.hItem = second;
  // A contact's group number is a position in this list: 1 is groupOne and 2 is groupTwo, with the
  // root at 0. A group in the wrong place would have its contacts' items looked for under another
  // one.
  panel_->m_groups.Replace({root, groupOne, groupTwo});
  FRIEND_INFO online = ContactRow("li", 1, "10.0.0.1:4000");
  online.nStatus = kFriendOnline;
  online.nFace = 4;
  SetContacts({online, ContactRow("zhao", 1), ContactRow("li", 2)});
  const HTREEITEM items[] = {control.InsertItem("旧", first), control.InsertItem("旧", first),
                             control.InsertItem("旧", second)};
  // The item data holds the row of the contact, which is how a tree item is tied to its user.
  for (int row = 0; row < 3; ++row) control.SetItemData(items[row], static_cast<DWORD_PTR>(row));

  panel_->RefreshUser("li", 0);
  // li stands in two groups and both items change, each from its own row: the online one has face
  // 4 and image 4 + 2 = 6, the other face 0 and image 85 + 2 = 87. zhao keeps the old text.
  const struct {
    const char* text;
    int image;
  } expected[] = {{"昵称li （在线）", 4 + 2}, {"旧", 0}, {"昵称li", 85 + 2}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(control.GetItemText(items[row]), expected[row].text);
    int image = -1, selected = -1;
    control.GetItemImage(items[row], image, selected);
    if (expected[row].image) {
      EXPECT_EQ(std::pair(image, selected), std::pair(expected[row].image, expected[row].image));
    }
  }
  // Each refreshed group is sorted again.
  for (HTREEITEM group : {first, second}) {
    MSG sort{};
    ASSERT_TRUE(::PeekMessageA(&sort, *tree, kMsgSortChildren, kMsgSortChildren, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(sort.wParam), group);
  }
}

TEST_F(PanelTest, RefreshUserNeedsTheGroupsAndTheItems) {
  CTreeCtrl& control = panel_->GetUserList()->GetContactTree()->GetTreeCtrl();
  const HTREEITEM group = control.InsertItem("组");
  const HTREEITEM item = control.InsertItem("旧", group);
  control.SetItemData(item, 0);
  SetContacts({ContactRow("li", 1)});
  GROUP_INFO root, shown;
  shown.hItem = group;
  // The contact is in group 1. The first list has a single entry, so position 1 does not exist;
  // the second has it, but without a tree item. Both must leave the text alone.
  for (const auto& groups : {std::vector<GROUP_INFO>{shown}, std::vector<GROUP_INFO>{root, GROUP_INFO{}}}) {
    panel_->m_groups.Replace(groups);
    panel_->RefreshUser("li", 0);
    EXPECT_EQ(control.GetItemText(item), "旧");
  }
}

// ---- The personal-information editor ------------------------------------------------------------------------------

class PanelEditorTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    editor_ = static_cast<CEdit*>(panel_->GetDlgItem(CKivCtrlView::kInfoEditorId));
    ASSERT_NE(editor_, nullptr);
    // A known old text, so that each test can tell an edit that was taken from one that was
    // dropped.
    panel_->m_strMyInfo = "旧的信息";
  }
  // Leaves the editor as it is while a user types: filled, visible and with the focus. The key
  // presses and the loss of the focus that follow work from this state.
  void Open(const char* text) {
    editor_->SetWindowText(text);
    editor_->ShowWindow(SW_SHOW);
    editor_->SetFocus();
  }

  CEdit* editor_ = nullptr;
};

TEST_F(PanelEditorTest, EnterTakesTheTextEscapeDropsIt) {
  Open("新的信息");
  // Escape comes first, while the stored text is still the old one; after Enter the two outcomes
  // could not be told apart. Only the editor closes, the panel stays.
  ASSERT_TRUE(win::PressKey(*editor_, VK_ESCAPE));
  EXPECT_FALSE(editor_->IsWindowVisible());
  EXPECT_EQ(panel_->m_strMyInfo, "旧的信息");
  EXPECT_TRUE(panel_->IsWindowVisible());

  Open("新的信息");
  ASSERT_TRUE(win::PressKey(*editor_, VK_RETURN));
  EXPECT_FALSE(editor_->IsWindowVisible());
  EXPECT_EQ(panel_->m_strMyInfo, "新的信息");
  EXPECT_EQ(ProfileText("MyConfigInfo", "MySetInfo"), "新的信息");
}

TEST_F(PanelEditorTest, SettingsThatCannotBeWrittenAreTold) {
  std::filesystem::remove(win::MapPath(kConfigFile));
  // Puts a folder that is not empty in the place of the settings file, so that it can be neither
  // opened for writing nor simply replaced.
  std::filesystem::create_directories(std::filesystem::path(win::MapPath(kConfigFile)) / "in the way");
  zylfc::ClearNotices();
  Open("新的信息");
  ASSERT_TRUE(win::PressKey(*editor_, VK_RETURN));
  RECT tab{};
  ASSERT_TRUE(panel_->GetArchivesTabRect(CKivCtrlView::kUserListTab, &tab));
  UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CKivCtrlView::kCmdOnlineOnly));
  ASSERT_TRUE(win::ClickAt(*panel_, POINT{tab.left + 4, tab.top + 4}, win::MouseButton::Right));

  std::vector<std::string> told;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) told.push_back(notice.text);
  // One notice for each setting that failed, in the order of the actions: first the text, then the
  // online filter.
  EXPECT_EQ(told, (std::vector<std::string>{"Kiv提示：\n个人说明保存失败!", "Kiv提示：\n显示设置保存失败!"}));
}

// The prompt that invites the user to type is not information: taking it unchanged stores an empty
// text, both in the panel and in the settings.
TEST_F(PanelEditorTest, ThePlaceholderStoresNoInformation) {
  Open("<单击此处，键入个人信息>");
  ASSERT_TRUE(win::PressKey(*editor_, VK_RETURN));
  EXPECT_EQ(panel_->m_strMyInfo, "");
  EXPECT_EQ(ProfileText("MyConfigInfo", "MySetInfo"), "");
}

TEST_F(PanelEditorTest, LosingTheFocusTakesTheText) {
  Open("别处");
  panel_->SetFocus();
  // WM_NULL does nothing itself; it only gives the pump a message to handle.
  panel_->PostMessage(WM_NULL);
  win::PumpMessages();
  EXPECT_FALSE(editor_->IsWindowVisible());
  EXPECT_EQ(panel_->m_strMyInfo, "别处");
}

TEST_F(PanelEditorTest, EscapeOutsideTheEditorHidesThePanelThroughTheHost) {
  // The panel must be the view the host shows before Escape can take that away; the last lines
  // then show that the window was hidden, not destroyed.
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(CKivCtrlView::kViewId));
  ASSERT_TRUE(zylfc::HostShowsView(CKivCtrlView::kViewId));
  ASSERT_TRUE(win::PressKey(*panel_, VK_ESCAPE));
  CWnd* view = CZylDataChannelCtrl::GetZylView(CKivCtrlView::kViewId);
  ASSERT_EQ(view, panel_);
  EXPECT_FALSE(view->IsWindowVisible()) << "the host's view 3001 is hidden";
  EXPECT_FALSE(zylfc::HostShowsView(CKivCtrlView::kViewId)) << "by the host, which no longer shows it";
  EXPECT_EQ(panel_->m_strMyInfo, "旧的信息");
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(CKivCtrlView::kViewId));
  EXPECT_TRUE(panel_->IsWindowVisible()) << "and the host shows it again";
}

}  // namespace
