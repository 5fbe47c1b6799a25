// Coordinates: client areas on the screen, conversions between windows, hit testing, screen metrics.

#include "win/geometry.h"
#include "win/gdi.h"
#include "windows/window_core.h"
#include "windows/window_registry.h"

using win::detail::WindowRecord;
using win::detail::Windows;

namespace {

// A copy of the fields that matter here, taken in one look-up, so callers can go on to look up
// other windows after Inspect has returned.
struct Box {
  RECT rect;  // in the parent's client coordinates (screen for a top-level window)
  DWORD style;
  DWORD exStyle;
  HWND parent;
};

std::optional<Box> BoxOf(HWND hwnd) {
  std::optional<Box> box;
  Windows().Inspect(hwnd, [&](const WindowRecord& r) { box = Box{r.rect, r.style, r.exStyle, r.parent}; });
  return box;
}

// The offset from client coordinates of `from` to those of `to`; null stands for the screen.
std::optional<POINT> Offset(HWND from, HWND to) {
  // Null is the screen's origin, while an unknown handle gives nullopt and makes the whole
  // conversion fail.
  const auto origin = [](HWND hwnd) { return hwnd ? win::detail::ClientOriginOnScreen(hwnd) : POINT{0, 0}; };
  const auto fromOrigin = origin(from);
  const auto toOrigin = origin(to);
  if (!fromOrigin || !toOrigin) return std::nullopt;
  // With `from` at (100, 50) and `to` at (30, 20) the offset is (70, 30), so the point (5, 5)
  // becomes (75, 35).
  return POINT{fromOrigin->x - toOrigin->x, fromOrigin->y - toOrigin->y};
}

// On failure the point keeps its old value.
bool MovePoint(HWND from, HWND to, LPPOINT point) {
  const auto offset = Offset(from, to);
  if (!offset || !point) return false;
  point->x += offset->x, point->y += offset->y;
  return true;
}

// Each flag leaves out one kind of window; with CWP_ALL, which sets none of them, no window is
// skipped.
bool Skipped(const Box& box, UINT flags) {
  return ((flags & CWP_SKIPINVISIBLE) && !(box.style & WS_VISIBLE)) ||
         ((flags & CWP_SKIPDISABLED) && (box.style & WS_DISABLED)) ||
         ((flags & CWP_SKIPTRANSPARENT) && (box.exStyle & WS_EX_TRANSPARENT));
}

}  // namespace

namespace win::detail {

std::optional<POINT> ClientOriginOnScreen(HWND hwnd) {
  POINT origin{0, 0};
  // Climbs to the top-level window and adds up the corners: a child at (10, 20) in a window at
  // (100, 50) has its origin at (110, 70). Windows have no frame here, so the corner of the
  // rectangle is the corner of the client area. An unknown window on the way ends the loop and
  // gives nullopt.
  for (auto box = BoxOf(hwnd); box; box = BoxOf(box->parent)) {
    origin.x += box->rect.left;
    origin.y += box->rect.top;
    if (!box->parent) return origin;
  }
  return std::nullopt;
}

}  // namespace win::detail

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
  const auto box = BoxOf(hWnd);
  // The rectangle is in the parent's client coordinates, so the parent's origin is added. For a
  // top-level window both ends are the screen and the offset is zero.
  const auto origin = box ? Offset(box->parent, nullptr) : std::nullopt;
  if (!lpRect || !origin) return FALSE;
  *lpRect = box->rect;
  OffsetRect(lpRect, origin->x, origin->y);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
  const auto box = BoxOf(hWnd);
  if (!lpRect || !box) return FALSE;
  *lpRect = RECT{0, 0, box->rect.right - box->rect.left, box->rect.bottom - box->rect.top};
  return TRUE;
}

// Null must be refused here, because Offset would take it for the screen and succeed.
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return hWnd && MovePoint(hWnd, nullptr, lpPoint) ? TRUE : FALSE; }

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return hWnd && MovePoint(nullptr, hWnd, lpPoint) ? TRUE : FALSE; }

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  const auto offset = Offset(hWndFrom, hWndTo);
  // An empty array is accepted, for callers that want only the offset.
  if (!offset || (!lpPoints && cPoints)) return 0;
  for (UINT i = 0; i < cPoints; ++i) lpPoints[i].x += offset->x, lpPoints[i].y += offset->y;
  // The offset is packed with x in the low word. A result of 0 can mean failure or a true offset
  // of (0, 0).
  return static_cast<int>(MAKELONG(static_cast<WORD>(offset->x), static_cast<WORD>(offset->y)));
}

// The point is in the client coordinates of `hwnd`, as are its children's rectangles. The first
// match in ChildrenOf's order wins; a point on no child gives `hwnd` itself, and one outside gives
// null.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  RECT client{};
  if (!GetClientRect(hwnd, &client) || !PtInRect(&client, pt)) return nullptr;
  for (HWND child : Windows().ChildrenOf(hwnd)) {
    const auto box = BoxOf(child);
    if (box && !Skipped(*box, flags) && PtInRect(&box->rect, pt)) return child;
  }
  return hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) { return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL); }

// Finds the first visible top-level window under the point, then goes down one level per turn
// until no child matches. Disabled children are passed over, so a point on a disabled button gives
// the window around it.
HWND WindowFromPoint(POINT Point) {
  for (HWND top : Windows().ChildrenOf(nullptr)) {
    const auto box = BoxOf(top);
    if (!box || !(box->style & WS_VISIBLE) || !PtInRect(&box->rect, Point)) continue;
    HWND deepest = top;
    for (;;) {
      POINT local = Point;
      ScreenToClient(deepest, &local);
      HWND child = ChildWindowFromPointEx(deepest, local, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (!child || child == deepest) return deepest;
      deepest = child;
    }
  }
  return nullptr;
}

int GetSystemMetrics(int nIndex) {
  // A headless window has no frame or caption; the edges and scroll bars that controls draw keep the sizes of
  // the classic look.
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXTRACK:
    case SM_CXMAXIMIZED:
    case SM_CXVIRTUALSCREEN: return win::kScreenWidth;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXTRACK:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN: return win::kScreenHeight;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CMONITORS: return 1;
    default: return 0;  // frames, captions and anything unknown
  }
}
