// The notice pop-up: its place and address, the notice frame's close button and fade, and the studio view that
// shows it on the host's request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dawnpad_test_support.h"
#include "notice/NoticeLayout.h"
#include "notice/NoticePictures.h"
#include "notice/ZylQorRemarkHtmlFrame.h"
#include "loopback.h"
#include "win/gdi.h"
#include "win/window.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylAppStudioView.h"
#include "zyltest/TypingElsewhere.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- Place and address -------------------------------------------------------------------------------------

TEST(NoticeLayoutTest, ThePopupStaysOnTheScreenAboveTheRequestedPoint) {
  // The pop-up is 348 wide and 242 high and ends at the requested y. For 900,500 on a screen 1024
  // wide, x is held to 1024 - 348 = 676 and y becomes 500 - 242 = 258. With y 242 the top is
  // exactly 0 and accepted; with 241 it would be -1, so the top goes to 26 instead.
  const struct {
    int x, y;
    CPoint origin;
  } cases[] = {
      {-30, 100, CPoint(0, 26)},   // left of the screen, too close to the top
      {900, 500, CPoint(676, 258)},  // past the right edge
      {10, 242, CPoint(10, 0)},     // just fits above the point
      {676, 241, CPoint(676, 26)},
  };
  for (const auto& c : cases) {
    const CPoint origin = dawnpad::NoticePopupOrigin(c.x, c.y, 1024);
    EXPECT_EQ(origin.x, c.origin.x) << c.x << "," << c.y;
    EXPECT_EQ(origin.y, c.origin.y) << c.x << "," << c.y;
  }
}

