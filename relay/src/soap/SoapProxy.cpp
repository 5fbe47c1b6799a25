/*
 * Carries out one web-service call: builds the envelope, posts it over HTTP, sorts the outcome
 * into a result code and stores the outputs. Each way out of Call also settles m_bFateUnknown,
 * which tells the caller whether the service may have acted although the call failed. Outputs are
 * stored only after the whole answer has been read, so a failed call leaves them untouched.
 */
#include "soap/SoapProxy.h"

#include <charconv>

#include "RelayLog.h"
#include "soap/HttpExchange.h"
#include "soap/SoapAnswer.h"
#include "win/gbk.h"

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusAccepted = 202;
// A gateway before the service that got no usable answer from it: the service may have had the request.
constexpr int kStatusBadGateway = 502;
constexpr int kStatusGatewayTimeout = 504;

void Store(const SoapString& value, SoapString* target) { *target = value; }

// A nil value leaves the target alone; text other than "true" and "1" stores false.
void Store(const SoapString& value, bool* target) {
  if (value) *target = *value == "true" || *value == "1";
}

// Nil, text from_chars cannot read and a number beyond 32 bits all leave the target as it was.
void Store(const SoapString& value, std::int32_t* target) {
  if (!value) return;
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (error == std::errc()) *target = number;
}

}  // namespace

// Dereferences m_endpoint, so Call checks it first. Content-Length counts the bytes of the UTF-8
// body, not its characters.
std::string CSoapProxy::HttpRequest(const SoapRequest& request, const std::string& body) const {
  std::string text = "POST " + m_endpoint->path + " HTTP/1.1\r\n";
  text += "Host: " + HostHeaderValue(*m_endpoint) + "\r\n";
  text += "Content-Type: text/xml; charset=utf-8\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "SOAPAction: \"" + m_settings.serviceNamespace + request.Operation() + "\"\r\n";
  text += "Accept: text/xml\r\n";
  text += "Connection: close\r\n\r\n";
  return text + body;
}

SoapCode CSoapProxy::Call(const SoapRequest& request, std::initializer_list<Output> outputs) const {
  // Cleared first, so the early returns below, where nothing was sent, do not report the state of
  // an earlier call.
  m_bFateUnknown = false;
  const std::string& operation = request.Operation();
  const std::optional<std::string> envelope = request.Envelope(m_settings.serviceNamespace);
  if (!envelope) {
    relaylog::Info(operation + ": an input holds text XML cannot carry; not sent");
    return kSoapTextXmlCannotCarry;
  }
  if (!m_endpoint) {
    relaylog::Detail(operation + ": the service has no usable address");
    return kSoapNoEndpoint;
  }
  const HttpAnswer answer = HttpExchange(*m_endpoint, HttpRequest(request, *envelope),
                                         {m_settings.timeoutMs, m_settings.maxAnswerBytes});
  const std::string where = " (" + win::GbkToUtf8(HostHeaderValue(*m_endpoint)) + ")";
  if (answer.code != kSoapOk) {
    // Only a request that went out whole can have been carried out; a failed lookup or connect
    // leaves the fate known.
    m_bFateUnknown = answer.requestSent;
    relaylog::Info(operation + where + " failed: " + HexCode(answer.code) +
                   (answer.requestSent ? " after the request went out; its fate is unknown" : ""));
    return answer.code;
  }
  // An accepted call has no outputs to read, so the targets keep their values.
  if (answer.status == kStatusAccepted) return kSoapOk;
  if (answer.status != kStatusOk) {
    // Other statuses count as a refusal by the service itself. A 500 is returned as 0x801901F4,
    // with a known fate.
    m_bFateUnknown = answer.status == kStatusBadGateway || answer.status == kStatusGatewayTimeout;
    relaylog::Info(operation + where + " answered status " + std::to_string(answer.status) +
                   (m_bFateUnknown ? "; the call's fate is unknown" : ""));
    return SoapCodeOfHttpStatus(answer.status);
  }
  const auto values = ReadSoapOutputs(answer.body, operation);
  if (!values) {
    m_bFateUnknown = true;
    relaylog::Info(operation + where + ": the answer is not the operation's answer; the call's fate is unknown");
    return kSoapBadAnswer;
  }
  for (const auto& [name, target] : outputs) {
    const auto found = values->find(name);
    // The pointer type held by the variant picks the Store overload. An output the answer lacks is
    // passed over without an error.
    if (found != values->end()) std::visit([&](auto* pointer) { Store(found->second, pointer); }, target);
  }
  return kSoapOk;
}
