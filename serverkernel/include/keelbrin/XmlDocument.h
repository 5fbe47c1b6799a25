// The XML document a request is loaded into, handed to the kernel by the server program.
//
// Texts go in and come out in GBK.  The document refuses a document type declaration (so no entity is ever
// defined or expanded), never reaches the network, and refuses texts above its size limit or outside the
// shape limits that keep parsing linear in the size (attributes per element, namespace declarations,
// elements: platform/xml).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
namespace zylxml {
class XmlReader;
}

// An element of a loaded document; valid until the document is loaded again or destroyed.
class CXmlNode {
 public:
  CXmlNode() = default;

  explicit operator bool() const { return m_node != nullptr; }
  std::string GetName() const;
  // The element's typed value: the text of all its descendants, in document order.
  std::string GetText() const;
  // The attribute's value, or nullopt when the element has no such attribute.
  std::optional<std::string> GetAttribute(std::string_view name) const;

 private:
  friend class CXmlDocument;
  explicit CXmlNode(_xmlNode* node) : m_node(node) {}

  _xmlNode* m_node = nullptr;
};

class CXmlDocument {
 public:
  // Where and why the last load failed; line and column count from 1, and are 0 when the text was refused
  // before parsing.
  struct ParseError {
    long line = 0;
    long column = 0;
    std::string reason;
  };

  static constexpr std::size_t kDefaultMaxBytes = 4 * 1024 * 1024;

  explicit CXmlDocument(std::size_t maxBytes = kDefaultMaxBytes);
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;
  ~CXmlDocument();

  // Replaces the document by the one in text.  The text is already decoded, so an encoding that its
  // declaration names is ignored.  False with GetParseError() set when it is not a well-formed document or
  // is refused.
  bool LoadXml(std::string_view text);
  const ParseError& GetParseError() const { return m_parseError; }

  // Paths are XPath expressions evaluated from the document node.  A plain path of element names
  // ("Request/Business/Page") is walked directly; the result is in document order.
  CXmlNode SelectSingleNode(std::string_view path) const;
  std::vector<CXmlNode> SelectNodes(std::string_view path) const;

 private:
  void Unload();

  _xmlDoc* m_doc = nullptr;
  // Kept from load to load with its parser: a parser of its own per document spares the parser's
  // process-wide locks.
  std::unique_ptr<zylxml::XmlReader> m_reader;
  std::size_t m_nMaxBytes;
  ParseError m_parseError;
};
