// Pop-up menus tracked through the UI driver.
#include "ui/driver_core.h"
#include "ui/menu_table.h"
#include "ui/ui_drawing.h"
#include "win/gbk.h"

using win::detail::MenuItem;
using win::detail::MenuTable;

namespace {

// An item on the way from the tracked menu down to the chosen one: the menu holding it and its position.
using MenuPath = std::vector<win::detail::MenuPlace>;

bool Matches(const MenuItem& item, const win::MenuChoice& choice) {
  if (item.subMenu || item.IsSeparator()) return false;
  if (choice.id) return item.id == choice.id;
  return item.text == choice.text || win::detail::ShownLabel(item.text) == choice.text;
}

// The first item the choice names, depth first through sub-menus; empty when there is none.
MenuPath FindChoice(MenuTable& table, HMENU menu, const win::MenuChoice& choice) {
  const win::detail::Menu* found = table.Find(menu);
  if (!found) return {};
  for (std::size_t position = 0; position < found->items.size(); ++position) {
    const MenuItem& item = found->items[position];
    if (Matches(item, choice)) return {{menu, position}};
    if (!item.subMenu) continue;
    MenuPath inner = FindChoice(table, item.subMenu, choice);
    if (inner.empty()) continue;
    inner.insert(inner.begin(), {menu, position});
    return inner;
  }
  return {};
}

std::vector<win::MenuItemShown> ShownItems(MenuTable& table, HMENU menu) {
  std::vector<win::MenuItemShown> shown;
  const win::detail::Menu* found = table.Find(menu);
  if (!found) return shown;
  for (const MenuItem& item : found->items) {
    shown.push_back({.text = item.text,
                     .id = item.subMenu || item.IsSeparator() ? 0 : item.id,
                     .separator = item.IsSeparator(),
                     .checked = item.IsChecked(),
                     .radio = (item.type & MFT_RADIOCHECK) != 0,
                     .grayed = item.IsGrayed(),
                     .image = item.image != nullptr || item.checkedBitmap != nullptr,
                     .popup = item.subMenu != nullptr,
                     .items = item.subMenu ? ShownItems(table, item.subMenu) : std::vector<win::MenuItemShown>{}});
  }
  return shown;
}

std::string DescribeChoice(const win::MenuChoice& choice) {
  return choice.id ? std::to_string(choice.id) : "\"" + win::GbkToUtf8(choice.text) + "\"";
}

// Opens the sub-menus on the way to the chosen item (each hears WM_INITMENUPOPUP first, as when a user opens
// it) and returns the command chosen, 0 with an error when the choice cannot be made.
UINT Choose(HMENU menu, HWND owner, const win::MenuChoice& choice, std::string* chosenText) {
  MenuTable& table = MenuTable::Instance();
  const MenuPath path = table.Use([&](MenuTable& t) { return FindChoice(t, menu, choice); });
  for (std::size_t step = 0; step + 1 < path.size(); ++step) {
    const HMENU subMenu = GetSubMenu(path[step].menu, static_cast<int>(path[step].position));
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subMenu),
                 MAKELPARAM(static_cast<WORD>(path[step].position), FALSE));
  }
  // The handlers may have changed the items: the chosen one is looked for again.
  const std::optional<MenuItem> item = table.Use([&](MenuTable& t) -> std::optional<MenuItem> {
    const MenuPath now = FindChoice(t, menu, choice);
    if (now.empty()) return std::nullopt;
    return *t.ItemAt(now.back());
  });
  win::detail::DriverCore& core = win::detail::DriverCore::Instance();
  if (!item) {
    core.Error("pop-up menu: there is no item " + DescribeChoice(choice) + " to choose");
    return 0;
  }
  if (item->IsGrayed()) {
    core.Error("pop-up menu: item " + DescribeChoice(choice) + " is grayed");
    return 0;
  }
  *chosenText = item->text;
  return item->id;
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int, int, HWND hwnd, LPTPMPARAMS) {
  if (!IsMenu(hMenu) || !IsWindow(hwnd)) return FALSE;
  SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));

  win::detail::DriverCore& core = win::detail::DriverCore::Instance();
  const auto shown = core.Show({.kind = win::UiKind::Menu, .type = uFlags},
                               [](const win::detail::Expectation& e) { return e.kind == win::UiKind::Menu; });
  const win::MenuChoice choice = shown.expectation ? shown.expectation->choice : win::MenuChoice{};
  std::string chosenText;
  const bool choosing = choice.id || !choice.text.empty();
  const UINT command = choosing ? Choose(hMenu, hwnd, choice, &chosenText) : 0;

  // Recorded and drawn as shown, after every WM_INITMENUPOPUP.
  auto items = MenuTable::Instance().Use([&](MenuTable& table) { return ShownItems(table, hMenu); });
  core.Update(shown.record, [&](win::UiRecord& record) { record.items = std::move(items); });
  if (core.WantsPictures())
    if (const auto picture = win::PaintMenu(hMenu)) core.ShowPicture(win::UiKind::Menu, 0, {}, *picture);
  core.End(shown.record, command, chosenText);

  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command && !(uFlags & TPM_NONOTIFY)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(LOWORD(command), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
