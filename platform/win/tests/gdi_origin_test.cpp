// The window origin of a device context and its clip box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/imagelist.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Corners;

using namespace gdi_test::colours;

constexpr int kCanvasWidth = 16;
constexpr int kCanvasHeight = 10;

// A 4 x 3 picture in a memory DC, to copy from.
class CopySource {
 public:
  // Blue everywhere except a red pixel in the top left corner, so a copy that starts at the wrong
  // source point or is mirrored looks different.
  CopySource() : canvas_(4, 3) {
    const RECT all{0, 0, 4, 3};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(canvas_.dc(), &all, blue);
    DeleteObject(blue);
    SetPixel(canvas_.dc(), 0, 0, kRed);
  }
  HDC dc() const { return canvas_.dc(); }

 private:
  Canvas canvas_;
};

// The caller owns the icon and has to destroy it.
HICON BlueSquareIcon() { return win::CreateIconFromPicture(win::Picture(3, 3, kBlue)); }

// One drawing call made at a point shifted by (dx, dy).
struct DrawCase {
  std::string name;
  // The shift belongs to each target coordinate only. Widths, heights and source coordinates stay
  // as they are, otherwise the shifted and unshifted drawings could not match.
  std::function<void(HDC dc, int dx, int dy)> draw;
};

const std::vector<DrawCase>& DrawCases() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<DrawCase> cases = {
      {"SetPixel", [](HDC dc, int dx, int dy) { SetPixel(dc, 3 + dx, 2 + dy, kRed); }},
      {"MoveToEx and LineTo",
       [](HDC dc, int dx, int dy) {
         MoveToEx(dc, 1 + dx, 1 + dy, nullptr);
         LineTo(dc, 9 + dx, 6 + dy);
       }},
      {"Rectangle", [](HDC dc, int dx, int dy) { Rectangle(dc, 2 + dx, 2 + dy, 8 + dx, 6 + dy); }},
      {"FillRect",
       [](HDC dc, int dx, int dy) {
         const RECT r{2 + dx, 1 + dy, 7 + dx, 4 + dy};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       }},
      {"FrameRect",
       [](HDC dc, int dx, int dy) {
         const RECT r{2 + dx, 1 + dy, 7 + dx, 6 + dy};
         FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       }},
      {"CDC::FillSolidRect",
       [](HDC dc, int dx, int dy) { CDC::FromHandle(dc)->FillSolidRect(4 + dx, 3 + dy, 5, 2, kGreen); }},
      {"GradientFill",
       [](HDC dc, int dx, int dy) {
         // Vertex colours are 16 bits a channel with the visible 8 bits on top, so 0xFF00 is full
         // red. The mesh names vertex 0 as the upper left corner and vertex 1 as the lower right.
         TRIVERTEX corners[2] = {{1 + dx, 1 + dy, 0, 0, 0, 0}, {9 + dx, 5 + dy, 0xFF00, 0, 0, 0}};
         GRADIENT_RECT mesh{0, 1};
         GradientFill(dc, corners, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
       }},
      {"TextOutA", [](HDC dc, int dx, int dy) { TextOutA(dc, 1 + dx, 1 + dy, "ab", 2); }},
      {"DrawTextA",
       [](HDC dc, int dx, int dy) {
         RECT r{dx, dy, 12 + dx, 8 + dy};
         DrawTextA(dc, "ab", 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
       }},
      {"BitBlt",
       [](HDC dc, int dx, int dy) {
         // The source has a DC of its own whose origin stays at (0, 0), so the source point is not
         // shifted along with the target.
         CopySource source;
         BitBlt(dc, 2 + dx, 3 + dy, 4, 3, source.dc(), 0, 0, SRCCOPY);
       }},
      {"BitBlt without a source",
       [](HDC dc, int dx, int dy) { BitBlt(dc, 5 + dx, 1 + dy, 3, 3, nullptr, 0, 0, BLACKNESS); }},
      {"StretchBlt",
       [](HDC dc, int dx, int dy) {
         CopySource source;
         // Doubling 4 x 3 to 8 x 6 turns the red corner pixel into a 2 x 2 square.
         StretchBlt(dc, 1 + dx, 1 + dy, 8, 6, source.dc(), 0, 0, 4, 3, SRCCOPY);
       }},
      {"DrawIcon",
       [](HDC dc, int dx, int dy) {
         HICON icon = BlueSquareIcon();
         DrawIcon(dc, 6 + dx, 2 + dy, icon);
         DestroyIcon(icon);
       }},
      {"ImageList_Draw",
       [](HDC dc, int dx, int dy) {
         HIMAGELIST list = ImageList_Create(3, 3, ILC_COLOR24, 1, 1);
         HBITMAP image = win::CreateBitmapFromPicture(win::Picture(3, 3, kRed));
         ImageList_Add(list, image, nullptr);
         ImageList_Draw(list, 0, dc, 6 + dx, 2 + dy, ILD_NORMAL);
         DeleteObject(image);
         ImageList_Destroy(list);
       }},
  };
  return cases;
}

// Draws each case twice, once plainly and once with both the origin and the coordinates moved by
// (7, -4), and expects equal surfaces. The origin is subtracted from a logical point: the SetPixel
// case draws at (10, -2), which lands on (10 - 7, -2 + 4) = (3, 2), just as without the shift.
TEST(GdiOriginTest, EveryDrawingCallTakesLogicalCoordinates) {
  const win::Picture blank(kCanvasWidth, kCanvasHeight, kWhite);
  for (const DrawCase& c : DrawCases()) {
    SCOPED_TRACE(c.name);
    Canvas unshifted(kCanvasWidth, kCanvasHeight);
    c.draw(unshifted.dc(), 0, 0);
    Canvas shifted(kCanvasWidth, kCanvasHeight);
    // Starts at -1 so that the zeros checked below must have been written by the call.
    POINT previous{-1, -1};
    ASSERT_TRUE(SetWindowOrgEx(shifted.dc(), 7, -4, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    c.draw(shifted.dc(), 7, -4);
    // Two blank surfaces are equal as well, so without this check a call that draws nothing would
    // pass the comparison that follows.
    EXPECT_NE(*win::PictureOfDC(unshifted.dc()), blank) << "the case draws something";
    EXPECT_EQ(*win::PictureOfDC(shifted.dc()), *win::PictureOfDC(unshifted.dc()));
  }
}

TEST(GdiOriginTest, BlitsReadTheSourceAtItsLogicalCoordinates) {
  CopySource source;
  // From here on the red corner pixel of the source answers to (10, 20), and the last blue one to
  // (13, 22).
  SetWindowOrgEx(source.dc(), 10, 20, nullptr);
  Canvas target(4, 3);
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 4, 3, source.dc(), 10, 20, SRCCOPY));
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), kRed);
  EXPECT_EQ(GetPixel(target.dc(), 3, 2), kBlue);
  EXPECT_EQ(GetPixel(source.dc(), 10, 20), kRed) << "read back at logical coordinates";
  // Logical (0, 0) is now the surface point (-10, -20), which does not exist.
  EXPECT_EQ(GetPixel(source.dc(), 0, 0), CLR_INVALID) << "outside the surface";
}

