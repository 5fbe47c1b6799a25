/*
 * Parses an XML text into a tree and answers path queries on it with copies of the elements found.
 * LoadXml fills m_root, which GetNodeList needs before it can find anything. Both leave the reason
 * of a failure in m_strError and empty it on success.
 */
#include "ticklon/BaseParseXML.h"

#include <string>
#include <string_view>

#include "zylfc/QorNode.h"

namespace {

// Copies one level only: a child's name and value are kept, its own children are not.
CBaseParseXML::Node NodeOf(const CQorNode& element) {
  CBaseParseXML::Node node{element.GetName(), element.GetValue(), {}};
  for (int i = 0; i < element.GetChildCount(); ++i) {
    const CQorNode* child = element.GetChild(i);
    node.children.emplace_back(child->GetName(), child->GetValue());
  }
  return node;
}

}  // namespace

CString CBaseParseXML::Node::GetChildText(LPCSTR childName) const {
  // The first of several children with the same name wins. A missing child and an empty one both
  // give an empty text; HasChild tells them apart.
  for (const auto& [name, text] : children)
    if (name == childName) return text;
  return CString();
}

BOOL CBaseParseXML::Node::HasChild(LPCSTR childName) const {
  for (const auto& child : children)
    if (child.first == childName) return TRUE;
  return FALSE;
}

CBaseParseXML::CBaseParseXML() = default;

CBaseParseXML::~CBaseParseXML() = default;

BOOL CBaseParseXML::LoadXml(LPCSTR text) {
  // Dropped before parsing, so a failed load leaves no document rather than the previous one.
  m_root.reset();
  if (!text || !*text) {
    m_strError = "empty XML text";
    return FALSE;
  }
  auto root = std::make_unique<CQorNode>();
  CString reason;
  if (!root->LoadXML(text, &reason)) {
    m_strError = reason;
    return FALSE;
  }
  m_root = std::move(root);
  m_strError.Empty();
  return TRUE;
}

// The path's first name is the root element's; the rest is a path below it.
std::vector<CBaseParseXML::Node> CBaseParseXML::GetNodeList(LPCSTR path) {
  std::vector<Node> nodes;
  if (!m_root) {
    m_strError = "no XML loaded";
    return nodes;
  }
  const std::string_view wanted = path ? path : "";
  const std::string_view rootName = wanted.substr(0, wanted.find('/'));
  if (rootName.empty() || rootName != std::string_view(m_root->GetName())) {
    m_strError = "the path names no element";
    return nodes;
  }
  // For a root "a", the path "a" gives the root itself, while "a/b/c" selects "b/c" below it.
  if (rootName.size() == wanted.size()) {
    nodes.push_back(NodeOf(*m_root));
  } else {
    CNodeList list;
    const std::string below(wanted.substr(rootName.size() + 1));
    m_root->SelectNodes(below.c_str(), &list);
    for (int i = 0; i < list.GetCount(); ++i) nodes.push_back(NodeOf(*list.GetAt(i)));
  }
  if (nodes.empty())
    m_strError = "the path names no element";
  else
    m_strError.Empty();
  return nodes;
}
