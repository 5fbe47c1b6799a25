#include "zylfc/ZylUrl.h"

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

}  // namespace zylfc
