// Inside the window library: what the class library's window objects and the window services need of the
// window core.
#pragma once

#include <optional>

#include "win/window.h"

namespace win::detail {

struct WindowCreation {
  DWORD exStyle;
  LPCSTR className;
  LPCSTR caption;
  DWORD style;
  RECT rect;
  HWND parent;  // a child's parent, a top-level window's owner
  UINT controlId;
  LPVOID createParam;
};

// The procedure of a registered window class (the standard controls are registered on first use), or null.
WNDPROC ClassProcedure(LPCSTR className);
// Replaces a window's procedure; returns the one it had, null when there is no such window.
WNDPROC ReplaceProcedure(HWND hwnd, WNDPROC proc);

// Creates a window whose messages go to `proc`, with `object` attached before the first message.
HWND CreateWindowWithProcedure(const WindowCreation& creation, WNDPROC proc, void* object);
// Stores a window's caption; what the default procedure does with WM_SETTEXT.
bool StoreCaption(HWND hwnd, LPCSTR text);
// The object attached to a window of this process, or null.
void* AttachedObject(HWND hwnd);
void SetAttachedObject(HWND hwnd, void* object);
// The win::Control of a standard control window, or null.
void* AttachedControl(HWND hwnd);
void SetAttachedControl(HWND hwnd, void* control);

// GetParent and GetDlgCtrlID of a window in one look-up, for a control telling its parent; nullopt for an
// unknown window.
struct ParentAndId {
  HWND parent;
  UINT controlId;
};
std::optional<ParentAndId> ParentAndIdOf(HWND hwnd);

// Whether the window is a window of this process owned by the calling thread.
bool IsOwnedByCallingThread(HWND hwnd);
// A window about to be destroyed gives up what the calling thread's input state holds of it: activation goes
// to its owner (or nowhere), the focus and the capture are taken away from it and its children, with the
// messages of SetActiveWindow, SetFocus and ReleaseCapture; it stops being the foreground window.
void HandOffInput(HWND hwnd);

// The limits of a window's size: the platform's defaults as WM_GETMINMAXINFO has changed them.
MINMAXINFO MinMaxInfoOf(HWND hwnd);

// The top-left corner of a window's client area on the screen; nullopt for an unknown window.
std::optional<POINT> ClientOriginOnScreen(HWND hwnd);

}  // namespace win::detail
