// The publishing view's two editors, the validity-period dialog and the popup: the send keys, the period
// checks and the button texts, the quick-reply menu, the popup switch and what the popup shows of a marquee.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ModuleResources.h"
#include "core/ZylQorBrevResource.h"
#include "editors/HTickerraTxtEditWnd.h"
#include "editors/PopupMsgDlg.h"
#include "editors/SetDateDlg.h"
#include "editors/ZylBrevHtmlEditCtrl.h"
#include "editors/ZylBrevHtmlEditWnd.h"
#include "editors/ZylQorBrevTxtEditView.h"
#include "publish/SendRollMsgView.h"
#include "senddlg/SendDtDlg.h"
#include "tickerra_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQQRecords.h"
#include "win/button.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylMiniDockCtrl.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

constexpr char kRoute[] = "route1";
constexpr char kEditorUserId[] = "u1";
// Names the same file that the tests reach as c/zylqor/users/route1/u1/QReply.Qik under the test's
// root, so this literal has to change together with kRoute and kEditorUserId.
constexpr char kQuickReplyPath[] = "C:\\ZylQor\\users\\route1\\u1\\QReply.Qik";
constexpr char kNoGroupNotice[] = "没有选择要发送的组！";
constexpr RECT kPaneRect{0, 0, 500, 300};

// 2026-12-15 10:00:00 in the local time zone: "today" of every test.
std::time_t TodayAtTen() {
  std::tm local{};
  // The fields of std::tm have different origins: the year counts from 1900 and the month from 0,
  // so 11 is December, while the day counts from 1.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 15;
  local.tm_hour = 10;
  // A negative value lets mktime work out whether daylight saving applies on that date, so the
  // hour stays 10 local time in whatever zone the tests run.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Holds what the editor and popup tests share: a clock fixed at TodayAtTen, the user folders of
// route1/u1, a scripted user-interface driver and a visible frame as parent window. A test scripts
// its dialogs, menus and message boxes before the action that opens them, since the action runs
// them to their end before it returns.
class EditorsTest : public zyltest::ClientHomeRootTest {
 protected:
  EditorsTest() : ClientHomeRootTest("editors") {}

  void SetUp() override {
    // A fatal assertion inside a called function leaves that function alone, so the wrapper is
    // needed to stop this set-up too. The derived fixtures wrap their base's SetUp for the same
    // reason.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    win::UseManualClock(TodayAtTen());
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kEditorUserId));
    std::filesystem::create_directories(root_ / "c/zylqor/users" / kRoute / kEditorUserId);
    Driver().Reset();
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480},
                                nullptr, 0));
  }
  void TearDown() override {
    // Whatever the driver still reports when the test is over fails the test. It is asked while
    // the frame still exists, before the windows and the manual clock are taken away.
    EXPECT_EQ(Driver().Finish(), std::vector<std::string>{});
    frame_.DestroyWindow();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  static win::UiDriver& Driver() { return win::UiDriver::Instance(); }
  // Runs a dialog of the module as the module does: under its resources.
  static INT_PTR RunModal(CDialog& dialog) {
    // Has to be a named local: it lasts until DoModal has returned, where an unnamed temporary
    // would be gone at its semicolon, before the dialog looks for its template.
    tickerra::ModuleResourceScope resources;
    return dialog.DoModal();
  }

  // The texts of the host notices shown so far (the system-message window).
  static std::vector<std::string> Notices() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }
  static std::vector<std::string> MessageBoxTexts() {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : Driver().Records(win::UiKind::MessageBox)) texts.push_back(record.text);
    return texts;
  }

  CWnd frame_;
};

// ---- The validity-period dialog -------------------------------------------------------------------------

