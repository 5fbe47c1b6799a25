#include "views/BaseTreeView.h"

#include <climits>
#include <string_view>

#include "core/TextGroups.h"
#include "records/FriendInfo.h"
#include "views/PanelLock.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngWords;

namespace {

// Styles the tree takes on its initial update (buttons and lines, no tool tips of its own: it sets the
// host's), and the styles it gives up.
constexpr DWORD kAddedStyles = WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_NOTOOLTIPS;
constexpr DWORD kRemovedStyles = TVS_EDITLABELS;
// Images of an expanded and a collapsed group.
constexpr int kImageExpanded = 1;
constexpr int kImageCollapsed = 0;
// Bytes the tool tip passes over after the nickname: " ： " before the job when a mark was replaced, else
// " - " before the note.
constexpr int kSkipAfterMark = 4;
constexpr int kSkipWithoutMark = 3;

// The text from byte `first` on, starting at the first character boundary there or after it.
CString TailFrom(const CString& text, int first) {
  const std::string_view bytes(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  std::size_t at = 0;
  while (at < bytes.size() && static_cast<int>(at) < first) at += win::GbkCharLength(bytes, at);
  return CString(bytes.substr(at));
}

// What the tool tip shows of a contact's label: the text after the nickname, with the presence mark (or,
// without one, the blocked mark) made a blank.
CString LabelAfterNickname(CString label, const CString& nickname) {
  const bool marked = label.Replace(GetLngText(kLngWords, 0, "（在线）"), " ") > 0 ||
                      label.Replace(GetLngText(kLngWords, 0, "（阻止）"), " ") > 0;
  const int at = label.Find(nickname);
  if (at < 0) return label;
  return TailFrom(label, at + nickname.GetLength() + (marked ? kSkipAfterMark : kSkipWithoutMark));
}

CString Lowered(CString text) {
  text.MakeLower();
  return text;
}

// The first item, depth-first from `from` over its siblings and their children, that matches.
template <class Matches>
HTREEITEM FindDepthFirst(const CTreeCtrl& tree, HTREEITEM from, const Matches& matches) {
  for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
    if (matches(item)) return item;
    if (HTREEITEM found = FindDepthFirst(tree, tree.GetChildItem(item), matches)) return found;
  }
  return nullptr;
}

// A drop this close to the tree's left edge puts a dragged group at the top level.
constexpr int kTopLevelDropMargin = 20;

bool IsCustomGroupItem(DWORD_PTR itemData) {
  const auto data = static_cast<LPARAM>(itemData);
  return data < 0 && data != kServerGroupItem;
}

// The contact row that item data names, or null for a group or another entry.
FRIEND_INFO* RowOf(CKivNetSession* session, LPARAM data) {
  return session && data >= 0 && data <= INT_MAX ? session->GetUser(static_cast<int>(data)) : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(CBaseTreeView, CZylTreeView)

BEGIN_MESSAGE_MAP(CBaseTreeView, CZylTreeView)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_NOTIFY_REFLECT(NM_DBLCLK, &CBaseTreeView::OnDblClk)
  ON_NOTIFY_REFLECT(NM_RCLICK, &CBaseTreeView::OnRClick)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CBaseTreeView::OnItemExpanded)
  ON_NOTIFY_REFLECT(NM_CLICK, &CBaseTreeView::OnIgnoredNotify)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CBaseTreeView::OnIgnoredNotify)
  ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CBaseTreeView::OnIgnoredNotify)
  ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CBaseTreeView::OnIgnoredNotify)
  ON_MESSAGE(kMsgSortChildren, &CBaseTreeView::OnSortChildren)
END_MESSAGE_MAP()

CBaseTreeView::CBaseTreeView() = default;
CBaseTreeView::~CBaseTreeView() = default;

