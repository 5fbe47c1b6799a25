// The docked view's tab strip: tabs with their commands and hints, removal,
// colours, the hot tab and the strip drawn in its colours.
#include <gtest/gtest.h>

#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "zylfc/DockViewTabCtrl.h"

namespace {

class DockViewTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 100}, nullptr, 0));
    ASSERT_TRUE(strip_.Create(&parent_, RECT{0, 0, 300, 19}, 7));
  }
  // Destroying the parent takes the strip's window with it, so the strip needs no call of its own.
  void TearDown() override { parent_.DestroyWindow(); }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing tab is
  // therefore reported but does not stop the test, and the zeroed rect keeps the result defined.
  POINT CentreOf(int tab) const {
    RECT rect{};
    EXPECT_TRUE(strip_.GetItemRect(tab, &rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  CWnd parent_;
  CDockViewTabCtrl strip_;
};

TEST_F(DockViewTabTest, TabsKeepTheirCommandsAndHints) {
  EXPECT_EQ(strip_.AddTab("股票", 40110, "【F11】切换"), 0);
  EXPECT_EQ(strip_.AddTab("基金", 40111, nullptr), 1);
  EXPECT_EQ(strip_.AddTab("伙伴", 40112, "p"), 2);
  EXPECT_EQ(strip_.CommandOf(1), 40111u);
  EXPECT_EQ(strip_.HintOf(0), CString("【F11】切换"));
  EXPECT_EQ(strip_.HintOf(1), CString());

  // The tabs behind the removed one move up: command 40112 goes from index 2 to index 1, and index
  // 2 is then out of range.
  EXPECT_TRUE(strip_.RemoveTab(1));
  EXPECT_FALSE(strip_.RemoveTab(2)) << "only two tabs are left";
  EXPECT_EQ(strip_.GetItemCount(), 2);
  EXPECT_EQ(strip_.CommandOf(1), 40112u);
  // An index without a tab, past the end or negative, gives command 0.
  EXPECT_EQ(strip_.CommandOf(2), 0u);
  EXPECT_EQ(strip_.CommandOf(-1), 0u);
}

TEST_F(DockViewTabTest, HotTabFollowsTheMouse) {
  strip_.AddTab("股票", 40110, "");
  strip_.AddTab("基金", 40111, "");
  EXPECT_EQ(strip_.TabAt(CentreOf(1)), 1);
  EXPECT_TRUE(strip_.TrackHover(CentreOf(1)));
  EXPECT_FALSE(strip_.TrackHover(CentreOf(1))) << "no change, no repaint";
  EXPECT_EQ(strip_.HotTab(), 1);
  // The last pixel of the 300 x 19 strip lies to the right of both tabs, so the hot tab goes from
  // 1 to -1. That is a change, hence the true.
  EXPECT_TRUE(strip_.TrackHover(POINT{299, 18}));
  EXPECT_EQ(strip_.HotTab(), -1);

  // The hot tab is -1 by now and has to be set again, or its removal would prove nothing.
  strip_.TrackHover(CentreOf(1));
  strip_.RemoveTab(1);
  EXPECT_EQ(strip_.HotTab(), -1) << "the hot tab went with its tab";
}

TEST_F(DockViewTabTest, Colours) {
  // Thirteen colours, indexes 0 to 12. Index 3 holds 255 and index 12 holds 9; index 13 is past
  // the end and reads as 0.
  const COLORREF colours[CDockViewTabCtrl::kColorCount] = {0x808080, 0xF6F6F6, 0xF6F6F6, 255, 1, 2, 3,
                                                           4,        5,        6,        7,   8, 9};
  strip_.SetColors(colours);
  EXPECT_EQ(strip_.Color(3), 255u);
  EXPECT_EQ(strip_.Color(12), 9u);
  EXPECT_EQ(strip_.Color(13), 0u);
}

TEST_F(DockViewTabTest, DrawsItselfInItsColours) {
  // One distinct colour per role, so each pixel tells which role painted it.
  COLORREF colours[CDockViewTabCtrl::kColorCount];
  // Role 0 becomes RGB(5, 200, 40) and role 12 RGB(125, 80, 40), so every component stays within a
  // byte.
  for (int i = 0; i < CDockViewTabCtrl::kColorCount; ++i) colours[i] = RGB(10 * i + 5, 200 - 10 * i, 40);
  strip_.SetColors(colours);
  strip_.AddTab("股票", 40110, "【F11】切换");
  strip_.AddTab("基金", 40111, "");
  strip_.AddTab("伙伴", 40112, "");
  // Leaves one tab in each state: tab 0 chosen, tab 1 hot, tab 2 neither.
  strip_.SetCurSel(0);
  strip_.TrackHover(CentreOf(1));
  const std::optional<win::Picture> picture = win::RenderWindow(strip_.GetSafeHwnd());
  ASSERT_TRUE(picture.has_value());
  RECT tab[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(strip_.GetItemRect(i, &tab[i]));
  const auto at = [&](LONG x, LONG y) { return picture->Pixel(x, y); };
  struct Case {
    const char* name;
    COLORREF shown;
    int role;
  } cases[] = {
      {"band", at(tab[2].right + 2, 0), CDockViewTabCtrl::kColorBandTop},
      {"bottom line", at(tab[2].right + 2, 18), CDockViewTabCtrl::kColorBorder},
      {"chosen face", at(tab[0].left + 2, tab[0].top + 1), CDockViewTabCtrl::kColorChosenTop},
      {"hot face", at(tab[1].left + 2, tab[1].top + 1), CDockViewTabCtrl::kColorHotTop},
      {"other face", at(tab[2].left + 2, tab[2].top + 2), CDockViewTabCtrl::kColorTabFace},
      {"highlight edge", at(tab[2].left, tab[2].top + 2), CDockViewTabCtrl::kColorTabHighlight},
      {"shadow edge", at(tab[2].right - 1, tab[2].top + 2), CDockViewTabCtrl::kColorTabShadow},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, colours[c.role]) << c.name;

  // The chosen tab's hint stands at the band's right end in the shadow colour.
  int hintPixels = 0;
  // Starts 4 pixels past the last tab, which keeps that tab's own shadow edge out of the count,
  // and stops above row 18, the bottom line. Any pixel found will do, since the number depends on
  // the font.
  for (LONG x = tab[2].right + 4; x < 300; ++x)
    for (LONG y = 0; y < 18; ++y) hintPixels += at(x, y) == colours[CDockViewTabCtrl::kColorTabShadow];
  EXPECT_GT(hintPixels, 0);
}

}  // namespace
