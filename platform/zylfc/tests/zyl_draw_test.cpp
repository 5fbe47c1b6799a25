/*
 * Draws with CZylDraw on small white surfaces and reads the pixels back. Shapes in a single colour
 * are compared as text through Sketch, while bitmap tests use NumberedBitmap, whose pixels carry
 * their own coordinates, so a shifted or wrongly clipped copy shows. Most tests also make calls
 * that must draw nothing, or look at pixels just outside the target. The last test looks up frame
 * colours and draws nothing.
 */
#include "zylfc/ZylDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "win/gdi_classes.h"
#include "zylfc/ZylResource.h"
#include "zyltest/DrawingSurface.h"

namespace {

// Sketch tells only these two colours from the rest, so shapes that are compared as text are drawn
// in kInk on a surface filled with kWhite.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 160);

using zyltest::DrawingSurface;

// One character a pixel of the area (0, 0, width, height): '.' white, '#' kInk, '?' anything else.
std::vector<std::string> Sketch(const DrawingSurface& surface, int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const COLORREF pixel = surface.Pixel(x, y);
      // No expected sketch holds a '?', so a blended or wrong colour fails the comparison instead
      // of passing for ink or background.
      row += pixel == kWhite ? '.' : pixel == kInk ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A 4 x 3 picture whose pixel (x, y) is RGB(x, y, 200), so every pixel drawn tells where it came from.
HBITMAP NumberedBitmap() {
  // The blue of 200 keeps each pixel different from kWhite, so a copied pixel can't be taken for
  // untouched background. The caller owns the returned handle and must free it with DeleteObject.
  win::Picture picture(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, RGB(x, y, 200));
  return win::CreateBitmapFromPicture(picture);
}

// target and source are passed to draw_Bitmap; at, from and size are the result expected after
// clipping.
struct BlitCase {
  const char* name;
  RECT target;
  RECT source;
  // Where the source's first drawn pixel lands, which source pixel that is, and the size drawn.
  POINT at;
  POINT from;
  SIZE size;
};

TEST(ZylDraw, BitmapPartsLandAtTheTargetsCornerClippedToTargetPartAndBitmap) {
  // In the last case the part starts at x -1 and the bitmap at 0, so one column is lost on the
  // left and drawing starts at x 4 instead of 3. Of the part's rows 2 to 9 the bitmap has only row
  // 2, which leaves 4 x 1 pixels.
  const BlitCase cases[] = {
      {"whole bitmap", {2, 1, 20, 20}, {0, 0, 4, 3}, {2, 1}, {0, 0}, {4, 3}},
      {"inner part", {5, 5, 20, 20}, {1, 1, 3, 3}, {5, 5}, {1, 1}, {2, 2}},
      {"target narrower than the part: its left side", {0, 0, 1, 2}, {2, 0, 4, 3}, {0, 0}, {2, 0}, {1, 2}},
      {"part beyond the bitmap", {3, 3, 20, 20}, {-1, 2, 10, 10}, {4, 3}, {0, 2}, {4, 1}},
  };
  for (const BlitCase& c : cases) {
    DrawingSurface surface(24, 24, kWhite);
    HBITMAP bitmap = NumberedBitmap();
    EXPECT_TRUE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), c.target, bitmap, c.source, CZylDraw::kDrawCopy))
        << c.name;
    // The whole surface is compared, so a stray pixel outside the expected area counts too; the
    // sum gives one message per case instead of up to 576.
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const int dx = x - c.at.x;
        const int dy = y - c.at.y;
        const bool inside = dx >= 0 && dy >= 0 && dx < c.size.cx && dy < c.size.cy;
        // For "inner part", pixel (6, 5) has dx 1 and dy 0, so it must show source pixel (2, 1),
        // which is RGB(2, 1, 200). The comparison adds 0 or 1.
        wrong += surface.Pixel(x, y) != (inside ? RGB(c.from.x + dx, c.from.y + dy, 200) : kWhite);
      }
    EXPECT_EQ(wrong, 0) << c.name << ": pixels that differ";
    DeleteObject(bitmap);
  }
}