TEST_F(EditorsTest, DateDialogRefusesAnEndBeforeTheBeginOrBeforeToday) {
  struct Case {
    const char* name;
    const char* begin;
    const char* end;
    const char* refusal;  // null: accepted
    // Left empty in the refused cases: the loop compares those with begin and end instead, since a
    // refusal must not touch the caller's texts.
    const char* chosenBegin;
    const char* chosenEnd;
  };
  // Today is 2026-12-15. In the first case both days lie ahead, so just their order can cause the
  // refusal; in the second the order is right and the end, the 14th, is one day too early. A begin
  // in the past is accepted as long as the end is today or later. A bare day is completed to
  // 00:00:00 for the begin and 23:59:59 for the end.
  const Case cases[] = {
      {"end before the begin", "2026-12-20", "2026-12-18", CSetDateDlg::kEndBeforeBeginText, "", ""},
      {"end before today", "2026-12-01", "2026-12-14", CSetDateDlg::kEndBeforeTodayText, "", ""},
      {"begin and end on one day", "2026-12-20 00:00:00", "2026-12-20 23:59:59", nullptr, "2026-12-20 00:00:00",
       "2026-12-20 23:59:59"},
      {"end today, begin before it", "2026-12-10", "2026-12-15", nullptr, "2026-12-10 00:00:00",
       "2026-12-15 23:59:59"},
      {"nothing chosen: today", "", "", nullptr, "2026-12-15 00:00:00", "2026-12-15 23:59:59"},
      {"a period that is no date: today", "morgen", "", nullptr, "2026-12-15 00:00:00", "2026-12-15 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MessageBoxTexts is compared with one text at most, so the boxes recorded for an earlier case
    // must not be counted in this one.
    Driver().Reset();
    Driver().ExpectDialog(CSetDateDlg::kTemplateId, {win::ui::Press(IDOK)});
    if (c.refusal) Driver().ExpectMessageBox(IDOK);
    // ChooseValidityPeriod takes both texts as input and writes its choice back into them, so it
    // gets copies and the case keeps the originals for the comparison after a refusal.
    CString begin = c.begin;
    CString end = c.end;
    const bool chosen = ChooseValidityPeriod(&frame_, begin, end);
    EXPECT_EQ(chosen, c.refusal == nullptr);
    EXPECT_EQ(MessageBoxTexts(), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    if (chosen) {
      EXPECT_EQ(begin, c.chosenBegin);
      EXPECT_EQ(end, c.chosenEnd);
    } else {
      EXPECT_EQ(begin, c.begin) << "a refused period leaves the texts as they were";
      EXPECT_EQ(end, c.end);
    }
    // TearDown asks this too, but here a complaint still carries the name of its case, and it is
    // read before the next case resets the driver.
    EXPECT_EQ(Driver().Finish(), std::vector<std::string>{});
  }
}

// Cancel must leave even the form of the texts alone: the begin gets no 00:00:00 added, and the
// empty end is not filled with today as it would be after OK.
TEST_F(EditorsTest, CancelledDateDialogChoosesNothing) {
  Driver().ExpectDialog(CSetDateDlg::kTemplateId, {win::ui::Press(IDCANCEL)});
  CString begin = "2026-12-20";
  CString end;
  EXPECT_FALSE(ChooseValidityPeriod(&frame_, begin, end));
  EXPECT_EQ(begin, "2026-12-20");
  EXPECT_EQ(end, "");
  const std::vector<win::UiRecord> dialogs = Driver().Records(win::UiKind::Dialog);
  // Fatal, because the lines below read the first element, which does not exist in an empty list.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "设置公告起止日期");
  EXPECT_EQ(dialogs[0].answer, IDCANCEL);
}

// ---- The plain-text editor -------------------------------------------------------------------------------

// A publishing view of its own holding the editors, as the host makes it.  The module's resource object
// lists no group, so a send that reaches Publish ends with the no-group notice.
class PublishingViewTest : public EditorsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditorsTest::SetUp());
    // The global pointer is set before the view is created and cleared after the view is
    // destroyed, so the view's window exists only while there is a resource object behind it. The
    // pointer borrows the fixture's member and owns nothing.
    g_pBrevResource = &resource_;
    // The recorded notices are kept outside the fixture, so they are cleared on the way in as well
    // as on the way out; otherwise a notice from an earlier test could pass for a send.
    zylfc::ClearNotices();
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, &frame_, 1));
  }
  void TearDown() override {
    view_.DestroyWindow();
    g_pBrevResource = nullptr;
    zylfc::ClearNotices();
    EditorsTest::TearDown();
  }

  // Declared before view_ on purpose: members are destroyed in reverse order, so the view object
  // goes first and the resource object outlives it.
  CZylQorBrevResource resource_;
  CSendRollMsgView view_;
};

