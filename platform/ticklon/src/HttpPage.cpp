#include "ticklon/HttpPage.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "win/gbk.h"

namespace ticklon {
namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr int kDefaultHttpPort = 80;
constexpr int kMaxPort = 65535;
constexpr std::size_t kMaxPortDigits = 5;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHostChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '-'; }

// A reference that names its own scheme ("http:", "res:", "javascript:").  A single letter before the colon
// is a drive, not a scheme.
bool HasScheme(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(reference[0])) return false;
  const auto isSchemeChar = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; };
  return std::all_of(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar);
}

std::string_view WithoutFragment(std::string_view address) { return address.substr(0, address.find('#')); }

// Bytes that may not stand in a request line are sent as %XX of the byte.
bool NeedsPercentEncoding(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>';
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    if (!NeedsPercentEncoding(c)) {
      encoded += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0xF];
  }
  return encoded;
}

std::optional<int> PortOf(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxPortDigits || !std::ranges::all_of(digits, IsDigit)) return std::nullopt;
  int port = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (port < 1 || port > kMaxPort) return std::nullopt;
  return port;
}

// An http address in its parts: "http://host:port" (as written), the path and the query with its '?'.
struct HttpParts {
  std::string_view origin;
  std::string_view path;
  std::string_view query;
};

HttpParts PartsOf(std::string_view address) {
  address = WithoutFragment(address);
  const std::size_t originEnd = std::min(address.find_first_of("/?", kHttpScheme.size()), address.size());
  const std::string_view rest = address.substr(originEnd);
  const std::size_t queryStart = std::min(rest.find('?'), rest.size());
  return {address.substr(0, originEnd), rest.substr(0, queryStart), rest.substr(queryStart)};
}

// The path with its "." and ".." segments resolved; ".." never climbs above the root.  path starts with '/'.
std::string WithoutDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  bool endsInFolder = false;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    endsInFolder = last && (segment == "." || segment == "..");
    start = end + 1;
  }
  std::string resolved;
  for (const std::string_view segment : kept) {
    resolved += '/';
    resolved += segment;
  }
  if (resolved.empty() || endsInFolder) resolved += '/';
  return resolved;
}

std::string ResolveAgainstHttp(std::string_view base, std::string_view reference) {
  const HttpParts parts = PartsOf(base);
  const std::string origin(parts.origin);
  if (reference.empty()) return origin + std::string(parts.path) + std::string(parts.query);
  if (reference.starts_with("//")) return std::string(base.substr(0, kHttpScheme.size() - 2)) + std::string(reference);
  if (reference.front() == '?') return origin + std::string(parts.path) + std::string(reference);
  if (reference.front() == '#')
    return origin + std::string(parts.path) + std::string(parts.query) + std::string(reference);
  const std::size_t pathEnd = std::min(reference.find_first_of("?#"), reference.size());
  const std::string_view referencePath = reference.substr(0, pathEnd);
  const std::string_view referenceRest = reference.substr(pathEnd);
  std::string path;
  if (referencePath.starts_with('/')) {
    path = referencePath;
  } else {
    const std::size_t folderEnd = parts.path.rfind('/');
    path = folderEnd == std::string_view::npos ? "/" : std::string(parts.path.substr(0, folderEnd + 1));
    path += referencePath;
  }
  return origin + WithoutDotSegments(path) + std::string(referenceRest);
}

// The path's folder with its last separator, found by characters: a GBK second byte may equal '\\'.
std::string_view FolderOfWindowsPath(std::string_view path) {
  std::size_t folderEnd = 0;
  for (std::size_t at = 0; at < path.size(); at += win::GbkCharLength(path, at)) {
    if (path[at] == '\\' || path[at] == '/') folderEnd = at + 1;
  }
  return path.substr(0, folderEnd);
}

