#include "core/Base64.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;
constexpr std::size_t kLineLength = 76;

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
    if (decoded < room) out[decoded] = static_cast<BYTE>(bits >> bitCount);
    ++decoded;
  }
  *capacity = static_cast<int>(std::min<std::int64_t>(decoded, std::numeric_limits<int>::max()));
  return out && decoded <= room ? 1 : 0;
}

CString Base64EncodeLines(const BYTE* data, std::size_t length) {
  std::string text;
  std::size_t lineUsed = 0;
  const auto put = [&](char c) {
    if (lineUsed == kLineLength) {
      text += "\r\n";
      lineUsed = 0;
    }
    text += c;
    ++lineUsed;
  };
  for (std::size_t i = 0; i < length; i += 3) {
    const std::size_t count = length - i < 3 ? length - i : 3;
    std::uint32_t group = static_cast<std::uint32_t>(data[i]) << 16;
    if (count > 1) group |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (count > 2) group |= data[i + 2];
    for (std::size_t k = 0; k < 4; ++k) put(k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
  }
  return CString(text.c_str());
}