class TextEditorTest : public PublishingViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PublishingViewTest::SetUp());
    // Type 0 selects the plain-text editor and type 1 the HTML editor. The two assertions below
    // let Editor() and Bar() be used without a null check in the tests.
    view_.SetEditType(0);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_NE(Pane().ToolBar(), nullptr);
  }
  CHTickerraTxtEditWnd& Pane() { return view_.TextEditor(); }
  CZylQorBrevTxtEditView* Editor() { return Pane().View(); }
  CZylToolBar& Bar() { return *Pane().ToolBar(); }
};

// The view has no group to send to, so the no-group notice serves as the sign that a key reached
// Publish, and an empty list of notices as the sign that it did not. Nothing has to be published
// for this.
TEST_F(TextEditorTest, CtrlEnterAndAltSSendEnterAloneDoesNot) {
  struct Case {
    const char* name;
    int key;
    unsigned modifiers;
    bool sends;
  };
  const Case cases[] = {
      {"Ctrl+Enter", VK_RETURN, win::kControl, true},
      {"Alt+S", 'S', win::kAlt, true},
      {"Enter alone", VK_RETURN, win::kNoModifier, false},
      {"S alone", 'S', win::kNoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Notices add up until they are cleared, and a key that does not send may still change the
    // text. Each case therefore starts with no notices and the same text.
    zylfc::ClearNotices();
    Editor()->SetWindowText("开会");
    ASSERT_TRUE(win::PressKey(Editor()->GetSafeHwnd(), c.key, c.modifiers));
    EXPECT_EQ(Notices(), c.sends ? std::vector<std::string>{kNoGroupNotice} : std::vector<std::string>{});
  }
}

TEST_F(TextEditorTest, BarShowsItsThreeButtonsWithTheirTexts) {
  EXPECT_EQ(Bar().GetButtonText(CHTickerraTxtEditWnd::kSendButton), "发送(CTRL+ENTER或者ALT+S)");
  EXPECT_EQ(Bar().GetButtonText(CHTickerraTxtEditWnd::kCloseButton), "关闭编辑框");
  EXPECT_EQ(Bar().GetButtonText(CHTickerraTxtEditWnd::kDateButton), "起止日期：默认今天");
  EXPECT_EQ(Bar().GetButtonTip(CHTickerraTxtEditWnd::kDateButton), "设置公告信息的起止日期");
  for (const UINT shown : {CHTickerraTxtEditWnd::kSendButton, CHTickerraTxtEditWnd::kCloseButton,
                           CHTickerraTxtEditWnd::kDateButton})
    EXPECT_TRUE(Bar().IsButtonVisible(shown)) << shown;
  for (const UINT hidden : CHTickerraTxtEditWnd::kHiddenButtons) EXPECT_FALSE(Bar().IsButtonVisible(hidden)) << hidden;
}

// (Hiding the view is the host's: this view is none of its dock views.)
TEST_F(TextEditorTest, SendButtonPublishesAndCloseEmptiesTheText) {
  Editor()->SetWindowText("开会");
  // The button's id travels in wParam, as a toolbar click would send it. SendMessage returns after
  // the handler has run, so the notice can be checked on the next line without waiting.
  Pane().SendMessage(WM_COMMAND, CHTickerraTxtEditWnd::kSendButton);
  EXPECT_EQ(Notices(), std::vector<std::string>{kNoGroupNotice});

  Pane().SendMessage(WM_COMMAND, CHTickerraTxtEditWnd::kCloseButton);
  EXPECT_EQ(Editor()->GetText(), "");
}

TEST_F(TextEditorTest, DateButtonShowsTheChosenPeriodAfterOk) {
  // Written straight into the fields, so the view holds a period its button does not show yet. The
  // button must still read as the default after Cancel, which proves that OK is what refreshes its
  // text, not a change of the fields.
  Editor()->m_strBegin = "2026-12-20";
  Editor()->m_strEnd = "2026-12-21";
  Driver().ExpectDialog(CSetDateDlg::kTemplateId, {win::ui::Press(IDCANCEL)});
  Pane().SendMessage(WM_COMMAND, CHTickerraTxtEditWnd::kDateButton);
  EXPECT_EQ(Bar().GetButtonText(CHTickerraTxtEditWnd::kDateButton), "起止日期：默认今天") << "cancelled";

  Driver().ExpectDialog(CSetDateDlg::kTemplateId, {win::ui::Press(IDOK)});
  Pane().SendMessage(WM_COMMAND, CHTickerraTxtEditWnd::kDateButton);
  // OK stores the completed form even though the days were not changed in the dialog: 2026-12-20
  // becomes 2026-12-20 00:00:00. This editor's button shows these stored texts with their times,
  // unlike the button of the HTML editor.
  EXPECT_EQ(Editor()->m_strBegin, "2026-12-20 00:00:00");
  EXPECT_EQ(Editor()->m_strEnd, "2026-12-21 23:59:59");
  EXPECT_EQ(Bar().GetButtonText(CHTickerraTxtEditWnd::kDateButton),
            "起止日期：2026-12-20 00:00:00至2026-12-21 23:59:59");
}

// ---- The HTML editor -----------------------------------------------------------------------------------

class HtmlEditorTest : public PublishingViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PublishingViewTest::SetUp());
    view_.SetEditType(1);
    ASSERT_NE(Pane()->Editor(), nullptr);
  }
  CZylBrevHtmlEditWnd* Pane() { return &view_.HtmlEditor(); }

  static void WriteQuickReplies(const std::vector<QQ_REPLY_RECORD>& replies) {
    // ASSERT_EQ needs a function returning void, so a failed save cannot be reported by a return
    // value; callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop there.
    ASSERT_EQ(CZylQQReplyRecord::SaveHistoryRecord(kQuickReplyPath, replies), QikFileResult::Ok);
  }
  // Opens the quick-reply menu with the user choosing `choice`; answers the items it showed.
  std::vector<win::MenuItemShown> OpenQuickReplyMenu(win::MenuChoice choice) {
    Driver().Reset();
    Driver().ExpectMenu(std::move(choice));
    Pane()->SendMessage(WM_COMMAND, CTicklonWndSendMsg::kQuickReplyDrop);
    const std::vector<win::UiRecord> menus = Driver().Records(win::UiKind::Menu);
    // When no menu was recorded the answer is an empty list, so the test fails on the missing
    // items instead of calling back() on an empty vector.
    return menus.empty() ? std::vector<win::MenuItemShown>{} : menus.back().items;
  }
  static std::vector<std::string> ItemTexts(const std::vector<win::MenuItemShown>& items) {
    std::vector<std::string> texts;
    // The separator is turned into a dash so that a whole menu can be compared as one list of
    // texts; the dash ending every expected list stands for it.
    for (const win::MenuItemShown& item : items) texts.push_back(item.separator ? "-" : item.text);
    return texts;
  }
};

