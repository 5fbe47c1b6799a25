// Pictures of menu items in the host's menus.  An item takes the picture of the tool bar button that has its
// command id (SetXPToolBar), picture n of the tool bar's strip (SetMenuItemImage), or picture i of an image
// list for the i-th of three command ids (SetXPImageList).
//
// The host keeps each choice with the menu that holds the item (zylfc::MenuItemImageOf) for as long as the
// menu lives.  A picture the host can draw becomes the item's bitmap (MIIM_BITMAP), so the menu's picture
// (win::PaintMenu, the UI driver's picture of a tracked menu) shows it at the left; the bitmap is the host's,
// freed when the item takes another picture or its menu is gone.  A picture of the tool bar's strip chosen
// with SetMenuItemImage waits for the menu's tool bar: SetXPToolBar draws it.
//
// An item's own choice (SetMenuItemImage, SetXPImageList) is not replaced by SetXPToolBar, which gives
// pictures to the items that have none.
//
// Owner thread only, like the menus' owners.
#pragma once

#include <optional>
#include <string>

#include "win/imagelist.h"
#include "win/menu.h"

class CZylToolBar;

class CMenuXP {
 public:
  // Every command item of menu and of its sub-menus without a picture takes the picture of toolBar's button
  // with its command id, when the bar has one; the items' waiting strip pictures are drawn from toolBar's
  // strip.  FALSE for a null menu or tool bar.
  static BOOL SetXPToolBar(CMenu* menu, CZylToolBar* toolBar);
  // The item of command id (in menu or a sub-menu) takes picture image of the tool bar's strip.  FALSE for a
  // null menu, no such item, or an image below 0.
  static BOOL SetMenuItemImage(CMenu* menu, UINT id, int image);
  // The items of the three command ids take pictures 0, 1 and 2 of imageList; an id the menu lacks is
  // passed over.  FALSE for a null menu, list or ids.
  static BOOL SetXPImageList(CMenu* menu, CImageList* imageList, const UINT ids[3]);
};

namespace zylfc {

// The picture an item was given.
struct MenuItemImage {
  enum class Source { ToolBarButton, ToolBarImage, ImageList };
  Source source;
  int index;    // ToolBarButton: the button's command id; else the picture's number
  bool drawn;   // the item shows it (its bitmap is set)
};

// The picture of the item of command id held by menu itself (not a sub-menu); nullopt when it has none.
std::optional<MenuItemImage> MenuItemImageOf(HMENU menu, UINT id);
// "button 52771", "toolbar image 45", "image 2" (with " drawn" when shown).
std::string DescribeMenuItemImage(const MenuItemImage& image);
// Frees every picture the host made for menu items and forgets the choices (the host's shutdown).
void ReleaseMenuImages();

}  // namespace zylfc