TEST(NoticeLayoutTest, TheUserIdIsEncodedIntoWebAddressesOnly) {
  const struct {
    const char* page;
    const char* user;
    // Without a value the page must not be loaded at all. That differs from an empty user, which
    // still gives an address, ending in "UserID=".
    std::optional<std::string> address;
  } cases[] = {
      {"http://notice.example/pop.asp", "zhang", "http://notice.example/pop.asp?UserID=zhang"},
      {"HTTPS://notice.example/pop.asp?a=1", "zhang", "HTTPS://notice.example/pop.asp?a=1&UserID=zhang"},
      {"http://notice.example/pop.asp#top", "z", "http://notice.example/pop.asp?UserID=z#top"},
      {"http://notice.example/", "a&b=c d#e", "http://notice.example/?UserID=a%26b%3Dc%20d%23e"},
      {"http://notice.example/", "张-._~", "http://notice.example/?UserID=%D5%C5-._~"},
      {"http://notice.example/", "", "http://notice.example/?UserID="},
      {"file:///etc/passwd", "zhang", std::nullopt},
      {"C:\\ZylQor\\notice.htm", "zhang", std::nullopt},
      {"javascript:alert(1)", "zhang", std::nullopt},
      {"http://", "zhang", std::nullopt},
      {"http:///path", "zhang", std::nullopt},
      {"", "zhang", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dawnpad::NoticePageAddress(c.page, c.user), c.address) << c.page;
}

TEST(NoticeCloseButtonTest, MovesBetweenItsStatesAsTheTableSays) {
  using namespace dawnpad;
  // over and down describe the mouse at a move. Moving with the button held doesn't press a
  // hovered button; that takes a button-down message. Likewise a pressed button stays pressed
  // while the mouse is over it, even with down false, because the release is handled by the
  // button-up message. Off the button, a press is remembered as kClosePressedOff while the mouse
  // button is held and dropped once it isn't.
  const struct {
    int state;
    bool over, down;
    int next;
  } cases[] = {
      {kCloseNormal, true, false, kCloseHover},        {kCloseNormal, false, true, kCloseNormal},
      {kCloseHover, true, true, kCloseHover},          {kCloseHover, false, false, kCloseNormal},
      {kClosePressed, true, false, kClosePressed},     {kClosePressed, false, true, kClosePressedOff},
      {kClosePressed, false, false, kCloseNormal},     {kClosePressedOff, true, true, kClosePressed},
      {kClosePressedOff, true, false, kClosePressedOff}, {kClosePressedOff, false, true, kClosePressedOff},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextCloseState(c.state, c.over, c.down), c.next) << c.state << " over " << c.over << " down " << c.down;
}

// ---- The frame -------------------------------------------------------------------------------------------

// A window that counts the frame's closed messages.
class NoticeOwner : public CWnd {
 public:
  // A count and not a flag, so that a second closed message for the same fade would show.
  int closed = 0;

 protected:
  LRESULT OnClosed(WPARAM, LPARAM) {
    ++closed;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Without this entry the frame's message would go to the default handling and closed would stay 0.
BEGIN_MESSAGE_MAP(NoticeOwner, CWnd)
ON_MESSAGE(CZylQorRemarkHtmlFrame::kClosedMessage, &NoticeOwner::OnClosed)
END_MESSAGE_MAP()

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A plain RECT has no comparison operator; as a vector its four sides compare in one check, and a
// failure prints them.
std::vector<LONG> Sides(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

class NoticeTest : public DawnpadRootTest {
 protected:
  NoticeTest() : DawnpadRootTest("notice") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    dawnpad::RegisterNoticePictures(g_hDawnpadInstance);
    // The user "zhang" is logged on for the notice. TearDown takes the folders and the slots back,
    // since both outlive the fixture object.
    ASSERT_TRUE(zylfc::SetUserFolders("000001", "zhang"));
  }
  void TearDown() override {
    zylfc::ClearUserFolders();
    zylfc::ResetApplicationSlots();
    DawnpadRootTest::TearDown();
  }

  // The frame shown as the studio view shows it, owned by owner_; the notice page is page.
  void ShowFrame(const char* page) {
    // Filled before the frame exists, so the address is in place whenever the frame comes to load
    // its page.
    zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, page);
    // The owner needs a real window, as the frame posts its closed message there. It is created
    // without WS_VISIBLE and stays out of the screen pixels checked later.
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    frame_ = std::make_unique<CZylQorRemarkHtmlFrame>();
    ASSERT_TRUE(frame_->Create(nullptr));
    frame_->SetOwner(&owner_, 1);
    // The position 100,100 is the base of the screen coordinates expected in the tests below.
    // SWP_NOACTIVATE shows the frame without activating it.
    frame_->SetWindowPos(&CWnd::wndTopMost, 100, 100, dawnpad::kNoticePopupWidth, dawnpad::kNoticePopupHeight,
                         SWP_SHOWWINDOW | SWP_NOACTIVATE);
  }

  int Opacity() const {
    BYTE alpha = 0;
    // EXPECT, because ASSERT can't be used in a function that returns a value. On failure the
    // result is 0.
    EXPECT_TRUE(GetLayeredWindowAttributes(*frame_, nullptr, &alpha, nullptr));
    return alpha;
  }
  // One period of the fade timer; the opacity after it.
  int Tick() {
    // Moves the test's clock by exactly one period and then dispatches the messages; the timer
    // message has no effect until it is pumped. Advancing several periods at once would not show
    // the single steps.
    clock_->Advance(CZylQorRemarkHtmlFrame::kFadePeriodMs);
    win::PumpMessages();
    return Opacity();
  }
  // In client coordinates: the button 332,2 to 346,16 has its centre at 339,9.
  CPoint CloseCentre() const { return frame_->CloseRect().CenterPoint(); }

  // Declared before frame_, so the frame is destroyed first and doesn't outlive the window it
  // reports to.
  NoticeOwner owner_;
  std::unique_ptr<CZylQorRemarkHtmlFrame> frame_;
};

TEST_F(NoticeTest, TheFrameIsATranslucentTopmostBorderedWindowWithItsCloseButtonAtTheTopRight) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame("ftp://notice.example/"));
  // Visibility and MFC's own activation bit are masked out; the rest must be the border and
  // nothing else, so a caption or a sizing frame would fail here.
  EXPECT_EQ(frame_->GetStyle() & ~(WS_VISIBLE | MFS_SYNCACTIVE), static_cast<DWORD>(WS_BORDER));
  EXPECT_EQ(frame_->GetExStyle(), static_cast<DWORD>(WS_EX_TOPMOST | WS_EX_LAYERED));
  EXPECT_EQ(Opacity(), CZylQorRemarkHtmlFrame::kCreatedOpacity);
  // The client area is 348 - 2 = 346 wide inside the one-pixel border, so the button ends flush
  // with its right edge.
  EXPECT_EQ(Sides(frame_->CloseRect()), Sides({332, 2, 346, 16}));
}

TEST_F(NoticeTest, APageThatIsNoWebAddressIsNotLoadedAndLeavesOnlyTheCaptionStrip) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame("C:\\ZylQor\\zylconfig\\template.ini"));
  CZylQorRemarkHtmlView* page = frame_->View();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->NavigateFailed());
  EXPECT_EQ(page->GetLocationURL(), "");
  EXPECT_FALSE(page->IsWindowVisible());
  EXPECT_EQ(page->GetDlgCtrlID(), CZylQorRemarkHtmlFrame::kPageControlId);
  CRect place;
  page->GetWindowRect(&place);
  // The frame lies at 100,100 and its border takes one pixel: left 101, right 448 - 1 = 447,
  // bottom 342 - 1 = 341. The strip of 26 below the border puts the top at 101 + 26 = 127.
  EXPECT_EQ(Sides(place), Sides({101, 127, 447, 341})) << "below the caption strip, inside the border";
}

