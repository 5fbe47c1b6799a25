// The panel's pop-up menus: the tab strip's, and the user list's for groups, contacts and other entries.
#include "core/ResourceIds.h"
#include "core/Texts.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "views/LinkManView.h"
#include "win/menu.h"
#include "win/profile.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::AppendMenuItem;
using murmelo::panel::kLngMenus;
using murmelo::panel::kLngWords;
using murmelo::panel::kMyConfigSection;
using murmelo::panel::kOnlineOnlyKey;
using murmelo::panel::ModuleResourceScope;
using murmelo::panel::ShowPromptNotice;

namespace {

// Whether the selected item of the user list's tree is a group of the table that may get marquee messages.
bool SelectedGroupTakesMarquee(CLinkManView* userList, const CRowTable<GROUP_INFO>& groups) {
  // The group rows are read here without locking, so the caller holds the display lock, as
  // PopupGroupMenu does.
  CBaseTreeView* tree = userList ? userList->GetContactTree() : nullptr;
  if (!tree || !tree->GetSafeHwnd()) return false;
  const HTREEITEM selected = tree->GetTreeCtrl().GetSelectedItem();
  if (!selected) return false;
  // A group is recognised by its tree item handle. The first row with the selected handle decides,
  // and a selected item that belongs to no group gives false.
  for (const GROUP_INFO& group : groups.Rows())
    if (static_cast<HTREEITEM>(group.hItem) == selected) return (group.nRights & kGroupRightMarquee) != 0;
  return false;
}

}  // namespace

// ---- The tab strip -------------------------------------------------------------------------------------------

void CKivCtrlView::OnArchivesFrameRButtonUp(int code, CPoint point, LPCSTR, int) {
  // Right clicks reported with another code open no menu here.
  if (code != kZylArchivesTabFrame) return;
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItem(menu, kCmdAddGroup, "添加组");
  // The label names what the click will do, not the present state: with the filter on, it offers
  // to show all users.
  menu.AppendMenu(MF_STRING, kCmdOnlineOnly,
                  GetLngText(kLngWords, 0, m_bOnlineOnly ? "显示全部用户" : "只显示在线用户"));
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The flag is switched before it is saved, so after a failed write the new setting still holds in
// memory while the file keeps the old one.
void CKivCtrlView::OnToggleOnlineOnly() {
  m_bOnlineOnly = !m_bOnlineOnly;
  if (!::WritePrivateProfileStringA(kMyConfigSection, kOnlineOnlyKey, m_bOnlineOnly ? "1" : "0", m_strConfigFile))
    ShowPromptNotice("Kiv提示：\n显示设置保存失败!");
}

// ---- The user list ---------------------------------------------------------------------------------------------

void CKivCtrlView::PopupUserMenu(int index, int) {
  // Tested before the check for negative numbers, so the group item gets its menu whatever the
  // sign of its number.
  if (index == kServerGroupItem) {
    PopupGroupMenu();
    return;
  }
  if (index < 0) return;
  m_nCurUser = index;
  bool contact = false;
  {
    // The lock covers just the look at the contact table. It is released before a menu opens,
    // because TrackPopupMenu does not return until the menu is closed.
    CQQDisplayLock lock;
    // Both limits count: an index past the loaded contacts is no contact even when it is below
    // kFirstOtherEntry, and gets the other menu.
    contact = index < kFirstOtherEntry && index < m_contacts.GetCount();
  }
  if (contact)
    PopupContactMenu();
  else
    PopupChatUsersMenu();
}

void CKivCtrlView::PopupGroupMenu() {
  bool marquee = false;
  {
    CQQDisplayLock lock;
    marquee = SelectedGroupTakesMarquee(m_pUserList, m_groups);
  }
  // The marquee command is this menu's one entry, so without the right no empty menu is shown.
  if (!marquee) return;
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItem(menu, kCmdMarquee, "发送走马灯");
  TrackAtCursor(menu);
}

// Without a server the same conversation command appears under the label for the chat history, and
// the mail entry is left out.
void CKivCtrlView::PopupContactMenu() {
  CMenu menu;
  menu.CreatePopupMenu();
  if (m_bNoServer) {
    AppendMenuItem(menu, kCmdOpenConversation, "聊天历史");
  } else {
    AppendMenuItem(menu, kCmdOpenConversation, "发送即时消息");
    AppendMenuItem(menu, kCmdWriteMail, "发送电子邮件");
  }
  menu.AppendMenu(MF_SEPARATOR);
  AppendMenuItem(menu, kCmdUserInfo, "用户资料");
  AppendMenuItem(menu, kCmdCleanFiles, "清理个人文件");
  TrackAtCursor(menu);
}

void CKivCtrlView::PopupChatUsersMenu() {
  CMenu menu;
  {
    // The scope object lives just for the load; the replacement texts further down are fetched
    // after it has ended.
    const ModuleResourceScope resources;
    if (!menu.LoadMenu(murmelo::kMenuChatUsers)) return;
  }
  // The loaded menu is a bar whose first entry is the pop-up to show. The pop-up belongs to menu,
  // which therefore has to live until tracking is over.
  CMenu* chatUsers = menu.GetSubMenu(0);
  if (!chatUsers) return;
  // The resource holds the default texts; the language's replace them.
  for (UINT position = 0; position < chatUsers->GetMenuItemCount(); ++position) {
    const UINT id = chatUsers->GetMenuItemID(static_cast<int>(position));
    // Changing these with MF_STRING would turn a separator or a sub-menu into an ordinary entry.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and sub-menus
    CString text;
    chatUsers->GetMenuString(position, text, MF_BYPOSITION);
    // The resource text is handed to GetLngText, and the entry is replaced in place. Its id is
    // passed again so that the command stays the same.
    chatUsers->ModifyMenu(position, MF_BYPOSITION | MF_STRING, id, GetLngText(kLngMenus, 0, text));
  }
  TrackAtCursor(*chatUsers);
}

void CKivCtrlView::TrackAtCursor(CMenu& menu) {
  // Screen coordinates, as TrackPopupMenu expects.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}
