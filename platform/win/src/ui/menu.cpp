/*
 * Implements the Windows menu calls on a table that maps handles to menus, with no window
 * involved. The API functions turn their arguments into a MenuItem or a mask of fields, then work
 * inside MenuTable::Use, mostly through InsertItem or WithItem, which have Locate find the item by
 * position or command id. Sub-menus are entries of their own that items refer to by handle, so a
 * handle can outlive its menu and is looked up again where it is followed. CanHold keeps menus
 * from containing themselves, which the recursive searches need in order to end.
 */
#include "ui/menu_table.h"

#include <algorithm>

#include "win/textfield.h"

namespace win::detail {

namespace {
// Menu handles are counted up from here, away from small numbers that command ids and window handles use.
constexpr std::uintptr_t kFirstMenuHandle = 0x4D000000;
}  // namespace

MenuTable& MenuTable::Instance() {
  static auto* table = new MenuTable;  // menus may still be destroyed at exit
  return *table;
}

// Takes the lock itself, whereas Find, Locate, ItemAt, DestroyTree and Contains take none and are
// called here from inside Use.
HMENU MenuTable::Add(Menu menu) {
  std::lock_guard lock(m_mutex);
  HMENU handle = reinterpret_cast<HMENU>(kFirstMenuHandle + ++m_lastHandle);
  m_menus.emplace(handle, std::move(menu));
  return handle;
}

// The pointer is good until that menu is destroyed, so it should not leave the locked section.
Menu* MenuTable::Find(HMENU menu) {
  auto it = m_menus.find(menu);
  return it == m_menus.end() ? nullptr : &it->second;
}

// A position counts within the given menu alone. A command id is searched depth first through the
// sub-menus, and the place returned names the menu that really holds the item: if a bar's first
// sub-menu has id 101 at position 2, the result is that sub-menu and 2.
std::optional<MenuPlace> MenuTable::Locate(HMENU menu, UINT item, UINT flags) {
  Menu* found = Find(menu);
  if (!found) return std::nullopt;
  if (flags & MF_BYPOSITION) {
    if (item >= found->items.size()) return std::nullopt;
    return MenuPlace{menu, item};
  }
  for (std::size_t position = 0; position < found->items.size(); ++position) {
    const MenuItem& candidate = found->items[position];
    // An item that opens a sub-menu is searched but not matched by its own id. A sub-menu handle
    // that is no longer in the table finds nothing, and the search goes on with the next item.
    if (candidate.subMenu) {
      if (auto inner = Locate(candidate.subMenu, item, flags)) return inner;
    } else if (!candidate.IsSeparator() && candidate.id == item) {
      return MenuPlace{menu, position};
    }
  }
  return std::nullopt;
}

// Looks the place up afresh and gives null when the menu is gone or has become shorter.
MenuItem* MenuTable::ItemAt(const MenuPlace& place) {
  Menu* menu = Find(place.menu);
  return menu && place.position < menu->items.size() ? &menu->items[place.position] : nullptr;
}

void MenuTable::DestroyTree(HMENU menu) {
  // The menu leaves the table before its sub-menus are visited, so a handle met a second time is
  // simply not found. The node keeps the items alive for the loop.
  auto node = m_menus.extract(menu);
  if (node.empty()) return;
  for (const MenuItem& item : node.mapped().items)
    if (item.subMenu) DestroyTree(item.subMenu);
}

// A menu counts as containing itself, which lets CanHold refuse inserting a menu directly into
// itself with the same test.
bool MenuTable::Contains(HMENU menu, HMENU inner) {
  if (menu == inner) return true;
  Menu* found = Find(menu);
  if (!found) return false;
  return std::any_of(found->items.begin(), found->items.end(),
                     [&](const MenuItem& item) { return item.subMenu && Contains(item.subMenu, inner); });
}

}  // namespace win::detail

using win::detail::Menu;
using win::detail::MenuItem;
using win::detail::MenuPlace;
using win::detail::MenuTable;

