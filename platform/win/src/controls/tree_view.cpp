// The tree view's messages and the work on its items: insertion, deletion, fields, walks, sorting,
// expansion, selection, scrolling and label editing.  Layout, painting and input are in tree_view_paint.cpp.
#include "tree_view.h"

#include <algorithm>
#include <string>
#include <utility>

namespace win::views {
namespace {

LRESULT Result(HTREEITEM item) { return reinterpret_cast<LRESULT>(item); }
HTREEITEM ItemOf(std::uintptr_t value) { return reinterpret_cast<HTREEITEM>(value); }
HTREEITEM HandleOf(const TreeNode* node) { return node ? node->handle : nullptr; }

// An item as the notifications describe it.
TVITEMA Describe(const TreeNode* node) {
  TVITEMA item{};
  // A missing node is described by a zeroed record with a null handle.
  if (!node) return item;
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = node->handle;
  item.state = node->state;
  item.stateMask = 0xFFFF;
  item.lParam = node->data;
  return item;
}

void ApplyFields(TreeNode& node, const TVITEMA& item) {
  // A null text pointer with TVIF_TEXT set empties the text.
  if (item.mask & TVIF_TEXT) node.text = item.pszText ? item.pszText : "";
  if (item.mask & TVIF_IMAGE) node.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node.data = item.lParam;
  if (item.mask & TVIF_CHILDREN) node.childrenFlag = item.cChildren;
  // Only the bits in stateMask change: state 0x22 with mask 0x20 and value 0 becomes 0x02.
  if (item.mask & TVIF_STATE) node.state = (node.state & ~item.stateMask) | (item.state & item.stateMask);
}

// The item that takes the selection from a subtree being deleted: a sibling, else the parent.
TreeNode* Successor(TreeNode& top, const TreeItems& items) {
  // Dying candidates and the hidden root are passed over, so a lone top-level item has no
  // successor.
  for (TreeNode* candidate : {top.next, top.previous, top.parent})
    if (candidate && !candidate->dying && !items.IsRoot(*candidate)) return candidate;
  return nullptr;
}

}  // namespace

// An empty optional means the message was not handled here. WM_SIZE returns it too, after asking
// for a check of the top row.
std::optional<LRESULT> TreeView::OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TVM_INSERTITEMA:
      return Result(InsertItem(reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM:
      return DeleteItem(ItemOf(static_cast<std::uintptr_t>(lParam)));
    case TVM_EXPAND:
      return Expand(ItemOf(static_cast<std::uintptr_t>(lParam)), static_cast<UINT>(wParam), false);
    case TVM_GETITEMRECT:
      return GetItemRect(static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(m_items.Count());
    case TVM_GETINDENT:
      return m_indent;
    case TVM_SETINDENT:
      // The low word is read as signed, so 0xFFFF is -1 and clamps to 0.
      m_indent = std::clamp(static_cast<int>(static_cast<short>(LOWORD(wParam))), 0, 0x7FFF);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL  ? m_normalImages
                                       : wParam == TVSIL_STATE ? m_stateImages
                                                               : nullptr);
    case TVM_SETIMAGELIST: {
      HIMAGELIST* slot = wParam == TVSIL_NORMAL ? &m_normalImages : wParam == TVSIL_STATE ? &m_stateImages : nullptr;
      if (!slot) return 0;
      // The row height can depend on the normal images, so the top row may no longer fit the
      // window.
      m_topNeedsCheck = true;
      return reinterpret_cast<LRESULT>(std::exchange(*slot, reinterpret_cast<HIMAGELIST>(lParam)));
    }
    case TVM_GETNEXTITEM:
      return Result(NextItem(ItemOf(static_cast<std::uintptr_t>(lParam)), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
      return SelectItem(static_cast<UINT>(wParam), ItemOf(static_cast<std::uintptr_t>(lParam)));
    case TVM_GETITEMA:
      return GetItem(reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
      return SetItem(reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_EDITLABELA:
      return reinterpret_cast<LRESULT>(EditLabel(ItemOf(static_cast<std::uintptr_t>(lParam))));
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(m_editor.Window());
    case TVM_ENDEDITLABELNOW: {
      // Read first, because FinishLabelEdit clears m_editedItem.
      const bool editing = m_editedItem != nullptr;
      FinishLabelEdit(wParam != 0);
      return editing;
    }
    case TVM_GETVISIBLECOUNT:
      return VisibleCount();
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      *info = HitTest(info->pt);
      return Result(info->hItem);
    }
    case TVM_CREATEDRAGIMAGE: {
      const TreeNode* node = Live(ItemOf(static_cast<std::uintptr_t>(lParam)));
      if (!node) return 0;
      ItemFace face = FaceOf(*node);
      face.highlight = Highlight::None;
      face.stateImage = 0;
      return reinterpret_cast<LRESULT>(MakeDragImage(m_look, face, ItemHeight()));
    }
    case TVM_SORTCHILDREN:
      return SortChildren(ItemOf(static_cast<std::uintptr_t>(lParam)), wParam != 0);
    case TVM_SORTCHILDRENCB:
      return SortChildrenByCallback(reinterpret_cast<const TVSORTCB*>(lParam));
    case TVM_ENSUREVISIBLE:
      return EnsureVisible(ItemOf(static_cast<std::uintptr_t>(lParam)));
    case TVM_SETITEMHEIGHT:
      return SetItemHeight(wParam);
    case TVM_GETITEMHEIGHT:
      return ItemHeight();
    case TVM_SETBKCOLOR:
      return m_look.SetBackground(static_cast<COLORREF>(lParam));
    case TVM_SETTEXTCOLOR:
      return m_look.SetText(static_cast<COLORREF>(lParam));
    case TVM_GETBKCOLOR:
      return m_look.BackgroundSetting();
    case TVM_GETTEXTCOLOR:
      return m_look.TextSetting();
    case TVM_GETITEMSTATE: {
      // Find, not Live, so that the state can still be read while the item's deletion is being
      // notified.
      const TreeNode* node = m_items.Find(ItemOf(wParam));
      return node ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case WM_SIZE:
      m_topNeedsCheck = true;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void TreeView::DeleteEverything() {
  // With m_editedItem cleared, a later FinishLabelEdit returns at once, so the edit is dropped
  // without TVN_ENDLABELEDIT.
  m_editedItem = nullptr;
  m_editor.Close();
  DeleteItem(TVI_ROOT);
}

// Hides items that are being deleted. Operations that change the tree's structure or selection
// look handles up here, while plain reads use Find. After any notification the handle must be
// looked up again, because the receiver may have deleted the item.
TreeNode* TreeView::Live(HTREEITEM handle) const {
  TreeNode* node = m_items.Find(handle);
  return node && !node->dying ? node : nullptr;
}

TreeNode* TreeView::ParentFor(HTREEITEM handle) {
  if (!handle || handle == TVI_ROOT) return &m_items.Root();
  return Live(handle);
}

HTREEITEM TreeView::InsertItem(const TVINSERTSTRUCTA* insert) {
  if (!insert) return nullptr;
  TreeNode* parent = ParentFor(insert->hParent);
  const std::string_view text = (insert->item.mask & TVIF_TEXT) && insert->item.pszText ? insert->item.pszText : "";
  TreeNode* after = nullptr;
  // The parent and the position are both checked before a slot is taken, so a refused insertion
  // leaves the tree as it was.
  if (!parent || !PlaceAfter(*parent, insert->hInsertAfter, text, after)) return nullptr;
  TreeNode& node = m_items.Insert(*parent, after);
  ApplyFields(node, insert->item);
  return node.handle;
}

// Where a new item with `text` goes among the children of `parent`: after `after` (null: first).  False for
// an item that is not one of the children.
bool TreeView::PlaceAfter(TreeNode& parent, HTREEITEM where, std::string_view text, TreeNode*& after) const {
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (!where || where == TVI_LAST) {
    after = parent.lastChild;
  } else if (where == TVI_SORT) {
    // Stops at the first child greater than the text, so a new "b" among a, b, c goes after the
    // existing b. The children are expected to be in sorted order already.
    TreeNode* before = parent.firstChild;
    while (before && CompareNoCase(before->text, text) <= 0) before = before->next;
    after = before ? before->previous : parent.lastChild;
  } else {
    // Special handles without a meaning here also end up at this lookup, find no item and make the
    // insertion fail.
    after = Live(where);
    return after && after->parent == &parent;
  }
  return true;
}

// Works in phases: collect the nodes, mark them dying, move the caret, notify for each node, drop
// the references to them, and erase last. Null and TVI_ROOT delete all top-level branches but keep
// the hidden root.
BOOL TreeView::DeleteItem(HTREEITEM handle) {
  const bool all = !handle || handle == TVI_ROOT;
  TreeNode* top = all ? &m_items.Root() : Live(handle);
  if (!top) return FALSE;
  std::vector<TreeNode*> branches;
  for (TreeNode* branch = all ? top->firstChild : top; branch; branch = all ? branch->next : nullptr)
    branches.push_back(branch);
  std::vector<TreeNode*> doomed;
  if (all) doomed.reserve(m_items.Count());
  for (TreeNode* branch : branches) TreeItems::AppendSubtreeBottomUp(*branch, doomed);
  // A delete started from a deletion notification must not reach items whose deletion is under way.
  if (std::any_of(doomed.begin(), doomed.end(), [](const TreeNode* node) { return node->dying; })) return FALSE;
  // Everything is marked before the first notification, so Live refuses the whole set to any
  // handler that calls back in.
  for (TreeNode* node : doomed) node->dying = true;
  if (const TreeNode* edited = m_items.Find(m_editedItem); edited && edited->dying) {
    m_editedItem = nullptr;
    m_editor.Close();
  }

  if (m_caret && m_caret->dying) {
    // When everything goes, or no successor exists, the caret stays on the dying item through the
    // notifications and is then cleared without a selection change being sent.
    TreeNode* successor = all ? nullptr : Successor(*top, m_items);
    if (successor) ChangeCaret(successor->handle, TVC_UNKNOWN, false);
  }
  for (TreeNode* node : doomed) NotifyTree(TVN_DELETEITEM, 0, node, nullptr);

  // The items lived until now so that the notifications' receivers could read them.
  if (m_caret && m_caret->dying) m_caret = nullptr;
  if (m_dropTarget && m_dropTarget->dying) m_dropTarget = nullptr;
  if (m_top && m_top->dying) {
    // The top row passes to the next sibling of the deleted item or of its nearest ancestor that
    // has one: deleting A2, the last child of A, gives A's sibling B. If nothing follows, the row
    // above takes over. This must happen before Erase cuts the links.
    TreeNode* below = nullptr;
    for (TreeNode* at = top; !all && !below && !m_items.IsRoot(*at); at = at->parent) below = at->next;
    m_top = below ? below : all ? nullptr : m_items.PreviousVisible(*top);
  }
  m_topNeedsCheck = true;
  // These pointers are still good, since a nested delete refuses dying items. Top-level items
  // added by a handler are not in the list and survive.
  for (TreeNode* branch : branches) m_items.Erase(*branch);
  return TRUE;
}

BOOL TreeView::GetItem(TVITEMA* item) const {
  // Find also returns dying items, so a receiver of TVN_DELETEITEM can still query them.
  const TreeNode* node = item ? m_items.Find(item->hItem) : nullptr;
  if (!node) return FALSE;
  if (item->mask & TVIF_TEXT) CopyTextOut(node->text, item->pszText, item->cchTextMax);
  if (item->mask & TVIF_IMAGE) item->iImage = node->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
  if (item->mask & TVIF_STATE) item->state = node->state & item->stateMask;
  if (item->mask & TVIF_PARAM) item->lParam = node->data;
  // Real children report 1 whatever value was stored.
  if (item->mask & TVIF_CHILDREN) item->cChildren = node->ChildrenFlag();
  return TRUE;
}

BOOL TreeView::SetItem(const TVITEMA* item) {
  TreeNode* node = item ? m_items.Find(item->hItem) : nullptr;
  if (!node) return FALSE;
  ApplyFields(*node, *item);
  return TRUE;
}

HTREEITEM TreeView::NextItem(HTREEITEM handle, UINT code) {
  switch (code) {
    case TVGN_ROOT:
      return HandleOf(m_items.Root().firstChild);
    case TVGN_CARET:
      return HandleOf(m_caret);
    case TVGN_DROPHILITE:
      return HandleOf(m_dropTarget);
    case TVGN_FIRSTVISIBLE:
      // Top() may correct m_top first, which is why this method is not const.
      return HandleOf(Top());
    case TVGN_LASTVISIBLE:
      // This is the last row of the expanded tree, not the last one that fits in the window.
      return HandleOf(m_items.LastVisible());
    default:
      break;
  }
  if (code == TVGN_CHILD && (!handle || handle == TVI_ROOT)) return HandleOf(m_items.Root().firstChild);
  const TreeNode* node = m_items.Find(handle);
  if (!node) return nullptr;
  switch (code) {
    case TVGN_NEXT:
      return HandleOf(node->next);
    case TVGN_PREVIOUS:
      return HandleOf(node->previous);
    case TVGN_PARENT:
      return m_items.IsRoot(*node->parent) ? nullptr : node->parent->handle;
    case TVGN_CHILD:
      return HandleOf(node->firstChild);
    case TVGN_NEXTVISIBLE:
      // The walk would give a meaningless neighbour for an item inside a collapsed branch, so
      // hidden items yield null.
      return m_items.IsVisible(*node) ? HandleOf(m_items.NextVisible(*node)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      return m_items.IsVisible(*node) ? HandleOf(m_items.PreviousVisible(*node)) : nullptr;
    default:
      return nullptr;
  }
}

BOOL TreeView::SortChildren(HTREEITEM parentHandle, bool recurse) {
  TreeNode* parent = ParentFor(parentHandle);
  if (!parent) return FALSE;
  // An explicit stack replaces recursion, so the depth of the tree does not use up the call stack.
  std::vector<TreeNode*> pending{parent};
  while (!pending.empty()) {
    TreeNode* next = pending.back();
    pending.pop_back();
    m_items.SortChildren(*next, [](const TreeNode& a, const TreeNode& b) { return CompareNoCase(a.text, b.text) < 0; });
    for (TreeNode* child = recurse ? next->firstChild : nullptr; child; child = child->next) pending.push_back(child);
  }
  return TRUE;
}

BOOL TreeView::SortChildrenByCallback(const TVSORTCB* sort) {
  TreeNode* parent = sort && sort->lpfnCompare ? ParentFor(sort->hParent) : nullptr;
  if (!parent) return FALSE;
  m_items.SortChildren(*parent, [sort](const TreeNode& a, const TreeNode& b) {
    // The callback sees only the items' lParam values; a negative result puts the first one ahead,
    // and ties keep their order.
    return sort->lpfnCompare(a.data, b.data, sort->lParam) < 0;
  });
  return TRUE;
}

BOOL TreeView::Expand(HTREEITEM handle, UINT code, bool byUser) {
  TreeNode* node = Live(handle);
  if (!node || !node->HasChildren()) return FALSE;
  // TVE_TOGGLE covers both the collapse and expand bits, so the mask strips modifiers such as
  // TVE_COLLAPSERESET; a code with neither bit is refused below.
  UINT action = code & TVE_TOGGLE;
  if (action == TVE_TOGGLE) action = node->IsExpanded() ? TVE_COLLAPSE : TVE_EXPAND;
  if (action == 0) return FALSE;
  const bool expand = action == TVE_EXPAND;
  // Through the message only the first expansion is told, as on Windows; the user's always are.
  const bool notify = byUser || (expand && !(node->state & TVIS_EXPANDEDONCE));
  // A nonzero answer from the parent vetoes the change. The handler may also have deleted the item
  // or added children, hence the fresh lookup that follows.
  if (notify && NotifyTree(TVN_ITEMEXPANDING, action, nullptr, node)) return FALSE;
  if (!(node = Live(handle))) return FALSE;
  if (expand) {
    node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    node->state &= ~TVIS_EXPANDED;
    // The caret may not stay in a hidden row, so it moves to the collapsed item and the parent
    // cannot refuse. IsWithin counts the item itself, which is why that case is excluded.
    if (m_caret && m_caret != node && TreeItems::IsWithin(*m_caret, *node)) ChangeCaret(handle, TVC_UNKNOWN, false);
    if ((code & TVE_COLLAPSERESET) && (node = Live(handle))) {
      // Clearing this bit makes the next expansion by message notify again, so the parent can
      // refill the children removed here. Each deletion notifies, so the item is looked up anew on
      // every round.
      node->state &= ~TVIS_EXPANDEDONCE;
      while (node && node->firstChild && DeleteItem(node->firstChild->handle)) node = Live(handle);
    }
    m_topNeedsCheck = true;
  }
  if (notify && (node = Live(handle))) NotifyTree(TVN_ITEMEXPANDED, action, nullptr, node);
  return TRUE;
}

BOOL TreeView::SelectItem(UINT code, HTREEITEM handle) {
  // The flag is masked off, so a code behaves the same with or without it.
  constexpr UINT kNoSingleExpand = 0x8000;
  if (handle && !Live(handle)) return FALSE;
  switch (code & ~kNoSingleExpand) {
    case TVGN_CARET:
      if (!handle) return ChangeCaret(nullptr, TVC_UNKNOWN) ? TRUE : FALSE;
      ExpandAncestors(handle);
      // Expanding ancestors sends notifications, so the item may be gone by now; ChangeCaret
      // checks the handle again.
      if (!ChangeCaret(handle, TVC_UNKNOWN)) return FALSE;
      EnsureVisible(handle);
      return TRUE;
    case TVGN_DROPHILITE:
      MarkDropTarget(Live(handle));
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (!handle) return FALSE;
      ExpandAncestors(handle);
      // A handler may have deleted the item during the expansion.
      if (!Live(handle)) return FALSE;
      ScrollTo(Live(handle));
      return TRUE;
    default:
      return FALSE;
  }
}

bool TreeView::ChangeCaret(HTREEITEM handle, UINT action, bool mayRefuse) {
  if (handle && !Live(handle)) return false;
  // Selecting the current caret item succeeds without notifications.
  if (HandleOf(m_caret) == handle) return true;
  // TVN_SELCHANGING goes out even when mayRefuse is false; only its answer is ignored.
  if (NotifyTree(TVN_SELCHANGING, action, m_caret, Live(handle)) && mayRefuse) return false;
  TreeNode* target = Live(handle);
  if (handle && !target) return false;  // deleted by the parent meanwhile
  // The old caret is read here and not before the notification, because the handler may have moved
  // or deleted it. TVN_SELCHANGED then goes out with the new state already in place.
  TreeNode* old = std::exchange(m_caret, target);
  if (old) old->state &= ~TVIS_SELECTED;
  if (target) target->state |= TVIS_SELECTED;
  NotifyTree(TVN_SELCHANGED, action, old, target);
  return true;
}

void TreeView::MarkDropTarget(TreeNode* node) {
  // Clearing before setting keeps the bit right when the same node is passed again.
  if (m_dropTarget) m_dropTarget->state &= ~TVIS_DROPHILITED;
  m_dropTarget = node;
  if (node) node->state |= TVIS_DROPHILITED;
}

bool TreeView::ExpandAncestors(HTREEITEM handle) {
  // Handles are kept instead of pointers, because each expansion may let the parent delete items.
  std::vector<HTREEITEM> collapsed;
  const TreeNode* node = Live(handle);
  for (const TreeNode* at = node ? node->parent : nullptr; at && !m_items.IsRoot(*at); at = at->parent)
    if (!at->IsExpanded()) collapsed.push_back(at->handle);
  // The list runs from the inside out, so it is read backwards: for an item under A and B, A opens
  // before B.
  for (auto at = collapsed.rbegin(); at != collapsed.rend(); ++at) Expand(*at, TVE_EXPAND, false);
  // True if any ancestor was collapsed, even when its expansion was refused.
  return !collapsed.empty();
}

BOOL TreeView::EnsureVisible(HTREEITEM handle) {
  const bool expanded = ExpandAncestors(handle);
  TreeNode* node = Live(handle);
  // A refused expansion leaves the item hidden, and there is then no row to scroll to.
  if (!node || !m_items.IsVisible(*node)) return FALSE;
  const int page = std::max(VisibleCount(), 1);
  const int row = m_items.RowOf(*node);
  const int topRow = m_items.RowOf(*Top());
  const bool scrolled = row < topRow || row >= topRow + page;
  if (row < topRow) ScrollTo(node);
  // Puts the item in the last full row: with a page of 10 and the item at row 25, the top becomes
  // row 16.
  if (row >= topRow + page) ScrollTo(m_items.StepVisible(node, 1 - page));
  // As on Windows, the result is true only for scrolling without any expansion.
  return scrolled && !expanded;
}

TreeNode* TreeView::Top() {
  // Without a stored top the first item serves. If the stored one is in a collapsed branch, the
  // climb below ends at an ancestor that is visible.
  TreeNode* top = m_top ? m_top : m_items.Root().firstChild;
  while (top && !m_items.IsVisible(*top)) top = top->parent;
  m_top = top;
  if (m_topNeedsCheck && top) {
    // No empty rows at the bottom while there are items above the top row.
    m_topNeedsCheck = false;
    const int page = VisibleCount();
    // With 30 rows, a page of 10 and the top at row 25, only 5 rows remain, so the top moves up 5
    // to row 20. StepVisible stops at the first item when the tree is shorter than a page.
    const int below = m_items.RowCount() - m_items.RowOf(*top);
    if (below < page) m_top = m_items.StepVisible(top, below - page);
  }
  return m_top;
}

void TreeView::ScrollTo(TreeNode* top) {
  m_top = top;
  // Only asks for the check; Top() does the row counting when the top is next needed.
  m_topNeedsCheck = true;
}

int TreeView::VisibleCount() const {
  const RECT client = Client();
  // Counts whole rows only: 105 pixels at a height of 20 give 5.
  return std::max<int>(client.bottom - client.top, 0) / ItemHeight();
}

// A stored height of 0 means that the height follows the font and images through m_look.
int TreeView::ItemHeight() const { return m_itemHeight > 0 ? m_itemHeight : m_look.RowHeight(m_normalImages); }

LRESULT TreeView::SetItemHeight(WPARAM requested) {
  const int previous = ItemHeight();
  const int height = static_cast<short>(LOWORD(requested));
  if (height == -1) {
    m_itemHeight = 0;
  } else {
    m_itemHeight = std::max(height, 1);
    // Rounds down to an even height, 17 to 16, unless the style allows odd ones. A height of 1 is
    // left alone because it would become 0, which selects the default.
    if (!(Style() & TVS_NONEVENHEIGHT) && m_itemHeight > 1) m_itemHeight &= ~1;
  }
  m_topNeedsCheck = true;
  return previous;
}

// Returns the parent's answer, which callers read as a refusal for the "changing" and "expanding"
// codes. The items are described without their text.
LRESULT TreeView::NotifyTree(UINT code, UINT action, const TreeNode* oldItem, const TreeNode* newItem, POINT drag) {
  NMTREEVIEWA record{};
  record.action = action;
  record.itemOld = Describe(oldItem);
  record.itemNew = Describe(newItem);
  record.ptDrag = drag;
  return NotifyParent(code, record.hdr);
}

HWND TreeView::EditLabel(HTREEITEM handle) {
  // An edit in progress is ended and offered to the parent as accepted before a new one begins.
  FinishLabelEdit(false);
  TreeNode* node = Live(handle);
  if (!node) return nullptr;
  // The parent gets a copy, so writing into the buffer does not change the item.
  std::string text = node->text;
  NMTVDISPINFOA info{};
  info.item = Describe(node);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text.data();
  // The size includes the terminator: "abc" gives 4.
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (NotifyParent(TVN_BEGINLABELEDIT, info.hdr)) return nullptr;
  EnsureVisible(handle);
  // Both the notification and the scrolling may have led to the item's deletion.
  node = Live(handle);
  const std::optional<int> row = node ? ScreenRow(*node) : std::nullopt;
  if (!row) return nullptr;
  const Row layout = LayOutRow(*node, *row * ItemHeight());
  if (!m_editor.Open(Hwnd(), layout.boxes.label, node->text, m_look.Font())) return nullptr;
  // Set only once the editor is open, so a failure on the way leaves no edit to finish.
  m_editedItem = handle;
  return m_editor.Window();
}

void TreeView::FinishLabelEdit(bool cancel) {
  // Cleared before the parent is told, so a nested call returns at once and the end of an edit is
  // notified once.
  const HTREEITEM handle = std::exchange(m_editedItem, nullptr);
  if (!handle) return;
  std::string text = m_editor.Text();
  NMTVDISPINFOA info{};
  info.item = Describe(Live(handle));
  info.item.mask |= TVIF_TEXT;
  // A null text tells the parent that the edit was cancelled.
  info.item.pszText = cancel ? nullptr : text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  const LRESULT accepted = NotifyParent(TVN_ENDLABELEDIT, info.hdr);
  m_editor.Close();
  TreeNode* node = Live(handle);
  // Copies up to the first null, since the parent may have shortened the text in the buffer:
  // "abcdef" cut after three characters is stored as "abc".
  if (!cancel && accepted && node) node->text = text.c_str();
}

}  // namespace win::views
