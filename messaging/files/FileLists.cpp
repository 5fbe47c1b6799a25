// The file-transfer lists of the main panel: files offered to users, files arriving, and peers' requests.
#include "panel/KivCtrlView.h"

int CKivCtrlView::OnReceiveFile(CString, CString, CString) { return 0; }
void CKivCtrlView::AddSendFile(CString, CString) {}
void CKivCtrlView::SendToListUsers(int, CString) {}
void CKivCtrlView::SendFileToListUsers(CString) {}
void CKivCtrlView::CheckFileRequest(const CString&, const CString&, const CString&) {}
void CKivCtrlView::SendImagesToList(const CString&, const CString&) {}
