/*
 * Reduces an address to its directory, ending in a slash, and tests whether an address is http or
 * https in printable ASCII without quotes or angle brackets.
 */
#include "zylfc/ZylUrl.h"

#include <cctype>
#include <string_view>

namespace zylfc {

CString ParseUrl(LPCSTR url) {
  std::string_view address = url ? url : "";
  if (address.empty()) return CString();
  const std::size_t schemeEnd = address.find("://");
  const std::size_t hostStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  address = address.substr(0, address.find_first_of("?#", hostStart));
  const std::size_t lastSlash = address.rfind('/');
  if (lastSlash == std::string_view::npos || lastSlash < hostStart)
    return CString(address.data(), static_cast<int>(address.size())) + "/";
  return CString(address.data(), static_cast<int>(lastSlash + 1));
}

bool IsPlainWebAddress(std::string_view address) {
  const auto startsWith = [&](std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  const std::size_t hostStart = startsWith("http://") ? 7 : startsWith("https://") ? 8 : 0;
  if (hostStart == 0 || hostStart == address.size() || address[hostStart] == '/') return false;
  // Bytes above 127 fail whether char is signed (negative) or unsigned (above '~').
  for (const char c : address)
    if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>') return false;
  return true;
}

}  // namespace zylfc
