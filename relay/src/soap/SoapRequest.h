// The SOAP 1.1 request of one web-service operation (document style, literal encoding).
//
// The body is UTF-8 without an XML declaration:
//   <soap:Envelope xmlns:soap=... xmlns:xsi=... xmlns:xsd=... xmlns:soapenc=...><soap:Body>
//   <Operation xmlns="service namespace"><Input1>...</Input1>...</Operation></soap:Body></soap:Envelope>
// with one child per input, in the operation's order.  A null string is <Name xsi:nil="1"/>; an empty one
// <Name></Name>; booleans are "true"/"false"; integers decimal; byte blocks standard base64.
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
  std::string Envelope(std::string_view serviceNamespace) const;

 private:
  SoapRequest& Element(std::string_view name, std::string_view text);

  std::string m_operation;
  std::string m_inputs;
};

// Text escaped for element content or a double-quoted attribute: & < > " and carriage returns (which a
// parser would otherwise fold into line feeds).
std::string XmlEscape(std::string_view text);
