/*
 * Turns bytes into Base64 text in lines of 76 characters, with CR LF between lines and none after
 * the last.
 */
#include "zylfc/Base64.h"

#include <cstdint>
#include <string>

namespace zylfc {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

}  // namespace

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
    // k <= count writes one character more than there are bytes and pads the rest: the single byte
    // 0x4D gives group 0x4D0000, indexes 19 and 16, so "TQ==".
    for (std::size_t k = 0; k < 4; ++k) put(k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
  }
  return CString(text.c_str());
}

}  // namespace zylfc
