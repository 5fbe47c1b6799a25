// The road from the outer-system login to the group request, and the operations that change one user in
// the user tree: adding a user to a custom group, blocking a contact and restoring the saved contact copy.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/LeadingNumber.h"
#include "core/ZylQorQQResource.h"
#include "panel/GroupTreeSupport.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "ticklon/ZuZavuNode.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/BaseTreeView.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::kLngPrompts;
using murmelo::panel::ShortAccount;

namespace {

// The group request is sent for the load time a minute before the host's time.
constexpr std::int64_t kGroupLoadLeadSeconds = 60;

// AddUserToTree's contact to be put under its group in the tree; a moved one leaves its old place.
struct ContactPlacement {
  CString strUserID;
  bool bMoved;
};

// The host's time a minute ago as "%Y-%m-%d %H:%M:%S" (local time); empty when the host gives none.
CString GroupLoadTime() {
  const LPCSTR hostTime = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoHostTime);
  if (!hostTime) return {};
  const std::time_t loadTime =
      static_cast<std::time_t>(*reinterpret_cast<const std::int64_t*>(hostTime) - kGroupLoadLeadSeconds);
  std::tm local{};
  char text[32] = {};
  if (!::localtime_r(&loadTime, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

// A user id as the panel's user requests carry it: a zero-filled buffer made with new[], freed by the handler.
LPARAM UserRequestText(const CString& userId, std::size_t size) {
  auto* text = new char[size]();
  win::CopyToField(text, size, userId.GetString());
  return reinterpret_cast<LPARAM>(text);
}

// The tree work of AddUserToTree, on the user-interface thread: the contact's item leaves its old custom
// group and comes under its new group.
void ShowContactPlacement(CKivCtrlView& panel, int row, const ContactPlacement& placement) {
  CQQDisplayLock lock;
  CBaseTreeView* tree = murmelo::panel::UserTreeOf(panel);
  FRIEND_INFO* contact = panel.GetUser(row);
  // The table may have changed since the placement was posted.
  if (!tree || !contact || win::FieldText(contact->szUserID) != placement.strUserID.GetString()) return;
  // A contact item carries its row: the one item of the row goes from the group it left.
  if (placement.bMoved)
    if (HTREEITEM item = tree->FindItemByData(tree->GetRootItem(), row)) tree->DeleteItem(item);
  const auto groupItem = static_cast<HTREEITEM>(panel.GroupItemOf(contact->nGroup));
  if (!groupItem) return;
  int image = 0;
  DWORD order = 0;
  const CString label = panel.GetContactLabel(*contact, image, order);
  murmelo::panel::InsertContactItem(*tree, label, image, row, groupItem, order);
  tree->PostMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(groupItem));
}

// The tree work of a contact that was added or moved: at once on the user-interface thread, posted from any
// other.
void PlaceContact(CKivCtrlView& panel, int row, const CString& userId, bool moved) {
  auto placement = std::make_unique<ContactPlacement>(ContactPlacement{userId, moved});
  if (murmelo::panel::OnPanelThread(panel)) {
    ShowContactPlacement(panel, row, *placement);
    return;
  }
  if (panel.PostMessage(CKivCtrlView::kMsgPlaceContact, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(placement.get())))
    placement.release();
}

// Moves the user's row from its custom group to another; the tree follows, and the user's face is shown
// anew or, for a stranger, the user is added as a friend.
void MoveContactToGroup(CKivCtrlView& panel, FRIEND_INFO& contact, int row, int groupNumber, bool strangers) {
  contact.nListed = 1;
  contact.nDeleted = 0;
  const int oldGroup = contact.nGroup;
  if (oldGroup == groupNumber || !panel.FindMyGroupOfNumber(oldGroup)) return;
  if (strangers) contact.strNickname = ShortAccount(contact.strAccount);
  contact.nGroup = groupNumber;
  contact.dwOptions &= ~kFriendOptionBlocked;
  const CString userId(win::FieldText(contact.szUserID).c_str());
  const int face = contact.nFace;
  PlaceContact(panel, row, userId, true);
  // A stranger taken into a group of the user's own becomes a friend.
  if (oldGroup == CKivCtrlView::kGroupStrangers)
    panel.PostMessage(CKivCtrlView::kMsgUserRequest, CKivCtrlView::kUserRequestAddFriend, UserRequestText(userId, kUserIdFieldSize));
  else
    panel.PostMessage(CKivCtrlView::kMsgSetContactFace, static_cast<WPARAM>(row), face);
}

// The options, sounds and greetings of a saved row.
void CopyContactSettings(const FRIEND_INFO& saved, FRIEND_INFO& row) {
  row.dwOptions = saved.dwOptions;
  row.strMessageSound = saved.strMessageSound;
  row.strOfflineGreeting = saved.strOfflineGreeting;
  row.strOfflineSound = saved.strOfflineSound;
  row.strOnlineGreeting = saved.strOnlineGreeting;
  row.strOnlineSound = saved.strOnlineSound;
}

}  // namespace

// ---- After the outer-system login ----------------------------------------------------------------------

LRESULT CKivCtrlView::OnLoginDone(WPARAM, LPARAM) {
  LoadPanelSettings();
  ApplyStatus(0);
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return 1;
  if (!resource->m_strUserSetPath.IsEmpty()) ::CreateDirectoryA(resource->m_strUserSetPath + "Orvik\\", nullptr);
  if (!resource->m_strUserSetPath.IsEmpty()) SetReceiveFolder(resource->m_strUserSetPath + "Orvik\\接收的文件\\");
  PostMessage(kMsgRequestGroupTree, 0, -1);
  return 1;
}

LRESULT CKivCtrlView::OnRequestGroupTree(WPARAM, LPARAM lParam) {
  RequestGroupTree(lParam);
  return 1;
}

void CKivCtrlView::RequestGroupTree(LPARAM context) {
  if (const CString loadTime = GroupLoadTime(); !loadTime.IsEmpty()) m_strGroupLoadTime = loadTime;
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName("Group!GetRightsGroupUser");
  record->AddMultiLevelNode("User/UserID", m_myInfo.strUserID);
  record->AddMultiLevelNode("Group/GroupID", m_strRootGroupID);
  // The rights check travels as an element of its own: <CheckRight><CanSee>true</CanSee></CheckRight>.
  record->AddMultiLevelNode("CheckRight/CanSee", "true");
  record->SetRoute(m_strRoute);
  record->m_nMode = 0;
  record->m_hReplyWnd = m_hWnd;
  record->m_dwContext = static_cast<DWORD_PTR>(context);
  record->m_bNotice = FALSE;  // a failure shows nothing
  const LPCSTR prefix = (m_nOptionBits & kOptionGroupWording) ? "查找用户组列表失败：" : "查找Zylmar在线组失败：";
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, prefix));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, "Kiv提示"));
  QueueRequest(record.release());
}

