#include "ticklon/HttpPage.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TextHelpers.h"
#include "win/gbk.h"

namespace ticklon {
namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";
constexpr int kDefaultHttpPort = 80;
constexpr int kDefaultHttpsPort = 443;
constexpr int kMaxPort = 65535;
constexpr std::size_t kMaxPortDigits = 5;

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

bool StartsWithScheme(std::string_view address, std::string_view scheme) {
  return address.size() >= scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), address.begin(),
                    [](char expected, char c) { return expected == AsciiLower(c); });
}

bool IsHttpsAddress(std::string_view address) { return StartsWithScheme(address, kHttpsScheme); }

// The length of the address's "http://" or "https://".
std::size_t SchemeLength(std::string_view address) {
  return IsHttpsAddress(address) ? kHttpsScheme.size() : kHttpScheme.size();
}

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
  const std::size_t originEnd = std::min(address.find_first_of("/?", SchemeLength(address)), address.size());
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
  if (reference.starts_with("//")) return std::string(base.substr(0, SchemeLength(base) - 2)) + std::string(reference);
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

using Clock = std::chrono::steady_clock;

// Ends the client's request when the deadline passes or a stop is requested, whichever comes first; does
// nothing once it is destroyed (the request over).  Destroy it before the client.
class RequestGuard {
 public:
  RequestGuard(httplib::Client& client, Clock::time_point deadline, std::stop_token stop)
      : m_stopForward(stop, [this] { Wake(true); }),
        m_thread([this, &client, deadline] {
          std::unique_lock lock(m_mutex);
          if (!m_wake.wait_until(lock, deadline, [this] { return m_woken; })) m_deadlinePassed = true;
          if (m_deadlinePassed || m_cancelled) client.stop();
        }) {}
  ~RequestGuard() {
    Wake(false);
    m_thread.join();
  }
  RequestGuard(const RequestGuard&) = delete;
  RequestGuard& operator=(const RequestGuard&) = delete;

  // Why the request was ended, when it was.
  bool DeadlinePassed() {
    std::lock_guard lock(m_mutex);
    return m_deadlinePassed;
  }
  bool Cancelled() {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
  }

 private:
  void Wake(bool cancel) {
    std::lock_guard lock(m_mutex);
    m_cancelled = m_cancelled || cancel;
    m_woken = true;
    m_wake.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_woken = false;
  bool m_cancelled = false;
  bool m_deadlinePassed = false;
  std::stop_callback<std::function<void()>> m_stopForward;
  std::thread m_thread;
};

// What is left of the time until deadline (rounded up), at most limit and at least a millisecond.
std::chrono::milliseconds Within(std::chrono::milliseconds limit, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::clamp(left, std::chrono::milliseconds(1), std::max(limit, std::chrono::milliseconds(1)));
}

std::string OriginOf(const HttpTarget& target) {
  return std::string(target.secure ? "https://" : "http://") + target.host + ":" + std::to_string(target.port);
}

PageLoadError ErrorOf(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection: return PageLoadError::Refused;
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification: return PageLoadError::Untrusted;
    default: return PageLoadError::TimedOut;
  }
}

// One GET of target into page (status, content type, body, error) by the deadline; the Location of a
// redirect.
std::string GetOnce(const HttpTarget& target, const HttpLimits& limits, Clock::time_point deadline,
                    std::stop_token stop, HttpPage& page) {
  httplib::Client client(OriginOf(target));
  client.set_connection_timeout(Within(limits.connectTimeout, deadline));
  client.set_read_timeout(Within(limits.readTimeout, deadline));
  client.set_write_timeout(Within(limits.readTimeout, deadline));
  client.set_follow_location(false);
  if (target.secure) {
    client.enable_server_certificate_verification(true);
    if (!limits.caCertFile.empty()) client.set_ca_cert_path(limits.caCertFile);
  }
  page.body.clear();
  bool tooLarge = false;
  httplib::Result result = [&] {
    RequestGuard guard(client, deadline, stop);
    httplib::Result answer = client.Get(
        target.pathAndQuery, httplib::Headers{{"Accept", "text/html, */*"}},
        [](const httplib::Response&) { return true; },
        [&](const char* data, std::size_t length) {
          tooLarge = page.body.size() + length > limits.maxPageBytes;
          if (!tooLarge) page.body.append(data, length);
          return !tooLarge;
        });
    if (!answer && guard.Cancelled()) page.error = PageLoadError::Cancelled;
    if (!answer && guard.DeadlinePassed()) page.error = PageLoadError::DeadlinePassed;
    return answer;
  }();
  if (!result) {
    page.body.clear();
    if (tooLarge)
      page.error = PageLoadError::TooLarge;
    else if (page.error == PageLoadError::None)
      page.error = Clock::now() >= deadline ? PageLoadError::DeadlinePassed : ErrorOf(result.error());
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
    case PageLoadError::DeadlinePassed: return "deadline passed";
    case PageLoadError::LocalFromRemote: return "local file from a remote page";
    case PageLoadError::Untrusted: return "untrusted server";
  }
  return "unknown";
}

bool IsHttpAddress(std::string_view address) {
  return StartsWithScheme(address, kHttpScheme) || IsHttpsAddress(address);
}

bool IsWindowsPath(std::string_view address) {
  return address.size() >= 3 && IsAsciiLetter(address[0]) && address[1] == ':' &&
         (address[2] == '\\' || address[2] == '/');
}

std::optional<HttpTarget> HttpTargetOf(std::string_view address) {
  if (!IsHttpAddress(address)) return std::nullopt;
  const HttpParts parts = PartsOf(address);
  const bool secure = IsHttpsAddress(address);
  const std::string_view authority = parts.origin.substr(SchemeLength(address));
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || !std::ranges::all_of(host, IsHostChar)) return std::nullopt;
  HttpTarget target{std::string(host), secure ? kDefaultHttpsPort : kDefaultHttpPort, {}, secure};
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

HttpPage GetHttpPage(std::string_view address, const HttpLimits& limits, std::stop_token stop) {
  const Clock::time_point deadline = Clock::now() + limits.totalTimeout;
  HttpPage page;
  page.address = address;
  for (int redirects = 0;; ++redirects) {
    if (stop.stop_requested()) {
      page.error = PageLoadError::Cancelled;
      return page;
    }
    const std::optional<HttpTarget> target = HttpTargetOf(page.address);
    if (!target) {
      page.error = PageLoadError::BadAddress;
      return page;
    }
    const std::string location = GetOnce(*target, limits, deadline, stop, page);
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
