/*
 * Splits a registered address into host, port and path, and builds the Host header from the parts.
 * The address is trimmed and checked as a whole first, then cut at the path, and the part before
 * it is cut at the colon. One bad part rejects the whole address.
 */
#include "soap/SoapEndpoint.h"

#include <algorithm>
#include <charconv>

#include "win/gbk.h"

namespace {

constexpr std::string_view kScheme = "http://";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Bytes are compared as unsigned, since a signed char would make those from 0x80 up negative and
// count them as controls.
bool HasSpaceOrControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

std::optional<WORD> ParsePort(std::string_view digits) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check refuses trailing text such as "80a"; an empty port, as in "h:", already fails in
  // from_chars.
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<WORD>(value);
}

}  // namespace

std::optional<SoapEndpoint> ParseSoapEndpoint(std::string_view address) {
  address = Trimmed(address);
  if (address.size() < kScheme.size() || !win::GbkEqualsIgnoreCase(address.substr(0, kScheme.size()), kScheme) ||
      HasSpaceOrControl(address)) {
    return std::nullopt;
  }
  const std::string_view rest = address.substr(kScheme.size());
  // A query may follow the host directly: "h:8080?x=1" after the scheme gives host h, port 8080
  // and path "/?x=1".
  const auto pathStart = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, pathStart);
  SoapEndpoint endpoint;
  const auto colon = authority.rfind(':');
  // Without a colon the position is npos, and substr takes the whole authority.
  endpoint.host = authority.substr(0, colon);
  if (colon != std::string_view::npos) {
    const auto port = ParsePort(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    endpoint.port = *port;
  }
  // User information before the host is not supported, so an @ rejects the address.
  if (endpoint.host.empty() || endpoint.host.find('@') != std::string::npos) return std::nullopt;
  if (pathStart != std::string_view::npos) {
    endpoint.path = rest.substr(pathStart);
    if (endpoint.path.front() == '?') endpoint.path.insert(0, "/");
  }
  return endpoint;
}

std::string HostHeaderValue(const SoapEndpoint& endpoint) {
  return endpoint.port == 80 ? endpoint.host : endpoint.host + ":" + std::to_string(endpoint.port);
}
