// BMP files from outside, decoded.
#include <cstdlib>

#include "win/bitmap.h"

// Decodes the input as a BMP; refusal is accepted, but a decoded picture whose word count differs
// from width times height aborts.
ZYL_FUZZ_TARGET(bmp_file)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<win::Picture> picture = win::DecodeBmp({data, size}, &reason);
  if (!picture) return 0;
  const auto pixels = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height());
  if (picture->Words().size() != pixels) std::abort();
  return 0;
}
