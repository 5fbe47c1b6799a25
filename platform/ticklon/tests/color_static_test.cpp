// The colour static answers its own colours for its text and background, whatever its parent answers.
#include <gtest/gtest.h>

#include "ticklon/ColorStaticST.h"
#include "win/gdi.h"
#include "win/wnd.h"

namespace {

TEST(ColorStaticTest, PaintsItsTextAndBackgroundInItsOwnColours) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 200, 100}, nullptr, 0));
  CColorStaticST strip;
  ASSERT_TRUE(strip.Create("  基本资料", WS_CHILD | WS_VISIBLE, RECT{0, 0, 150, 20}, &parent, 3121));
  strip.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  strip.SetBkColor(RGB(0x5C, 0x82, 0xD3));

  HDC dc = ::GetDC(strip.m_hWnd);
  // A static control asks its parent for colours with WM_CTLCOLORSTATIC before it paints. The
  // parent here is a plain CWnd, so the strip's colours reach the device context only if the
  // question is handed back to the strip.
  const auto brush = reinterpret_cast<HBRUSH>(::SendMessage(parent.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(strip.m_hWnd)));
  EXPECT_EQ(::GetTextColor(dc), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(::GetBkColor(dc), RGB(0x5C, 0x82, 0xD3));
  LOGBRUSH fill{};
  ASSERT_NE(brush, nullptr);
  // The brush fills the background, so its colour is read back as well as the two colours set on
  // the device context.
  ASSERT_NE(::GetObjectA(brush, sizeof fill, &fill), 0);
  EXPECT_EQ(fill.lbColor, RGB(0x5C, 0x82, 0xD3));
  ::ReleaseDC(strip.m_hWnd, dc);
  parent.DestroyWindow();
}

}  // namespace
