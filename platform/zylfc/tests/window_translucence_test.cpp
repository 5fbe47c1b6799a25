// Translucent windows: a window made translucent becomes layered with the opacity asked for.
#include <gtest/gtest.h>

#include "win/gdi.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

TEST(WindowTranslucenceTest, MakesTheWindowLayeredWithTheOpacity) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
  ASSERT_TRUE(CZylDataChannelCtrl::SetWindowTranslucence(window, 250));
  // Comparing the whole style, not just the layered bit, also shows that WS_EX_TOPMOST from the
  // creation call survives.
  EXPECT_EQ(window.GetExStyle(), static_cast<DWORD>(WS_EX_TOPMOST | WS_EX_LAYERED));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 250);
  EXPECT_EQ(flags, LWA_ALPHA);

  // Zero is a valid opacity, not a failure, and a window that is already layered takes the new
  // value.
  ASSERT_TRUE(CZylDataChannelCtrl::SetWindowTranslucence(window, 0));
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, 0);
}

TEST(WindowTranslucenceTest, RefusesAnOpacityOutOfRangeAndAnUnknownWindow) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
  // The nearest values outside 0 to 255, the range of a BYTE; cut to a byte, they would pass as
  // 255 and 0.
  for (const int alpha : {-1, 256}) {
    EXPECT_FALSE(CZylDataChannelCtrl::SetWindowTranslucence(window, alpha)) << alpha;
    // The window is created with no extended style, so a layered bit here could only come from the
    // refused call.
    EXPECT_EQ(window.GetExStyle() & WS_EX_LAYERED, 0u) << "left as it was";
  }
  EXPECT_FALSE(CZylDataChannelCtrl::SetWindowTranslucence(nullptr, 128));
}

}  // namespace
