// The endpoint of a web service: the address a plug-in registered, taken apart for the HTTP request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

struct SoapEndpoint {
  std::string host;
  WORD port = 80;
  std::string path = "/";  // with the query, when the address has one
};

// "http://host[:port][/path]", the scheme in any case and spaces around the address ignored.  nullopt for
// anything else: another scheme, no host, a port outside 1..65535, or a space or control character anywhere,
// which could not travel in a request line.
std::optional<SoapEndpoint> ParseSoapEndpoint(std::string_view address);

// The value of the Host header: the host, with ":port" when the port is not 80.
std::string HostHeaderValue(const SoapEndpoint& endpoint);
