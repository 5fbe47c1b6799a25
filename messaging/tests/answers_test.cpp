// The panel as reply window: the dispatch of queued answers, the relay's answers, the timers and the two cycles
// over the contact table, and the user document's closing with the sign-off.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "answers_test_support.h"
#include "conversation/SendOverDlg.h"
#include "files/TransferRows.h"
#include "panel/GroupTreeSupport.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "views/BaseListView.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQQRecords.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/FileSizeLimit.h"

namespace {

// ---- Answer dispatch ---------------------------------------------------------------------------------------------

TEST_F(AnswersTest, EveryAnswerMovesTheQueueAndOnlySucceededOnesAreRead) {
  // One body serves all four cases, so only the name and the success of an answer can decide
  // whether it is read.
  const char* users = "<Answer><Users><User><UserID>u1</UserID></User></Users></Answer>";
  panel_->m_groups.Replace({GROUP_INFO{}, GROUP_INFO{}});
  struct {
    const char* label;
    std::unique_ptr<CResponse> answer;
    bool read;
  } cases[] = {
      {"failed", CResponse::CreateFailed("QryGroupUser", "超时"), false},
      {"longer name", Answer("QryGroupUserX", users), false},
      {"shorter name", Answer("QryGroupUse", users), false},
      {"exact name", Answer("QryGroupUser", users), true},
  };
  for (auto& c : cases) {
    Deliver(std::move(c.answer), 1);
    // Expected for the failed and the misnamed answers as well: if one of them did not post this
    // message, the requests queued behind it would never go out.
    EXPECT_EQ(TakeAll(kMsgNextRequest).size(), 1u) << c.label;
    EXPECT_EQ(TakeAll(CKivCtrlView::kMsgQueryGroupUsers), c.read ? std::vector<WPARAM>{1} : std::vector<WPARAM>{})
        << c.label;
  }
  CQQDisplayLock lock;
  // Four answers carried the same user and one was read, so the table holds a single row.
  EXPECT_EQ(panel_->m_contacts.GetCount(), 1);
}

TEST_F(AnswersTest, NullAnswerOnlyMovesTheQueue) {
  EXPECT_EQ(panel_->SendMessage(WM_QOR_RESPONSE, 0), 0);
  EXPECT_EQ(TakeAll(kMsgNextRequest).size(), 1u);
}

// An answer the sender keeps (no receiver flag) is read and left alone: the test frees it.
TEST_F(AnswersTest, AnswerWithoutTheReceiverFlagIsNotFreed) {
  auto answer = Answer("OpRight!CheckRight", "<Answer><Rights><Reserved1>true</Reserved1></Rights></Answer>");
  // No receiver flag goes with the message, so the unique_ptr still owns the answer. Reading its
  // name afterwards, and the free at the end of the test, are valid only because the panel has not
  // deleted it.
  panel_->SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(answer.get()));
  EXPECT_EQ(panel_->m_myInfo.nOpRight, 1);
  EXPECT_STREQ(answer->m_szName, "OpRight!CheckRight");
}

TEST_F(AnswersTest, OperationRightFollowsTheAnswer) {
  const struct {
    const char* xml;
    int before;
    int after;
  } cases[] = {{"<Answer><Rights><Reserved1>true</Reserved1></Rights></Answer>", 0, 1},
               {"<Answer><Rights><Reserved1>0</Reserved1></Rights></Answer>", 1, 0},
               {"<Answer><Rights/></Answer>", 1, 0}};
  for (const auto& c : cases) {
    // Set to the opposite of the expected result, so each case has to change it. A right that is
    // missing from the answer counts as refused: the third case goes from 1 to 0.
    panel_->m_myInfo.nOpRight = c.before;
    Deliver(Answer("OpRight!CheckRight", c.xml));
    EXPECT_EQ(panel_->m_myInfo.nOpRight, c.after) << c.xml;
  }
  panel_->m_myInfo.nOpRight = 1;
  // Success with a null body differs from a body without the right: the first leaves the value as
  // it was, the second clears it.
  Deliver(CResponse::CreateSucceeded("OpRight!CheckRight", nullptr));
  EXPECT_EQ(panel_->m_myInfo.nOpRight, 1) << "an answer without a body changes nothing";
}

