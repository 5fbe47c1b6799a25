// What the docking tests read of their windows.
#pragma once

#include "win/wnd.h"

namespace dock_test {

// Where a window lies in the client area of `parent`.
inline CRect RectIn(CWnd& wnd, CWnd& parent) {
  CRect rect;
  wnd.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  return rect;
}

}  // namespace dock_test
