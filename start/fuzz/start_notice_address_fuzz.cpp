// The notice page address from the login answer's page and the user's id (two arrivals): whatever both hold,
// the address is the page up to its fragment, one "UserID" parameter whose value is the encoded id, and the
// page's fragment; the id can add nothing else to it.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notice/NoticeLayout.h"
#include "zyltest/FuzzSupport.h"

namespace {

bool IsUnreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Unreserved characters and "%XX" escapes only.
bool IsPercentEncoded(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsUnreserved(text[i])) continue;
    if (text[i] != '%' || i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return false;
    i += 2;
  }
  return true;
}

}  // namespace

ZYL_FUZZ_TARGET(start_notice_address)(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes bytes) {
    parts.emplace_back(zyltest::FuzzText(bytes));
  });
  parts.resize(2);
  const std::string_view page = parts[0];
  const auto address = dawnpad::NoticePageAddress(page, parts[1]);
  if (!address) return 0;

  const std::string_view scheme = page.substr(0, page.find("://"));
  zyltest::FuzzRequire(scheme.size() == 4 || scheme.size() == 5, "only http and https addresses");
  const std::size_t fragmentAt = std::min(page.find('#'), page.size());
  const std::string_view head = page.substr(0, fragmentAt);
  const std::string_view fragment = page.substr(fragmentAt);
  const std::string_view made = *address;
  zyltest::FuzzRequire(made.substr(0, head.size()) == head, "the page is kept");
  zyltest::FuzzRequire(made.substr(made.size() - fragment.size()) == fragment, "the fragment is kept");
  const std::string_view parameter = made.substr(head.size(), made.size() - head.size() - fragment.size());
  zyltest::FuzzRequire(parameter.substr(1, 7) == "UserID=", "one UserID parameter");
  zyltest::FuzzRequire(IsPercentEncoded(parameter.substr(8)), "the id is percent-encoded");
  return 0;
}