TEST_F(AnswersTest, InformationSortAnswerGoesWholeToTheInformationModule) {
  Deliver(Answer("InfoSort!GetChildren", "<Answer><InfoSorts/></Answer>"));
  const auto requests = host_.Log().EventsOf(zylhost::HostEvent::Kind::Request);
  // The last request is the one compared, as the log may hold earlier ones; the check for an empty
  // log must come before back().
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().subject, zylhost::kRiriZirName);
  EXPECT_EQ(requests.back().text, "code 0x30003055, answer InfoSort!GetChildren: <Answer><InfoSorts/></Answer>");
}

TEST_F(AnswersTest, OnlineUsersOfACommandTellTheMarqueeModule) {
  // Three groups make 2 the last index. Context 2 therefore ends the round and tells -1, while
  // context 1 tells nothing. A negative context names one number by itself: -4 is told as -1 -
  // (-4) = 3.
  panel_->m_groups.Replace({GROUP_INFO{}, GROUP_INFO{}, GROUP_INFO{}});
  const char* online = "<Answer><OnlineUsers><OnlineUser><Id>u1</Id></OnlineUser></OnlineUsers></Answer>";
  const struct {
    DWORD_PTR context;
    std::vector<WPARAM> told;
  } cases[] = {{2, {static_cast<WPARAM>(-1)}}, {static_cast<DWORD_PTR>(-4), {3}}, {1, {}}};
  for (const auto& c : cases) {
    // The stub collects calls over the whole test, so it is emptied to count those of this case
    // alone.
    marquee_->calls.clear();
    Deliver(Answer("OnlineUser!GetCmd", online), c.context);
    std::vector<WPARAM> told;
    for (const auto& call : marquee_->calls) {
      EXPECT_EQ(call.code, CMarqueeModuleStub::kPublishResult);
      told.push_back(call.wParam);
    }
    EXPECT_EQ(told, c.told) << c.context;
  }
}

TEST_F(AnswersTest, OnlineUsersOfTheLastGroupStartTheOfflineRecords) {
  // With two groups the answer for index 0 is not the last and the one for index 1 is. Both report
  // their group as arrived, but only the second posts the module job.
  panel_->m_groups.Replace({GROUP_INFO{}, GROUP_INFO{}});
  const char* online = "<Answer><OnlineUsers><OnlineUser><Id>u1</Id></OnlineUser></OnlineUsers></Answer>";
  for (DWORD_PTR context : {0u, 1u}) {
    Deliver(Answer("OnlineUser!GetList", online), context);
    EXPECT_EQ(TakeAll(CKivCtrlView::kMsgGroupUsersArrived), std::vector<WPARAM>{context});
    EXPECT_EQ(TakeAll(CKivCtrlView::kMsgModuleJob).size(), context == 1 ? 1u : 0u) << context;
  }
}

