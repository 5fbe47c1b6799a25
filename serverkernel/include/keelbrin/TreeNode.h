// The shape shared by the group tree and the category tree: a node owns its children, knows its parent, and
// carries the has-children flag of its database row (which decides whether children are looked for).
#pragma once

#include <memory>
#include <vector>

namespace keelbrin {

template <typename Node>
class CTreeNode {
 public:
  virtual ~CTreeNode() = default;

  Node* GetParent() const { return m_pParent; }
  const std::vector<std::unique_ptr<Node>>& GetChildren() const { return m_children; }
  int HasChildren() const { return m_bHasChildren; }
  void SetHasChildren(int hasChildren) { m_bHasChildren = hasChildren; }

  // 1 when other is one of this node's ancestors.
  int IsChild(const Node* other) const {
    for (const Node* node = m_pParent; node != nullptr; node = node->m_pParent) {
      if (node == other) return 1;
    }
    return 0;
  }

  // Takes child over as the last child.
  Node* AddChild(std::unique_ptr<Node> child) {
    child->m_pParent = static_cast<Node*>(this);
    m_children.push_back(std::move(child));
    return m_children.back().get();
  }

  // Every node of this subtree, this one first, then the children depth-first in order; stops when visit
  // returns true and returns that node.
  template <typename Visit>
  const Node* FindInSubtree(Visit visit) const {
    if (visit(static_cast<const Node&>(*this))) return static_cast<const Node*>(this);
    for (const auto& child : m_children) {
      if (const Node* found = child->FindInSubtree(visit)) return found;
    }
    return nullptr;
  }

  // Calls visit for every node of this subtree, this one first, then the children depth-first in order.
  template <typename Visit>
  void VisitSubtree(Visit visit) {
    visit(static_cast<Node&>(*this));
    for (auto& child : m_children) child->VisitSubtree(visit);
  }

 protected:
  void ClearTree() {
    m_bHasChildren = 0;
    m_pParent = nullptr;
    m_children.clear();
  }

 private:
  int m_bHasChildren = 0;
  Node* m_pParent = nullptr;
  std::vector<std::unique_ptr<Node>> m_children;
};

}  // namespace keelbrin