int CBaseTreeView::CompareItems(LPARAM data1, LPARAM data2, LPARAM) {
  const FRIEND_INFO* first = RowOf(g_pNetSession, data1);
  const FRIEND_INFO* second = RowOf(g_pNetSession, data2);
  if (first && second) {
    if (first->nStatus != second->nStatus) return first->nStatus < second->nStatus ? -1 : 1;
    return first->strNickname.CompareNoCase(second->strNickname);
  }
  if (data1 < 0) return data2 < 0 ? 0 : 1;
  return -1;
}

// ---- Finding and copying items -----------------------------------------------------------------------------

HTREEITEM CBaseTreeView::FindItemByData(HTREEITEM from, LPARAM data) {
  return FindDepthFirst(*this, from, [&](HTREEITEM item) { return static_cast<LPARAM>(GetItemData(item)) == data; });
}

HTREEITEM CBaseTreeView::FindContact(HTREEITEM from, LPCSTR key) {
  CPanelLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || !key) return nullptr;
  const CString lowerKey = Lowered(key);
  return FindDepthFirst(*this, from, [&](HTREEITEM item) {
    const FRIEND_INFO* row = ContactOf(*session, item);
    return row && (win::FieldText(row->szUserID) == key || Lowered(row->strAccount).Find(lowerKey) >= 0 ||
                   Lowered(row->strNickname).Find(lowerKey) >= 0);
  });
}

HTREEITEM CBaseTreeView::CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after) {
  int image = 0;
  int selectedImage = 0;
  if (!GetItemImage(item, image, selectedImage)) return nullptr;
  return InsertItem(kContactItemFields | TVIF_STATE, GetItemText(item), image, selectedImage,
                    GetItemState(item, TVIS_STATEIMAGEMASK), TVIS_STATEIMAGEMASK,
                    static_cast<LPARAM>(GetItemData(item)), newParent, after);
}

HTREEITEM CBaseTreeView::CopySubtree(HTREEITEM item, HTREEITEM newParent, HTREEITEM after) {
  // A copy inside its own original would take itself along without end.
  if (item == newParent || IsAncestor(item, newParent)) return nullptr;
  HTREEITEM copy = CopyItem(item, newParent, after);
  if (!copy) return nullptr;
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) CopySubtree(child, copy);
  return copy;
}

bool CBaseTreeView::IsAncestor(HTREEITEM ancestor, HTREEITEM item) const {
  for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent))
    if (parent == ancestor) return true;
  return false;
}

FRIEND_INFO* CBaseTreeView::ContactOf(CKivNetSession& session, HTREEITEM item) const {
  // Asked through the item record, so an item deleted meanwhile names no row.
  TVITEM record{};
  record.mask = TVIF_PARAM | TVIF_HANDLE;
  record.hItem = item;
  return item && GetItem(&record) ? RowOf(&session, record.lParam) : nullptr;
}

// ---- Creation and the mouse ----------------------------------------------------------------------------------

int CBaseTreeView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylTreeView::OnCreate(lpCreateStruct) == -1) return -1;
  SetItemHeight(kItemHeight);
  return 0;
}

void CBaseTreeView::OnInitialUpdate() {
  ModifyStyle(kRemovedStyles, kAddedStyles);
  ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_STATICEDGE);
  CZylTreeView::OnInitialUpdate();
}

// A press on an item selects it first, so the notifications of the click act on it.
void CBaseTreeView::OnLButtonDown(UINT nFlags, CPoint point) {
  SelectItemAt(point);
  CZylTreeView::OnLButtonDown(nFlags, point);
}

void CBaseTreeView::OnRButtonDown(UINT, CPoint point) {
  SelectItemAt(point);
  Default();
}

void CBaseTreeView::SelectItemAt(CPoint point) {
  if (HTREEITEM item = HitTest(point)) Select(item, TVGN_CARET);
}