TEST_F(AnswersTest, GroupTreeOfTheEditionThatShowsThePanelShowsItWithoutMakingItActive) {
  const std::string tree = "<Answer><Groups><Group><GroupID>R</GroupID><Name>根</Name><SupGroupID>R</SupGroupID>"
                           "<Users><User><UserID>u1</UserID></User></Users></Group></Groups></Answer>";
  // The top group of the tree names itself as its parent, R under R, and this id has to match it.
  panel_->m_strRootGroupID = "R";
  const struct {
    const char* name;
    int edition;
    bool shown;
  } cases[] = {{"that edition", 0x2000002, true}, {"another edition", 0x2000001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::SetOemEdition(c.edition);
    // Hides the panel again for each case, since the first one leaves it visible. The active view
    // is read only after this, because hiding the panel may change it.
    CZylDataChannelCtrl::ShowZylView(panel_, 0);
    const int active = zylfc::ActiveZylViewId();
    ASSERT_NE(active, CKivCtrlView::kViewId);
    Deliver(Answer("Group!GetRightsGroupUser", tree.c_str()));
    EXPECT_EQ(panel_->IsWindowVisible() != FALSE, c.shown);
    EXPECT_EQ(zylfc::ActiveZylViewId(), active);
  }
  // The edition is global to the process and would otherwise carry over into later tests.
  zylfc::SetOemEdition(0);
}

TEST_F(AnswersTest, LoginAnswerThatCantBeReadStartsNothing) {
  Deliver(Answer("AppSystem!Login", "<Answer/>"));
  // Neither the message nor the timer may appear: both start work that needs the user data a
  // readable answer brings.
  EXPECT_TRUE(TakeAll(CKivCtrlView::kMsgLoginDone).empty());
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerAfterLogin, CKivCtrlView::kAfterLoginMs));
}

// ---- Relay answers ---------------------------------------------------------------------------------------------

TEST_F(AnswersTest, RelayAnswers) {
  const auto packet = [](int command, bool failed, std::string_view text) {
    int total = 0;
    const auto bytes = MakeAnswerPacket(command, text, failed, &total);
    return std::vector<BYTE>(bytes.get(), bytes.get() + total);
  };
  std::vector<BYTE> withoutNul = packet(512, true, "上传失败");
  // Removes the closing NUL of the text. The handler must then take the end from the packet's
  // length, or it would read past the buffer; the notice still shows the whole text.
  withoutNul.pop_back();
  const std::vector<BYTE> uploadFailed = packet(512, true, "离线记录上传失败");
  const struct {
    const char* label;
    std::vector<BYTE> bytes;
    std::vector<std::string> notices;
  } cases[] = {
      {"512 failed", uploadFailed, {"离线记录上传失败"}},
      {"512 done", packet(512, false, "成功"), {}},
      {"514 failed", packet(514, true, "查询失败"), {}},
      {"text without NUL", withoutNul, {"上传失败"}},
      {"header only", std::vector<BYTE>(uploadFailed.begin(), uploadFailed.begin() + kTransmitHeaderSize), {}},
      {"shorter than a header", std::vector<BYTE>(uploadFailed.begin(), uploadFailed.begin() + 12), {}},
  };
  for (const auto& c : cases) {
    zylfc::ClearNotices();
    // Allocated with new[] and not freed here: the buffer passes to the panel with the message, so
    // a fresh copy is needed for each case.
    auto* copy = new BYTE[c.bytes.size()];
    std::copy(c.bytes.begin(), c.bytes.end(), copy);
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgRelayAnswer, reinterpret_cast<WPARAM>(copy),
                                  static_cast<LPARAM>(c.bytes.size())),
              1);
    // Only a failed 512 with a text gives a notice. A failed 514 stays silent, and so do the
    // packets cut to the bare header or to 12 bytes, although both are cut from a failed 512.
    EXPECT_EQ(NoticeTexts(), c.notices) << c.label;
  }
  // A null packet with a length of 40 must be turned away by its pointer, not by its length.
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgRelayAnswer, 0, 40), 1);
}

// ---- Timers ------------------------------------------------------------------------------------------------------

TEST_F(AnswersTest, AfterLoginTimerPostsItsJobsOnce) {
  panel_->SetTimer(CKivCtrlView::kTimerAfterLogin, CKivCtrlView::kAfterLoginMs);
  // TimerFires moves the clock by the time it is given: one millisecond short does nothing, and
  // the single one after it completes the interval.
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerAfterLogin, CKivCtrlView::kAfterLoginMs - 1));
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerAfterLogin, 1));
  EXPECT_EQ(TakeAll(CKivCtrlView::kMsgModuleJob), (std::vector<WPARAM>{0, 1, 5}));
  // A further full interval brings no tick, so the timer has ended itself and the jobs 0, 1 and 5
  // are posted once per login.
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerAfterLogin, CKivCtrlView::kAfterLoginMs));
}