namespace {

// The failure value of several calls below; AppendMenuA also passes it as a position beyond any
// end.
constexpr UINT kNoSuchItem = static_cast<UINT>(-1);

// The item that AppendMenu, InsertMenu and ModifyMenu describe.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idNewItem, LPCSTR content) {
  MenuItem item;
  // The flags decide how `content` is read: not at all for a separator, as a bitmap handle, as the
  // owner's data, or as text. The first match wins, so a separator flag overrules the others.
  if (flags & MF_SEPARATOR) {
    item.type = MFT_SEPARATOR;
  } else if (flags & MF_BITMAP) {
    item.type = MFT_BITMAP;
    item.image = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
  } else if (flags & MF_OWNERDRAW) {
    item.type = MFT_OWNERDRAW;
    item.data = reinterpret_cast<ULONG_PTR>(content);
  } else {
    item.text = content ? content : "";
  }
  item.type |= flags & (MF_MENUBREAK | MF_MENUBARBREAK);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // With MF_POPUP the id argument carries the sub-menu's handle, and the item's own id is not set.
  if (flags & MF_POPUP)
    item.subMenu = reinterpret_cast<HMENU>(idNewItem);
  else
    item.id = static_cast<UINT>(idNewItem);
  return item;
}

// A sub-menu must be a menu and must not hold the menu it goes into (a menu inside itself never ends).
bool CanHold(MenuTable& table, HMENU menu, const MenuItem& item) {
  // Checked before an item is stored: a cycle would make Locate and Contains recurse without end.
  return !item.subMenu || (table.Find(item.subMenu) && !table.Contains(item.subMenu, menu));
}

BOOL InsertItem(HMENU hMenu, UINT position, bool byPosition, const MenuItem& item) {
  return MenuTable::Instance().Use([&](MenuTable& table) -> BOOL {
    std::optional<MenuPlace> place;
    if (byPosition) {
      // A position past the end is pulled back to it, so the item is appended: position 9 in a
      // menu of 3 items becomes 3.
      if (Menu* menu = table.Find(hMenu)) place = MenuPlace{hMenu, std::min<std::size_t>(position, menu->items.size())};
    } else {
      // The new item goes before the one with this command id, in the menu that holds it, which
      // may be a sub-menu of hMenu.
      place = table.Locate(hMenu, position, MF_BYCOMMAND);
    }
    if (!place || !CanHold(table, place->menu, item)) return FALSE;
    auto& items = table.Find(place->menu)->items;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(place->position), item);
    return TRUE;
  });
}

// Runs `change` on the item named, under the table's lock; `fallback` when there is no such item.
template <typename Result, typename Change>
Result WithItem(HMENU hMenu, UINT item, UINT flags, Result fallback, Change change) {
  return MenuTable::Instance().Use([&](MenuTable& table) -> Result {
    const std::optional<MenuPlace> place = table.Locate(hMenu, item, flags);
    // ItemAt may be dereferenced because Locate has just found the place under the same lock. The
    // reference `change` gets ends with that lock or with a change to the item list.
    return place ? change(table, *place, *table.ItemAt(*place)) : fallback;
  });
}

BOOL TakeOutItem(HMENU hMenu, UINT position, UINT flags, bool destroySubMenu) {
  return WithItem(hMenu, position, flags, FALSE, [&](MenuTable& table, const MenuPlace& place, MenuItem& item) {
    // Copied first, since `item` refers to the element that the erase below removes.
    const HMENU subMenu = item.subMenu;
    auto& items = table.Find(place.menu)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(place.position));
    // Without this the sub-menu stays in the table and its handle can be put into another menu;
    // that is the difference between RemoveMenu and DeleteMenu.
    if (destroySubMenu && subMenu) table.DestroyTree(subMenu);
    return TRUE;
  });
}

UINT StateFlags(MenuTable& table, const MenuItem& item) {
  const UINT flags = (item.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK)) |
                     (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT));
  if (!item.subMenu) return flags;
  const Menu* subMenu = table.Find(item.subMenu);
  const UINT count = subMenu ? static_cast<UINT>(subMenu->items.size()) : 0;
  // For a sub-menu the item count goes into the second byte, capped at 255, and the low byte holds
  // the flags: 3 items and no other flags give 0x0310. Flags above the low byte are cut off so
  // that they do not mix with the count.
  return (std::min<UINT>(count, 0xFF) << 8) | ((flags | MF_POPUP) & 0xFF);
}

// The fields of MENUITEMINFO that fMask names, put into an item.
void ApplyItemInfo(const MENUITEMINFOA& info, MenuItem& item) {
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) item.type = info.fType;
  // MIIM_TYPE sets type and content together, so fType tells whether dwTypeData is a bitmap handle
  // or text; for separators and owner-drawn items it is not read. MIIM_STRING sets the text and
  // leaves the type as it is.
  if (info.fMask & MIIM_TYPE) {
    if (info.fType & MFT_BITMAP)
      item.image = reinterpret_cast<HBITMAP>(info.dwTypeData);
    else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
      item.text = info.dwTypeData ? info.dwTypeData : "";
  }
  if (info.fMask & MIIM_STRING) item.text = info.dwTypeData ? info.dwTypeData : "";
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_STATE) item.state = info.fState;
  if (info.fMask & MIIM_SUBMENU) item.subMenu = info.hSubMenu;
  if (info.fMask & MIIM_CHECKMARKS) {
    item.checkedBitmap = info.hbmpChecked;
    item.uncheckedBitmap = info.hbmpUnchecked;
  }
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  if (info.fMask & MIIM_BITMAP) item.image = info.hbmpItem;
}

