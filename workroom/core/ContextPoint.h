// Where a right click of a list or tree happened, for its context menu.
//
// User-interface thread only.
#pragma once

#include "win/listview.h"

namespace atelion {

// The cursor's place on the screen when the message being handled was posted.
CPoint MessageScreenPoint();

// The row of the list under the screen point; -1 for none.
int ListRowAt(CListCtrl& list, CPoint screen);

}  // namespace atelion
