// Focus, capture and activation (the calling thread's), the foreground window, the cursor and the keyboard.

#include "input_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "win/clock.h"
#include "win/expect.h"
#include "windows/remote_window.h"
#include "windows/window_core.h"

namespace {

// Each thread has its own input state, as each Windows thread does; only the thread itself touches it.
struct ThreadInput {
  // The handles are stored bare and may outlive their windows; the getters pass them through
  // Alive, so a destroyed window reads as null.
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};
thread_local ThreadInput t_input;

std::atomic<HWND> g_foreground{nullptr};
// Both halves share one atomic, so a reader can't get the x of one position with the y of another.
std::atomic<std::int64_t> g_cursorPosition{0};  // x in the low half, y in the high half
std::atomic<HCURSOR> g_cursor{nullptr};
std::array<std::atomic<bool>, 256> g_keysDown{};
std::atomic<DWORD> g_lastInputTick{0};

constexpr UINT kLastKeyboardMessage = 0x0108;  // WM_KEYLAST
constexpr UINT kLastMouseMessage = 0x020E;     // WM_MOUSELAST

HWND Alive(HWND hwnd) { return IsWindow(hwnd) ? hwnd : nullptr; }

// A key going down or up, as the keyboard gives it.  The characters TranslateMessage makes of a key are posted to
// the key's own window, where they stay.
bool IsKeyStroke(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool IsWithin(HWND hwnd, HWND ancestor) { return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd)); }

// The system cursors' handles are their numbers: no window, icon or drawing object has handles that low.
constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};

// After WM_ACTIVATE the focus is inside the active window: a window that did not take it itself gets it.
void FocusInside(HWND active) {
  // A WM_ACTIVATE handler that already put the focus on a child keeps its choice.
  if (active && !IsWithin(GetFocus(), active) && IsWindowEnabled(active)) SetFocus(active);
}

}  // namespace

HWND GetFocus() { return Alive(t_input.focus); }

// Moves the focus in a fixed order: activate the top-level window, store the new focus, then tell
// the loser and the winner. Each of these steps can run window procedures that change the focus or
// destroy windows, so the state is read again after them. Returns the focus from before the call,
// or null if the window can't take it.
HWND SetFocus(HWND hWnd) {
  const HWND previous = GetFocus();
  if (hWnd) {
    if (!win::detail::IsOwnedByCallingThread(hWnd) || !IsWindowEnabled(hWnd)) return nullptr;
    const HWND root = GetAncestor(hWnd, GA_ROOT);
    // SetActiveWindow may itself call SetFocus for the root. That nested call finds the root
    // already active, so the two do not recurse further.
    if (root != GetActiveWindow()) SetActiveWindow(root);
    // The activation handlers may have destroyed the window.
    if (!IsWindow(hWnd)) return nullptr;
  }
  // Read again, since activation may have moved the focus; the window that has it now is the one
  // to get WM_KILLFOCUS.
  const HWND losing = GetFocus();
  if (losing == hWnd) return previous;
  // Stored before the messages, so a WM_KILLFOCUS handler that calls GetFocus sees the new window.
  t_input.focus = hWnd;
  if (losing) SendMessageA(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // Skipped if the WM_KILLFOCUS handler moved the focus elsewhere or destroyed the window.
  if (hWnd && GetFocus() == hWnd) SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
  return previous;
}

HWND GetCapture() { return Alive(t_input.capture); }

HWND SetCapture(HWND hWnd) {
  const HWND previous = GetCapture();
  if (!win::detail::IsOwnedByCallingThread(hWnd)) return nullptr;
  t_input.capture = hWnd;
  // A window that captures again while it has the capture is not told that it lost it.
  if (previous && previous != hWnd)
    SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

BOOL ReleaseCapture() {
  const HWND previous = GetCapture();
  // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds no
  // capture and the exchange ends.
  t_input.capture = nullptr;
  if (previous) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetActiveWindow() { return Alive(t_input.active); }

HWND SetActiveWindow(HWND hWnd) {
  // A child stands for its top-level window, and null leaves the thread with no active window.
  const HWND root = hWnd ? GetAncestor(hWnd, GA_ROOT) : nullptr;
  if (hWnd && !win::detail::IsOwnedByCallingThread(root)) return nullptr;
  const HWND previous = GetActiveWindow();
  if (root == previous) return previous;
  // Stored before either WM_ACTIVATE, so handlers see the new state and a repeated call for the
  // same window returns early.
  t_input.active = root;
  if (previous)
    SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)), reinterpret_cast<LPARAM>(root));
  if (!root) {
    if (GetFocus()) SetFocus(nullptr);
    return previous;
  }
  // SWP_NOACTIVATE keeps this raise from being an activation request of its own.
  if (GetTopWindow(nullptr) != root) SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(root)), reinterpret_cast<LPARAM>(previous));
  // A WM_ACTIVATE handler may have activated another window, and then the focus must not be pulled
  // back here.
  if (GetActiveWindow() == root) FocusInside(root);
  return previous;
}

