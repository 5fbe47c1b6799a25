// What the workroom's dialog templates add to the resource script's statements (win/dialog.h).
#pragma once

#include "win/dialog.h"

namespace atelion {

// The item without WS_VISIBLE: the dialog keeps its value and never shows it.
inline win::DialogItem Hidden(win::DialogItem item) {
  item.style &= ~WS_VISIBLE;
  return item;
}

}  // namespace atelion
