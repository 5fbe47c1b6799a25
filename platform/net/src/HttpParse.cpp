// The downloader's readers of URLs, response headers and dates, and the names it derives.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <optional>
#include <string>

#include "TextUtil.h"
#include "net/HttpDownload.h"
#include "win/clock.h"

using net_detail::EqualsIgnoreCase;
using net_detail::StartsWithIgnoreCase;
using net_detail::Trim;

namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr WORD kDefaultPort = 80;

// A whole decimal number, digits only, no larger than maximum.
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t maximum) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no leading blank or plus sign, and it fails on empty text and on a number
  // beyond 64 bits. The test of end turns down trailing characters, so "12a" gives nullopt and not
  // 12.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > maximum) return std::nullopt;
  return value;
}

std::optional<WORD> ParsePort(std::string_view text) {
  const auto port = ParseDecimal(text, 65535);
  // Port 0 is refused like anything above 65535, and what passes fits a WORD without loss.
  if (!port || *port == 0) return std::nullopt;
  return static_cast<WORD>(*port);
}

// The status code of "HTTP/1.1 200 OK": the three digits after the first space.
std::optional<int> ParseStatusLine(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto rest = line.substr(space + 1);
  // A line without a reason phrase works too: find gives npos and substr then takes all that is
  // left. A second blank before the code leaves an empty text, which ParseDecimal refuses.
  const auto code = ParseDecimal(rest.substr(0, rest.find(' ')), 999);
  if (!code || *code < 100) return std::nullopt;
  return static_cast<int>(*code);
}

// The value of the header field with the given name (any case), trimmed; nullopt when the field is missing.
std::optional<std::string_view> FindField(std::string_view fields, std::string_view name) {
  // The first field with the name wins, and a line without a colon is passed over. The result is a
  // view into fields, so it lives no longer than the caller's header text.
  while (!fields.empty()) {
    const auto end = fields.find("\r\n");
    const auto line = fields.substr(0, end);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoreCase(line.substr(0, colon), name)) {
      return Trim(line.substr(colon + 1));
    }
    // The last line may lack its line break. It has been looked at by now, and going on would add
    // 2 to npos, which wraps to 1.
    if (end == std::string_view::npos) break;
    fields.remove_prefix(end + 2);
  }
  return std::nullopt;
}

// The first byte of "bytes 500-999/1000".
std::optional<std::int64_t> ParseRangeStart(std::string_view contentRange) {
  constexpr std::string_view kUnit = "bytes";
  if (!StartsWithIgnoreCase(contentRange, kUnit)) return std::nullopt;
  const auto range = Trim(contentRange.substr(kUnit.size()));
  return ParseDecimal(range.substr(0, range.find('-')), INT64_MAX);
}

// Whether a location names its own scheme ("https://...") rather than a path.
bool HasScheme(std::string_view location) {
  const auto end = location.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  return std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// Two digits at text[pos], or nullopt.
std::optional<int> TwoDigits(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size()) return std::nullopt;
  const auto value = ParseDecimal(text.substr(pos, 2), 99);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

std::string_view SkipBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

int MonthNumber(std::string_view name) {
  constexpr std::string_view kMonths = "jan,feb,mar,apr,may,jun,jul,aug,sep,oct,nov,dec";
  std::string lower(name);
  for (char& c : lower) c = net_detail::AsciiLower(c);
  const auto found = lower.size() == 3 ? kMonths.find(lower) : std::string_view::npos;
  // Each name takes four places with its comma, so "mar", found at 8, gives 8 / 4 + 1 = 3. A name
  // that is not found counts as January.
  return found == std::string_view::npos ? 1 : static_cast<int>(found / 4 + 1);
}

// mktime carries a field that is out of range over into the next unit and does not fail: 31 April
// would become 1 May. So the fields have to be checked before it runs.
bool IsValidDate(const std::tm& fields) {
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = fields.tm_year + 1900;
  // Century years are leap years only when 400 divides them: 2000 is one, 2100 is not. The table
  // holds 29 for February, cut to 28 in other years.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = fields.tm_mon == 1 && !leap ? 28 : kDaysInMonth[fields.tm_mon];
  return year >= 1970 && fields.tm_mon >= 0 && fields.tm_mon < 12 && fields.tm_mday >= 1 && fields.tm_mday <= days &&
         fields.tm_hour < 24 && fields.tm_min < 60 && fields.tm_sec < 60;
}

}  // namespace

