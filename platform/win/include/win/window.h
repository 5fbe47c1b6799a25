// Windows, message queues, message loops and timers, with the rules of the Windows window manager.
//
// Threads.  Every thread that creates a window, posts to one or pumps messages has a message queue.  A window
// belongs to the thread that created it and its procedure runs on that thread only:
//  - PostMessage queues the message for the owner thread and returns at once, from any thread;
//  - SendMessage to a window of the calling thread calls its procedure directly; to a window of another
//    thread it waits until the owner thread handles the message, and while it waits the calling thread still
//    handles messages that other threads send to its own windows;
//  - messages sent by other threads are handled whenever the owner thread calls GetMessage, PeekMessage or
//    waits in a SendMessage of its own;
//  - WM_TIMER is made when the queue holds nothing else and a timer of the thread is due on the platform
//    clock; a timer fires once for any number of missed periods.
// Handles of windows in other processes (the sender of a cross-process WM_COPYDATA, a FindWindow result)
// are proxies in the same handle space; only WM_COPYDATA can be sent to them.
//
// Owner thread only: DestroyWindow, DispatchMessage, SetFocus, SetCapture, SetActiveWindow and the calls of
// win/input.h act on windows of the calling thread; on a window of another thread they fail as on Windows
// (FALSE or null).  Focus, capture and the active window are the calling thread's, as each Windows thread has
// its own input state; the foreground window and the cursor belong to the process.  Placement, styles, the
// enabled and visible states and the window tree may be changed from any thread: the notifications they
// cause (WM_WINDOWPOSCHANGING, WM_STYLECHANGED, WM_ENABLE, ...) are sent, so they run on the owner thread.
// The sanitize build checks the window core's own thread rules with ZYL_EXPECT (win/expect.h).
//
// Message loops.  Every loop of the platform (RunMessageLoop, PumpMessages, modal loops) hands each message
// it takes to win::HandleMessage, which offers it to win::PreTranslate before translating and dispatching
// it; a loop written elsewhere must do the same, so PreTranslateMessage sees every message as on Windows.
//
// Geometry.  The screen is win::kScreenWidth x win::kScreenHeight with the origin at its top left.  A headless
// window has no frame: its client area is its whole rectangle.  A child window's rectangle is kept in its
// parent's client coordinates, a top-level window's in screen coordinates; GetWindowRect answers in screen
// coordinates for both, as on Windows.
//
// Z-order.  Siblings are kept in z-order, top first.  New child windows go to the bottom (so the first control
// of a dialog is the first in GetWindow order), new top-level windows to the top; WS_EX_TOPMOST top-level
// windows stay above the others.  Painting (win::RenderWindow) draws children bottom first, and hit testing
// finds the topmost child at a point.  Owned windows are not lifted with their owner.
#pragma once

#include "win/messages.h"
#include "win/sync.h"
#include "win/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
struct HDESK__;
using HDESK = HDESK__*;

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  LPCSTR lpszClassName;
};

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// SetWindowPos.  hWndInsertAfter is a sibling (the window goes just below it) or one of the HWND_ values.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Set by the window manager in WM_WINDOWPOSCHANGED when the client area kept its size / place; DefWindowProc
// sends WM_SIZE / WM_MOVE only without them.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// GetAncestor.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// Get/SetWindowLong.  The LONG forms carry 32 bits; pointers (the procedure, user data holding a pointer) need
// the Ptr forms, as on 64-bit Windows.
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;

