// The messaging status window in the host's status area.
#pragma once

#include "win/wnd.h"

class CZylWndQorQQStatus : public CWnd {
  DECLARE_DYNCREATE(CZylWndQorQQStatus)
};