void CBaseTreeView::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_nTreeMode == kTreeModeContacts) {
    CPanelLock lock;
    HTREEITEM item = HitTest(point);
    if (lock.Session() && item) ShowContactTip(*lock.Session(), item);
  }
  CZylTreeView::OnMouseMove(nFlags, point);
}

void CBaseTreeView::ShowContactTip(CKivNetSession& session, HTREEITEM item) {
  const FRIEND_INFO* row = ContactOf(session, item);
  CRect rect;
  if (!row || !GetItemRect(item, &rect, TRUE)) return;
  const CString rest = LabelAfterNickname(GetItemText(item), row->strNickname);
  CString tip;
  tip.Format("#Title#%s %s#Title#%s\n%s", row->strNickname.GetString(), win::FieldText(row->szUserID).c_str(),
             rest.GetString(), GetLngText(kLngWords, 0, "右键单击可以查看您对此用户的功能操作。").GetString());
  rect.OffsetRect(-GetItemHeight(), 0);
  SetToolTipInfo(tip, rect, kToolTipNumber);
}

// ---- Notifications -------------------------------------------------------------------------------------------

void CBaseTreeView::OnDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM item = GetSelectedItem();
  if (m_nTreeMode != kTreeModeContacts || !item) return;
  CPanelLock lock;
  const auto data = static_cast<LPARAM>(GetItemData(item));
  if (lock.Panel() && data >= 0) lock.Panel()->ActivateUser(static_cast<int>(data));
}

void CBaseTreeView::OnRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (m_nTreeMode != kTreeModeContacts) return;
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  UINT where = 0;
  HTREEITEM item = HitTest(point, &where);
  if (!item || !(where & TVHT_ONITEM)) return;
  CPanelLock lock;
  if (lock.Panel()) lock.Panel()->PopupUserMenu(static_cast<int>(GetItemData(item)), 0);
}

void CBaseTreeView::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (m_nTreeMode == kTreeModeFixedImages) return;
  const auto* notice = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  const int image = (notice->action & TVE_TOGGLE) == TVE_EXPAND ? kImageExpanded : kImageCollapsed;
  SetItemImage(notice->itemNew.hItem, image, image);
  SetItemState(notice->itemNew.hItem, TVIS_BOLD, TVIS_BOLD);
}

void CBaseTreeView::OnIgnoredNotify(NMHDR*, LRESULT* pResult) { *pResult = 0; }

LRESULT CBaseTreeView::OnSortChildren(WPARAM wParam, LPARAM) {
  CQQDisplayLock lock;
  TVSORTCB sort{reinterpret_cast<HTREEITEM>(wParam), &CompareItems, 0};
  SortChildrenCB(&sort);
  return 0;
}

// ---- Drag and drop -------------------------------------------------------------------------------------------

bool CBaseTreeView::PassesFilter(CKivNetSession& session, HTREEITEM item) const {
  const auto data = static_cast<LPARAM>(GetItemData(item));
  if (data < 0) return data != kServerGroupItem;
  const FRIEND_INFO* row = ContactOf(session, item);
  return row && row->nGroup > 0;
}

int CBaseTreeView::OnDrag(CPoint point) {
  CPanelLock lock;
  CKivNetSession* session = lock.Session();
  // The option bit that selects the group wording also keeps the tree as the server made it.
  if (!session || (session->m_nOptionBits & CKivNetSession::kOptionGroupWording) || m_nTreeMode != kTreeModeContacts)
    return 0;
  HTREEITEM item = HitTest(point);
  CRect rect;
  if (!item || !PassesFilter(*session, item) || !GetItemRect(item, &rect, TRUE)) return 0;
  return BeginZylDrag(kDragKindContact, reinterpret_cast<LPARAM>(item), rect, "");
}