TEST_F(NoticeTest, ThePageShowsOnceLoadedUnlessALoadFailedBefore) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame("http://127.0.0.1:1/pop.asp"));
  CZylQorRemarkHtmlView loaded;
  // Created without WS_VISIBLE, so being visible afterwards shows that the successful load made it
  // so.
  ASSERT_TRUE(loaded.Create(CRect(0, 0, 100, 100), frame_.get(), 1, WS_CHILD));
  EXPECT_TRUE(loaded.NavigatePage("view.htm"));
  EXPECT_TRUE(loaded.IsWindowVisible());

  CZylQorRemarkHtmlView* failed = frame_->View();
  ASSERT_TRUE(failed->NavigateFailed()) << "nothing listens there";
  EXPECT_FALSE(failed->IsWindowVisible());
  // The second load succeeds, yet the view stays hidden: the earlier failure is kept in the view
  // and decides over later results.
  EXPECT_TRUE(failed->NavigatePage("view.htm"));
  EXPECT_FALSE(failed->IsWindowVisible()) << "a page that failed once stays hidden";
}

TEST_F(NoticeTest, ReleasingTheCloseButtonAfterMovingOffItDoesNotClose) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame(""));
  const CPoint close = CloseCentre();
  frame_->SendMessage(WM_MOUSEMOVE, 0, At(close.x, close.y));
  EXPECT_EQ(frame_->CloseState(), dawnpad::kCloseHover);
  frame_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(close.x, close.y));
  EXPECT_EQ(frame_->CloseState(), dawnpad::kClosePressed);
  // The button is left with the mouse button still held, so the press is suspended, not cancelled.
  // The release that follows at 10,10 then ends it without starting the fade.
  frame_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 10));
  EXPECT_EQ(frame_->CloseState(), dawnpad::kClosePressedOff);
  frame_->SendMessage(WM_LBUTTONUP, 0, At(10, 10));
  EXPECT_FALSE(frame_->IsFading());

  // A second press on the same frame shows that the abandoned one left nothing behind. Going off
  // and back resumes it, and the release on the button starts the fade.
  frame_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(close.x, close.y));
  frame_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 10));
  frame_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(close.x, close.y));
  EXPECT_EQ(frame_->CloseState(), dawnpad::kClosePressed) << "pressed again when back on the button";
  frame_->SendMessage(WM_LBUTTONUP, 0, At(close.x, close.y));
  EXPECT_TRUE(frame_->IsFading());
  EXPECT_EQ(frame_->CloseState(), dawnpad::kCloseNormal);
}

TEST_F(NoticeTest, TheFadeRunsFrom235To15ThenHidesAndTellsTheOwnerOnce) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame(""));
  frame_->StartFade();
  std::vector<int> opacities;
  for (int step = 0; step < 12; ++step) opacities.push_back(Tick());
  // Each tick takes 20 off: the first leaves 235, the twelfth 235 - 11 * 20 = 15. The thirteenth
  // would fall below 0, so the window is hidden instead.
  EXPECT_THAT(opacities, ElementsAre(235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 35, 15));
  EXPECT_TRUE(frame_->IsWindowVisible());
  Tick();
  EXPECT_FALSE(frame_->IsWindowVisible());
  EXPECT_FALSE(frame_->IsFading());
  // Further ticks after the end must not report again; a timer left running would raise the count
  // above 1.
  for (int step = 0; step < 5; ++step) Tick();
  EXPECT_EQ(owner_.closed, 1);

  // The fade left the window hidden, so it is shown again before the next one.
  frame_->ShowWindow(SW_SHOWNOACTIVATE);
  frame_->StartFade();
  EXPECT_EQ(Tick(), 230) << "a later fade starts from 250";
}

TEST_F(NoticeTest, APressOnTheCaptionStripFreezesTheFade) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame(""));
  frame_->StartFade();
  Tick();
  Tick();
  // The point 40,10 lies in the strip of 26 and well left of the button, which begins at 332.
  frame_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
  frame_->SendMessage(WM_LBUTTONUP, 0, At(40, 10));
  // Two ticks brought the opacity from 235 to 215. An unfrozen fade would be hidden after eleven
  // more, so twenty ticks at 215 show that it has really stopped.
  for (int step = 0; step < 20; ++step) EXPECT_EQ(Tick(), 215);
  EXPECT_TRUE(frame_->IsWindowVisible());
  EXPECT_EQ(owner_.closed, 0);
}

