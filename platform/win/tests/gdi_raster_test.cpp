#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/gdi_raster.h"

namespace {

using win::Picture;
using win::gdi::Area;

constexpr COLORREF kRasterUntouched = RGB(255, 255, 255);

// A 4 x 2 picture whose pixel (x, y) is RGB(x, y, 1): where each copied pixel came from shows in the result.
Picture NumberedFourByTwo() {
  Picture source(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, RGB(x, y, 1));
  return source;
}

// The pixels of a picture row by row, each the source's "x,y" or "." for the background.
std::vector<std::string> PixelOrigins(const Picture& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF pixel = picture.Pixel(x, y);
      row += pixel == kRasterUntouched ? std::string(".") : std::to_string(GetRValue(pixel)) + "," +
                                                           std::to_string(GetGValue(pixel));
      row += x + 1 < picture.Width() ? " " : "";
    }
    rows.push_back(row);
  }
  return rows;
}

struct PictureDrawCase {
  const char* name;
  Area area;
  bool masked;  // the source's pixel (1, 0) is transparent
  std::vector<std::string> expected;  // the 4 x 3 target
};

TEST(GdiRasterTest, APictureDrawnLandsWhereItsAreaIsCutByTheTarget) {
  const PictureDrawCase cases[] = {
      {"unscaled, inside", {0, 1, 4, 2}, false, {". . . .", "0,0 1,0 2,0 3,0", "0,1 1,1 2,1 3,1"}},
      {"unscaled, cut on the left", {-2, 0, 4, 2}, false, {"2,0 3,0 . .", "2,1 3,1 . .", ". . . ."}},
      {"unscaled, cut at the top and right", {2, -1, 4, 2}, false, {". . 0,1 1,1", ". . . .", ". . . ."}},
      {"unscaled, wholly outside", {4, 0, 4, 2}, false, {". . . .", ". . . .", ". . . ."}},
      {"unscaled, masked", {0, 0, 4, 2}, true, {"0,0 . 2,0 3,0", "0,1 1,1 2,1 3,1", ". . . ."}},
      {"stretched", {0, 0, 2, 3}, false, {"0,0 2,0 . .", "0,0 2,0 . .", "0,1 2,1 . ."}},
  };
  for (const PictureDrawCase& c : cases) {
    Picture source = NumberedFourByTwo();
    if (c.masked) source.SetTransparent(1, 0, true);
    Picture target(4, 3, kRasterUntouched);
    win::gdi::DrawPicture(target, c.area, source);
    EXPECT_EQ(PixelOrigins(target), c.expected) << c.name;
  }
}

struct GradientBandCase {
  const char* name;
  RECT band;
  bool vertical;
  std::vector<int> reds;  // along the first row, or down the first column of a vertical band
};

TEST(GdiRasterTest, AGradientCutByThePictureKeepsTheColoursOfItsWholeBand) {
  const GradientBandCase cases[] = {
      {"horizontal, inside", {0, 0, 4, 3}, false, {0, 63, 127, 191}},
      {"horizontal, begun left of the picture", {-4, 0, 4, 3}, false, {127, 159, 191, 223}},
      {"vertical, inside", {0, 0, 4, 3}, true, {0, 85, 170}},
      {"vertical, begun above the picture", {0, -3, 4, 3}, true, {127, 170, 212}},
  };
  const TRIVERTEX black{0, 0, 0, 0, 0, 0};
  const TRIVERTEX red{0, 0, 0xFF00, 0, 0, 0};
  for (const GradientBandCase& c : cases) {
    Picture picture(4, 3, kRasterUntouched);
    win::gdi::FillGradient(picture, c.band, black, red, c.vertical);
    for (std::size_t i = 0; i < c.reds.size(); ++i) {
      const int x = c.vertical ? 0 : static_cast<int>(i);
      const int y = c.vertical ? static_cast<int>(i) : 0;
      EXPECT_EQ(picture.Pixel(x, y), RGB(c.reds[i], 0, 0)) << c.name << " at " << x << "," << y;
      // The other pixels of the same column (horizontal) or row (vertical) have the same colour.
      EXPECT_EQ(picture.Pixel(c.vertical ? 3 : x, c.vertical ? y : 2), RGB(c.reds[i], 0, 0)) << c.name;
    }
  }
}

}  // namespace
