// The items of a tree view: a hierarchy of nodes linked to parent, children and siblings, found by their
// handles.
//
// Nodes live in slots allocated a block at a time, so their addresses never change and a tree of thousands
// of items costs few allocations.  A handle holds the node's slot and the slot's generation, so a slot can
// serve a new node after its node is gone while the old handle stays stale: a handle value is never handed
// out twice (generations wrap after 2^31 reuses of one slot).  Insertion at either end or after a sibling and
// every step of a walk are constant time; a node's depth and its place among the visible rows are found by
// walking.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/treeview.h"

namespace win::views {

struct TreeNode {
  HTREEITEM handle = nullptr;
  TreeNode* parent = nullptr;  // the hidden root for top-level items
  TreeNode* firstChild = nullptr;
  TreeNode* lastChild = nullptr;
  TreeNode* previous = nullptr;
  TreeNode* next = nullptr;

  std::string text;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  int childrenFlag = 0;  // cChildren as set; real children count as 1
  LPARAM data = 0;
  bool dying = false;  // being deleted: its notifications are going out

  bool IsExpanded() const { return (state & TVIS_EXPANDED) != 0; }
  // Whether it shows an expand button: it has children, or says so.
  bool HasChildren() const { return firstChild != nullptr || childrenFlag != 0; }
  int ChildrenFlag() const { return firstChild ? 1 : childrenFlag; }
};

class TreeItems {
 public:
  TreeItems() = default;
  TreeItems(const TreeItems&) = delete;
  TreeItems& operator=(const TreeItems&) = delete;

  // The hidden root: the parent of the top-level items; not an item itself.
  TreeNode& Root() { return m_root; }
  const TreeNode& Root() const { return m_root; }
  bool IsRoot(const TreeNode& node) const { return &node == &m_root; }
  // The live item of a handle; null for null, special, stale or foreign handles.
  TreeNode* Find(HTREEITEM handle) const;
  std::size_t Count() const { return m_count; }

  // A new, empty item under `parent` after `after` (a child of parent), or first when after is null.
  TreeNode& Insert(TreeNode& parent, TreeNode* after);
  // Unlinks an item and its subtree and frees them; their handles go stale.
  void Erase(TreeNode& node);
  // Puts the children of `parent` in the order `goesBefore` gives, keeping the order of equal ones.
  void SortChildren(TreeNode& parent, const std::function<bool(const TreeNode&, const TreeNode&)>& goesBefore);

  // Appends the items of a subtree, children before their parent (the order they are deleted in).
  static void AppendSubtreeBottomUp(TreeNode& top, std::vector<TreeNode*>& order);
  static bool IsWithin(const TreeNode& node, const TreeNode& top);

  // Top-level items have depth 0.
  int Depth(const TreeNode& node) const;
  // Every ancestor expanded.
  bool IsVisible(const TreeNode& node) const;
  // The visible rows in order: null past either end.
  TreeNode* NextVisible(const TreeNode& node) const;
  TreeNode* PreviousVisible(const TreeNode& node) const;
  TreeNode* LastVisible() const;
  // The row of a visible item counted from the first item, and the number of rows.
  int RowOf(const TreeNode& node) const;
  int RowCount() const;
  // The visible item `rows` rows below (negative: above) `from`, stopping at either end.
  TreeNode* StepVisible(TreeNode* from, int rows) const;

 private:
  struct Slot {
    TreeNode node;
    std::uint32_t generation = 1;
    bool used = false;
  };
  static constexpr std::size_t kSlotsPerBlock = 256;

  static HTREEITEM HandleOf(std::size_t slot, std::uint32_t generation);
  static std::size_t SlotIndexOf(HTREEITEM handle);
  Slot& SlotAt(std::size_t index) const { return m_blocks[index / kSlotsPerBlock][index % kSlotsPerBlock]; }
  void Link(TreeNode& node, TreeNode& parent, TreeNode* after);
  static void Unlink(TreeNode& node);
  void Free(TreeNode& node);

  TreeNode m_root;
  std::vector<std::unique_ptr<Slot[]>> m_blocks;
  std::size_t m_slotCount = 0;  // slots ever used; the rest of the last block is fresh
  std::vector<std::size_t> m_freeSlots;
  std::size_t m_count = 0;
};

}  // namespace win::views
