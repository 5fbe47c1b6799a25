// The group tree and the user tree after login, and the presence of contacts.
#include "panel/KivCtrlView.h"

void CKivCtrlView::OnUserOnline(LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, int) {}
void CKivCtrlView::AddUserToTree(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int) {}

LRESULT CKivCtrlView::OnLoginDone(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnRestoreContactCopy(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnRequestGroupTree(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnGroupUsersArrived(WPARAM, LPARAM) { return 1; }
void CKivCtrlView::OnToggleBlocked() {}
