/*
 * Adapts the application list after its base class has created it: the controls that results do
 * not use are hidden, and the query filter step is replaced.
 */
#include "join/JoinWorkroomResultWnd.h"

#include "core/WorkroomRecord.h"
#include "zylfc/ZylToolBar.h"

IMPLEMENT_DYNCREATE(CJoinWorkroomResultWnd, CJoinWorkroomListWnd)

BEGIN_MESSAGE_MAP(CJoinWorkroomResultWnd, CJoinWorkroomListWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CJoinWorkroomResultWnd::CJoinWorkroomResultWnd() : CJoinWorkroomListWnd(atelion::JoinList::Results) {}

int CJoinWorkroomResultWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // OnCreate is not virtual, so the base handler runs only through this call; the bars and the
  // deal-state list must exist before the lines below adjust them.
  if (CJoinWorkroomListWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_pQueryBar)
    for (const UINT list : {kOperationListId, kCategoryListId}) m_pQueryBar->ShowToolBarButton(list, FALSE);
  if (m_pCommandBar)
    for (const UINT command : {kCommandAccept, kCommandReject, kCommandInvite})
      m_pCommandBar->ShowToolBarButton(command, FALSE);
  m_DealStateList.SetCurSel(kAllRecords);
  return 0;
}

void CJoinWorkroomResultWnd::AddQueryFilter(CQorNode& join) {
  atelion::AddResultFilters(join, g_WorkroomRecord.MemberGroupID);
}
