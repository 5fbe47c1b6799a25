/*
 * Shows the category tree and turns its menu commands into server requests and dialogs. A level
 * loads in two steps: the expanding notification adds a placeholder and stops redrawing, then the
 * expanded one replaces the placeholder with the rows the server returns. A right click stores the
 * item under the pointer, and the menu command that follows takes it, so commands act on the
 * clicked item rather than the selected one. After a successful reorder the parent is emptied and
 * a posted message expands it again through the same loading path.
 */
#include "info/InfoSortWnd.h"

#include <algorithm>

#include "core/ContextPoint.h"
#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "info/AutoNotifySettingsDlg.h"
#include "info/InfoRightDlg.h"
#include "info/InfoSortDlg.h"
#include "win/menu.h"
#include "win/msgbox.h"

IMPLEMENT_DYNAMIC(CInfoSortWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CInfoSortWnd, CZylWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_NOTIFY(TVN_ITEMEXPANDING, CInfoSortWnd::kTreeId, &CInfoSortWnd::OnItemExpanding)
ON_NOTIFY(TVN_ITEMEXPANDED, CInfoSortWnd::kTreeId, &CInfoSortWnd::OnItemExpanded)
ON_NOTIFY(NM_RCLICK, CInfoSortWnd::kTreeId, &CInfoSortWnd::OnRightClick)
ON_NOTIFY(TVN_DELETEITEM, CInfoSortWnd::kTreeId, &CInfoSortWnd::OnDeleteItem)
ON_MESSAGE(CInfoSortWnd::WM_SORT_REEXPAND, &CInfoSortWnd::OnSortReexpand)
ON_COMMAND(CInfoSortWnd::kCommandAdd, &CInfoSortWnd::OnAddSort)
ON_COMMAND(CInfoSortWnd::kCommandDelete, &CInfoSortWnd::OnDeleteSort)
ON_COMMAND(CInfoSortWnd::kCommandEdit, &CInfoSortWnd::OnEditSort)
ON_COMMAND(CInfoSortWnd::kCommandMoveUp, &CInfoSortWnd::OnMoveUp)
ON_COMMAND(CInfoSortWnd::kCommandMoveDown, &CInfoSortWnd::OnMoveDown)
ON_COMMAND(CInfoSortWnd::kCommandNotify, &CInfoSortWnd::OnNotifySettings)
ON_COMMAND(CInfoSortWnd::kCommandRights, &CInfoSortWnd::OnRights)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr DWORD kSortTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
constexpr RECT kTreeRect = {0, 0, 200, 200};
constexpr int kInitialImages = 10;
constexpr int kImageGrowth = 1;
constexpr char kPlaceholderText[] = "请稍候...";

constexpr char kSortTreeQueryFailed[] = "查询信息分类失败:\n%s";
constexpr char kSortDeleteFailed[] = "删除信息分类失败:\n%s";
constexpr char kSortMoveFailed[] = "修改信息分类次序失败:\n%s";
constexpr char kSortDeleteQuestion[] = "确实要删除信息分类“%s”吗？";

// The elements of a "QryChildInfoSort" row, each with the message its absence gives.
constexpr char kNoSortIdNode[] = "无法获取信息分类代码节点！";
constexpr char kNoSortNameNode[] = "无法获取信息分类名称节点！";
constexpr char kNoChildNumNode[] = "无法获取子分类节点！";
constexpr char kNoHiddenNode[] = "无法找到是否隐藏节点！";

struct SortRow {
  CString id;
  CString name;
  CString childNum;
  CString hidden;
};

// The row's elements; false with the first missing one's message in *error.
bool ReadSortRow(const CQorNode& row, SortRow* out, CString* error) {
  const struct {
    const char* element;
    CString* value;
    const char* missing;
  } fields[] = {{"InfoSortID", &out->id, kNoSortIdNode},
                {"Name", &out->name, kNoSortNameNode},
                {"ChildNum", &out->childNum, kNoChildNumNode},
                {"IsHidden", &out->hidden, kNoHiddenNode}};
  for (const auto& field : fields) {
    if (!row.GetValue(field.element, *field.value)) {
      *error = field.missing;
      return false;
    }
  }
  return true;
}

}  // namespace

CInfoSortWnd::CInfoSortWnd() = default;
CInfoSortWnd::~CInfoSortWnd() = default;

int CInfoSortWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes the window's creation fail. Missing images do not: the tree then works
  // without icons.
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_Tree.Create(kSortTreeStyle, kTreeRect, this, kTreeId)) return -1;
  atelion::ModuleResourceScope resources;
  if (m_Images.Create(kImageSize, kImageSize, ILC_MASK | ILC_COLOR8, kInitialImages, kImageGrowth)) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(kBitmapInfoSort)) m_Images.Add(&bitmap, kTransparentColour);
    // The tree only refers to the image list and does not own it, so the list is a member that
    // lives as long as the window.
    m_Tree.SetImageList(&m_Images, TVSIL_NORMAL);
  }
  return 0;
}

void CInfoSortWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  // A size message can arrive before the tree has been created.
  if (!m_Tree.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // An unlocked pane keeps room at the top for its caption. The minimum stops the tree's height
  // from going negative when the pane is lower than the caption.
  if (!IsDockStatusLocked()) client.top = std::min(client.bottom, client.top + kZylWndCaptionHeight);
  m_Tree.SetWindowPos(&CWnd::wndTop, client.left, client.top, client.Width(), client.Height(), 0);
}

// ---- Items -----------------------------------------------------------------------------------------------------

void CInfoSortWnd::ResetRoot() {
  m_hContextItem = m_hPendingItem = m_hPlaceholder = nullptr;
  m_Tree.DeleteAllItems();
  // The root gets its expander before anything is known about its children; they are asked for
  // when it is first expanded.
  InsertSort(TVI_ROOT, FieldString(g_WorkroomRecord.Name), FieldString(g_WorkroomRecord.InfoSortID), true, false);
}

HTREEITEM CInfoSortWnd::InsertSort(HTREEITEM parent, const CString& text, const CString& id, bool hasChildren,
                                   bool hidden) {
  // Only the first child needs to switch the parent's expander on; a parent that already has a
  // child is left alone.
  if (parent != TVI_ROOT && !m_Tree.GetChildItem(parent)) SetChildrenFlag(parent, true);
  TVINSERTSTRUCT insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  // The structure wants a non-const pointer, but an insertion only reads the text.
  insert.item.pszText = const_cast<LPSTR>(text.GetString());
  insert.item.iImage = hidden ? kImageHidden : kImageSort;
  insert.item.iSelectedImage = hidden ? kImageHidden : kImageSortSelected;
  insert.item.cChildren = hasChildren ? 1 : 0;
  // The item owns this copy from here on, and OnDeleteItem frees it.
  insert.item.lParam = reinterpret_cast<LPARAM>(new CString(id));
  HTREEITEM item = m_Tree.InsertItem(&insert);
  // An item that was never inserted sends no delete notification, so the copy is freed here.
  if (!item) delete reinterpret_cast<CString*>(insert.item.lParam);
  return item;
}

void CInfoSortWnd::SetChildrenFlag(HTREEITEM item, bool hasChildren) {
  TVITEM children = {};
  children.mask = TVIF_CHILDREN;
  children.hItem = item;
  children.cChildren = hasChildren ? 1 : 0;
  m_Tree.SetItem(&children);
}

void CInfoSortWnd::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  // The placeholder has null item data, for which delete does nothing.
  delete reinterpret_cast<CString*>(tree->itemOld.lParam);
  // Forgets a remembered handle as soon as its item goes, so that no later step uses a dead
  // handle. This also covers items deleted as part of a subtree.
  for (HTREEITEM* kept : {&m_hContextItem, &m_hPendingItem, &m_hPlaceholder})
    if (*kept == tree->itemOld.hItem) *kept = nullptr;
  *pResult = 0;
}

CString CInfoSortWnd::SortIdOf(HTREEITEM item) const {
  // A null item and an item without data both give an empty id, which callers treat as "not a
  // category".
  const auto* id = item ? reinterpret_cast<const CString*>(m_Tree.GetItemData(item)) : nullptr;
  return id ? *id : CString();
}

// ---- Loading ---------------------------------------------------------------------------------------------------

void CInfoSortWnd::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  if (tree->action != TVE_EXPAND) return;
  HTREEITEM item = tree->itemNew.hItem;
  // Children already present mean the level is loaded. Clearing the pending item makes
  // OnItemExpanded skip the request.
  if (m_Tree.GetChildItem(item)) {
    m_hPendingItem = nullptr;
    return;
  }
  m_hPendingItem = item;
  // Redrawing stays off until OnItemExpanded has swapped the placeholder for the real rows, so the
  // two handlers must stay paired.
  m_Tree.SetRedraw(FALSE);
  m_hPlaceholder = m_Tree.InsertItem(kPlaceholderText, item, TVI_LAST);
}

