/*
 * Drives a tab control through presses, key messages and member calls, and checks the selected
 * index, the notifications its parent gets and the rectangles it answers. The fixture makes a
 * fresh 300 by 200 control with three tabs before each test, under a parent that records
 * notification codes until Take hands them over. The tests build on that start: indexes 0 to 2
 * exist and 0 is selected.
 */
#include "win/tabctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"

namespace {

using classic_test::ControlParent;

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tabs.Create(WS_VISIBLE, RECT{0, 0, 300, 200}, &m_parent, classic_test::kControlId));
    for (const char* title : {"常规", "高级", "关于"}) m_tabs.InsertItem(m_tabs.GetItemCount(), title);
  }
  POINT CentreOf(int tab) const {
    RECT rect{};
    EXPECT_TRUE(m_tabs.GetItemRect(tab, &rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Sends the button-down alone, since the selection changes on the press and needs no release.
  // The point is in client coordinates, as GetItemRect gives them.
  void PressOn(int tab) {
    const POINT at = CentreOf(tab);
    m_tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  }

  ControlParent m_parent;
  CTabCtrl m_tabs;
};

TEST_F(TabTest, APressAsksTheParentAndARefusalKeepsTheSelectedTab) {
  EXPECT_EQ(m_tabs.GetCurSel(), 0) << "the first tab inserted is selected";
  PressOn(2);
  EXPECT_EQ(m_tabs.GetCurSel(), 2);
  // A non-zero answer to TCN_SELCHANGING refuses the change. The press before this handler was set
  // went through and gave two codes; the press and the arrow key below add one refused
  // TCN_SELCHANGING each, which makes the four in the list.
  m_parent.onNotify = [&](NMHDR& header) -> LRESULT {
    if (header.code == TCN_SELCHANGING) {
      EXPECT_EQ(m_tabs.GetCurSel(), 2) << "asked before the change";
    }
    return header.code == TCN_SELCHANGING;
  };
  PressOn(1);
  m_tabs.SendMessage(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(m_tabs.GetCurSel(), 2);
  PressOn(2);
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, TCN_SELCHANGING, TCN_SELCHANGING}))
      << "a press on the selected tab sends nothing";
  EXPECT_EQ(m_tabs.SetCurSel(0), 2);
  EXPECT_TRUE(m_parent.Take().empty()) << "TCM_SETCURSEL sends nothing";
}

TEST_F(TabTest, TheSelectionFollowsInsertionsAndRemovals) {
  m_tabs.SetCurSel(1);
  m_tabs.InsertItem(0, "新");
  EXPECT_EQ(m_tabs.GetCurSel(), 2);
  m_tabs.DeleteItem(0);
  EXPECT_EQ(m_tabs.GetCurSel(), 1);
  m_tabs.DeleteItem(1);
  EXPECT_EQ(m_tabs.GetCurSel(), -1) << "the selected tab went";
  EXPECT_EQ(m_tabs.InsertItem(99, "end"), 2) << "an index past the end appends";

  char text[8] = {};
  TCITEM item{TCIF_TEXT | TCIF_PARAM, 0, 0, text, sizeof(text), 0, 0};
  item.lParam = 77;
  // Dropping TCIF_TEXT makes SetItem store the parameter alone; with it, the empty buffer would
  // replace the label read back below.
  item.mask = TCIF_PARAM;
  EXPECT_TRUE(m_tabs.SetItem(1, &item));
  // Three bytes hold one two-byte character and the NUL, so 关于 comes back as 关.
  item = TCITEM{TCIF_TEXT | TCIF_PARAM, 0, 0, text, 3, 0, 0};
  EXPECT_TRUE(m_tabs.GetItem(1, &item));
  EXPECT_STREQ(text, "关") << "cut at a character within the buffer";
  EXPECT_EQ(item.lParam, 77);
}

TEST_F(TabTest, IndexesOutsideTheStripGetFalseOrMinusOne) {
  RECT rect{};
  TCITEM item{TCIF_PARAM, 0, 0, nullptr, 0, 0, 0};
  EXPECT_FALSE(m_tabs.GetItem(3, &item));
  EXPECT_FALSE(m_tabs.GetItem(0, nullptr));
  EXPECT_FALSE(m_tabs.SetItem(-1, &item));
  EXPECT_FALSE(m_tabs.DeleteItem(3));
  EXPECT_FALSE(m_tabs.GetItemRect(3, &rect));
  EXPECT_EQ(m_tabs.SetCurSel(3), -1);
  EXPECT_EQ(m_tabs.GetCurSel(), 0);
  EXPECT_EQ(m_tabs.InsertItem(-1, &item), -1);
  EXPECT_EQ(m_tabs.InsertItem(0, static_cast<TCITEM*>(nullptr)), -1);
  EXPECT_EQ(m_tabs.HitTest(nullptr), -1);
  // The point is inside the control but below the tabs.
  TCHITTESTINFO hit{POINT{290, 150}, 0};
  EXPECT_EQ(m_tabs.HitTest(&hit), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
  EXPECT_EQ(m_tabs.GetItemCount(), 3);
}

TEST_F(TabTest, ThePageAreaLiesBelowTheTabsAndBackAgain) {
  RECT tab{};
  m_tabs.GetItemRect(0, &tab);
  RECT page{0, 0, 300, 200};
  m_tabs.AdjustRect(FALSE, &page);
  EXPECT_GT(page.top, tab.bottom);
  EXPECT_GT(page.left, 0);
  m_tabs.AdjustRect(TRUE, &page);
  EXPECT_EQ(page.top, 0);
  EXPECT_EQ(page.right, 300);
  RECT second{};
  m_tabs.GetItemRect(1, &second);
  EXPECT_EQ(second.left, tab.right) << "tabs lie side by side";
}

}  // namespace
