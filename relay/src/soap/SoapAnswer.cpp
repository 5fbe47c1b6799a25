#include "soap/SoapAnswer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>

namespace {

const auto* const kSchemaInstanceNamespace =
    reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema-instance");

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

struct XmlTextFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

Document ParseAnswer(std::string_view body) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (body.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay unexpanded, nothing is fetched.
  Document document(xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (document && (document->intSubset != nullptr || document->extSubset != nullptr)) return nullptr;
  return document;
}

bool HasLocalName(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(node->name) == name;
}

const xmlNode* FindElement(const xmlNode* node, std::string_view name) {
  for (; node != nullptr; node = node->next) {
    if (HasLocalName(node, name)) return node;
    if (const xmlNode* found = FindElement(node->children, name)) return found;
  }
  return nullptr;
}

std::string TextOf(const xmlNode* node) {
  const XmlText content(xmlNodeGetContent(node));
  return content ? reinterpret_cast<const char*>(content.get()) : "";
}

bool IsNil(const xmlNode* node) {
  const XmlText nil(xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("nil"), kSchemaInstanceNamespace));
  if (!nil) return false;
  const std::string_view value(reinterpret_cast<const char*>(nil.get()));
  return value == "true" || value == "1";
}

}  // namespace

std::optional<SoapOutputs> ReadSoapOutputs(std::string_view body, std::string_view operation) {
  const Document document = ParseAnswer(body);
  if (!document) return std::nullopt;
  const xmlNode* response = FindElement(xmlDocGetRootElement(document.get()), std::string(operation) + "Response");
  if (response == nullptr) return std::nullopt;
  SoapOutputs outputs;
  for (const xmlNode* child = response->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    outputs.try_emplace(reinterpret_cast<const char*>(child->name),
                        IsNil(child) ? SoapString() : SoapString(TextOf(child)));
  }
  return outputs;
}
