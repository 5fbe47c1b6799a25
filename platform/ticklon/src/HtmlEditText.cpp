/*
 * Keeps a GBK HTML text with a caret and edits it in whole units: a tag, an entity or a character.
 * Caret moves rescan the text from its start, because a byte seen alone does not tell whether it
 * lies inside a tag or a double-byte character. The caret is a byte offset that should stay on a
 * unit boundary, as Backspace and MoveRight measure from it. The lists and the link check find
 * pictures and file links by their exact markers, the ones PictureTag and FileLink write.
 */
#include "ticklon/HtmlEditText.h"

#include <algorithm>
#include <cctype>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"

namespace ticklon {
namespace {

// The shapes the editor writes; the hosting windows and the receivers find them by these markers.
constexpr std::string_view kPictureTagHead = "<IMG src=\"file:///";
constexpr std::string_view kPictureTagTail = "\">";
constexpr std::string_view kFileLinkHead = "<A id=FileCopyStyle href=\"";
constexpr std::string_view kFileLinkScheme = "app:hfile";
// Entities are short; a longer "&...;" stretch is text.
constexpr std::size_t kLongestEntity = 10;

bool IsAsciiAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A ">" inside quotes does not end the tag: <A title="a>b"> is one unit of 15 bytes. A tag that is
// never closed runs to the end of the text.
std::size_t TagLength(std::string_view text, std::size_t pos) {
  char quote = 0;
  for (std::size_t end = pos + 1; end < text.size(); end += win::GbkCharLength(text, end)) {
    const char at = text[end];
    if (quote) {
      if (at == quote) quote = 0;
    } else if (at == '"' || at == '\'') {
      quote = at;
    } else if (at == '>') {
      return end + 1 - pos;
    }
  }
  return text.size() - pos;
}

// The length of the unit at pos (see the header comment).
std::size_t UnitLength(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
  // A "<" before anything else, as in "a < b", is an ordinary character.
  if (c == '<' && (IsAsciiAlpha(next) || next == '/' || next == '!')) return TagLength(text, pos);
  if (c == '&') {
    // Cutting from 0 rather than from pos keeps the found index absolute. The semicolon may stand
    // at most kLongestEntity bytes after the "&"; for "&nbsp;" it stands 5 after, giving length 6.
    const std::size_t semicolon = text.substr(0, pos + kLongestEntity + 1).find(';', pos + 1);
    if (semicolon != std::string_view::npos && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                                                           text.begin() + static_cast<std::ptrdiff_t>(semicolon),
                                                           [](char e) { return IsAsciiAlnum(e) || e == '#'; }))
      return semicolon + 1 - pos;
  }
  return win::GbkCharLength(text, pos);
}

// The starts of the units before limit, in text order.
std::vector<std::size_t> UnitStarts(std::string_view text, std::size_t limit) {
  std::vector<std::size_t> starts;
  // A unit that starts before limit is listed even when it reaches past it; SetCaret relies on
  // this.
  for (std::size_t pos = 0; pos < limit && pos < text.size(); pos += UnitLength(text, pos)) starts.push_back(pos);
  return starts;
}

// The tag name of a tag unit ("a" of "<A href=...>" and of "</a>"), lower case.
std::string TagName(std::string_view tag) {
  std::size_t pos = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
  std::string name;
  while (pos < tag.size() && IsAsciiAlnum(tag[pos]))
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[pos++])));
  return name;
}

bool IsEndTag(std::string_view unit) { return unit.size() > 2 && unit[0] == '<' && unit[1] == '/'; }
bool IsStartTag(std::string_view unit) { return unit.size() > 1 && unit[0] == '<' && IsAsciiAlpha(unit[1]); }

// Where the element closed by the end tag at endStart begins: its start tag, found backwards over nested
// elements of the same name; npos when there is none.
std::size_t MatchingStartTag(std::string_view text, std::size_t endStart) {
  // The rest of the text may follow the end tag here, since TagName stops at the first character
  // that is not a letter or digit.
  const std::string name = TagName(text.substr(endStart));
  const std::vector<std::size_t> starts = UnitStarts(text, endStart);
  int depth = 1;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::string_view unit = text.substr(*it, UnitLength(text, *it));
    if (!(IsEndTag(unit) || IsStartTag(unit)) || TagName(unit) != name) continue;
    // In "<b>x<b>y</b></b>", going back from the last end tag, depth goes 2, 1, 0 and the outer
    // "<b>" is returned.
    depth += IsEndTag(unit) ? 1 : -1;
    if (depth == 0) return *it;
  }
  return std::string_view::npos;
}

// Each value between head and the next double quote, with what follows the value, in text order.
template <class Visit>
void ForEachQuotedValue(std::string_view text, std::string_view head, Visit visit) {
  for (std::size_t at = text.find(head); at != std::string_view::npos; at = text.find(head, at + 1)) {
    const std::size_t start = at + head.size();
    const std::size_t quote = text.find('"', start);
    // Without another quote no later value can be closed either, so the search ends.
    if (quote == std::string_view::npos) return;
    // The third argument starts at the closing quote itself, so a visitor can test how the tag
    // goes on.
    visit(start, text.substr(start, quote - start), text.substr(quote));
  }
}

// Keeps the order of first appearance. Dropping empty entries lets AttachmentList pass on the
// empty result of PathOfFileLink unchecked.
void AddOnce(std::vector<std::string>& list, std::string_view entry) {
  if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end()) list.emplace_back(entry);
}