TEST(ZylDraw, ThePartGivenByOriginAndSizeIsTheSameAsBySourceRectangle) {
  DrawingSurface surface(8, 8, kWhite);
  HBITMAP bitmap = NumberedBitmap();
  // The size 91 x 339 reaches far past the 4 x 3 bitmap. From origin (2, 1) only 2 x 2 pixels
  // remain, and they land at (1, 1) to (2, 2).
  EXPECT_TRUE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), RECT{1, 1, 8, 8}, bitmap, 2, 1, 91, 339, 0));
  EXPECT_EQ(surface.Pixel(1, 1), RGB(2, 1, 200));
  EXPECT_EQ(surface.Pixel(2, 2), RGB(3, 2, 200));
  EXPECT_EQ(surface.Pixel(3, 1), kWhite) << "the bitmap ends at x 3";
  EXPECT_EQ(surface.Pixel(1, 3), kWhite) << "the bitmap ends at y 2";
  DeleteObject(bitmap);
}

TEST(ZylDraw, NothingIsDrawnForBadArguments) {
  DrawingSurface surface(8, 8, kWhite);
  HBITMAP bitmap = NumberedBitmap();
  const RECT all{0, 0, 8, 8};
  // A CDC object with no device context attached: the pointer is valid, so a test for null alone
  // would let it through.
  CDC empty;
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, nullptr, all, bitmap, 0, 0, 4, 3, 0)) << "no DC";
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, &empty, all, bitmap, 0, 0, 4, 3, 0)) << "a DC without a handle";
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), all, nullptr, 0, 0, 4, 3, 0)) << "no bitmap";
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), all, bitmap, 0, 0, 4, 3, 1)) << "an unknown style";
  // Columns run from 0 to 3, so a part starting at x 4 shares no pixel with the bitmap.
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), all, bitmap, 4, 0, 2, 2, 0)) << "part off the bitmap";
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), RECT{3, 3, 3, 8}, bitmap, 0, 0, 4, 3, 0))
      << "an empty target";
  DeleteObject(bitmap);
  // The handle is still non-zero here, but its GDI object is gone, so the failure can't come from
  // a null test.
  HBITMAP deleted = NumberedBitmap();
  DeleteObject(deleted);
  EXPECT_FALSE(CZylDraw::draw_Bitmap(nullptr, surface.dc(), all, deleted, 0, 0, 4, 3, 0)) << "a deleted bitmap";
  // One look at the end serves all the calls above that were given this surface.
  EXPECT_EQ(Sketch(surface, 8, 8), std::vector<std::string>(8, "........"));
}

TEST(ZylDraw, ArrowEastHasAShaftAndAHeadAndKeepsTheBackgroundColour) {
  DrawingSurface surface(9, 7, kWhite);
  // An unusual background colour, so that a drawing call which sets its own and does not put it
  // back is noticed.
  SetBkColor(*surface.dc(), RGB(1, 2, 3));
  CZylDraw::draw_ArrowEast(surface.dc(), 1, 3, 6, kInk);
  // Start (1, 3) and size 6 give a shaft over x 1 to 6 in row 3. The head's columns x 4, 5 and 6
  // are 5, 3 and 1 pixels high.
  const std::vector<std::string> expected = {
      ".........",  //
      "....#....",  //
      "....##...",  //
      ".######..",  //
      "....##...",  //
      "....#....",  //
      ".........",
  };
  EXPECT_EQ(Sketch(surface, 9, 7), expected);
  EXPECT_EQ(GetBkColor(*surface.dc()), RGB(1, 2, 3));

  // The first arrow is still on the surface, so these calls must leave exactly that sketch.
  CZylDraw::draw_ArrowEast(surface.dc(), 0, 0, 0, kInk);
  CZylDraw::draw_ArrowEast(nullptr, 0, 0, 6, kInk);
  EXPECT_EQ(Sketch(surface, 9, 7), expected) << "a size of 0 and a null DC draw nothing";
}

