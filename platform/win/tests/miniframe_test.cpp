// The mini frame: a tool window owned by the window it was created for, never its child.
#include <gtest/gtest.h>

#include "win/miniframe.h"

namespace {

TEST(MiniFrameTest, IsAnOwnedToolWindowWithItsOwnStyleBits) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, RECT{0, 0, 400, 300}, nullptr, 0));
  CMiniFrameWnd frame;
  // WS_CHILD is passed in and must be dropped. With it the window would be a child of the parent
  // argument instead of a popup owned by it, and GW_OWNER would not name the owner.
  ASSERT_TRUE(frame.Create(nullptr, "", WS_POPUP | WS_CHILD | MFS_SYNCACTIVE | MFS_MOVEFRAME,
                           CMiniFrameWnd::rectDefault, &owner));

  EXPECT_EQ(frame.GetStyle(), WS_POPUP | MFS_SYNCACTIVE | MFS_MOVEFRAME) << "never a child";
  EXPECT_EQ(frame.GetExStyle() & (WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE), WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
  EXPECT_EQ(::GetWindow(frame, GW_OWNER), owner.m_hWnd);
  EXPECT_FALSE(owner.IsChild(&frame));
  CRect rect;
  frame.GetWindowRect(&rect);
  EXPECT_TRUE(rect.IsRectEmpty()) << "placed by its owner later";

  // The first window still exists here, so the refusal must leave it in place for the next check.
  EXPECT_FALSE(frame.Create(nullptr, "", WS_POPUP, CMiniFrameWnd::rectDefault, &owner)) << "made once";
  // The frame object outlives its window, so its handle has to be cleared when the owner takes the
  // window down.
  owner.DestroyWindow();
  EXPECT_EQ(frame.m_hWnd, nullptr) << "goes with its owner";
}

}  // namespace
