// Contact-table maintenance: the custom contact groups, putting a user into a group, faces, the details
// dialog, the tree items of a user, and the messages that wait for a contact's conversation.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "conversation/ChatView.h"
#include "core/LeadingNumber.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/AddGroupDlg.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "ticklon/UserInfoDlg.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::HitRows;
using murmelo::panel::kLngPrompts;
using murmelo::panel::ModuleResourceScope;

namespace {

// The wParam of kMsgShowContact: a RefreshUser mode, and whether the user's rows are put into their groups.
constexpr WPARAM kModeMask = 0xFF;
constexpr WPARAM kPlaceRows = 0x100;

constexpr int kModeRefresh = 0;
constexpr int kModeCameOnline = 1;
constexpr int kModeWentOffline = 2;

constexpr int kGroupItemImage = 1;

constexpr char kTableFullNotice[] = "Kiv提示\n您的QQ用户数居然超过了20000？不能加入新的用户了";

CString UserIdOf(const FRIEND_INFO& row) { return CString(win::FieldText(row.szUserID).c_str()); }

// The texts the details dialog shows, and those it edits.
USER_INFO_FIELDS DetailsOf(const FRIEND_INFO& row) {
  return {row.strNickname,    row.strAccount,      UserIdOf(row),         row.strSex,
          row.strBirthday,    row.strJob,          row.strOnlineGreeting, row.strOfflineGreeting,
          row.strOnlineSound, row.strOfflineSound, row.strMessageSound};
}

void TakeEditedDetails(FRIEND_INFO& row, const USER_INFO_FIELDS& details) {
  row.strOnlineGreeting = details.strOnlineGreeting;
  row.strOfflineGreeting = details.strOfflineGreeting;
  row.strOnlineSound = details.strOnlineSound;
  row.strOfflineSound = details.strOfflineSound;
  row.strMessageSound = details.strMessageSound;
}

void ActivateConversation(CWnd& conversation) {
  conversation.ShowWindow(SW_SHOW);
  conversation.SetActiveWindow();
}

}  // namespace

// ---- Custom contact groups -------------------------------------------------------------------------------------

std::array<CKivCtrlView::FRIEND_GROUP, CKivCtrlView::kMaxMyGroups> CKivCtrlView::FixedMyGroups() {
  const struct {
    int number;
    const char* name;
  } kFixed[] = {{kGroupMyFriends, "我的好友"}, {kGroupStrangers, "陌生人"}, {kGroupServiceStaff, "服务人员"}};
  static_assert(std::size(kFixed) == kFixedMyGroups && kFixedMyGroups <= kMaxMyGroups);
  std::array<FRIEND_GROUP, kMaxMyGroups> slots;
  for (std::size_t i = 0; i < std::size(kFixed); ++i) {
    FRIEND_GROUP& slot = slots[i];
    slot.nOrder = static_cast<int>(i);
    slot.strID.Format("%d", kFixed[i].number);
    slot.strName = kFixed[i].name;
    slot.strCode.Format("%02d", static_cast<int>(i));
  }
  return slots;
}

CKivCtrlView::FRIEND_GROUP* CKivCtrlView::FindMyGroup(LPCSTR name) {
  const auto used = std::span(m_aMyGroups).first(static_cast<std::size_t>(m_nMyGroups));
  const auto found = std::find_if(used.begin(), used.end(), [name](const FRIEND_GROUP& group) {
    return name && group.strName == name;
  });
  return found == used.end() ? nullptr : &*found;
}

CKivCtrlView::FRIEND_GROUP* CKivCtrlView::FindMyGroupOfNumber(int number) {
  const auto used = std::span(m_aMyGroups).first(static_cast<std::size_t>(m_nMyGroups));
  const auto found = std::find_if(used.begin(), used.end(), [number](const FRIEND_GROUP& group) {
    return murmelo::LeadingNumber(group.strID) == number;
  });
  return found == used.end() ? nullptr : &*found;
}

