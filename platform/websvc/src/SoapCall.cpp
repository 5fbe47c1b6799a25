/*
 * Turns the SOAPAction header and the body of a post into an operation name with its parameters,
 * or into a reason why that can't be done. The checks run from the outside in, from well-formed
 * XML through Envelope and Body to the operation's name and the header, and the first that fails
 * sets the reason and ends the reading. The nodes belong to the parsed document, which is freed on
 * return, so names and texts are copied into strings.
 */
#include "websvc/SoapCall.h"

#include <libxml/tree.h>

#include <algorithm>

#include "XmlNodes.h"
#include "zylxml/XmlReader.h"

namespace zylwebsvc {
namespace {

constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// Whether the node is the element `name` of the SOAP envelope namespace.
bool IsEnvelopeElement(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && NameOf(node) == name && node->ns != nullptr &&
         reinterpret_cast<const char*>(node->ns->href) == kEnvelopeNamespace;
}

const xmlNode* FirstElement(const xmlNode* node) {
  while (node != nullptr && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

// The parameters of the call: its child elements that hold no element, with their text.
std::vector<std::pair<std::string, std::string>> ParametersOf(const xmlNode* call) {
  std::vector<std::pair<std::string, std::string>> parameters;
  for (const xmlNode* child = FirstElement(call->children); child != nullptr; child = FirstElement(child->next)) {
    // A child with elements of its own is left out, since its text content would run the nested
    // texts together.
    if (FirstElement(child->children) != nullptr) continue;
    parameters.emplace_back(NameOf(child), TextOf(child));
  }
  return parameters;
}

std::string_view Unquoted(std::string_view text) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

bool IsOperationName(std::string_view name) {
  const auto isNameCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  return !name.empty() && std::ranges::all_of(name, isNameCharacter);
}

std::optional<SoapCall> ReadSoapCall(std::string_view soapAction, std::string_view body, std::string& reason) {
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(body);
  if (!document) {
    reason = "the body is no XML: " + reader.Fault().reason;
    return std::nullopt;
  }
  const xmlNode* envelope = xmlDocGetRootElement(document.get());
  if (!IsEnvelopeElement(envelope, "Envelope")) {
    reason = "the body is no SOAP envelope";
    return std::nullopt;
  }
  const xmlNode* soapBody = FirstElement(envelope->children);
  if (!IsEnvelopeElement(soapBody, "Body")) {
    reason = "the envelope has no Body first";
    return std::nullopt;
  }
  const xmlNode* call = FirstElement(soapBody->children);
  if (call == nullptr) {
    reason = "the Body names no operation";
    return std::nullopt;
  }
  const std::string operation(NameOf(call));
  if (!IsOperationName(operation)) {
    reason = "\"" + operation + "\" is no operation name";
    return std::nullopt;
  }
  const std::string_view action = Unquoted(soapAction);
  // A missing or empty header passes. Otherwise the end of the header decides, so a namespace
  // address before the operation's name does no harm.
  if (!action.empty() && !action.ends_with(operation)) {
    reason = "the SOAPAction " + std::string(soapAction) + " names another operation than " + operation;
    return std::nullopt;
  }
  return SoapCall{operation, ParametersOf(call)};
}

std::optional<std::string> OperationOfRequest(std::string_view soapAction, std::string_view body,
                                              std::string& reason) {
  std::optional<SoapCall> call = ReadSoapCall(soapAction, body, reason);
  if (!call) return std::nullopt;
  return std::move(call->operation);
}

}  // namespace zylwebsvc
