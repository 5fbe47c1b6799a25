/*
 * Decodes Base64 by collecting six bits per character through a lookup table built at compile
 * time, and keeps counting past the end of the output so the caller learns the size needed.
 */
#include "core/Base64.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeSextets() {
  std::array<int, 256> sextets{};
  sextets.fill(kNotInAlphabet);
  for (int i = 0; i < 64; ++i) sextets[static_cast<unsigned char>(kAlphabet[i])] = i;
  return sextets;
}
constexpr std::array<int, 256> kSextets = MakeSextets();

}  // namespace

int Base64Decode(LPCSTR data, unsigned length, BYTE* out, int* capacity) {
  if (!data || !capacity) return 0;
  const std::int64_t room = out ? *capacity : 0;
  std::int64_t decoded = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (unsigned i = 0; i < length; ++i) {
    const int sextet = kSextets[static_cast<unsigned char>(data[i])];
    if (sextet == kNotInAlphabet) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    bitCount += 6;
    if (bitCount < 8) continue;
    bitCount -= 8;
    // For "TQ" the 12 collected bits give the byte 0x4D, and the 4 left over are dropped. The cast
    // cuts off higher bits that were written before.
    if (decoded < room) out[decoded] = static_cast<BYTE>(bits >> bitCount);
    ++decoded;
  }
  *capacity = static_cast<int>(std::min<std::int64_t>(decoded, std::numeric_limits<int>::max()));
  return out && decoded <= room ? 1 : 0;
}
