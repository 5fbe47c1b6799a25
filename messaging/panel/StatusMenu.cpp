// The status menu of the panel's header and the status window, and the automatic reply.
#include "panel/KivCtrlView.h"

void CKivCtrlView::ShowStatusMenu(UINT, CPoint) {}
void CKivCtrlView::OnLButtonDown(UINT nFlags, CPoint point) { CZylArchivesView::OnLButtonDown(nFlags, point); }
void CKivCtrlView::OnGoHidden() {}
void CKivCtrlView::OnGoOffline() {}
void CKivCtrlView::OnAutoReplyText(UINT) {}
void CKivCtrlView::OnAutoReplyOff() {}
void CKivCtrlView::EnterAway() {}
