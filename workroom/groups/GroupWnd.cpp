/*
 * Shows the workroom's groups as a tree that loads each level from the server when it is first
 * expanded, and lets the user add, edit, delete and drag groups. Each tree item owns a heap
 * CString with its group id, made in InsertGroup and freed in OnDeleteItem, and its image records
 * whether it is a sort group. Selecting an item passes the group to the user list. Deletes and
 * moves go to the server first, and the tree changes only once the request succeeds. A drag runs
 * from OnBeginDrag through OnMouseMove to OnLButtonUp, sharing the dragged item and the current
 * drop target.
 */
#include "groups/GroupWnd.h"

#include <algorithm>

#include "core/ContextPoint.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "files/WmFileManageDlg.h"
#include "groups/GroupDlg.h"
#include "rights/OpRightDlg.h"
#include "settings/WorkroomSettingsDlg.h"
#include "users/UserListWnd.h"
#include "win/menu.h"
#include "win/msgbox.h"
#include "win/textfield.h"

IMPLEMENT_DYNCREATE(CGroupWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CGroupWnd, CZylWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_NOTIFY(TVN_ITEMEXPANDING, CGroupWnd::kTreeId, &CGroupWnd::OnItemExpanding)
ON_NOTIFY(TVN_SELCHANGED, CGroupWnd::kTreeId, &CGroupWnd::OnSelChanged)
ON_NOTIFY(NM_RCLICK, CGroupWnd::kTreeId, &CGroupWnd::OnRightClick)
ON_NOTIFY(TVN_BEGINDRAG, CGroupWnd::kTreeId, &CGroupWnd::OnBeginDrag)
ON_NOTIFY(TVN_DELETEITEM, CGroupWnd::kTreeId, &CGroupWnd::OnDeleteItem)
ON_COMMAND(CGroupWnd::kCommandAddGroup, &CGroupWnd::OnAddGroup)
ON_COMMAND(CGroupWnd::kCommandDeleteGroup, &CGroupWnd::OnDeleteGroup)
ON_COMMAND(CGroupWnd::kCommandEditGroup, &CGroupWnd::OnEditGroup)
ON_COMMAND(CGroupWnd::kCommandGroupRights, &CGroupWnd::OnGroupRights)
ON_COMMAND(CGroupWnd::kCommandHolderRights, &CGroupWnd::OnHolderRights)
ON_COMMAND(CGroupWnd::kCommandSettings, &CGroupWnd::OnSettings)
ON_COMMAND(CGroupWnd::kCommandFiles, &CGroupWnd::OnFiles)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

// TVS_SHOWSELALWAYS keeps the selected group marked while the focus is in another window.
constexpr DWORD kGroupTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
constexpr char kToolBarName[] = "组";
constexpr char kRootMenuText[] = "添加组(&A)";

constexpr char kQueryChildrenFailed[] = "查询子组失败:%s";
constexpr char kGroupDeleteFailed[] = "删除组失败：%s";
constexpr char kGroupMoveFailed[] = "移动组失败：\n%s！";
constexpr char kGroupDeleteQuestion[] = "确定删除组：%s吗？";
// The first %s is the dragged group and the second its new parent, the order in which OnLButtonUp
// passes them.
constexpr char kGroupMoveQuestion[] = "确认要把组“%s”移至组“%s”下吗？";

}  // namespace

CGroupWnd::CGroupWnd() = default;
CGroupWnd::~CGroupWnd() = default;

int CGroupWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_Tree.Create(kGroupTreeStyle, CRect(0, 0, 0, 0), this, kTreeId)) return -1;
  // The bitmap and the tool bar come from the module's own resources, so the scope must be open
  // before both are loaded. A failed image list is not fatal: the tree just has no pictures.
  atelion::ModuleResourceScope resources;
  if (m_Images.Create(kBitmapGroupTree, kImageSize, 0, kTransparentColour)) m_Tree.SetImageList(&m_Images, TVSIL_NORMAL);
  LoadToolBar(kToolBarGroup, kToolBarName, 0, 0, this);
  m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_hNoDropCursor = ::LoadCursor(nullptr, IDC_NO);
  return 0;
}

void CGroupWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  // A size message can arrive before OnCreate has made the tree.
  if (!m_Tree.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  client = RecalcToolBarLayout(client);
  // Room is left for the caption unless the dock state is locked. The min keeps the rectangle from
  // turning inside out when the window is lower than the caption: top then equals bottom and the
  // tree gets no height.
  if (!IsDockStatusLocked()) client.top = std::min(client.bottom, client.top + kZylWndCaptionHeight);
  m_Tree.MoveWindow(&client);
}

