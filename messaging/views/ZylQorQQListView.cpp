/*
 * Offers its items as drag sources, with the item index as the drag's data, and answers contact
 * drags that pass over it.
 */
#include "views/ZylQorQQListView.h"

#include "views/BaseTreeView.h"

IMPLEMENT_DYNCREATE(CZylQorQQListView, CBaseListView)

BEGIN_MESSAGE_MAP(CZylQorQQListView, CBaseListView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylQorQQListView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseListView::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, LVS_AUTOARRANGE | LVS_EDITLABELS | WS_BORDER);
  return 0;
}

int CZylQorQQListView::OnDrag(CPoint point) {
  const int item = HitTest(point);
  CRect rect;
  // HitTest gives -1 over empty space; no drag starts then, nor when the item's bounds can't be
  // had.
  if (item < 0 || !GetItemRect(item, &rect, LVIR_BOUNDS)) return 0;
  return BeginZylDrag(kDragKindContact, item, rect, "");
}

int CZylQorQQListView::OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM, CPoint) {
  return kind == kDragKindContact && source != this ? kDropEffectCopy : 0;
}
