// Contact-table maintenance, conversation documents, screen viewing, and the panel's links to the marquee and
// mail modules.
#include "panel/KivCtrlView.h"

LRESULT CKivCtrlView::OnQueryGroupUsers(WPARAM, LPARAM) { return 1; }
LRESULT CKivCtrlView::OnSendMarqueeBySvr(WPARAM, LPARAM) { return 1; }
void CKivCtrlView::OnRenameGroup() {}
void CKivCtrlView::OnReplyEditor() {}
void CKivCtrlView::OnPersonalSettings() {}
void CKivCtrlView::OnOpenConversation() {}
void CKivCtrlView::OnUserInfo() {}
void CKivCtrlView::OnSendMail() {}
void CKivCtrlView::OnSendMarquee() {}
void CKivCtrlView::OnCleanUserFiles() {}
void CKivCtrlView::OnHistoryView() {}
void CKivCtrlView::OnRefuseScreenView() {}