// ---- Items -----------------------------------------------------------------------------------------------------

void CGroupWnd::ResetRoot() {
  m_hContextItem = nullptr;
  // Deleting the items sends TVN_DELETEITEM for each, which frees their id strings.
  m_Tree.DeleteAllItems();
  // The root is marked as having children without asking the server, so it gets an expander and
  // its first expansion runs the query.
  InsertGroup(TVI_ROOT, {FieldString(g_WorkroomRecord.GroupID), FieldString(g_WorkroomRecord.Name), false, true});
}

// Adds the row as the last child and hands a new id string to the item. Returns null when the
// insertion fails. The root gets its own image whatever row.sortGroup says; below it the image is
// chosen by the flag, and IsSortGroup later reads the flag back from it.
HTREEITEM CGroupWnd::InsertGroup(HTREEITEM parent, const GroupRow& row) {
  const int image = parent == TVI_ROOT ? kImageRoot : row.sortGroup ? kImageSortGroup : kImageGroup;
  TVINSERTSTRUCT insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPSTR>(row.name.GetString());
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  // Setting the child count explicitly shows an expander before any child is loaded. The tree then
  // no longer works it out itself, so code that adds or removes children must update it.
  insert.item.cChildren = row.hasChildren ? 1 : 0;
  insert.item.lParam = reinterpret_cast<LPARAM>(new CString(row.groupId));
  HTREEITEM item = m_Tree.InsertItem(&insert);
  // Without an item no TVN_DELETEITEM will come, so the string is freed here.
  if (!item) delete reinterpret_cast<CString*>(insert.item.lParam);
  return item;
}

// This is the one place where the id string of an inserted item is freed, whether the item goes
// alone, with its parent or in DeleteAllItems. The remembered context item is dropped too, so no
// command runs on a dead handle.
void CGroupWnd::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  delete reinterpret_cast<CString*>(tree->itemOld.lParam);
  if (tree->itemOld.hItem == m_hContextItem) m_hContextItem = nullptr;
  *pResult = 0;
}

// Returns a copy, so the id stays usable after the item is deleted; a null item gives an empty id.
CString CGroupWnd::GroupIdOf(HTREEITEM item) const {
  const auto* id = item ? reinterpret_cast<const CString*>(m_Tree.GetItemData(item)) : nullptr;
  return id ? *id : CString();
}

// The flag lives only in the item's image, so changing an image changes the answer here. The root
// has its own image and is not a sort group.
bool CGroupWnd::IsSortGroup(HTREEITEM item) const {
  int image = 0;
  int selected = 0;
  return item && m_Tree.GetItemImage(item, image, selected) && image == kImageSortGroup;
}

// Walks up from the item and puts each parent in front. For C under B under the root A, the path
// grows from "C" to "B/C" to "A/B/C"; a null item gives an empty path.
CString CGroupWnd::PathOf(HTREEITEM item) const {
  CString path;
  for (HTREEITEM at = item; at; at = m_Tree.GetParentItem(at))
    path = at == item ? m_Tree.GetItemText(at) : m_Tree.GetItemText(at) + "/" + path;
  return path;
}

HTREEITEM CGroupWnd::ItemAt(CPoint screenPoint) const {
  CPoint point = screenPoint;
  m_Tree.ScreenToClient(&point);
  UINT flags = 0;
  HTREEITEM item = m_Tree.HitTest(point, &flags);
  // Only the icon, the label or the state icon counts as a hit; the expander, the indent and the
  // space beside the label give null.
  return (flags & TVHT_ONITEM) ? item : nullptr;
}

HTREEITEM CGroupWnd::RootOf(HTREEITEM item) const {
  HTREEITEM root = item;
  while (HTREEITEM parent = m_Tree.GetParentItem(root)) root = parent;
  return root;
}

// The walk starts at the item itself, so an item counts as inside its own subtree.
bool CGroupWnd::IsInSubtree(HTREEITEM item, HTREEITEM subtreeRoot) const {
  for (HTREEITEM at = item; at; at = m_Tree.GetParentItem(at))
    if (at == subtreeRoot) return true;
  return false;
}

