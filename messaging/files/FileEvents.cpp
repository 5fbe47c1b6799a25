// File-transfer events: progress, aborts and completion update the transfer lists and the conversation.
#include "panel/KivCtrlView.h"
#include "session/FileEvent.h"

void CKivCtrlView::DispatchFileEvent(int, FILE_EVENT*) {}
void CKivCtrlView::OnSendProgress(FILE_EVENT*) {}
void CKivCtrlView::OnReceiveProgress(FILE_EVENT*) {}
void CKivCtrlView::OnSenderAborted(FILE_EVENT*) {}
void CKivCtrlView::OnReceiverAborted(FILE_EVENT*) {}
void CKivCtrlView::OnReceiveComplete(FILE_EVENT*) {}
