// CListCtrl: the class library's list view, a CWnd of class "SysListView32" that speaks to it in messages.
#include <cstring>
#include <string>

#include "item_views.h"
#include "win/listview.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// Every field is filled whatever the mask says; the control reads those the mask names, so callers
// pass zeros or null for the rest. The const_cast is there because LVITEMA serves reads and writes
// alike, and the insert and set messages only read the text.
LVITEMA ItemFields(UINT mask, int item, int subItem, LPCSTR text, int image, UINT state, UINT stateMask,
                   LPARAM lParam) {
  LVITEMA fields{};
  fields.mask = mask;
  fields.iItem = item;
  fields.iSubItem = subItem;
  fields.pszText = const_cast<LPSTR>(text);
  fields.iImage = image;
  fields.state = state;
  fields.stateMask = stateMask;
  fields.lParam = lParam;
  return fields;
}

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // WS_CHILD is added here, so the caller may leave it out of dwStyle.
  return CWnd::CreateEx(dwExStyle, WC_LISTVIEWA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CImageList* CListCtrl::GetImageList(int nImageList) const {
  return win::views::ImageListAnswer(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  // LVM_SETIMAGELIST answers with the list that was set before, so the result is the former list
  // and not pImageList.
  return win::views::ImageListAnswer(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), win::views::ImageListParam(pImageList)));
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  column.fmt = nFormat;
  // -1 means "not given" for the width and the subitem. The mask bit is then left out and the
  // control applies its own default, where a cx of -1 under LVCF_WIDTH would be taken as a width.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  const LVITEMA item = ItemFields(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
  return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  const LVITEMA item = ItemFields(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
  return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // LVM_GETITEMTEXT reports how many characters it copied, not how long the text is, so one call
  // can't tell a full buffer from a cut text. The helper gets a callable that it can run with the
  // buffer and size it chooses.
  return win::views::ReadGrowingText(
      [&](LPSTR buffer, int size) { return GetItemText(nItem, nSubItem, buffer, size); });
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  // The size counts the terminating null: with nLen 10, at most 9 characters are copied.
  item.cchTextMax = nLen;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), Param(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), Param(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed read gives 0, which a caller can't tell from an item whose stored value is 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // LVIF_PARAM alone is in the mask, so the null text, the image 0 and the zero state leave the
  // item's own values as they are.
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int first = GetNextItem(-1, LVNI_SELECTED);
  // A POSITION here is the item index plus one, so that item 0 differs from the null that ends a
  // loop. Item 4 becomes 5, and the -1 of "no selection" becomes null.
  return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(first + 1));
}

// Returns the item that pos stands for and moves pos to the next selected one. With items 2 and 6
// selected, pos 3 gives 2 and becomes 7; the next call gives 6 and, as the search then answers -1,
// pos becomes null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  const auto index = static_cast<int>(reinterpret_cast<std::intptr_t>(pos)) - 1;
  pos = reinterpret_cast<POSITION>(static_cast<std::intptr_t>(GetNextItem(index, LVNI_SELECTED) + 1));
  return index;
}

int CListCtrl::HitTest(POINT pt, UINT* pFlags) const {
  // The item starts as -1, the value for "no item", and the flags are handed back only if the
  // caller asked for them.
  LVHITTESTINFO info{pt, 0, -1, 0};
  const int index = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // The message takes its input in the rectangle it fills: left carries the LVIR_ code for the
  // part wanted, so it must be set before the call, and whatever the caller had there is lost.
  lpRect->left = static_cast<LONG>(nCode);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), Param(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, RECT& ref) const {
  // As in GetItemRect, the rectangle carries the request in: top holds the subitem and left the
  // LVIR_ code.
  ref.top = iSubItem;
  ref.left = nArea;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), Param(&ref)));
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint) {
  // The message creates a new image list that belongs to the caller, unlike LVM_GETIMAGELIST,
  // which answers with one already in use. Hence the different helper.
  return win::views::AdoptImageList(reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpPoint))));
}
