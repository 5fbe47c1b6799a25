// GetDIBits and the default palette: a bitmap's pixels written out as a device-independent bitmap.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "drawing/gdi_objects.h"

using namespace win::gdi;

namespace {

// Also the smallest biSize that GetDIBits accepts.
constexpr DWORD kBitmapInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr int kStaticColourCount = 10;  // at each end of the 8-bit table
constexpr int kCubeSteps = 6;
constexpr int kGreyCount = 20;
constexpr int kFiveBitLevels = 32;

// Takes red, green, blue and reorders them, because RGBQUAD stores blue first.
constexpr RGBQUAD Quad(int red, int green, int blue) {
  return {static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}

constexpr std::array<RGBQUAD, 2> kMonochrome{Quad(0, 0, 0), Quad(255, 255, 255)};

constexpr std::array<RGBQUAD, 16> kSixteenColours{
    Quad(0, 0, 0),     Quad(128, 0, 0),     Quad(0, 128, 0),     Quad(128, 128, 0),  Quad(0, 0, 128), Quad(128, 0, 128),
    Quad(0, 128, 128), Quad(192, 192, 192), Quad(128, 128, 128), Quad(255, 0, 0),    Quad(0, 255, 0), Quad(255, 255, 0),
    Quad(0, 0, 255),   Quad(255, 0, 255),   Quad(0, 255, 255),   Quad(255, 255, 255)};

constexpr std::array<RGBQUAD, kStaticColourCount> kFirstStaticColours{
    Quad(0, 0, 0),     Quad(128, 0, 0),   Quad(0, 128, 0),     Quad(128, 128, 0),   Quad(0, 0, 128),
    Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192), Quad(192, 220, 192), Quad(166, 202, 240)};
constexpr std::array<RGBQUAD, kStaticColourCount> kLastStaticColours{
    Quad(255, 251, 240), Quad(160, 160, 164), Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),
    Quad(255, 255, 0),   Quad(0, 0, 255),     Quad(255, 0, 255),   Quad(0, 255, 255), Quad(255, 255, 255)};

// The parts must fill the table exactly: 10 static colours, 6 * 6 * 6 = 216 cube colours, 20 greys
// and 10 static colours make 256. Changing one count without another would overrun the table or
// leave black entries at its end.
std::array<RGBQUAD, 256> MakeEightBitTable() {
  std::array<RGBQUAD, 256> table{};
  std::size_t next = 0;
  for (const RGBQUAD& colour : kFirstStaticColours) table[next++] = colour;
  // 255 / 5 = 51, so the cube levels run 0, 51, 102 up to 255.
  constexpr int kCubeStep = 255 / (kCubeSteps - 1);
  for (int red = 0; red < kCubeSteps; ++red)
    for (int green = 0; green < kCubeSteps; ++green)
      for (int blue = 0; blue < kCubeSteps; ++blue)
        table[next++] = Quad(red * kCubeStep, green * kCubeStep, blue * kCubeStep);
  for (int grey = 1; grey <= kGreyCount; ++grey) {
    // Dividing by 21 keeps the greys between black and white, which the table already has: the
    // first is 12 and the last 242.
    const int level = grey * 255 / (kGreyCount + 1);
    table[next++] = Quad(level, level, level);
  }
  for (const RGBQUAD& colour : kLastStaticColours) table[next++] = colour;
  return table;
}

// The span points at static storage, so it stays valid. It is empty for the depths above 8, which
// carry no colour table.
std::span<const RGBQUAD> ColourTable(int bitCount) {
  static const std::array<RGBQUAD, 256> kEightBit = MakeEightBitTable();
  switch (bitCount) {
    case 1:
      return kMonochrome;
    case 4:
      return kSixteenColours;
    case 8:
      return kEightBit;
    default:
      return {};
  }
}

int FiveBits(std::uint32_t channel) { return static_cast<int>(channel >> 3); }
// Scales 31 to 255 and not to 248, so full white still matches the table's white exactly.
int FromFiveBits(int level) { return level * 255 / (kFiveBitLevels - 1); }