// Host, object and port are cleared first and filled only once the whole URL has passed, while
// m_strUrl keeps its old value on failure. The text must not be a view of m_strHost or
// m_strObject, because it is read after they are cleared.
bool CHttpDownload::ParseUrl(std::string_view url) {
  const auto trimmed = Trim(url);
  m_strHost.clear();
  m_strObject.clear();
  m_nPort = 0;
  // A line break in a URL would end the request line early and smuggle in header lines of its own.
  if (net_detail::HasControlCharacter(trimmed)) return false;
  const auto schemeEnd = trimmed.find("://");
  if (schemeEnd == std::string_view::npos || !EqualsIgnoreCase(trimmed.substr(0, schemeEnd + 3), kHttpScheme)) {
    return false;
  }
  const auto rest = trimmed.substr(schemeEnd + 3);
  const auto slash = rest.find('/');
  // The slash after the host is required: a URL that ends with the host name fails.
  if (slash == std::string_view::npos) return false;
  const auto authority = rest.substr(0, slash);
  const auto colon = authority.find(':');
  const auto host = authority.substr(0, colon);
  // "host:8080" gives 8080 and "host" gives 80, but "host:" fails, since a colon must be followed
  // by a port.
  const auto port =
      colon == std::string_view::npos ? std::optional<WORD>(kDefaultPort) : ParsePort(authority.substr(colon + 1));
  if (host.empty() || !port) return false;
  m_strHost = host;
  m_strObject = rest.substr(slash);
  m_nPort = *port;
  m_strUrl = trimmed;
  return true;
}

int CHttpDownload::ParseResponseHeader(std::string_view header) {
  // The resets come before the first return, so no value of an earlier response outlives a header
  // that can't be used. The modification time starts from the clock and keeps that value when the
  // date is missing or unreadable.
  m_nContentLength = 0;
  m_nStatus = 0;
  m_nLastModified = win::CurrentClock().TimeOfDay();
  m_nRangeStart.reset();
  const auto lineEnd = header.find("\r\n");
  if (lineEnd == std::string_view::npos) return kHeaderUnusable;
  const auto status = ParseStatusLine(Trim(header.substr(0, lineEnd)));
  if (!status) return kHeaderUnusable;
  m_nStatus = *status;
  const auto fields = header.substr(lineEnd + 2);

  if (m_nStatus >= 300 && m_nStatus < 400) {
    const auto location = FindField(fields, "location");
    if (!location || location->empty()) return kHeaderUnusable;
    // FollowLocation replaces m_strUrl when it succeeds, so the referring URL has to be saved
    // before the call.
    m_strReferer = m_strUrl;
    return FollowLocation(*location) ? kHeaderRedirect : kHeaderUnusable;
  }
  // The order of these two tests matters: with 500 and above gone, the second one catches just 400
  // to 499.
  if (m_nStatus >= 500) return kHeaderServerError;
  if (m_nStatus >= 400) return kHeaderUnusable;

  const auto contentLength = FindField(fields, "content-length");
  const auto length = contentLength ? ParseDecimal(*contentLength, INT64_MAX) : std::nullopt;
  // A length of zero is accepted, but a missing, malformed or overflowing one makes the header
  // unusable.
  if (!length) return kHeaderUnusable;
  m_nContentLength = *length;
  if (const auto lastModified = FindField(fields, "last-modified")) {
    if (const auto time = ParseHttpDate(*lastModified)) m_nLastModified = *time;
  }
  if (const auto contentRange = FindField(fields, "content-range")) m_nRangeStart = ParseRangeStart(*contentRange);
  return kHeaderContent;
}

