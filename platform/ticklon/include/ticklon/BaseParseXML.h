// The messaging library's XML reader for answers that come from outside (web services, the relay): it loads a
// text and hands out the elements a path names, each with the texts of its child elements.
//
// The text is GBK (an encoding its declaration names is ignored) and is read through the foundation's node
// tree (CQorNode::LoadXML), which opens it with the platform's one XML reader: no network, no DTD, no entity,
// its size and shape bounded.  Paths are element names joined by "/" from the document's root element
// ("NewDataSet/OutLineInfo"); names match exactly, level by level; there is no other syntax, so a path can't
// become an expression.
//
// Threads: one reader serves one thread at a time.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"

class CQorNode;

class CBaseParseXML {
 public:
  // One element a path named: its name, its own text and, in document order, its child elements' names and
  // texts (their own text only).
  struct Node {
    CString name;
    CString text;
    std::vector<std::pair<CString, CString>> children;

    // The text of the first child element of that name; empty when there is none.
    CString GetChildText(LPCSTR childName) const;
    BOOL HasChild(LPCSTR childName) const;
  };

  CBaseParseXML();
  ~CBaseParseXML();
  CBaseParseXML(const CBaseParseXML&) = delete;
  CBaseParseXML& operator=(const CBaseParseXML&) = delete;

  // Reads the text, replacing what was loaded before.  FALSE on an empty, malformed or refused text, with
  // the reason in GetError() and nothing loaded.
  BOOL LoadXml(LPCSTR text);
  BOOL IsLoaded() const { return m_root != nullptr; }
  // The elements the path names, in document order; none when nothing is loaded or the path names nothing
  // (the reason then in GetError()).
  std::vector<Node> GetNodeList(LPCSTR path);
  // The loaded document's root element as a node tree, or null; it lives until the next LoadXml.
  CQorNode* GetRoot() const { return m_root.get(); }
  // Why the last LoadXml or GetNodeList found nothing; empty after a success.
  const CString& GetError() const { return m_strError; }

 private:
  std::unique_ptr<CQorNode> m_root;
  CString m_strError;
};
