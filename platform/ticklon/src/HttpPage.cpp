#include "ticklon/HttpPage.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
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

// An answer's header (status line, fields, the empty line that ends it, of every answer to the GET) is no
// longer than this, nor has more lines: a server that never ends its header ends the load (TooLarge).  The
// transfer library itself holds one line of at most CURL_MAX_HTTP_HEADER bytes until it ends.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxHeaderLines = 256;
// The longest wait for the transfer's sockets between checks; a stop wakes the wait at once.
constexpr std::chrono::milliseconds kPoll{1000};

// The transfer library's process-wide set-up, done once before the first transfer.
bool TransfersReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// What one GET received, kept within the limits.
struct Reception {
  std::size_t maxBody = 0;
  std::string body;
  std::size_t headerBytes = 0;
  std::size_t headerLines = 0;
  bool tooLarge = false;
};

std::size_t ReceiveHeaderLine(char*, std::size_t size, std::size_t count, void* reception) {
  auto& received = *static_cast<Reception*>(reception);
  const std::size_t length = size * count;
  received.headerBytes += length;
  received.tooLarge = received.headerBytes > kMaxHeaderBytes || ++received.headerLines > kMaxHeaderLines;
  return received.tooLarge ? 0 : length;
}

std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* reception) {
  auto& received = *static_cast<Reception*>(reception);
  const std::size_t length = size * count;
  received.tooLarge = received.body.size() + length > received.maxBody;
  if (received.tooLarge) return 0;
  received.body.append(data, length);
  return length;
}

// What is left of the time until deadline (rounded up), at most limit and at least a millisecond.
std::chrono::milliseconds Within(std::chrono::milliseconds limit, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::clamp(left, std::chrono::milliseconds(1), std::max(limit, std::chrono::milliseconds(1)));
}

std::string UrlOf(const HttpTarget& target) {
  return std::string(target.secure ? "https://" : "http://") + target.host + ":" + std::to_string(target.port) +
         target.pathAndQuery;
}

PageLoadError ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return PageLoadError::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST: return PageLoadError::Refused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR: return PageLoadError::Untrusted;
    case CURLE_FILESIZE_EXCEEDED:
    // How the transfer library of this system reports a header line longer than CURL_MAX_HTTP_HEADER (later
    // versions say CURLE_TOO_LARGE).
    case CURLE_OUT_OF_MEMORY: return PageLoadError::TooLarge;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return PageLoadError::Broken;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    // How the transfer library reports an answer without a status line (taken for HTTP/0.9) or with one of an
    // unknown version: the address always asks for http or https.
    case CURLE_UNSUPPORTED_PROTOCOL: return PageLoadError::Malformed;
    case CURLE_URL_MALFORMAT: return PageLoadError::BadAddress;
    default: return PageLoadError::TransferFailed;
  }
}

// A read waits at most readTimeout: the transfer library ends a transfer that received nothing for whole
// seconds, so the time-out is rounded up to them.
long ReadTimeoutSeconds(std::chrono::milliseconds readTimeout) {
  return static_cast<long>(std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::seconds>(readTimeout).count()));
}

void SetUp(CURL* easy, const std::string& url, const HttpLimits& limits, Clock::time_point deadline,
           const curl_slist* headers, Reception& reception) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer that ends during a host lookup leaves the lookup to end by itself (at the system resolver's
  // time-out) rather than waiting for it, so a stop or the deadline ends the load at once.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Within(limits.connectTimeout, deadline).count()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, ReadTimeoutSeconds(limits.readTimeout));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxPageBytes));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caCertFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, limits.caCertFile.c_str());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reception);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reception);
}

// How a transfer ended.
enum class Ending { Done, Stopped, DeadlinePassed };

// Runs the transfer until it is done (its result in code), a stop is requested or the deadline passes.
Ending Perform(CURLM* multi, CURL* easy, std::stop_token stop, Clock::time_point deadline, CURLcode& code) {
  const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
  curl_multi_add_handle(multi, easy);
  Ending ending = Ending::Done;
  code = CURLE_FAILED_INIT;  // what a transfer the library could not run ends with
  for (int running = 1; running > 0;) {
    if (stop.stop_requested()) {
      ending = Ending::Stopped;
      break;
    }
    if (Clock::now() >= deadline) {
      ending = Ending::DeadlinePassed;
      break;
    }
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int messages = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &messages))
      if (message->msg == CURLMSG_DONE) code = message->data.result;
    if (running > 0) curl_multi_poll(multi, nullptr, 0, static_cast<int>(Within(kPoll, deadline).count()), nullptr);
  }
  curl_multi_remove_handle(multi, easy);
  return ending;
}

// The value of the last answer's header field name; empty when it has none.
std::string HeaderValue(CURL* easy, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
  return header->value;
}

// One GET of target into page (status, content type, body, error) by the deadline; the Location of a
// redirect.
std::string GetOnce(const HttpTarget& target, const HttpLimits& limits, Clock::time_point deadline,
                    std::stop_token stop, HttpPage& page) {
  page.body.clear();
  const EasyHandle easy(TransfersReady() ? curl_easy_init() : nullptr, curl_easy_cleanup);
  const MultiHandle multi(easy ? curl_multi_init() : nullptr, curl_multi_cleanup);
  const HeaderList headers(curl_slist_append(nullptr, "Accept: text/html, */*"), curl_slist_free_all);
  if (!easy || !multi || !headers) {
    page.error = PageLoadError::TransferFailed;
    return {};
  }
  Reception reception;
  reception.maxBody = limits.maxPageBytes;
  const std::string url = UrlOf(target);
  SetUp(easy.get(), url, limits, deadline, headers.get(), reception);
  CURLcode code = CURLE_OK;
  const Ending ending = Perform(multi.get(), easy.get(), stop, deadline, code);
  if (ending == Ending::Stopped) {
    page.error = PageLoadError::Cancelled;
  } else if (ending == Ending::DeadlinePassed) {
    page.error = PageLoadError::DeadlinePassed;
  } else if (reception.tooLarge) {
    page.error = PageLoadError::TooLarge;
  } else if (code != CURLE_OK) {
    page.error = ErrorOf(code);
  }
  if (page.error != PageLoadError::None) return {};
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  page.status = static_cast<int>(status);
  page.body = std::move(reception.body);
  page.contentType = HeaderValue(easy.get(), "Content-Type");
  return HeaderValue(easy.get(), "Location");
}

}  // namespace

const char* PageLoadErrorName(PageLoadError error) {
  switch (error) {
    case PageLoadError::None: return "none";
    case PageLoadError::Cancelled: return "cancelled";
    case PageLoadError::BadAddress: return "bad address";
    case PageLoadError::Refused: return "refused";
    case PageLoadError::TimedOut: return "timed out";
    case PageLoadError::Broken: return "connection broken";
    case PageLoadError::Malformed: return "malformed answer";
    case PageLoadError::TransferFailed: return "transfer failed";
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
