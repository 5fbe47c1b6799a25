// The SOAP 1.1 request of one web-service operation (document style, literal encoding).
//
// The body is UTF-8 without an XML declaration:
//   <soap:Envelope xmlns:soap=... xmlns:xsi=... xmlns:xsd=... xmlns:soapenc=...><soap:Body>
//   <Operation xmlns="service namespace"><Input1>...</Input1>...</Operation></soap:Body></soap:Envelope>
// with one child per input, in the operation's order.  A null string is <Name xsi:nil="1"/>; an empty one
// <Name></Name>; booleans are "true"/"false"; integers decimal; byte blocks standard base64.  A string XML
// cannot carry (zylxml::IsXmlText: a control character other than tab, line feed and carriage return, or no
// valid UTF-8) leaves the request without an envelope, so that nothing malformed is ever sent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

// A string parameter or result in UTF-8; nullopt is the null string (nil on the wire).
using SoapString = std::optional<std::string>;

class SoapRequest {
 public:
  explicit SoapRequest(std::string operation) : m_operation(std::move(operation)) {}

  SoapRequest& String(std::string_view name, const SoapString& value);
  SoapRequest& Int(std::string_view name, std::int32_t value);
  SoapRequest& Long(std::string_view name, std::int64_t value);
  SoapRequest& Boolean(std::string_view name, bool value);
  SoapRequest& Base64Binary(std::string_view name, std::span<const BYTE> bytes);

  const std::string& Operation() const { return m_operation; }
  // nullopt when an input holds text XML cannot carry.
  std::optional<std::string> Envelope(std::string_view serviceNamespace) const;

 private:
  SoapRequest& Element(std::string_view name, std::string_view text);

  std::string m_operation;
  std::string m_inputs;
  bool m_hasTextXmlCannotCarry = false;
};
