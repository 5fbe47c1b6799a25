// Peer requests and messages, incoming messages on the user-interface thread, head-command events and the
// module jobs after login.
#include "panel/KivCtrlView.h"

void CKivCtrlView::OnFriendRequest(LPCSTR, LPCSTR, LPCSTR) {}
void CKivCtrlView::OnMessage(QQMsg*, int) {}

LRESULT CKivCtrlView::OnIncomingMessage(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnHeadCmdEvent(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnModuleJob(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnOfflineMessageNotice(WPARAM, LPARAM) { return 1; }
