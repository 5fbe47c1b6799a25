/*
 * Checks a progress control through its window messages and its rendered pixels. The first test
 * sends a chain of messages in which each step starts from the position, step and range left by
 * the one before; the second compares pixels on both sides of the bar's end.
 */
#include "win/progress.h"

#include <gtest/gtest.h>

#include "classic_test_parent.h"
#include "win/gdi.h"

namespace {

using classic_test::ControlParent;

TEST(Progress, PositionsStayInsideTheRange) {
  ControlParent parent;
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_VISIBLE, RECT{0, 0, 104, 10}, &parent, classic_test::kControlId));
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Messages that set the step or the range answer with the old step or range instead, such as
    // MAKELONG(0, 100) for the initial range.
    LRESULT answer;  // the previous position
    int position;
  } steps[] = {
      {"set", PBM_SETPOS, 40, 0, 0, 40},
      {"above the range", PBM_SETPOS, 150, 0, 40, 100},
      {"below it", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
      {"delta", PBM_DELTAPOS, 30, 0, 0, 30},
      {"delta past the end", PBM_DELTAPOS, 500, 0, 30, 100},
      {"step past the end starts over", PBM_STEPIT, 0, 0, 100, 10},
      {"a step of 25", PBM_SETSTEP, 25, 0, 10, 10},
      {"step", PBM_STEPIT, 0, 0, 10, 35},
      {"a narrower range clamps", PBM_SETRANGE32, 0, 20, MAKELONG(0, 100), 20},
      {"a range above the position", PBM_SETRANGE, 0, MAKELPARAM(50, 60), MAKELONG(0, 20), 50},
  };
  // The order of the steps matters. For example, stepping from 100 by the initial step of 10
  // passes the end and lands on 10, and the later step of 25 makes that 35.
  for (const auto& step : steps) {
    EXPECT_EQ(progress.SendMessage(step.message, step.wParam, step.lParam), step.answer) << step.name;
    EXPECT_EQ(progress.GetPos(), step.position) << step.name;
  }
  int low = 0;
  int high = 0;
  progress.GetRange(low, high);
  EXPECT_EQ(low, 50);
  EXPECT_EQ(high, 60);
}

TEST(Progress, TheBarFillsItsShareInItsColours) {
  ControlParent parent;
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_VISIBLE, RECT{0, 0, 104, 10}, &parent, classic_test::kControlId));
  progress.SetPos(25);
  progress.SetBarColor(RGB(0, 128, 0));
  EXPECT_EQ(progress.SetBkColor(RGB(255, 255, 255)), CLR_DEFAULT);
  const auto picture = win::RenderWindow(progress.m_hWnd);
  ASSERT_TRUE(picture);
  // Inside the 2-pixel edge the bar is 100 pixels wide: a quarter of it is filled.
  EXPECT_EQ(picture->Pixel(2, 5), RGB(0, 128, 0));
  EXPECT_EQ(picture->Pixel(26, 5), RGB(0, 128, 0));
  EXPECT_EQ(picture->Pixel(27, 5), RGB(255, 255, 255));
}

}  // namespace
