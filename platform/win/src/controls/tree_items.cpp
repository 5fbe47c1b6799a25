/*
 * Keeps the nodes of a tree in numbered slots, maintains the links between them and walks those
 * links. Insert takes a slot, gives its node a handle and links it in; Find goes back from a
 * handle to its node; Erase unlinks a subtree and frees its slots for reuse. Node pointers stay
 * valid until the node is erased. An item is a visible row when its ancestors are all expanded,
 * and the walks over visible rows expect to start at such an item.
 */
#include "tree_items.h"

#include <algorithm>

namespace win::views {
namespace {

constexpr std::uint32_t kGenerationMask = 0x7FFFFFFF;  // keeps handles apart from TVI_ROOT and friends

TreeNode* LastVisibleWithin(TreeNode* node) {
  while (node->IsExpanded() && node->lastChild) node = node->lastChild;
  return node;
}

}  // namespace

// Slot 2 with generation 3 gives 0x0000000300000003: the generation fills the high half, and the
// low half holds the slot plus one so that it is not zero for slot 0.
HTREEITEM TreeItems::HandleOf(std::size_t slot, std::uint32_t generation) {
  const std::uint64_t value = (std::uint64_t{generation} << 32) | (slot + 1);
  return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(value));
}

std::size_t TreeItems::SlotIndexOf(HTREEITEM handle) {
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  // A null handle wraps round to the largest index, which the range check in Find then rejects.
  return static_cast<std::size_t>((value & 0xFFFFFFFF) - 1);
}

TreeNode* TreeItems::Find(HTREEITEM handle) const {
  const std::size_t index = SlotIndexOf(handle);
  if (index >= m_slotCount) return nullptr;
  Slot& slot = SlotAt(index);
  // Comparing the whole handle also compares the generation, so a stale handle to a reused slot
  // finds nothing.
  return slot.used && slot.node.handle == handle ? &slot.node : nullptr;
}

TreeNode& TreeItems::Insert(TreeNode& parent, TreeNode* after) {
  std::size_t index;
  if (!m_freeSlots.empty()) {
    index = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    // The 257th slot starts a second block; growing the vector moves only the block pointers, not
    // the nodes.
    if (m_slotCount == m_blocks.size() * kSlotsPerBlock) m_blocks.push_back(std::make_unique<Slot[]>(kSlotsPerBlock));
    index = m_slotCount++;
  }
  Slot& slot = SlotAt(index);
  slot.used = true;
  slot.node.handle = HandleOf(index, slot.generation);
  Link(slot.node, parent, after);
  ++m_count;
  return slot.node;
}

// The node's former neighbours are not touched, so it must be new or come from a list that is
// being rebuilt.
void TreeItems::Link(TreeNode& node, TreeNode& parent, TreeNode* after) {
  node.parent = &parent;
  node.previous = after;
  node.next = after ? after->next : parent.firstChild;
  (node.previous ? node.previous->next : parent.firstChild) = &node;
  (node.next ? node.next->previous : parent.lastChild) = &node;
}

void TreeItems::Unlink(TreeNode& node) {
  TreeNode& parent = *node.parent;
  (node.previous ? node.previous->next : parent.firstChild) = node.next;
  (node.next ? node.next->previous : parent.lastChild) = node.previous;
  node.previous = node.next = nullptr;
}

void TreeItems::Erase(TreeNode& node) {
  Unlink(node);
  std::vector<TreeNode*> gone;
  // The subtree is listed before anything is freed, because Free clears the links this walk
  // follows.
  AppendSubtreeBottomUp(node, gone);
  for (TreeNode* each : gone) Free(*each);
}

void TreeItems::Free(TreeNode& node) {
  const std::size_t index = SlotIndexOf(node.handle);
  Slot& slot = SlotAt(index);
  // The new generation makes the old handle stale; after 0x7FFFFFFF the mask yields 0, which is
  // skipped in favour of 1.
  slot.generation = (slot.generation + 1) & kGenerationMask;
  if (slot.generation == 0) slot.generation = 1;
  slot.node = TreeNode{};
  slot.used = false;
  m_freeSlots.push_back(index);
  --m_count;
}

void TreeItems::SortChildren(TreeNode& parent,
                             const std::function<bool(const TreeNode&, const TreeNode&)>& goesBefore) {
  std::vector<TreeNode*> children;
  for (TreeNode* child = parent.firstChild; child; child = child->next) children.push_back(child);
  std::stable_sort(children.begin(), children.end(),
                   [&](const TreeNode* a, const TreeNode* b) { return goesBefore(*a, *b); });
  // With nothing before the node, Link takes its next sibling from firstChild, so the old ends
  // must be cleared first.
  parent.firstChild = parent.lastChild = nullptr;
  for (TreeNode* child : children) Link(*child, parent, parent.lastChild);
}

void TreeItems::AppendSubtreeBottomUp(TreeNode& top, std::vector<TreeNode*>& order) {
  // Depth first, each node after its children, without recursion (trees may be deep).
  TreeNode* node = &top;
  while (node->firstChild) node = node->firstChild;
  while (true) {
    order.push_back(node);
    if (node == &top) break;
    if (node->next) {
      node = node->next;
      while (node->firstChild) node = node->firstChild;
    } else {
      node = node->parent;
    }
  }
}

bool TreeItems::IsWithin(const TreeNode& node, const TreeNode& top) {
  for (const TreeNode* at = &node; at; at = at->parent)
    if (at == &top) return true;
  return false;
}

int TreeItems::Depth(const TreeNode& node) const {
  int depth = 0;
  for (const TreeNode* at = node.parent; at && at != &m_root; at = at->parent) ++depth;
  return depth;
}

bool TreeItems::IsVisible(const TreeNode& node) const {
  for (const TreeNode* at = node.parent; at && at != &m_root; at = at->parent)
    if (!at->IsExpanded()) return false;
  return true;
}

TreeNode* TreeItems::NextVisible(const TreeNode& node) const {
  if (node.IsExpanded() && node.firstChild) return node.firstChild;
  // Climbs until an ancestor has a next sibling: from the last child of A to A's sibling B.
  for (const TreeNode* at = &node; at && at != &m_root; at = at->parent)
    if (at->next) return at->next;
  return nullptr;
}

TreeNode* TreeItems::PreviousVisible(const TreeNode& node) const {
  if (node.previous) return LastVisibleWithin(node.previous);
  return node.parent == &m_root ? nullptr : node.parent;
}

TreeNode* TreeItems::LastVisible() const { return m_root.lastChild ? LastVisibleWithin(m_root.lastChild) : nullptr; }

int TreeItems::RowOf(const TreeNode& node) const {
  int row = 0;
  // A hidden node is never met, so its result equals RowCount().
  for (const TreeNode* at = m_root.firstChild; at && at != &node; at = NextVisible(*at)) ++row;
  return row;
}

int TreeItems::RowCount() const {
  int rows = 0;
  for (const TreeNode* at = m_root.firstChild; at; at = NextVisible(*at)) ++rows;
  return rows;
}

TreeNode* TreeItems::StepVisible(TreeNode* from, int rows) const {
  for (; from && rows > 0; --rows) {
    TreeNode* next = NextVisible(*from);
    if (!next) break;
    from = next;
  }
  for (; from && rows < 0; ++rows) {
    TreeNode* previous = PreviousVisible(*from);
    if (!previous) break;
    from = previous;
  }
  return from;
}

}  // namespace win::views
