// The mini frame: a small frame window that floats over the window that owns it, such as a palette or a
// notice pop-up.  It is always a top-level window owned by the parent given at creation (never a child), and
// a tool window (WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE), as a window with a small caption is.
//
// The mini frame's own style bits travel in the window style: MFS_SYNCACTIVE (its caption is shown active
// together with its owner's) and MFS_MOVEFRAME (its frame moves it, never sizes it).  The headless window
// manager draws no active caption and offers no sizing border, so both are kept and change nothing else.
//
// Owner thread only, as every window.
#pragma once

#include "win/wnd.h"

constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_MOVEFRAME = 0x00000800;

class CMiniFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)

 public:
  // The empty rectangle: the owner places the frame after creating it.
  static const RECT rectDefault;

  CMiniFrameWnd() = default;

  // Creates the frame with style (WS_CHILD dropped) over rect (screen coordinates), owned by pParentWnd.
  // FALSE when the window could not be made.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect = rectDefault,
              CWnd* pParentWnd = nullptr, UINT nID = 0) override;
};
