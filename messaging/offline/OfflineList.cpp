// The relay's list of offline records addressed to the own user (command 513).
#include "panel/KivCtrlView.h"

void CKivCtrlView::ReadOfflineList(const CString&, int) {}
