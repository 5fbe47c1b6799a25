/*
 * Works out where the notice popup goes on the screen and which web address it loads. The two
 * public functions are independent and share no state; NoticePageAddress has IsWebAddress reject
 * other addresses before it inserts the encoded id.
 */
#include "notice/NoticeLayout.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace dawnpad {
namespace {

constexpr std::array<std::string_view, 2> kWebSchemes = {"http://", "https://"};

// The prefix must be in lower case, since only the text is lowered.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// An http or https address whose host part is not empty.
bool IsWebAddress(std::string_view address) {
  for (std::string_view scheme : kWebSchemes) {
    if (!StartsWithIgnoringCase(address, scheme)) continue;
    const std::string_view rest = address.substr(scheme.size());
    return !rest.empty() && rest.find_first_of("/?#") != 0;
  }
  return false;
}

bool IsUnreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : text) {
    // Unsigned, so that a byte such as 0xE5 shifts to index 14 and gives "%E5" instead of a
    // negative index.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

CPoint NoticePopupOrigin(int x, int y, int screenWidth) {
  int left = std::max(x, 0);
  if (left + kNoticePopupWidth > screenWidth) left = screenWidth - kNoticePopupWidth;
  // The popup's bottom edge sits at y; when there is too little room above, the fixed top is used.
  const int top = y >= kNoticePopupHeight ? y - kNoticePopupHeight : kNoticePopupTopFallback;
  return CPoint(left, top);
}

std::optional<std::string> NoticePageAddress(std::string_view page, std::string_view userId) {
  if (!IsWebAddress(page)) return std::nullopt;
  const std::size_t fragmentAt = std::min(page.find('#'), page.size());
  const std::string_view beforeFragment = page.substr(0, fragmentAt);
  // A '?' inside the fragment does not count. A page ending in "/p?a=1#t" with the id "u 1" ends
  // in "/p?a=1&UserID=u%201#t".
  const char joint = beforeFragment.find('?') == std::string_view::npos ? '?' : '&';
  return std::string(beforeFragment) + joint + "UserID=" + PercentEncoded(userId) + std::string(page.substr(fragmentAt));
}

}  // namespace dawnpad