// Refuses a drop that changes nothing (the present parent) and one that would put a group under
// itself or its own descendant. The root cannot be moved either, since every item lies in its
// subtree. The workroom's user group and member group may not be moved, but they may receive other
// groups.
bool CGroupWnd::CanDropGroup(HTREEITEM dragged, HTREEITEM target) const {
  if (!dragged || !target || m_Tree.GetParentItem(dragged) == target || IsInSubtree(target, dragged)) return false;
  const CString id = GroupIdOf(dragged);
  return id != FieldString(g_WorkroomRecord.UserGroupID) && id != FieldString(g_WorkroomRecord.MemberGroupID);
}

// The source is the selected group, whose users OnSelChanged lists. Both groups must lie below the
// same root and neither may be the root. Unlike in CanDropGroup, it is the target that may not be
// the user group or the member group.
bool CGroupWnd::CanDropUsers(HTREEITEM target) const {
  HTREEITEM selected = m_Tree.GetSelectedItem();
  if (!target || !selected || target == selected) return false;
  if (!m_Tree.GetParentItem(target) || !m_Tree.GetParentItem(selected) || RootOf(target) != RootOf(selected))
    return false;
  const CString id = GroupIdOf(target);
  return id != FieldString(g_WorkroomRecord.UserGroupID) && id != FieldString(g_WorkroomRecord.MemberGroupID);
}

// ---- Loading ---------------------------------------------------------------------------------------------------

void CGroupWnd::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  // Only an item without child items is queried, so a loaded level is not fetched again, while one
  // whose query failed is tried again at the next expansion.
  if (tree->action == TVE_EXPAND && !m_Tree.GetChildItem(tree->itemNew.hItem)) LoadChildren(tree->itemNew.hItem);
  *pResult = 0;
}

void CGroupWnd::LoadChildren(HTREEITEM item) {
  WaitCursor wait;
  const CString groupId = GroupIdOf(item);
  WorkroomRequest request("QryChildGroup");
  request.Body().AddMultiLevelNode("Group/GroupID", groupId);
  if (!request.Send(groupId)) {
    ShowMessage(kQueryChildrenFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  CNodeList rows;
  if (request.Answer()) request.Answer()->SelectNodes("Groups/Group", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    const CQorNode* row = rows.GetNext(position);
    // Any ChildNum other than exactly "0" gives the row an expander; its own children are fetched
    // when it is opened.
    InsertGroup(item, {row->GetValue("GroupID"), row->GetValue("Name"), IsFlagTrue(row->GetValue("IsSortGroup")),
                       row->GetValue("ChildNum") != "0"});
  }
  // The rows inserted above keep OnItemExpanding from querying again if this call notifies it.
  // Sorting follows because InsertGroup appends in the order of the answer.
  m_Tree.Expand(item, TVE_EXPAND);
  m_Tree.SortChildren(item);
}

void CGroupWnd::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
  // The new item is null when the selection is cleared, for instance while the tree is emptied;
  // the user list is then left alone.
  if (m_pUserList && item) m_pUserList->ListGroup(GroupIdOf(item), m_Tree.GetItemText(item), IsSortGroup(item), true);
  *pResult = 0;
}

// ---- Commands --------------------------------------------------------------------------------------------------

void CGroupWnd::OnRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 1;
  const CPoint screen = MessageScreenPoint();
  HTREEITEM item = ItemAt(screen);
  if (!item) return;
  // A right click does not move the tree's selection, so the item under the pointer is remembered
  // for the command handlers. It has to outlast this method, because the menu's WM_COMMAND arrives
  // after TrackPopupMenu returns.
  m_hContextItem = item;
  atelion::ModuleResourceScope resources;
  // The root stands for the workroom itself, so its menu offers nothing but adding a group.
  if (!m_Tree.GetParentItem(item)) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCommandAddGroup, kRootMenuText);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(kMenuGroup)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Prefers the right-clicked item and falls back to the selection, as for a tool bar command.
// Clearing the remembered item makes it serve a single command.
HTREEITEM CGroupWnd::TakeCommandItem() {
  HTREEITEM item = m_hContextItem ? m_hContextItem : m_Tree.GetSelectedItem();
  m_hContextItem = nullptr;
  return item;
}