BOOL SetForegroundWindow(HWND hWnd) {
  if (const auto remote = win::detail::RemoteWindowOf(hWnd))
    return remote->Call(win::detail::RemoteWindowCall::SetForeground, 0);
  const HWND root = GetAncestor(hWnd, GA_ROOT);
  if (!root) return FALSE;
  // The foreground window is shared by all threads, but activation is per thread. A window of
  // another thread becomes the foreground window here without being activated.
  g_foreground = root;
  if (win::detail::IsOwnedByCallingThread(root)) SetActiveWindow(root);
  return TRUE;
}

HWND GetForegroundWindow() { return Alive(g_foreground.load()); }

namespace win::detail {

// Takes the activation, focus, capture and foreground away from a window. Activation goes to the
// owner if that is enabled and visible, else to nobody. Focus is checked after that, because
// activating the owner may already have moved it out.
void HandOffInput(HWND hwnd) {
  ZYL_EXPECT(IsOwnedByCallingThread(hwnd), "input is handed off on the window's owner thread");
  if (GetActiveWindow() == hwnd) {
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    SetActiveWindow(owner && IsWindowEnabled(owner) && IsWindowVisible(owner) ? owner : nullptr);
  }
  if (IsWithin(GetFocus(), hwnd)) SetFocus(nullptr);
  if (IsWithin(GetCapture(), hwnd)) ReleaseCapture();
  HWND foreground = hwnd;
  // Clears the foreground only if it is still this window, so a choice another thread makes
  // meanwhile survives. A failed exchange overwrites its first argument, hence the local copy.
  g_foreground.compare_exchange_strong(foreground, nullptr);
}

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= kLastKeyboardMessage; }

bool IsInputMessage(UINT message) {
  return IsKeyboardMessage(message) || (message >= WM_MOUSEMOVE && message <= kLastMouseMessage);
}

bool TakesInput(HWND hwnd) {
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) return false;
  // Climbs by GA_PARENT, which does not go from a pop-up to its owner as GetParent does. A
  // disabled window anywhere from `hwnd` to the root stops the input.
  for (HWND window = hwnd;; window = GetAncestor(window, GA_PARENT)) {
    if (!IsWindowEnabled(window)) return false;
    if (window == root) return true;
  }
}

bool RouteInput(MSG& msg) {
  if (!IsInputMessage(msg.message)) return true;
  // Changes msg.hwnd in place. With neither a focus nor an active window, the stroke keeps the
  // window it was queued for.
  if (IsKeyStroke(msg.message))
    if (const HWND keyboard = GetFocus() ? GetFocus() : GetActiveWindow()) msg.hwnd = keyboard;
  return TakesInput(msg.hwnd);
}

void NoteInputRead(const MSG& msg) {
  if (IsInputMessage(msg.message)) g_lastInputTick = GetTickCount();
}

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < static_cast<int>(g_keysDown.size())) g_keysDown[virtualKey] = down;
}

bool IsKeyDown(int virtualKey) {
  return virtualKey >= 0 && virtualKey < static_cast<int>(g_keysDown.size()) && g_keysDown[virtualKey];
}

}  // namespace win::detail

// The top bit means down and makes the short negative, so both `< 0` and `& 0x8000` tests work.
// The toggle bit is not given.
short GetKeyState(int nVirtKey) { return win::detail::IsKeyDown(nVirtKey) ? static_cast<short>(0x8000) : 0; }

short GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

BOOL GetLastInputInfo(PLASTINPUTINFO plii) {
  if (!plii || plii->cbSize != sizeof(LASTINPUTINFO)) return FALSE;
  plii->dwTime = g_lastInputTick;
  return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  // One load for both halves; reading the atomic twice could mix two positions.
  const std::int64_t packed = g_cursorPosition;
  *lpPoint = POINT{static_cast<LONG>(packed & 0xFFFFFFFF), static_cast<LONG>(packed >> 32)};
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  // The cursor stays on the screen.
  const auto x = static_cast<std::uint32_t>(std::clamp(X, 0, win::kScreenWidth - 1));
  // After clamping y is not negative, and x is unsigned, so the OR can't spill sign bits into the
  // high half: (3, 2) is stored as 0x0000000200000003.
  const auto y = static_cast<std::int64_t>(std::clamp(Y, 0, win::kScreenHeight - 1));
  g_cursorPosition = (y << 32) | x;
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // System cursors are named by a number in place of a string pointer. The value is compared and
  // not dereferenced, so a real string name finds no match and gives null.
  const auto id = reinterpret_cast<std::uintptr_t>(lpCursorName);
  if (hInstance || std::find(std::begin(kSystemCursors), std::end(kSystemCursors), id) == std::end(kSystemCursors))
    return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR hCursor) { return g_cursor.exchange(hCursor); }

HCURSOR GetCursor() { return g_cursor; }