TEST_F(AnswersTest, NoticeTimerShowsOneNoticePerTick) {
  panel_->m_lstNotices = {"第一条", "第二条"};
  panel_->SetTimer(CKivCtrlView::kTimerNotices, CKivCtrlView::kNoticesMs);
  for (const auto& expected : {std::vector<std::string>{"第一条"}, std::vector<std::string>{"第一条", "第二条"}}) {
    EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerNotices, CKivCtrlView::kNoticesMs));
    EXPECT_EQ(NoticeTexts(), expected);
  }
  // The list is empty by now, yet the timer still ticks; it only has nothing to show, so notices
  // added later need no new start.
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerNotices, CKivCtrlView::kNoticesMs));
  EXPECT_EQ(NoticeTexts().size(), 2u);
}

TEST_F(ContactCyclesTest, OnlineNoticesTellEachAddressOnceAndStop) {
  SetContacts({Row("a", "10.0.0.2:1"), Row("nobody", ""), Row("a", "10.0.0.2:1"), Row("blocked", "10.0.0.3:1", 0x20),
               Row("bymessage", "10.0.0.4:1", 0x40), Row("b", "10.0.0.5:1")});
  panel_->m_nStatusCursor = 0;
  panel_->SetTimer(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs);
  int ticks = 0;
  while (TimerFires(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs)) ++ticks;
  EXPECT_EQ(ticks, 5);
  // Past the last of the six rows, 0 to 5. Reaching the end is what stops the timer; the five
  // ticks show that not every row costs a tick of its own.
  EXPECT_EQ(panel_->m_nStatusCursor, 6);
  EXPECT_EQ(Heard(2), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(peers_[0]->m_lastCommand, 256);
}

TEST_F(ContactCyclesTest, OnlineNoticesWithoutAddressesStopAtOnce) {
  SetContacts({Row("a", ""), Row("b", "")});
  panel_->SetTimer(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs);
  // The first tick goes through both rows, finds no address and stops the timer, so the next
  // interval passes without one.
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs));
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs));
}

// After a round that finds nobody past the cursor, the next round starts at row 1.
TEST_F(ContactCyclesTest, PresenceProbeWrapsToRowOne) {
  SetContacts({Row("a", "10.0.0.2:1"), Row("b", "10.0.0.3:1"), Row("c", "")});
  panel_->SetTimer(CKivCtrlView::kTimerPresenceProbe, CKivCtrlView::kPresenceProbeMs);
  // Traced from cursor 0: row 0 is probed and the cursor goes to 1; row 1 is probed, 2; row 2 has
  // no address, so nothing is sent and the cursor returns to 1; row 1 is probed again, 2. That
  // makes one probe for a and two for b, three in all.
  const std::vector<int> cursors = {1, 2, 1, 2};
  for (std::size_t tick = 0; tick < cursors.size(); ++tick) {
    // Unlike the notices above, the probe never reaches an end: its timer must fire even on the
    // tick that finds nobody.
    EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerPresenceProbe, CKivCtrlView::kPresenceProbeMs));
    EXPECT_EQ(panel_->m_nProbeCursor, cursors[tick]) << tick;
  }
  EXPECT_EQ(Heard(3), (std::vector<int>{1, 2, 0, 0}));
  EXPECT_EQ(peers_[1]->m_lastCommand, 265);
}

TEST_F(AnswersTest, PresenceProbeOfAnEmptyTableSendsNothing) {
  // Called directly, without the timer, on a table with no rows; the cursor must stay at 0 and not
  // move on to a row 1 that does not exist.
  panel_->StepPresenceProbe();
  EXPECT_EQ(panel_->m_nProbeCursor, 0);
}