std::string ResolveAgainstWindowsPath(std::string_view base, std::string_view reference) {
  return std::string(FolderOfWindowsPath(base)) + std::string(reference);
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// One GET of target into page (status, content type, body, error); the Location of a redirect.
std::string GetOnce(const HttpTarget& target, const HttpLimits& limits, HttpPage& page) {
  httplib::Client client(target.host, target.port);
  client.set_connection_timeout(limits.connectTimeout);
  client.set_read_timeout(limits.readTimeout);
  client.set_write_timeout(limits.readTimeout);
  client.set_follow_location(false);
  page.body.clear();
  bool tooLarge = false;
  const httplib::Result result = client.Get(
      target.pathAndQuery, httplib::Headers{{"Accept", "text/html, */*"}},
      [](const httplib::Response&) { return true; },
      [&](const char* data, std::size_t length) {
        tooLarge = page.body.size() + length > limits.maxPageBytes;
        if (!tooLarge) page.body.append(data, length);
        return !tooLarge;
      });
  if (!result) {
    page.body.clear();
    if (tooLarge)
      page.error = PageLoadError::TooLarge;
    else
      page.error = result.error() == httplib::Error::Connection ? PageLoadError::Refused : PageLoadError::TimedOut;
    return {};
  }
  page.status = result->status;
  page.contentType = result->get_header_value("Content-Type");
  return result->get_header_value("Location");
}

}  // namespace

const char* PageLoadErrorName(PageLoadError error) {
  switch (error) {
    case PageLoadError::None: return "none";
    case PageLoadError::Cancelled: return "cancelled";
    case PageLoadError::BadAddress: return "bad address";
    case PageLoadError::Refused: return "refused";
    case PageLoadError::TimedOut: return "timed out";
    case PageLoadError::HttpStatus: return "http status";
    case PageLoadError::TooLarge: return "too large";
    case PageLoadError::TooManyRedirects: return "too many redirects";
    case PageLoadError::Unreadable: return "unreadable";
  }
  return "unknown";
}

bool IsHttpAddress(std::string_view address) {
  return address.size() >= kHttpScheme.size() &&
         std::equal(kHttpScheme.begin(), kHttpScheme.end(), address.begin(),
                    [](char scheme, char c) { return scheme == LowerAscii(c); });
}

bool IsWindowsPath(std::string_view address) {
  return address.size() >= 3 && IsAsciiLetter(address[0]) && address[1] == ':' &&
         (address[2] == '\\' || address[2] == '/');
}

std::optional<HttpTarget> HttpTargetOf(std::string_view address) {
  if (!IsHttpAddress(address)) return std::nullopt;
  const HttpParts parts = PartsOf(address);
  const std::string_view authority = parts.origin.substr(kHttpScheme.size());
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || !std::ranges::all_of(host, IsHostChar)) return std::nullopt;
  HttpTarget target{std::string(host), kDefaultHttpPort, {}};
  if (colon != std::string_view::npos) {
    const std::optional<int> port = PortOf(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    target.port = *port;
  }
  const std::string path = parts.path.empty() ? "/" : std::string(parts.path);
  target.pathAndQuery = PercentEncoded(path + std::string(parts.query));
  return target;
}

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  if (HasScheme(reference) || IsWindowsPath(reference)) return std::string(reference);
  if (IsHttpAddress(base)) return ResolveAgainstHttp(base, reference);
  if (IsWindowsPath(base)) return ResolveAgainstWindowsPath(base, reference);
  return std::string(reference);
}

HttpPage GetHttpPage(std::string_view address, const HttpLimits& limits) {
  HttpPage page;
  page.address = address;
  for (int redirects = 0;; ++redirects) {
    const std::optional<HttpTarget> target = HttpTargetOf(page.address);
    if (!target) {
      page.error = PageLoadError::BadAddress;
      return page;
    }
    const std::string location = GetOnce(*target, limits, page);
    if (page.error != PageLoadError::None) return page;
    if (!IsRedirect(page.status) || location.empty()) {
      if (!IsSuccess(page.status)) page.error = PageLoadError::HttpStatus;
      return page;
    }
    if (redirects == limits.maxRedirects) {
      page.error = PageLoadError::TooManyRedirects;
      return page;
    }
    page.address = ResolveAddress(page.address, location);
  }
}

}  // namespace ticklon