TEST_F(HtmlEditorTest, QuickReplyMenuListsAtMostFourRepliesCutToTwentyCharacters) {
  struct Case {
    const char* name;
    std::vector<QQ_REPLY_RECORD> file;  // empty: no file
    std::vector<std::string> items;
  };
  // The last case shows that the limit counts characters, not bytes, and applies after the tags
  // are gone. Its first reply has 22 Chinese characters between the tags and keeps 20; its second
  // has 23 letters and digits and keeps 20; its third mixes both, where "ab" and 18 Chinese
  // characters make up the 20. With five replies in the file, the fifth is left out.
  const Case cases[] = {
      {"no file: the defaults", {}, {"哦", "好了，好了，我知道了", "是吗？", "不会是真的吧？", "-"}},
      {"three replies", {{7, "一"}, {8, "二"}, {9, "三"}}, {"一", "二", "三", "-"}},
      {"five replies", {{1, "一"}, {2, "二"}, {3, "三"}, {4, "四"}, {5, "五"}}, {"一", "二", "三", "四", "-"}},
      {"tags removed, then cut at twenty characters",
       {{1, "<b>一二三四五六七八九十一二三四五六七八九十多余</b>"}, {2, "abcdefghij0123456789xyz"},
        {3, "ab一二三四五六七八九十一二三四五六七八九十"}},
       {"一二三四五六七八九十一二三四五六七八九十", "abcdefghij0123456789", "ab一二三四五六七八九十一二三四五六七八", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that wants no file would find the replies of the case before. Removing
    // a file that is not there is no error, so the first case passes here too.
    std::filesystem::remove(root_ / "c/zylqor/users" / kRoute / kEditorUserId / "QReply.Qik");
    if (!c.file.empty()) {
      ASSERT_NO_FATAL_FAILURE(WriteQuickReplies(c.file));
    }
    // The pane was created in SetUp, before this case's file was written, so it has to be told to
    // load the replies before the menu is opened.
    Pane()->LoadQuickReplies();
    const std::vector<win::MenuItemShown> items = OpenQuickReplyMenu(win::ui::MenuDismissed());
    EXPECT_EQ(ItemTexts(items), c.items);
    // The last entry is the separator and is skipped. Writing k + 1 < size() also copes with an
    // empty list, where size() - 1 would wrap round to a huge number. Ids start one above
    // kQuickReplyFirst: four replies have kQuickReplyFirst + 1 to kQuickReplyFirst + 4.
    for (std::size_t k = 0; k + 1 < items.size(); ++k)
      EXPECT_EQ(items[k].id, CTicklonWndSendMsg::kQuickReplyFirst + 1 + k);
  }
}

TEST_F(HtmlEditorTest, ChosenQuickReplyGoesInAtTheCaret) {
  ASSERT_NO_FATAL_FAILURE(WriteQuickReplies({{1, "一"}, {2, "<b>二</b>"}, {3, "三"}}));
  Pane()->LoadQuickReplies();
  // The offset counts from 1, so + 2 is the second reply. It goes into the editor with its tags,
  // although the menu lists replies without them: the cleaned text is for display, not for
  // insertion.
  OpenQuickReplyMenu(win::ui::MenuCommand(CTicklonWndSendMsg::kQuickReplyFirst + 2));
  EXPECT_EQ(Pane()->Editor()->GetSrcMsg(), "<b>二</b>");

  // With three replies the valid commands are kQuickReplyFirst + 1 to + 3. These two calls lie
  // just outside at either end and must leave the text as it was.
  Pane()->OnQuickReplyCommand(CTicklonWndSendMsg::kQuickReplyFirst);
  Pane()->OnQuickReplyCommand(CTicklonWndSendMsg::kQuickReplyFirst + 4);
  EXPECT_EQ(Pane()->Editor()->GetSrcMsg(), "<b>二</b>") << "no reply behind those commands";
}

TEST_F(HtmlEditorTest, PopupSwitchChoosesDisplayKindThree) {
  CZylToolBar& bar = *Pane()->GetPopupToolBar();
  EXPECT_EQ(bar.GetButtonText(CZylBrevHtmlEditWnd::kPopupButton), "弹出确定对话框");
  EXPECT_EQ(bar.GetButtonTip(CZylBrevHtmlEditWnd::kPopupButton), "前端接收到信息时，弹出确定对话框");
  EXPECT_EQ(Pane()->DisplayKind(), CZylBrevHtmlEditWnd::kDisplayKindTicker);

  CRect button;
  ASSERT_TRUE(bar.GetButtonRect(CZylBrevHtmlEditWnd::kPopupButton, &button));
  // Clicks the middle of the button as a user would, rather than setting its state, so the bar's
  // own mouse handling is covered. The second click on the same spot must switch back, which shows
  // that the button holds its state between clicks.
  ASSERT_TRUE(win::ClickAt(bar.GetSafeHwnd(), button.CenterPoint()));
  EXPECT_EQ(Pane()->DisplayKind(), CZylBrevHtmlEditWnd::kDisplayKindPopup);
  ASSERT_TRUE(win::ClickAt(bar.GetSafeHwnd(), button.CenterPoint()));
  EXPECT_EQ(Pane()->DisplayKind(), CZylBrevHtmlEditWnd::kDisplayKindTicker);
}

TEST_F(HtmlEditorTest, SendKeysPublishTheEditorsText) {
  Pane()->Editor()->SetHtmlStr("开会");
  ASSERT_TRUE(win::PressKey(Pane()->Editor()->GetSafeHwnd(), VK_RETURN, win::kControl));
  EXPECT_EQ(Notices(), std::vector<std::string>{kNoGroupNotice});
}

TEST_F(HtmlEditorTest, BarsHideTheConversationsButtonsAndShowTheDateButton) {
  for (const UINT hidden : {CTicklonWndSendMsg::kSendFileButton, CTicklonWndSendMsg::kMainBarButton,
                            CTicklonWndSendMsg::kPictureButton})
    EXPECT_FALSE(Pane()->GetMainToolBar()->IsButtonVisible(hidden)) << hidden;
  CZylToolBar& sendBar = *Pane()->GetSendToolBar();
  EXPECT_TRUE(sendBar.IsButtonVisible(CZylBrevHtmlEditWnd::kDateButton));
  EXPECT_EQ(sendBar.GetButtonText(CZylBrevHtmlEditWnd::kDateButton), "起止日期：默认今天");
  EXPECT_EQ(sendBar.GetButtonTip(CZylBrevHtmlEditWnd::kDateButton), "设置公告信息的起止日期");
}

TEST_F(HtmlEditorTest, DateButtonShowsTheChosenDaysAfterOk) {
  Pane()->m_strBegin = "2026-12-20";
  Pane()->m_strEnd = "2026-12-21";
  Driver().ExpectDialog(CSetDateDlg::kTemplateId, {win::ui::Press(IDOK)});
  Pane()->SendMessage(WM_COMMAND, CZylBrevHtmlEditWnd::kDateButton);
  // The fields get the full times, as in the plain-text editor, but the button shows just the
  // days: 2026-12-20 00:00:00 is stored and 2026-12-20 displayed.
  EXPECT_EQ(Pane()->m_strBegin, "2026-12-20 00:00:00");
  EXPECT_EQ(Pane()->m_strEnd, "2026-12-21 23:59:59");
  EXPECT_EQ(Pane()->GetSendToolBar()->GetButtonText(CZylBrevHtmlEditWnd::kDateButton),
            "起止日期：2026-12-20至2026-12-21");
}

// ---- Under the host: the send keys and the popup switch reach the service ------------------------------

class EditorsUnderHostTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    // The group has to be in the tables before LogIn, and the test later ticks it as row 0 of the
    // group list. The module is handed the address of tables_, so tables_ is declared before
    // module_ and outlives it.
    tables_.groups = {tickerra_test::Group("G1", "一组")};
    module_ = std::make_unique<TickerraUnderHost>(&tables_);
    ASSERT_TRUE(module_->LogIn());
    view_ = module_->View();
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    module_.reset();
    TickerraRootTest::TearDown();
  }

  // The Title of the marquee document the send dialog took to the relay; empty when none went.
  std::string PublishedTitle() const {
    for (const std::vector<BYTE>& packet : module_->relay.packets) {
      if (ReadTransmitHeader(packet).nCommand != kCmdInsertOutLineByXml) continue;
      // The body is read as a C string starting right behind the header, so it ends at the first
      // zero byte and not at the packet's length.
      const std::string body = reinterpret_cast<const char*>(packet.data() + kTransmitHeaderSize);
      const std::size_t begin = body.find("<Title>");
      const std::size_t end = body.find("</Title>");
      // The 7 is the length of the opening tag. For "<Title>3</Title>" begin is 0 and end is 8, so
      // one character is taken from position 7: "3".
      if (begin != std::string::npos && end != std::string::npos) return body.substr(begin + 7, end - begin - 7);
    }
    return {};
  }

  tickerra_test::MessagingTables tables_;
  std::unique_ptr<TickerraUnderHost> module_;
  CSendRollMsgView* view_ = nullptr;
};

