// Loading the request into the document, the envelope fields, and reading request elements by path.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "keelbrin/DealBase.h"
#include "keelbrin/XmlDocument.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view TrimStart(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The leading decimal integer of text after blanks, as C's atoi reads it; 0 when there is none, and the
// nearest int when it is out of range.
int LeadingInteger(std::string_view text) {
  text = TrimStart(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  long long magnitude = 0;
  for (std::size_t pos = 0; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    // Capping at 2147483648, one above INT_MAX, stops long digit strings from overflowing and
    // still lets "-2147483648" through exactly. "99999999999" reaches the cap and is clamped to
    // 2147483647 below.
    magnitude = std::min<long long>(magnitude * 10 + (text[pos] - '0'), 1LL + INT_MAX);
  }
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The leading decimal number of text after blanks; 0 when there is none.
double LeadingNumber(std::string_view text) {
  text = TrimStart(text);
  // std::from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number out of double's range, such as "1e999", also sets an error and reads as 0.
  return result.ec == std::errc() ? value : 0;
}

// Reads 1 to `digits` decimal digits from the front of text into value.
bool TakeNumber(std::string_view& text, std::size_t digits, int& value) {
  // Digits beyond the limit stay in text: from "20245-1-1" with a limit of 4, 2024 is taken and
  // the "5" left over makes the separator check fail.
  std::size_t length = 0;
  while (length < digits && length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  if (length == 0) return false;
  std::from_chars(text.data(), text.data() + length, value);
  text.remove_prefix(length);
  return true;
}

bool TakeChar(std::string_view& text, std::string_view oneOf) {
  if (text.empty() || oneOf.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

// "YYYY-MM-DD" or "YYYY/MM/DD", optionally followed by " HH:MM" or " HH:MM:SS", with blanks around.
std::optional<SYSTEMTIME> ParseDateTime(std::string_view text) {
  text = TrimStart(text);
  // For a blank text npos + 1 wraps to 0, leaving an empty view that fails at the year.
  text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Each step removes what it read from the front of text, so the order of the conditions is the
  // order of the format. Single digits are accepted: "2024-5-7" is 7 May 2024 at midnight.
  bool parsed = TakeNumber(text, 4, year) && TakeChar(text, "-/") && TakeNumber(text, 2, month) &&
                TakeChar(text, "-/") && TakeNumber(text, 2, day);
  if (parsed && TakeChar(text, " T")) {
    // Seconds may be missing, but once their colon is there digits must follow: "10:30" passes and
    // "10:30:" does not.
    parsed = TakeNumber(text, 2, hour) && TakeChar(text, ":") && TakeNumber(text, 2, minute) &&
             (!TakeChar(text, ":") || TakeNumber(text, 2, second));
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // Any text left over refuses the value, and ok() refuses days the month does not have, such as
  // 2023-02-29. The weekday below needs a valid date, so it is computed after this check.
  if (!parsed || !text.empty() || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // c_encoding counts from Sunday as 0, the numbering SYSTEMTIME uses for its weekday.
  const weekday dayOfWeek{sys_days(date)};
  return SYSTEMTIME{static_cast<WORD>(year), static_cast<WORD>(month), static_cast<WORD>(dayOfWeek.c_encoding()),
                    static_cast<WORD>(day), static_cast<WORD>(hour), static_cast<WORD>(minute),
                    static_cast<WORD>(second), 0};
}

// The request's XML text: its bytes up to the first NUL, never beyond what was received.
std::string_view RequestXmlText(const CSvrRequest& request) {
  if (request.pXML == nullptr || request.nTotalLen <= 0) return {};
  return std::string_view(request.pXML, strnlen(request.pXML, static_cast<std::size_t>(request.nTotalLen)));
}

// Throws text when given; otherwise the selection just reports "not accepted".
int Refuse(const char* text) {
  if (text != nullptr) throw CDealError(text);
  return 0;
}

}  // namespace

// Parses the XML, then locates attached data, then reads the envelope. A request that fails one of
// the first two steps is answered here, and the 0 tells the caller that there is nothing left to
// process.
int CDealBase::LoadUserReq() {
  if (m_pXMLDoc == nullptr) throw std::invalid_argument("request without a document");
  if (!m_pXMLDoc->LoadXml(RequestXmlText(*m_pRequest))) {
    const CXmlDocument::ParseError& error = m_pXMLDoc->GetParseError();
    const std::string text = "解析用户请求失败！\n行: " + std::to_string(error.line) +
                             " 列: " + std::to_string(error.column) + " " + error.reason;
    ResponseDealReqFailed(m_pRequest, kFailureCode, text.c_str(), nullptr, 0, 1);
    return 0;
  }
  std::string errText;
  if (!PreParseUserReq(m_pRequest, errText)) {
    ResponseDealReqFailed(m_pRequest, kFailureCode, errText.c_str(), nullptr, 0, 1);
    return 0;
  }
  ReadEnvelopeFields();
  return 1;
}

void CDealBase::ReadEnvelopeFields() {
  // Both texts are null, so an absent element is no error and leaves its member as it was. Page
  // size and total are looked at only when the request has a page number.
  SelectSingleNode("Request/Business/CheckRight", m_bOnlyCheckRight, nullptr, nullptr);
  if (SelectSingleNode("Request/Business/Page/PageNo", m_nPageNo, nullptr, nullptr)) {
    SelectSingleNode("Request/Business/Page/PageSize", m_nPageSize, nullptr, nullptr);
    SelectSingleNode("Request/Business/Page/GetTotal", m_bGetTotal, nullptr, nullptr);
  }
}

int CDealBase::PreParseUserReq(CSvrRequest* request, std::string& errText) {
  try {
    const CXmlNode root = m_pXMLDoc->SelectSingleNode("Request");
    if (!root) {
      errText = "无法找到标志“Request”";
      return 0;
    }
    if (root.GetAttribute("incdata") != "true") return 1;
    const std::optional<std::string> offsetText = root.GetAttribute("contentoffset");
    if (!offsetText) {
      errText = "包含数据的XML请求必须指定数据偏移量！";
      return 0;
    }
    const int offset = LeadingInteger(*offsetText);
    // The offset counts from the start of the request. With a total length of 500, offset 420
    // leaves 80 data bytes, and 500 is allowed and leaves none. An offset text without a number
    // reads as 0 and is refused here.
    if (offset < 1 || offset > request->nTotalLen) {
      errText = "无效的数据偏移量！";
      return 0;
    }
    // The data pointer leads into the request's own buffer, so it is valid only as long as pXML
    // is.
    request->pData = request->pXML + offset;
    request->nDataLen = request->nTotalLen - offset;
    return 1;
  } catch (...) {
    errText = "发生未知错误！";
    return 0;
  }
}

// The basis of the other overloads. A null error text turns a missing or too long element into a
// return of 0 rather than a CDealError, while a null errEmpty lets an empty text pass as found.
// The limit counts bytes, and 0 means none. By the time the length is checked, out already holds
// the text.
int CDealBase::SelectSingleNode(const char* path, std::string& out, const char* errNotFound, const char* errEmpty,
                                int maxLen, const char* errTooLong) {
  const CXmlNode node = m_pXMLDoc->SelectSingleNode(path);
  if (!node) return Refuse(errNotFound);
  out = node.GetText();
  if (maxLen > 0 && out.size() > static_cast<std::size_t>(maxLen)) return Refuse(errTooLong);
  if (errEmpty != nullptr && out.empty()) throw CDealError(errEmpty);
  return 1;
}

// Reading into a local text first leaves out unchanged when the element is missing. A text without
// a number counts as found and gives 0.
int CDealBase::SelectSingleNode(const char* path, int& out, const char* errNotFound, const char* errEmpty) {
  std::string text;
  if (!SelectSingleNode(path, text, errNotFound, errEmpty, 0, nullptr)) return 0;
  out = LeadingInteger(text);
  return 1;
}

int CDealBase::SelectSingleNode(const char* path, double& out, const char* errNotFound, const char* errEmpty) {
  std::string text;
  if (!SelectSingleNode(path, text, errNotFound, errEmpty, 0, nullptr)) return 0;
  out = LeadingNumber(text);
  return 1;
}

int CDealBase::SelectSingleNode(const char* path, bool& out, const char* errNotFound, const char* errEmpty) {
  std::string text;
  if (!SelectSingleNode(path, text, errNotFound, errEmpty, 0, nullptr)) return 0;
  out = text == "Tr";
  return 1;
}

// An empty element is not refused by the text lookup but fails the date parsing, so it is reported
// with errBadDate. On any failure out keeps its old value.
int CDealBase::SelectSingleNode(const char* path, SYSTEMTIME& out, const char* errNotFound, const char* errBadDate) {
  std::string text;
  if (!SelectSingleNode(path, text, errNotFound, nullptr, 0, nullptr)) return 0;
  const std::optional<SYSTEMTIME> time = ParseDateTime(text);
  if (!time) return Refuse(errBadDate);
  out = *time;
  return 1;
}