HANDLE CKivCtrlView::GroupItemOf(int group) {
  CBaseTreeView* tree = ContactTree();
  if (!tree) return nullptr;
  if (FRIEND_GROUP* custom = FindMyGroupOfNumber(group)) {
    CTreeCtrl& control = tree->GetTreeCtrl();
    // A custom group may have been moved below another one.
    HTREEITEM item = tree->FindItemByData(control.GetRootItem(), -group);
    if (!item)
      item = control.InsertItem(CBaseTreeView::kContactItemFields, custom->strName, kGroupItemImage, kGroupItemImage, 0,
                                0, -group, TVI_ROOT, TVI_LAST);
    custom->hItem = item;
    return item;
  }
  // Row 0 is the root, the own server, never a contact's group.
  const GROUP_INFO* row = group >= 1 ? m_groups.GetAt(group) : nullptr;
  return row ? row->hItem : nullptr;
}

CBaseTreeView* CKivCtrlView::ContactTree() const {
  CBaseTreeView* tree = m_pUserList ? m_pUserList->GetContactTree() : nullptr;
  return tree && tree->GetSafeHwnd() ? tree : nullptr;
}

// ---- Putting a user into a group ------------------------------------------------------------------------------

namespace {

enum class RowMove { NoRow, AlreadyThere, Moved };

// Moves the user's row into the group, under the display lock; cameOnline tells that a row with an address
// that was shown offline is online now.
RowMove MoveContactRow(CKivNetSession& session, const CString& userId, int group, bool& cameOnline) {
  CQQDisplayLock lock;
  FRIEND_INFO* row = session.FindUser(userId, 0);
  // A row with a negative group is no membership of its own; the user's row in a group is taken then.
  if (row && row->nGroup < 0) row = session.FindUser(userId, 1);
  if (!row) return RowMove::NoRow;
  if (row->nGroup == group) return RowMove::AlreadyThere;
  if (group == CKivCtrlView::kGroupStrangers)
    row->strNickname = CZylQorQQBaseFunction::Remove_StrServer(row->strAccount);
  row->nDeleted = 0;
  row->nGroup = group;
  cameOnline = !row->strNetAddress.IsEmpty() && row->nStatus == kFriendOffline;
  if (cameOnline) row->nStatus = kFriendOnline;
  return RowMove::Moved;
}

// Asks the server for an unknown user and adds it to the group when the answer names that user.  The
// display lock is not held across the request.
void AddQueriedUser(CKivNetSession& session, const CString& userId, const CString& groupName) {
  if (session.QueryUser(userId, 0, 0) != 1) return;
  FRIEND_INFO found;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* answer = session.m_foundUser.GetAt(0);
    const bool named = answer && UserIdOf(*answer) == userId;
    if (named) found = *answer;
    session.m_foundUser.RemoveAll();
    if (!named) return;
  }
  session.AddUserToTree(userId, found.strNetAddress, groupName, found.strNickname, found.strAccount, found.nFace, 1);
}

}  // namespace

int CKivCtrlView::AddContact(const CString& userId, const CString& groupName) {
  CZylDataChannelCtrl::SetDebugInfo(userId + "调用AddContact");
  {
    CQQDisplayLock lock;
    if (m_contacts.Room() <= 0) {
      ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, kTableFullNotice));
      return 0;
    }
  }
  const FRIEND_GROUP* group = FindMyGroup(groupName);
  if (!group || !m_pUserList || !m_pUserList->GetContactTree() || !m_pUserList->GetContactTree()->GetSafeHwnd())
    return 1;
  if (!CZylQorQQResource::GetResource()) return 0;

  bool cameOnline = false;
  switch (MoveContactRow(*this, userId, murmelo::LeadingNumber(group->strID), cameOnline)) {
    case RowMove::AlreadyThere:
      return 0;
    case RowMove::Moved:
      RequestShowContact(userId, (cameOnline ? kModeCameOnline : kModeRefresh) | kPlaceRows);
      return 0;
    case RowMove::NoRow:
      break;
  }
  AddQueriedUser(*this, userId, groupName);
  return 1;
}

// ---- Tree items and conversations of a user -----------------------------------------------------------------

void CKivCtrlView::RefreshUser(const CString& userId, int mode) {
  RequestShowContact(userId, static_cast<WPARAM>(mode));
}

void CKivCtrlView::RequestShowContact(const CString& userId, WPARAM change) {
  // Tree and window work belongs to the panel's thread; a network thread hands it over.
  if (GetSafeHwnd() && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
    PostUserId(kMsgShowContact, change, userId);
    return;
  }
  ShowContact(userId, static_cast<int>(change & kModeMask), (change & kPlaceRows) != 0);
}

