// The nodes a path selects below a node of a parsed tree.
#pragma once

#include <vector>

#include "zylfc/QorNode.h"

namespace murmelo {

// In document order; none when the path selects nothing.
inline std::vector<CQorNode*> Nodes(CQorNode& root, LPCSTR path) {
  CNodeList list;
  std::vector<CQorNode*> nodes;
  if (root.SelectNodes(path, &list) == 0) return nodes;
  for (POSITION position = list.GetHeadPosition(); position;) nodes.push_back(list.GetNext(position));
  return nodes;
}

}  // namespace murmelo
