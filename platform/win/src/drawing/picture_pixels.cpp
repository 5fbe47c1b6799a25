/*
 * Loops over 32-bit words with alpha or filler in the top byte and three colour channels below.
 * Each runs for the length of from, so the destination must be at least as long.
 */
#include "drawing/picture_pixels.h"

#include <algorithm>
#include <cstddef>

namespace win::gdi {
namespace {

constexpr std::uint32_t kFillerMask = 0xFFFFFF;
constexpr std::uint32_t kOpaqueFromAlpha = 128;

std::uint32_t Unpremultiplied(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 0xFF || alpha == 0) return argb & kFillerMask;
  std::uint32_t word = 0;
  // Half the alpha is added to round to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128
  // = 128. The cap keeps a channel larger than its alpha from spilling into the next one.
  for (int shift = 0; shift <= 16; shift += 8)
    word |= std::min<std::uint32_t>((((argb >> shift) & 0xFF) * 255 + alpha / 2) / alpha, 255) << shift;
  return word;
}

}  // namespace

void CopyWithoutFillers(std::span<const std::uint32_t> from, std::span<std::uint32_t> to) {
  for (std::size_t i = 0; i < from.size(); ++i) to[i] = from[i] & kFillerMask;
}

bool CopyUnpremultiplied(std::span<const std::uint32_t> from, std::span<std::uint32_t> to) {
  bool someTransparent = false;
  for (std::size_t i = 0; i < from.size(); ++i) {
    someTransparent |= (from[i] >> 24) < kOpaqueFromAlpha;
    to[i] = Unpremultiplied(from[i]);
  }
  return someTransparent;
}

void MarkTransparent(std::span<const std::uint32_t> from, std::span<std::uint8_t> mask) {
  for (std::size_t i = 0; i < from.size(); ++i) mask[i] = (from[i] >> 24) < kOpaqueFromAlpha ? 1 : 0;
}

}  // namespace win::gdi
