/*
 * Compares the active window with the target's root window before moving focus; a target without a
 * handle gets none.
 */
#include "windows/QuietFocus.h"

#include "win/window.h"

namespace kestro {

bool ItsWindowIsActive(const CWnd& window) {
  const HWND hwnd = window.GetSafeHwnd();
  return hwnd && ::GetActiveWindow() == ::GetAncestor(hwnd, GA_ROOT);
}

bool FocusIfActive(CWnd& target) {
  if (!ItsWindowIsActive(target)) return false;
  target.SetFocus();
  return true;
}

}  // namespace kestro
