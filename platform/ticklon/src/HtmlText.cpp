// The HTML text functions of CZylQorQQBaseFunction.  The bytes they look for ('<', '>', '&', ';', quotes) are
// all below 0x40, so none of them is ever the second byte of a GBK character: a byte-wise walk is safe.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TextHelpers.h"
#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

using ticklon::IsAsciiLetter;
using ticklon::TextOf;

constexpr std::array<std::pair<std::string_view, char>, 6> kEntities{{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
    {"&apos;", '\''},
    {"&nbsp;", ' '},
}};

// Whether the "<" at the front of text opens a tag, a comment or a declaration.
bool OpensTag(std::string_view text) {
  if (text.size() < 2) return false;
  const char next = text[1];
  return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

// Bytes from the front of text (which starts with "<") through the end of its tag: a comment ends at "-->",
// a tag at the first ">" outside a quoted attribute value (a quote right after "=" and blanks opens one).
// npos when the text ends first.
std::size_t TagLength(std::string_view text) {
  if (text.starts_with("<!--")) {
    const std::size_t end = text.find("-->", 4);
    return end == std::string_view::npos ? end : end + 3;
  }
  char quote = '\0';
  char lastSeen = '\0';  // the last byte outside quotes that is no blank
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote) quote = lastSeen = '\0';
    } else if ((c == '"' || c == '\'') && lastSeen == '=') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      lastSeen = c;
    }
  }
  return std::string_view::npos;
}

// Appends the character of the entity at the front of text (which starts with "&") and answers its length,
// or appends the "&" alone and answers 1 when no known entity starts there.
std::size_t AppendEntity(std::string_view text, std::string& out) {
  for (const auto& [entity, character] : kEntities) {
    if (text.starts_with(entity)) {
      out += character;
      return entity.size();
    }
  }
  out += '&';
  return 1;
}

// The text with its entities decoded and, with dropTags, its tags left out.
CString DecodeHtml(std::string_view text, bool dropTags) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (dropTags && rest.front() == '<' && OpensTag(rest)) {
      const std::size_t length = TagLength(rest);
      if (length == std::string_view::npos) break;
      pos += length;
    } else if (rest.front() == '&') {
      pos += AppendEntity(rest, out);
    } else {
      out += rest.front();
      ++pos;
    }
  }
  return CString(out);
}

}  // namespace

CString CZylQorQQBaseFunction::ClearHtmTag(LPCSTR html) { return DecodeHtml(TextOf(html), true); }

CString CZylQorQQBaseFunction::ReplaceHtmlTag(LPCSTR text) { return DecodeHtml(TextOf(text), false); }
