/*
 * Tells whether bytes can stand in an XML 1.0 document, and escapes text for one. The check
 * decodes one character at a time, steps on by the length of its sequence, and stops at the first
 * malformed sequence or disallowed character. Escaping works byte by byte without decoding, so it
 * does not check its input: malformed bytes and control characters without a case of their own
 * come out unchanged.
 */
#include "zylxml/XmlText.h"

#include <cstddef>
#include <optional>

namespace zylxml {
namespace {

struct DecodedChar {
  char32_t codePoint;
  std::size_t length;
};

constexpr bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character whose UTF-8 sequence starts at text[pos], or nullopt when the sequence is malformed.
std::optional<DecodedChar> DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return DecodedChar{lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;  // below it the form is overlong
  // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so none
  // of them is accepted as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // The caller keeps pos below the size, so the subtraction can't wrap; the loop below relies on
  // this test to stay inside the text.
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuationByte(byte)) return std::nullopt;
    // Each continuation byte adds six bits: E4 B8 AD gives 0x4, 0x138, then 0x4E2D.
    codePoint = codePoint << 6 | (byte & 0x3Fu);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // The lead byte alone does not settle this: E0 80 AF comes to 0x2F, below 0x800, and F4 90 80 80
  // to 0x110000.
  if (codePoint < smallest || codePoint > 0x10FFFF || surrogate) return std::nullopt;
  return DecodedChar{codePoint, length};
}

// XML 1.0's Char production, for what DecodeUtf8 lets through (no surrogate, nothing beyond U+10FFFF).
constexpr bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD) || c >= 0x10000;
}

}  // namespace

bool IsXmlText(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<DecodedChar> decoded = DecodeUtf8(utf8, pos);
    if (!decoded || !IsXmlChar(decoded->codePoint)) return false;
    pos += decoded->length;
  }
  return true;
}

std::string EscapeXmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so no case can match inside one.
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\t':
        escaped += "&#9;";
        break;
      case '\n':
        escaped += "&#10;";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace zylxml
