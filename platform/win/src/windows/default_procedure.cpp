// DefWindowProc: what a window does with a message its own procedure leaves alone.

#include <algorithm>

#include "win/gdi.h"
#include "windows/window_core.h"
#include "windows/window_registry.h"

namespace {

bool IsChildWindow(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

// Top-level and sizeable windows keep within the sizes WM_GETMINMAXINFO gives; minimised ones have their own.
void LimitToMinMaxInfo(HWND hwnd, WINDOWPOS& pos) {
  // WS_OVERLAPPED is zero, so an ordinary top-level window shows only by lacking both WS_POPUP and
  // WS_CHILD. A pop-up or child is limited only when it has the sizing frame.
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const bool limited = (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
  if ((pos.flags & SWP_NOSIZE) || !limited || (style & WS_MINIMIZE)) return;
  const MINMAXINFO limits = win::detail::MinMaxInfoOf(hwnd);
  // std::clamp needs its lower bound not above its upper one, so the maximum is raised to the
  // minimum first. With a minimum of 200 and a maximum of 100, the width becomes 200.
  pos.cx = std::clamp<int>(pos.cx, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  pos.cy = std::clamp<int>(pos.cy, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
}

void SendMoveAndSize(HWND hwnd, const WINDOWPOS& pos) {
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  if (!(pos.flags & SWP_NOCLIENTMOVE))
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
  if (pos.flags & SWP_NOCLIENTSIZE) return;
  // A minimised window is told its state with a size of zero, and its client rectangle is not
  // read.
  if (style & WS_MINIMIZE) {
    SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  // A client rectangle starts at 0,0, so right and bottom serve as the width and height.
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessageA(hwnd, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
}

void SendContextMenu(HWND hwnd, LPARAM clientPoint) {
  // The GET_ macros sign-extend, so a point left of or above the client area stays negative:
  // 0xFFFB is read as -5.
  POINT point{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
  ClientToScreen(hwnd, &point);
  SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
               MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

// The colours a control is drawn in unless its parent says otherwise: text on the window colour for edits and
// lists, on the button face for the others.
LRESULT DefaultControlColours(UINT message, WPARAM dc) {
  const bool onWindow = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int background = onWindow ? COLOR_WINDOW : COLOR_BTNFACE;
  const auto hdc = reinterpret_cast<HDC>(dc);
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(background));
  // The caller paints the background with this brush. It belongs to the system, so nobody deletes
  // it.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

LRESULT SystemCommand(HWND hwnd, WPARAM command) {
  // The low four bits of the command are reserved for the system and must be masked off before
  // comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
  switch (command & 0xFFF0) {
    // Closing goes through WM_CLOSE instead of destroying directly, so the window's own procedure
    // can ask or refuse.
    case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Zero here would tell the creator to give up on the window, so this can't fall to the default
    // case.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SETTEXT: return win::detail::StoreCaption(hWnd, reinterpret_cast<LPCSTR>(lParam)) ? TRUE : FALSE;
    case WM_GETTEXT: return GetWindowTextA(hWnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return GetWindowTextLengthA(hWnd);
    // Marks the whole window as painted; a window left invalid would go on asking for WM_PAINT.
    case WM_PAINT: ValidateRect(hWnd, nullptr); return 0;
    case WM_SETREDRAW:
      win::detail::WindowRegistry::Instance().Modify(hWnd, [&](win::detail::WindowRecord& r) { r.redrawOff = !wParam; });
      return 0;
    // The WINDOWPOS is changed in place, which is how the limited size gets back to the sender.
    case WM_WINDOWPOSCHANGING: LimitToMinMaxInfo(hWnd, *reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    // WM_MOVE and WM_SIZE are made here, so a procedure that handles this message without passing
    // it on does not get them from this code.
    case WM_WINDOWPOSCHANGED: SendMoveAndSize(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimised window, which does not take the focus when it is
      // activated.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
      return 0;
    case WM_SYSCOMMAND: return SystemCommand(hWnd, wParam);
    case WM_RBUTTONUP: SendContextMenu(hWnd, lParam); return 0;
    // A child passes these on to its parent; WM_SETCURSOR stops at the first window that sets a cursor.
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_SETCURSOR:
      // A parent that also leaves the message alone comes back here and passes it one level
      // further up. The climb ends with 0 at the first window without WS_CHILD.
      return IsChildWindow(hWnd) ? SendMessageA(GetParent(hWnd), message, wParam, lParam) : 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return DefaultControlColours(message, wParam);
    default: return 0;
  }
}
