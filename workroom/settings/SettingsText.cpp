#include "settings/SettingsText.h"

#include <algorithm>

namespace atelion {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> IconBytesOf(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t pos = 0; pos < hex.size(); pos += 2) {
    const int high = HexDigitValue(hex[pos]);
    const int low = HexDigitValue(hex[pos + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

CString CDataSections(std::string_view text) {
  // "]]" ends one section and ">" starts the next, so neither section holds the closing mark.
  std::string out = "<![CDATA[";
  for (std::size_t pos = 0;;) {
    const std::size_t close = text.find("]]>", pos);
    if (close == std::string_view::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, close + 2 - pos);
    out += "]]><![CDATA[";
    pos = close + 2;
  }
  out += "]]>";
  return CString(out);
}

CString WithCrLf(const CString& text) {
  std::string out;
  char previous = '\0';
  for (const char c : std::string_view(text.GetString(), text.GetLength())) {
    if (c == '\n' && previous != '\r') out += '\r';
    out += c;
    previous = c;
  }
  return CString(out);
}

bool IsPlainWorkroomId(std::string_view id) {
  const auto plain = [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; };
  return !id.empty() && std::all_of(id.begin(), id.end(), plain);
}

}  // namespace atelion
