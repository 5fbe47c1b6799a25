#include "zylxml/XmlReader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <climits>
#include <mutex>

#include "zylxml/XmlShape.h"

namespace zylxml {
namespace {

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// The parser's dictionary keeps every name it has seen; past this many the parser is made anew.
constexpr int kMaxParserNames = 4096;

// What one read learns besides the document.
struct ReadOutcome {
  XmlFault firstFatalError;
  bool hasFatalError = false;
  bool refusedDocumentType = false;

  void Record(long line, long column, std::string reason) {
    if (hasFatalError) return;
    hasFatalError = true;
    reason.erase(reason.find_last_not_of(" \t\r\n") + 1);
    firstFatalError = {line, column, std::move(reason)};
  }
};

ReadOutcome& OutcomeOf(void* parser) {
  return *static_cast<ReadOutcome*>(static_cast<xmlParserCtxt*>(parser)->_private);
}

// Later errors are echoes of the first (such as "Premature end of data"); namespace errors, which are not
// fatal, leave the document readable.
void RecordFatalError(void* parser, xmlErrorPtr error) {
  if (error->level != XML_ERR_FATAL) return;
  OutcomeOf(parser).Record(error->line, error->int2, error->message != nullptr ? error->message : "malformed XML");
}

// A document type declaration could declare entities or name outside files: the parse stops right there.
void RefuseDocumentType(void* parser, const xmlChar*, const xmlChar*, const xmlChar*) {
  ReadOutcome& outcome = OutcomeOf(parser);
  outcome.refusedDocumentType = true;
  outcome.Record(xmlSAX2GetLineNumber(parser), xmlSAX2GetColumnNumber(parser),
                 "document type declarations are not accepted");
  xmlStopParser(static_cast<xmlParserCtxt*>(parser));
}

}  // namespace

void XmlDocumentFree::operator()(_xmlDoc* document) const { xmlFreeDoc(document); }

XmlReader::XmlReader() {
  static std::once_flag initialised;
  std::call_once(initialised, xmlInitParser);
}

XmlReader::~XmlReader() {
  if (m_parser != nullptr) xmlFreeParserCtxt(m_parser);
}

XmlDocumentPtr XmlReader::Refuse(std::string reason) {
  m_fault = {0, 0, std::move(reason)};
  return nullptr;
}

XmlDocumentPtr XmlReader::Read(std::string_view utf8) {
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return Refuse("document too large");
  if (std::optional<std::string> shapeFault = XmlShapeFault(utf8)) return Refuse(*std::move(shapeFault));
  xmlParserCtxt* parser = ReadyParser();
  if (parser == nullptr) return Refuse("no memory for the XML parser");
  ReadOutcome outcome;
  parser->_private = &outcome;
  XmlDocumentPtr document(
      xmlCtxtReadMemory(parser, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", kParseOptions));
  parser->_private = nullptr;
  if (outcome.refusedDocumentType) document.reset();
  if (!document) {
    m_fault = outcome.hasFatalError ? outcome.firstFatalError : XmlFault{0, 0, "not a well-formed document"};
    return nullptr;
  }
  m_fault = {};
  return document;
}

xmlParserCtxt* XmlReader::ReadyParser() {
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

}  // namespace zylxml
