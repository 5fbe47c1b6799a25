#include "panel/ZylWndQorQQStatus.h"

IMPLEMENT_DYNCREATE(CZylWndQorQQStatus, CWnd)
