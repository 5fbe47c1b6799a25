/*
 * Checks GetDIBits, which turns a bitmap into the bytes of a device-independent bitmap, and the
 * default palette that goes with it. Asking builds a request header, AsInfo passes it to the call,
 * and the tests then read back what was written into the header, the colour table and the pixel
 * buffer. Buffers start out filled with kUntouched, so a byte the call left alone can be told from
 * a written zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "win/gdi.h"
#include "win/window.h"

namespace {

using namespace gdi_test::colours;

using Bytes = std::vector<std::uint8_t>;

constexpr int kBitmapWidth = 5;
constexpr int kBitmapHeight = 3;
constexpr std::uint8_t kUntouched = 0xCD;

// A header and room for the largest colour table.
struct DibInfo {
  // The table has to follow the header directly, because AsInfo hands both over as one BITMAPINFO,
  // a type that declares room for a single colour.
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The braces zero biSizeImage, biClrUsed and the colour table, so another value found there after
// a call was written by GetDIBits. A negative height asks for top-down rows.
DibInfo Asking(int bitCount, LONG height = kBitmapHeight, LONG width = kBitmapWidth) {
  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  info.header.biCompression = BI_RGB;
  return info;
}

LPBITMAPINFO AsInfo(DibInfo& info) { return reinterpret_cast<LPBITMAPINFO>(&info); }

// A black kBitmapWidth x kBitmapHeight bitmap with its top left pixel yellow, and a memory DC to read it with.
class DibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, kBitmapWidth, kBitmapHeight);
    // The bitmap is in the DC just long enough to paint the pixel: GetDIBits wants a bitmap that
    // is not selected into a DC, and TearDown deletes it while it is free.
    const HGDIOBJ previous = SelectObject(dc_, bitmap_);
    SetPixel(dc_, 0, 0, kYellow);
    SelectObject(dc_, previous);
  }
  void TearDown() override {
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

struct DepthCase {
  const char* name;
  int bitCount;
  // Bytes per row, rounded up to a multiple of four: 5 pixels of 24 bits take 15 bytes and so 16.
  std::size_t stride;
  int colours;         // entries in the colour table
  RGBQUAD lastColour;  // the table's last entry
  Bytes knownPixel;    // the bytes of the yellow pixel, at the start of its row
};

// Yellow as each depth stores it. With one bit it becomes white, index 1 in the top bit, 0x80.
// Four bits put index 11 in the high half of the byte and the black neighbour's 0 in the low half.
// At 16 bits red and green are 31 and blue is 0, which makes 0x7FE0, low byte first. The deeper
// formats go blue, green, red.
const DepthCase kDibDepths[] = {
    {"one_bit", 1, 4, 2, {255, 255, 255, 0}, {0x80}},
    {"four_bits", 4, 4, 16, {255, 255, 255, 0}, {0xB0}},
    {"eight_bits", 8, 8, 256, {255, 255, 255, 0}, {220}},
    {"sixteen_bits_555", 16, 12, 0, {}, {0xE0, 0x7F}},
    {"twenty_four_bits", 24, 16, 0, {}, {0x00, 0xFF, 0xFF}},
    {"thirty_two_bits", 32, 20, 0, {}, {0x00, 0xFF, 0xFF, 0x00}},
};

// DibTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DibDepthTest : public DibTest, public ::testing::WithParamInterface<DepthCase> {};

// Every depth: the completed header, the default palette's table, rows bottom-up padded to four bytes with
// zeros, the known pixel in the last row, and nothing written past the image.
TEST_P(DibDepthTest, ReadsTheBitmapAsAPackedDib) {
  const DepthCase& c = GetParam();
  DibInfo info = Asking(c.bitCount);
  // Eight bytes more than the image needs, to catch a write past its end.
  Bytes bits(c.stride * kBitmapHeight + 8, kUntouched);
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, kBitmapHeight, bits.data(), AsInfo(info), DIB_RGB_COLORS), kBitmapHeight);

  EXPECT_EQ(info.header.biSize, 40u);
  EXPECT_EQ(info.header.biWidth, kBitmapWidth);
  EXPECT_EQ(info.header.biHeight, kBitmapHeight);
  EXPECT_EQ(info.header.biPlanes, 1);
  EXPECT_EQ(info.header.biBitCount, c.bitCount);
  EXPECT_EQ(info.header.biCompression, BI_RGB);
  EXPECT_EQ(info.header.biSizeImage, c.stride * kBitmapHeight);
  EXPECT_EQ(info.header.biClrUsed, 0u);
  if (c.colours) {
    const RGBQUAD black{0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&info.colours[0], &black, sizeof(RGBQUAD)), 0) << "black first";
    EXPECT_EQ(std::memcmp(&info.colours[c.colours - 1], &c.lastColour, sizeof(RGBQUAD)), 0) << "white last";
  }

  // Black is zero at every depth, so the image is all zeros but for the yellow pixel. Bottom-up
  // order puts the top row last, at stride * 2: byte 16 for eight bits.
  Bytes expected(c.stride * kBitmapHeight, 0);
  std::ranges::copy(c.knownPixel, expected.begin() + static_cast<std::ptrdiff_t>(c.stride * (kBitmapHeight - 1)));
  EXPECT_EQ(Bytes(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(Bytes(bits.end() - 8, bits.end()), Bytes(8, kUntouched));
}

INSTANTIATE_TEST_SUITE_P(Depths, DibDepthTest, ::testing::ValuesIn(kDibDepths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DibTest, EightBitTableHoldsTheStaticColoursAtBothEnds) {
  DibInfo info = Asking(8);
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, kBitmapHeight, nullptr, AsInfo(info), DIB_RGB_COLORS), kBitmapHeight);
  const auto colour = [&](int index) {
    const RGBQUAD& q = info.colours[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  EXPECT_EQ(colour(1), RGB(128, 0, 0));
  EXPECT_EQ(colour(9), RGB(166, 202, 240));
  EXPECT_EQ(colour(246), RGB(255, 251, 240));
  EXPECT_EQ(colour(249), RGB(255, 0, 0));
  EXPECT_EQ(colour(220), kYellow) << "in the colour cube";
  EXPECT_EQ(info.header.biSizeImage, 8u * kBitmapHeight) << "the header is completed without bits too";
}

TEST_F(DibTest, TopDownRowsAndAPartOfTheScanLines) {
  DibInfo topDown = Asking(8, -kBitmapHeight);
  Bytes bits(8 * kBitmapHeight, kUntouched);
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, kBitmapHeight, bits.data(), AsInfo(topDown), DIB_RGB_COLORS), kBitmapHeight);
  EXPECT_EQ(bits[0], 220) << "the top row first";

  DibInfo bottomUp = Asking(8);
  Bytes lines(8 * 4, kUntouched);
  EXPECT_EQ(GetDIBits(dc_, bitmap_, 1, 4, lines.data(), AsInfo(bottomUp), DIB_RGB_COLORS), 2) << "cut at the height";
  EXPECT_EQ(lines[8], 220) << "scan line 2 of a bottom-up DIB is the top row";
  EXPECT_EQ(lines[16], kUntouched);
  EXPECT_EQ(GetDIBits(dc_, bitmap_, kBitmapHeight, 1, lines.data(), AsInfo(bottomUp), DIB_RGB_COLORS), 0);
}

TEST_F(DibTest, ZeroBitCountDescribesTheBitmap) {
  // A bit count of 0 asks for the header to be filled in from the bitmap, so the zero width and
  // height are no mismatch here. Five pixels of 32 bits give the 20 bytes per row.
  DibInfo info = Asking(0, 0, 0);
  ASSERT_NE(GetDIBits(dc_, bitmap_, 0, 0, nullptr, AsInfo(info), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biWidth, kBitmapWidth);
  EXPECT_EQ(info.header.biHeight, kBitmapHeight);
  EXPECT_EQ(info.header.biBitCount, 32);
  EXPECT_EQ(info.header.biSizeImage, 20u * kBitmapHeight);
}

TEST_F(DibTest, RefusesWhatItCannotAnswer) {
  struct Refusal {
    const char* name;
    DibInfo info;
    UINT usage;
  };
  // Each request departs from a valid one in a single point, so a refusal can be put down to that
  // point.
  DibInfo shortHeader = Asking(8);
  shortHeader.header.biSize = 12;
  DibInfo compressed = Asking(8);
  compressed.header.biCompression = 1;
  const Refusal refusals[] = {
      {"short header", shortHeader, DIB_RGB_COLORS},
      {"compressed", compressed, DIB_RGB_COLORS},
      {"palette indices", Asking(8), DIB_PAL_COLORS},
      {"two bits", Asking(2), DIB_RGB_COLORS},
      {"other width", Asking(8, kBitmapHeight, kBitmapWidth + 1), DIB_RGB_COLORS},
      {"other height", Asking(8, kBitmapHeight - 1), DIB_RGB_COLORS},
  };
  Bytes bits(64 * kBitmapHeight, kUntouched);
  for (Refusal r : refusals) {
    EXPECT_EQ(GetDIBits(dc_, bitmap_, 0, kBitmapHeight, bits.data(), AsInfo(r.info), r.usage), 0) << r.name;
  }
  DibInfo good = Asking(8);
  EXPECT_EQ(GetDIBits(dc_, nullptr, 0, kBitmapHeight, bits.data(), AsInfo(good), DIB_RGB_COLORS), 0) << "no bitmap";
  EXPECT_EQ(GetDIBits(nullptr, bitmap_, 0, kBitmapHeight, bits.data(), AsInfo(good), DIB_RGB_COLORS), 0) << "no DC";
  // One check after all the calls: no refusal may have touched the buffer.
  EXPECT_EQ(bits, Bytes(64 * kBitmapHeight, kUntouched));
}

TEST(DibPaletteTest, TheDefaultPaletteIsSelectedEverywhere) {
  const auto palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  ASSERT_NE(palette, nullptr);
  const HDC dc = CreateCompatibleDC(nullptr);
  // SelectPalette returns the palette it replaces, so this shows that a new DC already holds the
  // default one.
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), palette);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(SelectPalette(dc, reinterpret_cast<HPALETTE>(GetStockObject(WHITE_BRUSH)), FALSE), nullptr);
  EXPECT_TRUE(DeleteObject(palette)) << "stock objects stay";
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), palette);
  DeleteDC(dc);
  EXPECT_EQ(RealizePalette(dc), GDI_ERROR);
}

// What a screen sender does: copy an area of the screen into a bitmap and read it at 16 bits.
TEST(DibScreenTest, ReadsACopyOfTheScreenAtSixteenBits) {
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP copy = CreateCompatibleBitmap(screen, 4, 2);
  const HGDIOBJ previous = SelectObject(memory, copy);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 2, screen, win::kScreenWidth - 4, win::kScreenHeight - 2, SRCCOPY));
  SelectObject(memory, previous);

  const HGDIOBJ palette = GetStockObject(DEFAULT_PALETTE);
  const HPALETTE previousPalette = SelectPalette(screen, static_cast<HPALETTE>(palette), FALSE);
  DibInfo info = Asking(16, 2, 4);
  Bytes bits(8 * 2, kUntouched);
  EXPECT_EQ(GetDIBits(screen, copy, 0, 2, bits.data(), AsInfo(info), DIB_RGB_COLORS), 2);
  SelectPalette(screen, previousPalette, FALSE);

  const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
  // Five bits per channel, red on top: a red of 200 becomes 25 and goes into bits 10 to 14. The
  // buffer holds the low byte first, hence the shift of bits[1] below.
  const auto expected = static_cast<std::uint16_t>((GetRValue(desktop) >> 3) << 10 | (GetGValue(desktop) >> 3) << 5 |
                                                   (GetBValue(desktop) >> 3));
  EXPECT_EQ(bits[0] | bits[1] << 8, expected) << "the bare desktop in that corner";
  DeleteObject(copy);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace
