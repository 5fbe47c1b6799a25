// PNG pictures: decoding the colour types, transparency, refusing damaged or oversized data with a reason, and
// loading PNG files by their content (the page pictures and LoadImage).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/path.h"
#include "zyltest/TempRoot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using namespace gdi_test::colours;

// The three channels are not symmetric, so a decoder that swaps red and blue would give (128, 128,
// 0) and fail.
constexpr COLORREF kTeal = RGB(0, 128, 128);

void PutBigEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  // The highest byte goes first: i = 0 shifts by 24, i = 3 by 0, so 13 becomes 0, 0, 0, 13. The
  // four bytes must already exist.
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = (value >> (24 - 8 * i)) & 0xFF;
}

void AppendBigEndian32(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  PutBigEndian32(bytes, bytes.size() - 4, value);
}

// The bitwise CRC that ends each PNG chunk, lowest bit first. Subtracting the low bit from zero
// gives a mask of all ones or all zeros, so the polynomial is applied only when the bit shifted
// out was 1.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data. The type must have at least four characters.
void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  AppendBigEndian32(png, static_cast<std::uint32_t>(data.size()));
  // Kept as an offset because the insertions below may move the vector's storage.
  const std::size_t typeStart = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  AppendBigEndian32(png, Crc32(png.data() + typeStart, png.size() - typeStart));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes StoredZlib(const Bytes& data) {
  Bytes stream{0x78, 0x01};
  constexpr std::size_t kLargestBlock = 65535;
  std::size_t offset = 0;
  // The body runs once even for empty data, since a deflate stream needs a final block. Longer
  // data is split at 65535 bytes, the most that the 16-bit length field can express.
  do {
    const std::size_t length = std::min(kLargestBlock, data.size() - offset);
    const bool last = offset + length == data.size();
    stream.push_back(last ? 1 : 0);
    stream.push_back(length & 0xFF), stream.push_back(length >> 8);
    // A stored block repeats its length with all bits inverted, as a check for the reader.
    stream.push_back(~length & 0xFF), stream.push_back((~length >> 8) & 0xFF);
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                  data.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < data.size());
  std::uint32_t a = 1, b = 0;
  // The Adler-32 checksum that closes a zlib stream. The comma makes b use the a just updated: a
  // first byte of 5 gives a = 6 and b = 6.
  for (const std::uint8_t byte : data) a = (a + byte) % 65521, b = (b + a) % 65521;
  AppendBigEndian32(stream, b << 16 | a);
  return stream;
}

// A PNG of the given rows (each already in the colour type's sample layout), without filtering.
Bytes EncodePngRows(int width, int height, std::uint8_t bitDepth, std::uint8_t colourType,
                    const std::vector<Bytes>& rows, const Bytes& palette = {}, const Bytes& transparency = {}) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The last three of the 13 bytes stay zero: standard compression, standard filtering and no
  // interlacing.
  Bytes header(13, 0);
  PutBigEndian32(header, 0, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, 4, static_cast<std::uint32_t>(height));
  header[8] = bitDepth;
  header[9] = colourType;
  AppendChunk(png, "IHDR", header);
  // PNG requires the palette before the transparency table, and both before the pixel data.
  if (!palette.empty()) AppendChunk(png, "PLTE", palette);
  if (!transparency.empty()) AppendChunk(png, "tRNS", transparency);
  Bytes scanlines;
  for (const Bytes& row : rows) {
    scanlines.push_back(0);  // filter type None
    scanlines.insert(scanlines.end(), row.begin(), row.end());
  }
  AppendChunk(png, "IDAT", StoredZlib(scanlines));
  AppendChunk(png, "IEND", {});
  return png;
}

// A 2 x 1 RGB picture, red then teal, to break one way or another.
Bytes ValidPng() { return EncodePngRows(2, 1, 8, 2, {{255, 0, 0, 0, 128, 128}}); }

struct Expected {
  COLORREF colour;
  // When set, only the transparency is compared, and the colour given beside it has no effect.
  bool transparent;
};

