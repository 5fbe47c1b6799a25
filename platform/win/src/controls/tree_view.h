// The tree view control behind "SysTreeView32" (see win/treeview.h for what it does).
#pragma once

#include <optional>

#include "item_actions.h"
#include "item_views.h"
#include "tree_items.h"

namespace win::views {

class TreeView final : public ItemView, public UserActionTarget {
 public:
  explicit TreeView(HWND hwnd) : ItemView(hwnd) {}

  void Paint(HDC dc, const RECT& client) override;
  void FinishLabelEdit(bool cancel) override;
  // Items are named by their visible row counted from the first item, or by text: the first item that shows
  // it in a walk of the whole tree, parents before their children.
  bool PerformUserAction(const UiStep& step, std::string* error) override;

 private:
  std::optional<LRESULT> OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPress(PressTracker::Button button, WPARAM keys, POINT point) override;
  void OnDragStart() override;
  LRESULT OnClick(PressTracker::Button button) override;
  void OnDoubleClick(WPARAM keys, POINT point) override;
  void OnKey(WPARAM key) override;
  void DeleteEverything() override;

  // One row on the screen: its item, its place and the item's boxes.
  struct Row {
    TreeNode* node;
    RECT bounds;  // the whole row across the client area
    int levels;   // indent cells left of the item
    RECT button;  // the last indent cell; empty for items without cells
    ItemBoxes boxes;
  };

  // Items.
  TreeNode* Live(HTREEITEM handle) const;  // a live item not being deleted
  TreeNode* ParentFor(HTREEITEM handle);   // null / TVI_ROOT: the hidden root
  HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert);
  bool PlaceAfter(TreeNode& parent, HTREEITEM where, std::string_view text, TreeNode*& after) const;
  BOOL DeleteItem(HTREEITEM handle);
  BOOL GetItem(TVITEMA* item) const;
  BOOL SetItem(const TVITEMA* item);
  HTREEITEM NextItem(HTREEITEM handle, UINT code);
  BOOL SortChildren(HTREEITEM parent, bool recurse);
  BOOL SortChildrenByCallback(const TVSORTCB* sort);

  // Expansion, selection and scrolling.  Each takes handles, since the parent's answers to notifications
  // may delete items.
  BOOL Expand(HTREEITEM handle, UINT code, bool byUser);
  BOOL Toggle(HTREEITEM handle) { return Expand(handle, TVE_TOGGLE, true); }
  BOOL SelectItem(UINT code, HTREEITEM handle);
  bool ChangeCaret(HTREEITEM handle, UINT action, bool mayRefuse = true);
  void MarkDropTarget(TreeNode* node);
  BOOL EnsureVisible(HTREEITEM handle);
  bool ExpandAncestors(HTREEITEM handle);
  TreeNode* Top();
  void ScrollTo(TreeNode* top);
  int VisibleCount() const;
  int ItemHeight() const;
  LRESULT SetItemHeight(WPARAM requested);

  // Notifications.
  LRESULT NotifyTree(UINT code, UINT action, const TreeNode* oldItem, const TreeNode* newItem, POINT drag = {});

  // Layout and painting.
  Row LayOutRow(TreeNode& node, int top);
  // The row of a visible item relative to the top row; nullopt for an item hidden in a collapsed parent.
  std::optional<int> ScreenRow(const TreeNode& node);
  TreeNode* NodeAtScreenRow(int row);
  TVHITTESTINFO HitTest(POINT point);
  BOOL GetItemRect(BOOL textOnly, RECT* rect);
  Highlight HighlightOf(const TreeNode& node) const;
  void PaintRow(HDC dc, const Row& row);
  void PaintLines(HDC dc, const Row& row);
  void PaintButton(HDC dc, const Row& row);
  ItemFace FaceOf(const TreeNode& node) const;

  HWND EditLabel(HTREEITEM handle);

  // Scripted steps.
  TreeNode* FindNamed(const UiItem& item);
  std::optional<controls::ItemSpot> Locate(const UiItem& item);

  TreeItems m_items;
  HIMAGELIST m_normalImages = nullptr;
  HIMAGELIST m_stateImages = nullptr;
  int m_indent = 19;
  int m_itemHeight = 0;  // 0: the default
  TreeNode* m_caret = nullptr;
  TreeNode* m_dropTarget = nullptr;
  TreeNode* m_top = nullptr;  // the item in the top row; null: the first item
  bool m_topNeedsCheck = false;
  HTREEITEM m_pressedItem = nullptr;  // the item a press went down on (label, icon or state image)
  HTREEITEM m_editedItem = nullptr;
};

}  // namespace win::views