void CInfoSortWnd::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  if (tree->action != TVE_EXPAND || !m_hPendingItem) return;
  HTREEITEM item = m_hPendingItem;
  m_hPendingItem = nullptr;
  // The placeholder goes before loading, so that InsertSort finds an empty parent and the check
  // after the load counts real children only. OnDeleteItem resets the member.
  if (m_hPlaceholder) m_Tree.DeleteItem(m_hPlaceholder);
  LoadChildren(item);
  // The expander follows what was really inserted: an item left without children loses it.
  SetChildrenFlag(item, m_Tree.GetChildItem(item) != nullptr);
  m_Tree.SetRedraw(TRUE);
  ScrollChildrenIntoView(item);
}

void CInfoSortWnd::ScrollChildrenIntoView(HTREEITEM item) {
  // Brings the children into view one after another, and stops at a child that is already the top
  // visible row.
  for (HTREEITEM child = m_Tree.GetChildItem(item); child; child = m_Tree.GetNextSiblingItem(child)) {
    if (child == m_Tree.GetFirstVisibleItem()) return;
    m_Tree.EnsureVisible(child);
  }
}

bool CInfoSortWnd::LoadChildren(HTREEITEM item) {
  const CString sortId = SortIdOf(item);
  if (sortId.IsEmpty()) return true;
  WaitCursor wait;
  WorkroomRequest request("QryChildInfoSort");
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", sortId);
  request.Body().AddNode("ShowHidden", kTrue);
  if (!request.Send(sortId)) {
    ShowWarning(kSortTreeQueryFailed, request.Error());
    return true;
  }
  CNodeList rows;
  // Without an answer the list stays empty and nothing is inserted.
  if (request.Answer()) request.Answer()->SelectNodes("InfoSorts/InfoSort", &rows);
  for (POSITION position = rows.GetHeadPosition(); position;) {
    SortRow row;
    CString error;
    // The first incomplete row ends the load with a warning; rows inserted before it stay in the
    // tree.
    if (!ReadSortRow(*rows.GetNext(position), &row, &error)) {
      ShowWarning(kSortTreeQueryFailed, error);
      return true;
    }
    // Any count other than "0" gives the row an expander, so "3" does and "0" does not.
    InsertSort(item, row.name, row.id, row.childNum != "0", IsFlagTrue(row.hidden));
  }
  if (!rows.IsEmpty()) SetChildrenFlag(item, true);
  return true;
}

// ---- Commands --------------------------------------------------------------------------------------------------

void CInfoSortWnd::OnRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 1;
  const CPoint screen = MessageScreenPoint();
  CPoint point = screen;
  m_Tree.ScreenToClient(&point);
  UINT flags = 0;
  HTREEITEM item = m_Tree.HitTest(point, &flags);
  // TVHT_ONITEM covers the icon, label and state icon; a click on the indent, the button or the
  // space to the right opens no menu.
  if (!item || !(flags & TVHT_ONITEM)) return;
  // The menu's choice arrives later as a separate WM_COMMAND, so the item has to be kept in a
  // member until then.
  m_hContextItem = item;
  atelion::ModuleResourceScope resources;
  CMenu menu;
  if (!menu.LoadMenu(kMenuInfoSort)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // An item without a parent is the workroom itself.
  if (!m_Tree.GetParentItem(item)) {
    popup->DeleteMenu(kCommandDelete, MF_BYCOMMAND);
    popup->DeleteMenu(kCommandEdit, MF_BYCOMMAND);
  }
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Each command handler starts here. Clearing the member means one right click serves one command
// at most.
HTREEITEM CInfoSortWnd::TakeContextItem() {
  HTREEITEM item = m_hContextItem;
  m_hContextItem = nullptr;
  return SortIdOf(item).IsEmpty() ? nullptr : item;
}

void CInfoSortWnd::OnAddSort() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  // Declared before the dialog, so the module's resources stay selected until the dialog has been
  // destroyed.
  atelion::ModuleResourceScope resources;
  CInfoSortDlg dialog;
  dialog.Setup(CInfoSortDlg::kModeAdd, m_Tree.GetItemText(item), SortIdOf(item));
  if (dialog.DoModal() != IDOK) return;
  CString code;
  CString name;
  dialog.GetResult(code, name);
  InsertSort(item, name, code, false, dialog.GetHidden());
}

