/*
 * Connects a tree control's messages to its handlers and turns the start of a drag, reflected by
 * the parent, into BeginDragAt at the drag point.
 */
#include "zylfc/ZylTreeView.h"

#include "zylfc/ZylView.h"

IMPLEMENT_DYNCREATE(CZylTreeView, CTreeCtrl)

BEGIN_MESSAGE_MAP(CZylTreeView, CTreeCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAG, &CZylTreeView::OnBeginDrag)
  ON_MESSAGE(WM_INITIALUPDATE, &CZylTreeView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

BOOL CZylTreeView::OnBeginDrag(NMHDR* pNMHDR, LRESULT*) {
  return BeginDragAt(CPoint(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->ptDrag));
}