TEST_F(AnswersTest, BlinkingShowsOnlineOfflineAndAwayInTurn) {
  CZylWndQorQQStatus* statusWnd = resource_->m_pStatusWnd;
  ASSERT_NE(statusWnd, nullptr);
  std::vector<HICON> shown;
  panel_->SetTimer(CKivCtrlView::kTimerStatusBlink, CKivCtrlView::kStatusBlinkMs);
  for (int tick = 0; tick < 4; ++tick) {
    ASSERT_TRUE(TimerFires(CKivCtrlView::kTimerStatusBlink, CKivCtrlView::kStatusBlinkMs));
    shown.push_back(statusWnd->GetIcon());
  }
  // The fourth tick shows the first icon again, so the cycle has three steps. All three pairs are
  // compared because two different neighbours would still allow the first and the third to be the
  // same.
  EXPECT_EQ(shown[3], shown[0]);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);
}

TEST_F(AnswersTest, ReconnectionWaitsForTheLinkAndKeepsTryingAfterAFailure) {
  panel_->m_myInfo.nStatus = kFriendOffline;
  client_->SetLinkUp(kRoute, false);
  panel_->SetTimer(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs);
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs));
  // With the link down the tick makes no attempt at all, which is why there is not even a notice
  // of failure.
  EXPECT_TRUE(NoticeTexts().empty());
  client_->SetLinkUp(kRoute, true);
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs));
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n直通车重新连接失败!"}) << "no messaging network";
  panel_->m_myInfo.nStatus = kFriendOnline;
  // The timer is still running after the failed attempt. Now that the status is online, the tick
  // does nothing and the count of notices stays at 1.
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs));
  EXPECT_EQ(NoticeTexts().size(), 1u) << "only while offline";
}

TEST_F(ContactCyclesTest, ReconnectionStopsOnceConnected) {
  panel_->m_myInfo.nStatus = kFriendOffline;
  panel_->SetTimer(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs);
  EXPECT_TRUE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs));
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n直通车重新连接成功!"});
  // Success ends the timer, in contrast to a failure, after which it goes on.
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs));
}

// ---- Opening the user document ------------------------------------------------------------------------------------

TEST_F(AnswersTest, OpeningWithoutAServerLoginTakesTheOwnUserFromTheHost) {
  // The fixture has already opened a document, and the own user is taken over only on opening, so
  // that one is closed first.
  host_.CloseUserDocument();
  zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "1");
  zylfc::SetOwnUser({"李四", "老李", "u9", "li@b", 7});
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, "u9"));
  // Put back at once because the setting is global. The checks below then also show that the panel
  // keeps its own copy in m_bNoServer and does not ask the host again.
  zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "");
  EXPECT_EQ(panel_->m_bNoServer, 1);
  EXPECT_EQ(panel_->m_myInfo.strUserID, "u9");
  EXPECT_EQ(panel_->m_myInfo.strName, "李四");
  EXPECT_EQ(panel_->m_myInfo.strNickname, "老李");
  EXPECT_EQ(panel_->m_myInfo.strAccount, "li@b");
  EXPECT_EQ(panel_->m_myInfo.nFace, 7);
  // No server answer will come to start the loading of his settings, so the opening itself must
  // have loaded them for u9.
  EXPECT_EQ(panel_->m_strSettingsUserID, "u9");
  CZylToolBar* bar = panel_->GetZylToolBar("Kiv工具条");
  // The commands behind these three buttons are not offered without a server, so they must be
  // disabled.
  for (UINT id : {CKivCtrlView::kCmdAddToGroup, 3537u, 3539u}) EXPECT_FALSE(bar->IsButtonEnabled(id)) << id;
}

// ---- Closing the user document -----------------------------------------------------------------------------------

