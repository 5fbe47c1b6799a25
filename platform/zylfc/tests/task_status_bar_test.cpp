/*
 * Exercises the host's task status bar through a module object: windows are made from a runtime
 * class, shown, hidden and removed, and the tests look at the result. The fixture registers the
 * resource "Tickerra" and attaches module_ to it before a test body runs; afterwards it releases
 * the host's registrations and then the resources. A probe window paints one flat colour and
 * writes its destruction to a global list, so placement is judged by rectangles, visibility by
 * rendered pixels and lifetime by that list. The last test uses the same probe inside a template
 * window opened by id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylResource.h"

namespace {

using zylfc::HostRegistration;
using zylfc::kTaskStatusBarHeight;

constexpr COLORREF kTickerColour = RGB(200, 30, 30);

// Global because the probes are made through their runtime class and a destroyed window can't be
// asked any more. SetUp clears it, since windows destroyed in an earlier test's teardown also
// write here.
std::vector<std::string> g_heardByTicker;

// A task-status window that fills itself with kTickerColour and notes its end.
class CTickerProbe : public CWnd {
  DECLARE_DYNCREATE(CTickerProbe)
 protected:
  // Destruction is noted before the message goes on to CWnd, which still handles it. Painting is
  // answered here alone, so the client area holds one colour and a single pixel tells whether the
  // window is drawn.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) g_heardByTicker.push_back("ticker destroyed");
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    // The paint DC validates the update region when it is made and ended; without it WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    RECT area{};
    GetClientRect(&area);
    dc.FillSolidRect(&area, kTickerColour);
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CTickerProbe, CWnd)

class CNotAStatusWindow : public CCmdTarget {
  // Has a runtime class and can be made dynamically but derives from CCmdTarget, so it is the case
  // of a usable class that yields no window.
  DECLARE_DYNCREATE(CNotAStatusWindow)
};
IMPLEMENT_DYNCREATE(CNotAStatusWindow, CCmdTarget)

class TaskStatusBarTest : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may rely on module_ being
  // attached.
  void SetUp() override {
    g_heardByTicker.clear();
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(1, "Tickerra", "BrevICQ", RUNTIME_CLASS(CZylResource)));
    // Attaching goes by name, so the resource must be registered first. The same name comes back
    // as the owner in the host's registrations.
    ASSERT_TRUE(zylfc::AttachResourceObject("Tickerra", &module_));
  }
  void TearDown() override {
    // The windows and templates go while the resource that owns them is still registered.
    zylfc::ReleaseHostRegistrations();
    for (const auto& entry : zylfc::RegisteredResources()) zylfc::UnregisterResource(entry.name);
  }

  // The window's rectangle in the bar's client coordinates.
  static RECT PlaceInBar(const CWnd* window) {
    RECT place{};
    // GetWindowRect gives screen coordinates; the conversion below makes the result independent of
    // where the bar lies on the screen.
    window->GetWindowRect(&place);
    CWnd* bar = CWnd::FromHandle(zylfc::TaskStatusBar());
    bar->ScreenToClient(&place);
    return place;
  }

  // Samples the middle row of the bar at x. EXPECT is used since ASSERT can't leave a function
  // that returns a value; without a picture the test has already failed and 0 is merely a value to
  // return.
  static COLORREF BarPixel(int x) {
    const auto picture = win::RenderWindow(zylfc::TaskStatusBar());
    EXPECT_TRUE(picture.has_value());
    return picture ? picture->Pixel(x, kTaskStatusBarHeight / 2) : 0;
  }

  CZylResource module_;
};

TEST_F(TaskStatusBarTest, WindowsSitSideBySideHiddenUntilShownAndAreRecorded) {
  // The bar comes into being with the first window added, so this check has to precede the first
  // AddTaskStatusWnd.
  EXPECT_EQ(zylfc::TaskStatusBar(), nullptr) << "no bar before its first window";
  CWnd* ticker = module_.AddTaskStatusWnd(RUNTIME_CLASS(CTickerProbe), 80, -1, -1);
  CWnd* clock = module_.AddTaskStatusWnd(RUNTIME_CLASS(CTickerProbe), 50, -1, -1);
  ASSERT_NE(ticker, nullptr);
  ASSERT_NE(clock, nullptr);
  ASSERT_NE(zylfc::TaskStatusBar(), nullptr);

  const RECT first = PlaceInBar(ticker);
  const RECT second = PlaceInBar(clock);
  EXPECT_EQ((std::vector<LONG>{first.left, first.top, first.right, first.bottom}),
            (std::vector<LONG>{0, 0, 80, kTaskStatusBarHeight}));
  // The second window starts where the first ends: left 80, right 80 + 50 = 130.
  EXPECT_EQ((std::vector<LONG>{second.left, second.right}), (std::vector<LONG>{80, 130}));
  // A window has its place in the bar from the start, yet stays hidden until ShowTaskStatusWnd.
  EXPECT_FALSE(ticker->IsWindowVisible());

  const std::vector<HostRegistration> registrations = zylfc::HostRegistrations();
  ASSERT_EQ(registrations.size(), 2u);
  EXPECT_EQ(registrations[0].kind, HostRegistration::Kind::TaskStatusWnd);
  EXPECT_EQ(registrations[0].name, "CTickerProbe");
  EXPECT_EQ(registrations[0].owner, "Tickerra");
  // The record keeps the width and the two trailing arguments as text, in the order they were
  // passed.
  EXPECT_EQ(registrations[0].values, "width 80, numbers -1 -1");
}

TEST_F(TaskStatusBarTest, ShownWindowPaintsIntoTheBarPicture) {
  CWnd* ticker = module_.AddTaskStatusWnd(RUNTIME_CLASS(CTickerProbe), 80, -1, -1);
  ASSERT_NE(ticker, nullptr);
  // x = 40 is the middle of the 80 pixels the window takes, so the colour appears there exactly
  // when the window is drawn.
  EXPECT_NE(BarPixel(40), kTickerColour) << "hidden";

  EXPECT_TRUE(CZylResource::ShowTaskStatusWnd(ticker, SW_SHOW));
  EXPECT_TRUE(ticker->IsWindowVisible());
  EXPECT_EQ(BarPixel(40), kTickerColour);
  // 100 lies outside 0 to 80, which shows that the window paints its own part and not the whole
  // bar.
  EXPECT_NE(BarPixel(100), kTickerColour) << "right of the window";

  // 0 is SW_HIDE. The window is hidden but still held by the bar.
  EXPECT_TRUE(CZylResource::ShowTaskStatusWnd(ticker, 0));
  EXPECT_FALSE(ticker->IsWindowVisible());
  EXPECT_NE(BarPixel(40), kTickerColour);
}

TEST_F(TaskStatusBarTest, RemovedWindowIsDestroyedAndTheOthersMoveLeft) {
  CWnd* ticker = module_.AddTaskStatusWnd(RUNTIME_CLASS(CTickerProbe), 80, -1, -1);
  CWnd* clock = module_.AddTaskStatusWnd(RUNTIME_CLASS(CTickerProbe), 50, -1, -1);
  ASSERT_NE(clock, nullptr);

  EXPECT_TRUE(CZylResource::RemoveTaskStatusWnd(ticker));
  // The entry is there as soon as the call returns, so destruction doesn't wait for the message
  // queue. A single entry also shows that the other window survived.
  EXPECT_EQ(g_heardByTicker, std::vector<std::string>{"ticker destroyed"});
  const RECT place = PlaceInBar(clock);
  // The second window moves from 80..130 to 0..50: it keeps its width and takes the place of the
  // removed one.
  EXPECT_EQ((std::vector<LONG>{place.left, place.right}), (std::vector<LONG>{0, 50}));

  EXPECT_FALSE(CZylResource::RemoveTaskStatusWnd(ticker)) << "removed already";
  EXPECT_FALSE(CZylResource::ShowTaskStatusWnd(ticker, SW_SHOW)) << "removed already";
}

TEST_F(TaskStatusBarTest, WindowsTheBarDoesNotHoldAreRefused) {
  CWnd stranger;
  // A real window, so the refusal rests on the bar not holding it and not on a missing handle. It
  // is made without WS_VISIBLE, which lets the later check show that the refused call didn't show
  // it.
  ASSERT_TRUE(stranger.CreateEx(0, nullptr, "stranger", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  EXPECT_FALSE(CZylResource::ShowTaskStatusWnd(&stranger, SW_SHOW));
  EXPECT_FALSE(CZylResource::ShowTaskStatusWnd(nullptr, SW_SHOW));
  EXPECT_FALSE(CZylResource::RemoveTaskStatusWnd(&stranger));
  EXPECT_FALSE(CZylResource::RemoveTaskStatusWnd(nullptr));
  EXPECT_FALSE(stranger.IsWindowVisible());
  stranger.DestroyWindow();
}

TEST_F(TaskStatusBarTest, UnmakeableWindowsAreNotAdded) {
  struct Case {
    const char* name;
    CRuntimeClass* windowClass;
    int width;
  };
  // Every row must give null: a missing class, a class that makes no window, and widths of zero or
  // less.
  const Case cases[] = {
      {"no class", nullptr, 80},
      {"not a window", RUNTIME_CLASS(CNotAStatusWindow), 80},
      {"zero width", RUNTIME_CLASS(CTickerProbe), 0},
      {"negative width", RUNTIME_CLASS(CTickerProbe), -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(module_.AddTaskStatusWnd(c.windowClass, c.width, -1, -1), nullptr);
  }
  // A refused window leaves no record behind either.
  EXPECT_TRUE(zylfc::HostRegistrations().empty());
}

}  // namespace

namespace {

// The host opens a window of a registered template as a top-level window of the template's name, the
// template's class inside; unknown templates and classes that make no window open nothing.
TEST_F(TaskStatusBarTest, TemplateWindowsOpenAsTopLevelWindowsOfTheirName) {
  ASSERT_TRUE(module_.RegistZylWndTemplate(3007, 0, "ticker window", "ticker", "", RUNTIME_CLASS(CTickerProbe), 0));
  // Registering succeeds although the class makes no window; the failure shows when the template
  // is opened.
  ASSERT_TRUE(module_.RegistZylWndTemplate(3008, 0, "no window", "none", "", RUNTIME_CLASS(CNotAStatusWindow), 0));
  const HWND opened = zylfc::OpenTemplateWindow(3007);
  ASSERT_NE(opened, nullptr);
  // The null class name matches any window class, so the search goes by title among top-level
  // windows.
  EXPECT_EQ(FindWindowA(nullptr, "ticker window"), opened);
  CWnd* inside = CWnd::FromHandle(opened)->GetDlgItem(zylfc::kTemplateWindowChildId);
  ASSERT_NE(inside, nullptr);
  EXPECT_STREQ(inside->GetRuntimeClass()->m_lpszClassName, "CTickerProbe");
  const auto picture = win::RenderWindow(opened);
  ASSERT_TRUE(picture.has_value());
  // The pixel is taken from the outer window's picture, so it shows that the child is visible and
  // covers that point.
  EXPECT_EQ(picture->Pixel(10, 10), kTickerColour);

  // 3008 is registered but its class is no window; 4000 was never registered. Both give null.
  EXPECT_EQ(zylfc::OpenTemplateWindow(3008), nullptr);
  EXPECT_EQ(zylfc::OpenTemplateWindow(4000), nullptr);
  // Releasing also closes the opened window: its child reports one destruction and the title is no
  // longer found.
  zylfc::ReleaseHostRegistrations();
  EXPECT_EQ(g_heardByTicker, std::vector<std::string>{"ticker destroyed"});
  EXPECT_EQ(FindWindowA(nullptr, "ticker window"), nullptr);
}

}  // namespace