// The path of a file link "app:hfile[(UserID:...)][PATH]": from its first "[" to its last "]"; empty for
// anything else.
std::string_view PathOfFileLink(std::string_view link) {
  const std::size_t open = link.find('[');
  if (!link.starts_with(kFileLinkScheme) || open == std::string_view::npos || !link.ends_with(']') ||
      open + 1 >= link.size())
    return {};
  return link.substr(open + 1, link.size() - open - 2);
}

}  // namespace

void HtmlEditText::Set(std::string_view html) {
  m_html.assign(html);
  m_caret = m_html.size();
}

void HtmlEditText::SetCaret(std::size_t offset) {
  if (offset >= m_html.size()) {
    m_caret = m_html.size();
    return;
  }
  // The limit offset + 1 includes a unit starting exactly at offset. An offset inside a unit falls
  // back to its start: in "a&amp;b", 3 becomes 1.
  const std::vector<std::size_t> starts = UnitStarts(m_html, offset + 1);
  m_caret = starts.empty() ? 0 : starts.back();
}

void HtmlEditText::MoveLeft() {
  // Here the unit at the caret is excluded, so the last start is that of the unit before it.
  const std::vector<std::size_t> starts = UnitStarts(m_html, m_caret);
  m_caret = starts.empty() ? 0 : starts.back();
}

void HtmlEditText::MoveRight() {
  if (m_caret < m_html.size()) m_caret += UnitLength(m_html, m_caret);
}

// The text goes in as markup; plain text has to pass through Escape first.
void HtmlEditText::Insert(std::string_view html) {
  m_html.insert(m_caret, html);
  m_caret += html.size();
}

bool HtmlEditText::Backspace() {
  if (m_caret == 0) return false;
  const std::size_t caret = m_caret;
  MoveLeft();
  // Behind an end tag the whole element goes in one step: "ab<b>hi</b>" becomes "ab". Without a
  // matching start tag only the end tag is erased.
  if (IsEndTag(std::string_view(m_html).substr(m_caret, caret - m_caret))) {
    const std::size_t start = MatchingStartTag(m_html, m_caret);
    if (start != std::string_view::npos) m_caret = start;
  }
  m_html.erase(m_caret, caret - m_caret);
  return true;
}

bool HtmlEditText::ShowsNothing() const {
  // A picture has no text of its own, so it must be looked for before judging by the text.
  if (m_html.find(kPictureTagHead) != std::string::npos) return false;
  const CString text = CZylQorQQBaseFunction::ClearHtmTag(m_html.c_str());
  return std::all_of(text.GetString(), text.GetString() + text.GetLength(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string HtmlEditText::WithCheckedFileLinks(const std::function<void(std::string& link)>& check) const {
  std::string checked;
  // End of the part of m_html already written out or replaced. The offsets refer to m_html, so
  // check must not edit this object.
  std::size_t copied = 0;
  ForEachQuotedValue(m_html, kFileLinkHead, [&](std::size_t start, std::string_view value, std::string_view) {
    if (!value.starts_with(kFileLinkScheme)) return;
    std::string link = CZylQorQQBaseFunction::ReplaceHtmlTag(std::string(value).c_str()).GetString();
    check(link);
    checked.append(m_html, copied, start - copied);
    // The link returns between double quotes, so whatever check left in it is escaped again.
    checked += Escape(link);
    copied = start + value.size();
  });
  checked.append(m_html, copied);
  return checked;
}

std::vector<std::string> HtmlEditText::PictureList() const {
  std::vector<std::string> paths;
  ForEachQuotedValue(m_html, kPictureTagHead, [&](std::size_t, std::string_view value, std::string_view rest) {
    // Tags with further attributes after the path are passed over. Paths are returned as written,
    // still escaped.
    if (rest.starts_with(kPictureTagTail)) AddOnce(paths, value);
  });
  return paths;
}

std::vector<std::string> HtmlEditText::AttachmentList() const {
  std::vector<std::string> paths;
  ForEachQuotedValue(m_html, kFileLinkHead, [&](std::size_t, std::string_view value, std::string_view) {
    AddOnce(paths, PathOfFileLink(value));
  });
  return paths;
}

std::string HtmlEditText::Escape(std::string_view text) {
  std::string escaped;
  // Going byte by byte suits GBK, whose trail bytes start at 0x40, above all four escaped
  // characters. Escaping twice would turn "&amp;" into "&amp;amp;".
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
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Unlike FileLink, which escapes link and name itself, this expects the path already escaped.
std::string HtmlEditText::PictureTag(std::string_view escapedPath) {
  return std::string(kPictureTagHead) + std::string(escapedPath) + std::string(kPictureTagTail);
}

std::string HtmlEditText::FileLink(std::string_view link, std::string_view name, std::uintmax_t size) {
  return std::string(kFileLinkHead) + Escape(link) + "\">" + Escape(name) + " (文件大小：" + std::to_string(size) +
         "字节)</A>";
}

std::string HtmlEditText::FileLinkOfPath(std::string_view path) {
  // PathOfFileLink undoes this. The path stays unescaped, ready to be given to FileLink.
  return std::string(kFileLinkScheme) + "[" + std::string(path) + "]";
}

}  // namespace ticklon
