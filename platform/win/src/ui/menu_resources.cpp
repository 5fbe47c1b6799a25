/*
 * Keeps menu resources by module and number, and builds a new menu from one each time LoadMenuA
 * asks for it. A resource is a tree of items, which is turned into nested menus by recursion. A
 * failure at any depth undoes the whole menu.
 */
#include <cstdio>

#include "ui/numbered_resources.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/uidriver.h"

namespace {

using MenuResources = win::detail::NumberedResources<win::MenuResource>;

MenuResources& Menus() {
  // Created on first use and never deleted, so it can be used from static constructors and
  // destructors in any order.
  static auto* menus = new MenuResources;
  return *menus;
}

bool AppendResourceItems(HMENU menu, const std::vector<win::MenuResourceItem>& items) {
  for (const win::MenuResourceItem& item : items) {
    // An item with children becomes a pop-up even without MF_POPUP; one with the flag but no
    // children gets an empty sub-menu.
    const bool popup = (item.flags & MF_POPUP) || !item.items.empty();
    if (!popup) {
      if (!AppendMenuA(menu, item.flags, item.id, item.text.c_str())) return false;
      continue;
    }
    HMENU subMenu = CreatePopupMenu();
    const UINT flags = (item.flags & ~MF_SEPARATOR) | MF_POPUP;
    if (!AppendResourceItems(subMenu, item.items) ||
        !AppendMenuA(menu, flags, reinterpret_cast<UINT_PTR>(subMenu), item.text.c_str())) {
      // Until AppendMenuA succeeds no menu holds the sub-menu, so it must be destroyed here.
      // Afterwards it goes with its parent.
      DestroyMenu(subMenu);
      return false;
    }
  }
  return true;
}

std::string MissingMenuText(HINSTANCE module, LPCSTR name) {
  char moduleText[32];
  std::snprintf(moduleText, sizeof moduleText, "%p", static_cast<void*>(module));
  const std::string what = IS_INTRESOURCE(name) ? std::to_string(win::detail::ResourceNumber(name))
                                                : "\"" + win::GbkToUtf8(name) + "\" (menus are numbered)";
  return "menu resource " + what + " is not registered for module " + moduleText;
}

}  // namespace

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
  std::optional<win::MenuResource> resource;
  // A string name is not looked up; it leaves `resource` empty and ends in the error below.
  if (IS_INTRESOURCE(lpMenuName)) resource = Menus().Find(hInstance, win::detail::ResourceNumber(lpMenuName));
  if (!resource) {
    win::UiDriver::Instance().ReportError(MissingMenuText(hInstance, lpMenuName));
    return nullptr;
  }
  HMENU menu = CreateMenu();
  if (!AppendResourceItems(menu, *resource)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

namespace win {

void RegisterMenuResource(HINSTANCE module, UINT id, MenuResource menu) {
  Menus().Register(module, id, std::move(menu));
}

}  // namespace win
