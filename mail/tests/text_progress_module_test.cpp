// The text progress control as another module uses it: every member comes from the module library
// (bin/libPostwick.so), which this test links instead of the module's static library.
#include <gtest/gtest.h>

#include "controls/TextProgressCtrl.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "win/wnd.h"

namespace {

// Drives a 100-pixel control from creation through colours, range and position to a rendered
// picture, reading back what was set. The position calls build on one another, so their order
// decides the expected answers, and the last position, 5, is the one the picture must show.
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

TEST(TextProgressFromTheModuleTest, DrawsItsBarThroughTheLibrarysMembers) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 200, 50}, nullptr, 0));
  CTextProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 10}, &parent, 3180));
  progress.SetForeColour(kGreen);
  progress.SetBkColour(kGrey);
  progress.SetTextForeColour(kGrey);
  progress.SetTextBkColour(kGreen);
  progress.SetShowText(FALSE);
  progress.SetRange(0, 10);
  // SetStep answers with the step just set, while StepIt and OffsetPos answer with the position
  // before the move: 2 steps to 4, then 4 moves to 5.
  EXPECT_EQ(progress.SetStep(2), 2);
  progress.SetPos(2);
  EXPECT_EQ(progress.StepIt(), 2);
  EXPECT_EQ(progress.OffsetPos(1), 4);
  EXPECT_EQ(progress.GetPos(), 5);
  progress.OnSetText(reinterpret_cast<WPARAM>("上传"), reinterpret_cast<LPARAM>("x"));
  // Four bytes hold the one character and its NUL; the answer, 1, leaves the NUL out.
  char text[4] = {};
  EXPECT_EQ(progress.OnGetText(sizeof text, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_EQ(progress.GetForeColour(), kGreen);
  EXPECT_EQ(progress.GetBkColour(), kGrey);
  EXPECT_EQ(progress.GetTextForeColour(), kGrey);
  EXPECT_EQ(progress.GetTextBkColour(), kGreen);

  const win::Picture picture = *win::RenderWindow(progress.GetSafeHwnd());
  // The bar is 100 * 5 / 10 = 50 pixels wide, columns 0 to 49, so column 50 is the first in the
  // background colour.
  EXPECT_EQ(picture.Pixel(49, 5), kGreen) << "position 5 of 10 fills half";
  EXPECT_EQ(picture.Pixel(50, 5), kGrey);
  progress.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
