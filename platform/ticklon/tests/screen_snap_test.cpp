/*
 * Drives the snap frame over a real chat window and checks the rectangle it would capture. The
 * border and the area cap are set first, then Create fits the frame, and GetCapRect gives the
 * inside clipped to the screen. Later tests move the frame by call and by mouse drag, and read
 * screen pixels to see that its inside stays open. Rectangles exclude their right and bottom edges
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ticklon/ScreenSnap.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/window.h"

namespace {

constexpr COLORREF kFrameRed = RGB(255, 0, 0);

class ScreenSnapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(chat_.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  }
  void TearDown() override {
    // The frame goes before the chat window it was created on.
    snap_.Close();
    chat_.DestroyWindow();
  }

  // A sender's frame: border 2 over the chat window.
  void Create(const RECT& rect) {
    // Border and cap come before Create, which already uses both to refuse, shrink or accept the
    // rectangle.
    snap_.SetBorder(2);
    snap_.SetMaxMJ(480000);
    ASSERT_TRUE(snap_.Create(&chat_, rect));
  }

  CWnd chat_;
  CScreenSnap snap_;
};

TEST_F(ScreenSnapTest, TheCaptureRectangleIsTheInsideOfTheFrame) {
  Create(CRect(300, 300, 600, 600));
  // Each edge moves in by the border of 2: 300 becomes 302 and 600 becomes 598.
  EXPECT_EQ(snap_.GetCapRect(), CRect(302, 302, 598, 598));
  EXPECT_FALSE(snap_.IsVisible()) << "made hidden";
  snap_.Show();
  EXPECT_TRUE(snap_.IsVisible());
  EXPECT_FALSE(snap_.Create(&chat_, CRect(0, 0, 50, 50))) << "made already";
  snap_.Close();
  EXPECT_FALSE(snap_.IsCreated());
  EXPECT_TRUE(snap_.GetCapRect().IsRectEmpty());
  EXPECT_TRUE(snap_.Create(&chat_, CRect(0, 0, 50, 50))) << "made again after closing";
}

TEST_F(ScreenSnapTest, TheAreaIsCappedAndClippedToTheScreen) {
  struct Case {
    const char* name;
    int maxArea;
    CRect frame;
    CRect capture;
  };
  // Sides shrink by the square root of cap over area, rounded down. An inside of 20 x 20 is 400,
  // so a cap of 100 halves it to 10 x 10, and 40 x 10 becomes 20 x 5. The thin 3 x 100 scales by
  // about 0.577 to 1 x 57. The edge cases rely on a screen of 1024 x 768.
  const Case cases[] = {
      {"within the cap", 480000, {300, 300, 600, 600}, {302, 302, 598, 598}},
      {"800 x 600 inside", 480000, {0, 0, 804, 604}, {2, 2, 802, 602}},
      {"twice the cap, halved each way", 100, {10, 10, 34, 34}, {12, 12, 22, 22}},
      {"a wide area keeps its shape", 100, {0, 0, 44, 14}, {2, 2, 22, 7}},
      {"a thin area", 100, {0, 0, 7, 104}, {2, 2, 3, 59}},
      {"at the right and bottom edges", 480000, {1000, 700, 1100, 800}, {1002, 702, 1024, 768}},
      {"off the screen", 480000, {1100, 800, 1200, 900}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScreenSnap snap;
    snap.SetBorder(2);
    snap.SetMaxMJ(c.maxArea);
    ASSERT_TRUE(snap.Create(&chat_, c.frame));
    EXPECT_EQ(snap.GetCapRect(), c.capture);
    // Measured from the frame and not from the capture, which clipping to the screen could have
    // made smaller on its own.
    const CRect inside(snap.GetFrameRect().left + 2, snap.GetFrameRect().top + 2, snap.GetFrameRect().right - 2,
                       snap.GetFrameRect().bottom - 2);
    EXPECT_LE(std::int64_t{inside.Width()} * inside.Height(), c.maxArea) << "the frame follows the cap";
  }
}

TEST_F(ScreenSnapTest, AFrameWithNothingInsideIsRefused) {
  snap_.SetBorder(2);
  // The width of 4 is used up by two borders of 2, which leaves an inside of width 0.
  EXPECT_FALSE(snap_.Create(&chat_, CRect(10, 10, 14, 40)));
  EXPECT_FALSE(snap_.Create(nullptr, CRect(10, 10, 100, 100)));
  ASSERT_TRUE(snap_.Create(&chat_, CRect(10, 10, 100, 100)));
  EXPECT_FALSE(snap_.MoveTo(CRect(10, 10, 13, 100)));
  EXPECT_EQ(snap_.GetCapRect(), CRect(12, 12, 98, 98)) << "unchanged";
  EXPECT_TRUE(snap_.MoveTo(CRect(20, 30, 60, 70)));
  EXPECT_EQ(snap_.GetCapRect(), CRect(22, 32, 58, 68));
}

// The frame shows on the screen, and what lies inside it is not covered: a copy of the screen sees it.
TEST_F(ScreenSnapTest, TheScreenShowsTheFrameAroundAnUncoveredInside) {
  Create(CRect(300, 300, 600, 600));
  snap_.Show();
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 300, 300), kFrameRed);
  // 599 is the last column of the frame, as the right edge 600 is excluded.
  EXPECT_EQ(GetPixel(screen, 599, 450), kFrameRed);
  EXPECT_EQ(GetPixel(screen, 450, 599), kFrameRed);
  EXPECT_EQ(GetPixel(screen, 450, 450), GetSysColor(COLOR_BACKGROUND)) << "the desktop inside";
  ReleaseDC(nullptr, screen);
}

TEST_F(ScreenSnapTest, DraggingASideMovesTheFrame) {
  Create(CRect(300, 300, 600, 600));
  snap_.Show();
  // The point lies in the top border, so it hits the frame and not the open inside.
  const HWND top = WindowFromPoint(CPoint(400, 300));
  ASSERT_NE(top, nullptr);
  // The drag goes 30 right and 20 down, and the frame moves by as much with its size unchanged.
  ASSERT_TRUE(win::DragTo(top, {100, 1}, {130, 21}));
  EXPECT_EQ(snap_.GetFrameRect(), CRect(330, 320, 630, 620));
  EXPECT_EQ(snap_.GetCapRect(), CRect(332, 322, 628, 618));
}

}  // namespace
