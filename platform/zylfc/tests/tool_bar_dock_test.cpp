// Tool bars sharing a line: a status bar of one text button docked beside a frame's main tool bar.
#include <gtest/gtest.h>

#include "win/bitmap.h"
#include "win/uidriver.h"
#include "zylfc/ZylSuperFrameWnd.h"
#include "zylfc/ZylToolBar.h"

namespace {

// An integer cast to a handle: the bitmaps are registered under it and found through it, and the
// tests load no library for it.
const HINSTANCE kDockModule = reinterpret_cast<HINSTANCE>(0x7E30);
constexpr UINT kMainBitmap = 3163;
constexpr UINT kStatusBitmap = 3565;
constexpr UINT kMainIds[] = {3564, 32778, 32779};
constexpr UINT kStatusButton = 3566;
constexpr int kDockImage = 18;

class ZylToolBarDockTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    win::RegisterBitmapResource(kDockModule, kMainBitmap,
                                win::PlaceholderPicture(kMainBitmap, kDockImage * 3, kDockImage));
    win::RegisterBitmapResource(kDockModule, kStatusBitmap,
                                win::PlaceholderPicture(kStatusBitmap, kDockImage, kDockImage));
    // LoadToolBar is given a bitmap id without a module, so the module has to be set before Open
    // makes the bars.
    AfxSetResourceHandle(kDockModule);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    win::UnregisterResources(kDockModule);
    // Finish returns what the driver still has to complain about; anything left there fails the
    // test that caused it.
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
  }

  // A shown frame width pixels wide with a main bar, a status bar and one view.
  void Open(int width) {
    // An ASSERT leaves just this method, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop before using a null bar.
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, 300), nullptr, 0));
    // The bitmap is three images of 18 pixels wide, one for each id in kMainIds.
    mainBar = frame.LoadToolBar(kMainBitmap, 0xFF00FF, kMainIds, 3, kDockImage, kDockImage, "main", &frame, &frame);
    statusBar = frame.LoadToolBar(kStatusBitmap, 0xFF00FF, &kStatusButton, 1, kDockImage, kDockImage, "status", &frame,
                                  &frame);
    view = frame.AddView("view", 0, 2, 0, nullptr, nullptr, 0, 1.0f);
    ASSERT_TRUE(mainBar && statusBar && view);
    // The text style is given to this one button, not to the bar, and this is what the first test
    // relies on.
    statusBar->SetButtonStyle(kStatusButton, kZylButtonText, 0);
    statusBar->SetButtonText(kStatusButton, "点击接收，连接邮件服务器", "", "点击接收", 1);
  }

  // The rectangle in the frame's client coordinates, so bars and view can be compared with each
  // other directly.
  CRect RectOf(CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    frame.ScreenToClient(&rect);
    return rect;
  }

  CZylSuperFrameWnd frame;
  CZylToolBar* mainBar = nullptr;
  CZylToolBar* statusBar = nullptr;
  CWnd* view = nullptr;
};

}  // namespace

TEST_F(ZylToolBarDockTest, ATextButtonShowsItsTextOnABarWithoutTexts) {
  ASSERT_NO_FATAL_FAILURE(Open(600));
  RECT button{};
  ASSERT_TRUE(statusBar->GetButtonRect(kStatusButton, &button));
  const int textWidth = 12 * 12;  // 12 double-byte characters, 12 pixels each in the default font
  // 18 + 144 = 162 is the least width; the gap is why the check isn't for equality.
  EXPECT_GE(button.right - button.left, kDockImage + textWidth) << "image, gap and text";
  RECT plain{};
  ASSERT_TRUE(mainBar->GetButtonRect(kMainIds[0], &plain));
  EXPECT_LT(plain.right - plain.left, kDockImage + textWidth) << "the bar's other buttons show no text";
}

TEST_F(ZylToolBarDockTest, ABarDockedBesideSharesTheLineOfTheBarBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(Open(600));
  // Measured before SetDockBeside, since that call lays the bars out again.
  const CRect alone = RectOf(*statusBar);
  EXPECT_EQ(alone.top, RectOf(*mainBar).bottom) << "a line of its own until docked beside";

  statusBar->SetDockBeside(TRUE);
  const CRect main = RectOf(*mainBar);
  const CRect status = RectOf(*statusBar);
  // The bottom is taken from the bar itself, so this checks position and length and leaves the
  // height open.
  EXPECT_EQ(main, CRect(0, 0, mainBar->CalcBarSize().cx, main.bottom)) << "the main bar keeps its own length";
  EXPECT_EQ(status, CRect(main.right, 0, 600, main.bottom)) << "the status bar takes the rest of the line";
  EXPECT_EQ(RectOf(*view).top, main.bottom) << "one line of bars above the view";

  // No layout call follows: the frame's own handling of the new size has to stretch the last bar.
  frame.MoveWindow(0, 0, 800, 300);
  EXPECT_EQ(RectOf(*statusBar).right, 800) << "laid out again on a resize";
}

TEST_F(ZylToolBarDockTest, ABarThatDoesNotFitBesideTakesALineOfItsOwn) {
  // The status button needs at least 162 pixels and three images of 18 take 54 more: 216 don't fit
  // in 200, so the request to dock beside can't be met.
  ASSERT_NO_FATAL_FAILURE(Open(200));
  statusBar->SetDockBeside(TRUE);
  const CRect main = RectOf(*mainBar);
  EXPECT_EQ(main.right, 200) << "alone on its line, the bar spans it";
  EXPECT_EQ(RectOf(*statusBar).top, main.bottom);
  // With two lines of bars the view starts below the second one.
  EXPECT_EQ(RectOf(*view).top, RectOf(*statusBar).bottom);
}