// The document's Title carries the display kind, not a heading: "1" for the ticker and "3" for the
// popup. The plain-text editor has no popup switch in these cases and sends "1" with both of its
// keys.
TEST_F(EditorsUnderHostTest, SendKeysPublishWithTheDisplayKindOfThePopupSwitch) {
  struct Case {
    const char* name;
    int editType;
    bool popup;
    int key;
    unsigned modifiers;
    const char* title;
  };
  const Case cases[] = {
      {"text editor, Ctrl+Enter", 0, false, VK_RETURN, win::kControl, "1"},
      {"text editor, Alt+S", 0, false, 'S', win::kAlt, "1"},
      {"HTML editor, popup switch off", 1, false, VK_RETURN, win::kControl, "1"},
      {"HTML editor, popup switch on", 1, true, 'S', win::kAlt, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops what the login and the earlier cases sent; PublishedTitle would otherwise find an
    // older document first.
    module_->relay.packets.clear();
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(CZylQorBrevResource::kPublishingViewId));
    view_->SetEditType(c.editType);
    // Ticks the one group, G1. Without a ticked group the send would stop at the no-group notice
    // and no dialog would open.
    view_->GroupList().List().SetCheck(0, BST_CHECKED);
    CWnd* editor = nullptr;
    if (c.editType == 0) {
      editor = view_->TextEditor().View();
      editor->SetWindowText("开会");
    } else {
      view_->HtmlEditor().Editor()->SetHtmlStr("开会");
      view_->HtmlEditor().GetPopupToolBar()->CheckButton(CZylBrevHtmlEditWnd::kPopupButton, c.popup);
      editor = view_->HtmlEditor().Editor();
    }
    // The relay stand-in does not answer: the dialog ends when its answer wait is over.
    win::UiDriver::Instance().ExpectDialog(CSendDtDlg::kTemplateId,
                                           {win::ui::Wait(1000 * CSendDtDlg::kAnswerWaitSeconds)});
    // The key press runs the whole send, modal dialog included, before it returns. The dialog's
    // step must therefore be scripted beforehand, and the packet is already recorded when the
    // title is read.
    ASSERT_TRUE(win::PressKey(editor->GetSafeHwnd(), c.key, c.modifiers));
    EXPECT_EQ(PublishedTitle(), c.title);
  }
}

