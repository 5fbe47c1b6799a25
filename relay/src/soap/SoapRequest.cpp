/*
 * Collects the inputs of one operation as XML text and wraps them in a SOAP envelope. Each adder
 * appends to m_inputs and returns the request for chaining, so the order of the calls is the order
 * on the wire. Text that XML cannot carry is only noted while adding; Envelope then refuses the
 * whole request.
 */
#include "soap/SoapRequest.h"

#include "net/HttpDownload.h"
#include "zylxml/XmlText.h"

namespace {

// The xsi prefix declared here is the one String uses for nil, so the two must agree.
constexpr std::string_view kEnvelopeStart =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body>";
constexpr std::string_view kEnvelopeEnd = "</soap:Body></soap:Envelope>";

}  // namespace

// Writes name and text as they are: callers must pass text that is already escaped.
SoapRequest& SoapRequest::Element(std::string_view name, std::string_view text) {
  m_inputs.append("<").append(name).append(">").append(text).append("</").append(name).append(">");
  return *this;
}

SoapRequest& SoapRequest::String(std::string_view name, const SoapString& value) {
  if (!value) {
    m_inputs.append("<").append(name).append(" xsi:nil=\"1\"/>");
    return *this;
  }
  // The flag is never reset, so one bad string spoils the request whatever is added after it.
  if (!zylxml::IsXmlText(*value)) m_hasTextXmlCannotCarry = true;
  return Element(name, zylxml::EscapeXmlText(*value));
}

SoapRequest& SoapRequest::Int(std::string_view name, std::int32_t value) {
  return Element(name, std::to_string(value));
}

SoapRequest& SoapRequest::Long(std::string_view name, std::int64_t value) {
  return Element(name, std::to_string(value));
}

SoapRequest& SoapRequest::Boolean(std::string_view name, bool value) { return Element(name, value ? "true" : "false"); }

SoapRequest& SoapRequest::Base64Binary(std::string_view name, std::span<const BYTE> bytes) {
  return Element(name, Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// Changes nothing in the request, so it can be called again with the same outcome.
std::optional<std::string> SoapRequest::Envelope(std::string_view serviceNamespace) const {
  if (m_hasTextXmlCannotCarry) return std::nullopt;
  std::string envelope(kEnvelopeStart);
  // The default namespace set here also covers the input elements, which carry no prefix.
  envelope.append("<").append(m_operation).append(" xmlns=\"").append(zylxml::EscapeXmlText(serviceNamespace)).append("\">");
  envelope.append(m_inputs);
  envelope.append("</").append(m_operation).append(">").append(kEnvelopeEnd);
  return envelope;
}
