/*
 * Parses GBK XML text into a libxml2 tree and answers path queries on it, converting to UTF-8 on
 * the way in and back to GBK on the way out. Simple element paths are walked directly, while other
 * paths go through XPath. The nodes handed out point into the tree, so they must not be used after
 * the next load, Unload or the document's destruction.
 */
#include "keelbrin/XmlDocument.h"

#include <libxml/xpath.h>

#include <memory>
#include <span>

#include "win/gbk.h"
#include "zylxml/XmlReader.h"

namespace {

// The pointer is valid only while the string lives unchanged; a temporary lasts to the end of the
// full expression.
const xmlChar* AsXmlChars(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }

// Text from libxml2 (UTF-8) as GBK.
std::string ToGbk(const xmlChar* text) {
  return text != nullptr ? win::Utf8ToGbk(reinterpret_cast<const char*>(text)) : std::string();
}

// The same for a text the caller owns, which is freed.
std::string TakeAsGbk(xmlChar* text) {
  std::string gbk = ToGbk(text);
  xmlFree(text);
  return gbk;
}

// Keeps libxml2 from printing XPath errors; a malformed expression just ends up as an empty
// result.
void IgnoreXPathError(void*, xmlErrorPtr) {}

struct XPathContextFree {
  void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

bool IsPlainNameChar(char c, bool first) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as letters, so names in Chinese can pass as plain.
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || byte >= 0x80;
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// A path of element names without namespace prefixes, such as "Request/Business/Page".
bool IsPlainPath(std::string_view path) {
  if (path.empty()) return false;
  bool first = true;
  for (const char c : path) {
    if (c == '/' && !first) {
      first = true;
    } else if (IsPlainNameChar(c, first)) {
      first = false;
    } else {
      return false;
    }
  }
  // Still waiting for a name here means a trailing slash, so "A/" isn't plain; "/A" and "A//B"
  // already failed in the loop.
  return !first;
}

std::vector<std::string> SplitPath(const std::string& utf8Path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t slash; (slash = utf8Path.find('/', start)) != std::string::npos; start = slash + 1)
    names.push_back(utf8Path.substr(start, slash - start));
  names.push_back(utf8Path.substr(start));
  return names;
}

// Elements (without namespace) under parent that the names lead to, in document order; stops after the
// first when `first`.
void CollectPath(xmlNodePtr parent, std::span<const std::string> names, bool first, std::vector<xmlNodePtr>& found) {
  for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || child->ns != nullptr || xmlStrcmp(child->name, AsXmlChars(names[0])) != 0)
      continue;
    if (names.size() == 1)
      found.push_back(child);
    else
      CollectPath(child, names.subspan(1), first, found);
    // A matching element without the rest of the path doesn't end the search: for "A/B", an A with
    // no B is passed over and the next A is tried.
    if (first && !found.empty()) return;
  }
}

std::vector<xmlNodePtr> EvaluateXPath(xmlDocPtr doc, const std::string& utf8Path) {
  const std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(doc));
  if (!context) return {};
  context->error = IgnoreXPathError;
  // Relative paths start at the document node, as they do in the direct walk.
  context->node = reinterpret_cast<xmlNodePtr>(doc);
  const std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
      xmlXPathEvalExpression(AsXmlChars(utf8Path), context.get()));
  // Expressions that yield a number, string or boolean, such as "count(A)", select nothing.
  if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr) return {};
  const xmlNodeSetPtr nodes = result->nodesetval;
  return std::vector<xmlNodePtr>(nodes->nodeTab, nodes->nodeTab + nodes->nodeNr);
}

std::vector<xmlNodePtr> Select(xmlDocPtr doc, std::string_view path, bool first) {
  if (doc == nullptr) return {};
  const std::string utf8Path = win::GbkToUtf8(path);
  // The test sees GBK bytes, where the second byte of a character may be ASCII such as '['; such a
  // path merely takes the XPath route.
  if (!IsPlainPath(path)) return EvaluateXPath(doc, utf8Path);
  std::vector<xmlNodePtr> found;
  // The cast works because xmlDoc and xmlNode begin with the same fields, children among them.
  CollectPath(reinterpret_cast<xmlNodePtr>(doc), SplitPath(utf8Path), first, found);
  return found;
}

}  // namespace

std::string CXmlNode::GetName() const { return m_node != nullptr ? ToGbk(m_node->name) : std::string(); }

std::string CXmlNode::GetText() const {
  // For an element this joins the text of all its descendants; libxml2 allocates the result, hence
  // TakeAsGbk.
  return m_node != nullptr ? TakeAsGbk(xmlNodeGetContent(m_node)) : std::string();
}

std::optional<std::string> CXmlNode::GetAttribute(std::string_view name) const {
  if (m_node == nullptr || m_node->type != XML_ELEMENT_NODE) return std::nullopt;
  xmlChar* value = xmlGetNoNsProp(m_node, AsXmlChars(win::GbkToUtf8(name)));
  // A missing attribute gives nullopt, while a present but empty one gives an empty string.
  if (value == nullptr) return std::nullopt;
  return TakeAsGbk(value);
}

CXmlDocument::CXmlDocument(std::size_t maxBytes)
    : m_reader(std::make_unique<zylxml::XmlReader>()), m_nMaxBytes(maxBytes) {}

CXmlDocument::~CXmlDocument() { Unload(); }

void CXmlDocument::Unload() {
  if (m_doc != nullptr) xmlFreeDoc(m_doc);
  m_doc = nullptr;
}

bool CXmlDocument::LoadXml(std::string_view text) {
  // The old tree goes first, so after a failed load the selections find nothing.
  Unload();
  // The limit applies to the GBK bytes, before conversion.
  if (text.size() > m_nMaxBytes) {
    m_parseError = {0, 0, "document larger than " + std::to_string(m_nMaxBytes) + " bytes"};
    return false;
  }
  zylxml::XmlDocumentPtr document = m_reader->Read(win::GbkToUtf8(text));
  if (!document) {
    const zylxml::XmlFault& fault = m_reader->Fault();
    m_parseError = {fault.line, fault.column, win::Utf8ToGbk(fault.reason)};
    return false;
  }
  // Ownership passes to m_doc, which Unload frees.
  m_doc = document.release();
  m_parseError = {};
  return true;
}

CXmlNode CXmlDocument::SelectSingleNode(std::string_view path) const {
  const std::vector<xmlNodePtr> found = Select(m_doc, path, true);
  return found.empty() ? CXmlNode() : CXmlNode(found.front());
}

std::vector<CXmlNode> CXmlDocument::SelectNodes(std::string_view path) const {
  std::vector<CXmlNode> nodes;
  for (xmlNodePtr node : Select(m_doc, path, false)) nodes.push_back(CXmlNode(node));
  return nodes;
}
