// The forum dock view against the forum's pages (served by the web-service stand-in): login when it is made
// and by the home button, the editor pane the pages open and close, the navigation bar, and the logout with
// the close dialog's wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ZylQorQQResource.h"
#include "forum/BBSCloseDlg.h"
#include "forum/QorBbsBaseView.h"
#include "peers_test_support.h"
#include "websvc/WebServiceStandIn.h"
#include "win/uidriver.h"
#include "zyltest/TempFolder.h"

namespace {

using ZylQor_BBS::CBbsHtmlView;
using ZylQor_BBS::CBbsHtmlWnd;
using ZylQor_BBS::CQorBbsBaseView;
namespace ui = win::ui;
using win::UiKind;

constexpr char kLoginPage[] = "<html><body><p id=\"Home\">首页</p></body></html>";
constexpr char kLogoutPage[] = "<html><body><p>已退出</p></body></html>";
// A post list: post 7 with its title and content, post 8 with an empty content.
constexpr char kPostPage[] =
    "<html><body><div id=\"Title_7\">旧标题</div><div id=\"Content_7\">原来的正文</div>"
    "<div id=\"Title_8\">第八</div><div id=\"Content_8\"></div></body></html>";
constexpr char kOtherPage[] = "<html><body><p>别的页</p></body></html>";

// Each test makes its own view after SetUp has written the pages, started the server and set the
// forum address. The content pane gets its commands by message, and the server's list of requests
// shows what the view asked for.
class BbsViewTest : public PeersTest {
 protected:
  // A failed ASSERT returns from its own function and not from the caller, so calls to helpers
  // that assert are wrapped in ASSERT_NO_FATAL_FAILURE.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    // The space, '&' and '=' would break a query string if they went out raw, and so would the '/'
    // in the group ID below. The login test looks for their encoded forms.
    panel_->m_myInfo.strNickname = "王五 &x=1";
    panel_->m_myInfo.nFace = 7;
    panel_->m_strBelongGroupID = "G/01";
    WritePage("QorLogin.html", kLoginPage);
    WritePage("close.html", kLogoutPage);
    WritePage("post.html", kPostPage);
    WritePage("other.html", kOtherPage);
    ASSERT_TRUE(standIn_.Start());
    base_ = standIn_.Address("");
    base_.pop_back();  // the forum base address has no '/' at its end
    // This has to be set before a view is made, because making the view already sends the login.
    resource_->m_strBbsBaseUrl = base_.c_str();
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, "", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
  }
  // The view goes first, while its parent window and the server still exist. The base class's part
  // runs last, as it was set up first.
  void TearDown() override {
    view_.reset();
    frame_.DestroyWindow();
    standIn_.Stop();
    PeersTest::TearDown();
  }

  void WritePage(const char* name, const std::string& html) {
    const std::filesystem::path folder = pages_.Path() / "Qor_BBS";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << html;
  }

  // Makes the dock view, which logs in.
  void MakeView() {
    view_ = std::make_unique<CQorBbsBaseView>();
    // The parent frame is visible too, because IsWindowVisible is true for a child only while its
    // parents are visible.
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, &frame_, 1));
    ASSERT_NE(view_->GetContentView(), nullptr);
  }
  // Dereferences without a check, so it can be used only after MakeView, which asserts that the
  // content view exists.
  CBbsHtmlView& Content() { return *view_->GetContentView(); }
  CBbsEditWnd& Editor() { return view_->GetEditPane(); }
  bool EditorShown() { return Editor().IsWindowVisible() != FALSE; }
  // The path must begin with '/', as the base address has none at its end.
  CString Page(const char* path) const { return CString(base_.c_str()) + path; }
  // SendMessage returns after the handler has run, so a test can check the result on the next
  // line. The message goes straight to the pane, whether or not the button for it is enabled.
  void Command(UINT id) { view_->GetContentPane().SendMessage(WM_COMMAND, id, 0); }

  // Paths with their query strings, in the order the requests came, so back() is the latest one.
  std::vector<std::string> PageTargets() const {
    std::vector<std::string> targets;
    for (const auto& request : standIn_.PageRequests()) targets.push_back(request.target);
    return targets;
  }
  // Time on the test clock. The scripted waits of a dialog move it, so a difference of two
  // readings is exact and can be compared with ==.
  std::uint64_t Now() const { return clock_->MonotonicMs(); }

  // Must stay declared before standIn_, whose initializer takes this folder's path; members are
  // initialized in the order of declaration.
  zyltest::TempFolder pages_{"bbsview"};
  zylwebsvc::WebServiceStandIn standIn_{pages_.Path()};
  std::string base_;
  CWnd frame_;
  std::unique_ptr<CQorBbsBaseView> view_;
};

