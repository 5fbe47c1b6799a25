#include "ticklon/ForumHtml.h"

#include <cctype>
#include <charconv>
#include <set>
#include <string>
#include <string_view>

#include "TextHelpers.h"
#include "ticklon/HtmlEditText.h"
#include "win/path.h"

namespace ticklon {
namespace {

constexpr std::string_view kEmotionOpen = "[em";
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kAttachmentKey = "infodtid=";
constexpr std::size_t kMaxEmotionDigits = 3;
constexpr std::size_t kMaxCountDigits = 9;

bool IsGbkLead(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// The end (one past) of the markup that starts at `at` ("<" followed by a letter, "/", "!" or "?": a tag up
// to the next ">" outside quotes, or a comment up to its "-->"); `at` itself when no markup starts there.
std::size_t MarkupEnd(std::string_view html, std::size_t at) {
  if (html[at] != '<' || at + 1 >= html.size()) return at;
  const char next = html[at + 1];
  if (!IsAsciiLetter(next) && next != '/' && next != '!' && next != '?') return at;
  if (html.substr(at).starts_with(kCommentOpen)) {
    const std::size_t close = html.find(kCommentClose, at + kCommentOpen.size());
    return close == std::string_view::npos ? html.size() : close + kCommentClose.size();
  }
  char quote = 0;
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// The emotion number of a code "[em<n>]" at `at`, and the code's length; 0 when there is no code there.
int EmotionAt(std::string_view html, std::size_t at, std::size_t& length) {
  if (!html.substr(at).starts_with(kEmotionOpen)) return 0;
  const std::size_t digits = at + kEmotionOpen.size();
  std::size_t end = digits;
  while (end < html.size() && IsDigit(html[end]) && end - digits < kMaxEmotionDigits) ++end;
  if (end == digits || end >= html.size() || html[end] != ']' || html[digits] == '0') return 0;
  int number = 0;
  std::from_chars(html.data() + digits, html.data() + end, number);
  length = end + 1 - at;
  return number;
}

// The picture's markup, or nothing when the folder has no picture of that number.
std::string EmotionPicture(const std::string& folder, int number) {
  const std::string path = folder + std::to_string(number) + ".gif";
  if (::GetFileAttributesA(path.c_str()) != FILE_ATTRIBUTE_NORMAL) return {};
  return "<IMG src=\"" + HtmlEditText::Escape(path) + "\" border=0>";
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool IsIdCharacter(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '-'; }

// The distinct attachment ids the text names by "InfoDtID=<id>".
std::set<std::string> NamedAttachments(std::string_view html) {
  const std::string lower = LowerAscii(html);
  std::set<std::string> ids;
  for (std::size_t at = lower.find(kAttachmentKey); at != std::string::npos; at = lower.find(kAttachmentKey, at + 1)) {
    const std::size_t start = at + kAttachmentKey.size();
    std::size_t end = start;
    while (end < lower.size() && IsIdCharacter(lower[end])) ++end;
    if (end > start) ids.insert(lower.substr(start, end - start));
  }
  return ids;
}

// A count of up to kMaxCountDigits decimal digits; 0 for anything else.
int CountOf(std::string_view text) {
  if (text.empty() || text.size() > kMaxCountDigits) return 0;
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size() && IsDigit(text.front()) ? count : 0;
}

}  // namespace

CString CheckEmotionsHtml(LPCSTR html, LPCSTR pictureFolder) {
  const std::string_view text = html ? html : "";
  const std::string folder = pictureFolder ? pictureFolder : "";
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t end = MarkupEnd(text, at); end != at) {
      result.append(text.substr(at, end - at));
      at = end;
      continue;
    }
    std::size_t length = 0;
    if (const int number = EmotionAt(text, at, length); number > 0) {
      if (const std::string picture = EmotionPicture(folder, number); !picture.empty()) {
        result += picture;
        at += length;
        continue;
      }
    }
    // A double-byte character goes whole, so its second byte is never read as a "[" or a "<".
    const std::size_t step = IsGbkLead(text[at]) && at + 1 < text.size() ? 2 : 1;
    result.append(text.substr(at, step));
    at += step;
  }
  return CString(result.c_str());
}

void CheckDtHtml(LPCSTR shortContent, CString& count) {
  const int total = CountOf(count.GetString());
  const int shown = static_cast<int>(NamedAttachments(shortContent ? shortContent : "").size());
  count.Format("%d", total > shown ? total - shown : 0);
}

}  // namespace ticklon
