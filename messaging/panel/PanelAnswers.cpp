// The panel's answer dispatch, relay answers, timers and the user document's opening and closing.
#include "panel/KivCtrlView.h"

void CKivCtrlView::OnTimer(UINT_PTR) {}

LRESULT CKivCtrlView::OnOpenCurrentUser(WPARAM, LPARAM) { return 1; }