// ---- Login ---------------------------------------------------------------------------------------------------

TEST_F(BbsViewTest, LogsInWhenMadeAndByTheHomeButtonWithEveryValueEncoded) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  // The nickname goes out as its GBK bytes, so 王五 becomes %CD%F5%CE%E5, then the space %20, '&'
  // %26 and '=' %3D. The '/' of G/01 becomes %2F.
  const std::string login =
      "/Qor_BBS/QorLogin.aspx?ID=001001000001&Name=%CD%F5%CE%E5%20%26x%3D1&GroupID=G%2F01&Face=7";
  // Comparing the whole list also shows that making the view sends one request and not two.
  EXPECT_EQ(PageTargets(), std::vector<std::string>{login});
  EXPECT_EQ(Content().GetLocationURL(), Page(login.c_str()));
  EXPECT_EQ(Content().GetBaseAddress(), base_.c_str()) << "the pages count as the forum's site";
  EXPECT_TRUE(view_->GetContentPane().IsWindowVisible());
  EXPECT_FALSE(EditorShown());

  // Moving to another page first makes that page the last request, so the login found at the end
  // of the list below can only come from the home button.
  Content().Navigate(Page("/Qor_BBS/other.aspx"));
  Command(CBbsHtmlWnd::kCmdHome);
  EXPECT_EQ(PageTargets().back(), login);
  EXPECT_EQ(Content().GetLocationURL(), Page(login.c_str()));
}

TEST_F(BbsViewTest, TheHostsViewMadeBeforeTheLoginAnswerLogsInWhenOpened) {
  // With 0 the host gets a view that has no page yet. The call with 1 returns the same view and
  // logs it in, so the two calls together cause a single request.
  CQorBbsBaseView* hosts = resource_->GetBbsDisplay(0);
  ASSERT_NE(hosts, nullptr);
  EXPECT_TRUE(hosts->GetContentView()->GetLocationURL().IsEmpty());
  ASSERT_EQ(resource_->GetBbsDisplay(1), hosts);
  EXPECT_EQ(PageTargets().size(), 1u);
  // A match at the length of the base address means that the path follows the base directly. The
  // check stops after the ID because the other values are covered by the test above.
  EXPECT_EQ(hosts->GetContentView()->GetLocationURL().Find("/Qor_BBS/QorLogin.aspx?ID=001001000001&"),
            static_cast<int>(base_.size()));
}

TEST_F(BbsViewTest, WithoutAForumServerThereIsNoLoginNorLogout) {
  // Emptied before the view is made, since the login at creation would otherwise go out.
  resource_->m_strBbsBaseUrl.Empty();
  ASSERT_NO_FATAL_FAILURE(MakeView());
  Command(CBbsHtmlWnd::kCmdHome);
  // Closing still reports 1, though there is no request to send and no dialog to wait in.
  EXPECT_EQ(view_->OnCloseZylView(), 1);
  EXPECT_TRUE(PageTargets().empty());
  EXPECT_TRUE(win::UiDriver::Instance().Records(UiKind::Dialog).empty());
  EXPECT_NE(view_->GetEditPane().GetSafeHwnd(), nullptr) << "the panes exist all the same";
}

TEST_F(BbsViewTest, ALoginPageThatFailsToLoadLeavesTheViewEmpty) {
  std::filesystem::remove(pages_.Path() / "Qor_BBS" / "QorLogin.html");
  // The failed login does not fail the creation of the window; it shows in the empty address and
  // in Login returning false.
  ASSERT_NO_FATAL_FAILURE(MakeView());
  EXPECT_EQ(standIn_.PageRequests().at(0).status, 404);
  EXPECT_TRUE(Content().GetLocationURL().IsEmpty());
  EXPECT_FALSE(Content().Login());
}