TEST(GdiOriginTest, TheClipBoxIsTheSurfaceInLogicalCoordinates) {
  Canvas canvas(kCanvasWidth, kCanvasHeight);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(Corners(box), Corners({0, 0, kCanvasWidth, kCanvasHeight}));

  SetWindowOrgEx(canvas.dc(), 30, 20, nullptr);
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  // The box moves with the origin and keeps its size: 30 + 16 = 46 on the right and 20 + 10 = 30
  // at the bottom.
  EXPECT_EQ(Corners(box), Corners({30, 20, 30 + kCanvasWidth, 20 + kCanvasHeight}));

  EXPECT_EQ(GetClipBox(nullptr, &box), ERROR);
  EXPECT_EQ(GetClipBox(canvas.dc(), nullptr), ERROR);
}

TEST(GdiOriginTest, SaveDcKeepsTheOrigin) {
  Canvas canvas(kCanvasWidth, kCanvasHeight);
  CDC* dc = CDC::FromHandle(canvas.dc());
  dc->SetWindowOrg(5, 6);
  const int saved = dc->SaveDC();
  // SetWindowOrg returns the origin it replaces, so this line moves the origin away from (5, 6)
  // and also checks what was there. Without the move, the restore below would prove nothing.
  EXPECT_EQ(dc->SetWindowOrg(0, 0).x, 5);
  ASSERT_TRUE(dc->RestoreDC(saved));
  EXPECT_EQ(dc->GetWindowOrg().x, 5);
  EXPECT_EQ(dc->GetWindowOrg().y, 6);
  POINT origin{};
  EXPECT_FALSE(GetWindowOrgEx(nullptr, &origin));
  EXPECT_FALSE(SetWindowOrgEx(nullptr, 1, 1, nullptr));
}

}  // namespace
