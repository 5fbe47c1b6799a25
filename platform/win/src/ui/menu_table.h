// Inside the platform: the menus of the process behind their handles.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/menu.h"

namespace win::detail {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU subMenu = nullptr;
  std::string text;
  HBITMAP checkedBitmap = nullptr;
  HBITMAP uncheckedBitmap = nullptr;
  HBITMAP image = nullptr;  // hbmpItem, or the bitmap of an MF_BITMAP item
  ULONG_PTR data = 0;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsGrayed() const { return (state & MFS_GRAYED) != 0; }
  bool IsChecked() const { return (state & MFS_CHECKED) != 0; }
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Where an item is: its menu and its position there.
struct MenuPlace {
  HMENU menu;
  std::size_t position;
};

// Every menu of the process under one lock.  Callers run their work inside Use, which holds the lock; nothing
// that sends a message or calls out may run inside it.
class MenuTable {
 public:
  static MenuTable& Instance();

  HMENU Add(Menu menu);

  template <typename Work>
  auto Use(Work work) {
    std::lock_guard lock(m_mutex);
    return work(*this);
  }

  // Inside Use only.
  Menu* Find(HMENU menu);
  // The item `item` names (MF_BYPOSITION in flags: a position of `menu`; else a command id, searched in
  // sub-menus depth first); nullopt when there is none.
  std::optional<MenuPlace> Locate(HMENU menu, UINT item, UINT flags);
  MenuItem* ItemAt(const MenuPlace& place);
  // Removes the menu and, with it, every sub-menu of its items.
  void DestroyTree(HMENU menu);
  // Whether `menu` is `inner` or holds it, at any depth.
  bool Contains(HMENU menu, HMENU inner);

  std::mutex m_mutex;
  std::unordered_map<HMENU, Menu> m_menus;
  std::uintptr_t m_lastHandle = 0;
};

}  // namespace win::detail
