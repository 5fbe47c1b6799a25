/*
 * Checks when a tooltip shows and hides, which text it carries and how its tools are looked up.
 * Mouse messages reach the tip through RelayEvent, and a manual clock replaces real time, so
 * delays pass without sleeping. Two tools are set up: a button known by its window handle with
 * fixed text, and a rectangle of the parent known by an id, whose text is asked for through a
 * notification.
 */
#include "win/tooltip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"
#include "win/clock.h"

namespace {

using classic_test::Caption;
using classic_test::ControlParent;

constexpr UINT_PTR kRectangleTool = 7;

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_clock = &win::UseManualClock();
    ASSERT_TRUE(m_tip.Create(&m_parent));
    m_button = m_parent.Make("Button", 0, RECT{10, 10, 90, 30}, "ok");
    ASSERT_TRUE(m_tip.AddTool(CWnd::FromHandle(m_button), "按下确定"));
    const RECT area{100, 100, 200, 150};
    ASSERT_TRUE(m_tip.AddTool(&m_parent, LPSTR_TEXTCALLBACK, &area, kRectangleTool));
  }
  void MoveOver(HWND window, int x, int y) {
    MSG msg{window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {}};
    m_tip.RelayEvent(&msg);
  }
  // Moving the clock alone is not enough: messages are pumped afterwards so that whatever came due
  // is handled.
  void Wait(int milliseconds) {
    m_clock->Advance(milliseconds);
    win::PumpMessages();
  }
  bool Showing() const { return IsWindowVisible(m_tip.m_hWnd) != FALSE; }

  win::ManualClock* m_clock = nullptr;
  ControlParent m_parent;
  CToolTipCtrl m_tip;
  HWND m_button = nullptr;
};

TEST_F(ToolTipTest, ATipShowsItsToolsTextAfterTheMouseRestsOnIt) {
  MoveOver(m_button, 5, 5);
  // 499 and then 1 make up the 500 millisecond initial delay, so both sides of the limit are
  // checked.
  Wait(499);
  EXPECT_FALSE(Showing()) << "before the initial delay";
  Wait(1);
  EXPECT_TRUE(Showing());
  EXPECT_EQ(Caption(m_tip.m_hWnd), "按下确定");
  TOOLINFO current{};
  EXPECT_TRUE(m_tip.SendMessage(TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&current)));
  EXPECT_EQ(current.uId, reinterpret_cast<UINT_PTR>(m_button));
  RECT tip{};
  GetWindowRect(m_tip.m_hWnd, &tip);
  POINT cursor{5, 5};
  ClientToScreen(m_button, &cursor);
  EXPECT_EQ(tip.left, cursor.x);
  EXPECT_GT(tip.top, cursor.y) << "below the cursor";

  Wait(5000);
  EXPECT_FALSE(Showing()) << "after the pop-up delay";
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTipTest, ACallbackToolAsksItsWindowForTheText) {
  int asked = 0;
  m_parent.onNotify = [&](NMHDR& header) -> LRESULT {
    if (header.code != TTN_GETDISPINFO) return 0;
    auto& info = reinterpret_cast<NMTTDISPINFO&>(header);
    EXPECT_EQ(header.idFrom, kRectangleTool);
    std::snprintf(info.szText, sizeof(info.szText), "answer %d", ++asked);
    return 0;
  };
  // (50, 50) misses the button and the rectangle from (100, 100) to (200, 150), so nothing is
  // asked here and the text shown after the next move is number 1.
  MoveOver(m_parent.m_hWnd, 50, 50);
  Wait(600);
  EXPECT_FALSE(Showing()) << "outside every tool";
  MoveOver(m_parent.m_hWnd, 150, 120);
  Wait(500);
  EXPECT_EQ(Caption(m_tip.m_hWnd), "answer 1");
  CString text;
  m_tip.GetText(text, &m_parent, kRectangleTool);
  EXPECT_EQ(text, "answer 2") << "asked again";
}

TEST_F(ToolTipTest, APressOrLeavingTheToolHidesTheTip) {
  MoveOver(m_button, 5, 5);
  Wait(500);
  ASSERT_TRUE(Showing());
  MSG press{m_button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), 0, {}};
  m_tip.RelayEvent(&press);
  EXPECT_FALSE(Showing());
  // Moving by a pixel stays on the same tool, which a press keeps quiet until the mouse has left
  // it. (5, 5) of the parent is outside both tools, so the move further down counts as leaving.
  MoveOver(m_button, 6, 6);
  Wait(1000);
  EXPECT_FALSE(Showing()) << "not again on the same tool after a press";
  MoveOver(m_parent.m_hWnd, 5, 5);
  MoveOver(m_button, 5, 5);
  Wait(500);
  EXPECT_TRUE(Showing()) << "again once the mouse came back";
  m_tip.UpdateTipText("新的提示", CWnd::FromHandle(m_button));
  EXPECT_EQ(Caption(m_tip.m_hWnd), "新的提示");
  m_tip.Activate(FALSE);
  EXPECT_FALSE(Showing());
  MoveOver(m_parent.m_hWnd, 5, 5);
  MoveOver(m_button, 5, 5);
  Wait(500);
  EXPECT_FALSE(Showing()) << "an inactive tip stays hidden";
}

TEST_F(ToolTipTest, ToolsAreCountedFoundAndDeleted) {
  EXPECT_EQ(m_tip.GetToolCount(), 2);
  char buffer[80] = {};
  TOOLINFO info{};
  // The caller lends the room for the text; GetToolInfo writes into this buffer.
  info.lpszText = buffer;
  EXPECT_TRUE(m_tip.GetToolInfo(&info, CWnd::FromHandle(m_button)));
  EXPECT_STREQ(buffer, "按下确定");
  EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
  // (120, 110) lies in the rectangle tool, so the same point must miss once that tool is deleted.
  TTHITTESTINFO hit{m_parent.m_hWnd, POINT{120, 110}, {}};
  EXPECT_TRUE(m_tip.SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  EXPECT_EQ(hit.ti.uId, kRectangleTool);
  m_tip.DelTool(&m_parent, kRectangleTool);
  EXPECT_EQ(m_tip.GetToolCount(), 1);
  EXPECT_FALSE(m_tip.SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  EXPECT_FALSE(m_tip.SendMessage(TTM_HITTEST, 0, 0));
  EXPECT_FALSE(m_tip.GetToolInfo(&info, &m_parent, 99));
  m_tip.RelayEvent(nullptr);
}

}  // namespace