// ---- The popup -------------------------------------------------------------------------------------------

TEST_F(EditorsTest, PopupShowsTheMarqueeCleaned) {
  // Mixes what the cleaning keeps with what it drops. The bold text, the http picture and the
  // https link survive whole. The onclick attribute goes, and so do the script and the iframe with
  // their contents. The file: picture and the javascript: link keep their tags but lose the
  // address, leaving a bare img and a bare a.
  const char marquee[] =
      "<p onclick=\"x()\"><b>通知</b><script>alert(1)</script><img src=\"http://pic.example/a.gif\">"
      "<img src=\"file:///C:/secret.bmp\"><a href=\"javascript:x()\">点</a><a href=\"https://a.example/\">网</a>"
      "<iframe src=\"http://x/\"></iframe></p>";
  CPopupMsgDlg dialog(marquee, &frame_);
  CString shown;
  CString page;
  DWORD exStyle = 0;
  // The display's window exists while the dialog runs, so the step copies what it needs into the
  // outer variables, and the comparisons follow once RunModal has returned.
  Driver().ExpectDialog(CPopupMsgDlg::kTemplateId, {win::ui::Call([&] {
                                                      shown = dialog.Display().GetHtmlText();
                                                      page = dialog.Display().GetPageHtml();
                                                      exStyle = dialog.Display().GetExStyle();
                                                    })});
  RunModal(dialog);
  EXPECT_EQ(shown,
            "<p><b>通知</b><img src=\"http://pic.example/a.gif\"><img><a>点</a><a href=\"https://a.example/\">网</a></p>");
  EXPECT_NE(page.Find(".mine"), -1) << "the text shown in the page with the message styles";
  EXPECT_TRUE(exStyle & WS_EX_STATICEDGE);
  const std::vector<win::UiRecord> dialogs = Driver().Records(win::UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "信息公告");
}

TEST_F(EditorsTest, PopupPaneFollowsTheClientArea) {
  CPopupMsgDlg dialog("通知", &frame_);
  CRect client;
  CRect pane;
  Driver().ExpectDialog(CPopupMsgDlg::kTemplateId, {win::ui::Call([&] {
                                                      // The two flags make Windows ignore the position and
                                                      // the null window, so this call changes the size
                                                      // alone.
                                                      dialog.SetWindowPos(nullptr, 0, 0, 420, 330,
                                                                          SWP_NOMOVE | SWP_NOZORDER);
                                                      dialog.GetClientRect(&client);
                                                      dialog.Display().GetWindowRect(&pane);
                                                    })});
  RunModal(dialog);
  // Only the extents are compared: GetWindowRect answers in screen coordinates while a client
  // rectangle starts at 0,0, so the corners would differ even for a pane that fits exactly.
  EXPECT_EQ(pane.Width(), client.Width());
  EXPECT_EQ(pane.Height(), client.Height());
}

}  // namespace