// Compares squared distances, at most 3 * 255 * 255, which fits an int. The strict comparison
// keeps the first of equal entries: black is at 0 and again at 10 in the 8-bit table, and 0 wins.
BYTE NearestIndex(std::span<const RGBQUAD> table, int red, int green, int blue) {
  std::size_t best = 0;
  int bestDistance = INT32_MAX;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int dr = table[i].rgbRed - red;
    const int dg = table[i].rgbGreen - green;
    const int db = table[i].rgbBlue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<BYTE>(best);
}

// The table index of every 5-5-5 colour, worked out once a depth: a screen's worth of pixels then costs a
// look-up each.
class IndexLookup {
 public:
  explicit IndexLookup(int bitCount) : m_indices(kFiveBitLevels * kFiveBitLevels * kFiveBitLevels) {
    const std::span<const RGBQUAD> table = ColourTable(bitCount);
    for (int red = 0; red < kFiveBitLevels; ++red)
      for (int green = 0; green < kFiveBitLevels; ++green)
        for (int blue = 0; blue < kFiveBitLevels; ++blue)
          m_indices[Key(red, green, blue)] =
              NearestIndex(table, FromFiveBits(red), FromFiveBits(green), FromFiveBits(blue));
  }
  // Colours that share the top five bits of each channel get the same index, as 0x000000 and
  // 0x070707 do.
  BYTE IndexOf(std::uint32_t word) const {
    return m_indices[Key(FiveBits((word >> 16) & 0xFF), FiveBits((word >> 8) & 0xFF), FiveBits(word & 0xFF))];
  }

 private:
  // Each level must be 0 to 31 for the key to stay within the 32768 entries. Levels 1, 2, 3 give
  // (1 * 32 + 2) * 32 + 3 = 1091.
  static std::size_t Key(int red, int green, int blue) {
    return static_cast<std::size_t>((red * kFiveBitLevels + green) * kFiveBitLevels + blue);
  }
  std::vector<BYTE> m_indices;
};

// The first call builds all three tables, whichever depth it asks for. Any depth other than 1 or 4
// gets the 8-bit one, so callers pass only 1, 4 or 8.
const IndexLookup& LookupFor(int bitCount) {
  static const IndexLookup kOneBit(1);
  static const IndexLookup kFourBits(4);
  static const IndexLookup kEightBits(8);
  return bitCount == 1 ? kOneBit : bitCount == 4 ? kFourBits : kEightBits;
}

