// GBK text, the code page the system's texts live in, and its conversion to and from UTF-8.
//
// A std::string holds GBK bytes: a byte 0x00..0x7F is a character of its own; a lead byte 0x81..0xFE starts a
// double-byte character together with a second byte 0x40..0xFE other than 0x7F.  A lead byte before any other
// byte (a separator, a blank, a NUL, the end of the text) is a character of its own, which converts to '?',
// so a separator or a bracket after a stray lead byte is always seen.  Conversion to UTF-8 happens only where
// text leaves for Linux (file names, logs, drawing, libraries that speak UTF-8).
//
// The converter is GB18030, the superset of GBK: every GBK character converts both ways unchanged, the
// user-defined areas map to the private use area, and a character GBK lacks (an emoji coming from UTF-8) is
// kept as a four-byte sequence (lead byte, digit, lead byte, digit) instead of being lost.  Such a sequence
// walks as one character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// An ASCII capital lowered; every other byte, of a GBK or UTF-8 character too, as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool IsGbkLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

constexpr bool IsGbkSecondByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Bytes taken by the character that starts at text[pos]: 1, 2 or 4 as the header comment tells.  Every walk
// over GBK text goes through here, so that all of them agree on where characters begin; no character holds a
// byte below 0x40 but the digits of a four-byte sequence.  pos must be inside text.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (!IsGbkLeadByte(text[pos]) || pos + 1 == text.size()) return 1;
  if (IsGbkSecondByte(text[pos + 1])) return 2;
  const bool fourByte =
      pos + 3 < text.size() && isDigit(text[pos + 1]) && IsGbkLeadByte(text[pos + 2]) && isDigit(text[pos + 3]);
  return fourByte ? 4 : 1;
}

// The first `count` characters of the text, or all of it when it has fewer; never ends inside a character.
constexpr std::string_view FirstGbkChars(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) end += GbkCharLength(text, end);
  return text.substr(0, end);
}

// Whether the text's last character is a lead byte without its second byte: appending ']' or any other byte
// that may follow a lead byte would make one double-byte character of the two.
bool EndsWithLoneLeadByte(std::string_view text);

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
