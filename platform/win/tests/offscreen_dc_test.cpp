// COffscreenDC: the drawing of one paint reaches its target in one copy of the clip box when the context
// closes; a printing target is drawn on directly.
#include "win/offscreen_dc.h"

#include <gtest/gtest.h>

#include "gdi_test_canvas.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Corners;
using gdi_test::Rows;

using namespace gdi_test::colours;

// White has no letter here, and the expected sketches show it as a dot, both for untouched canvas
// and for a white fill.
const std::map<COLORREF, char> kOffscreenLegend{{kRed, 'r'}, {kBlack, 'k'}};

// A CDC over a canvas's handle, leaving the handle to the canvas.
class BorrowedDC : public CDC {
 public:
  explicit BorrowedDC(HDC dc, bool printing = false) {
    m_hDC = dc;
    m_bPrinting = printing ? TRUE : FALSE;
  }
  // Clearing the handle before the base destructor runs keeps CDC from deleting a context that the
  // canvas still owns.
  ~BorrowedDC() override { m_hDC = nullptr; }
  BorrowedDC(const BorrowedDC&) = delete;
  BorrowedDC& operator=(const BorrowedDC&) = delete;
};

// Right and bottom are exclusive: {1, 1, 3, 2} paints columns 1 and 2 of row 1, which a six-wide
// sketch shows as "krrkkk".
void FillRed(CDC& dc, const RECT& rect) { dc.FillSolidRect(&rect, kRed); }

TEST(OffscreenDcTest, NothingReachesTheTargetBeforeTheContextCloses) {
  Canvas canvas(6, 3);
  BorrowedDC target(canvas.dc());
  {
    // The inner scope matters, because the copy is made when this object is destroyed at the
    // closing brace.
    COffscreenDC offscreen(&target);
    FillRed(offscreen, {1, 1, 3, 2});
    EXPECT_EQ(canvas.Sketch({0, 0, 6, 3}, kOffscreenLegend), (Rows{"......", "......", "......"}));
  }
  EXPECT_EQ(canvas.Sketch({0, 0, 6, 3}, kOffscreenLegend), (Rows{"kkkkkk", "krrkkk", "kkkkkk"}))
      << "the whole clip box is copied: what was not drawn is the new bitmap's black";
}

TEST(OffscreenDcTest, TheCallerDrawsInTheTargetsCoordinatesAndTheCopyLandsOnTheClipBox) {
  Canvas canvas(6, 4);
  BorrowedDC target(canvas.dc());
  target.SetWindowOrg(30, 20);  // the target's clip box is (30, 20)-(36, 24)
  {
    COffscreenDC offscreen(&target);
    EXPECT_EQ(Corners(offscreen.GetDrawingRect()), Corners({30, 20, 36, 24}));
    RECT box{};
    offscreen.GetClipBox(&box);
    EXPECT_EQ(Corners(box), Corners({30, 20, 36, 24})) << "the memory context covers the same logical area";
    offscreen.FillSolidRect(30, 20, 6, 4, kWhite);
    // With the origin at (30, 20), logical (32, 21)-(35, 23) is pixel (2, 1)-(5, 3), hence
    // "..rrr." in rows 1 and 2.
    FillRed(offscreen, {32, 21, 35, 23});
  }
  EXPECT_EQ(canvas.Sketch({30, 20, 36, 24}, kOffscreenLegend), (Rows{"......", "..rrr.", "..rrr.", "......"}));
  EXPECT_EQ(target.GetWindowOrg().x, 30) << "the target's own state is left alone";
}

TEST(OffscreenDcTest, APrintingTargetIsDrawnDirectly) {
  Canvas canvas(6, 3);
  BorrowedDC printer(canvas.dc(), true);
  {
    COffscreenDC offscreen(&printer);
    EXPECT_TRUE(offscreen.IsPrinting());
    // Sharing the printer's handle means there is no bitmap in between, so the red shows on the
    // canvas while the context is still open.
    EXPECT_EQ(offscreen.GetSafeHdc(), canvas.dc());
    FillRed(offscreen, {1, 1, 3, 2});
    EXPECT_EQ(canvas.Sketch({0, 0, 6, 3}, kOffscreenLegend), (Rows{"......", ".rr...", "......"})) << "at once";
  }
  EXPECT_EQ(canvas.Sketch({0, 0, 6, 3}, kOffscreenLegend), (Rows{"......", ".rr...", "......"}))
      << "no copy afterwards";
  // GetObjectType returns 0 for a handle that is no longer valid, which would mean that closing
  // the context had deleted it.
  EXPECT_NE(GetObjectType(canvas.dc()), 0u) << "the borrowed context is not deleted";
}

}  // namespace
