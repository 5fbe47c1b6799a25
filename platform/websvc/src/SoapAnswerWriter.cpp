/*
 * Builds the XML text of SOAP 1.1 answers by appending strings: one shared envelope start and end
 * wrap either an operation's outputs or a server fault. Output values and fault strings are
 * escaped here, while operation and output names go in as they are, so a caller must pass valid
 * element names.
 */
#include "websvc/SoapAnswerWriter.h"

#include "zylxml/XmlText.h"

namespace zylwebsvc {
namespace {

constexpr std::string_view kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope"
    " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>";
constexpr std::string_view kEnvelopeEnd = "</soap:Body></soap:Envelope>";

}  // namespace

std::string AnswerBody(std::string_view operation, const std::vector<SoapOutput>& outputs) {
  std::string body(kEnvelopeStart);
  body.append("<").append(operation).append("Response xmlns=\"http://tempuri.org/\">");
  for (const auto& [name, value] : outputs) {
    if (value) {
      body.append("<").append(name).append(">").append(zylxml::EscapeXmlText(*value)).append("</").append(name).append(">");
    } else {
      // An output without a value keeps its element, marked nil, so a reader can tell it from an
      // empty string.
      body.append("<").append(name).append(" xsi:nil=\"true\"/>");
    }
  }
  return body.append("</").append(operation).append("Response>").append(kEnvelopeEnd);
}

std::string FaultBody(std::string_view faultString) {
  std::string body(kEnvelopeStart);
  body.append("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>")
      .append(zylxml::EscapeXmlText(faultString))
      .append("</faultstring></soap:Fault>");
  return body.append(kEnvelopeEnd);
}

}  // namespace zylwebsvc