// Copies an item's text into the caller's buffer of info.cch bytes and sets cch to the text's length (the bytes
// copied when the buffer is given).
void CopyItemText(const MenuItem& item, MENUITEMINFOA& info) {
  // Lets a caller ask for the length first and then come back with a buffer. The length does not
  // count the NUL, so that buffer needs cch + 1 bytes.
  if (!info.dwTypeData || info.cch == 0) {
    info.cch = static_cast<UINT>(item.text.size());
    return;
  }
  info.cch = static_cast<UINT>(win::CopyToField(info.dwTypeData, info.cch, item.text));
}

}  // namespace

HMENU CreateMenu() { return MenuTable::Instance().Add(Menu{false, {}}); }

HMENU CreatePopupMenu() { return MenuTable::Instance().Add(Menu{true, {}}); }

BOOL DestroyMenu(HMENU hMenu) {
  return MenuTable::Instance().Use([&](MenuTable& table) -> BOOL {
    if (!table.Find(hMenu)) return FALSE;
    table.DestroyTree(hMenu);
    return TRUE;
  });
}

BOOL IsMenu(HMENU hMenu) {
  return MenuTable::Instance().Use([&](MenuTable& table) -> BOOL { return table.Find(hMenu) ? TRUE : FALSE; });
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return InsertItem(hMenu, kNoSuchItem, true, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return InsertItem(hMenu, uPosition, uFlags & MF_BYPOSITION, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

// Replaces the item as a whole: state, data and check-mark bitmaps of the old one are not carried
// over.
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  const MenuItem replacement = ItemFromFlags(uFlags, uIDNewItem, lpNewItem);
  return WithItem(hMnu, uPosition, uFlags, FALSE, [&](MenuTable& table, const MenuPlace& place, MenuItem& item) {
    // Tested before anything changes, so a refused replacement leaves both the item and its old
    // sub-menu in place.
    if (!CanHold(table, place.menu, replacement)) return FALSE;
    const HMENU previousSubMenu = item.subMenu;
    item = replacement;
    // The replaced sub-menu is destroyed, except when the new item keeps the same handle.
    if (previousSubMenu && previousSubMenu != replacement.subMenu) table.DestroyTree(previousSubMenu);
    return TRUE;
  });
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeOutItem(hMenu, uPosition, uFlags, false); }

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeOutItem(hMenu, uPosition, uFlags, true); }

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi) {
  if (!lpmi) return FALSE;
  // Starts from a default item, whose values remain in the fields that fMask does not name.
  MenuItem inserted;
  ApplyItemInfo(*lpmi, inserted);
  return InsertItem(hmenu, item, fByPosition, inserted);
}

BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
  if (!lpmii) return FALSE;
  const UINT flags = fByPosition ? MF_BYPOSITION : MF_BYCOMMAND;
  return WithItem(hmenu, item, flags, FALSE, [&](MenuTable&, const MenuPlace&, MenuItem& found) {
    MENUITEMINFOA& info = *lpmii;
    if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) info.fType = found.type;
    if (info.fMask & MIIM_STATE) info.fState = found.state;
    if (info.fMask & MIIM_ID) info.wID = found.id;
    if (info.fMask & MIIM_SUBMENU) info.hSubMenu = found.subMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
      info.hbmpChecked = found.checkedBitmap;
      info.hbmpUnchecked = found.uncheckedBitmap;
    }
    if (info.fMask & MIIM_DATA) info.dwItemData = found.data;
    if (info.fMask & MIIM_BITMAP) info.hbmpItem = found.image;
    // cch goes in as the buffer's size and comes out as a text length, so a caller that reuses the
    // structure has to set it again.
    if (info.fMask & (MIIM_STRING | MIIM_TYPE)) CopyItemText(found, info);
    return TRUE;
  });
}

BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
  if (!lpmii) return FALSE;
  const UINT flags = fByPositon ? MF_BYPOSITION : MF_BYCOMMAND;
  return WithItem(hmenu, item, flags, FALSE, [&](MenuTable& table, const MenuPlace& place, MenuItem& found) {
    // Works on a copy, so that a sub-menu refused by CanHold leaves the item untouched, the other
    // fields of the mask included. A sub-menu replaced here stays in the table, unlike in
    // ModifyMenuA.
    MenuItem changed = found;
    ApplyItemInfo(*lpmii, changed);
    if (!CanHold(table, place.menu, changed)) return FALSE;
    found = std::move(changed);
    return TRUE;
  });
}

// uCheck carries both the way the item is named and the new check state. The result is the
// previous state, MF_CHECKED or 0, and 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  return WithItem(hMenu, uIDCheckItem, uCheck, kNoSuchItem, [&](MenuTable&, const MenuPlace&, MenuItem& item) {
    const DWORD previous = item.state & MF_CHECKED;
    item.state = (item.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
  });
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  const UINT disabling = MF_GRAYED | MF_DISABLED;
  return WithItem(hMenu, uIDEnableItem, uEnable, -1, [&](MenuTable&, const MenuPlace&, MenuItem& item) {
    const BOOL previous = static_cast<BOOL>(item.state & disabling);
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. The former bits are
    // returned, and -1 for a missing item.
    item.state = (item.state & ~disabling) | (uEnable & disabling);
    return previous;
  });
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  if (first > last || check < first || check > last) return FALSE;
  const bool byPosition = flags & MF_BYPOSITION;
  // The item to check is located first, and its menu is the one whose range is changed. By
  // command, the group may thus lie in a sub-menu of hmenu.
  return WithItem(hmenu, check, flags, FALSE, [&](MenuTable& table, const MenuPlace& place, MenuItem&) {
    auto& items = table.Find(place.menu)->items;
    if (byPosition && last >= items.size()) return FALSE;
    for (std::size_t position = 0; position < items.size(); ++position) {
      MenuItem& item = items[position];
      const UINT key = byPosition ? static_cast<UINT>(position) : item.id;
      // Separators and sub-menus inside the range keep their state.
      if (item.IsSeparator() || item.subMenu || key < first || key > last) continue;
      // With the ids 10 to 12 and `check` 11, items 10 and 12 lose their mark and 11 gets it. The
      // comparison is by position, so of two items with the same id the located one alone is
      // checked.
      const bool checked = position == place.position;
      item.state = (item.state & ~MF_CHECKED) | (checked ? MF_CHECKED : 0);
      // The round mark is set on the checked item; the others keep their type, including a radio
      // type from an earlier call.
      if (checked) item.type |= MFT_RADIOCHECK;
    }
    return TRUE;
  });
}

// The unchecked bitmap comes first in the arguments. The handles are stored as they are, and
// nothing here deletes the bitmaps.
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked) {
  return WithItem(hMenu, uPosition, uFlags, FALSE, [&](MenuTable&, const MenuPlace&, MenuItem& item) {
    item.uncheckedBitmap = hBitmapUnchecked;
    item.checkedBitmap = hBitmapChecked;
    return TRUE;
  });
}

int GetMenuItemCount(HMENU hMenu) {
  return MenuTable::Instance().Use([&](MenuTable& table) {
    const Menu* menu = table.Find(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
  });
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  // Must be tested before the cast, which would turn -1 into a huge position.
  if (nPos < 0) return kNoSuchItem;
  return WithItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, kNoSuchItem,
                  [](MenuTable&, const MenuPlace&, MenuItem& item) { return item.subMenu ? kNoSuchItem : item.id; });
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  if (nPos < 0) return nullptr;
  return WithItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, HMENU{nullptr},
                  [](MenuTable& table, const MenuPlace&, MenuItem& item) {
                    // The handle is looked up again because the sub-menu may have been destroyed
                    // on its own while the item still names it.
                    return item.subMenu && table.Find(item.subMenu) ? item.subMenu : nullptr;
                  });
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  return WithItem(hMenu, uIDItem, flags, 0, [&](MenuTable&, const MenuPlace&, MenuItem& item) {
    // Without a usable buffer the result is the text's full length, so a caller can size its
    // buffer first.
    if (!lpString || cchMax <= 0) return static_cast<int>(item.text.size());
    return static_cast<int>(win::CopyToField(lpString, static_cast<std::size_t>(cchMax), item.text));
  });
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  return WithItem(hMenu, uId, uFlags, kNoSuchItem,
                  [](MenuTable& table, const MenuPlace&, MenuItem& item) { return StateFlags(table, item); });
}
