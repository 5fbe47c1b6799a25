// Placement: moving, sizing, reordering, showing, hiding, minimising and maximising windows.

#include <algorithm>

#include "win/geometry.h"
#include "windows/window_core.h"
#include "windows/window_registry.h"

using win::detail::WindowRecord;
using win::detail::Windows;

namespace {

// Where a minimised window goes, as on Windows: far off the screen, at the size of a minimised caption.
constexpr RECT kMinimisedRect{-32000, -32000, -32000 + 160, -32000 + 28};

// The state before a change, copied out of the record. The messages sent during a change may alter
// the record, so later steps compare with this copy.
struct Placement {
  RECT rect;
  DWORD style;
  HWND parent;
  RECT restoredRect;
};

// Windows of this process only: proxies and the desktop are not placed.
std::optional<Placement> PlacementOf(HWND hwnd) {
  std::optional<Placement> placement;
  Windows().Inspect(hwnd, [&](const WindowRecord& r) {
    if (r.owner) placement = Placement{r.rect, r.style, r.parent, r.restoredRect};
  });
  return placement;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// These values are not windows, so IsWindow cannot vouch for them and they need a test of their
// own.
bool IsSpecialInsertAfter(HWND after) {
  return after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST || after == HWND_NOTOPMOST;
}

// Fills in what SWP_NOMOVE and SWP_NOSIZE keep from the current placement; a size is never negative.  Run on
// the request and again on what WM_WINDOWPOSCHANGING made of it.
void KeepWhatFlagsKeep(WINDOWPOS& pos, const RECT& current) {
  if (pos.flags & SWP_NOMOVE) pos.x = current.left, pos.y = current.top;
  if (pos.flags & SWP_NOSIZE) pos.cx = Width(current), pos.cy = Height(current);
  pos.cx = std::max(pos.cx, 0), pos.cy = std::max(pos.cy, 0);
  // An unknown window to insert after cancels only the reordering; the move, sizing or showing
  // still goes ahead.
  if (!(pos.flags & SWP_NOZORDER) && !IsSpecialInsertAfter(pos.hwndInsertAfter) && !IsWindow(pos.hwndInsertAfter))
    pos.flags |= SWP_NOZORDER;
}

// Applies a placement to the record; returns whether the window's pixels changed (moved, sized or shown).
bool ApplyPlacement(WINDOWPOS& pos, const RECT& before) {
  bool repaint = false;
  Windows().Modify(pos.hwnd, [&](WindowRecord& r) {
    r.rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    // The rectangle to restore follows the window only in its normal state. Otherwise the
    // minimised or maximised rectangle would overwrite the one to go back to.
    if (!(r.style & (WS_MINIMIZE | WS_MAXIMIZE))) r.restoredRect = r.rect;
    const bool wasVisible = (r.style & WS_VISIBLE) != 0;
    if (pos.flags & SWP_SHOWWINDOW) r.style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) r.style &= ~WS_VISIBLE;
    // Hiding alone does not count as a change of pixels; becoming visible does, even in the same
    // place.
    repaint = !EqualRect(&r.rect, &before) || (!wasVisible && (r.style & WS_VISIBLE));
  });
  if (!(pos.flags & SWP_NOZORDER)) Windows().PlaceInZOrder(pos.hwnd, pos.hwndInsertAfter);
  // These two flags tell the handler of WM_WINDOWPOSCHANGED what stayed the same. They are set
  // from the final values, so a request for the present size counts as no sizing.
  if (pos.cx == Width(before) && pos.cy == Height(before)) pos.flags |= SWP_NOCLIENTSIZE;
  if (pos.x == before.left && pos.y == before.top) pos.flags |= SWP_NOCLIENTMOVE;
  return repaint;
}

// Only a top-level window of the calling thread is activated. The flags are those
// WM_WINDOWPOSCHANGING left, so its handler can still prevent it.
bool ShouldActivate(const WINDOWPOS& pos, const Placement& placement) {
  return !(pos.flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && !placement.parent &&
         win::detail::IsOwnedByCallingThread(pos.hwnd);
}

enum class SizeState { Minimised, Maximised, Restored, Unchanged };

// Commands not listed, such as SW_SHOW, change visibility but leave a minimised or maximised
// window in its state.
SizeState TargetState(int nCmdShow) {
  switch (nCmdShow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: return SizeState::Minimised;
    case SW_SHOWMAXIMIZED: return SizeState::Maximised;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return SizeState::Restored;
    default: return SizeState::Unchanged;
  }
}

// SW_SHOWMINIMIZED and SW_MINIMIZE lead to the same state, but only the first activates the
// window.
bool Activates(int nCmdShow) {
  switch (nCmdShow) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return true;
    default: return false;
  }
}

// The rectangle of a maximised window: what WM_GETMINMAXINFO says for a top-level window, the parent's client
// area for a child.
RECT MaximisedRect(HWND hwnd, const Placement& placement) {
  RECT rect{};
  if (placement.parent) {
    GetClientRect(placement.parent, &rect);
    return rect;
  }
  // Unless the window changes the limits, this is the whole screen: position (0, 0) and the
  // screen's size.
  const MINMAXINFO limits = win::detail::MinMaxInfoOf(hwnd);
  return RECT{limits.ptMaxPosition.x, limits.ptMaxPosition.y, limits.ptMaxPosition.x + limits.ptMaxSize.x,
              limits.ptMaxPosition.y + limits.ptMaxSize.y};
}

// Moves a window into the minimised, maximised or restored state, with WM_SIZE saying which.
void ChangeSizeState(HWND hwnd, const Placement& placement, SizeState target, UINT flags) {
  const DWORD stateBits = target == SizeState::Minimised   ? WS_MINIMIZE
                          : target == SizeState::Maximised ? WS_MAXIMIZE
                                                           : 0;
  // Already in the wanted state, for example SW_RESTORE on a normal window: only the show and
  // activation flags are applied, and the place is kept.
  if ((placement.style & (WS_MINIMIZE | WS_MAXIMIZE)) == stateBits) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  const RECT rect = target == SizeState::Minimised   ? kMinimisedRect
                    : target == SizeState::Maximised ? MaximisedRect(hwnd, placement)
                                                     : placement.restoredRect;
  // The state bits must be set before SetWindowPos. ApplyPlacement reads them, and without them it
  // would store the minimised or maximised rectangle as the one to restore.
  Windows().Modify(hwnd, [&](WindowRecord& r) { r.style = (r.style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | stateBits; });
  SetWindowPos(hwnd, nullptr, rect.left, rect.top, Width(rect), Height(rect),
               flags | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Hiding the window that has the focus, or one of its parents, gives the focus to the hidden window's parent.
void MoveFocusOutOf(HWND hidden, HWND parent) {
  // A top-level window has no parent, so hiding it leaves the thread without a focus window.
  HWND focus = GetFocus();
  if (focus && (focus == hidden || IsChild(hidden, focus))) SetFocus(parent);
}

}  // namespace

namespace win::detail {

MINMAXINFO MinMaxInfoOf(HWND hwnd) {
  MINMAXINFO limits{{0, 0},
                    {kScreenWidth, kScreenHeight},
                    {0, 0},
                    {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)},
                    {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)}};
  // The handler changes the structure in place; what it leaves alone keeps the defaults above.
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  return limits;
}

}  // namespace win::detail

// The request is completed, offered to the window in WM_WINDOWPOSCHANGING, applied, and then
// reported in WM_WINDOWPOSCHANGED, when the record already holds the new placement. Activation
// comes last. FALSE for proxies, the desktop, unknown windows, and a window to be inserted after
// itself.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  const auto placement = PlacementOf(hWnd);
  if (!placement || hWndInsertAfter == hWnd) return FALSE;
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  KeepWhatFlagsKeep(pos, placement->rect);
  if (!(pos.flags & SWP_NOSENDCHANGING)) SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler can write to the whole structure; the handle is put back so that the change cannot
  // land on another window.
  pos.hwnd = hWnd;
  KeepWhatFlagsKeep(pos, placement->rect);
  if (ApplyPlacement(pos, placement->rect) && !(pos.flags & SWP_NOREDRAW)) InvalidateRect(hWnd, nullptr, TRUE);
  SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (ShouldActivate(pos, *placement)) SetActiveWindow(hWnd);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not given, so a top-level window of the calling thread is activated too.
BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE. A proxy passes the command on to its remote side.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  if (const auto remote = win::detail::RemoteWindowOf(hWnd))
    return remote->Call(win::detail::RemoteWindowCall::Show, nCmdShow);
  const auto placement = PlacementOf(hWnd);
  if (!placement) return FALSE;
  const bool wasVisible = (placement->style & WS_VISIBLE) != 0;
  if (nCmdShow == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // Sent only when visibility really changes, and before it does, so the handler still finds the
    // window visible.
    SendMessageA(hWnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs after the hiding and uses the parent from the earlier copy.
    MoveFocusOutOf(hWnd, placement->parent);
    return TRUE;
  }
  if (!wasVisible) SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
  const UINT flags = SWP_SHOWWINDOW | (Activates(nCmdShow) ? 0 : SWP_NOACTIVATE);
  const SizeState target = TargetState(nCmdShow);
  if (target == SizeState::Unchanged)
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  else
    ChangeSizeState(hWnd, *placement, target, flags);
  return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
  if (const auto remote = win::detail::RemoteWindowOf(hWnd)) return remote->Call(win::detail::RemoteWindowCall::IsIconic, 0);
  const auto placement = PlacementOf(hWnd);
  return placement && (placement->style & WS_MINIMIZE) ? TRUE : FALSE;
}

// A proxy gives FALSE, because PlacementOf knows only windows that have an owner thread.
BOOL IsZoomed(HWND hWnd) {
  const auto placement = PlacementOf(hWnd);
  return placement && (placement->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
