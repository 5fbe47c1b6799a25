// The group tree of the "用户管理" tab: the logged-in workroom's groups, each level loaded from the server
// ("QryChildGroup") when it is first expanded.  Groups are added, edited and deleted from the context menu
// and tool bar 136 (CGroupDlg), and moved by drag and drop ("MoveGroup"), which re-creates the moved subtree
// under its new parent.  Selecting a group lists its users (CUserListWnd::ListGroup).
//
// Each item carries its own heap copy of its group id as item data, freed when the item is deleted.
//
// User-interface thread only.
#pragma once

#include "core/DragImage.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/treeview.h"
#include "zylfc/ZylWnd.h"

class CUserListWnd;

class CGroupWnd : public CZylWnd {
  DECLARE_DYNCREATE(CGroupWnd)

 public:
  static constexpr UINT kTreeId = 4000;
  static constexpr UINT kCommandAddGroup = 140;
  static constexpr UINT kCommandDeleteGroup = 141;
  static constexpr UINT kCommandEditGroup = 142;
  static constexpr UINT kCommandGroupRights = 32772;
  static constexpr UINT kCommandHolderRights = 11010;  // sent by no menu or bar of the module
  static constexpr UINT kCommandSettings = 32784;
  static constexpr UINT kCommandFiles = 32785;
  enum Image : int { kImageGroup = 0, kImageRoot = 1, kImageSortGroup = 2 };

  CGroupWnd();
  ~CGroupWnd() override;

  void SetUserList(CUserListWnd* userList) { m_pUserList = userList; }
  // Deletes every item and inserts the workroom's root group (g_WorkroomRecord), with an expander.
  void ResetRoot();

  CTreeCtrl& Tree() { return m_Tree; }
  // The group id an item carries; empty for none.
  CString GroupIdOf(HTREEITEM item) const;
  bool IsSortGroup(HTREEITEM item) const;
  // The item's path: its ancestors' texts and its own joined by "/" from the root down.
  CString PathOf(HTREEITEM item) const;
  // The item under a point in screen coordinates (on its icon, label or state icon); null elsewhere.
  HTREEITEM ItemAt(CPoint screenPoint) const;

  // Whether the dragged group may be dropped onto the target: not itself, not its parent, not inside its
  // subtree, and the dragged group is neither the workroom's user group nor its member group.
  bool CanDropGroup(HTREEITEM dragged, HTREEITEM target) const;
  // Whether users of the selected group may be dropped onto the target group: not the selected group, not the
  // root, the selected group not the root, both under the same root, and the target neither the workroom's
  // user group nor its member group.
  bool CanDropUsers(HTREEITEM target) const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnAddGroup();
  void OnDeleteGroup();
  void OnEditGroup();
  void OnGroupRights();
  void OnHolderRights();
  void OnSettings();
  void OnFiles();

  DECLARE_MESSAGE_MAP()

 private:
  struct GroupRow {
    CString groupId;
    CString name;
    bool sortGroup;
    bool hasChildren;
  };

  HTREEITEM InsertGroup(HTREEITEM parent, const GroupRow& row);
  void LoadChildren(HTREEITEM item);
  // The item a command acts on: the context item (used once), else the selection.
  HTREEITEM TakeCommandItem();
  void ClearExpanderWhenChildless(HTREEITEM item);
  // Inserts a copy of source and its subtree under parent; answers the copy.
  HTREEITEM CopySubtree(HTREEITEM source, HTREEITEM parent);
  void EndDrag();
  void DropGroup(HTREEITEM dragged, HTREEITEM target);
  bool IsInSubtree(HTREEITEM item, HTREEITEM subtreeRoot) const;
  HTREEITEM RootOf(HTREEITEM item) const;

  CTreeCtrl m_Tree;
  CImageList m_Images;
  CUserListWnd* m_pUserList = nullptr;
  HTREEITEM m_hContextItem = nullptr;
  bool m_bDragging = false;
  HTREEITEM m_hDragItem = nullptr;
  HTREEITEM m_hDropTarget = nullptr;
  atelion::DragImage m_DragImage;
  HCURSOR m_hArrowCursor = nullptr;
  HCURSOR m_hNoDropCursor = nullptr;
};