HTREEITEM CBaseTreeView::MoveTarget(CKivNetSession& session, HTREEITEM dragged, CPoint point) const {
  HTREEITEM target = HitTest(point);
  if (!target || !PassesFilter(session, target) || IsAncestor(dragged, target)) return nullptr;
  const FRIEND_INFO* from = ContactOf(session, dragged);
  const FRIEND_INFO* to = ContactOf(session, target);
  return from && to && from->nGroup == to->nGroup ? nullptr : target;
}

int CBaseTreeView::OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point) {
  if (kind != kDragKindContact) return 0;
  if (source != this) return kDropEffectCopy;
  CPanelLock lock;
  HTREEITEM target = lock.Session() ? MoveTarget(*lock.Session(), reinterpret_cast<HTREEITEM>(data), point) : nullptr;
  if (!target) return 0;
  SelectItem(target);
  return kDropEffectMove;
}

int CBaseTreeView::OnDragDrop(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point) {
  auto* sourceTree = dynamic_cast<CBaseTreeView*>(source);
  const auto dragged = reinterpret_cast<HTREEITEM>(data);
  if (kind != kDragKindContact || !sourceTree || !dragged) return 0;
  if (sourceTree == this && IsCustomGroupItem(GetItemData(dragged))) {
    CKivCtrlView* panel = nullptr;
    HTREEITEM target = nullptr;
    {
      CPanelLock lock;
      panel = lock.Panel();
      if (!panel) return 0;
      // Near the left edge the group goes to the top level; elsewhere onto the item a drop is allowed on.
      if (point.x >= kTopLevelDropMargin) {
        target = MoveTarget(*lock.Session(), dragged, point);
        if (!target) return 0;
      }
    }
    // The panel waits for the server's answers about the new order, so the lock the network's threads take
    // is not held.
    panel->MoveGroupItem(dragged, target, TVI_LAST);
    return 0;
  }
  CPanelLock lock;
  CKivNetSession* session = lock.Session();
  if (!session || !sourceTree->ContactOf(*session, dragged)) return 0;
  if (sourceTree != this) {
    TakeContact(*session, *sourceTree, dragged);
  } else if (HTREEITEM target = MoveTarget(*session, dragged, point)) {
    MoveContact(*session, dragged, target);
  }
  return 0;
}

void CBaseTreeView::MoveContact(CKivNetSession& session, HTREEITEM dragged, HTREEITEM target) {
  const auto rowIndex = static_cast<LPARAM>(GetItemData(dragged));
  FRIEND_INFO& row = *ContactOf(session, dragged);
  int image = 0;
  DWORD order = 0;
  const CString label = session.GetContactLabel(row, image, order);

  HTREEITEM parent = target;
  HTREEITEM moved = nullptr;
  int group = 0;
  if (const FRIEND_INFO* targetRow = ContactOf(session, target)) {
    parent = GetParentItem(target);
    if (!parent) parent = TVI_ROOT;
    moved = InsertItem(kContactItemFields, label, image, image, 0, 0, rowIndex, parent, target);
    group = targetRow->nGroup;
  } else {
    moved = InsertItem(kContactItemFields, label, image, image, 0, 0, rowIndex, target, TVI_FIRST);
    Expand(target, TVE_EXPAND);
    group = static_cast<int>(-static_cast<LPARAM>(GetItemData(target)));
  }
  if (!moved) return;
  PostMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(parent));
  DeleteItem(dragged);
  row.nGroup = group;
  session.m_dbManager.SaveUserInfo({&row, 1}, false);
}

void CBaseTreeView::TakeContact(CKivNetSession& session, CBaseTreeView& source, HTREEITEM dragged) {
  const auto rowIndex = static_cast<LPARAM>(source.GetItemData(dragged));
  FRIEND_INFO& row = *source.ContactOf(session, dragged);
  int image = 0;
  DWORD order = 0;
  const CString label = session.GetContactLabel(row, image, order);
  if (InsertItem(kContactItemFields, label, image, image, 0, 0, rowIndex, TVI_ROOT, TVI_LAST))
    source.DeleteItem(dragged);
}
