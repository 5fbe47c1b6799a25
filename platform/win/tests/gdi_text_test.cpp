/*
 * Checks how text is measured, laid out and drawn, using a metric in which a character's width
 * follows from the font height alone. The plain measuring function comes first, then a device
 * context with its selected font, then DrawTextA and TextOutA on a small white canvas. The drawing
 * tests share a fixture that selects a font 12 pixels high, so expected sizes are multiples of 6
 * across and 12 down. Where text landed is read from the bounds of all pixels that are not white,
 * so earlier drawing counts until the canvas is cleared.
 */
#include <gtest/gtest.h>

#include "gdi_test_canvas.h"
#include "win/gdi.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Corners;

using namespace gdi_test::colours;

// One width for a single-byte character, twice it for a double-byte one, by the font's height.
TEST(GdiTextTest, ExtentsFollowTheFixedMetric) {
  struct Case {
    const char* text;
    LONG fontHeight;
    SIZE expected;
  };
  // The sign of the height makes no difference: -12 and 12 both give 6 pixels for "a" and 12 for a
  // double-byte character. Empty text has no width but keeps the height of a line.
  const Case cases[]{
      {"abc", -12, {18, 12}},
      {"中文", -12, {24, 12}},
      {"a中", 12, {18, 12}},
      {"ab", 16, {16, 16}},
      {"ab", 0, {12, 12}},     // no height: the default 12
      {"ab", 13, {12, 13}},    // an odd height rounds the width down
      {"ab", 1, {2, 1}},       // never narrower than a pixel
      {"", -12, {0, 12}},
      {"\x81\x30\x81\x30", -12, {24, 12}},  // a four-byte character counts as two double-byte ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SIZE size = win::MeasureText(c.text, c.fontHeight);
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
  }
}

TEST(GdiTextTest, TheDcMeasuresWithItsSelectedFont) {
  Canvas canvas(4, 4);
  SIZE size{};
  // The length is in bytes: 2 + 2 + 1 = 5, which holds only if the literals are compiled in a
  // double-byte encoding. Five bytes at 8 pixels each make 40.
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "中文A", 5, &size));
  EXPECT_EQ(size.cx, 40);  // the system font is 16 pixels high
  EXPECT_EQ(size.cy, 16);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  SelectObject(canvas.dc(), font);
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "中文A", 5, &size));
  EXPECT_EQ(size.cx, 30);
  EXPECT_EQ(size.cy, 12);
  LOGFONTA kept{};
  GetObjectA(font, sizeof(kept), &kept);
  EXPECT_STREQ(kept.lfFaceName, "宋体");
  EXPECT_EQ(kept.lfCharSet, GB2312_CHARSET);
  EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc(), "x", -2, &size));
  // The font has to leave the DC before it is deleted.
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

class GdiDrawTextTest : public testing::Test {
 protected:
  GdiDrawTextTest() : canvas_(40, 30), font_(CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "")) {
    SelectObject(canvas_.dc(), font_);
  }
  // The body runs before the members are destroyed, so the canvas still exists while the font is
  // taken out of its DC.
  ~GdiDrawTextTest() override {
    SelectObject(canvas_.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font_);
  }

  Canvas canvas_;
  HFONT font_;
};

