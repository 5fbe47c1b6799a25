/*
 * Checks drawing into a memory DC with brushes, pens, gradients and blits, and the rules for saved
 * states and object handles. A picture test paints on a Canvas and compares the expected rows of
 * letters with Sketch, which translates pixels by a colour legend; the white background shows as
 * dots. Source supplies the pixels for the copy tests. A DC keeps its selected objects, colours
 * and current position from call to call, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "gdi_test_canvas.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Rows;

using namespace gdi_test::colours;
constexpr COLORREF kBlitKey = RGB(128, 128, 0);

const std::map<COLORREF, char> kLegend{{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}, {kYellow, 'y'}, {kBlack, 'k'}};

TEST(GdiDrawTest, FillsAndFramesRectangles) {
  Canvas canvas(16, 5);
  HBRUSH red = CreateSolidBrush(kRed);
  HBRUSH blue = CreateSolidBrush(kBlue);
  // Right and bottom edges are exclusive: this one fills x 1 to 3 and y 1 to 2.
  const RECT filled{1, 1, 4, 3};
  const RECT framed{5, 0, 9, 4};
  const RECT faced{10, 1, 12, 2};
  const RECT hollow{13, 0, 16, 5};
  EXPECT_TRUE(FillRect(canvas.dc(), &filled, red));
  EXPECT_TRUE(FrameRect(canvas.dc(), &framed, blue));
  // A system colour index plus one is accepted in place of a brush handle; the added one keeps
  // index 0 apart from a null handle.
  EXPECT_TRUE(FillRect(canvas.dc(), &faced, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
  EXPECT_TRUE(FillRect(canvas.dc(), &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  EXPECT_EQ(canvas.Sketch({0, 0, 16, 5}, {{kRed, 'r'}, {kBlue, 'b'}, {GetSysColor(COLOR_BTNFACE), 'f'}}),
            (Rows{".....bbbb.......",
                  ".rrr.b..b.ff....",
                  ".rrr.b..b.......",
                  ".....bbbb.......",
                  "................"}));
  DeleteObject(red);
  EXPECT_FALSE(FillRect(canvas.dc(), &filled, red));  // a deleted brush is refused
  DeleteObject(blue);
}

TEST(GdiDrawTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas canvas(14, 6);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH yellow = CreateSolidBrush(kYellow);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), red);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), yellow);
  // Covers x 1 to 5 and y 1 to 4: the pen takes the border and the brush the 3 x 2 pixels inside.
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  // The corners below sort to (8, 1) and (12, 4), and without a pen the fill takes x 8 to 10 and y
  // 1 to 2.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Rectangle(canvas.dc(), 12, 4, 8, 1);  // corners in any order; without a pen one pixel less each way
  EXPECT_EQ(canvas.Sketch({0, 0, 14, 6}, kLegend), (Rows{"..............",
                                                          ".rrrrr..yyy...",
                                                          ".ryyyr..yyy...",
                                                          ".ryyyr........",
                                                          ".rrrrr........",
                                                          ".............."}));
  EXPECT_EQ(SelectObject(canvas.dc(), oldPen), GetStockObject(NULL_PEN));
  EXPECT_EQ(SelectObject(canvas.dc(), oldBrush), yellow);
  DeleteObject(red);
  DeleteObject(yellow);
}

TEST(GdiDrawTest, LinesStopBeforeTheirEndPoint) {
  Canvas canvas(16, 12);
  HDC dc = canvas.dc();
  HPEN thin = CreatePen(PS_SOLID, 1, kRed);
  HPEN wide = CreatePen(PS_SOLID, 2, kBlue);
  HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
  SelectObject(dc, thin);
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 5, 1);
  // Starts at (5, 1), the end point that the previous line left unpainted, so the corner has no
  // gap.
  LineTo(dc, 5, 4);
  MoveToEx(dc, 0, 5, nullptr);
  LineTo(dc, 3, 8);
  SelectObject(dc, wide);
  MoveToEx(dc, 10, 2, nullptr);
  // A pen two wide reaches one pixel to the left of and above each point: x 9 to 13, y 1 to 2.
  LineTo(dc, 14, 2);
  SelectObject(dc, dotted);
  POINT previous{};
  MoveToEx(dc, 0, 10, &previous);
  // The current position moves to a line's end point even though that pixel is not painted.
  EXPECT_EQ(previous.x, 14);
  // Dots are three pixels on and three off from the start: x 0 to 2, 6 to 8, then 12 and 13, where
  // the line stops.
  LineTo(dc, 14, 10);
  EXPECT_EQ(canvas.Sketch({0, 0, 16, 12}, kLegend), (Rows{"................",
                                                          ".rrrrr...bbbbb..",
                                                          ".....r...bbbbb..",
                                                          ".....r..........",
                                                          "................",
                                                          "r...............",
                                                          ".r..............",
                                                          "..r.............",
                                                          "................",
                                                          "................",
                                                          "kkk...kkk...kk..",
                                                          "................"}));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  for (HPEN pen : {thin, wide, dotted}) DeleteObject(pen);
}

TEST(GdiDrawTest, AVeryLongLineOnlyTouchesThePicture) {
  Canvas canvas(8, 3);
  // The ends are 4,000,000,000 pixels apart, more than a 32-bit int holds, so their plain
  // difference would overflow, and visiting every point on the way would take far too long.
  MoveToEx(canvas.dc(), -2000000000, 1, nullptr);
  LineTo(canvas.dc(), 2000000000, 1);
  EXPECT_EQ(canvas.Sketch({0, 0, 8, 3}, kLegend), (Rows{"........", "kkkkkkkk", "........"}));
}

TEST(GdiDrawTest, GradientsRunFromTheFirstColourAcrossTheBand) {
  Canvas canvas(4, 4);
  // Channels have 16 bits, with 0xFF00 for a full 255. Vertices 0 and 1 bound the top row, from
  // black to red; 2 and 3 bound the three rows below, from blue to black.
  TRIVERTEX vertices[]{{0, 0, 0, 0, 0, 0}, {4, 1, 0xFF00, 0, 0, 0}, {0, 1, 0, 0, 0xFF00, 0}, {4, 4, 0, 0, 0, 0}};
  GRADIENT_RECT horizontal{0, 1};
  GRADIENT_RECT vertical{2, 3};
  ASSERT_TRUE(GradientFill(canvas.dc(), vertices, 4, &horizontal, 1, GRADIENT_FILL_RECT_H));
  ASSERT_TRUE(GradientFill(canvas.dc(), vertices, 4, &vertical, 1, GRADIENT_FILL_RECT_V));
  // The end colour belongs to the excluded edge and is not reached: red runs 0, 63, 127, 191, and
  // blue in the rows below 255, 170, 85.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(canvas.dc(), x, 0), RGB(255 * x / 4, 0, 0)) << x;
  for (int y = 1; y < 4; ++y) EXPECT_EQ(GetPixel(canvas.dc(), 2, y), RGB(0, 0, 255 - 255 * (y - 1) / 3)) << y;

  // Index 9 lies past the four vertices passed in, so the call has to fail before it reads one.
  GRADIENT_RECT outside{0, 9};
  EXPECT_FALSE(GradientFill(canvas.dc(), vertices, 4, &outside, 1, GRADIENT_FILL_RECT_H));
  EXPECT_FALSE(GradientFill(canvas.dc(), vertices, 4, &horizontal, 1, GRADIENT_FILL_TRIANGLE));
}

// A memory DC with its own bitmap of the given pixels, left to right, top to bottom.
class Source {
 public:
  // The index gives the place: with a width of 2, pixel 3 lands at column 1, row 1. Pixels beyond
  // width * height would be lost without notice, since SetPixel refuses them and its result is not
  // looked at.
  Source(int width, int height, std::initializer_list<COLORREF> pixels) : canvas_(width, height) {
    int i = 0;
    for (COLORREF pixel : pixels) SetPixel(canvas_.dc(), i % width, i / width, pixel), ++i;
  }
  HDC dc() const { return canvas_.dc(); }

 private:
  Canvas canvas_;
};

TEST(GdiDrawTest, BitBltCopiesAndClipsToThePicture) {
  Canvas canvas(6, 3);
  Source source(2, 2, {kRed, kBlue, kGreen, kYellow});
  EXPECT_TRUE(BitBlt(canvas.dc(), 1, 0, 2, 2, source.dc(), 0, 0, SRCCOPY));
  // Only the source's top left pixel fits at (5, 2); a clipped copy still succeeds.
  EXPECT_TRUE(BitBlt(canvas.dc(), 5, 2, 2, 2, source.dc(), 0, 0, SRCCOPY));
  // BLACKNESS reads no source, so a null source DC is accepted here but not for SRCCOPY below.
  EXPECT_TRUE(BitBlt(canvas.dc(), 3, 0, 1, 3, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(canvas.Sketch({0, 0, 6, 3}, kLegend), (Rows{".rbk..", ".gyk..", "...k.r"}));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));  // the operation needs a source
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, -2, 2, source.dc(), 0, 0, SRCCOPY));
}

TEST(GdiDrawTest, BitBltWithinOnePictureReadsThePixelsAsTheyWere) {
  Canvas canvas(5, 1);
  for (int x = 0; x < 3; ++x) SetPixel(canvas.dc(), x, 0, kRed);
  SetPixel(canvas.dc(), 0, 0, kBlue);
  // Source and target share two pixels. Copying left to right in place would read the blue just
  // written and give bbbb.
  BitBlt(canvas.dc(), 1, 0, 3, 1, canvas.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.Sketch({0, 0, 5, 1}, kLegend), (Rows{"bbrr."}));
}

// The transparent blit of code written before image lists: a monochrome mask made with the key colour as
// background, the mask ANDed onto the target, the image with its key pixels blackened ORed on top.
TEST(GdiDrawTest, MonochromeMasksMakeTheKeyColourTransparent) {
  Canvas target(4, 1);
  Source image(4, 1, {kBlitKey, kRed, kBlitKey, kBlue});
  const RECT all{0, 0, 4, 1};
  HBRUSH green = CreateSolidBrush(kGreen);
  FillRect(target.dc(), &all, green);

  HDC maskDc = CreateCompatibleDC(image.dc());
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // In a copy to a monochrome bitmap, pixels of the source DC's background colour turn white and
  // the others black, so the colour has to be set first. The mask becomes white, black, white,
  // black.
  SetBkColor(image.dc(), kBlitKey);
  BitBlt(maskDc, 0, 0, 4, 1, image.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(win::PictureOfBitmap(mask)->Pixel(0, 0), kWhite);
  EXPECT_EQ(win::PictureOfBitmap(mask)->Pixel(1, 0), kBlack);

  // White keeps the target and black clears it, which leaves green, black, green, black.
  BitBlt(target.dc(), 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
  // With black for the mask's set bits and white for its clear ones, the same mask works the other
  // way round and leaves the image black, red, black, blue. The OR then puts red and blue into the
  // target's black gaps.
  SetBkColor(image.dc(), kBlack);
  SetTextColor(image.dc(), kWhite);
  BitBlt(image.dc(), 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
  BitBlt(target.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(target.Sketch({0, 0, 4, 1}, kLegend), (Rows{"grgb"}));

  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
  DeleteObject(green);
}

TEST(GdiDrawTest, StretchBltTakesTheNearestPixel) {
  Canvas canvas(8, 4);
  Source source(2, 2, {kRed, kBlue, kGreen, kBlitKey});
  EXPECT_TRUE(StretchBlt(canvas.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  Source large(4, 2, {kRed, kRed, kBlitKey, kBlitKey, kGreen, kGreen, kBlue, kBlue});
  // Shrinking by half takes one red and one key pixel from the upper row, without blending; the
  // green and blue row is dropped.
  EXPECT_TRUE(StretchBlt(canvas.dc(), 5, 0, 2, 1, large.dc(), 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(canvas.Sketch({0, 0, 8, 4}, {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}, {kBlitKey, 'K'}}),
            (Rows{"rrbb.rK.", "rrbb....", "ggKK....", "ggKK...."}));
  EXPECT_FALSE(StretchBlt(canvas.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 0, 2, SRCCOPY));
}

TEST(GdiDrawTest, PixelsOutsideThePictureAreRefused) {
  Canvas canvas(3, 3);
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, kRed), kRed);
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kRed);
  EXPECT_EQ(SetPixel(canvas.dc(), 3, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  HDC fresh = CreateCompatibleDC(nullptr);  // its default bitmap is one monochrome pixel
  EXPECT_EQ(GetPixel(fresh, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(fresh, 1, 0), CLR_INVALID);
  DeleteDC(fresh);
  EXPECT_EQ(GetPixel(fresh, 0, 0), CLR_INVALID);
}

TEST(GdiDrawTest, SavedStatesComeBackInOrder) {
  Canvas canvas(4, 3);
  HDC dc = canvas.dc();
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(dc, red);
  SetTextColor(dc, kGreen);
  const int first = SaveDC(dc);
  SelectObject(dc, blue);
  SetTextColor(dc, kBlue);
  SaveDC(dc);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // -1 means the latest save, so the top row is drawn in blue. A positive number goes back to that
  // level and takes it off the stack, which is why using it a second time fails.
  EXPECT_TRUE(RestoreDC(dc, -1));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 4, 0);
  EXPECT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), kGreen);
  MoveToEx(dc, 0, 1, nullptr);
  LineTo(dc, 4, 1);
  EXPECT_FALSE(RestoreDC(dc, first));  // already taken back
  EXPECT_EQ(canvas.Sketch({0, 0, 4, 3}, kLegend), (Rows{"bbbb", "rrrr", "...."}));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(GdiDrawTest, HandlesAreCheckedAndNeverReused) {
  HPEN pen = CreatePen(PS_DASH, 3, kRed);
  LOGPEN logPen{};
  EXPECT_EQ(GetObjectA(pen, sizeof(logPen), &logPen), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(logPen.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(logPen.lopnWidth.x, 3);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectA(pen, sizeof(logPen), &logPen), 0);
  HPEN next = CreatePen(PS_SOLID, 1, kRed);
  // If the new pen had the old number, a stale copy of the deleted handle would quietly reach it.
  EXPECT_NE(next, pen);
  DeleteObject(next);

  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x12345)));

  HDC windowDc = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 2, 2);
  EXPECT_EQ(SelectObject(windowDc, bitmap), nullptr);  // bitmaps go into memory DCs only
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(ReleaseDC(nullptr, windowDc), 1);
  DeleteObject(bitmap);
}

TEST(GdiDrawTest, ADcDrawsWithAnObjectWhoseHandleWasDeleted) {
  Canvas canvas(3, 1);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(canvas.dc(), red);
  // The handle is gone but the pen stays in use, so a DC has to hold on to the object itself and
  // not look it up by handle when it draws.
  DeleteObject(red);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 3, 0);
  EXPECT_EQ(canvas.Sketch({0, 0, 3, 1}, kLegend), (Rows{"rrr"}));
}

TEST(GdiDrawTest, CreateBitmapReadsPaddedRows) {
  // The leftmost pixel is the highest bit, and a set bit is white. The second row starts at byte
  // 2, where 0b01000000 makes pixel 1 white.
  const BYTE monochrome[] = {0b10100000, 0, 0b01000000, 0};  // 3 x 2, rows padded to 16 bits
  HBITMAP mask = CreateBitmap(3, 2, 1, 1, monochrome);
  const auto picture = win::PictureOfBitmap(mask);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixel(0, 0), kWhite);
  EXPECT_EQ(picture->Pixel(1, 0), kBlack);
  EXPECT_EQ(picture->Pixel(1, 1), kWhite);
  EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(40000, 1, 1, 32, nullptr), nullptr);
  DeleteObject(mask);
}

TEST(GdiDrawTest, ClassLibraryObjectsOwnTheirHandles) {
  Canvas canvas(6, 4);
  CDC dc;
  // A CDC deletes its attached DC when it is destroyed, so the Detach at the end is needed to
  // leave the canvas its DC.
  dc.Attach(canvas.dc());
  HPEN handle = nullptr;
  {
    CPen pen(PS_SOLID, 1, kBlue);
    handle = pen;
    CPen* previous = dc.SelectObject(&pen);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetSafeHandle(), GetStockObject(BLACK_PEN));
    dc.MoveTo(0, 3);
    dc.LineTo(6, 3);
    // The old pen goes back before the closing brace destroys the CPen and its handle.
    dc.SelectObject(previous);
  }
  EXPECT_EQ(GetObjectType(handle), 0u);  // the pen went with its object

  dc.FillSolidRect(0, 0, 2, 2, kRed);
  // FillSolidRect leaves its colour behind as the DC's background colour.
  EXPECT_EQ(dc.GetBkColor(), kRed);
  // Covers x 2 to 5 and y 0 to 2. Green takes the top and left edges; black takes the right and
  // bottom ones, including the corners where the two colours meet.
  dc.Draw3dRect(2, 0, 4, 3, kGreen, kBlack);
  EXPECT_EQ(canvas.Sketch({0, 0, 6, 4}, kLegend), (Rows{"rrgggk", "rrg..k", "..kkkk", "bbbbbb"}));
  dc.Detach();
}

TEST(GdiDrawTest, ExtremeCoordinatesAreClippedWithoutOverflow) {
  Canvas canvas(4, 3);
  HDC dc = canvas.dc();
  constexpr int kMin = INT32_MIN;
  constexpr int kMax = INT32_MAX;
  // The width is 4,294,967,295, which does not fit an int, so right minus left must not be
  // computed in 32 bits.
  const RECT huge{kMin, kMin, kMax, kMax};
  RECT text = huge;
  Source source(1, 1, {kRed});
  SelectObject(dc, GetStockObject(NULL_PEN));
  EXPECT_TRUE(Rectangle(dc, kMin, kMin, kMax, 1));
  EXPECT_TRUE(FrameRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_TRUE(TextOutA(dc, kMax, kMax, "中文", 4));
  EXPECT_TRUE(DrawTextA(dc, "a\nb", -1, &text, DT_CENTER | DT_WORDBREAK));
  EXPECT_TRUE(StretchBlt(dc, kMin, kMin, kMax, kMax, source.dc(), 0, 0, 1, 1, SRCCOPY));
  EXPECT_TRUE(BitBlt(dc, kMax, kMax, kMax, kMax, source.dc(), kMin, kMin, SRCCOPY));
  CDC* wrapper = CDC::FromHandle(dc);
  wrapper->FillSolidRect(kMax, kMax, kMax, kMax, kRed);
  wrapper->Draw3dRect(kMin, kMin, kMax, kMax, kRed, kRed);
  TRIVERTEX corners[]{{kMin, kMin, 0, 0, 0, 0}, {kMax, kMax, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT all{0, 1};
  // Row 2 lies 2,147,483,650 rows into a band of 4,294,967,295, just over half, and that share of
  // 255 is 127.5, cut to 127. The band covers the whole picture, so what the earlier calls painted
  // does not affect the check.
  EXPECT_TRUE(GradientFill(dc, corners, 2, &all, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(127, 0, 0));  // the middle of a band that spans every coordinate
  SelectObject(dc, GetStockObject(BLACK_PEN));
}

}  // namespace
