// Packed texts and pictures from peers: the first four bytes (little-endian) are the length the sender
// named, the rest the packed bytes.  The expansion gives the named length or fails with the destination
// cleared; what it gives packs and expands to itself.  The destination is a heap block of the named length
// exactly, so a write past it is the sanitizer's to catch.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr std::size_t kNamedLengthBytes = 4;
constexpr std::uint32_t kLargestNamedLength = 1 << 16;

std::uint32_t NamedLength(std::string_view input) {
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kNamedLengthBytes; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(input[i])) << (8 * i);
  return length % (kLargestNamedLength + 1);
}

int Length(const std::vector<char>& bytes) { return static_cast<int>(bytes.size()); }

void CheckRepacks(const std::vector<char>& expanded) {
  std::vector<char> packed(expanded.size() + expanded.size() / 100 + 64);
  const int packedLength = CZylDataChannelCtrl::CompressData(expanded.data(), Length(expanded), packed.data(),
                                                             Length(packed));
  zyltest::FuzzRequire(packedLength > 0, "expanded bytes pack");
  std::vector<char> again(expanded.size());
  zyltest::FuzzRequire(
      CZylDataChannelCtrl::DecompressData(packed.data(), packedLength, again.data(), Length(again)) ==
              Length(expanded) &&
          again == expanded,
      "packed bytes expand to themselves");
}

}  // namespace

ZYL_FUZZ_TARGET(packed_data)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  if (input.size() < kNamedLengthBytes) return 0;
  const std::string_view packed = input.substr(kNamedLengthBytes);
  std::vector<char> expanded(NamedLength(input));
  const int result = CZylDataChannelCtrl::DecompressData(packed.data(), static_cast<int>(packed.size()),
                                                         expanded.data(), Length(expanded));
  if (result == -1) {
    zyltest::FuzzRequire(std::all_of(expanded.begin(), expanded.end(), [](char c) { return c == 0; }),
                         "a failed expansion leaves the destination cleared");
    return 0;
  }
  zyltest::FuzzRequire(result == Length(expanded), "an expansion gives the named length");
  CheckRepacks(expanded);
  return 0;
}
