/*
 * Stores a picture as one word a pixel, with an optional mask of one byte a pixel that is
 * allocated when first written to. Single-pixel calls check their coordinates, so writes outside
 * the picture do nothing.
 */
#include <stdexcept>
#include <string>

#include "win/gdi.h"

namespace win {

bool IsSupportedPictureSize(int width, int height) {
  // The area is computed in 64 bits, so the product of two int sides cannot overflow.
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         std::int64_t{width} * height <= kMaxPictureArea;
}

Picture::Picture(int width, int height, COLORREF fill) {
  if (!IsSupportedPictureSize(width, height))
    throw std::length_error("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is out of range");
  width_ = width;
  height_ = height;
  words_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), WordOfColour(fill));
}

// CLR_INVALID matches no real colour, so callers can tell a miss from a pixel.
COLORREF Picture::Pixel(int x, int y) const { return Contains(x, y) ? ColourOfWord(words_[Index(x, y)]) : CLR_INVALID; }

void Picture::SetPixel(int x, int y, COLORREF colour) {
  if (Contains(x, y)) words_[Index(x, y)] = WordOfColour(colour);
}

bool Picture::IsTransparent(int x, int y) const { return HasMask() && Contains(x, y) && transparent_[Index(x, y)]; }

void Picture::SetTransparent(int x, int y, bool transparent) {
  if (!Contains(x, y)) return;
  MaskRow(y)[static_cast<std::size_t>(x)] = transparent ? 1 : 0;
}

std::span<std::uint8_t> Picture::MaskRow(int y) {
  // A new mask starts with every pixel opaque.
  if (!HasMask()) transparent_.assign(words_.size(), 0);
  return std::span(transparent_).subspan(RowStart(y), static_cast<std::size_t>(width_));
}

}  // namespace win
