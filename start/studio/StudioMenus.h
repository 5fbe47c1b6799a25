// Building blocks of the workbench's menus (studio/MainMenu.cpp, studio/ViewMenus.cpp): item lists, texts
// through the language library, popups that are re-made empty before they are filled, and the menu images of
// the common tool bar.
//
// Owner thread only: the host's user-interface thread.
#pragma once

#include <span>

#include "win/cstring.h"
#include "win/menu.h"
#include "win/types.h"

class CZylToolBar;

namespace dawnpad::menus {

// One entry of a menu list: a command with its text, or a separator (id 0).
struct MenuItem {
  UINT id;
  LPCSTR text;
};
inline constexpr MenuItem kSeparator{0, nullptr};

// The calculator popup of the tools menu and of the common tool bar's calculator button.
inline constexpr MenuItem kCalculatorItems[] = {
    {52827, "投资计算器\tCtrl+F11"}, {52828, "利润计算器\tAlt+F11"}, kSeparator, {52829, "通用计算器"}};

// The language library's text of a menu item: group 1, the text itself as key and default.
CString MenuText(LPCSTR text);

// Deletes the items by position until none is left (their popups with them).
void EmptyMenu(CMenu& menu);
// Destroys the popup (when it still exists) and makes it again, empty.
void RenewPopup(CMenu& popup);

// Items with their texts through the language library.
void AppendItem(CMenu& menu, UINT id, LPCSTR text);
void AppendItem(CMenu& menu, const MenuItem& item);
void AppendItems(CMenu& menu, std::span<const MenuItem> items);
void AppendSeparator(CMenu& menu);
// Hangs popup into menu under text (through the language library); the item owns it from then on.
void AppendPopup(CMenu& menu, const CMenu& popup, LPCSTR text);

// The start resource's common tool bar; nullptr without the resource or before the bar is made.
CZylToolBar* CommonToolBar();

// Menu images from the common tool bar: every item of menu and its popups without a picture takes the
// picture of the button with its command id.
void UseToolBarImages(CMenu& menu);
// The item of command id takes picture image of the tool bar's strip.
void UseImage(CMenu& menu, UINT id, int image);
// The item of command id takes the picture of the tool bar's button buttonId.
void UseButtonImage(CMenu& menu, UINT id, UINT buttonId);

}  // namespace dawnpad::menus