// ---- One user into a custom group -----------------------------------------------------------------------

void CKivCtrlView::AddUserToTree(LPCSTR userId, LPCSTR netAddress, LPCSTR groupName, LPCSTR nickname,
                                 LPCSTR account, int face, int notify) {
  if (!userId || !groupName || m_myInfo.strUserID == userId) return;
  CQQDisplayLock lock;
  const FRIEND_GROUP* group = FindMyGroup(groupName);
  if (lock.Session() != this || !group || !CZylQorQQResource::GetResource() || !murmelo::panel::UserTreeOf(*this))
    return;
  const bool strangers = CString(groupName) == kStrangersGroup;
  const int groupNumber = murmelo::LeadingNumber(group->strID);
  int row = FindUserIndex(userId, 0);
  if (const FRIEND_INFO* found = GetUser(row); found && found->nGroup < 0) row = FindUserIndex(userId, 1);
  if (FRIEND_INFO* contact = GetUser(row)) {
    MoveContactToGroup(*this, *contact, row, groupNumber, strangers);
    return;
  }
  FRIEND_INFO added;
  win::CopyToField(added.szUserID, userId);
  added.strNetAddress = netAddress ? netAddress : "";
  added.nFace = face;
  added.strAccount = account ? account : "";
  added.strNickname = nickname && nickname[0] && !strangers ? CString(nickname) : ShortAccount(added.strAccount);
  added.nGroup = groupNumber;
  added.nListed = 1;
  added.nStatus = added.strNetAddress.IsEmpty() ? kFriendOffline : kFriendOnline;
  const int index = m_contacts.GetCount();
  if (AppendContacts({&added, 1}) == 0) return;
  PlaceContact(*this, index, userId, false);
  if (notify && !strangers) PostMessage(kMsgUserRequest, kUserRequestAddFriend, UserRequestText(userId, std::strlen(userId) + 1));
}

LRESULT CKivCtrlView::OnPlaceContact(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<ContactPlacement> placement(reinterpret_cast<ContactPlacement*>(lParam));
  if (placement && wParam < static_cast<WPARAM>(CRowTable<FRIEND_INFO>::kMaxRows))
    ShowContactPlacement(*this, static_cast<int>(wParam), *placement);
  return 1;
}

// ---- Blocking and the saved contact copy ----------------------------------------------------------------

void CKivCtrlView::OnToggleBlocked() { ToggleBlocked(); }

void CKivCtrlView::ToggleBlocked() {
  CQQDisplayLock lock;
  const FRIEND_INFO* current = GetUser(m_nCurUser);
  if (!current) return;
  const CString userId(win::FieldText(current->szUserID).c_str());
  const FRIEND_INFO* first = FindUser(userId, 0);
  const bool block = first && !(first->dwOptions & kFriendOptionBlocked);
  // Every row of the user, so its rows never disagree.
  FindUserIndex(userId, 1);
  for (int hit : m_userIndex.Hits()) {
    FRIEND_INFO& row = *GetUser(hit);
    row.dwOptions = block ? (row.dwOptions | kFriendOptionBlocked) : (row.dwOptions & ~kFriendOptionBlocked);
  }
  RefreshUser(userId, 0);
}

LRESULT CKivCtrlView::OnRestoreContactCopy(WPARAM, LPARAM) {
  RestoreContactCopy(1);
  return 1;
}

void CKivCtrlView::RestoreContactCopy(int mode) {
  CQQDisplayLock lock;
  if (mode == 1) {
    for (const FRIEND_INFO& saved : m_newUsers.Rows()) {
      FindUserIndex(win::FieldText(saved.szUserID).c_str(), 1);
      for (int hit : m_userIndex.Hits()) CopyContactSettings(saved, *GetUser(hit));
    }
  } else if (mode == 2) {
    std::vector<FRIEND_INFO> rows(m_newUsers.Rows().begin(), m_newUsers.Rows().end());
    for (FRIEND_INFO& row : rows) {
      if (row.nGroup == kGroupStrangers) row.strNickname = ShortAccount(row.strAccount);
      row.nStatus = kFriendOffline;
      row.nListed = 0;
      row.nRestored = 1;
      row.nDeleted = 0;
    }
    m_contacts.Replace(std::move(rows));
    RebuildUserIndex();
  }
}