LRESULT CKivCtrlView::OnShowContact(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<char[]> userId(reinterpret_cast<char*>(lParam));
  if (userId) ShowContact(userId.get(), static_cast<int>(wParam & kModeMask), (wParam & kPlaceRows) != 0);
  return 1;
}

void CKivCtrlView::ShowContact(const CString& userId, int mode, bool placeRows) {
  {
    CQQDisplayLock lock;
    if (FindUserIndex(userId, 1) < 0) return;
    for (int index : HitRows(*this)) {
      FRIEND_INFO* row = GetUser(index);
      if (!row) continue;
      if (placeRows && FindMyGroupOfNumber(row->nGroup))
        PlaceContactItem(*row, index);
      else
        RefreshContactItem(*row, index);
    }
  }
  CZylChatView* conversation = mode == kModeRefresh ? nullptr : ConversationOf(userId);
  if (!conversation) return;
  if (mode == kModeCameOnline) {
    conversation->OnPeerOnline();
    conversation->GetSendPane().UploadOfflineRecords();
  } else if (mode == kModeWentOffline) {
    conversation->OnPeerOffline();
  }
}

void CKivCtrlView::PlaceContactItem(FRIEND_INFO& row, int index) {
  CBaseTreeView* tree = ContactTree();
  const auto groupItem = static_cast<HTREEITEM>(GroupItemOf(row.nGroup));
  if (!tree || !groupItem) return;
  CTreeCtrl& control = tree->GetTreeCtrl();
  if (tree->FindItemByData(control.GetChildItem(groupItem), index)) {
    RefreshContactItem(row, index);
    return;
  }
  // The row's item under the group it left goes.
  if (HTREEITEM old = tree->FindItemByData(control.GetRootItem(), index)) control.DeleteItem(old);
  int image = 0;
  DWORD order = 0;
  const CString label = GetContactLabel(row, image, order);
  control.InsertItem(CBaseTreeView::kContactItemFields, label, image, image, 0, 0, index, groupItem, TVI_FIRST);
  tree->PostMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(groupItem));
}

void CKivCtrlView::RefreshContactItem(FRIEND_INFO& row, int index) {
  CBaseTreeView* tree = ContactTree();
  const auto groupItem = static_cast<HTREEITEM>(GroupItemOf(row.nGroup));
  if (!tree || !groupItem) return;
  CTreeCtrl& control = tree->GetTreeCtrl();
  const HTREEITEM item = tree->FindItemByData(control.GetChildItem(groupItem), index);
  if (!item) return;
  int image = 0;
  DWORD order = 0;
  const CString label = GetContactLabel(row, image, order);
  control.SetItemImage(item, image, image);
  control.SetItemText(item, label);
  tree->PostMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(groupItem));
}