// RedrawWindow.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// WM_SYSCOMMAND (the low four bits of wParam are the system's own).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// GetSystemMetrics indices of the window manager (the drawing ones are in win/gdi.h).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// Cursors of the system (LoadCursor with a null instance).
inline LPCSTR MakeSystemCursorName(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline const LPCSTR IDC_ARROW = MakeSystemCursorName(32512);
inline const LPCSTR IDC_IBEAM = MakeSystemCursorName(32513);
inline const LPCSTR IDC_WAIT = MakeSystemCursorName(32514);
inline const LPCSTR IDC_CROSS = MakeSystemCursorName(32515);
inline const LPCSTR IDC_UPARROW = MakeSystemCursorName(32516);
inline const LPCSTR IDC_SIZENWSE = MakeSystemCursorName(32642);
inline const LPCSTR IDC_SIZENESW = MakeSystemCursorName(32643);
inline const LPCSTR IDC_SIZEWE = MakeSystemCursorName(32644);
inline const LPCSTR IDC_SIZENS = MakeSystemCursorName(32645);
inline const LPCSTR IDC_SIZEALL = MakeSystemCursorName(32646);
inline const LPCSTR IDC_NO = MakeSystemCursorName(32648);
inline const LPCSTR IDC_HAND = MakeSystemCursorName(32649);
inline const LPCSTR IDC_APPSTARTING = MakeSystemCursorName(32650);
inline const LPCSTR IDC_HELP = MakeSystemCursorName(32651);

BOOL RegisterClassA(const WNDCLASS* wndClass);
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, UINT controlId, LPVOID lpParam);
// Destroys the window's owned windows, then sends WM_DESTROY to it and its children (parent first) and
// WM_NCDESTROY (children first).  Owner thread only.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// The default handling: WM_CLOSE destroys, WM_WINDOWPOSCHANGING applies WM_GETMINMAXINFO to top-level and
// sizeable windows, WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE, WM_ACTIVATE gives the focus to the window
// activated, WM_RBUTTONUP sends WM_CONTEXTMENU, and a child passes WM_CONTEXTMENU, WM_SETCURSOR and
// WM_MOUSEWHEEL on to its parent.
LRESULT DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Returns FALSE on WM_QUIT, TRUE otherwise.  Filters select by window (a window and its children: no) and
// by message range; 0, 0 means all messages.
BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Posts WM_CHAR (WM_SYSCHAR with Alt) after a WM_KEYDOWN of a key that types a character: letters, digits,
// space, Enter, Esc, Tab and Backspace, with the Shift and Control state of win/input.h.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of a window of the calling thread; 0 for a window of another thread.
LRESULT DispatchMessageA(const MSG* msg);
// Blocks until the calling thread's queue has something to handle (or a timer is due).
BOOL WaitMessage();
// The cursor position (screen, MAKELONG(x, y)) when the last message taken from the queue was posted.
DWORD GetMessagePos();

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// The window's class name, cut to nMaxCount - 1 bytes and NUL-terminated; its length, 0 for no window.
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetDlgCtrlID(HWND hWnd);
// The first child in z-order with the id.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId);

// The window tree.  GetParent answers the parent of a child window and the owner of a WS_POPUP window (null
// for other top-level windows); GetAncestor(GA_PARENT) of a top-level window is the desktop window.
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
HWND GetDesktopWindow();
BOOL IsChild(HWND hWndParent, HWND hWnd);
// Siblings in z-order (GW_HWNDFIRST/LAST/NEXT/PREV), the topmost child (GW_CHILD), the owner (GW_OWNER).
HWND GetWindow(HWND hWnd, UINT uCmd);
// The topmost child; hWnd null: the topmost top-level window.
HWND GetTopWindow(HWND hWnd);
HWND GetNextWindow(HWND hWnd, UINT wCmd);
// Calls lpEnumFunc for every descendant, each window before its children, in z-order; stops at FALSE.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Every top-level window of this process, in z-order.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Every top-level window of the desktop (desktop must be null): this process's as EnumWindows, then those of
// the user's other processes that take part in cross-process windows (win/copydata.h), each process's in its
// z-order.  Their handles answer GetWindowThreadProcessId (the process id stands for the thread id too),
// IsIconic, IsWindowVisible, ShowWindow and SetForegroundWindow, which act in their process; GetParent is
// null for them.
BOOL EnumDesktopWindows(HDESK desktop, WNDENUMPROC lpEnumFunc, LPARAM lParam);

// Placement.
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// Sends WM_WINDOWPOSCHANGING (whose receiver may change the placement; DefWindowProc applies
// WM_GETMINMAXINFO), moves, sizes and reorders the window, shows or hides it (SWP_SHOWWINDOW / HIDEWINDOW),
// activates a top-level window unless SWP_NOACTIVATE, and sends WM_WINDOWPOSCHANGED (whose default handling
// sends WM_MOVE and WM_SIZE).  x, y are in the parent's client coordinates for a child window.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL BringWindowToTop(HWND hWnd);
// Returns whether the window was visible.  Showing sends WM_SHOWWINDOW; SW_SHOW, SW_SHOWNORMAL, SW_RESTORE and
// SW_SHOWMAXIMIZED activate a top-level window; hiding the focus window gives the focus to its parent.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);

// Coordinates.  hWndFrom / hWndTo null stands for the screen.
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// The topmost direct child containing the point (client coordinates of hWndParent), hWndParent itself when no
// child does, null when the point is outside it.  The plain form finds hidden and disabled children too.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
// The deepest visible window of this process at a screen point; a disabled child gives way to its parent.
HWND WindowFromPoint(POINT Point);
int GetSystemMetrics(int nIndex);

// Enabled state, styles and window data.
// Returns whether the window was disabled.  Sends WM_ENABLE on a change; a window disabled loses the focus
// and the capture.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
// GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING (the receiver may change the new style) and
// WM_STYLECHANGED.  Return the previous value; 0 for an unknown window or index.
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Painting.  Nothing is on a screen: invalidating records that a repaint is due, painting happens when the
// window is rendered (win::RenderWindow) or updated (UpdateWindow and RDW_UPDATENOW send WM_PAINT while a
// repaint is due); BeginPaint validates.  While WM_SETREDRAW has turned redrawing off, invalidation is ignored.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// Whether a repaint is due, and the bounds of what was invalidated (client coordinates).
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);

