// Menus: menu handles, pop-up menus tracked through the UI driver, numbered menu resources, and the class
// library's CMenu.
//
// A menu is a list of items (text, command id, check and enabled state, separators, sub-menus, item images)
// behind an HMENU in a table of the process; handles are never reused, so a stale one is refused.  Menus may be
// built and changed on any thread.  The by-command forms (MF_BYCOMMAND) search sub-menus too, as on Windows.
// A sub-menu belongs to its item: DestroyMenu and DeleteMenu destroy sub-menus with their items, RemoveMenu
// leaves the sub-menu alive.  A menu can never become a sub-menu of itself.
//
// TrackPopupMenu shows nothing: it sends WM_INITMENUPOPUP to the owner (and for each sub-menu on the way to
// the chosen item), records the items as shown and hands a picture of the menu to the driver's observer, and
// takes the choice from the UI driver (win/uidriver.h; unscripted: nothing is chosen).  With TPM_RETURNCMD the
// chosen command is returned; otherwise WM_COMMAND is posted to the owner, as on Windows.  The other TPM_
// flags (alignment, buttons, animation) are accepted and change nothing.
//
// Numbered menu resources are registered by modules like their bitmaps (win/bitmap.h): LoadMenuA looks the
// number up under the module given, then under the null module.  An unregistered number is an error of the UI
// driver naming it, and the load fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/runtime_class.h"
#include "win/wnd.h"

struct HMENU__;
using HMENU = HMENU__*;

// Item flags of AppendMenu, InsertMenu, ModifyMenu and the state answers.
constexpr UINT MF_INSERT = 0x00000000;
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;

// MENUITEMINFO.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;  // the text; GetMenuItemInfo copies it into a buffer of cch bytes and sets cch to its length
  UINT cch;
  HBITMAP hbmpItem;
};
using MENUITEMINFO = MENUITEMINFOA;
using LPMENUITEMINFOA = MENUITEMINFOA*;
using LPCMENUITEMINFOA = const MENUITEMINFOA*;

// TrackPopupMenu.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_RECURSE = 0x0001;
constexpr UINT TPM_HORPOSANIMATION = 0x0400;
constexpr UINT TPM_HORNEGANIMATION = 0x0800;
constexpr UINT TPM_VERPOSANIMATION = 0x1000;
constexpr UINT TPM_VERNEGANIMATION = 0x2000;
constexpr UINT TPM_NOANIMATION = 0x4000;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

// uIDNewItem is the command id, or the sub-menu (an HMENU) with MF_POPUP.  lpNewItem is the text, an HBITMAP
// with MF_BITMAP, the item data with MF_OWNERDRAW; ignored for MF_SEPARATOR.  InsertMenu inserts before the
// item named (by position: -1 or past the end appends); ModifyMenu replaces it, destroying a sub-menu it had.
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii);

// The previous state (MF_CHECKED / MF_UNCHECKED; MF_GRAYED | MF_DISABLED), or (DWORD)-1 for no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Checks `check` with a radio mark and clears the others from `first` to `last` (positions, or command ids of
// the menu holding `check`).
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// hBitmapUnchecked / hBitmapChecked show in the check column for the two states.
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked);

// -1 for a menu that is not one.
int GetMenuItemCount(HMENU hMenu);
// The command id at a position; (UINT)-1 for a sub-menu item or no such item, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Copies the item's text (cut at a character boundary to cchMax - 1 bytes) and returns the bytes copied;
// with lpString null returns the text's length.  0 for no such item.
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
// The item's MF_ flags; for a sub-menu item the number of its items in bits 8-15.  (UINT)-1 for no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// Sub-menus of a menu bar are shown as pop-ups.  Fails (0) for an unknown menu or owner window.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);

// A new menu bar built from a numbered menu resource (MAKEINTRESOURCE); null, with an error of the UI driver
// naming the number, when the module (nor the null module) registered none.
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);

inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) { return AppendMenuA(menu, flags, id, text); }
inline BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, position, flags, id, text);
}
inline BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return ModifyMenuA(menu, position, flags, id, text);
}
inline BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  return InsertMenuItemA(menu, item, byPosition, info);
}
inline BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  return GetMenuItemInfoA(menu, item, byPosition, info);
}
inline BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  return SetMenuItemInfoA(menu, item, byPosition, info);
}
inline int GetMenuString(HMENU menu, UINT item, LPSTR text, int max, UINT flags) {
  return GetMenuStringA(menu, item, text, max, flags);
}
inline HMENU LoadMenu(HINSTANCE instance, LPCSTR name) { return LoadMenuA(instance, name); }

namespace win {

// One item of a menu resource.  A sub-menu has MF_POPUP in its flags (its items may be empty: a sub-menu the
// program fills at run time); a separator has MF_SEPARATOR.  Other flags: MF_CHECKED, MF_GRAYED, MF_DISABLED,
// MFT_RADIOCHECK, MF_MENUBREAK, MF_DEFAULT.
struct MenuResourceItem {
  std::string text;  // GBK
  UINT id = 0;
  UINT flags = MF_STRING;
  std::vector<MenuResourceItem> items{};
};
// A menu resource is the items of a menu bar, usually each a sub-menu.
using MenuResource = std::vector<MenuResourceItem>;

// Registers (or replaces) a module's numbered menu.
void RegisterMenuResource(HINSTANCE module, UINT id, MenuResource menu);

// The menu drawn as a pop-up shows it: a framed column of rows, each with its check mark, radio mark or item
// image at the left, its text (grayed when disabled) and shortcut text, and an arrow for a sub-menu; separators
// are lines.  Sizes are fixed (see kMenu... below) and text uses the platform's fixed metric, so a menu always
// draws the same.  nullopt for a menu that is not one.
std::optional<Picture> PaintMenu(HMENU menu);

constexpr int kMenuRowHeight = 20;
constexpr int kMenuSeparatorHeight = 8;
constexpr int kMenuGutterWidth = 24;  // check marks and item images, centred
constexpr int kMenuArrowWidth = 20;
constexpr int kMenuBorder = 1;

}  // namespace win

// The class library's menu object over an HMENU.  Like the window objects, a CMenu made for a handle by
// FromHandle is a temporary owned by the calling thread; a CMenu that owns its menu destroys it with itself
// unless it was detached.
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)

 public:
  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // From the resources of the module AfxGetResourceHandle names.
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(LPCSTR lpszResourceName);
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFOA lpMenuItemInfo, BOOL fByPos = FALSE);
  BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFOA lpMenuItemInfo, BOOL fByPos = FALSE);

  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;

  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};
