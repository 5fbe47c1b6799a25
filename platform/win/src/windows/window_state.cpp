// A window's state: enabled or not, styles and window data, and whether a repaint is due.

#include "win/geometry.h"
#include "windows/window_core.h"
#include "windows/window_registry.h"

using win::detail::WindowRecord;
using win::detail::Windows;

namespace {

// Windows of this process only: proxies and the desktop have no state to change.
template <typename Change>
bool ModifyLocal(HWND hwnd, Change change) {
  // Modify also succeeds for a proxy or the desktop, so this flag, set from the record's owner,
  // decides the result. `change` runs with the table's exclusive lock held and must not send
  // messages or call the registry again, which would take the same lock twice.
  bool local = false;
  Windows().Modify(hwnd, [&](WindowRecord& r) {
    local = r.owner != nullptr;
    if (local) change(r);
  });
  return local;
}

// Returns the previous style, or 0 when the window is not local. The style is read, offered to the
// window and stored in separate steps, so the lock is free while the window's procedure runs.
LONG_PTR ChangeStyle(HWND hwnd, int index, DWORD wanted) {
  DWORD old = 0;
  if (!ModifyLocal(hwnd, [&](WindowRecord& r) { old = index == GWL_STYLE ? r.style : r.exStyle; })) return 0;
  // An unchanged style sends neither message.
  if (old == wanted) return old;
  STYLESTRUCT change{old, wanted};
  SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // The handler of WM_STYLECHANGING may edit styleNew through the pointer it got, so what is
  // stored is the struct's value and not `wanted`. If the handler destroyed the window, nothing is
  // stored.
  ModifyLocal(hwnd, [&](WindowRecord& r) { (index == GWL_STYLE ? r.style : r.exStyle) = change.styleNew; });
  SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  return old;
}

// Shared edges count as covered: {0,0,100,50} covers itself, but not {0,0,101,50}.
bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Sets an owner the way GWLP_HWNDPARENT does: for a top-level window only.
LONG_PTR ChangeOwner(HWND hwnd, HWND owner) {
  HWND old = nullptr;
  ModifyLocal(hwnd, [&](WindowRecord& r) {
    // A child keeps its owner field untouched, and the caller gets 0.
    if (r.parent) return;
    old = r.ownerWindow;
    r.ownerWindow = owner;
  });
  return reinterpret_cast<LONG_PTR>(old);
}

}  // namespace

// The result tells whether the window was disabled before the call, not whether the call
// succeeded.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled = false;
  const bool local = ModifyLocal(hWnd, [&](WindowRecord& r) {
    wasDisabled = (r.style & WS_DISABLED) != 0;
    r.style = bEnable ? r.style & ~WS_DISABLED : r.style | WS_DISABLED;
  });
  // Nothing more happens when the state is already the wanted one: enabling an enabled window
  // compares false with false and returns FALSE without WM_ENABLE. `!bEnable` also reduces any
  // nonzero BOOL to a plain bool for the comparison.
  if (!local || wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
  if (!bEnable && win::detail::IsOwnedByCallingThread(hWnd)) {
    // Focus and capture are given up after the style bit is set and before WM_ENABLE goes out, so
    // the handler already finds the window without them.
    if (GetFocus() == hWnd) SetFocus(nullptr);
    // A disabled window holds no capture, nor does a child of it, whose mouse input would go nowhere.
    if (const HWND capture = GetCapture(); capture && (capture == hWnd || IsChild(hWnd, capture))) ReleaseCapture();
  }
  SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  bool enabled = false;
  // Only the window's own bit counts, not its parents'. An unknown handle leaves `enabled` false.
  Windows().Inspect(hWnd, [&](const WindowRecord& r) { enabled = !(r.style & WS_DISABLED); });
  return enabled ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
  LONG_PTR value = 0;
  Windows().Inspect(hWnd, [&](const WindowRecord& r) {
    switch (nIndex) {
      case GWL_STYLE: value = static_cast<LONG_PTR>(r.style); break;
      case GWL_EXSTYLE: value = static_cast<LONG_PTR>(r.exStyle); break;
      case GWLP_ID: value = static_cast<LONG_PTR>(r.controlId); break;
      case GWLP_USERDATA: value = r.userData; break;
      case GWLP_WNDPROC: value = reinterpret_cast<LONG_PTR>(r.proc.load()); break;
      // The parent takes precedence, so an owner is reported only for a top-level window. Setting
      // the same index changes the owner alone and never the parent.
      case GWLP_HWNDPARENT: value = reinterpret_cast<LONG_PTR>(r.parent ? r.parent : r.ownerWindow); break;
      default: break;
    }
  });
  return value;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE: return ChangeStyle(hWnd, nIndex, static_cast<DWORD>(dwNewLong));
    case GWLP_WNDPROC:
      // A null procedure is refused with 0 and the current one stays in place.
      return dwNewLong ? reinterpret_cast<LONG_PTR>(
                             win::detail::ReplaceProcedure(hWnd, reinterpret_cast<WNDPROC>(dwNewLong)))
                       : 0;
    case GWLP_HWNDPARENT: return ChangeOwner(hWnd, reinterpret_cast<HWND>(dwNewLong));
    case GWLP_ID:
      // The comma operator saves the old id before overwriting it. For a window that is not local,
      // `old` stays 0.
      ModifyLocal(hWnd, [&](WindowRecord& r) { old = r.controlId, r.controlId = static_cast<UINT>(dwNewLong); });
      return old;
    case GWLP_USERDATA:
      ModifyLocal(hWnd, [&](WindowRecord& r) { old = r.userData, r.userData = dwNewLong; });
      return old;
    default: return 0;
  }
}

