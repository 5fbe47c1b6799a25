// The client side of one web service: the base of the four service classes.
//
// An object serves one call: the handler makes it, sets the endpoint to the address registered for the
// service, calls one operation and reads its outputs.  A call sends
//   POST <path> HTTP/1.1
//   Host: <host>[:<port> when not 80]
//   Content-Type: text/xml; charset=utf-8
//   Content-Length: <bytes of the body>
//   SOAPAction: "<service namespace><operation>"
//   Accept: text/xml
//   Connection: close
// and the envelope of SoapRequest, on a connection of its own.  Status 200: the outputs are read from the
// answer; 202: success without outputs; anything else (a SOAP fault comes with 500), a transport failure or
// an unusable answer: a failure code, the outputs left as they were.  A request with text XML cannot carry
// is not sent at all (kSoapTextXmlCannotCarry).
//
// A failed call either never reached the service whole (no address, the lookup, the connect or the send
// failed), or was refused by it (a status other than 200 and 202), or its fate is unknown: the request went
// out whole and no usable answer came back (the time-out ran out while waiting, the connection broke, the
// answer was no HTTP or not the operation's answer, a gateway before the service answered 502 or 504).  The service may have carried such a call out, so a
// call that changes something is never repeated for it unasked (FateUnknown).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "soap/SoapCode.h"
#include "soap/SoapEndpoint.h"
#include "soap/SoapRequest.h"
#include "win/types.h"

struct SoapSettings {
  DWORD timeoutMs = 10000;                               // one exchange: connect, send and receive
  std::string serviceNamespace = "http://tempuri.org/";  // shared by the four services
  std::size_t maxAnswerBytes = 8u * 1024 * 1024;
};

class CSoapProxy {
 public:
  explicit CSoapProxy(SoapSettings settings) : m_settings(std::move(settings)) {}

  // Replaces the endpoint; an empty or unusable address leaves the client without one, so calls fail with
  // kSoapNoEndpoint.
  void SetUrl(std::string_view address) { m_endpoint = ParseSoapEndpoint(address); }

  // After a failed call: whether it went out whole and got no usable answer, so the service may have done it.
  bool FateUnknown() const { return m_bFateUnknown; }

 protected:
  // Where an output goes: a string (nullopt when absent or nil), a boolean ("true" or "1"), an int.
  using OutputTarget = std::variant<SoapString*, bool*, std::int32_t*>;
  using Output = std::pair<std::string_view, OutputTarget>;

  SoapCode Call(const SoapRequest& request, std::initializer_list<Output> outputs) const;

 private:
  std::string HttpRequest(const SoapRequest& request, const std::string& body) const;

  SoapSettings m_settings;
  std::optional<SoapEndpoint> m_endpoint;
  mutable bool m_bFateUnknown = false;  // of the last call
};
