#include "conversation/ConversationClasses.h"

IMPLEMENT_DYNCREATE(CZylLocMsgManagerBaseView, CWnd)
IMPLEMENT_DYNCREATE(CQorBbsBaseView, CWnd)
IMPLEMENT_DYNCREATE(CZylBBSEditView, CWnd)
IMPLEMENT_DYNCREATE(CZylWndFileDataList, CWnd)
IMPLEMENT_DYNCREATE(CZFtQQ, CCmdTarget)
