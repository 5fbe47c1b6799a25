// JPEG pictures from outside (page pictures, LoadImage from a file), decoded: a refused one has a reason, a
// decoded one holds its pixels with the filler byte cleared.
#include <span>
#include <string>

#include "win/gdi_picture.h"
#include "zyltest/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<win::Picture> picture = win::DecodeJpeg(std::span(data, size), &reason);
  if (!picture) {
    zyltest::FuzzRequire(!reason.empty(), "a refused picture has a reason");
    return 0;
  }
  const auto pixels = static_cast<std::size_t>(picture->Width()) * static_cast<std::size_t>(picture->Height());
  zyltest::FuzzRequire(pixels > 0 && picture->Words().size() == pixels, "a decoded picture holds its pixels");
  for (const std::uint32_t word : picture->Words())
    zyltest::FuzzRequire(word <= 0xFFFFFF, "a decoded pixel has no filler byte");
  return 0;
}