TEST(ZylDraw, IsInRectangleCountsTheLeftAndTopEdgesOnly) {
  const RECT link{10, 20, 30, 40};
  struct PointCase {
    POINT point;
    BOOL inside;
  };
  // (29, 39) is the last point inside; x 30 and y 40 lie on the right and bottom edges and are
  // already outside.
  const PointCase cases[] = {{{10, 20}, TRUE},  {{29, 39}, TRUE},  {{30, 25}, FALSE},
                             {{15, 40}, FALSE}, {{9, 25}, FALSE},  {{15, 19}, FALSE}};
  for (const PointCase& c : cases)
    EXPECT_EQ(CZylDraw::isInRectangle(link, c.point), c.inside) << c.point.x << "," << c.point.y;
  // The point lies between the edges whichever way round they are read, so swapping them into
  // order would wrongly give TRUE.
  EXPECT_FALSE(CZylDraw::isInRectangle(RECT{30, 40, 10, 20}, POINT{15, 25})) << "an inverted rectangle is empty";
}

TEST(ZylDraw, GradientsRunFromTheFirstColourToTheSecondAndAreEvenAcross) {
  constexpr COLORREF kFirst = RGB(0, 100, 200);
  constexpr COLORREF kSecond = RGB(200, 100, 0);
  using Fill = void (*)(CDC*, const RECT&, int, COLORREF, COLORREF);
  const struct {
    const char* name;
    Fill fill;
    bool alongX;  // the colour changes from left to right, else from top to bottom
  } gradients[] = {{"north to south", &CZylDraw::draw_GradientFillNS, false},
                   {"west to east", &CZylDraw::draw_GradientFillWE, true}};
  for (const auto& g : gradients) {
    SCOPED_TRACE(g.name);
    // 10 steps along the gradient, 4 across it, one pixel in from the surface's edge.
    DrawingSurface surface(g.alongX ? 12 : 6, g.alongX ? 6 : 12, kWhite);
    // Swaps the coordinates for the vertical gradient, so one set of checks serves both
    // directions.
    const auto at = [&](int along, int across) {
      return g.alongX ? surface.Pixel(along, across) : surface.Pixel(across, along);
    };
    g.fill(surface.dc(), g.alongX ? RECT{1, 1, 11, 5} : RECT{1, 1, 5, 11}, g.alongX ? 0 : -1, kFirst, kSecond);
    EXPECT_EQ(at(1, 1), kFirst);
    EXPECT_EQ(at(1, 4), kFirst);
    // Starts below 0 because the first step's red is 0 and must still pass the strict comparison.
    int previousRed = -1;
    for (int step = 1; step < 11; ++step) {
      EXPECT_EQ(at(step, 1), at(step, 4)) << "step " << step << " is one colour across";
      EXPECT_GT(GetRValue(at(step, 1)), previousRed) << "step " << step << " moves towards the second colour";
      previousRed = GetRValue(at(step, 1));
    }
    // Red goes from 0 to 200 in 10 steps. Even steps of 20 that start at exactly 0 end at 180, so
    // the second colour itself need not be reached.
    EXPECT_GE(previousRed, 180) << "the last step is near the second colour";
    // These are (along, across) pairs: the gradient covers 1 to 10 along and 1 to 4 across, and
    // each point is just past one of those limits.
    for (const POINT outside : {POINT{0, 0}, POINT{5, 5}, POINT{11, 2}, POINT{0, 2}})
      EXPECT_EQ(at(outside.x, outside.y), kWhite) << outside.x << "," << outside.y;

    g.fill(nullptr, RECT{0, 0, 6, 6}, 0, kInk, kInk);
    g.fill(surface.dc(), RECT{3, 3, 3, 5}, 0, kInk, kInk);
    EXPECT_EQ(at(0, 0), kWhite) << "a null DC and an empty rect draw nothing";
  }
}

