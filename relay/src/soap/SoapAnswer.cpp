/*
 * Turns the body of a web-service answer into a map from output name to text. The body is first
 * brought to UTF-8 by the encoding its declaration names, then parsed; the response element is
 * searched by local name through the whole tree, and its child elements become the entries. The
 * tree belongs to the document pointer in ReadSoapOutputs, so the helpers hand out borrowed nodes
 * that are valid only while it lives.
 */
#include "soap/SoapAnswer.h"

#include <libxml/tree.h>

#include <algorithm>
#include <memory>

#include "win/gbk.h"
#include "zylxml/XmlReader.h"

namespace {

const auto* const kSchemaInstanceNamespace =
    reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema-instance");

// xmlFree is a function pointer variable in libxml2, so a functor wraps it for unique_ptr.
struct XmlTextFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

// The encoding named by the XML declaration at the start of the body (<?xml version="1.0" encoding="..."?>),
// or empty when there is none.
std::string_view DeclaredEncoding(std::string_view body) {
  // The declaration counts only at the very first byte; with anything before it the body is taken
  // as UTF-8.
  if (!body.starts_with("<?xml")) return {};
  const std::string_view declaration = body.substr(0, body.find("?>"));
  std::size_t pos = declaration.find("encoding");
  if (pos == std::string_view::npos) return {};
  // Clamping to the size turns "nothing but spaces left" into a position the checks below can
  // compare before they index.
  const auto skipSpace = [&] { pos = std::min(declaration.find_first_not_of(" \t\r\n", pos), declaration.size()); };
  pos += std::string_view("encoding").size();
  skipSpace();
  if (pos == declaration.size() || declaration[pos] != '=') return {};
  ++pos;
  skipSpace();
  if (pos == declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\'')) return {};
  // The closing quote must be the same character as the opening one. For encoding='gbk' pos stands
  // on the first quote, end is four further, and the three characters between are returned.
  const std::size_t end = declaration.find(declaration[pos], pos + 1);
  return end == std::string_view::npos ? std::string_view() : declaration.substr(pos + 1, end - pos - 1);
}

std::string AnswerAsUtf8(std::string_view body) {
  const std::string_view encoding = DeclaredEncoding(body);
  const bool gbk = win::GbkEqualsIgnoreCase(encoding, "gb2312") || win::GbkEqualsIgnoreCase(encoding, "gbk") ||
                   win::GbkEqualsIgnoreCase(encoding, "gb18030");
  return gbk ? win::GbkToUtf8(body) : std::string(body);
}

bool HasLocalName(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(node->name) == name;
}

// Depth first, in document order: a node, then its children, then its next sibling. A null node
// gives nullptr, which also ends the recursion at leaves.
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

// The attribute is looked up by namespace, so the prefix the service chose does not matter.
bool IsNil(const xmlNode* node) {
  const XmlText nil(xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("nil"), kSchemaInstanceNamespace));
  if (!nil) return false;
  const std::string_view value(reinterpret_cast<const char*>(nil.get()));
  return value == "true" || value == "1";
}

}  // namespace

std::optional<SoapOutputs> ReadSoapOutputs(std::string_view body, std::string_view operation) {
  zylxml::XmlReader reader;
  const zylxml::XmlDocumentPtr document = reader.Read(AnswerAsUtf8(body));
  if (!document) return std::nullopt;
  const xmlNode* response = FindElement(xmlDocGetRootElement(document.get()), std::string(operation) + "Response");
  if (response == nullptr) return std::nullopt;
  SoapOutputs outputs;
  for (const xmlNode* child = response->children; child != nullptr; child = child->next) {
    // Skips the white space and comments between the outputs.
    if (child->type != XML_ELEMENT_NODE) continue;
    // When a name repeats, try_emplace keeps the first. An empty element gives an empty string;
    // only a nil one gives nullopt.
    outputs.try_emplace(reinterpret_cast<const char*>(child->name),
                        IsNil(child) ? SoapString() : SoapString(TextOf(child)));
  }
  return outputs;
}