// The LONG forms cannot carry a procedure's address.
LONG GetWindowLongA(HWND hWnd, int nIndex) {
  return nIndex == GWL_WNDPROC ? 0 : static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  if (nIndex == GWL_WNDPROC) return 0;
  // Styles are DWORDs stored in a LONG: keep their bits, do not extend the sign.
  const bool style = nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE;
  // The style 0x80000000 arrives as a negative LONG; going through DWORD makes it 0x80000000 again
  // instead of 0xFFFFFFFF80000000. Other values keep their sign, so user data of -1 stays -1.
  const LONG_PTR value = style ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong)) : dwNewLong;
  return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, value));
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (!hWnd) return TRUE;  // the whole screen: nothing is shown
  // TRUE means the window is local, even when redrawing is off or the rectangle misses the window
  // and nothing is recorded.
  return ModifyLocal(hWnd, [&](WindowRecord& r) {
           if (r.redrawOff) return;
           // The record's rectangle is in the parent's coordinates, so it is shifted to the
           // origin: {10,20,110,70} gives {0,0,100,50}.
           RECT area{0, 0, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top};
           if (lpRect && !IntersectRect(&area, &area, lpRect)) return;
           // The union is a bounding box: {0,0,10,10} and {90,40,100,50} together make
           // {0,0,100,50} due, including the space between them.
           if (r.invalid) UnionRect(&area, &area, &*r.invalid);
           r.invalid = area;
           // A request to erase sticks: a later call without bErase does not withdraw it.
           r.eraseDue = r.eraseDue || bErase;
         })
             ? TRUE
             : FALSE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  return ModifyLocal(hWnd, [&](WindowRecord& r) {
           // Only the bounds of what is invalid are kept, so validating a part leaves the whole due.
           if (!r.invalid || (lpRect && !Covers(*lpRect, *r.invalid))) return;
           r.invalid.reset();
           // The erase request belongs to the invalid area and goes with it.
           r.eraseDue = false;
         })
             ? TRUE
             : FALSE;
}

// Reading leaves the area due. Without one, `lpRect` receives an empty rectangle; it may be null
// when only the answer matters, as in UpdateWindow.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  std::optional<RECT> invalid;
  Windows().Inspect(hWnd, [&](const WindowRecord& r) { invalid = r.invalid; });
  if (lpRect) *lpRect = invalid.value_or(RECT{});
  return invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  // WM_PAINT is sent directly, and only when something is due. Nothing is validated here.
  if (GetUpdateRect(hWnd, nullptr, FALSE)) SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags) {
  if (hWnd && !IsWindow(hWnd)) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
  // This comes after the invalidation, so with both flags set the validation has the last word.
  if (flags & RDW_VALIDATE) ValidateRect(hWnd, lprcUpdate);
  // Children are redrawn whole, because the rectangle is in this window's coordinates. The
  // recursion passes on all flags, so with RDW_UPDATENOW the children are painted before their
  // parent.
  if (flags & RDW_ALLCHILDREN)
    for (HWND child : Windows().ChildrenOf(hWnd)) RedrawWindow(child, nullptr, nullptr, flags);
  if (flags & RDW_UPDATENOW) UpdateWindow(hWnd);
  return TRUE;
}
