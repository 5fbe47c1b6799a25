/*
 * Produces the HTML of the message page and replaces file-copy anchors in a line with embedded
 * controls and their command links. ConvertFileLinks drives this: NextFileCopyAnchor finds an
 * anchor, ParseFileLink reads its href, and FileCopyMarkup writes the replacement. An item's
 * number is its position in the caller's vector and is built into element ids and links, so items
 * must not be reordered or removed while the page refers to them. Escaping is split: Param escapes
 * its values, but MessageLine escapes just the time, so its other texts must arrive ready as
 * markup.
 */
#include "conversation/ReceivedPage.h"

#include <cctype>
#include <charconv>
#include <ctime>

#include "conversation/AppLinks.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "ticklon/HtmlDocument.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo {
namespace {

constexpr std::string_view kFileLinkCommand = "hfile";
constexpr std::string_view kAnchorEnd = "</a>";
constexpr std::string_view kFileCopyStyle = "FileCopyStyle";
constexpr std::string_view kSizeStart = "文件大小：";
constexpr std::string_view kSizeEnd = "字节";

constexpr int kOwnFileBackColor = 16443110;

bool EqualsNoCase(std::string_view text, std::string_view word) {
  // The casts below matter because GBK bytes can be negative as char, and std::tolower is
  // undefined for such values.
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// The first place of word (ASCII, any case) in text at or after from; npos when there is none.  The markers
// looked for are ASCII characters no GBK character contains.
std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
  // Adding on the left instead of subtracting on the right avoids unsigned wrap-around when word
  // is longer than text.
  for (std::size_t at = from; at + word.size() <= text.size(); ++at)
    if (EqualsNoCase(text.substr(at, word.size()), word)) return at;
  return std::string_view::npos;
}

// The value of an attribute of a start tag ("<a id=x href=\"y\">"), quoted or not; nothing without it.
std::optional<std::string_view> AttributeValue(std::string_view tag, std::string_view name) {
  for (std::size_t at = FindNoCase(tag, name); at != std::string_view::npos; at = FindNoCase(tag, name, at + 1)) {
    // The name must follow white space, so looking for "id" does not stop inside "grid=", and '='
    // must follow it directly. A hit that fails either test just moves the search on.
    const bool startsName = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    std::size_t next = at + name.size();
    if (!startsName || next >= tag.size() || tag[next] != '=') continue;
    ++next;
    if (next < tag.size() && (tag[next] == '"' || tag[next] == '\'')) {
      const std::size_t close = tag.find(tag[next], next + 1);
      // An unclosed quote yields no value instead of the rest of the tag.
      if (close == std::string_view::npos) return std::nullopt;
      return tag.substr(next + 1, close - next - 1);
    }
    const std::size_t end = tag.find_first_of(" \t\r\n>", next);
    return tag.substr(next, (end == std::string_view::npos ? tag.size() : end) - next);
  }
  return std::nullopt;
}

// The number in "文件大小：<n>字节" of the anchor's content; 0 when the text is missing or holds no number.
int AnchorFileSize(std::string_view content) {
  const std::size_t start = content.find(kSizeStart);
  if (start == std::string_view::npos) return 0;
  const std::size_t digits = start + kSizeStart.size();
  const std::size_t end = content.find(kSizeEnd, digits);
  if (end == std::string_view::npos) return 0;
  int size = 0;
  const std::string_view number = content.substr(digits, end - digits);
  // Reads leading digits only: "1024" gives 1024 and "12,5" gives 12. Without a number at the
  // start, or with one too large for int, size stays 0, which ConvertFileLinks treats as no offer.
  std::from_chars(number.data(), number.data() + number.size(), size);
  return size;
}

// One file-copy anchor of a line: where it lies and what it offers.
struct FileCopyAnchor {
  std::size_t begin = 0;
  std::size_t end = 0;  // past its "</a>"
  std::optional<FileLink> link;
  int size = 0;
};

std::optional<FileCopyAnchor> NextFileCopyAnchor(std::string_view line, std::size_t from) {
  // "<a" also hits other elements whose names begin with a; the id test below passes over them.
  for (std::size_t begin = FindNoCase(line, "<a", from); begin != std::string_view::npos;
       begin = FindNoCase(line, "<a", begin + 1)) {
    const std::size_t tagEnd = line.find('>', begin);
    // With no '>' left in the line, no later anchor can be complete either, so the search ends.
    if (tagEnd == std::string_view::npos) return std::nullopt;
    const std::string_view tag = line.substr(begin, tagEnd + 1 - begin);
    const std::optional<std::string_view> id = AttributeValue(tag, "id");
    if (!id || !EqualsNoCase(*id, kFileCopyStyle)) continue;
    const std::size_t close = FindNoCase(line, kAnchorEnd, tagEnd);
    if (close == std::string_view::npos) return std::nullopt;
    FileCopyAnchor anchor{.begin = begin, .end = close + kAnchorEnd.size(), .link = std::nullopt, .size = 0};
    // An anchor without a usable href is still returned, with an empty link, so the caller can
    // step past its end.
    if (const std::optional<std::string_view> href = AttributeValue(tag, "href")) anchor.link = ParseFileLink(*href);
    anchor.size = AnchorFileSize(line.substr(tagEnd + 1, close - tagEnd - 1));
    return anchor;
  }
  return std::nullopt;
}

CString Link(LPCSTR kind, LPCSTR command, int item, const CString& text) {
  CString link;
  // For item 3 and command f_cancel the target is app:hcopy[f_cancel:3]. The text goes in
  // unescaped, so it must already be fit for HTML.
  link.Format("<a id=\"%s\" href=\"app:hcopy[%s:%d]\">%s</a>", FileCopyElementId(kind, item).GetString(), command, item,
              text.GetString());
  return link;
}

CString Param(LPCSTR name, const CString& value) {
  CString param;
  // The value sits inside a quoted attribute, so it goes through EscapedText; the name does not
  // and should be a plain literal.
  param.Format("<PARAM NAME=\"%s\" VALUE=\"%s\">", name, EscapedText(value).GetString());
  return param;
}

CString Number(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

}  // namespace

std::optional<FileLink> ParseFileLink(std::string_view href) {
  // A href shorter than the scheme gives a shorter substr and fails the comparison, so the substr
  // below starts within the text.
  if (!EqualsNoCase(href.substr(0, kAppScheme.size()), kAppScheme)) return std::nullopt;
  const std::optional<AppLink> link = ParseAppLink(href.substr(kAppScheme.size()));
  if (!link || link->name != kFileLinkCommand || !link->idForm || link->userId.empty() || link->argument.empty())
    return std::nullopt;
  return FileLink{CString(link->userId), CZylQorQQBaseFunction::ReplaceHtmlTag(CString(link->argument))};
}

CString EscapedText(const CString& text) { return CZylQorQQBaseFunction::ChangeToXML(text); }

CString MessageTimeText(int seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  char text[32] = {};
  // The result takes 19 characters plus the NUL. A failed conversion gives an empty text, but 0 is
  // not special: it shows as the start of 1970 in local time.
  if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

CString MessageLine(bool mine, const CString& name, const CString& time, const CString& tag, const CString& text) {
  CString line;
  line.Format("%s%s (%s):%s<p>%s</p></div>", mine ? "<div class=mine>" : "<div class=other>", name.GetString(),
              EscapedText(time).GetString(), tag.GetString(), text.GetString());
  return line;
}

CString FileCopyElementId(LPCSTR kind, int item) {
  CString id;
  id.Format("%s%d", kind, item);
  return id;
}

CString FileCopyMarkup(const FILE_COPY_ITEM& item, const CString& peerNickname) {
  CString markup;
  // The class id is a string_view, which need not end in a NUL, so its length is passed along
  // through %.*s.
  markup.Format("<br><OBJECT id=%s classid=%.*s>", FileCopyElementId(kFileCopyControl, item.nItem).GetString(),
                static_cast<int>(ticklon::kFileCopyClassId.size()), ticklon::kFileCopyClassId.data());
  markup += Param("_Version", "65536");
  markup += Param("_ExtentX", "5646");
  markup += Param("_ExtentY", "1770");
  markup += Param("_StockProps", "0");
  markup += Param("nLen", Number(item.nSize));
  markup += Param("strFilePath", item.strPeerPath);
  if (item.bOwn) markup += Param("MyBackColor", Number(kOwnFileBackColor));
  markup += Param("nType", item.bOwn ? "0" : "1");
  markup += Param("strNickName", peerNickname);
  markup += "</OBJECT><p>&nbsp;&nbsp;";
  // An own file can just be withdrawn, while a peer's can be refused, accepted or saved elsewhere.
  // Withdrawing and refusing send the same f_cancel command and differ only in their label.
  if (item.bOwn) {
    markup += Link(kCancelLink, "f_cancel", item.nItem, PageText("取消"));
  } else {
    markup += Link(kCancelLink, "f_cancel", item.nItem, PageText("拒绝"));
    markup += "&nbsp;&nbsp;";
    markup += Link(kAcceptLink, "f_accept", item.nItem, PageText("接受"));
    markup += "&nbsp;&nbsp;";
    markup += Link(kSaveAsLink, "f_savoth", item.nItem, PageText("另存为..."));
  }
  markup += "</p>";
  return markup;
}

CString ConvertFileLinks(const CString& line, bool own, const CString& peerNickname,
                         std::vector<FILE_COPY_ITEM>& items) {
  const std::string_view text(line.GetString(), static_cast<std::size_t>(line.GetLength()));
  CString converted;
  // End of the part of the original line already copied. Anchor positions refer to that line,
  // never to converted, whose length differs.
  std::size_t done = 0;
  for (std::optional<FileCopyAnchor> anchor = NextFileCopyAnchor(text, 0); anchor;
       anchor = NextFileCopyAnchor(text, anchor->end)) {
    // Leaves done where it is, so the skipped anchor is copied unchanged with the next piece of
    // text.
    if (!anchor->link || anchor->size <= 0) continue;
    const FILE_COPY_ITEM item{.strPeerPath = anchor->link->strPath,
                              .strLocalPath = {},
                              .nSize = anchor->size,
                              .nItem = static_cast<int>(items.size()),
                              .bOwn = own ? 1 : 0};
    items.push_back(item);
    // With anchors at 10 to 50 and 70 to 110 in a line of 120 bytes, the result is bytes 0 to 10,
    // markup, 50 to 70, markup, and 110 to 120 from the last append.
    converted += CString(text.substr(done, anchor->begin - done));
    converted += FileCopyMarkup(item, peerNickname);
    done = anchor->end;
  }
  // A converted anchor ends past 0, so 0 means that nothing was replaced.
  if (done == 0) return line;
  converted += CString(text.substr(done));
  return converted;
}

CString OfflineCountLine(int count) {
  CString line;
  // The count stands between two texts looked up separately, so neither of them holds a
  // placeholder.
  line.Format("<p><b>%s<font color=red>%d%s</font>", PageText("您共收到").GetString(), count,
              PageText("条离线消息").GetString());
  return line;
}

}  // namespace murmelo