bool IsDibDepth(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, which round up to 12
// bytes.
std::size_t Stride(int width, int bitCount) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

// One picture row (stored words 0x00RRGGBB) as a DIB row of the depth; the padding is zeroed.
void WriteRow(std::span<const std::uint32_t> row, int bitCount, BYTE* out, std::size_t stride) {
  // Clearing is needed for more than the padding, as packed pixels are OR-ed into their byte
  // below.
  std::memset(out, 0, stride);
  if (bitCount <= 8) {
    const IndexLookup& lookup = LookupFor(bitCount);
    const int perByte = 8 / bitCount;
    for (std::size_t x = 0; x < row.size(); ++x) {
      // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 is shifted by 4 and pixel 1
      // by 0.
      const int shift = (perByte - 1 - static_cast<int>(x % perByte)) * bitCount;
      out[x / perByte] = static_cast<BYTE>(out[x / perByte] | lookup.IndexOf(row[x]) << shift);
    }
    return;
  }
  for (const std::uint32_t word : row) {
    const BYTE red = static_cast<BYTE>(word >> 16);
    const BYTE green = static_cast<BYTE>(word >> 8);
    const BYTE blue = static_cast<BYTE>(word);
    if (bitCount == 16) {
      // Red sits in bits 10 to 14, so pure red is 0x7C00 and the top bit stays clear.
      const auto pixel = static_cast<std::uint16_t>(FiveBits(red) << 10 | FiveBits(green) << 5 | FiveBits(blue));
      std::memcpy(out, &pixel, sizeof pixel);
      out += sizeof pixel;
    } else {
      *out++ = blue;
      *out++ = green;
      *out++ = red;
      if (bitCount == 32) *out++ = 0;
    }
  }
}

void DescribeBitmap(const Bitmap& bitmap, BITMAPINFOHEADER& header) {
  // Colour bitmaps are described as 32-bit and monochrome ones as 1-bit. The positive height
  // written below means rows run bottom-up.
  const int bitCount = bitmap.monochrome ? 1 : 32;
  header = {kBitmapInfoHeaderSize,
            bitmap.picture.Width(),
            bitmap.picture.Height(),
            1,
            static_cast<WORD>(bitCount),
            BI_RGB,
            static_cast<DWORD>(Stride(bitmap.picture.Width(), bitCount) * bitmap.picture.Height()),
            0,
            0,
            0,
            0};
}

bool AsksForThisBitmap(const BITMAPINFOHEADER& header, const Bitmap& bitmap) {
  // A negative height asks for top-down rows. It is negated in 64 bits because the lowest LONG has
  // no positive counterpart.
  const std::int64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
  return IsDibDepth(header.biBitCount) && header.biCompression == BI_RGB && header.biWidth == bitmap.picture.Width() &&
         height == bitmap.picture.Height();
}

}  // namespace

// The DC does not record the palette; when both handles are valid the answer is the default
// palette, whatever was selected before.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  if (!Find<DeviceContext>(hdc) || !Find<Palette>(hPal)) return nullptr;
  return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

// 0 says that no palette entries were changed, while GDI_ERROR marks a handle that is not a DC.
UINT RealizePalette(HDC hdc) { return Find<DeviceContext>(hdc) ? 0 : GDI_ERROR; }

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  const auto bitmap = Find<Bitmap>(hbm);
  if (!Find<DeviceContext>(hdc) || !bitmap || !lpbmi || lpbmi->bmiHeader.biSize < kBitmapInfoHeaderSize) return 0;
  BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  const int height = bitmap->picture.Height();
  // A zero bit count is a query: only the header is filled in, and lpvBits and usage are not
  // looked at.
  if (header.biBitCount == 0) {
    DescribeBitmap(*bitmap, header);
    return height;
  }
  if (usage != DIB_RGB_COLORS || !AsksForThisBitmap(header, *bitmap)) return 0;

  const int bitCount = header.biBitCount;
  const std::size_t stride = Stride(header.biWidth, bitCount);
  header.biPlanes = 1;
  // The size covers the whole bitmap even if fewer lines are asked for.
  header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  const std::span<const RGBQUAD> table = ColourTable(bitCount);
  // The caller's BITMAPINFO needs room for the full table: 2, 16 or 256 entries at 1, 4 or 8 bits.
  if (!table.empty()) std::memcpy(lpbmi->bmiColors, table.data(), table.size_bytes());
  // By now the header and colour table are complete, so a caller can pass null bits first to learn
  // the buffer size.
  if (!lpvBits) return height;

  if (start >= static_cast<UINT>(height)) return 0;
  // The check above keeps the subtraction from wrapping. With height 10 and start 8, a request for
  // 5 lines gives 2.
  const int lines = static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(height) - start));
  const bool bottomUp = header.biHeight > 0;
  auto* out = static_cast<BYTE*>(lpvBits);
  for (int line = 0; line < lines; ++line) {
    const int scan = static_cast<int>(start) + line;
    // Bottom-up scan 0 is the picture's last row, row 9 of 10. Output begins at the front of the
    // buffer whatever start is, so the buffer needs lines * stride bytes.
    const int pictureRow = bottomUp ? height - 1 - scan : scan;
    WriteRow(bitmap->picture.Row(pictureRow), bitCount, out + static_cast<std::size_t>(line) * stride, stride);
  }
  return lines;
}
