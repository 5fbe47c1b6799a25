/*
 * Builds and refills command menus, with texts from one language group and pictures from the start
 * resource's common tool bar. Items and popups are all appended through MenuText, so callers pass
 * the default text, not a translated one. The bar is looked up afresh on each use, so no pointer
 * to it is kept between calls.
 */
#include "studio/StudioMenus.h"

#include "resource/ZylStartResource.h"
#include "zylfc/MenuXP.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

namespace dawnpad::menus {

namespace {
constexpr int kMenuTextGroup = 1;
}  // namespace

CString MenuText(LPCSTR text) { return GetLngText(kMenuTextGroup, 0, text); }

void EmptyMenu(CMenu& menu) {
  // Windows reports a failed count as -1, which as a UINT would pass the first test. A failed
  // delete also ends the loop, since the count would never fall.
  while (menu.GetMenuItemCount() > 0 && menu.GetMenuItemCount() != static_cast<UINT>(-1)) {
    if (!menu.DeleteMenu(0, MF_BYPOSITION)) return;
  }
}

void RenewPopup(CMenu& popup) {
  popup.DestroyMenu();
  popup.CreatePopupMenu();
}

void AppendItem(CMenu& menu, UINT id, LPCSTR text) { menu.AppendMenu(MF_STRING, id, MenuText(text)); }

void AppendItem(CMenu& menu, const MenuItem& item) { AppendItem(menu, item.id, item.text); }

void AppendSeparator(CMenu& menu) { menu.AppendMenu(MF_SEPARATOR); }

void AppendItems(CMenu& menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    if (item.id == kSeparator.id) {
      AppendSeparator(menu);
    } else {
      AppendItem(menu, item);
    }
  }
}

void AppendPopup(CMenu& menu, const CMenu& popup, LPCSTR text) {
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), MenuText(text));
}

CZylToolBar* CommonToolBar() {
  const CZylStartResource* start = CZylStartResource::Find();
  return start != nullptr ? start->CommonToolBar() : nullptr;
}

void UseToolBarImages(CMenu& menu) { CMenuXP::SetXPToolBar(&menu, CommonToolBar()); }

void UseImage(CMenu& menu, UINT id, int image) { CMenuXP::SetMenuItemImage(&menu, id, image); }

void UseButtonImage(CMenu& menu, UINT id, UINT buttonId) {
  if (const CZylToolBar* bar = CommonToolBar()) UseImage(menu, id, bar->GetButtonImage(buttonId));
}

}  // namespace dawnpad::menus
