/*
 * Creates mini frames as tool windows, stripping WS_CHILD so that the frame is top-level even if
 * the caller's style asks for a child.
 */
#include "win/miniframe.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CWnd)

const RECT CMiniFrameWnd::rectDefault{0, 0, 0, 0};

BOOL CMiniFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect,
                  pParentWnd, nID);
}