TEST_F(NoticeTest, TheFrameDrawsItsStripBorderAndCloseButtonBlendedOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(ShowFrame(""));
  const auto picture = win::RenderWindow(*frame_);
  ASSERT_TRUE(picture);
  const win::Picture close = dawnpad::NoticeCloseButtonPicture();
  // The button starts at 332,2, so 339,9 is its pixel 7,7. The rendered window holds the unblended
  // colours, which is why this one must match exactly, while the screen pixel below must not.
  EXPECT_EQ(picture->Pixel(339, 9), close.Pixel(dawnpad::kNoticeCloseNormalX + 7, 7)) << "the normal face";
  EXPECT_EQ(picture->Pixel(0, 26), RGB(128, 128, 128)) << "the line around the page";

  HDC screen = GetDC(nullptr);
  const COLORREF shown = GetPixel(screen, 100 + 339, 100 + 9);
  ReleaseDC(nullptr, screen);
  EXPECT_NE(shown, close.Pixel(dawnpad::kNoticeCloseNormalX + 7, 7)) << "blended with the desktop at opacity 250";
}

// ---- The studio view -------------------------------------------------------------------------------------

class NoticePopupTest : public NoticeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(NoticeTest::SetUp());
    m_host = std::make_unique<DawnpadUnderHost>();
    // The fixture keeps a plain pointer and doesn't delete the view; it may be used only while
    // m_host exists.
    m_view = m_host->MakeStudioView();
    ASSERT_NE(m_view, nullptr);
  }
  void TearDown() override {
    // The host goes first, while the user folders, slots and root folder it worked with are still
    // there; the base class then clears them.
    m_host.reset();
    NoticeTest::TearDown();
  }

  // Needs an existing notice frame; NoticeFrame() is null before the first request and after a
  // finished fade.
  CRect PopupRect() const {
    CRect rect;
    m_view->NoticeFrame()->GetWindowRect(&rect);
    return rect;
  }

  std::unique_ptr<DawnpadUnderHost> m_host;
  CZylQorStudioView* m_view = nullptr;
};

TEST_F(NoticePopupTest, TheRequestPlacesThePopupOnTheScreen) {
  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, "ftp://notice.example/");
  m_view->ShowNoticePopup(1, -30, 100);
  ASSERT_NE(m_view->NoticeFrame(), nullptr);
  EXPECT_TRUE(m_view->NoticeFrame()->IsWindowVisible());
  // -30,100 is moved to 0,26, and adding 348 and 242 gives the right and bottom sides.
  EXPECT_EQ(Sides(PopupRect()), Sides({0, 26, 348, 268}));
  EXPECT_EQ(m_view->NoticeFrame()->OwnerValue(), 1);

  // Hidden first, because a request while the pop-up is visible fades it out. A hidden one is
  // placed anew: 900,500 gives 676,258.
  m_view->NoticeFrame()->ShowWindow(SW_HIDE);
  m_view->ShowNoticePopup(3, 900, 500);
  EXPECT_EQ(Sides(PopupRect()), Sides({676, 258, 1024, 500}));
}

TEST_F(NoticePopupTest, ASecondRequestFadesThePopupOutAndTheViewDropsItAfterwards) {
  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, "ftp://notice.example/");
  m_view->ShowNoticePopup(1, 100, 500);
  m_view->ShowNoticePopup(1, 100, 500);
  ASSERT_TRUE(m_view->NoticeFrame()->IsFading());
  // Twelve ticks lower the opacity and the thirteenth hides the frame, after which the view lets
  // go of it. Tick() can't serve here: it reads the fixture's frame_, which is empty in these
  // tests.
  for (int step = 0; step < 13; ++step) {
    clock_->Advance(CZylQorRemarkHtmlFrame::kFadePeriodMs);
    win::PumpMessages();
  }
  EXPECT_EQ(m_view->NoticeFrame(), nullptr);
}

// The notice was the user's (his id is in its page): it goes when he logs off.
TEST_F(NoticePopupTest, TheNoticeGoesWhenTheUserLogsOff) {
  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, "ftp://notice.example/");
  m_view->ShowNoticePopup(1, 100, 500);
  ASSERT_NE(m_view->NoticeFrame(), nullptr);
  // The handle is taken beforehand, since the frame object is gone after the log-off. It then
  // shows that the window itself was destroyed, not just the view's pointer cleared.
  const HWND frame = m_view->NoticeFrame()->GetSafeHwnd();

  m_view->OnCloseUserDocument("", "");

  EXPECT_EQ(m_view->NoticeFrame(), nullptr);
  EXPECT_FALSE(::IsWindow(frame));
}