TEST_F(ContactCyclesTest, ClosingSavesTheListsAndTellsEachAddressOnce) {
  // Needed for the saving at all: a log-off before the settings were loaded writes no files. With
  // no files to read, it also fills in the five default replies found at the end.
  panel_->LoadPanelSettings();
  // 25 contacts against the 20 found in the file below: the list is cut when it is saved.
  for (int i = 0; i < 25; ++i) panel_->m_recentContacts.push_back({i, "u" + std::to_string(i), "n", "t"});
  panel_->m_strNewUserList = "new\r\nusers";
  SetContacts({Row("a", "10.0.0.2:1"), Row("a", "10.0.0.2:1"), Row("blocked", "10.0.0.3:1", 0x20),
               Row("deleted", "10.0.0.4:1"), Row("b", "10.0.0.5:1", 0x2)});
  {
    // The rows are changed under the display lock, and the braces release it before the document
    // is closed.
    CQQDisplayLock lock;
    panel_->GetUser(3)->nDeleted = 1;
    panel_->GetUser(4)->strOfflineGreeting = "再见";
  }
  // A line without a user id. It has to leave the waiting list with the others but must not turn
  // up in b's history, where one line is expected.
  panel_->m_lstWaiting.AddTail(new QQMsg);
  panel_->m_dbManager.CreateDatabases();  // as his login makes them
  auto* unread = new QQMsg;  // a line whose conversation he never opened
  unread->strUserID = "b";
  unread->strMessage = "还没读的话";
  unread->nTime = 1000;
  panel_->m_lstWaiting.AddTail(unread);
  panel_->m_myInfo.nStatus = kFriendOnline;
  // Taken before the log-off, since afterwards the host no longer gives this user's folder and the
  // saved files could not be found.
  const CString userData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  // The offline notices are held on their way, so the sign-off waits for them with its dialog.
  for (auto& peer : peers_) peer->Hold();
  const std::vector<win::UiStep> releaseAndWait = {
      win::ui::Call([this] {
        for (auto& peer : peers_) peer->Release();
        // The dialog can close only when nothing is on its way any more. Waiting for that first,
        // and then for one tick of the dialog, lets its next look find the sending finished.
        ASSERT_TRUE(zyltest::WaitUntil([this] { return !panel_->CheckSendIng(); }));
      }),
      win::ui::Wait(CSendOverDlg::kTickMs)};
  // Registered before the closing, because CloseUserDocument does not return until the dialog is
  // gone.
  win::UiDriver::Instance().ExpectDialog(CSendOverDlg::kTemplateId, releaseAndWait);
  host_.CloseUserDocument();

  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendOffline);
  EXPECT_TRUE(panel_->m_recentContacts.empty()) << "saved, then forgotten for the next user";
  EXPECT_TRUE(panel_->m_lstWaiting.IsEmpty());
  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, "me"));  // his folder again, to read his history
  std::vector<MSG_RECORD> history;
  panel_->m_dbManager.ReadHistoryPage("b", history, 0, true, 10);
  ASSERT_EQ(history.size(), 1u) << "the unread line is kept in his history";
  EXPECT_EQ(history[0].strText, "还没读的话");
  EXPECT_EQ(history[0].nMine, 0);
  // Two notices in all: a has two rows with one address and is told once, the row with flag 0x20
  // and the deleted row are left out, and b is told.
  EXPECT_EQ(Heard(2), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(peers_[3]->m_lastCommand, 258) << "with the offline greeting";
  EXPECT_EQ(win::ReadWholeFile(win::MapPath((userData + "\\NewUserList.txt").GetString())), "new\r\nusers");
  std::vector<QQ_REC_USER> saved;
  ASSERT_EQ(CZylQQRecUserList::OpenUserListRecord(userData + "\\QUList.Qik", saved), QikFileResult::Ok);
  // No more than 20 recent contacts reach the file, although 25 were in memory.
  EXPECT_EQ(saved.size(), 20u);
  std::vector<QQ_REPLY_RECORD> replies;
  ASSERT_EQ(CZylQQReplyRecord::OpenHistoryRecord(userData + "\\QReply.Qik", replies), QikFileResult::Ok);
  EXPECT_EQ(replies.size(), 5u) << "the defaults";
}

