// PNG pictures from outside (page pictures, LoadImage from a file), decoded; what decodes is written by the
// platform's own PNG writer and read back the same.  Every chunk whose length fits in the input gets its right
// CRC, or nearly every input would stop at the first chunk's check.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
// Pictures up to this many pixels also go through the round trip, which is cheap at that size.
constexpr std::int64_t kLargestRoundTrip = 4096;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < entries.size(); ++n) {
      std::uint32_t crc = n;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      entries[n] = crc;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

void FixChunkChecksums(std::vector<std::uint8_t>& png) {
  std::size_t chunk = kSignatureSize;
  while (png.size() - chunk >= kChunkOverhead) {
    const std::uint32_t length = BigEndian32(png.data() + chunk);
    if (length > png.size() - chunk - kChunkOverhead) return;
    const std::size_t crcAt = chunk + 8 + length;
    const std::uint32_t crc = Crc32(std::span(png).subspan(chunk + 4, length + 4));
    for (std::size_t i = 0; i < 4; ++i) png[crcAt + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    chunk = crcAt + 4;
  }
}

}  // namespace

ZYL_FUZZ_TARGET(png_data)(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png(data, data + size);
  if (win::IsPngData(png)) FixChunkChecksums(png);
  std::string reason;
  std::optional<win::Picture> picture = win::DecodePng(png, &reason);
  if (!picture) {
    zyltest::FuzzRequire(!reason.empty(), "a refused picture has a reason");
    return 0;
  }
  const auto pixels = static_cast<std::int64_t>(picture->Width()) * picture->Height();
  zyltest::FuzzRequire(pixels > 0 && picture->Words().size() == static_cast<std::size_t>(pixels),
                       "a decoded picture holds its pixels");
  if (pixels > kLargestRoundTrip) return 0;
  picture->RemoveMask();
  const std::optional<std::string> written = win::EncodePng(*picture);
  zyltest::FuzzRequire(written.has_value(), "a decoded picture can be written");
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(written->data()), written->size());
  zyltest::FuzzRequire(win::DecodePng(bytes) == picture, "a written picture reads back the same");
  return 0;
}
