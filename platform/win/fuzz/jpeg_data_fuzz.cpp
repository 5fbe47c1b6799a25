// JPEG pictures from outside (page pictures, LoadImage from a file), decoded: a refused one has a reason, a
// decoded one holds its pixels with the filler byte cleared.
#include <span>
#include <string>

#include "win/gdi_picture.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Left out of the coverage the fuzzer steers by, and with no call inside: it adds nothing to the coverage, and a
// call per pixel of a large picture would take longer than an input may.
__attribute__((no_sanitize_coverage)) bool NoneHasAFiller(std::span<const std::uint32_t> words) {
  const std::uint32_t* const word = words.data();
  const std::size_t count = words.size();
  std::uint32_t all = 0;
  for (std::size_t i = 0; i < count; ++i) all |= word[i];
  return all <= 0xFFFFFF;
}

}  // namespace

ZYL_FUZZ_TARGET(jpeg_data)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<win::Picture> picture = win::DecodeJpeg(std::span(data, size), &reason);
  if (!picture) {
    zyltest::FuzzRequire(!reason.empty(), "a refused picture has a reason");
    return 0;
  }
  const auto pixels = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height());
  zyltest::FuzzRequire(pixels > 0 && picture->Words().size() == pixels, "a decoded picture holds its pixels");
  zyltest::FuzzRequire(NoneHasAFiller(picture->Words()), "a decoded pixel has no filler byte");
  return 0;
}
