#include "zylfc/MenuXP.h"

#include <map>
#include <mutex>

#include "win/gdi.h"
#include "zylfc/ZylToolBar.h"

namespace zylfc {
namespace {

using Source = MenuItemImage::Source;

struct ItemPicture {
  MenuItemImage image;
  HBITMAP bitmap;  // the host's; null while not drawn
};

// The pictures of each menu's items, by the menu that holds the item and its command id.
struct MenuPictures {
  std::mutex mutex;
  std::map<HMENU, std::map<UINT, ItemPicture>> menus;
};

MenuPictures& Pictures() {
  static MenuPictures* pictures = new MenuPictures;  // reached from module libraries unloading at any time
  return *pictures;
}

void FreeBitmaps(const std::map<UINT, ItemPicture>& items) {
  for (const auto& [id, picture] : items)
    if (picture.bitmap) ::DeleteObject(picture.bitmap);
}

// Drops the pictures of menus that are gone (their mutex held).
void ForgetDeadMenus(MenuPictures& pictures) {
  std::erase_if(pictures.menus, [](const auto& entry) {
    if (::IsMenu(entry.first)) return false;
    FreeBitmaps(entry.second);
    return true;
  });
}

// The menu, menu itself or one of its sub-menus at any depth, that holds the command item id; null for none.
HMENU MenuHolding(HMENU menu, UINT id) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    if (HMENU sub = ::GetSubMenu(menu, position)) {
      if (HMENU holder = MenuHolding(sub, id)) return holder;
    } else if (id != 0 && ::GetMenuItemID(menu, position) == id) {
      return menu;
    }
  }
  return nullptr;
}

// Picture index of the list as a bitmap on the menu's colour; null for an index the list lacks.
HBITMAP BitmapOfImage(HIMAGELIST list, int index) {
  int cx = 0;
  int cy = 0;
  if (index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy)) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, cx, cy);
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  const RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_MENU));
  ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  return bitmap;
}

void ShowBitmap(HMENU holder, UINT id, HBITMAP bitmap) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = bitmap;
  ::SetMenuItemInfoA(holder, id, FALSE, &info);
}

HBITMAP ItemBitmap(HMENU holder, UINT id) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  return ::GetMenuItemInfoA(holder, id, FALSE, &info) ? info.hbmpItem : nullptr;
}

// The item's picture as chosen, or nullopt.  A drawn choice whose bitmap the item no longer shows belonged to
// an item of that id that was taken away (a menu emptied and filled again): the item has no picture.
std::optional<MenuItemImage> ChoiceOf(HMENU holder, UINT id) {
  ItemPicture picture{};
  {
    MenuPictures& pictures = Pictures();
    std::lock_guard lock(pictures.mutex);
    const auto items = pictures.menus.find(holder);
    if (items == pictures.menus.end()) return std::nullopt;
    const auto found = items->second.find(id);
    if (found == items->second.end()) return std::nullopt;
    picture = found->second;
  }
  if (!::IsMenu(holder) || (picture.bitmap && ItemBitmap(holder, id) != picture.bitmap)) return std::nullopt;
  return picture.image;
}

// Gives the item its picture: bitmap, the drawn picture, is taken over; null keeps the choice undrawn.
void GivePicture(HMENU holder, UINT id, Source source, int index, HBITMAP bitmap) {
  HBITMAP replaced = nullptr;
  {
    MenuPictures& pictures = Pictures();
    std::lock_guard lock(pictures.mutex);
    ForgetDeadMenus(pictures);
    ItemPicture& picture = pictures.menus[holder][id];
    replaced = picture.bitmap;
    picture = {{source, index, bitmap != nullptr}, bitmap};
  }
  ShowBitmap(holder, id, bitmap);
  if (replaced) ::DeleteObject(replaced);
}

// Each command item of menu and its sub-menus: an undrawn picture of the tool bar's strip is drawn now; an
// item without a picture of its own takes the picture of the bar's button with its id, if the bar has one.
void GiveToolBarPictures(HMENU menu, const CZylToolBar& bar) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    if (HMENU sub = ::GetSubMenu(menu, position)) {
      GiveToolBarPictures(sub, bar);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, position);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    const std::optional<MenuItemImage> choice = ChoiceOf(menu, id);
    if (choice && choice->source == Source::ToolBarImage && !choice->drawn)
      GivePicture(menu, id, Source::ToolBarImage, choice->index, BitmapOfImage(bar.GetImageList(), choice->index));
    const int button = bar.GetButtonImage(id);
    if (!choice && button >= 0)
      GivePicture(menu, id, Source::ToolBarButton, static_cast<int>(id), BitmapOfImage(bar.GetImageList(), button));
  }
}

}  // namespace

std::optional<MenuItemImage> MenuItemImageOf(HMENU menu, UINT id) { return ChoiceOf(menu, id); }

std::string DescribeMenuItemImage(const MenuItemImage& image) {
  std::string text;
  switch (image.source) {
    case Source::ToolBarButton: text = "button "; break;
    case Source::ToolBarImage: text = "toolbar image "; break;
    case Source::ImageList: text = "image "; break;
  }
  return text + std::to_string(image.index) + (image.drawn ? " drawn" : "");
}

void ReleaseMenuImages() {
  MenuPictures& pictures = Pictures();
  std::lock_guard lock(pictures.mutex);
  for (const auto& [menu, items] : pictures.menus) FreeBitmaps(items);
  pictures.menus.clear();
}

}  // namespace zylfc

BOOL CMenuXP::SetXPToolBar(CMenu* menu, CZylToolBar* toolBar) {
  if (!menu || !::IsMenu(menu->GetSafeHmenu()) || !toolBar) return FALSE;
  zylfc::GiveToolBarPictures(menu->GetSafeHmenu(), *toolBar);
  return TRUE;
}

BOOL CMenuXP::SetMenuItemImage(CMenu* menu, UINT id, int image) {
  HMENU holder = menu && image >= 0 ? zylfc::MenuHolding(menu->GetSafeHmenu(), id) : nullptr;
  if (!holder) return FALSE;
  zylfc::GivePicture(holder, id, zylfc::Source::ToolBarImage, image, nullptr);
  return TRUE;
}

BOOL CMenuXP::SetXPImageList(CMenu* menu, CImageList* imageList, const UINT ids[3]) {
  if (!menu || !::IsMenu(menu->GetSafeHmenu()) || !imageList || !imageList->GetSafeHandle() || !ids) return FALSE;
  for (int image = 0; image < 3; ++image) {
    if (HMENU holder = zylfc::MenuHolding(menu->GetSafeHmenu(), ids[image]))
      zylfc::GivePicture(holder, ids[image], zylfc::Source::ImageList, image,
                         zylfc::BitmapOfImage(imageList->GetSafeHandle(), image));
  }
  return TRUE;
}
