// The module's plain frame window: a host window (CZylWnd) painted in the button face, which takes the
// commands 42909, 42911 and 42919 and does nothing with them, so they stay enabled in its tool bars.
//
// User-interface thread only.
#pragma once

#include "zylfc/ZylWnd.h"

class CZylNQBaseWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylNQBaseWnd)

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  void OnInertCommand() {}

  DECLARE_MESSAGE_MAP()
};