TEST(ZylDraw, RectangleBorderLiesInsideTheRectangleAndKeepsTheBackgroundColour) {
  // The rectangle is 4 x 4 pixels. A border of 1 leaves a 2 x 2 hole, and a border of 2 closes it,
  // since 2 + 2 takes up the full side.
  const struct {
    const char* name;
    int width;
    std::vector<std::string> sketch;
  } cases[] = {
      {"one pixel", 1, {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}},
      {"two pixels", 2, {"......", ".####.", ".####.", ".####.", ".####.", "......"}},
      {"below one is one", 0, {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}},
  };
  for (const auto& c : cases) {
    DrawingSurface surface(6, 6, kWhite);
    SetBkColor(*surface.dc(), RGB(1, 2, 3));
    CZylDraw::draw_RectangleBorder(surface.dc(), RECT{1, 1, 5, 5}, kInk, 0, c.width);
    EXPECT_EQ(Sketch(surface, 6, 6), c.sketch) << c.name;
    EXPECT_EQ(GetBkColor(*surface.dc()), RGB(1, 2, 3)) << c.name;
  }
}

TEST(ZylDraw, BallIsALitDiscInItsSquare) {
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  constexpr int kSize = CZylDraw::kZylBallSize;
  DrawingSurface surface(20, 20, kWhite);
  CZylDraw::draw_Ball(surface.dc(), 2, 3, kGreen);
  // A disc doesn't reach the corners of its square, so these pixels stay white.
  for (const POINT corner : {POINT{2, 3}, POINT{2 + kSize - 1, 3}, POINT{2, 3 + kSize - 1}})
    EXPECT_EQ(surface.Pixel(corner.x, corner.y), kWhite) << "corner " << corner.x << "," << corner.y;
  EXPECT_EQ(surface.Pixel(2 + 11, 3 + 11), kGreen) << "the shaded side has the ball's colour";
  const COLORREF lit = surface.Pixel(2 + 5, 3 + 5);
  // The ball's own colour has no red, so red in this pixel can only come from the highlight at the
  // upper left.
  EXPECT_EQ(GetGValue(lit), 255);
  EXPECT_GT(GetRValue(lit), 100) << "the highlight is lighter";
  EXPECT_EQ(surface.Pixel(2 + kSize, 3 + 8), kWhite) << "nothing right of the square";
  EXPECT_NE(surface.Pixel(2, 3 + 8), kWhite) << "the disc touches its square's left edge";

  DrawingSurface untouched(4, 4, kWhite);
  CZylDraw::draw_Ball(untouched.dc(), 0, 0, kInk, 0);
  CZylDraw::draw_Ball(nullptr, 0, 0, kInk);
  EXPECT_EQ(Sketch(untouched, 4, 4), std::vector<std::string>(4, "....")) << "size 0 and a null DC draw nothing";
}

TEST(ZylDraw, FrameColoursGiveAGradientABorderAndTheButtonFaceOtherwise) {
  EXPECT_NE(CZylResource::GetFrameColor(kZylFrameGradient, 0), CZylResource::GetFrameColor(kZylFrameGradient, 1));
  EXPECT_NE(CZylResource::GetFrameColor(kZylFrameBorder, 0), CZylResource::GetFrameColor(kZylFrameGradient, 0));
  // Part 2 follows the gradient's parts 0 and 1, item 7 is neither of the two named items, and
  // part -1 is negative; each must fall back to the system colour.
  for (const auto& [item, part] : {std::pair{kZylFrameGradient, 2}, std::pair{7, 0}, std::pair{kZylFrameBorder, -1}})
    EXPECT_EQ(CZylResource::GetFrameColor(item, part), GetSysColor(COLOR_BTNFACE)) << item << "/" << part;
}

}  // namespace
