/*
 * Turns mouse clicks on a list of contacts into calls on the main panel. Double and right clicks
 * come back to the control as reflected notifications and meet in one routine, which finds the
 * selected contact's row and calls the panel under the display lock. A double click on an unknown
 * user id is only noted there and acted on once the lock is released.
 */
#include "views/BaseListView.h"

#include "views/PanelLock.h"

IMPLEMENT_DYNCREATE(CBaseListView, CZylListView)

BEGIN_MESSAGE_MAP(CBaseListView, CZylListView)
  ON_WM_CREATE()
  ON_NOTIFY_REFLECT(NM_CLICK, &CBaseListView::OnClick)
  ON_NOTIFY_REFLECT(NM_DBLCLK, &CBaseListView::OnDblClk)
  ON_NOTIFY_REFLECT(NM_RCLICK, &CBaseListView::OnRClick)
END_MESSAGE_MAP()

int CBaseListView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylListView::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, WS_BORDER | LVS_REPORT);
  return 0;
}

void CBaseListView::OnClick(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CBaseListView::OnDblClk(NMHDR*, LRESULT* pResult) {
  ActOnSelection(Action::Open);
  *pResult = 0;
}

void CBaseListView::OnRClick(NMHDR*, LRESULT* pResult) {
  ActOnSelection(Action::Menu);
  *pResult = 0;
}

void CBaseListView::ActOnSelection(Action action) {
  CKivCtrlView* panel = nullptr;
  CString userId;
  bool strangerToOpen = false;
  {
    CPanelLock lock;
    panel = lock.Panel();
    const int item = GetNextItem(-1, LVNI_SELECTED);
    if (!panel || item < 0) return;
    const bool byUserId = m_nListMode != kListModeRows;
    userId = byUserId ? GetItemText(item, kUserIdColumn) : CString();
    const int row = byUserId ? panel->FindUserIndex(userId, 0) : static_cast<int>(GetItemData(item));
    if (byUserId && row < 0) {
      // A right click on a stranger ends here without effect, as there is no row to open a menu
      // for.
      strangerToOpen = action == Action::Open;
    } else if (action == Action::Open) {
      panel->ActivateUser(row);
    } else {
      panel->PopupUserMenu(row, byUserId ? 1 : 0);
    }
  }
  // The server is asked for a stranger without the display lock, which the network's threads need meanwhile.
  if (strangerToOpen) panel->EnsureContact(userId);
}