// ---- The navigation bar --------------------------------------------------------------------------------------

TEST_F(BbsViewTest, BackAndForwardFollowTheViewsHistory) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  CZylToolBar* bar = view_->GetContentPane().GetNavigationBar();
  ASSERT_NE(bar, nullptr);
  // The login page is the only entry of the history, so there is nothing on either side of it.
  EXPECT_FALSE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdBack));
  EXPECT_FALSE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdForward));
  EXPECT_TRUE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdHome));
  EXPECT_FALSE(bar->IsButtonVisible(CBbsHtmlWnd::kHiddenButton1));
  EXPECT_FALSE(bar->IsButtonVisible(CBbsHtmlWnd::kHiddenButton2));

  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/other.aspx")));
  EXPECT_TRUE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdBack));
  Command(CBbsHtmlWnd::kCmdBack);
  // "/Qor_BBS/" is 9 characters long, so the page name starts 9 after the end of the base address.
  EXPECT_EQ(Content().GetLocationURL().Find("QorLogin.aspx"), static_cast<int>(base_.size()) + 9);
  EXPECT_FALSE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdBack));
  EXPECT_TRUE(bar->IsButtonEnabled(CBbsHtmlWnd::kCmdForward));
  Command(CBbsHtmlWnd::kCmdForward);
  EXPECT_EQ(Content().GetLocationURL(), Page("/Qor_BBS/other.aspx"));
}

TEST_F(BbsViewTest, RefreshReloadsWithoutAnotherPageListEntry) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/other.aspx")));
  // A copy taken before the refresh, so the comparison below is with the earlier list and not with
  // the list itself.
  const std::vector<CString> pages = Content().GetPages();
  const std::size_t requests = standIn_.PageRequests().size();
  Command(CBbsHtmlWnd::kCmdRefresh);
  // One more request shows that the page was really fetched again and not merely redrawn.
  EXPECT_EQ(standIn_.PageRequests().size(), requests + 1);
  EXPECT_EQ(Content().GetPages(), pages);
}

// ---- The editor pane -----------------------------------------------------------------------------------------

constexpr char kQuoteOfNothing[] = "原文如下：<BR><HR";

// One call of OpenEdit and the editor state it must leave behind.
struct OpenEditCase {
  const char* name;
  const char* infoId;
  const char* bigClassId;
  // Bits that can be combined; 0 starts a new post.
  DWORD flags;
  int expectedMode;
  const char* expectedTitle;
  const char* contentHolds;  // a part of the editor's text; "" for an empty text
  int expectedModify;
};

// Edit takes title and content from the page, and a quote of post 8 takes its title though the
// content is empty. Reply together with quote gives the quote mode, but neither title nor content,
// although post 7 has both. Post 9 is not on the page and gives the same empty quote.
const OpenEditCase kOpenEditCases[] = {
    {"NewPostInAClass", "", "B1", 0, CBbsEditWnd::kNewPost, "", "", 0},
    {"EditOfThePostOnThePage", "7", "", CBbsEditWnd::kOpenModify, CBbsEditWnd::kEditPost, "旧标题", "原来的正文", 1},
    {"Reply", "7", "", CBbsEditWnd::kOpenReply, CBbsEditWnd::kReply, "", "", 0},
    {"QuoteOfAnEmptyContent", "8", "", CBbsEditWnd::kOpenQuote, CBbsEditWnd::kQuote, "第八", kQuoteOfNothing, 0},
    {"ReplyAndQuoteTogetherQuoteNothing", "7", "", CBbsEditWnd::kOpenReply | CBbsEditWnd::kOpenQuote,
     CBbsEditWnd::kQuote, "", kQuoteOfNothing, 0},
    {"QuoteOfAPostMissingFromThePage", "9", "", CBbsEditWnd::kOpenQuote, CBbsEditWnd::kQuote, "", kQuoteOfNothing, 0},
};

