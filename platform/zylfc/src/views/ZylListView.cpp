/*
 * A list control that passes the point of its own begin-drag notification to BeginDragAt; the
 * result decides whether the parent gets the notification too.
 */
#include "zylfc/ZylListView.h"

#include "zylfc/ZylView.h"

IMPLEMENT_DYNCREATE(CZylListView, CListCtrl)

BEGIN_MESSAGE_MAP(CZylListView, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_NOTIFY_REFLECT_EX(LVN_BEGINDRAG, &CZylListView::OnBeginDrag)
  ON_MESSAGE(WM_INITIALUPDATE, &CZylListView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

BOOL CZylListView::OnBeginDrag(NMHDR* pNMHDR, LRESULT*) {
  return BeginDragAt(CPoint(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->ptAction));
}
