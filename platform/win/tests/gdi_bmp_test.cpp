/*
 * Checks that BMP files decode into the right pictures and that malformed ones are refused with a
 * reason. EncodeBmp builds files in memory from a picture and a BmpLayout, so a decoded file can
 * be compared with the picture it came from. The refusal cases start from one valid file and
 * damage it. The fixture tests write such files below a temporary drive C: and load them by
 * Windows path, through to a static window that draws one.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "win/bitmap.h"
#include "win/path.h"
#include "win/static.h"
#include "win/window.h"
#include "zyltest/TempRoot.h"

namespace {

using namespace gdi_test::colours;

using Bytes = std::vector<std::uint8_t>;

// Colours every depth holds exactly.
const std::vector<COLORREF> kEightColours{kBlack, kRed, kGreen, kBlue, RGB(255, 255, 0), RGB(0, 255, 255),
                                          RGB(255, 0, 255), kWhite};

// headerSize counts the bytes after the 14-byte file header. kDepths fills these fields by
// position, so their order must not change without the table.
struct BmpLayout {
  std::string name;
  int bitsPerPixel;
  std::uint32_t headerSize = 40;
  bool topDown = false;
  std::uint32_t compression = 0;            // 3: bit fields
  std::array<std::uint32_t, 3> masks{};     // red, green, blue, for bit fields and 16 bits a pixel
  std::vector<COLORREF> palette;            // for up to 8 bits a pixel
};

// BMP numbers are little-endian, low byte first. The buffer must already reach past offset + 1, as
// nothing here grows it.
void Put16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = value & 0xFF;
  bytes[offset + 1] = (value >> 8) & 0xFF;
}
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  Put16(bytes, offset, value & 0xFFFF);
  Put16(bytes, offset + 2, value >> 16);
}

// Scales 0 to 255 to the width of the mask. For 255 and mask 0x07E0 the shift is 5 and the largest
// channel value 63, so 255 * 63 / 255 = 63, shifted back to 0x07E0. The mask must not be 0,
// because the shift would then be 32, the full width of the type.
std::uint32_t PackChannel(BYTE value, std::uint32_t mask) {
  const int shift = std::countr_zero(mask);
  return (value * (mask >> shift) / 255) << shift;
}

std::uint32_t PackMasked(COLORREF colour, const std::array<std::uint32_t, 3>& masks) {
  return PackChannel(GetRValue(colour), masks[0]) | PackChannel(GetGValue(colour), masks[1]) |
         PackChannel(GetBValue(colour), masks[2]);
}

// The row must come in zeroed: indexed pixels are ORed into shared bytes, and the fourth byte of a
// plain 32-bit pixel is never written.
void PutPixel(Bytes& row, int x, COLORREF colour, const BmpLayout& layout) {
  const auto column = static_cast<std::size_t>(x);
  switch (layout.bitsPerPixel) {
    case 16: Put16(row, 2 * column, PackMasked(colour, layout.masks)); return;
    case 24:
      row[3 * column] = GetBValue(colour), row[3 * column + 1] = GetGValue(colour), row[3 * column + 2] = GetRValue(colour);
      return;
    case 32:
      if (layout.compression == 3) return Put32(row, 4 * column, PackMasked(colour, layout.masks));
      row[4 * column] = GetBValue(colour), row[4 * column + 1] = GetGValue(colour), row[4 * column + 2] = GetRValue(colour);
      return;
    default: {
      // The first matching entry counts, so black is index 0 even when Padded repeats it. A colour
      // missing from the palette would give an index one past its end, so pictures for these
      // depths may use only palette colours.
      const auto index = static_cast<unsigned>(std::find(layout.palette.begin(), layout.palette.end(), colour) - layout.palette.begin());
      const int perByte = 8 / layout.bitsPerPixel;
      // The leftmost pixel takes the highest bits. At 4 bits a byte holds two pixels, with shifts
      // 4 and 0; at 1 bit the pixel at x = 4 is shifted by 8 - 1 - 4 = 3.
      row[column / perByte] |= index << ((perByte - 1 - x % perByte) * layout.bitsPerPixel);
    }
  }
}

// A BMP file of `picture` in the given layout.
Bytes EncodeBmp(const win::Picture& picture, const BmpLayout& layout) {
  // The 12-byte core header stores sizes in 16 bits and has palette entries of 3 bytes instead of
  // 4.
  const bool core = layout.headerSize == 12;
  // With a 40-byte header the masks are 12 extra bytes behind it, which push the palette and
  // pixels back. The longer headers contain them.
  const bool masksAfterHeader = layout.compression == 3 && layout.headerSize == 40;
  const std::size_t paletteStart = 14 + layout.headerSize + (masksAfterHeader ? 12 : 0);
  const std::size_t pixelStart = paletteStart + layout.palette.size() * (core ? 3 : 4);
  // Rows are rounded up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31) /
  // 32 = 4 words, or 16 bytes.
  const std::size_t stride = (static_cast<std::size_t>(picture.Width()) * layout.bitsPerPixel + 31) / 32 * 4;
  // The buffer gets its final size at once and is filled with zeros, so reserved fields, unused
  // header fields and row padding need no writes.
  Bytes bytes(pixelStart + stride * picture.Height());
  bytes[0] = 'B', bytes[1] = 'M';
  Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  Put32(bytes, 10, static_cast<std::uint32_t>(pixelStart));
  Put32(bytes, 14, layout.headerSize);
  if (core) {
    Put16(bytes, 18, picture.Width()), Put16(bytes, 20, picture.Height()), Put16(bytes, 22, 1);
    Put16(bytes, 24, layout.bitsPerPixel);
  } else {
    Put32(bytes, 18, picture.Width());
    // A negative height marks rows stored from the top. The cast keeps its two's complement form,
    // so -3 is written as 0xFFFFFFFD.
    Put32(bytes, 22, static_cast<std::uint32_t>(layout.topDown ? -picture.Height() : picture.Height()));
    Put16(bytes, 26, 1), Put16(bytes, 28, layout.bitsPerPixel), Put32(bytes, 30, layout.compression);
    Put32(bytes, 46, static_cast<std::uint32_t>(layout.palette.size()));
    // Offset 54 is right for both header kinds: it is the first byte after a 40-byte header (14 +
    // 40) and also the place of the masks inside a longer one.
    if (layout.compression == 3)
      for (int channel = 0; channel < 3; ++channel) Put32(bytes, 54 + 4 * channel, layout.masks[channel]);
  }
  for (std::size_t i = 0; i < layout.palette.size(); ++i) {
    // Palette entries are stored blue, green, red; in the 4-byte form the last byte stays 0.
    const std::size_t entry = paletteStart + i * (core ? 3 : 4);
    bytes[entry] = GetBValue(layout.palette[i]), bytes[entry + 1] = GetGValue(layout.palette[i]);
    bytes[entry + 2] = GetRValue(layout.palette[i]);
  }
  for (int y = 0; y < picture.Height(); ++y) {
    Bytes row(stride);
    for (int x = 0; x < picture.Width(); ++x) PutPixel(row, x, picture.Pixel(x, y), layout);
    // Bottom-up files begin with the lowest row, so in a picture of 3 rows y = 0 goes to file row
    // 2.
    const int fileRow = layout.topDown ? y : picture.Height() - 1 - y;
    std::copy(row.begin(), row.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pixelStart + stride * fileRow));
  }
  return bytes;
}

// 5 x 3 (so every depth pads its rows) of the given colours, each row starting one colour further.
win::Picture TestPicture(const std::vector<COLORREF>& colours) {
  win::Picture picture(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, colours[(x + 2 * y) % colours.size()]);
  return picture;
}

// One bit can select only two colours, so this pair must match the palette of the 1-bit layout.
std::vector<COLORREF> ColoursOf(const BmpLayout& layout) {
  return layout.bitsPerPixel == 1 ? std::vector<COLORREF>{kBlack, RGB(255, 255, 0)} : kEightColours;
}

// A core header has no field for the number of colours, so its palette must hold all 256 entries
// at 8 bits.
std::vector<COLORREF> Padded(std::vector<COLORREF> colours, std::size_t count) {
  colours.resize(count, kBlack);
  return colours;
}

// Tests pick rows by index: ValidFile takes 2 and the file tests take 6, so new layouts belong at
// the end. The masks of the 5-5-5 row only guide the encoder and are not written, as compression
// is 0.
const std::vector<BmpLayout> kDepths{
    {"1 bit", 1, 40, false, 0, {}, {kBlack, RGB(255, 255, 0)}},
    {"4 bits, full palette", 4, 40, false, 0, {}, Padded(kEightColours, 16)},
    {"8 bits, short palette", 8, 40, false, 0, {}, kEightColours},
    {"8 bits, core header", 8, 12, false, 0, {}, Padded(kEightColours, 256)},
    {"16 bits, 5-5-5", 16, 40, false, 0, {0x7C00, 0x03E0, 0x001F}, {}},
    {"16 bits, 5-6-5 bit fields", 16, 40, false, 3, {0xF800, 0x07E0, 0x001F}, {}},
    {"24 bits, bottom-up", 24, 40, false, 0, {}, {}},
    {"24 bits, top-down", 24, 40, true, 0, {}, {}},
    {"24 bits, core header", 24, 12, false, 0, {}, {}},
    {"24 bits, version 5 header", 24, 124, false, 0, {}, {}},
    {"32 bits", 32, 40, false, 0, {}, {}},
    {"32 bits, bit fields in a version 4 header", 32, 108, true, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}},
};

TEST(GdiBmpTest, DecodesEveryDepthAndOrientation) {
  for (const BmpLayout& layout : kDepths) {
    SCOPED_TRACE(layout.name);
    const win::Picture expected = TestPicture(ColoursOf(layout));
    std::string error;
    const auto decoded = win::DecodeBmp(EncodeBmp(expected, layout), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, expected);
  }
}

// A valid 8-bit file of the test picture, to break one way or another.
Bytes ValidFile() { return EncodeBmp(TestPicture(kEightColours), kDepths[2]); }

TEST(GdiBmpTest, RefusesMalformedFilesWithAReason) {
  // 14 + 40 + 32 = 86. Each row takes 8 bytes, so the whole file has 86 + 3 * 8 = 110.
  const std::size_t pixelStart = 14 + 40 + 8 * 4;
  // Most rows overwrite one header field by its file offset. Cutting the file to 86 + 16 + 4 bytes
  // leaves 4 of the 5 pixels in the last row. A palette of 2 leaves pixels with higher indices,
  // and 0x80000000 has no positive counterpart in 32 bits.
  const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> cases{
      {"empty file", [](Bytes& b) { b.clear(); }},
      {"shorter than the headers", [](Bytes& b) { b.resize(16); }},
      {"no BM signature", [](Bytes& b) { b[0] = 'P'; }},
      {"unknown header size", [](Bytes& b) { Put32(b, 14, 64); }},
      {"header size past the end", [](Bytes& b) { Put32(b, 14, 124), b.resize(100); }},
      {"two planes", [](Bytes& b) { Put16(b, 26, 2); }},
      {"zero width", [](Bytes& b) { Put32(b, 18, 0); }},
      {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-5)); }},
      {"zero height", [](Bytes& b) { Put32(b, 22, 0); }},
      {"most negative height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
      {"7 bits a pixel", [](Bytes& b) { Put16(b, 28, 7); }},
      {"run-length compression", [](Bytes& b) { Put32(b, 30, 1); }},
      {"bit fields at 8 bits a pixel", [](Bytes& b) { Put32(b, 30, 3); }},
      {"palette larger than the depth allows", [](Bytes& b) { Put32(b, 46, 300); }},
      {"pixel pointing past the palette", [](Bytes& b) { Put32(b, 46, 2); }},
      {"palette past the end", [](Bytes& b) { Put32(b, 46, 256); }},
      {"last row cut short", [&](Bytes& b) { b.resize(pixelStart + 2 * 8 + 4); }},
      {"pixel offset past the end", [](Bytes& b) { Put32(b, 10, 0xFFFFFF00u); }},
      {"large size in a small file", [](Bytes& b) { Put32(b, 18, 4000), Put32(b, 22, 4000); }},
      {"size beyond the picture limit", [](Bytes& b) { Put32(b, 18, 100000), Put32(b, 22, 1); }},
  };
  for (const auto& [name, breakFile] : cases) {
    SCOPED_TRACE(name);
    Bytes file = ValidFile();
    breakFile(file);
    std::string error;
    EXPECT_FALSE(win::DecodeBmp(file, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(GdiBmpTest, ToleratesAMissingPadOnTheLastRow) {
  Bytes file = ValidFile();
  file.resize(file.size() - 3);  // 5 bytes of the last row's 8 remain
  EXPECT_TRUE(win::DecodeBmp(file));
}

class GdiBmpFileTest : public zyltest::TempRootTest {
 protected:
  GdiBmpFileTest() : TempRootTest("zylwin_gdi_bmp") {}

  void SetUp() override {
    // Without this check a fatal failure in the base SetUp would return here, and the folder would
    // be created under a root that is not ready.
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/face");
  }

  // ASSERT_NE needs a function that returns void, and its failure ends only this helper, not the
  // calling test.
  void WriteFile(const std::filesystem::path& linuxPath, const Bytes& bytes) {
    std::FILE* file = std::fopen(linuxPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
};

TEST_F(GdiBmpFileTest, LoadsAFileAsABitmapAndAsAStretchedCopy) {
  win::Picture picture(32, 32, RGB(0, 128, 128));
  for (int y = 0; y < 32; ++y)
    for (int x = 16; x < 32; ++x) picture.SetPixel(x, y, RGB(255, 0, 0));
  WriteFile(root_ / "c/face/1-1.bmp", EncodeBmp(picture, kDepths[6]));

  // The path differs in case from the file on disk, and the lookup must still succeed. Width and
  // height 0 keep the file's own size.
  auto* bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\Face\\1-1.BMP", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(win::PictureOfBitmap(bitmap), picture);
  // Halving the width moves the colour edge from column 16 to column 8, so the pixels at 7 and 8
  // lie on either side of it and must stay unmixed.
  auto* small = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\face\\1-1.bmp", IMAGE_BITMAP, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(small, nullptr);
  const auto smallPicture = win::PictureOfBitmap(small);
  ASSERT_EQ(smallPicture->Width(), 16);
  EXPECT_EQ(smallPicture->Pixel(7, 15), RGB(0, 128, 128));
  EXPECT_EQ(smallPicture->Pixel(8, 0), RGB(255, 0, 0));
  DeleteObject(bitmap);
  DeleteObject(small);
}

TEST_F(GdiBmpFileTest, ABitmapStaticShowsAFileLoadedThroughTheChecks) {
  win::Picture picture(8, 8, RGB(0, 0, 255));
  // One pixel in the far corner shows where the bitmap lands: it must appear at (7, 7) of the 16 x
  // 16 window, so the image is neither stretched, centred nor flipped.
  picture.SetPixel(7, 7, RGB(255, 255, 0));
  WriteFile(root_ / "c/face/001001W00001.bmp", EncodeBmp(picture, kDepths[6]));
  auto* bitmap =
      static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\face\\001001W00001.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  HWND view = CreateWindowExA(0, WC_STATICA, "", WS_POPUP | WS_VISIBLE | SS_BITMAP, 0, 0, 16, 16, nullptr, 0, nullptr);
  ASSERT_NE(view, nullptr);
  // STM_SETIMAGE returns the image shown before, and a new window has none.
  EXPECT_EQ(SendMessageA(view, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
  const auto shown = win::RenderWindow(view);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(shown->Pixel(7, 7), RGB(255, 255, 0));
  // The window goes first, so it never refers to a bitmap that is already deleted.
  DestroyWindow(view);
  DeleteObject(bitmap);
}

TEST_F(GdiBmpFileTest, MissingOrBrokenFilesFailWithTheirPath) {
  std::string error;
  EXPECT_FALSE(win::ReadBmpFile("C:\\face\\none.bmp", &error));
  EXPECT_NE(error.find("none.bmp"), std::string::npos);
  EXPECT_EQ(LoadImageA(nullptr, "C:\\face\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);

  // The signature is right, but 4 bytes cannot hold the 14-byte file header, so the failure comes
  // from decoding and not from opening. The same error string is used again, and finding the new
  // name in it shows that the message was replaced or extended.
  WriteFile(root_ / "c/face/broken.bmp", Bytes{'B', 'M', 0, 0});
  EXPECT_FALSE(win::ReadBmpFile("C:\\face\\broken.bmp", &error));
  EXPECT_NE(error.find("broken.bmp"), std::string::npos);
}

}  // namespace