// The workbench is shared: once the user logged off he is off the network (nothing for him arrives here), no
// cycle of his runs on, and his contacts and conversations show to nobody.
TEST_F(ContactCyclesTest, AfterTheLogOffTheUserIsOffTheNetworkAndHisContactsAreGone) {
  SetContacts({Row("a", ""), Row("b", "")});
  panel_->m_groups.Replace({GROUP_INFO{}});
  ASSERT_NE(panel_->OpenUserDocument("a", CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension,
                                     nullptr, 1),
            nullptr);
  const CZylRegistZylFileType* conversations = CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType);
  ASSERT_EQ(conversations->GetDocumentCount(), 1);
  panel_->m_myInfo.nStatus = kFriendOffline;
  // Offline with the timer running is the state in which a tick would connect the user again; if
  // the timer outlived the log-off, he would be back on the network.
  panel_->SetTimer(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs);
  ASSERT_TRUE(panel_->IsConnected());
  ASSERT_NE(murmelo::panel::UserTreeOf(*panel_)->InsertItem("a"), nullptr);
  AnswerRequests({"OnlineUser!Get"});
  for (const char* userId : {"a", "b"}) {  // the first in flight, its answer on the way; the second waiting
    auto* record = new CZuZavuNode;
    record->SetName("OnlineUser!Get");
    record->SetRoute(kRoute);
    record->m_hReplyWnd = panel_->GetSafeHwnd();
    record->AddMultiLevelNode("User/UserID", userId);
    panel_->m_requests.QueueRequest(record);
  }
  // One of the two requests has gone out; the second stays queued until the answer to the first is
  // handled. The check at the end compares with this 1.
  ASSERT_EQ(sent_.size(), 1u);
  FILE_LIST_ITEM received;
  // A finished transfer, so the row is there only to be shown and no running transfer is involved.
  received.fProgress = 100;
  std::strcpy(received.szFileName, "his.txt");
  std::vector<CZylWndFileDataList*> transferLists;
  for (int tab : {CKivCtrlView::kReceiveTab, CKivCtrlView::kSendTab}) {
    transferLists.push_back(murmelo::TransferList(panel_->GetTransferTab(tab)));
    ASSERT_NE(transferLists.back(), nullptr);
    transferLists.back()->InsertItem(received);
  }
  panel_->m_recentContacts = {{5, "a", "甲的同事", "t1"}};
  // Filling m_recentContacts does not touch the control; this message makes the list take over the
  // contact, so that there is a row to disappear.
  panel_->GetUserList()->SendMessage(kMsgRebuildRecent);
  CBaseListView* recentList = panel_->GetUserList()->GetRecentList();
  ASSERT_EQ(recentList->GetItemCount(), 1);
  panel_->m_myInfo.strAccount = "me@branch";
  panel_->m_myInfo.strNickname = "甲";
  panel_->m_strBelongGroupID = "G1";

  host_.CloseUserDocument();
  // Checked before any messages are pumped: the row must go during the closing itself and not
  // through a message handled later.
  EXPECT_EQ(recentList->GetItemCount(), 0) << "his recent contacts are off the list at the log-off itself";
  // Lets everything still queued arrive, including the answer on its way. If the closing had left
  // the second request in the queue, that answer would send it now.
  win::PumpMessages();

  EXPECT_FALSE(panel_->IsConnected());
  EXPECT_EQ(panel_->m_myInfo.strNetAddress, "");
  for (const CString& own : {panel_->m_myInfo.strUserID, panel_->m_myInfo.strAccount, panel_->m_myInfo.strNickname,
                             panel_->m_strBelongGroupID})
    EXPECT_EQ(own, "") << "nothing signs in his name until the next login";
  EXPECT_EQ(panel_->m_contacts.Rows().size(), 0u);
  EXPECT_EQ(panel_->m_groups.GetCount(), 0);
  EXPECT_EQ(murmelo::panel::UserTreeOf(*panel_)->GetCount(), 0u);
  EXPECT_FALSE(TimerFires(CKivCtrlView::kTimerReconnect, CKivCtrlView::kReconnectMs)) << "no reconnection for him";
  EXPECT_EQ(conversations->GetDocumentCount(), 0) << "his conversation windows are closed";
  EXPECT_EQ(sent_.size(), 1u) << "nothing more is asked in his name";
  EXPECT_EQ(panel_->m_requests.GetCount(), 0);
  for (CZylWndFileDataList* list : transferLists) EXPECT_EQ(list->GetItemCount(), 0) << "his transfers are not shown";
}

// A line the network handed on for him before he left the network, handled only after: it is his, kept in his
// history, and never waits for the next user.
TEST_F(ContactCyclesTest, ALineThatCameAsTheUserLeftIsKeptInHisHistoryNotLeftWaiting) {
  panel_->m_dbManager.CreateDatabases();
  auto* late = new QQMsg;
  late->strUserID = "b";
  late->strMessage = "走时收到的话";
  late->nTime = 1000;
  // Posting only queues the line. Nothing is pumped before the closing, so the panel handles it
  // after the user has gone; the message hands the object over, and the test does not free it.
  ASSERT_TRUE(panel_->PostMessage(CKivCtrlView::kMsgIncomingMessage, reinterpret_cast<WPARAM>(late), 0));

  host_.CloseUserDocument();
  win::PumpMessages();

  // By the time the line was handled the waiting list had already been emptied, so it must go
  // straight to the history and not be added to the list again.
  EXPECT_TRUE(panel_->m_lstWaiting.IsEmpty()) << "nothing of his waits for the next user";
  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, "me"));  // his folder again, to read his history
  std::vector<MSG_RECORD> history;
  panel_->m_dbManager.ReadHistoryPage("b", history, 0, true, 10);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].strText, "走时收到的话");
}

TEST_F(AnswersTest, AWaitingLineThatCannotBeKeptInTheHistoryIsTold) {
  panel_->m_dbManager.CreateDatabases();
  const std::string history = win::MapPath(panel_->m_dbManager.DatabasePath("msg.mdb").GetString());
  auto* unread = new QQMsg;  // the first line of a peer with no table yet: keeping it makes the file grow
  unread->strUserID = "b";
  unread->strMessage = "还没读的话";
  panel_->m_lstWaiting.AddTail(unread);
  zylfc::ClearNotices();

  // The limit is the present size of the history file, so whatever makes it grow fails. The limit
  // and the panel's changes stay in the child process; only the returned string comes back, which
  // is why the notice is read inside.
  const std::string answer = zyltest::InChildUnderFileSizeLimit(std::filesystem::file_size(history), [&] {
    panel_->KeepWaitingMessages();
    const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
    return notices.empty() ? std::string("nothing told") : notices.back().text;
  });
  EXPECT_EQ(answer, "Kiv提示：\n未读消息保存失败!");
}

TEST_F(AnswersTest, ANewUserListThatCannotBeWrittenLeavesTheDaysFileAndIsTold) {
  const std::string path =
      win::MapPath((CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)) +
                    "\\NewUserList.txt")
                       .GetString());
  panel_->m_strNewUserList = "u1\r\nu2";
  ASSERT_TRUE(panel_->SaveNewUserList());
  // The new text has 14 bytes, four ids of two characters and three line ends, and does not fit
  // the limit of 8. The six bytes saved before would have fitted.
  panel_->m_strNewUserList = "u1\r\nu2\r\nu3\r\nu4";
  zylfc::ClearNotices();

  const std::string answer = zyltest::InChildUnderFileSizeLimit(8, [&] {
    const bool saved = panel_->SaveNewUserList();
    const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
    // Joins the return value and the notice into one string, so a single comparison shows both
    // that the save reported failure and that the user was told.
    return std::string(saved ? "saved" : "not saved") + (notices.empty() ? "" : " / " + notices.back().text);
  });
  EXPECT_EQ(answer, "not saved / Kiv提示：\n新用户列表保存失败!");
  // The six bytes of the first save are intact, so a failed write must not have emptied or partly
  // overwritten the file. The "none" would show up if the file were gone.
  EXPECT_EQ(win::ReadWholeFile(path).value_or("none"), "u1\r\nu2");
}

}  // namespace