void CInfoSortWnd::OnEditSort() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  atelion::ModuleResourceScope resources;
  CInfoSortDlg dialog;
  dialog.Setup(CInfoSortDlg::kModeModify, m_Tree.GetItemText(item), CString(), SortIdOf(item));
  if (dialog.DoModal() != IDOK) return;
  CString code;
  CString name;
  dialog.GetResult(code, name);
  m_Tree.SetItemText(item, name);
}

void CInfoSortWnd::OnDeleteSort() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  if (ShowMessage(kSortDeleteQuestion, m_Tree.GetItemText(item), kConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  WaitCursor wait;
  WorkroomRequest request("DelInfoSort");
  request.Body().AddMultiLevelNode("InfoSort/InfoSortID", SortIdOf(item));
  // This request is sent with the workroom's id, whereas loading and reordering send the
  // category's own. The item leaves the tree only after the server has accepted.
  if (!request.Send(FieldString(g_WorkroomRecord.WorkroomID))) {
    ShowWarning(kSortDeleteFailed, request.Error());
    return;
  }
  m_Tree.DeleteItem(item);
}

void CInfoSortWnd::OnMoveUp() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  // Going in front of the previous sibling moves the item up one place: with A, B, C, moving C
  // sends B as the next one and gives A, C, B. A first child has no previous sibling and stays
  // put.
  if (HTREEITEM previous = m_Tree.GetPrevSiblingItem(item)) MoveSort(item, previous);
}

void CInfoSortWnd::OnMoveDown() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  // Moving down means going in front of the sibling after the next. With A, B, C, moving A sends C
  // and gives B, A, C; moving B finds nothing after C, so null puts it at the end.
  if (HTREEITEM next = m_Tree.GetNextSiblingItem(item)) MoveSort(item, m_Tree.GetNextSiblingItem(next));
}

// The item must have a parent, because that is what gets reloaded. Once this returns true, the
// handles of the item and its siblings are no longer valid.
bool CInfoSortWnd::MoveSort(HTREEITEM item, HTREEITEM next) {
  const CString sortId = SortIdOf(item);
  WaitCursor wait;
  WorkroomRequest request("ModInfoSortOrder");
  CQorNode* sort = request.Body().AddNode("InfoSort");
  sort->AddNode("InfoSortID", sortId);
  sort->AddNode("NextInfoSortID", next ? SortIdOf(next) : CString());
  if (!request.Send(sortId)) {
    ShowWarning(kSortMoveFailed, request.Error());
    return false;
  }
  HTREEITEM parent = m_Tree.GetParentItem(item);
  // The reset collapse empties the parent and lets the next expansion be told again, so it loads anew.
  m_Tree.Expand(parent, TVE_COLLAPSE | TVE_COLLAPSERESET);
  while (HTREEITEM child = m_Tree.GetChildItem(parent)) m_Tree.DeleteItem(child);
  // Posted rather than called, so the expansion and its request run after the current command
  // handler has returned.
  PostMessage(WM_SORT_REEXPAND, reinterpret_cast<WPARAM>(parent), 0);
  return true;
}

LRESULT CInfoSortWnd::OnSortReexpand(WPARAM wParam, LPARAM) {
  HTREEITEM item = reinterpret_cast<HTREEITEM>(wParam);
  m_Tree.SelectItem(item);
  // The parent is empty by now, so this goes through OnItemExpanding and OnItemExpanded and asks
  // the server for the new order.
  m_Tree.Expand(item, TVE_EXPAND);
  return 0;
}

void CInfoSortWnd::OnNotifySettings() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  atelion::ModuleResourceScope resources;
  CAutoNotifySettingsDlg dialog;
  dialog.Setup(SortIdOf(item));
  dialog.DoModal();
}

void CInfoSortWnd::OnRights() {
  HTREEITEM item = TakeContextItem();
  if (!item) return;
  // The id is copied once, since it serves both as the route's source and as the dialog's
  // category.
  const CString sortId = SortIdOf(item);
  atelion::ModuleResourceScope resources;
  CInfoRightDlg dialog;
  dialog.Setup(RouteOf(sortId), sortId);
  dialog.DoModal();
}