TEST_F(BbsViewTest, OpenEditChoosesThePostModeFromThePage) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/post.aspx")));
  // The cases share one view, so the order tests clearing as well: the edit leaves 旧标题 and the
  // modify flag 1, and the reply after it must find the title empty and the flag 0.
  for (const OpenEditCase& c : kOpenEditCases) {
    SCOPED_TRACE(c.name);
    Content().OpenEdit(c.infoId, "", c.bigClassId, "", c.flags);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(Editor().GetPostMode(), c.expectedMode);
    EXPECT_EQ(Editor().GetTitle(), c.expectedTitle);
    const CString text = Editor().GetEditor()->GetHtmlStr();
    // Searching for an empty string would prove nothing, so an empty text is checked as one
    // without any tag.
    if (c.contentHolds[0] == '\0')
      EXPECT_EQ(text.Find("<"), -1) << text.GetString();
    else
      EXPECT_GE(text.Find(c.contentHolds), 0) << text.GetString();
    EXPECT_EQ(Editor().m_nModify, c.expectedModify);
    EXPECT_EQ(Editor().m_strQuestionInfoId, c.infoId);
    EXPECT_EQ(Editor().m_strBigClassId, c.bigClassId);
  }
}

TEST_F(BbsViewTest, EditOfAnEmptyContentKeepsTheModeAndSetsTheModifyFlag) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/post.aspx")));
  // Two earlier modes show that the mode is really kept and not set to some fixed value. After a
  // reply to post 7, opening the empty post 8 for editing leaves kReply and sets m_nModify to 1;
  // after a quote it leaves kQuote.
  for (const int earlierMode : {CBbsEditWnd::kReply, CBbsEditWnd::kQuote}) {
    const DWORD earlierFlags = earlierMode == CBbsEditWnd::kReply ? CBbsEditWnd::kOpenReply : CBbsEditWnd::kOpenQuote;
    Content().OpenEdit("7", "", "", "", earlierFlags);
    Content().OpenEdit("8", "", "", "", CBbsEditWnd::kOpenModify);
    EXPECT_EQ(Editor().GetPostMode(), earlierMode);
    EXPECT_EQ(Editor().m_nModify, 1);
  }
}

TEST_F(BbsViewTest, EveryCompletedPageHidesTheEditorPane) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  Content().OpenEdit("", "", "B1", "", 0);
  ASSERT_TRUE(EditorShown());
  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/other.aspx")));  // what a page's script loads after OpenEdit
  EXPECT_FALSE(EditorShown());

  // The pane is opened again each time, as the step before has hidden it. A refresh completes a
  // page too, and CloseEdit hides the pane without any page load.
  Content().OpenEdit("", "", "B1", "", 0);
  Command(CBbsHtmlWnd::kCmdRefresh);
  EXPECT_FALSE(EditorShown());

  Content().OpenEdit("", "", "B1", "", 0);
  Content().CloseEdit();
  EXPECT_FALSE(EditorShown());
}

// The editor hears a click three pixels into its client area, half a second after the page opened it.
TEST_F(BbsViewTest, OpenEditClicksIntoTheEditorHalfASecondLater) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  const HWND editor = Editor().GetEditor()->GetSafeHwnd();
  // Takes the button messages out of the editor's queue instead of dispatching them, so the test
  // can read them and the next call sees only new ones.
  const auto takeClicks = [editor] {
    std::vector<std::pair<UINT, LPARAM>> clicks;
    MSG posted{};
    while (::PeekMessageA(&posted, editor, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE))
      clicks.emplace_back(posted.message, posted.lParam);
    return clicks;
  };
  // Dispatches the timers of the content view and nothing else, which leaves the clicks they post
  // waiting for takeClicks.
  const auto runTimers = [this] {
    MSG timer{};
    while (::PeekMessageA(&timer, Content().GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) ::DispatchMessageA(&timer);
  };
  Content().OpenEdit("", "", "B1", "", 0);
  // One millisecond short of the delay, so the timer is not due; the next single millisecond makes
  // it due.
  clock_->Advance(CBbsHtmlView::kEditorFocusDelayMs - 1);
  runTimers();
  EXPECT_TRUE(takeClicks().empty());

  clock_->Advance(1);
  runTimers();
  // MAKELPARAM puts x in the low word and y in the high word, and both are the same offset. Button
  // down and button up must come at the same point to count as a click.
  const LPARAM point = MAKELPARAM(CBbsHtmlView::kEditorFocusOffset, CBbsHtmlView::kEditorFocusOffset);
  const std::vector<std::pair<UINT, LPARAM>> expected{{WM_LBUTTONDOWN, point}, {WM_LBUTTONUP, point}};
  EXPECT_EQ(takeClicks(), expected);
  EXPECT_EQ(::GetFocus(), editor);
  clock_->Advance(CBbsHtmlView::kEditorFocusDelayMs);
  runTimers();
  EXPECT_TRUE(takeClicks().empty()) << "one click only";
}

