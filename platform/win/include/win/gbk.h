// GBK text, the code page the system's texts live in, and its conversion to and from UTF-8.
//
// A std::string holds GBK bytes: a byte 0x00..0x7F is a character of its own; a lead byte 0x81..0xFE starts a
// double-byte character together with the byte after it.  Conversion to UTF-8 happens only where text leaves
// for Linux (file names, logs, drawing, libraries that speak UTF-8).
//
// The converter is GB18030, the superset of GBK: every GBK character converts both ways unchanged, the
// user-defined areas map to the private use area, and a character GBK lacks (an emoji coming from UTF-8) is
// kept as a four-byte sequence instead of being lost.  Such a sequence walks as two double-byte characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

constexpr bool IsGbkLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// Bytes taken by the character that starts at text[pos]: 2 for a lead byte followed by a byte other than
// NUL, else 1.  pos must be inside text.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
  return IsGbkLeadByte(text[pos]) && pos + 1 < text.size() && text[pos + 1] != '\0' ? 2 : 1;
}

// Position of the first single-byte character c at or after `from` (a character boundary); the second byte
// of a double-byte character is never taken for it, even when it has the same value ('\\', '[', ']', 'A').
// npos when there is none.
std::size_t FindGbkChar(std::string_view text, char c, std::size_t from = 0);

// Equality with ASCII letters compared without regard to case, as Windows compares names; double-byte
// characters compare exactly.
bool GbkEqualsIgnoreCase(std::string_view a, std::string_view b);

// Both conversions never fail and never stop early: each byte that does not start a valid character of the
// source encoding (a stray byte, a truncated sequence, an overlong or surrogate UTF-8 form) becomes one '?'
// and the conversion goes on with the next byte.  Safe to call from any thread.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace win
