// A raster picture in memory: what bitmaps, icons, image-list images and window renderings hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

using COLORREF = DWORD;

namespace win {

// The largest picture the drawing layer makes: each side at most 32767 pixels and at most 2^24 pixels in
// all (64 MiB of pixels), so a bogus size from a file or a caller cannot exhaust memory.
constexpr int kMaxPictureSide = 32767;
constexpr std::int64_t kMaxPictureArea = std::int64_t{1} << 24;
bool IsSupportedPictureSize(int width, int height);

// Width x height pixels, top row first, plus an optional transparency mask (icons and image-list images
// have one; a plain bitmap is opaque everywhere).  Colours go in and out as COLORREF (0x00BBGGRR); the
// stored words are cairo's RGB24 layout (0x00RRGGBB in a native 32-bit word, rows without padding), so a
// cairo image surface can be laid over them.  A copy is a deep copy.
class Picture {
 public:
  Picture() = default;
  // Throws std::length_error when IsSupportedPictureSize(width, height) is false.
  Picture(int width, int height, COLORREF fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // CLR_INVALID (0xFFFFFFFF) outside the picture; setting outside does nothing.
  COLORREF Pixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF colour);

  // Without a mask every pixel is opaque.  Adding a mask starts it fully opaque.
  bool HasMask() const { return !transparent_.empty(); }
  bool IsTransparent(int x, int y) const;
  void SetTransparent(int x, int y, bool transparent);
  void RemoveMask() { transparent_.clear(); }
  // The mask's row, a byte a pixel (1 = transparent), a fully opaque mask added first when there is none.
  std::span<std::uint8_t> MaskRow(int y);

  std::span<std::uint32_t> Words() { return words_; }
  std::span<const std::uint32_t> Words() const { return words_; }
  std::span<std::uint32_t> Row(int y) { return Words().subspan(RowStart(y), static_cast<std::size_t>(width_)); }
  std::span<const std::uint32_t> Row(int y) const {
    return Words().subspan(RowStart(y), static_cast<std::size_t>(width_));
  }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::size_t RowStart(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  std::size_t Index(int x, int y) const { return RowStart(y) + static_cast<std::size_t>(x); }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> words_;
  std::vector<std::uint8_t> transparent_;  // one byte a pixel, 1 = transparent; empty when opaque
};

// Conversions between COLORREF (0x00BBGGRR) and the stored word (0x00RRGGBB).
constexpr std::uint32_t WordOfColour(COLORREF colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr COLORREF ColourOfWord(std::uint32_t word) { return WordOfColour(word & 0xFFFFFF); }

// PNG pictures: the data starts with the PNG signature.  DecodePng refuses a size outside
// IsSupportedPictureSize before reading any pixels and gives nullopt, with the reason in *error when given,
// for damaged or unsupported data.  A pixel less than half opaque becomes transparent in the picture's mask;
// the others keep their colour without the alpha.
bool IsPngData(std::span<const std::uint8_t> bytes);
std::optional<Picture> DecodePng(std::span<const std::uint8_t> png, std::string* error = nullptr);
// JPEG pictures (baseline and progressive; grey, YCbCr and RGB): the data starts with a JPEG start-of-image
// marker.  DecodeJpeg refuses a size outside IsSupportedPictureSize before reading any pixels and gives nullopt,
// with the reason in *error when given, for damaged, cut short or unsupported data (CMYK, more than 200 scans).
bool IsJpegData(std::span<const std::uint8_t> bytes);
std::optional<Picture> DecodeJpeg(std::span<const std::uint8_t> jpeg, std::string* error = nullptr);
// Reads and decodes the picture file at a Windows path by its content: PNG, JPEG, else BMP.
std::optional<Picture> ReadPictureFile(std::string_view windowsPath, std::string* error = nullptr);

}  // namespace win
