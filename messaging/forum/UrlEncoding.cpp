/*
 * Percent-encodes text by testing each byte on its own, copying the unreserved ones and escaping
 * the rest.
 */
#include "forum/UrlEncoding.h"

#include <string_view>

namespace murmelo {

namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         std::string_view("-_.~").find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

CString EncodeUrlComponent(const CString& text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  CString encoded;
  for (int i = 0; i < text.GetLength(); ++i) {
    // Plain char may be signed; as unsigned, byte >> 4 stays within 0 to 15, so 0xB5 gives "%B5".
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsUnreserved(byte)) {
      encoded += static_cast<char>(byte);
      continue;
    }
    encoded += '%';
    encoded += kHexDigits[byte >> 4];
    encoded += kHexDigits[byte & 0x0F];
  }
  return encoded;
}

}  // namespace murmelo
