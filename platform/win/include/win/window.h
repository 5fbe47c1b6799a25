// Windows, message queues, message loops and timers, with the rules of the Windows window manager.
//
// Every thread that creates a window, posts to one or pumps messages has a message queue.  A window belongs
// to the thread that created it and its procedure runs on that thread only:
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
#pragma once

#include "win/messages.h"
#include "win/sync.h"
#include "win/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  LPCSTR lpszClassName;
};

// Window styles the window manager itself looks at.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

BOOL RegisterClassA(const WNDCLASS* wndClass);
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, UINT controlId, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
LRESULT DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Returns FALSE on WM_QUIT, TRUE otherwise.  Filters select by window (a window and its children: no) and
// by message range; 0, 0 means all messages.
BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Blocks until the calling thread's queue has something to handle (or a timer is due).
BOOL WaitMessage();

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
HWND GetParent(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
int GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId);
// A headless window has no frame: its client area is its whole rectangle, with the origin at 0, 0.  The
// window rectangle is in the parent's client coordinates for a child and in screen coordinates otherwise.
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);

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

namespace win {

// Handles every message that is ready for the calling thread (posted, sent, due timers); never blocks.
// Returns how many posted and timer messages it dispatched: messages sent by other threads are handled too
// but not counted.  Returns early at WM_QUIT, which it leaves in the queue.
int PumpMessages();

// The standard loop: runs until WM_QUIT and returns its exit code.
int RunMessageLoop();

}  // namespace win