void CGroupWnd::OnAddGroup() {
  HTREEITEM item = TakeCommandItem();
  if (!item) return;
  atelion::ModuleResourceScope resources;
  CGroupDlg dialog(this);
  dialog.Setup(CGroupDlg::kModeAdd, PathOf(item), GroupIdOf(item));
  if (dialog.DoModal() != IDOK) return;
  const CGroupDlg::Result result = dialog.GetResult();
  HTREEITEM added = InsertGroup(item, {result.groupId, result.name, result.sortGroup, false});
  m_Tree.EnsureVisible(added);
  // The parent may have been inserted with a child count of 0, and the tree does not correct an
  // explicit count by itself, so the expander is switched on here.
  TVITEM children = {};
  children.mask = TVIF_CHILDREN;
  children.hItem = item;
  children.cChildren = 1;
  m_Tree.SetItem(&children);
  m_Tree.Expand(item, TVE_EXPAND);
}

void CGroupWnd::OnEditGroup() {
  HTREEITEM item = TakeCommandItem();
  if (!item) return;
  atelion::ModuleResourceScope resources;
  CGroupDlg dialog(this);
  HTREEITEM parent = m_Tree.GetParentItem(item);
  // The root has no parent, so an empty parent id is passed for it.
  dialog.Setup(CGroupDlg::kModeModify, PathOf(item), parent ? GroupIdOf(parent) : CString(), GroupIdOf(item));
  if (dialog.DoModal() != IDOK) return;
  const CGroupDlg::Result result = dialog.GetResult();
  m_Tree.SetItemText(item, result.name);
  const int image = result.sortGroup ? kImageSortGroup : kImageGroup;
  m_Tree.SetItemImage(item, image, image);
}

void CGroupWnd::OnGroupRights() {
  HTREEITEM item = TakeCommandItem();
  if (!item) return;
  const CString groupId = GroupIdOf(item);
  atelion::ModuleResourceScope resources;
  COpRightDlg dialog;
  dialog.SetupGroup(RouteOf(groupId), groupId, m_Tree.GetItemText(item));
  dialog.DoModal();
}

void CGroupWnd::OnHolderRights() {
  HTREEITEM item = TakeCommandItem();
  if (!item) return;
  const CString groupId = GroupIdOf(item);
  atelion::ModuleResourceScope resources;
  COpRightDlg dialog;
  dialog.SetupHolder(FALSE, RouteOf(groupId), groupId, m_Tree.GetItemText(item));
  dialog.DoModal();
}

void CGroupWnd::OnSettings() {
  // The workroom id is empty while no workroom is logged in, and there is then nothing to set up.
  const CString workroomId(win::FieldText(g_WorkroomRecord.WorkroomID));
  if (workroomId.IsEmpty()) return;
  atelion::ModuleResourceScope resources;
  CWorkroomSettingsDlg dialog(this);
  dialog.SetWorkroom(workroomId);
  dialog.DoModal();
}

void CGroupWnd::OnFiles() {
  const CString workroomId(win::FieldText(g_WorkroomRecord.WorkroomID));
  if (workroomId.IsEmpty()) return;
  atelion::ModuleResourceScope resources;
  CWmFileManageDlg dialog(this);
  dialog.SetFileArea(RouteOf(workroomId), CString(win::FieldText(g_WorkroomRecord.InfoSortID)));
  dialog.DoModal();
}