// The location keeps its case: paths on the server may depend on it.
bool CHttpDownload::FollowLocation(std::string_view location) {
  // A location with another scheme, such as https, fails before ParseUrl runs and so leaves host,
  // object and port as they were.
  if (HasScheme(location)) return StartsWithIgnoreCase(location, kHttpScheme) && ParseUrl(location);

  std::string path(location);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string serverUrl = std::string(kHttpScheme) + m_strHost;
  if (m_nPort != kDefaultPort) serverUrl += ":" + std::to_string(m_nPort);
  if (path.starts_with('/')) return ParseUrl(serverUrl + path);

  // Relative to the current object's folder; each leading "../" climbs one folder more, never above the root.
  int levelsUp = 0;
  for (; path.starts_with("../"); ++levelsUp) path.erase(0, 3);
  std::string_view folder = m_strObject;
  // The first cut drops the file name and each further one a folder. With the object "/a/b/c.zip"
  // and the location "../d.zip" there are two cuts, "/a/b" and then "/a", which gives "/a/d.zip".
  // At the root the folder is empty and stays so.
  for (int cut = 0; cut <= levelsUp; ++cut) {
    const auto slash = folder.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
  }
  // The argument is complete before ParseUrl starts, so it doesn't matter that ParseUrl clears
  // m_strObject, of which folder is a view.
  return ParseUrl(serverUrl + std::string(folder) + "/" + path);
}

std::optional<std::int64_t> CHttpDownload::ParseHttpDate(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto date = SkipBlanks(text.substr(comma + 1));
  // "DD Mon YYYY HH:MM:SS ..."
  const auto day = TwoDigits(date, 0);
  // substr throws when it starts beyond the end, so the six characters of day and month must be
  // there before they are cut out.
  if (!day || date.size() < 6) return std::nullopt;
  const int month = MonthNumber(date.substr(3, 3));
  const auto yearAndTime = SkipBlanks(date.substr(6));
  const auto yearEnd = yearAndTime.find_first_of(" \t");
  std::optional<std::int64_t> year = 2000;
  std::string_view time;
  // If no blank follows the year, the time stays empty and TwoDigits finds no hour in it, so the
  // date is refused below.
  if (yearEnd != std::string_view::npos) {
    year = ParseDecimal(yearAndTime.substr(0, yearEnd), 9999);
    time = SkipBlanks(yearAndTime.substr(yearEnd));
  }
  const auto hour = TwoDigits(time, 0);
  const auto minute = TwoDigits(time, 3);
  const auto second = TwoDigits(time, 6);
  if (!year || !hour || !minute || !second) return std::nullopt;

  std::tm fields{};
  fields.tm_year = static_cast<int>(*year) - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = *day;
  fields.tm_hour = *hour;
  fields.tm_min = *minute;
  fields.tm_sec = *second;
  // A negative value leaves it to mktime to find out whether daylight saving time applies.
  fields.tm_isdst = -1;
  if (!IsValidDate(fields)) return std::nullopt;
  const std::time_t local = std::mktime(&fields);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  // The servers this was written for are taken to give their dates in the local time of UTC+8.
  constexpr std::int64_t kEightHours = 28800;
  return static_cast<std::int64_t>(local) + kEightHours;
}

std::string CHttpDownload::TemporaryFileName(std::string_view localFileName) {
  // The second byte of a GBK character can have the value of a backslash, so a plain byte search
  // could split the path inside a character.
  const auto separator = net_detail::FindLastGbkCharOf(localFileName, "\\/");
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const auto name = localFileName.substr(nameStart);
  const auto dot = net_detail::FindLastGbkCharOf(name, ".");
  // Only the name after the last separator is searched, so a dot in a folder name is no extension.
  // A dot at the very start is none either: "d/map.zip" becomes "d/map.dow", but ".cfg" becomes
  // ".cfg.dow".
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  std::string temporary(localFileName.substr(0, hasExtension ? nameStart + dot : localFileName.size()));
  temporary += ".dow";
  // Names that differ only in case are one file here, as on Windows.
  if (win::GbkEqualsIgnoreCase(temporary, localFileName)) temporary = std::string(localFileName) + ".dow";
  return temporary;
}

std::string Base64Encode(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((text.size() + 2) / 3 * 4);
  for (std::size_t pos = 0; pos < text.size(); pos += 3) {
    const std::size_t count = std::min<std::size_t>(3, text.size() - pos);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      // Missing bytes of the last group count as zero. The cast keeps bytes from 0x80 up from
      // being sign-extended over the bits already gathered.
      group = group << 8 | (i < count ? static_cast<unsigned char>(text[pos + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // A group of count bytes fills count + 1 letters and the rest is padding. The single byte
      // "A" makes the group 0x410000, whose first two six-bit parts are both 16, so the result is
      // "QQ==".
      encoded += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return encoded;
}
