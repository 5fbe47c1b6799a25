// The icon button: where the icon and text are drawn (centred without text, pressed one pixel further),
// greyed when disabled, and the flat button's hover tracking with the mouse capture.
#include <gtest/gtest.h>

#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "win/input.h"
#include "win/window.h"
#include "windows/IconButton.h"

namespace {

// Draws a host window with the button on it into a picture and judges the button by single pixels
// at known points. The hover and normal icons are plain squares of different colours, so one pixel
// tells which icon was drawn and where its edge lies. The fixture puts its own resource module in
// place before the button looks up its icons, and the mouse tests follow the capture along with
// the pixels.
constexpr UINT kIconId = 7101;
constexpr UINT kNormalIconId = 7102;
constexpr COLORREF kHoverColour = RGB(0, 0, 255);
constexpr COLORREF kNormalColour = RGB(0, 160, 0);
constexpr BYTE kIconSize = 16;
constexpr RECT kButtonRect{10, 10, 50, 40};  // 40 x 30
// The icon's top-left corner in a 40 x 30 button without text: ((40 - 16) / 2, (30 - 16) / 2 + 1).
constexpr POINT kCentredIcon{12, 8};

char g_module;  // the address that stands for this test's resource module

class IconButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousModule_ = AfxGetResourceHandle();
    // Icons are registered under this handle and the handle is made current before SetIcon, which
    // gets only resource numbers.
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(&g_module);
    win::RegisterIconResource(module, kIconId, win::Picture(kIconSize, kIconSize, kHoverColour));
    win::RegisterIconResource(module, kNormalIconId, win::Picture(kIconSize, kIconSize, kNormalColour));
    AfxSetResourceHandle(module);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    ASSERT_TRUE(button_.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kButtonRect, &parent_, 1));
    button_.PreSubclassWindow();
    button_.SetIcon(kIconId, kNormalIconId, kIconSize, kIconSize);
  }
  void TearDown() override {
    // Destroying the parent destroys the child button with it, before the icons are unregistered.
    parent_.DestroyWindow();
    AfxSetResourceHandle(previousModule_);
    win::UnregisterResources(reinterpret_cast<HINSTANCE>(&g_module));
  }

  // The button as its parent shows it, in the button's coordinates.
  COLORREF Shown(POINT point) {
    const std::optional<win::Picture> picture = win::RenderWindow(parent_.GetSafeHwnd());
    EXPECT_TRUE(picture.has_value());
    // Button point (12, 8) is read at (22, 18) in the parent's picture. A failed rendering is
    // reported above and gives 0.
    return picture ? picture->Pixel(kButtonRect.left + point.x, kButtonRect.top + point.y) : 0;
  }

  HINSTANCE previousModule_ = nullptr;
  CWnd parent_;
  CIconButton button_;
};

TEST_F(IconButtonTest, IsOwnerDrawnAndCentresItsIconWithoutText) {
  // The button was created as BS_PUSHBUTTON; the low four bits hold the button type.
  EXPECT_EQ(button_.GetButtonStyle() & 0xF, static_cast<UINT>(BS_OWNERDRAW));
  EXPECT_EQ(Shown(kCentredIcon), kNormalColour);
  // The pixels just left of and just above the corner show the button face, which fixes the icon's
  // position exactly.
  EXPECT_EQ(Shown({kCentredIcon.x - 1, kCentredIcon.y}), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Shown({kCentredIcon.x, kCentredIcon.y - 1}), ::GetSysColor(COLOR_BTNFACE));

  button_.SetWindowText("OK");
  button_.SetShowText(false);
  EXPECT_EQ(Shown(kCentredIcon), kNormalColour) << "a hidden text places the icon as no text";
  button_.SetShowText(true);
  EXPECT_EQ(Shown({1, kCentredIcon.y}), kNormalColour) << "with text the icon sits one pixel from the left";
  EXPECT_NE(Shown({0, kCentredIcon.y}), kNormalColour);
}

TEST_F(IconButtonTest, PressedDrawsTheHoverIconOnePixelFurther) {
  button_.SetState(TRUE);
  EXPECT_EQ(Shown({kCentredIcon.x + 1, kCentredIcon.y + 1}), kHoverColour);
  // The old corner must be free of the icon, so it was moved and not drawn twice.
  EXPECT_NE(Shown(kCentredIcon), kHoverColour);
  EXPECT_EQ(Shown({0, 0}), ::GetSysColor(COLOR_BTNSHADOW)) << "the sunken frame";
}

TEST_F(IconButtonTest, DisabledDrawsTheIconGreyed) {
  button_.EnableWindow(FALSE);
  const COLORREF shown = Shown(kCentredIcon);
  EXPECT_NE(shown, kNormalColour);
  // Equal red, green and blue make a grey, which the icon's own RGB(0, 160, 0) is not.
  EXPECT_EQ(GetRValue(shown), GetGValue(shown));
  EXPECT_EQ(GetGValue(shown), GetBValue(shown));
}

TEST_F(IconButtonTest, FlatButtonHoversUnderTheMouseAndLetsTheCaptureGoOnLeaving) {
  ASSERT_TRUE(win::MoveMouseTo(button_.GetSafeHwnd(), CPoint(20, 15)));
  EXPECT_TRUE(button_.IsHovering());
  EXPECT_EQ(CWnd::GetCapture(), &button_);
  EXPECT_EQ(Shown({0, 0}), ::GetSysColor(COLOR_BTNHIGHLIGHT)) << "the raised frame";
  EXPECT_EQ(Shown(kCentredIcon), kHoverColour);

  // x 60 lies outside the button's width of 40. The button still hears of this move because it
  // holds the capture.
  ASSERT_TRUE(win::MoveMouseTo(button_.GetSafeHwnd(), CPoint(60, 15)));
  EXPECT_FALSE(button_.IsHovering());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(Shown({0, 0}), ::GetSysColor(COLOR_BTNFACE)) << "no frame";
}

TEST_F(IconButtonTest, AnotherCaptureEndsTheHover) {
  ASSERT_TRUE(win::MoveMouseTo(button_.GetSafeHwnd(), CPoint(20, 15)));
  // Taking the capture away sends the button WM_CAPTURECHANGED, with no mouse move to tell it that
  // the hover is over.
  parent_.SetCapture();
  EXPECT_FALSE(button_.IsHovering());
  EXPECT_EQ(CWnd::GetCapture(), &parent_) << "the new holder keeps the capture";
  ::ReleaseCapture();
}

}  // namespace
