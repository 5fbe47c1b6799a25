// Inside the window library: what the class library's window objects need of the window core.
#pragma once

#include "win/window.h"

namespace win::detail {

struct WindowCreation {
  DWORD exStyle;
  LPCSTR className;
  LPCSTR caption;
  DWORD style;
  RECT rect;
  HWND parent;
  UINT controlId;
  LPVOID createParam;
};

// The procedure of a registered window class (the standard controls are registered on first use), or null.
WNDPROC ClassProcedure(LPCSTR className);
// Replaces a window's procedure; returns the one it had, null when there is no such window.
WNDPROC ReplaceProcedure(HWND hwnd, WNDPROC proc);

// Creates a window whose messages go to `proc`, with `object` attached before the first message.
HWND CreateWindowWithProcedure(const WindowCreation& creation, WNDPROC proc, void* object);
// The object attached to a window of this process, or null.
void* AttachedObject(HWND hwnd);
void SetAttachedObject(HWND hwnd, void* object);

}  // namespace win::detail
