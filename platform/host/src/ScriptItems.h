// The session script's steps on the items of a window's tree or list control outside a dialog: choosing an
// item and dragging one onto another (host/SessionScript.h, "select" and "drag"), through the user's input
// (win/input.h), so the control and its parent go through everything a real click or drag makes them do; and
// the look-up "await item" waits on, the same that finds the item to choose.
#pragma once

#include <string>
#include <vector>

#include "win/uidriver.h"
#include "win/window.h"

namespace zylhost {

// Clicks the item, brought into view: a list's row or the row whose first column shows the text, or the first
// tree item (in walk order) that shows the text, or, for a text with "/", the tree item at that path from the
// top, its items expanded on the way (an item loaded on expansion is there once its parent expands).  Empty
// when done, else the reason.
std::string SelectItem(HWND control, const win::UiItem& item);

// Whether the control shows the item as SelectItem finds it (a tree path's items expanded on the way, so an
// item loaded on expansion comes), or, in a select list (zylfc/ZylSelectList.h), as its own select step finds
// the line, or in a combo box its entry by index or text (a list a window fills when a server answers); nothing
// is scrolled or clicked.
bool ShowsItem(HWND control, const win::UiItem& item);

// What the window and each of its shown children show as text (GBK), in walk order: captions and edit texts,
// every row of a list (its columns joined by tabs), every item of a tree (collapsed ones too), every entry of a
// combo box, every line of a select list, a page view's body (its markup).  Hidden children, and everything inside them, are left out.
std::vector<std::string> ShownTexts(HWND window);

// The item as the log names it (GBK): row <n> or "<text>".
std::string ItemName(const win::UiItem& item);

struct DragOutcome {
  std::string error;   // empty when the drag was made
  std::string cursor;  // the cursor at the drop: "arrow", "no-drop" or "another cursor"
};
// Presses on the item, moves out of the drag rectangle and on to the target item (of the control, else of the
// first other tree or list under the same top-level window that has it) and lets go there, Ctrl held when ctrl.
DragOutcome DragItem(HWND control, const win::UiItem& item, const win::UiItem& target, bool ctrl);

}  // namespace zylhost
