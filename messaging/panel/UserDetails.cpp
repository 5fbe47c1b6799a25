// The user-details answer with its custom picture, the custom-face table and the screen snapshot.
#include "panel/KivCtrlView.h"

bool CKivCtrlView::OnUserAnswer(CResponse*) { return true; }
int CKivCtrlView::RefreshUserFace(CString) { return 0; }
void CKivCtrlView::OnScreenSnapshot() {}