void CKivCtrlView::PostUserId(UINT message, WPARAM wParam, const CString& userId) {
  auto copy = std::make_unique<char[]>(static_cast<std::size_t>(userId.GetLength()) + 1);
  std::memcpy(copy.get(), userId.GetString(), static_cast<std::size_t>(userId.GetLength()) + 1);
  if (PostMessage(message, wParam, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
}

// ---- Faces ------------------------------------------------------------------------------------------------------

void CKivCtrlView::SetContactFace(int row, int face, const CString& userId) {
  {
    CQQDisplayLock lock;
    if (const FRIEND_INFO* contact = GetUser(row)) {
      const CString rowUserId = UserIdOf(*contact);
      FindUserIndex(rowUserId, 1);
      const std::vector<int> rows = HitRows(*this);
      for (int index : rows)
        if (FRIEND_INFO* membership = GetUser(index)) membership->nFace = face;
      if (rows.size() >= 2) {
        PostMessage(kMsgSetContactFace, static_cast<WPARAM>(row), face);
        RefreshUser(rowUserId, kModeRefresh);
      }
    }
  }
  // The details answer brings the custom picture.
  if (face == murmelo::kCustomFaceNumber && !userId.IsEmpty()) PostUserId(kMsgUserRequest, kUserRequestDetails, userId);
}

void CKivCtrlView::SetFaceById(const CString& userId, int face) {
  CQQDisplayLock lock;
  SetContactFace(FindUserIndex(userId, 0), face, userId);
}

// ---- The details dialog and the group-name dialog --------------------------------------------------------------

void CKivCtrlView::OnUserInfo() {
  USER_INFO_FIELDS details;
  CString userId;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* row = GetUser(m_nCurUser);
    if (!row) return;
    details = DetailsOf(*row);
    userId = UserIdOf(*row);
  }
  // The dialog runs without the lock; the table may change meanwhile, so the edits go to the user's rows as
  // they are then.  Only the texts the dialog edits are taken: each row keeps its own group.
  if (CZylQorQQBaseFunction::ShowUserInfoDlg(details) != IDOK) return;
  {
    CQQDisplayLock lock;
    FindUserIndex(userId, 1);
    for (int index : HitRows(*this))
      if (FRIEND_INFO* row = GetUser(index)) TakeEditedDetails(*row, details);
  }
  RefreshUser(userId, kModeRefresh);
}

void CKivCtrlView::OnRenameGroup() {
  CBaseTreeView* view = ContactTree();
  const HTREEITEM item = view ? view->GetTreeCtrl().GetSelectedItem() : nullptr;
  if (!item) return;
  CAddGroupDlg naming(this);
  naming.m_strGroupName = view->GetTreeCtrl().GetItemText(item);
  const CString oldName = naming.m_strGroupName;
  INT_PTR answer = IDCANCEL;
  {
    const ModuleResourceScope resources;
    answer = naming.DoModal();
  }
  if (answer != IDOK || naming.m_strGroupName == oldName) return;
  if (RenameGroup(oldName, naming.m_strGroupName) == 1) view->GetTreeCtrl().SetItemText(item, naming.m_strGroupName);
}

// ---- Waiting messages and conversations ---------------------------------------------------------------------------

QQMsg* CKivCtrlView::TakeWaitingMessage(const CString& userId) {
  QQMsg* taken = nullptr;
  m_lstWaiting.Lock();
  if (!userId.IsEmpty()) {
    m_lstWaiting.ForEach([&](void* item) {
      auto* message = static_cast<QQMsg*>(item);
      if (message->strUserID == userId) taken = message;
      return taken == nullptr;
    });
  }
  if (taken) m_lstWaiting.Remove(taken);
  const bool nothingWaits = m_lstWaiting.IsEmpty();
  m_lstWaiting.Unlock();
  // The status icon stops telling of waiting messages.
  if (nothingWaits) ApplyStatus(0);
  return taken;
}

void CKivCtrlView::OnOpenConversation() {
  CString userId;
  {
    CQQDisplayLock lock;
    const FRIEND_INFO* row = GetUser(m_nCurUser);
    if (!row) return;
    userId = UserIdOf(*row);
  }
  int created = 0;
  auto* conversation =
      dynamic_cast<CZylChatView*>(OpenUserDocument(userId, kConversationFileType, kConversationExtension, &created, 1));
  if (!conversation) return;
  ActivateConversation(*conversation);
  if (created) {
    conversation->SetChatUser(userId);
  } else {
    CQQDisplayLock lock;
    if (!m_strPendingHtml.IsEmpty()) {
      conversation->GetSendPane().SetHtml(m_strPendingHtml);
      m_strPendingHtml.Empty();
    }
  }
  // Taken only now that the window is there to show them, so no waiting message is lost.
  while (const auto message = std::unique_ptr<QQMsg>(TakeWaitingMessage(userId))) conversation->AddMessage(*message, 1);
}

void CKivCtrlView::ShowInConversation(QQMsg* message, LPARAM, int open) {
  if (!message) return;
  int created = 0;
  auto* conversation = dynamic_cast<CZylChatView*>(
      OpenUserDocument(message->strUserID, kConversationFileType, kConversationExtension, &created, open));
  if (!conversation) return;
  if (open == kOpenBehind)
    conversation->ShowWindow(SW_SHOWNA);
  else if (open)
    ActivateConversation(*conversation);
  if (conversation->GetChatUser().IsEmpty()) conversation->SetChatUser(message->strUserID);
  // The user's waiting messages came first.
  while (const auto waiting = std::unique_ptr<QQMsg>(TakeWaitingMessage(message->strUserID)))
    conversation->AddMessage(*waiting, 1);
  if (!message->strMessage.IsEmpty()) conversation->AddMessage(*message, 1);
}
