// Pages fetched by an HTTP GET for the page control, and the addresses it reads.
//
// Only "http://host[:port]/path?query" and "https://host[:port]/path?query" are fetched: the host is a name or
// an IPv4 address of letters, digits, '.' and '-' (an address with user information, brackets or other bytes
// there is refused), the port 1 to 65535 (80, or 443 for https, by default).  The fragment ("#...") is never
// sent.  Bytes of the path and query that may not travel in a request line (controls, blanks, '"', '<', '>',
// bytes from 0x7F on) are percent-encoded as they are, so a GBK query stays GBK.  An https page is fetched
// only from a server whose certificate chains to a trusted authority (the system's, or caCertFile's) and
// names the host.
//
// A GET waits at most the connect time-out for the connection and the read time-out for each read, and the
// whole load, redirects included, ends at totalTimeout (DeadlinePassed) however the server paces its bytes.
// A redirect (301, 302, 303, 307, 308 with a Location) is followed to another http(s) address up to
// maxRedirects times; any other status but 2xx is a failure.  An answer whose body is past maxPageBytes, or
// whose header is past 64 KiB or 256 lines, is dropped (TooLarge).  The read time-out counts in whole seconds
// (rounded up).
//
// Blocks the calling thread for the time of the GET, at most about totalTimeout; any thread may call it.  A
// stop requested through the token ends the GET at once (Cancelled).  Neither a stop nor the deadline waits for
// a host lookup under way: the system resolver's lookup is left to end by itself on the transfer library's
// thread, which then frees what it holds.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace ticklon {

// Why a page could not be shown.
enum class PageLoadError {
  None,
  Cancelled,         // the navigation hook said no
  BadAddress,        // an address that can't be loaded: unknown scheme, malformed, relative without a base
  Refused,           // no connection could be made (refused, unknown host)
  TimedOut,          // no connection, or no complete answer, within the time-outs
  Broken,            // the connection ended or failed before the answer was whole
  Malformed,         // the server's answer is no HTTP answer
  TransferFailed,    // the load could not be run here (the transfer library failed)
  DeadlinePassed,    // the whole load took longer than totalTimeout
  HttpStatus,        // the server answered a status other than 2xx (the status is kept)
  TooLarge,          // the page is larger than maxPageBytes
  TooManyRedirects,  // redirected more than maxRedirects times
  Unreadable,        // a local file that can't be read, or a module page that doesn't exist
  LocalFromRemote,   // a local file named by a page that came over the network
  Untrusted,         // an https server whose certificate can't be trusted
};

// Text of an error for logs and test messages ("refused", "http status", ...).
const char* PageLoadErrorName(PageLoadError error);

struct HttpLimits {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds readTimeout{10000};
  std::chrono::milliseconds totalTimeout{30000};
  int maxRedirects = 5;
  std::size_t maxPageBytes = std::size_t{8} << 20;
  // The authorities an https server's certificate must chain to (a PEM file); empty: the system's.
  std::string caCertFile;
};

// Where a GET goes: host, port and the request target ("/path?query", encoded as the header comment says).
struct HttpTarget {
  std::string host;
  int port = 80;
  std::string pathAndQuery;
  bool secure = false;  // https
};

struct HttpPage {
  PageLoadError error = PageLoadError::None;
  int status = 0;           // the last HTTP status answered; 0 when none came
  std::string address;      // the address the page came from, after redirects
  std::string contentType;  // the answer's Content-Type
  std::string body;         // the page's bytes as sent (see ticklon/PageText.h for its text)
};

// Whether address starts with "http://" or "https://" (scheme in any case).
bool IsHttpAddress(std::string_view address);
// Whether address is a Windows path with its drive: "C:\..." or "C:/...".
bool IsWindowsPath(std::string_view address);
// The target of an http address; nothing when it is no http address or is malformed.
std::optional<HttpTarget> HttpTargetOf(std::string_view address);

// The address reference names when found on the page at base, as a browser resolves it: a reference with a
// scheme stands alone; against an http(s) base, "//host/..." keeps the scheme, "/path" the host, "?query" the
// path, and anything else replaces the base's last path segment, with "." and ".." segments resolved (never
// above the root); against a Windows path ("C:\dir\page.htm") a reference replaces the file name.  With an
// empty or other base the reference comes back as it is.  A fragment of the base is dropped.
std::string ResolveAddress(std::string_view base, std::string_view reference);

// Fetches the page at an http address (see the header comment).
HttpPage GetHttpPage(std::string_view address, const HttpLimits& limits, std::stop_token stop = {});

}  // namespace ticklon