TEST_F(GdiDrawTextTest, CalculatesTheRectangleOfEachLayout) {
  struct Case {
    const char* text;
    UINT format;
    LONG width;
    SIZE expected;
  };
  // Lines are as wide as their longest: "abc" gives 3 x 6 = 18, and three lines give 36. In a
  // single line the break characters take no room, so five letters make 30. A lone "&" is a prefix
  // without width, "&&" counts as one character, and DT_NOPREFIX counts each. Without the
  // ellipsis, eight letters grow the rectangle to 48.
  const Case cases[]{
      {"abc\r\nde\nf", 0, 40, {18, 36}},
      {"abc\r\nde", DT_SINGLELINE, 40, {30, 12}},
      {"aa bb cc", DT_WORDBREAK, 30, {30, 24}},  // "aa" / "bb cc"
      {"中文中文", DT_WORDBREAK, 30, {24, 24}},    // two characters a line
      {"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, 30, {30, 12}},
      {"abcdefgh", DT_SINGLELINE, 30, {48, 12}},
      {"&File", DT_SINGLELINE, 40, {24, 12}},
      {"a&&b", DT_SINGLELINE, 40, {18, 12}},
      {"&File", DT_SINGLELINE | DT_NOPREFIX, 40, {30, 12}},
      {"", 0, 40, {0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at (5, 5) shows that measuring moves only the right and bottom edges.
    RECT rect{5, 5, 5 + c.width, 25};
    EXPECT_EQ(DrawTextA(canvas_.dc(), c.text, -1, &rect, c.format | DT_CALCRECT), c.expected.cy);
    EXPECT_EQ(Corners(rect), Corners({5, 5, 5 + c.expected.cx, 5 + c.expected.cy}));
  }
  // With no ink the bounds keep their starting value, whose right edge is 0.
  EXPECT_EQ(canvas_.InkBounds().right, 0) << "measuring draws nothing";
}

// With an opaque background the text's extent is filled, so the ink shows exactly where the text went.
TEST_F(GdiDrawTextTest, PlacesSingleLinesByTheFormat) {
  struct Case {
    const char* name;
    UINT format;
    RECT expected;
  };
  // One character is 12 x 12 on a 40 x 30 canvas, so centring puts it at (40 - 12) / 2 = 14 and
  // (30 - 12) / 2 = 9.
  const Case cases[]{
      {"centred", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {14, 9, 26, 21}},
      {"bottom right", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {28, 18, 40, 30}},
      {"top left", DT_SINGLELINE, {0, 0, 12, 12}},
  };
  SetBkColor(canvas_.dc(), kBlue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT all{0, 0, 40, 30};
    // Clears the previous case, whose ink would otherwise widen the bounds.
    FillRect(canvas_.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT rect = all;
    EXPECT_EQ(DrawTextA(canvas_.dc(), "中", -1, &rect, c.format), 12);
    EXPECT_EQ(Corners(canvas_.InkBounds()), Corners(c.expected));
  }
}

TEST_F(GdiDrawTextTest, ClipsToItsRectangleUnlessTold) {
  SetBkColor(canvas_.dc(), kBlue);
  RECT rect{2, 2, 20, 10};
  DrawTextA(canvas_.dc(), "abcdefghij", -1, &rect, DT_SINGLELINE);
  EXPECT_EQ(Corners(canvas_.InkBounds()), Corners({2, 2, 20, 10}));
  // The text is 60 x 12. Unclipped it runs to 2 + 12 = 14 downwards and is stopped on the right
  // only by the canvas edge at 40. It covers the first drawing, so no clearing is needed.
  DrawTextA(canvas_.dc(), "abcdefghij", -1, &rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(Corners(canvas_.InkBounds()), Corners({2, 2, 40, 14}));
}

TEST_F(GdiDrawTextTest, TextOutInksOnlyItsExtentInTheTextColour) {
  HDC dc = canvas_.dc();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  ASSERT_TRUE(TextOutA(dc, 3, 4, "中文", 4));
  const RECT ink = canvas_.InkBounds();
  EXPECT_GE(ink.left, 3);
  EXPECT_GE(ink.top, 4);
  EXPECT_LE(ink.right, 3 + 24);
  EXPECT_LE(ink.bottom, 4 + 12);
  const auto picture = win::PictureOfDC(dc);
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const COLORREF pixel = picture->Pixel(x, y);
      // Adds 1 for a pixel dark in all three channels. The limit of 96 accepts shades near black
      // as well as pure black.
      dark += GetRValue(pixel) < 96 && GetGValue(pixel) < 96 && GetBValue(pixel) < 96;
    }
  EXPECT_GT(dark, 10) << "the glyphs are drawn in the text colour";

  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kBlue);
  // A space has no glyph to draw, so the box from (3, 17) to (9, 29) is background alone. The
  // bounds below join it with the ink of the earlier text.
  ASSERT_TRUE(TextOutA(dc, 3, 17, " ", 1));
  EXPECT_EQ(Corners(canvas_.InkBounds()), Corners({std::min<LONG>(ink.left, 3), ink.top, std::max<LONG>(ink.right, 9), 29}));
  EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 3));
}

TEST_F(GdiDrawTextTest, UnderlinedFontsUnderlineTheExtent) {
  HFONT underlined = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, TRUE, 0, 0, 0, 0, 0, 0, "");
  SelectObject(canvas_.dc(), underlined);
  SetBkMode(canvas_.dc(), TRANSPARENT);
  SetTextColor(canvas_.dc(), kBlue);
  TextOutA(canvas_.dc(), 0, 0, "ab", 2);
  // Row 11 is the last of the 12-pixel line, and two characters span columns 0 to 11. The
  // background is transparent, so blue here can only come from the text colour.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(GetPixel(canvas_.dc(), x, 11), kBlue) << x;
  EXPECT_EQ(GetPixel(canvas_.dc(), 12, 11), kWhite);
  SelectObject(canvas_.dc(), font_);
  DeleteObject(underlined);
}

}  // namespace
