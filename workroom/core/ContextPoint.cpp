/*
 * Unpacks a message's cursor position and looks up the list row under a screen point.
 */
#include "core/ContextPoint.h"

namespace atelion {

CPoint MessageScreenPoint() {
  const DWORD position = ::GetMessagePos();
  // The halves are signed: ten pixels left of the primary monitor arrives as 0xFFF6 and must
  // become -10, not 65526.
  return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

int ListRowAt(CListCtrl& list, CPoint screen) {
  list.ScreenToClient(&screen);
  return list.HitTest(screen);
}

}  // namespace atelion
