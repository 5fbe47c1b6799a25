// CTreeCtrl: the class library's tree view, a CWnd of class "SysTreeView32" that speaks to it in messages.
#include <cstring>
#include <string>

#include "item_views.h"
#include "win/treeview.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Starts from a zeroed item, so fields outside `mask` hold no stray values.
TVITEMA ItemQuery(HTREEITEM hItem, UINT mask) {
  TVITEMA item{};
  item.mask = mask | TVIF_HANDLE;
  item.hItem = hItem;
  return item;
}

// `mask` decides which of these fields count, so callers pass 0 or null for the rest without
// changing them in the item. The const_cast is needed because TVITEMA uses one pointer for both
// reading and writing text; setting and inserting only read it.
TVITEMA ItemFields(HTREEITEM hItem, UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                   LPARAM lParam) {
  TVITEMA item = ItemQuery(hItem, mask);
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.iSelectedImage = selectedImage;
  item.state = state;
  item.stateMask = stateMask;
  item.lParam = lParam;
  return item;
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // WS_CHILD is added here, so callers may leave it out of `dwStyle`.
  return CWnd::CreateEx(dwExStyle, WC_TREEVIEWA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const {
  return win::views::ImageListAnswer(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
}

// Answers with the list that was set before, or null if there was none.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageList) {
  return win::views::ImageListAnswer(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageList), win::views::ImageListParam(pImageList)));
}

// The code travels in wParam and the handle in lParam; codes such as TVGN_ROOT ignore the handle.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, Param(hItem)));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEMA item = ItemQuery(hItem, TVIF_CHILDREN);
  // A failed query counts as having no children. Any nonzero count is reported as plain TRUE.
  return GetItem(&item) && item.cChildren != 0 ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEMA item = ItemFields(hItem, nMask, lpszItem, nImage, nSelectedImage, nState, nStateMask, lParam);
  return SetItem(&item);
}

// The query is rebuilt on each call because the buffer and its size may differ from one to the
// next. A failed query reports length 0, so an unknown item reads as empty text.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  return win::views::ReadGrowingText([&](LPSTR buffer, int size) {
    TVITEMA item = ItemQuery(hItem, TVIF_TEXT);
    item.pszText = buffer;
    item.cchTextMax = size;
    return GetItem(&item) ? static_cast<int>(std::char_traits<char>::length(buffer)) : 0;
  });
}

// The mask names only the text, so the zeros after it leave images, state and data as they are.
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem) {
  return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEMA item = ItemQuery(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE);
  // On failure both output arguments keep the caller's values.
  if (!GetItem(&item)) return FALSE;
  nImage = item.iImage;
  nSelectedImage = item.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

// Here the handle goes in wParam and the mask in lParam, the reverse of GetNextItem, where the
// handle is in lParam.
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
}

// Only the bits in `nStateMask` change: a state of 0 with the mask TVIS_BOLD clears bold and
// leaves the selection alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

// A result of 0 is ambiguous: the item may hold 0, or the query may have failed.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA item = ItemQuery(hItem, TVIF_PARAM);
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  if (!lpRect) return FALSE;
  // The message has no parameter left for the handle, so it travels in the first bytes of the
  // rectangle, where the control reads it before writing the answer. The caller's earlier contents
  // are lost even when the result is FALSE.
  std::memcpy(lpRect, &hItem, sizeof(hItem));
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), Param(lpRect)));
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, Param(lpInsertStruct)));
}

// The other overloads that take separate arguments end up here. The item handle is null because
// the control assigns one and returns it.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  insert.item = ItemFields(nullptr, nMask, lpszItem, nImage, nSelectedImage, nState, nStateMask, lParam);
  return InsertItem(&insert);
}

// Without the image bits in the mask, the zeros passed for the images are not taken as image
// numbers.
HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}

// `pFlags` may be null. The flags are written even when no item is hit, which is how a caller
// tells empty space from a point outside the control.
HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* pFlags) const {
  TVHITTESTINFO info{pt, 0, nullptr};
  const HTREEITEM item = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, Param(pHitTestInfo)));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem) {
  // The message creates a new image list that its receiver has to destroy, so the handle goes to
  // AdoptImageList, not to ImageListAnswer as the control's own lists do.
  return win::views::AdoptImageList(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, Param(hItem))));
}