void CGroupWnd::OnDeleteGroup() {
  HTREEITEM item = TakeCommandItem();
  if (!item) return;
  if (ShowMessage(kGroupDeleteQuestion, m_Tree.GetItemText(item), kConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  WaitCursor wait;
  const CString groupId = GroupIdOf(item);
  WorkroomRequest request("DelGroup");
  request.Body().AddMultiLevelNode("Group/GroupID", groupId);
  if (!request.Send(groupId)) {
    ShowMessage(kGroupDeleteFailed, request.Error(), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  // The parent must be fetched before the deletion, after which the item's handle is no longer
  // valid. DeleteItem takes the loaded descendants along and frees their ids through OnDeleteItem.
  HTREEITEM parent = m_Tree.GetParentItem(item);
  m_Tree.DeleteItem(item);
  ClearExpanderWhenChildless(parent);
}

// Undoes the explicit child count from InsertGroup once the last child is gone; otherwise an
// expander would remain with nothing behind it. A null item, such as the root's parent, is
// ignored.
void CGroupWnd::ClearExpanderWhenChildless(HTREEITEM item) {
  if (!item || m_Tree.GetChildItem(item)) return;
  TVITEM children = {};
  children.mask = TVIF_CHILDREN;
  children.hItem = item;
  children.cChildren = 0;
  m_Tree.SetItem(&children);
}

// ---- Drag and drop ---------------------------------------------------------------------------------------------

void CGroupWnd::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  m_hDragItem = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
  m_hDropTarget = nullptr;
  m_DragImage.Begin(m_Tree.CreateDragImage(m_hDragItem));
  m_bDragging = true;
  // With the capture, mouse moves and the button release reach this window instead of the tree
  // that covers it, so the two handlers below can follow the drag.
  SetCapture();
}

void CGroupWnd::OnMouseMove(UINT nFlags, CPoint point) {
  CZylWnd::OnMouseMove(nFlags, point);
  if (!m_bDragging) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  m_DragImage.Move(screen);
  // The target is worked out afresh on every move, so leaving a valid item also clears it and its
  // highlight. OnLButtonUp therefore relies on a non-null target having passed CanDropGroup.
  m_hDropTarget = nullptr;
  HTREEITEM target = ItemAt(screen);
  if (target && CanDropGroup(m_hDragItem, target)) {
    m_hDropTarget = target;
    ::SetCursor(m_hArrowCursor);
  } else {
    ::SetCursor(m_hNoDropCursor);
  }
  m_Tree.SelectDropTarget(m_hDropTarget);
}

// Clears the flag before ReleaseCapture, so a mouse message that follows is no longer taken as
// part of the drag.
void CGroupWnd::EndDrag() {
  m_bDragging = false;
  m_DragImage.End();
  ReleaseCapture();
  m_Tree.SelectDropTarget(nullptr);
  ::SetCursor(m_hArrowCursor);
}

void CGroupWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  CZylWnd::OnLButtonUp(nFlags, point);
  if (!m_bDragging) return;
  // The drag ends before the question appears, so the message box does not open under a captured
  // mouse with the drag image still showing.
  EndDrag();
  HTREEITEM dragged = m_hDragItem;
  HTREEITEM target = m_hDropTarget;
  m_hDragItem = m_hDropTarget = nullptr;
  if (!target) return;
  CString question;
  question.Format(kGroupMoveQuestion, m_Tree.GetItemText(dragged).GetString(), m_Tree.GetItemText(target).GetString());
  if (::MessageBoxA(nullptr, question, kConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  DropGroup(dragged, target);
}

void CGroupWnd::DropGroup(HTREEITEM dragged, HTREEITEM target) {
  // Redrawing is off during the whole move, so each way out must turn it on again; the failure
  // path does so before showing its message.
  m_Tree.SetRedraw(FALSE);
  const CString groupId = GroupIdOf(dragged);
  WorkroomRequest request("MoveGroup");
  request.Body().AddMultiLevelNode("Group/GroupID", groupId);
  request.Body().AddMultiLevelNode("SupGroup/GroupID", GroupIdOf(target));
  if (!request.Send(groupId)) {
    m_Tree.SetRedraw(TRUE);
    ShowMessage(kGroupMoveFailed, ReasonOrUnknown(request.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  // A tree view cannot move an item to another parent, so the subtree is copied first and the
  // original deleted afterwards. The old parent is read while the dragged item still exists.
  HTREEITEM moved = CopySubtree(dragged, target);
  HTREEITEM oldParent = m_Tree.GetParentItem(dragged);
  m_Tree.DeleteItem(dragged);
  ClearExpanderWhenChildless(oldParent);
  m_Tree.SortChildren(target);
  m_Tree.Expand(target, TVE_EXPAND);
  // Selecting the copy also makes OnSelChanged list the moved group's users.
  m_Tree.SelectItem(moved);
  m_Tree.EnsureVisible(moved);
  m_Tree.SetRedraw(TRUE);
}

// Copies the item and its loaded descendants, giving each copy its own id string so that deleting
// the source frees only the source's. The child count is copied as well: a group that was never
// expanded keeps its expander and loads its children later. The parent must lie outside the
// source's subtree, which CanDropGroup ensures; otherwise the loop would meet its own copies.
HTREEITEM CGroupWnd::CopySubtree(HTREEITEM source, HTREEITEM parent) {
  TVITEM item = {};
  item.mask = TVIF_CHILDREN | TVIF_IMAGE;
  item.hItem = source;
  m_Tree.GetItem(&item);
  HTREEITEM copy =
      InsertGroup(parent, {GroupIdOf(source), m_Tree.GetItemText(source), item.iImage == kImageSortGroup, item.cChildren != 0});
  for (HTREEITEM child = m_Tree.GetChildItem(source); child; child = m_Tree.GetNextSiblingItem(child))
    CopySubtree(child, copy);
  return copy;
}
