#include "keelbrin/XmlDocument.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <climits>
#include <memory>
#include <span>

#include "win/gbk.h"

namespace {

// Documents take no names from the parser's dictionary, so that the parser can be kept for the next load.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NODICT;
// The parser's dictionary keeps every name it has seen; past this many the parser is made anew.
constexpr int kMaxParserNames = 4096;

void EnsureParserReady() {
  static const bool ready = (xmlInitParser(), true);
  (void)ready;
}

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

// What one parse learns besides the document: its first well-formedness error, and whether it met a
// document type declaration.
struct ParseOutcome {
  CXmlDocument::ParseError firstError;
  bool hasError = false;
  bool refusedDocumentType = false;

  void Record(long line, long column, std::string reason) {
    if (hasError) return;
    hasError = true;
    reason.erase(reason.find_last_not_of(" \t\r\n") + 1);
    firstError = {line, column, std::move(reason)};
  }
};

ParseOutcome& OutcomeOf(void* parserContext) {
  return *static_cast<ParseOutcome*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private);
}

void RecordFatalError(void* parserContext, xmlErrorPtr error) {
  if (error->level != XML_ERR_FATAL) return;
  OutcomeOf(parserContext).Record(error->line, error->int2, ToGbk(reinterpret_cast<const xmlChar*>(error->message)));
}

// Requests have no use for a document type; refusing it means no entity is ever declared, so none is expanded.
void RefuseDocumentType(void* parserContext, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(parserContext);
  ParseOutcome& outcome = OutcomeOf(parserContext);
  outcome.refusedDocumentType = true;
  outcome.Record(xmlSAX2GetLineNumber(parser), xmlSAX2GetColumnNumber(parser),
                 "document type declarations are not accepted");
  xmlStopParser(parser);
}

void IgnoreXPathError(void*, xmlErrorPtr) {}

struct XPathContextFree {
  void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

bool IsPlainNameChar(char c, bool first) {
  const auto byte = static_cast<unsigned char>(c);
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
    if (first && !found.empty()) return;
  }
}

std::vector<xmlNodePtr> EvaluateXPath(xmlDocPtr doc, const std::string& utf8Path) {
  const std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(doc));
  if (!context) return {};
  context->error = IgnoreXPathError;
  context->node = reinterpret_cast<xmlNodePtr>(doc);
  const std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
      xmlXPathEvalExpression(AsXmlChars(utf8Path), context.get()));
  if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr) return {};
  const xmlNodeSetPtr nodes = result->nodesetval;
  return std::vector<xmlNodePtr>(nodes->nodeTab, nodes->nodeTab + nodes->nodeNr);
}

std::vector<xmlNodePtr> Select(xmlDocPtr doc, std::string_view path, bool first) {
  if (doc == nullptr) return {};
  const std::string utf8Path = win::GbkToUtf8(path);
  if (!IsPlainPath(path)) return EvaluateXPath(doc, utf8Path);
  std::vector<xmlNodePtr> found;
  CollectPath(reinterpret_cast<xmlNodePtr>(doc), SplitPath(utf8Path), first, found);
  return found;
}

}  // namespace

std::string CXmlNode::GetName() const { return m_node != nullptr ? ToGbk(m_node->name) : std::string(); }

std::string CXmlNode::GetText() const {
  return m_node != nullptr ? TakeAsGbk(xmlNodeGetContent(m_node)) : std::string();
}

std::optional<std::string> CXmlNode::GetAttribute(std::string_view name) const {
  if (m_node == nullptr || m_node->type != XML_ELEMENT_NODE) return std::nullopt;
  xmlChar* value = xmlGetNoNsProp(m_node, AsXmlChars(win::GbkToUtf8(name)));
  if (value == nullptr) return std::nullopt;
  return TakeAsGbk(value);
}

CXmlDocument::CXmlDocument(std::size_t maxBytes) : m_nMaxBytes(maxBytes) { EnsureParserReady(); }

CXmlDocument::~CXmlDocument() {
  Unload();
  if (m_parser != nullptr) xmlFreeParserCtxt(m_parser);
}

void CXmlDocument::Unload() {
  if (m_doc != nullptr) xmlFreeDoc(m_doc);
  m_doc = nullptr;
}

bool CXmlDocument::Refuse(std::string reason) {
  m_parseError = {0, 0, std::move(reason)};
  return false;
}

bool CXmlDocument::LoadXml(std::string_view text) {
  Unload();
  if (text.size() > m_nMaxBytes) return Refuse("document larger than " + std::to_string(m_nMaxBytes) + " bytes");
  const std::string utf8 = win::GbkToUtf8(text);
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return Refuse("document too large");
  xmlParserCtxtPtr parser = ReadyParser();
  if (parser == nullptr) return Refuse("out of memory");
  ParseOutcome outcome;
  parser->_private = &outcome;
  xmlDocPtr doc =
      xmlCtxtReadMemory(parser, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions);
  parser->_private = nullptr;
  if (doc == nullptr || outcome.refusedDocumentType) {
    if (doc != nullptr) xmlFreeDoc(doc);
    m_parseError = outcome.hasError ? outcome.firstError : ParseError{0, 0, "not a well-formed document"};
    return false;
  }
  m_doc = doc;
  m_parseError = {};
  return true;
}

xmlParserCtxtPtr CXmlDocument::ReadyParser() {
  if (m_parser != nullptr && xmlDictSize(m_parser->dict) > kMaxParserNames) {
    xmlFreeParserCtxt(m_parser);
    m_parser = nullptr;
  }
  if (m_parser == nullptr) {
    m_parser = xmlNewParserCtxt();
    if (m_parser == nullptr) return nullptr;
    m_parser->sax->serror = RecordFatalError;
    m_parser->sax->internalSubset = RefuseDocumentType;
  }
  return m_parser;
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
