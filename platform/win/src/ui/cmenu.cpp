/*
 * Wraps menu handles in CMenu objects, most of whose methods pass m_hMenu on to the system call of
 * the same name. A CMenu owns what it holds and destroys it in its destructor, unless Detach takes
 * the handle out first. FromHandle instead returns a per-thread temporary object that shares the
 * handle without owning it.
 */
#include <map>
#include <memory>

#include "win/menu.h"

namespace {

// The temporary CMenu objects FromHandle makes for this thread.  They never own their menus: they are
// detached before they go, so neither a look-up nor the thread's end destroys a menu.
class TemporaryMenus {
 public:
  ~TemporaryMenus() {
    for (auto& [handle, menu] : m_menus) menu->Detach();
  }

  CMenu* For(HMENU handle) {
    // Each look-up first drops the objects of menus that no longer exist. They are detached before
    // erasure, or the CMenu destructor would call DestroyMenu on a dead handle.
    std::erase_if(m_menus, [](const auto& entry) {
      if (IsMenu(entry.first)) return false;
      entry.second->Detach();
      return true;
    });
    // A new handle gets an empty slot that is filled below; a known one gives the same CMenu
    // again. The objects live on the heap, so their addresses hold until their menu is gone and a
    // later look-up drops them.
    std::unique_ptr<CMenu>& menu = m_menus[handle];
    if (!menu) {
      menu = std::make_unique<CMenu>();
      menu->m_hMenu = handle;
    }
    return menu.get();
  }

 private:
  std::map<HMENU, std::unique_ptr<CMenu>> m_menus;
};

// One set per thread needs no lock, but a pointer from FromHandle must not outlive the thread that
// asked for it.
thread_local TemporaryMenus t_temporaryMenus;

HBITMAP BitmapOf(const CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr; }

}  // namespace

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU hMenu) { return IsMenu(hMenu) ? t_temporaryMenus.For(hMenu) : nullptr; }

BOOL CMenu::Attach(HMENU hMenu) {
  // An object that already holds a menu refuses another, as overwriting the handle would leave the
  // first without an owner.
  if (m_hMenu || !IsMenu(hMenu)) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU hMenu = m_hMenu;
  m_hMenu = nullptr;
  return hMenu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(static_cast<WORD>(nIDResource))); }

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  // Checked before loading, so no menu is loaded that Attach would then turn down.
  if (m_hMenu) return FALSE;
  return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
  // Detached first, so the object is empty whatever the system call returns, and a second call or
  // the destructor gives FALSE without touching the menu again.
  HMENU hMenu = Detach();
  return hMenu ? ::DestroyMenu(hMenu) : FALSE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
  // With MF_BITMAP set, the system reads the text argument as a bitmap handle, hence the cast.
  return ::AppendMenuA(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(BitmapOf(pBmp)));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

// Takes the item out but leaves its submenu alive, whereas DeleteMenu destroys the submenu too.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  // The system call returns -1 for an item that does not exist, which arrives here as 4294967295.
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
  return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, BitmapOf(pBmpUnchecked), BitmapOf(pBmpChecked));
}

BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFOA lpMenuItemInfo, BOOL fByPos) {
  return ::GetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, LPCMENUITEMINFOA lpMenuItemInfo, BOOL fByPos) {
  return ::SetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }

UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // The first call, without a buffer, only measures. For a text of 4 characters the buffer gets 5,
  // leaving room for the terminator, and the second call returns 4. A length of 0 ends as an empty
  // string.
  const int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = ::GetMenuStringA(m_hMenu, nIDItem, text.data(), length + 1, nFlags);
  rString = CString(text.data(), copied);
  return copied;
}

// The result is a temporary object owned by this thread's set, so the caller must not delete it.
// An item without a submenu gives nullptr.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