TEST(GdiPngTest, DecodesTheColourTypesWithTheirTransparency) {
  // In the alpha case 200 counts as opaque while 100 and 0 count as transparent, so a mask
  // replaces partial alpha. In the palette case the table {255, 0} makes entry 1 transparent.
  const struct {
    const char* name;
    Bytes png;
    std::vector<Expected> pixels;  // the first row, left to right
  } cases[] = {
      {"RGB", ValidPng(), {{kRed, false}, {kTeal, false}}},
      {"RGB with alpha",
       EncodePngRows(4, 1, 8, 6, {{255, 0, 0, 255, 0, 128, 128, 200, 0, 0, 255, 100, 9, 9, 9, 0}}),
       {{kRed, false}, {kTeal, false}, {RGB(0, 0, 255), true}, {RGB(0, 0, 0), true}}},
      {"grey", EncodePngRows(2, 1, 8, 0, {{0, 200}}), {{RGB(0, 0, 0), false}, {RGB(200, 200, 200), false}}},
      {"16 bits a sample", EncodePngRows(1, 1, 16, 2, {{0xFF, 0xFF, 0, 0, 0, 0}}), {{kRed, false}}},
      {"palette with a transparent entry", EncodePngRows(2, 1, 8, 3, {{0, 1}}, {255, 0, 0, 0, 128, 128}, {255, 0}),
       {{kRed, false}, {RGB(0, 0, 0), true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto picture = win::DecodePng(c.png, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->Width(), static_cast<int>(c.pixels.size()));
    EXPECT_EQ(picture->Height(), 1);
    bool anyTransparent = false;
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      SCOPED_TRACE(x);
      const int column = static_cast<int>(x);
      if (!c.pixels[x].transparent) {
        EXPECT_EQ(picture->Pixel(column, 0), c.pixels[x].colour);
      }
      EXPECT_EQ(picture->IsTransparent(column, 0), c.pixels[x].transparent);
      anyTransparent |= c.pixels[x].transparent;
    }
    // A mask is expected just when some pixel of the case is transparent, so wholly opaque
    // pictures must come without one.
    EXPECT_EQ(picture->HasMask(), anyTransparent);
  }
}

TEST(GdiPngTest, ReadsWhatThePlatformWrites) {
  win::Picture picture(5, 3, kTeal);
  // One odd pixel in the last column of the last row reveals a flipped or shifted round trip.
  picture.SetPixel(4, 2, kRed);
  const auto png = win::EncodePng(picture);
  ASSERT_TRUE(png);
  // The span only views the encoded data, so png has to outlive it.
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
  EXPECT_TRUE(win::IsPngData(bytes));
  EXPECT_EQ(win::DecodePng(bytes), picture);
}

TEST(GdiPngTest, RefusesDamagedOrOversizedDataWithAReason) {
  // The signature (8 bytes), length (4) and type (4) put the width at 16 and the height at 20. The
  // checksum at 29 covers the 17 bytes from the type onwards and is recomputed, so the size itself
  // has to be the reason for refusal.
  const auto withSize = [](std::uint32_t width, std::uint32_t height) {
    return [=](Bytes& png) {
      PutBigEndian32(png, 16, width);
      PutBigEndian32(png, 20, height);
      PutBigEndian32(png, 29, Crc32(png.data() + 12, 17));
    };
  };
  // The offsets rely on the layout of ValidPng, 75 bytes long. Its pixel stream starts at 41, and
  // byte 25 is the colour type, where 5 is undefined. Cutting 20 bytes removes the end chunk (12),
  // the pixel chunk's checksum (4) and the zlib checksum (4). 0x80000000 is one more than the
  // largest 32-bit int.
  const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> cases{
      {"empty", [](Bytes& png) { png.clear(); }},
      {"no signature", [](Bytes& png) { png[1] = 'Q'; }},
      {"signature only", [](Bytes& png) { png.resize(8); }},
      {"first chunk is not the header", [](Bytes& png) { png[12] = 'X'; }},
      {"header of the wrong length", [](Bytes& png) { PutBigEndian32(png, 8, 12); }},
      {"zero width", withSize(0, 1)},
      {"side beyond the limit", withSize(40000, 1)},
      {"side beyond what an int holds", withSize(0x80000000u, 1)},
      {"area beyond the limit", withSize(5000, 5000)},
      {"large size in a small file", withSize(4000, 4000)},
      {"header checksum wrong", [](Bytes& png) { png[29] ^= 0xFF; }},
      {"cut inside the pixels", [](Bytes& png) { png.resize(png.size() - 20); }},
      {"pixel stream damaged", [](Bytes& png) { png[41] = 0xFF, png[42] = 0xFF; }},
      {"unknown colour type", [](Bytes& png) { png[25] = 5, PutBigEndian32(png, 29, Crc32(png.data() + 12, 17)); }},
  };
  for (const auto& [name, breakPng] : cases) {
    SCOPED_TRACE(name);
    Bytes png = ValidPng();
    breakPng(png);
    std::string error;
    EXPECT_FALSE(win::DecodePng(png, &error));
    EXPECT_FALSE(error.empty());
  }
}

class GdiPngFileTest : public zyltest::TempRootTest {
 protected:
  GdiPngFileTest() : TempRootTest("zylwin_gdi_png") {}

  void SetUp() override {
    // Returns early when the base set-up failed, so no directory is made under a root that is not
    // ready.
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/pics");
  }

  // Returns void because the fatal assertion inside needs it. Such a failure leaves only this
  // function, and the calling test goes on.
  void WriteFile(const std::filesystem::path& linuxPath, const Bytes& bytes) {
    std::FILE* file = std::fopen(linuxPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
};

TEST_F(GdiPngFileTest, PictureFilesAreReadByTheirContent) {
  WriteFile(root_ / "c/pics/face.bmp", ValidPng());  // a PNG under another name is still a PNG
  std::string error;
  // The directory was created as "pics", so this spelling also checks that the case of a path does
  // not matter.
  const auto picture = win::ReadPictureFile("C:\\Pics\\face.bmp", &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->Pixel(1, 0), kTeal);

  // Asking for 4 x 2 doubles the 2 x 1 picture in both directions: columns 0 and 1 turn red, 2 and
  // 3 teal, on both rows.
  auto* bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\pics\\face.bmp", IMAGE_BITMAP, 4, 2, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  const auto stretched = win::PictureOfBitmap(bitmap);
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->Pixel(0, 1), kRed);
  EXPECT_EQ(stretched->Pixel(3, 1), kTeal);
  DeleteObject(bitmap);
}

TEST_F(GdiPngFileTest, MissingOrBrokenFilesFailWithTheirPath) {
  Bytes broken = ValidPng();
  // Thirty bytes keep the signature and the header fields but end inside the header's checksum, so
  // the file is still recognisable as a PNG.
  broken.resize(30);
  WriteFile(root_ / "c/pics/broken.png", broken);
  for (const char* path : {"C:\\pics\\none.png", "C:\\pics\\broken.png"}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(win::ReadPictureFile(path, &error));
    // Only the file name is looked for, so the message may spell the directories in either the
    // Windows or the mapped form.
    EXPECT_NE(error.find(std::filesystem::path(win::MapPath(path)).filename().string()), std::string::npos) << error;
    EXPECT_EQ(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  }
}

}  // namespace
