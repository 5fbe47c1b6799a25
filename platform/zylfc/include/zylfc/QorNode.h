// The node tree of server requests and answers: named elements with text values, and the list of nodes
// that a path selects.
//
// A CQorNode is a plain C++ tree: each node owns its children, and every node handed out (by AddNode,
// AddMultiLevelNode, SelectNodes, SelectSingleNode, GetChild) belongs to the tree and lives as long as it.
// XML is met only at the edges: ConvertToXML writes the tree through libxml2, LoadXML and
// ConvertFromXMLNode build it from libxml2's document.  Names and values are GBK here and UTF-8 inside
// libxml2.
//
// XML mapping: a node is an element; its value is the element's text (text and CDATA that are direct
// children, joined), written before its child elements.  Reading an element that has child elements, text
// made only of white space (indentation) is dropped.  Attributes, comments and processing instructions are
// not carried.  Reading refuses any document type declaration, so no entity is ever declared, expanded
// or fetched, and no network or file is touched; the text read is limited to kMaxXmlBytes and to the shape
// limits that keep parsing linear in its size (attributes per element, namespace declarations, elements:
// platform/xml), and trees to kMaxDepth levels.
//
// Paths are element names joined by "/", relative to the node asked ("User/UserID" on the answer root).
// Names are matched exactly, level by level; there is no other syntax: an empty path, a leading or
// doubled "/", "..", "*" or a predicate simply match no element, so text from outside can't turn a path
// into an expression.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

struct _xmlNode;

class CNodeList;

class CQorNode {
 public:
  // The node type of an element with a text value (129).
  static constexpr DWORD kElement = 0x81;
  static constexpr int kMaxDepth = 256;
  static constexpr std::size_t kMaxXmlBytes = 16 * 1024 * 1024;

  // An unnamed node, to be filled by LoadXML or ConvertFromXMLNode.
  CQorNode();
  // A root node.  The name is not checked here; ConvertToXML refuses a tree with a name XML can't carry.
  explicit CQorNode(LPCSTR name, LPCSTR value = "", DWORD flags = kElement);
  ~CQorNode();
  CQorNode(const CQorNode&) = delete;
  CQorNode& operator=(const CQorNode&) = delete;

  const CString& GetName() const { return m_strName; }
  const CString& GetValue() const { return m_strValue; }
  void SetValue(LPCSTR value) { m_strValue = value; }
  DWORD GetFlags() const { return m_dwFlags; }
  CQorNode* GetParent() const { return m_pParent; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  // The child at index, or null when there is none.
  CQorNode* GetChild(int index) const;

  // Adds a child at the end and answers it, or null when the name is not an XML name (an empty name or
  // one with "/" included), the text holds a character XML can't carry, or the tree would grow
  // deeper than kMaxDepth.  A null text is the empty text.
  CQorNode* AddNode(LPCSTR name, LPCSTR text = "", DWORD flags = kElement);
  // A number as its decimal text.  (A bool or a char is no number: booleans travel as "true"/"false".)
  template <std::integral Integer>
  CQorNode* AddNode(LPCSTR name, Integer number) {
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, number).ptr = '\0';
    return AddNode(name, text);
  }
  CQorNode* AddNode(LPCSTR name, bool value) = delete;
  CQorNode* AddNode(LPCSTR name, char value) = delete;
  // A number in the shortest decimal text without exponent that reads back as the same double ("12.5", "0.1",
  // "12000000"); null for an infinity or a NaN.
  CQorNode* AddNode(LPCSTR name, double number);

  // Walks "a/b/c" from this node, reusing the first existing child of each name on the way and creating
  // the missing ones, and adds the last level as a new node (so repeated calls make a list); answers that
  // node.  Null, with nothing created, when the path is malformed, a name is not an XML name, the text
  // can't be carried or the tree would grow deeper than kMaxDepth.
  CQorNode* AddMultiLevelNode(LPCSTR path, LPCSTR text = "", DWORD flags = kElement);

  // Every node the path reaches, in document order, into list (emptied first; may be null); answers how
  // many there are, 0 for none.
  int SelectNodes(LPCSTR path, CNodeList* list);
  // The first node the path reaches into *node (null when none); answers whether there is one.
  BOOL SelectSingleNode(LPCSTR path, CQorNode** node);
  // The value of the first node the path reaches.  The first form answers whether there is one and
  // empties value when there is none; the second answers the empty text then.
  BOOL GetValue(LPCSTR path, CString& value) const;
  CString GetValue(LPCSTR path) const;

  // The tree as XML text (GBK, no XML declaration, no indentation), or the empty text when the tree holds
  // a name or a value that XML can't carry (only the constructor or SetValue can have put it there).
  CString ConvertToXML() const;
  // Replaces this node's name, value, flags and children by the tree of the XML text (GBK; an encoding
  // declaration in it is ignored).  On malformed, refused or oversized text it answers FALSE, leaves the
  // node as it was and, when reason is given, puts there why ("line 2, column 9: ...").  Pointers to the
  // node's former children become invalid on success.
  BOOL LoadXML(const CString& xml, CString* reason = nullptr);
  // As LoadXML, from an element of a libxml2 document.
  BOOL ConvertFromXMLNode(const _xmlNode* element, CString* reason = nullptr);

 private:
  // Levels from the root to this node, both counted.
  int Depth() const;
  CQorNode* AdoptChild(std::unique_ptr<CQorNode> child);
  CQorNode* FindChild(std::string_view name) const;
  void CollectMatches(std::span<const std::string_view> levels, std::vector<CQorNode*>& matches) const;
  std::vector<CQorNode*> Select(LPCSTR path) const;
  // The tree of element, or null when it has more than maxDepth levels.
  static std::unique_ptr<CQorNode> BuildFromXml(const _xmlNode* element, int maxDepth);

  CString m_strName;
  CString m_strValue;
  DWORD m_dwFlags = kElement;
  CQorNode* m_pParent = nullptr;
  std::vector<std::unique_ptr<CQorNode>> m_children;
};

// Nodes of a tree, walked from head to tail.  The list does not own them.
class CNodeList {
 public:
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  bool IsEmpty() const { return m_nodes.empty(); }
  void AddTail(CQorNode* node) { m_nodes.push_back(node); }
  void RemoveAll() { m_nodes.clear(); }

  // The head's position, or null for an empty list.
  POSITION GetHeadPosition() const;
  // The node at position, moving position to the next one (null after the tail).  position must come
  // from this list, which must not have changed since.
  CQorNode* GetNext(POSITION& position) const;
  // The node at index, or null when there is none.
  CQorNode* GetAt(int index) const;

 private:
  std::vector<CQorNode*> m_nodes;
};