// Focus, capture and activation: the calling thread's (see the top of this file).
// SetFocus sends WM_KILLFOCUS to the window losing the focus, then WM_SETFOCUS to the one gaining it,
// activating its top-level window first.  Returns the previous focus; null (and nothing changes) for a
// disabled window or a window of another thread.  SetFocus(null) takes the focus away.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Mouse input goes to the capture window while there is one.  Taking or releasing it sends WM_CAPTURECHANGED
// to the window that loses it (lParam: the new capture window).
HWND SetCapture(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();
// Activates the top-level window of hWnd: WM_ACTIVATE(WA_INACTIVE) to the window losing activation, the
// window to the top of the z-order, WM_ACTIVATE(WA_ACTIVE) to it.  Returns the previously active window.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();

// The cursor: a position on the screen that input moves, and cursor handles that show nothing.
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
// The system cursors (IDC_ values with a null instance); null for any other name.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// Returns the previous cursor.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// A short value whose high bit is set while the key is down (win/input.h presses keys).
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int vKey);

// When the user last gave input: the tick count (GetTickCount, the platform clock) at which a thread of the
// process last read a keyboard or mouse message that reached a window (GetMessage, PeekMessage with PM_REMOVE).
// Input is counted after it is routed (win/input.h), so a key or click dropped because its window takes none
// (a modal question's disabled owner) is not, and a key typed into the question is.  Process-wide, as the
// cursor is: any thread may ask.  dwTime is 0 until the first input.  FALSE, and nothing is written, for a
// null pointer or a cbSize other than sizeof(LASTINPUTINFO).
struct LASTINPUTINFO {
  UINT cbSize;
  DWORD dwTime;
};
using PLASTINPUTINFO = LASTINPUTINFO*;
BOOL GetLastInputInfo(PLASTINPUTINFO plii);

// The system builds as ANSI: the plain names are the A functions.
inline BOOL RegisterClass(const WNDCLASS* wndClass) { return RegisterClassA(wndClass); }
inline HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                           int nWidth, int nHeight, HWND hWndParent, UINT controlId, LPVOID lpParam) {
  return CreateWindowExA(dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                         controlId, lpParam);
}
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageA(h, m, w, l); }
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageA(h, m, w, l); }
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM w, LPARAM l) { return PostThreadMessageA(t, m, w, l); }
inline BOOL GetMessage(LPMSG msg, HWND h, UINT lo, UINT hi) { return GetMessageA(msg, h, lo, hi); }
inline BOOL PeekMessage(LPMSG msg, HWND h, UINT lo, UINT hi, UINT remove) {
  return PeekMessageA(msg, h, lo, hi, remove);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }
inline HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowA(className, windowName); }
inline int GetWindowText(HWND h, LPSTR text, int max) { return GetWindowTextA(h, text, max); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthA(h); }
inline BOOL SetWindowText(HWND h, LPCSTR text) { return SetWindowTextA(h, text); }
inline LONG GetWindowLong(HWND h, int index) { return GetWindowLongA(h, index); }
inline LONG SetWindowLong(HWND h, int index, LONG value) { return SetWindowLongA(h, index, value); }
inline LONG_PTR GetWindowLongPtr(HWND h, int index) { return GetWindowLongPtrA(h, index); }
inline LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) { return SetWindowLongPtrA(h, index, value); }
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadCursorA(instance, name); }

namespace win {

// The one screen of the platform.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Offers a message taken from the queue to the PreTranslateMessage of the class-library objects of its window
// and of the window's parents (GetParent upwards, the window first); true when one of them took the message,
// which must then not be dispatched.  Messages of no window (thread messages) are offered to nobody.
bool PreTranslate(MSG& msg);

// One step of every message loop: PreTranslate, then TranslateMessage and DispatchMessage unless a
// PreTranslateMessage took the message.
void HandleMessage(MSG& msg);

// Handles every message that is ready for the calling thread (posted, sent, due timers); never blocks.
// Returns how many posted and timer messages it dispatched: messages sent by other threads are handled too
// but not counted.  Returns early at WM_QUIT, which it leaves in the queue.
int PumpMessages();

// One turn of a thread's own GetMessage/DispatchMessage loop, for a wait that lets the thread's windows work
// meanwhile: blocks until the next message (a timer of the platform clock wakes it) and handles it.  False at
// WM_QUIT, which it posts again with its exit code so that the loops outside end too.
bool HandleNextMessage();

// The standard loop: runs until WM_QUIT and returns its exit code.
int RunMessageLoop();

// Waits like WaitForSingleObject (on the platform clock) while handling the messages other threads send to the
// calling thread's windows; posted messages stay queued.  For a thread that must wait for another which may
// send to it meanwhile (a worker reporting progress while its owner waits for its end).
DWORD WaitHandlingSends(HANDLE object, DWORD timeoutMs);

// The first window below parent, in the order of EnumChildWindows, whose control id is id; null when none.
// Unlike GetDlgItem it looks past the children (the controls of a page in a sheet).
HWND FindDescendant(HWND parent, int id);

}  // namespace win
