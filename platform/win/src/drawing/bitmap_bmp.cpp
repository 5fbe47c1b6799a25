/*
 * Decodes an uncompressed or bit-field BMP into a Picture. The headers are first read into a
 * Layout, which gathers size, depth, palette, channel masks and row stride, and the whole pixel
 * range is checked against the file before the first pixel is read. Bytes reads without checking,
 * so each read relies on an earlier Has or Require that covers it. A format error is thrown as
 * BmpError from any depth, and DecodeBmp turns it into an empty result with a message. ReadBmpFile
 * adds the path mapping, the file reading and the path in front of the message.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "win/bitmap.h"
#include "win/path.h"

// BMP layout: a 14-byte file header ("BM", file size, two reserved words, offset of the pixels), then an
// information header whose first 32-bit field is its own size: 12 bytes for the core header (16-bit width
// and height), 40 for the info header, up to 124 for later ones (which only add fields we do not need).
// Palette entries follow the header (B, G, R and, after all but the core header, a fourth byte).  Rows run
// bottom-up unless the height is negative, each padded to 32 bits.  All fields are little-endian.

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kInfoHeaderOffset = kFileHeaderSize;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::array<std::uint32_t, 4> kLaterHeaderSizes{52, 56, 108, 124};
// 14 + 40 = 54 in both cases: after a 40-byte header the masks follow it, and in the longer ones
// the same place holds the header's own mask fields.
constexpr std::uint64_t kMasksOffset = kInfoHeaderOffset + kInfoHeaderSize;  // in or right after the header
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

// A type of its own lets DecodeBmp catch format errors alone; others, such as a failed allocation,
// pass through to the caller.
class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

  bool Has(std::uint64_t offset, std::uint64_t length) const {
    // Compares by subtraction because offset + length could wrap round. In 100 bytes, offset 90
    // with length 10 fits and length 11 does not.
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  void Require(std::uint64_t offset, std::uint64_t length, const char* what) const {
    if (!Has(offset, length)) throw BmpError(std::string("the file ends inside the ") + what);
  }
  const std::uint8_t* At(std::uint64_t offset) const { return data_.data() + offset; }
  std::uint16_t U16(std::uint64_t offset) const {
    // Values are put together byte by byte, so neither the alignment of the offset nor the byte
    // order of the machine matters.
    return static_cast<std::uint16_t>(At(offset)[0] | At(offset)[1] << 8);
  }
  std::uint32_t U32(std::uint64_t offset) const {
    // The upper half is made unsigned before the shift; as a promoted int, a set top bit would be
    // shifted into the sign.
    return static_cast<std::uint32_t>(U16(offset)) | static_cast<std::uint32_t>(U16(offset + 2)) << 16;
  }
  std::int32_t I32(std::uint64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

 private:
  std::span<const std::uint8_t> data_;
};

struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t maximum = 0;
};

ChannelMask MaskOf(std::uint32_t mask) {
  // An absent channel has to leave early: countr_zero would give 32, and shifting a 32-bit value
  // by that much is undefined.
  if (mask == 0) return {};
  const int shift = std::countr_zero(mask);
  // For 0x03E0 the shift is 5 and the maximum 31.
  return {mask, shift, mask >> shift};
}

std::uint8_t ChannelValue(std::uint32_t value, const ChannelMask& channel) {
  if (channel.maximum == 0) return 0;
  const std::uint64_t raw = (value & channel.mask) >> channel.shift;
  // Scales to 0..255 with rounding: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 gives 255. The
  // 64-bit raw value keeps the product from overflowing with wide masks.
  return static_cast<std::uint8_t>((raw * 255 + channel.maximum / 2) / channel.maximum);
}

// After the checks, width and height are positive and topDown holds the sign of the height.
// pixelOffset counts from the start of the file, and stride is the bytes from one row to the next,
// padding included.
struct Layout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  bool bitFields = false;
  std::array<ChannelMask, 3> masks{};  // red, green, blue
  std::vector<COLORREF> palette;
  std::uint64_t pixelOffset = 0;
  std::uint64_t stride = 0;
};

bool IsKnownHeaderSize(std::uint32_t size) {
  return size == kCoreHeaderSize || size == kInfoHeaderSize ||
         std::find(kLaterHeaderSizes.begin(), kLaterHeaderSizes.end(), size) != kLaterHeaderSizes.end();
}

bool IsIndexed(int bitsPerPixel) { return bitsPerPixel <= 8; }

// A negative height is valid and means top-down rows, so only zero is refused. The values come in
// as 64 bits so that the absolute value of the lowest 32-bit height can be represented.
void CheckGeometry(std::int64_t width, std::int64_t height, int planes, int bitsPerPixel) {
  if (planes != 1) throw BmpError("the number of planes is " + std::to_string(planes) + ", not 1");
  if (width <= 0 || height == 0)
    throw BmpError("the size " + std::to_string(width) + " x " + std::to_string(height) + " is empty or negative");
  // The side limits are tested first, so the casts to int in the size check cannot lose anything.
  if (width > win::kMaxPictureSide || std::abs(height) > win::kMaxPictureSide ||
      !win::IsSupportedPictureSize(static_cast<int>(width), static_cast<int>(std::abs(height))))
    throw BmpError("the size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
  constexpr std::array<int, 6> kDepths{1, 4, 8, 16, 24, 32};
  if (std::find(kDepths.begin(), kDepths.end(), bitsPerPixel) == kDepths.end())
    throw BmpError(std::to_string(bitsPerPixel) + " bits a pixel are not supported");
}

std::vector<COLORREF> ReadPalette(const Bytes& file, std::uint64_t start, std::uint64_t count, int entrySize) {
  file.Require(start, count * entrySize, "palette");
  std::vector<COLORREF> palette;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file.At(start + i * entrySize);
    // The file stores blue first, and a fourth byte, where there is one, is ignored.
    palette.push_back(RGB(entry[2], entry[1], entry[0]));
  }
  return palette;
}

Layout ReadCoreHeader(const Bytes& file) {
  Layout layout;
  // Offsets count from the start of the file: 18 is the 14-byte file header plus the 4-byte size
  // field. The height is unsigned here, so these pictures are always bottom-up.
  layout.width = file.U16(18);
  layout.height = file.U16(20);
  layout.bitsPerPixel = file.U16(24);
  CheckGeometry(layout.width, layout.height, file.U16(22), layout.bitsPerPixel);
  if (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32)
    throw BmpError(std::to_string(layout.bitsPerPixel) + " bits a pixel need an info header");
  // This header has no colour count, so the palette is always full: 8 bits a pixel means 256
  // entries of 3 bytes, starting at byte 26.
  if (IsIndexed(layout.bitsPerPixel))
    layout.palette = ReadPalette(file, kInfoHeaderOffset + kCoreHeaderSize, 1u << layout.bitsPerPixel, 3);
  return layout;
}

void ReadMasks(const Bytes& file, Layout& layout, std::uint32_t compression) {
  if (compression == kBitFields) {
    file.Require(kMasksOffset, 12, "colour masks");
    for (int channel = 0; channel < 3; ++channel) layout.masks[channel] = MaskOf(file.U32(kMasksOffset + 4 * channel));
  } else if (layout.bitsPerPixel == 16) {  // five bits a channel
    layout.masks = {MaskOf(0x7C00), MaskOf(0x03E0), MaskOf(0x001F)};
  }
  // A 16-bit pixel is always split by masks, given or default. A 32-bit one needs them only with
  // bit fields and is otherwise read as plain B, G, R bytes.
  layout.bitFields = layout.bitsPerPixel == 16 || compression == kBitFields;
}

Layout ReadInfoHeader(const Bytes& file, std::uint32_t headerSize) {
  Layout layout;
  const std::int64_t width = file.I32(18);
  const std::int64_t height = file.I32(22);
  layout.bitsPerPixel = file.U16(28);
  CheckGeometry(width, height, file.U16(26), layout.bitsPerPixel);
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(std::abs(height));
  layout.topDown = height < 0;

  const std::uint32_t compression = file.U32(30);
  const bool maskedDepth = layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32;
  // Bit fields make sense only where a pixel is one 16- or 32-bit number; run-length methods are
  // refused here too.
  if (compression != kUncompressed && !(compression == kBitFields && maskedDepth))
    throw BmpError("compression method " + std::to_string(compression) + " is not supported for " +
                   std::to_string(layout.bitsPerPixel) + " bits a pixel");
  ReadMasks(file, layout, compression);

  if (IsIndexed(layout.bitsPerPixel)) {
    // Zero stands for a full palette. A smaller count is allowed, which is why IndexedPixel checks
    // every index.
    const std::uint32_t colours = file.U32(46);
    const std::uint32_t maximum = 1u << layout.bitsPerPixel;
    if (colours > maximum)
      throw BmpError("a palette of " + std::to_string(colours) + " colours is too large for " +
                     std::to_string(layout.bitsPerPixel) + " bits a pixel");
    const std::uint64_t masksAfterHeader = headerSize == kInfoHeaderSize && compression == kBitFields ? 12 : 0;
    layout.palette =
        ReadPalette(file, kInfoHeaderOffset + headerSize + masksAfterHeader, colours ? colours : maximum, 4);
  }
  return layout;
}

// Every row must lie inside the file (the last row's padding may be missing) before a pixel is read.
void CheckPixelsInFile(const Bytes& file, Layout& layout) {
  const std::uint64_t rowBits = std::uint64_t{static_cast<std::uint32_t>(layout.width)} * layout.bitsPerPixel;
  // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so the stride is 16 bytes
  // while the row itself needs 15. Two such rows need 16 + 15 = 31 bytes.
  layout.stride = (rowBits + 31) / 32 * 4;
  const std::uint64_t length = layout.stride * (layout.height - 1) + (rowBits + 7) / 8;
  file.Require(layout.pixelOffset, length, "pixels");
}

Layout ReadLayout(const Bytes& file) {
  // These 18 bytes cover the signature, the pixel offset and the header's size field, all read
  // before or outside the header check below.
  if (!file.Has(0, kFileHeaderSize + 4)) throw BmpError("the file is too short for a BMP header");
  if (file.At(0)[0] != 'B' || file.At(0)[1] != 'M') throw BmpError("not a BMP file (no BM signature)");
  const std::uint32_t headerSize = file.U32(kInfoHeaderOffset);
  if (!IsKnownHeaderSize(headerSize)) throw BmpError("unknown information header size " + std::to_string(headerSize));
  // Covers every fixed field that the two header readers fetch; masks and palette are checked
  // where they are read.
  file.Require(kInfoHeaderOffset, headerSize, "information header");
  Layout layout = headerSize == kCoreHeaderSize ? ReadCoreHeader(file) : ReadInfoHeader(file, headerSize);
  layout.pixelOffset = file.U32(10);
  CheckPixelsInFile(file, layout);
  return layout;
}

COLORREF IndexedPixel(const Layout& layout, const std::uint8_t* row, int x) {
  const int perByte = 8 / layout.bitsPerPixel;
  // The leftmost pixel sits in the highest bits: at 4 bits a pixel, x = 0 shifts by 4 and x = 1 by
  // 0.
  const int shift = (perByte - 1 - x % perByte) * layout.bitsPerPixel;
  const std::size_t index = (row[x / perByte] >> shift) & ((1u << layout.bitsPerPixel) - 1);
  if (index >= layout.palette.size())
    throw BmpError("palette index " + std::to_string(index) + " is past the palette of " +
                   std::to_string(layout.palette.size()) + " colours");
  return layout.palette[index];
}

COLORREF MaskedPixel(const Layout& layout, std::uint32_t value) {
  return RGB(ChannelValue(value, layout.masks[0]), ChannelValue(value, layout.masks[1]),
             ChannelValue(value, layout.masks[2]));
}

COLORREF ReadPixel(const Layout& layout, const std::uint8_t* row, int x) {
  const std::size_t column = static_cast<std::size_t>(x);
  switch (layout.bitsPerPixel) {
    case 16: return MaskedPixel(layout, static_cast<std::uint32_t>(row[2 * column] | row[2 * column + 1] << 8));
    case 24: return RGB(row[3 * column + 2], row[3 * column + 1], row[3 * column]);
    case 32: {
      const std::uint8_t* pixel = row + 4 * column;
      if (!layout.bitFields) return RGB(pixel[2], pixel[1], pixel[0]);
      // The top byte is widened to unsigned before the shift by 24, which could otherwise reach
      // the sign bit of an int.
      return MaskedPixel(layout, static_cast<std::uint32_t>(pixel[0] | pixel[1] << 8 | pixel[2] << 16) |
                                     static_cast<std::uint32_t>(pixel[3]) << 24);
    }
    // Depths 1, 4 and 8; CheckGeometry has refused any others.
    default: return IndexedPixel(layout, row, x);
  }
}

win::Picture ReadPixels(const Bytes& file, const Layout& layout) {
  win::Picture picture(layout.width, layout.height);
  for (int y = 0; y < layout.height; ++y) {
    // The last row in a bottom-up file is the top of the picture: with height 3, y = 0 reads file
    // row 2.
    const std::uint64_t fileRow = layout.topDown ? y : layout.height - 1 - y;
    const std::uint8_t* row = file.At(layout.pixelOffset + fileRow * layout.stride);
    for (int x = 0; x < layout.width; ++x) picture.SetPixel(x, y, ReadPixel(layout, row, x));
  }
  return picture;
}

}  // namespace

namespace win {

// error may be null and is written only on failure.
std::optional<Picture> DecodeBmp(std::span<const std::uint8_t> file, std::string* error) {
  try {
    const Bytes bytes(file);
    return ReadPixels(bytes, ReadLayout(bytes));
  } catch (const BmpError& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

std::optional<Picture> ReadBmpFile(std::string_view windowsPath, std::string* error) {
  const std::string linuxPath = MapPath(windowsPath);
  const auto contents = ReadWholeFile(linuxPath);
  if (!contents) {
    if (error) *error = linuxPath + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents->data());
  // The reason goes to a local string first so that the path can be put in front of it.
  std::string reason;
  auto picture = DecodeBmp({bytes, contents->size()}, &reason);
  if (!picture && error) *error = linuxPath + ": " + reason;
  return picture;
}

}  // namespace win