// ---- Logout and the close dialog -----------------------------------------------------------------------------

struct CompletedPageCase {
  const char* name;
  const char* path;
  // The value m_nBbsLoggedOut must have after the page has loaded, starting from 0.
  int expectedClosedFlag;
};

TEST_F(BbsViewTest, TheCompletedLogoutPageSetsTheForumClosedFlagWhateverItsCase) {
  const CompletedPageCase cases[] = {
      {"LogoutPage", "/Qor_BBS/close.aspx", 1},
      {"LogoutPageInOtherCase", "/Qor_BBS/Close.ASPX", 1},
      {"AnotherPage", "/Qor_BBS/other.aspx", 0},
  };
  ASSERT_NO_FATAL_FAILURE(MakeView());
  for (const CompletedPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases leave the flag at 1, which the third would otherwise find and mistake
    // for its own.
    resource_->m_nBbsLoggedOut = 0;
    ASSERT_TRUE(Content().Navigate(Page(c.path)));
    EXPECT_EQ(resource_->m_nBbsLoggedOut, c.expectedClosedFlag);
  }
}

TEST_F(BbsViewTest, ClosingLogsOutAndTheDialogEndsAtItsFirstTickEachTime) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  win::UiDriver& driver = win::UiDriver::Instance();
  // The two ways to close the view, with the checks that belong to that way only.
  struct Round {
    const char* name;
    std::function<void()> close;
  };
  const Round rounds[] = {
      {"first logout, by the host's call", [this] { EXPECT_EQ(view_->OnCloseZylView(), 1); }},
      {"second logout, by WM_CLOSE, the page gone", [this] {
         view_->SendMessage(WM_CLOSE);
         EXPECT_FALSE(view_->IsWindowVisible());
       }},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    // The wait is far longer than needed. The dialog closing itself cuts it short, so the time
    // that passes is one tick and not thirty.
    driver.ExpectDialog(CBBSCloseDlg::kTemplateId, {ui::Wait(30 * CBBSCloseDlg::kTickMs)});
    const std::uint64_t start = Now();
    round.close();
    EXPECT_EQ(Now() - start, CBBSCloseDlg::kTickMs);
    EXPECT_EQ(PageTargets().back(), "/Qor_BBS/close.aspx");
    EXPECT_EQ(resource_->m_nBbsLoggedOut, 1);
    // The second logout therefore gets a 404. The flag is not reset between the rounds, and the
    // dialog still ends at its first tick.
    std::filesystem::remove(pages_.Path() / "Qor_BBS" / "close.html");
  }
  const auto dialogs = driver.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].caption, "正在注销论坛，请稍候");
  EXPECT_EQ(dialogs[0].answer, IDOK);
  EXPECT_EQ(dialogs[1].answer, IDOK);
  EXPECT_EQ(standIn_.PageRequests().back().status, 404);
}

