// What the module's two lists share: their set-up and the left button (the list becomes the active one and
// takes the focus).
#pragma once

#include "win/menu.h"
#include "win/wnd.h"
#include "zylfc/ZylSelectList.h"

namespace sifterra {

// Style 0x11, the heads over records of rowSize bytes, the title, sorting off, check boxes on, no records, and
// the static edge around the window.
void SetUpList(CZylSelectList& list, const ZylLISTCTRL_HEAD* heads, int count, int rowSize, LPCSTR title);
// A head of kind, field (offset, size), title and width; hidden for flag 1.
ZylLISTCTRL_HEAD Head(int kind, int offset, int size, LPCSTR title, int width, int column, BYTE hidden = 0);
// The point lies in the list's head rectangle.
bool InHead(CZylSelectList& list, CPoint point);
// Shows a pop-up menu at point (the list's client coordinates); its commands go to owner.
void TrackMenu(CMenu& menu, CWnd& list, CPoint point, CWnd* owner);

}  // namespace sifterra
