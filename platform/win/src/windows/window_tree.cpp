// The window tree: parents, owners, siblings in z-order, and the walks over them.

#include "windows/window_registry.h"

using win::detail::WindowRecord;
using win::detail::Windows;

namespace {

// A copy of a record's links, usable after the lock is released; the tree may have changed by
// then.
struct Links {
  HWND parent;
  HWND ownerWindow;
  DWORD style;
};

std::optional<Links> LinksOf(HWND hwnd) {
  std::optional<Links> links;
  Windows().Inspect(hwnd, [&](const WindowRecord& r) { links = Links{r.parent, r.ownerWindow, r.style}; });
  return links;
}

// Visits each child before its own descendants, top first: with children A and B, and A1 under A,
// the order is A, A1, B. ChildrenOf returns a copy, so the callback runs without the lock and may
// create or destroy windows.
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND child : Windows().ChildrenOf(parent)) {
    // An earlier callback may have destroyed this window since the list was copied.
    if (!IsWindow(child)) continue;
    // False from the callback ends the walk at every level, not just among these siblings.
    if (!proc(child, lParam) || !EnumDescendants(child, proc, lParam)) return false;
  }
  return true;
}

}  // namespace

HWND GetParent(HWND hWnd) {
  const auto links = LinksOf(hWnd);
  if (!links) return nullptr;
  if (links->parent) return links->parent;
  // A top-level window without WS_POPUP reports no parent even if it has an owner; GetWindow with
  // GW_OWNER still gives it.
  return (links->style & WS_POPUP) ? links->ownerWindow : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  const auto links = LinksOf(hWndChild);
  if (!links || hWndChild == GetDesktopWindow()) return nullptr;
  if (hWndNewParent && hWndNewParent != GetDesktopWindow()) {
    // A window cannot go under itself or under one of its own descendants.
    if (!IsWindow(hWndNewParent) || hWndNewParent == hWndChild || IsChild(hWndChild, hWndNewParent)) return nullptr;
  }
  // The registry refuses proxies. The styles are left alone, so WS_CHILD does not follow the new
  // parent.
  if (!Windows().Reparent(hWndChild, hWndNewParent)) return nullptr;
  // `links` was read before the move and therefore still names the old parent.
  return links->parent ? links->parent : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  const auto links = LinksOf(hwnd);
  if (!links || hwnd == GetDesktopWindow()) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return links->parent ? links->parent : GetDesktopWindow();
    case GA_ROOT: {
      HWND root = hwnd;
      // Each step reads the links afresh; the climb ends at the window whose parent is null.
      for (auto links = LinksOf(root); links && links->parent; links = LinksOf(root)) root = links->parent;
      return root;
    }
    case GA_ROOTOWNER: {
      // The climb to the root comes first because GW_OWNER gives null for a child. From there the
      // loop follows owners until one has none.
      HWND root = GetAncestor(hwnd, GA_ROOT);
      while (HWND owner = GetWindow(root, GW_OWNER)) root = owner;
      return root;
    }
    default: return nullptr;
  }
}

HWND GetDesktopWindow() { return Windows().Desktop(); }

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  if (!hWndParent) return FALSE;
  // The climb starts at hWnd's parent, so a window is not its own child. The desktop never
  // matches, as top-level windows store a null parent.
  for (auto links = LinksOf(hWnd); links && links->parent; links = LinksOf(links->parent))
    if (links->parent == hWndParent) return TRUE;
  return FALSE;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  switch (uCmd) {
    // The check keeps a null handle from reaching GetTopWindow, which would answer with the
    // highest top-level window.
    case GW_CHILD: return IsWindow(hWnd) ? GetTopWindow(hWnd) : nullptr;
    case GW_OWNER: {
      const auto links = LinksOf(hWnd);
      return links && !links->parent ? links->ownerWindow : nullptr;
    }
    default: return Windows().Sibling(hWnd, uCmd);
  }
}

HWND GetTopWindow(HWND hWnd) {
  if (hWnd && !IsWindow(hWnd)) return nullptr;
  const std::vector<HWND> children = Windows().ChildrenOf(hWnd);
  return children.empty() ? nullptr : children.front();
}

HWND GetNextWindow(HWND hWnd, UINT wCmd) {
  // Without this filter GetWindow would also accept GW_OWNER or GW_CHILD.
  return wCmd == GW_HWNDNEXT || wCmd == GW_HWNDPREV ? GetWindow(hWnd, wCmd) : nullptr;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc || !IsWindow(hWndParent)) return FALSE;
  // The result is dropped on purpose: TRUE is returned even when the callback stopped the walk,
  // unlike in EnumWindows.
  EnumDescendants(hWndParent, lpEnumFunc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  for (HWND top : Windows().ChildrenOf(nullptr))
    if (IsWindow(top) && !lpEnumFunc(top, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumDesktopWindows(HDESK, WNDENUMPROC lpfn, LPARAM lParam) {
  // This also catches a null callback before the loop below calls it. A stop among the local
  // windows skips the remote ones.
  if (!EnumWindows(lpfn, lParam)) return FALSE;
  for (HWND remote : win::detail::RemoteTopLevelWindows())
    if (!lpfn(remote, lParam)) return FALSE;
  return TRUE;
}

BOOL IsWindowVisible(HWND hWnd) {
  if (const auto remote = win::detail::RemoteWindowOf(hWnd))
    return remote->Call(win::detail::RemoteWindowCall::IsVisible, 0);
  // A child is visible only while every parent up to its top-level window is.
  for (auto links = LinksOf(hWnd); links; links = links->parent ? LinksOf(links->parent) : std::nullopt) {
    if (!(links->style & WS_VISIBLE)) return FALSE;
    // Reaching a visible top-level window settles it. Running out of links instead, because a
    // record is gone, ends in FALSE.
    if (!links->parent) return TRUE;
  }
  return FALSE;
}

namespace win {

// Searches all levels below `parent`, not just its direct children, and gives the first match in
// EnumDescendants' order, or null.
HWND FindDescendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM context) -> BOOL {
        // A lambda used as a plain function pointer cannot capture, so the search state travels
        // through the LPARAM.
        auto* wanted = reinterpret_cast<Search*>(context);
        if (GetDlgCtrlID(window) != wanted->id) return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace win