// A's pages, his login address among them, must not be where B's Back leads; B's login is B's.
TEST_F(BbsViewTest, TheLogOffForgetsTheUsersPagesAndTheNextLoginLogsTheNextUserIn) {
  ASSERT_NO_FATAL_FAILURE(MakeView());
  ASSERT_TRUE(Content().Navigate(Page("/Qor_BBS/post.aspx")));
  // A cookie value and two pages in the history give the log-off something to clear; without them
  // the checks for empty lists would pass by themselves.
  Content().SetCookValue("Board", "甲的版面");
  win::UiDriver::Instance().ExpectDialog(CBBSCloseDlg::kTemplateId, {ui::Wait(CBBSCloseDlg::kTickMs)});

  EXPECT_EQ(view_->OnCloseZylView(), 1);
  EXPECT_EQ(PageTargets().back(), "/Qor_BBS/close.aspx");
  EXPECT_TRUE(Content().GetLocationURL().IsEmpty());
  EXPECT_TRUE(Content().GetPages().empty());
  EXPECT_TRUE(Content().GetCookValues().empty());
  EXPECT_EQ(Content().GetAnswers().Count(), 0);
  EXPECT_TRUE(Content().GetHtmlStr().IsEmpty());
  EXPECT_FALSE(view_->GetContentPane().GetNavigationBar()->IsButtonEnabled(CBbsHtmlWnd::kCmdBack));
  // Sent although the button is disabled, because the message reaches the pane all the same and
  // the command itself must lead nowhere.
  Command(CBbsHtmlWnd::kCmdBack);
  EXPECT_TRUE(Content().GetLocationURL().IsEmpty()) << "Back leads to none of his pages";

  // Changed before the view is opened again, since the login address is built from the user ID at
  // that time.
  panel_->m_myInfo.strUserID = "001001000009";
  EXPECT_EQ(view_->OnOpenUserDocument("", ""), 1);
  const CString nextLogin = Content().GetLocationURL();
  EXPECT_EQ(nextLogin.Find("/Qor_BBS/QorLogin.aspx?ID=001001000009&"), static_cast<int>(base_.size()));
  Command(CBbsHtmlWnd::kCmdBack);
  EXPECT_EQ(Content().GetLocationURL(), nextLogin) << "the next user's login is the first page of his history";
}

TEST_F(BbsViewTest, WithoutTheLogoutPageTheDialogCyclesItsDotsAndEndsAtTheTwentySecondTick) {
  std::filesystem::remove(pages_.Path() / "Qor_BBS" / "close.html");
  ASSERT_NO_FATAL_FAILURE(MakeView());
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps;
  // Each step waits one tick and then reads the status text. The expected list has 21 texts, so
  // the dialog must still be open after tick 21.
  for (int tick = 1; tick <= CBBSCloseDlg::kMaxTicks + 1; ++tick) {
    steps.push_back(ui::Wait(CBBSCloseDlg::kTickMs));
    // The dialog is the active window while it is shown, so its text can be read without its
    // object.
    steps.push_back(ui::Call([&shown] {
      char text[64] = {};
      ::GetDlgItemTextA(::GetActiveWindow(), CBBSCloseDlg::kStatusId, text, sizeof text);
      shown.emplace_back(text);
    }));
  }
  // Ten more ticks are offered, but the dialog ends at the first of them: 21 + 1 = 22 ticks in the
  // check below, not 31.
  steps.push_back(ui::Wait(10 * CBBSCloseDlg::kTickMs));
  win::UiDriver::Instance().ExpectDialog(CBBSCloseDlg::kTemplateId, steps);

  const std::uint64_t start = Now();
  EXPECT_EQ(view_->OnCloseZylView(), 1);
  EXPECT_EQ(Now() - start, 22 * CBBSCloseDlg::kTickMs);
  // The dialog answers IDOK here as after a completed logout, so this flag is what tells the two
  // apart.
  EXPECT_EQ(resource_->m_nBbsLoggedOut, 0);
  std::vector<std::string> expected;
  // The count of dots returns to 1 after 6. Tick 7 shows one dot again, and tick 21 shows 21 - 18
  // = 3.
  for (int dots : {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3})
    expected.push_back("正在注销论坛中" + std::string(dots, '.'));
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(win::UiDriver::Instance().Records(UiKind::Dialog).size(), 1u);
  EXPECT_EQ(win::UiDriver::Instance().Records(UiKind::Dialog)[0].answer, IDOK);
}

}  // namespace
