// Reading XML text from outside with libxml2: the one way the server kernel's request document, the node
// tree and the relay's SOAP answers open it.
//
// The text is UTF-8; an encoding its declaration names is ignored.  Nothing outside the text is read: no
// network, no DTD loaded, no entity substituted, and a document type declaration is refused where it starts,
// so no entity is ever declared.  libxml2's own limits stay on (no XML_PARSE_HUGE), and the text's shape is
// checked before it is parsed (XmlShape.h), so whatever is accepted parses in time linear in its size.
//
// Documents take no names from the parser's dictionary, so a reader keeps its parser from read to read (a
// parser per document spares libxml2's process-wide locks) and a document outlives its reader.  A reader
// serves one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlParserCtxt;

namespace zylxml {

// Why a text was not read: where (line and column count from 1, and are both 0 when the text was refused
// before parsing) and the reason (libxml2's first fatal error, in UTF-8, or the refusal's own).
struct XmlFault {
  long line = 0;
  long column = 0;
  std::string reason;
};

struct XmlDocumentFree {
  void operator()(_xmlDoc* document) const;
};
using XmlDocumentPtr = std::unique_ptr<_xmlDoc, XmlDocumentFree>;

class XmlReader {
 public:
  XmlReader();
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // The document in the text, or null with Fault() telling why.
  XmlDocumentPtr Read(std::string_view utf8);
  const XmlFault& Fault() const { return m_fault; }

 private:
  XmlDocumentPtr Refuse(std::string reason);
  _xmlParserCtxt* ReadyParser();

  _xmlParserCtxt* m_parser = nullptr;
  XmlFault m_fault;
};

}  // namespace zylxml