// The notice page's address holds the account, key and id of the user it was named for: the next user's pop-up
// never loads it, whether his login names a page of his own or none.
TEST_F(NoticePopupTest, TheNoticePageIsTheLoginsOwnAndGoesAtTheLogOff) {
  const auto noticePage = [] {
    char page[dawnpad::kNoticeAddressSize] = {};
    CZylAppStudioView::GetApplicationString(dawnpad::kAppStringNoticePage, page, sizeof page);
    return std::string(page);
  };
  const auto login = [this](const char* answerXml) {
    CQorNode answer;
    // A failed ASSERT leaves this lambda only; the check of the page after the call catches an
    // answer that didn't load.
    ASSERT_TRUE(answer.LoadXML(answerXml));
    m_view->DrawMenuBarButtons(&answer, 0);
  };
  constexpr char kNamesOne[] =
      "<Answer><Popup>http://notice.example/a?key=A</Popup><BillHtml>1</BillHtml></Answer>";
  // The third answer does name a page but has no BillHtml, and the result is still an empty slot:
  // a Popup counts only along with the bills, and the old page goes in that case too.
  const struct {
    const char* name;
    std::function<void()> next;
  } kCases[] = {
      {"a log-off", [this] { m_view->OnCloseUserDocument("", ""); }},
      {"a login answer without one", [&] { login("<Answer><BillHtml>1</BillHtml></Answer>"); }},
      {"a login answer without bills", [&] { login("<Answer><Popup>http://other.example/</Popup></Answer>"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Logs in with a page before each case, so the empty slot afterwards comes from the step under
    // test and not from the case before.
    login(kNamesOne);
    ASSERT_EQ(noticePage(), "http://notice.example/a?key=A");
    c.next();
    EXPECT_EQ(noticePage(), "");
  }
}

TEST_F(NoticePopupTest, AnEvenKindDoesNothingAndWithoutANoticePageTheFallbackPageOpens) {
  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, "http://notice.example/");
  m_view->ShowNoticePopup(2, 100, 500);
  EXPECT_EQ(m_view->NoticeFrame(), nullptr);

  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, "");
  zylfc::SetApplicationString(dawnpad::kAppStringNoticeFallback, "http://fallback.example/");
  // -1 is odd as well but opens nothing, neither pop-up nor fallback. Together with kind 2 above
  // it shows that the kind has to be positive and odd.
  m_view->ShowNoticePopup(-1, 100, 500);
  EXPECT_THAT(dawnpad_test::HostCallsOf("RunIE"), IsEmpty());
  m_view->ShowNoticePopup(1, 100, 500);
  // Exactly one call, so the two requests that were to do nothing left no trace in the host
  // either.
  EXPECT_THAT(dawnpad_test::HostCallsOf("RunIE"), ElementsAre("address \"http://fallback.example/\", numbers 0 0"));
  EXPECT_EQ(m_view->NoticeFrame(), nullptr);
}

// The notice comes up at login while the user types in another window: it is shown without taking the keyboard
// (as desktop notices are), so nothing he types goes to a window he did not choose.
TEST_F(NoticePopupTest, ThePopupWhosePageArrivesWhileTheUserTypesTakesNoKeyboard) {
  nettest::HttpServer server;
  server.Routes().Get("/pop.asp", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body>notice</body></html>", "text/html");
  });
  server.Start();
  zylfc::SetApplicationString(dawnpad::kAppStringNoticePage, server.Url("/pop.asp").c_str());
  zyltest::TypingElsewhere user;
  // The typing starts before the request and goes on after the page has arrived, so the text spans
  // the moment at which a window could take the focus.
  user.Begins();
  m_view->ShowNoticePopup(1, 100, 500);
  ASSERT_TRUE(m_view->NoticeFrame()->IsWindowVisible());
  // The view becomes visible only with a loaded page. Without this check the test could pass
  // because the page never came.
  ASSERT_TRUE(m_view->NoticeFrame()->View()->IsWindowVisible()) << "its page arrived";
  user.GoesOn();

  EXPECT_EQ(user.Typed(), "abcd");
  // Focus and activation are checked apart: a pop-up could activate itself while the typed text
  // still looked complete.
  EXPECT_EQ(::GetFocus(), user.Edit());
  EXPECT_EQ(::GetActiveWindow(), user.Window());
}

}  // namespace
