// Inside the drawing layer: the per-pixel conversions of the picture decoders.  They are pixel work (see the
// library's build file): a few hundred bytes of JPEG or PNG make millions of pixels.
#pragma once

#include <cstdint>
#include <span>

namespace win::gdi {

// Words with their filler byte (the top one) cleared, as stored colour words; from and to may be one row.
void CopyWithoutFillers(std::span<const std::uint32_t> from, std::span<std::uint32_t> to);
// Premultiplied ARGB32 words as stored colour words, their channels divided by the alpha again; whether some
// pixel is less than half opaque.
bool CopyUnpremultiplied(std::span<const std::uint32_t> from, std::span<std::uint32_t> to);
// Marks the pixels of premultiplied ARGB32 words that are less than half opaque transparent in mask (1), the
// others opaque (0).
void MarkTransparent(std::span<const std::uint32_t> from, std::span<std::uint8_t> mask);

}  // namespace win::gdi
