// Received message packages: a page with its pictures in one bundle, unpacked and delivered as a message.
#include "panel/KivCtrlView.h"
#include "session/FileEvent.h"

void CKivCtrlView::OnMessagePackage(FILE_EVENT*) {}
void CKivCtrlView::OnChatRoomPackage(FILE_EVENT*) {}
void CKivCtrlView::OnRoomPackage(FILE_EVENT*) {}
void CKivCtrlView::OnDepartmentFile(FILE_EVENT*) {}
void CKivCtrlView::UnpackMessagePackage(const CString&, const CString&) {}
