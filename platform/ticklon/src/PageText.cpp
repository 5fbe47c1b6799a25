/*
 * Finds out which charset a downloaded page is in and gives its text as GBK. DeclaredPageCharset
 * looks for a byte order mark, then a charset in the content type, then one in a <meta> element,
 * and the first of these to answer decides. PageTextAsGbk acts on that answer, converting only
 * UTF-8 pages. PlainTextSource is separate: it wraps plain text as HTML.
 */
#include "ticklon/PageText.h"

#include <algorithm>
#include <optional>

#include "TextHelpers.h"
#include "win/gbk.h"

namespace ticklon {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Position of needle (lower-case ASCII) in text at or after from, ASCII case ignored; npos when absent.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  // A repeated search may start beyond the end, and the iterator arithmetic below needs from to
  // lie within text.
  if (from > text.size()) return std::string_view::npos;
  const auto equal = [](char a, char b) { return AsciiLower(a) == b; };
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(), needle.end(), equal);
  return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

bool IsBlankOrFormFeed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrFormFeed(text.front())) text.remove_prefix(1);
  return text;
}

bool IsCharsetNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

// The charset name after "charset" in text (blanks, '=', blanks, an optional quote, the name); nothing when
// text does not go on that way.
std::optional<std::string_view> CharsetValueAfterKeyword(std::string_view text) {
  text = SkipBlanks(text);
  if (text.empty() || text.front() != '=') return std::nullopt;
  text = SkipBlanks(text.substr(1));
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  // The name ends at the first character that cannot belong to it, so a closing quote needs no
  // handling: ' = "utf-8"; x' gives utf-8.
  const auto end = std::find_if_not(text.begin(), text.end(), IsCharsetNameChar);
  const std::string_view name = text.substr(0, static_cast<std::size_t>(end - text.begin()));
  if (name.empty()) return std::nullopt;
  return name;
}

// The first charset named by "charset=" in text.
std::optional<std::string_view> CharsetNamedIn(std::string_view text) {
  constexpr std::string_view kKeyword = "charset";
  // A "charset" without '=' and a name after it is passed over and the search goes on: "charset,
  // charset=gbk" gives gbk.
  for (std::size_t at = FindIgnoreCase(text, kKeyword); at != std::string_view::npos;
       at = FindIgnoreCase(text, kKeyword, at + kKeyword.size())) {
    if (const auto name = CharsetValueAfterKeyword(text.substr(at + kKeyword.size()))) return name;
  }
  return std::nullopt;
}

// The charset a <meta> element names in the page's first kCharsetScanBytes bytes.
std::optional<std::string_view> MetaCharset(std::string_view page) {
  const std::string_view head = page.substr(0, kCharsetScanBytes);
  constexpr std::string_view kMeta = "<meta";
  for (std::size_t at = FindIgnoreCase(head, kMeta); at != std::string_view::npos;
       at = FindIgnoreCase(head, kMeta, at + kMeta.size())) {
    // When the head ends before a '>', find gives npos; npos - at is still larger than what is
    // left, so substr takes the rest of the head as the tag.
    const std::string_view tag = head.substr(at, head.find('>', at) - at);
    if (const auto name = CharsetNamedIn(tag)) return name;
  }
  return std::nullopt;
}

bool IsUtf8Name(std::string_view name) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(), AsciiLower);
  return lower == "utf-8" || lower == "utf8";
}

}  // namespace

PageCharset DeclaredPageCharset(std::string_view contentType, std::string_view page) {
  if (page.starts_with(kUtf8Bom)) return PageCharset::Utf8;
  std::optional<std::string_view> name = CharsetNamedIn(contentType);
  if (!name) name = MetaCharset(page);
  // Anything but a UTF-8 name counts as GBK, as does no name at all. A content type naming
  // iso-8859-1 therefore gives Gbk even if a <meta> element says utf-8, because the page is
  // searched only when the content type names nothing.
  return name && IsUtf8Name(*name) ? PageCharset::Utf8 : PageCharset::Gbk;
}

std::string PageTextAsGbk(std::string_view contentType, std::string_view page) {
  if (DeclaredPageCharset(contentType, page) == PageCharset::Gbk) return std::string(page);
  // The mark only tells the encoding and is not part of the text, so it is dropped before the
  // conversion.
  if (page.starts_with(kUtf8Bom)) page.remove_prefix(kUtf8Bom.size());
  return win::Utf8ToGbk(page);
}

std::string PlainTextSource(std::string_view text) {
  std::string source = "<PRE>";
  for (const char c : text) {
    // Escaping these three keeps the text from being read as tags or entities: "a<b" becomes
    // "a&lt;b" inside the PRE element.
    switch (c) {
      case '&': source += "&amp;"; break;
      case '<': source += "&lt;"; break;
      case '>': source += "&gt;"; break;
      default: source += c;
    }
  }
  return source + "</PRE>";
}

}  // namespace ticklon
