// The presence of contacts: connecting the messaging session, contacts coming online and going offline, the
// online-user answer, and filling a group's node once its users arrived (when the own presence is announced
// to them).
//
// OnUserOnline runs on a network thread: it changes the rows under the display lock and sends there, and
// hands its notices and window work (a PresenceChange) to the user-interface thread.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "panel/GroupTreeNotes.h"
#include "panel/GroupTreeSupport.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/PeerSupport.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/BaseListView.h"
#include "views/LinkManView.h"
#include "win/imagelist.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngHypertext;
using murmelo::panel::HitRows;
using murmelo::panel::kLngWords;
using murmelo::panel::ShortAccount;
using murmelo::peers::kTrayCommand;
using murmelo::peers::MessageFrom;

namespace {

// The tool-bar button that sends a broadcast message.
constexpr UINT kCmdBroadcastButton = 3539;
constexpr char kServerUnprovedNotice[] = "Kiv提示：\n消息服务器未能证明其身份，未登录!";
// The tray balloon's command and style.
constexpr int kPresenceTrayStyle = 1;

// The notices and window work of a presence change, done on the user-interface thread.
struct PresenceChange {
  CString strUserID;
  int nFace = 0;
  // The contacts view's update: the address (empty when the user left), the name and the presence.
  bool bTellContactsView = false;
  CString strNetAddress;
  CString strAccount;
  int nStatus = kFriendOffline;
  // The notice: its system message, sound and (with bTray) its tray balloon; none when empty.
  CString strNotice;
  LPCSTR pszSystemMessage = "";
  CString strSound;
  bool bTray = false;
  int nRefreshMode = -1;  // RefreshUser's mode; -1 none

  bool HasWork() const { return bTellContactsView || !strNotice.IsEmpty() || nRefreshMode >= 0; }
};

// The rows the last look-up collected.

void ShowPresenceNotice(CKivCtrlView& panel, const PresenceChange& change) {
  if (!CZylQorQQResource::GetResource()) return;
  const HICON icon = murmelo::peers::NoticeFaceIcon(change.nFace < murmelo::kBuiltInFaceCount ? change.nFace : 0);
  CZylResource::SetSystemMessage(change.pszSystemMessage, panel.UserMessageNumber(change.strUserID), change.strNotice,
                                 icon, 0, 0, 1, change.strSound);
  if (change.bTray)
    CZylDataChannelCtrl::ShowTrayMessageInfo(change.strNotice, icon, panel.m_hWnd, kTrayCommand, kPresenceTrayStyle);
}

void ApplyPresenceChange(CKivCtrlView& panel, const PresenceChange& change) {
  if (!change.strNotice.IsEmpty()) ShowPresenceNotice(panel, change);
  if (CLinkManView* userList = change.bTellContactsView ? panel.GetUserList() : nullptr)
    userList->UpdateRecentPresence(change.strNetAddress, change.strUserID, change.strAccount, change.nFace,
                                   change.nStatus);
  if (change.nRefreshMode >= 0) panel.RefreshUser(change.strUserID, change.nRefreshMode);
}

// The change's window work: at once on the user-interface thread, posted from any other.
void ShowPresence(CKivCtrlView& panel, std::unique_ptr<PresenceChange> change) {
  if (!change->HasWork()) return;
  if (murmelo::panel::OnPanelThread(panel)) {
    ApplyPresenceChange(panel, *change);
    return;
  }
  if (panel.PostMessage(CKivCtrlView::kMsgPresenceShown, 0, reinterpret_cast<LPARAM>(change.get()))) change.release();
}

// A text that came with a presence event, shown as a message of the contact (the panel frees it).
void PostPresenceText(CKivCtrlView& panel, const FRIEND_INFO& row, const CString& text) {
  auto message = std::make_unique<QQMsg>(MessageFrom(row, murmelo::peers::kMessagePlain, text));
  if (panel.PostMessage(CKivCtrlView::kMsgIncomingMessage, reinterpret_cast<WPARAM>(message.get()), 0))
    message.release();
}

CString OnlineGreetingOf(const FRIEND_INFO& row) {
  return (row.dwOptions & kFriendOptionSendGreeting) ? row.strOnlineGreeting : CString();
}

// Greets a contact that came online: by message when asked to (an empty greeting sends nothing), else by the
// presence notice, which goes also without a greeting.
void GreetContact(CKivCtrlView& panel, const FRIEND_INFO& row, bool greetByMessage) {
  const CString greeting = OnlineGreetingOf(row);
  if (!greetByMessage && !(row.dwOptions & kFriendOptionGreetByMessage)) {
    panel.userOnline(row.strNetAddress, 1, greeting);
    return;
  }
  if (greeting.IsEmpty()) return;
  QQMsg message = MessageFrom(row, murmelo::peers::kMessagePlain, greeting);
  message.strAccount.Empty();
  panel.SendQQMsg(message, 1);
}

// What the event tells of a known contact before its rows learn the address: the face and account on every
// row, the notice (only for a contact shown in the tree at a new address: a repeated event tells nothing) and
// the contacts view's update.  Whether the contact is to be told and greeted.
bool NoteOnlineContact(CKivCtrlView& panel, int index, const std::vector<int>& rows, LPCSTR netAddress,
                       LPCSTR account, int face, PresenceChange& change) {
  const FRIEND_INFO& contact = *panel.GetUser(index);
  const bool shown = (contact.nRights & kFriendRightShown) != 0;
  if (face != contact.nFace || contact.strAccount != account) {
    for (int row : rows) {
      panel.GetUser(row)->nFace = face;
      panel.GetUser(row)->strAccount = account;
    }
    panel.PostMessage(CKivCtrlView::kMsgSetContactFace, static_cast<WPARAM>(index), face);
  }
  change.bTellContactsView = shown;
  if (contact.strNetAddress == netAddress || !shown) return false;
  change.strNotice = ShortAccount(account) + GetLngText(kLngHypertext, 0, "上线了");
  change.pszSystemMessage = murmelo::kMsgFriendOnline;
  if (contact.dwOptions & kFriendOptionOwnOnlineSound) change.strSound = contact.strOnlineSound;
  CZylDataChannelCtrl::SetDebugInfo(change.strNotice);
  return true;
}

// An empty user tree and contact table, the tree and the recent list showing the module's small faces.
void ResetUserTree(CKivCtrlView& panel) {
  CQQDisplayLock lock;
  CBaseTreeView* tree = murmelo::panel::UserTreeOf(panel);
  if (!tree) return;
  tree->DeleteAllItems();
  panel.m_contacts.RemoveAll();
  panel.RebuildUserIndex();
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return;
  tree->SetImageList(&resource->GetSmallFaceList(), TVSIL_NORMAL);
  if (CBaseListView* recent = panel.GetUserList()->GetRecentList())
    recent->SetImageList(&resource->GetSmallFaceList(), LVSIL_SMALL);
}

// The messaging server of the branch the user chose, empty when the host knows none; nullopt when no branch
// is chosen.
std::optional<CString> MessagingServerOfBranch() {
  CBranchServerArray branches;
  int chosen = -1;
  CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientServerList, reinterpret_cast<WPARAM>(&branches),
                                       reinterpret_cast<LPARAM>(&chosen), nullptr, 0, nullptr);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= branches.size()) return std::nullopt;
  char address[kMessagingServerBufferSize] = {};
  char unused[16] = {};
  const LONG result = CZylDataChannelCtrl::GetResourceData(
      kZylQorClientName, kQorClientMessagingServer,
      reinterpret_cast<WPARAM>(branches[static_cast<std::size_t>(chosen)].szRoute), reinterpret_cast<LPARAM>(unused),
      address, sizeof address, nullptr);
  // A refusal leaves its reason in the buffer, which is no address.
  return result < 0 ? CString() : CString(address);
}

// A user of a group whose users arrived: its item under the group, its custom picture asked for, and the own
// presence told to it.
void ShowArrivedUser(CKivCtrlView& panel, CTreeCtrl& tree, HTREEITEM groupItem, int row,
                     const murmelo::panel::UserNotes& notes) {
  FRIEND_INFO& contact = *panel.GetUser(row);
  const std::string userId = win::FieldText(contact.szUserID);
  int image = 0;
  DWORD order = 0;
  const CString label = panel.GetContactLabel(contact, image, order, notes.NoteOf(userId.c_str()));
  murmelo::panel::InsertContactItem(tree, label, image, row, groupItem, order);
  if (contact.nFace == murmelo::kCustomFaceNumber && CKivNetSession::CustomFaceIndex(userId.c_str()) < 0 &&
      !contact.strNetAddress.IsEmpty())
    panel.SetContactFace(row, murmelo::kCustomFaceNumber, userId.c_str());
  const FRIEND_INFO& shown = *panel.GetUser(row);
  if (shown.strNetAddress.IsEmpty() || (shown.dwOptions & (kFriendOptionBlocked | kFriendOptionGreetByMessage))) return;
  // A user in several groups is told once, at its last row.
  panel.FindUserIndex(userId.c_str(), 1);
  const std::vector<int> rows = HitRows(panel);
  if (std::ranges::any_of(rows, [row](int each) { return each > row; })) return;
  panel.userOnline(shown.strNetAddress, 1, OnlineGreetingOf(shown));
}

}  // namespace

// ---- Connecting --------------------------------------------------------------------------------------------

void CKivCtrlView::ClearContacts() {
  ResetUserTree(*this);
  CQQDisplayLock lock;
  m_groups.RemoveAll();
}

int CKivCtrlView::ConnectMessaging(int loadUserData) {
  if (loadUserData) {
    m_dbManager.SetPassword(m_myInfo.strUserID);
    m_dbManager.CreateDatabases();
    ReloadQuickTypes();
  }
  if (m_pToolBar) {
    m_pToolBar->EnableButton(kCmdAddToGroup, TRUE);
    m_pToolBar->EnableButton(kCmdBroadcastButton, FALSE);
  }
  m_bNoServer = 0;
  ResetUserTree(*this);
  const std::optional<CString> server = MessagingServerOfBranch();
  // The branch's answer is the own address, also when it is empty: no address is kept from before.
  if (server) m_myInfo.strNetAddress = *server;
  BOOL connected = FALSE;
  if (server && !server->IsEmpty()) {
    // The status icon blinks while the login goes on (ApplyStatus stops it).
    SetTimer(kTimerStatusBlink, kStatusBlinkMs);
    connected = ConnectServer(m_hWnd);
    // Whatever answered at the server's address did not prove itself the server: the user hears why he stays
    // offline (the log says what it got wrong).
    if (!connected && GetLastSendResult() == KivNetResult::ServerUnproved)
      CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, kServerUnprovedNotice));
  }
  if (!connected) {
    KillTimer(kTimerStatusBlink);
    // Tried again while the own user is offline, once the server's link is up.
    SetTimer(kTimerReconnect, kReconnectMs);
  }
  return connected;
}

// ---- Contacts coming and going -------------------------------------------------------------------------------

void CKivCtrlView::OnUserOnline(LPCSTR netAddress, LPCSTR userId, LPCSTR account, LPCSTR statusText, int status,
                                int face, int greetByMessage) {
  if ((status != kFriendOnline && status != kFriendAway) || !netAddress || !userId || !account) return;
  auto change = std::make_unique<PresenceChange>();
  change->strUserID = userId;
  change->strNetAddress = netAddress;
  change->strAccount = account;
  change->nFace = face;
  change->nStatus = status;
  {
    CQQDisplayLock lock;
    if (lock.Session() != this) return;
    const int index = FindUserIndex(userId, 1);
    const std::vector<int> rows = HitRows(*this);
    FRIEND_INFO* contact = GetUser(index);
    const int previousFace = contact ? contact->nFace : face;
    const bool notify = contact && NoteOnlineContact(*this, index, rows, netAddress, account, face, *change);
    if (!CZylQorQQResource::GetResource()) {
      // Without the resource object nothing is shown and the rows keep their presence.
      change->strNotice.Empty();
    } else if (!contact || contact->nDeleted == 1) {
      AddUserToTree(userId, netAddress, kStrangersGroup, ShortAccount(account), account, face, 1);
    } else {
      for (int row : rows) {
        GetUser(row)->strNetAddress = netAddress;
        GetUser(row)->nStatus = status;
      }
      change->bTray = notify;
      if (contact->strNickname.IsEmpty()) contact->strNickname = ShortAccount(account);
      // The open conversation learns that the peer is online.
      if (contact->nRights & kFriendRightShown) change->nRefreshMode = 1;
      if (notify) {
        GreetContact(*this, *contact, greetByMessage != 0);
        if (previousFace != murmelo::kCustomFaceNumber && face == murmelo::kCustomFaceNumber)
          SetContactFace(index, face, userId);
        if (statusText && statusText[0]) PostPresenceText(*this, *GetUser(index), statusText);
      }
    }
  }
  ShowPresence(*this, std::move(change));
}

void CKivCtrlView::OnUserOffline(const CString& userId, int, const CString& text) {
  auto change = std::make_unique<PresenceChange>();
  {
    CQQDisplayLock lock;
    const int index = FindUserIndex(userId, 1);
    const std::vector<int> rows = HitRows(*this);
    const FRIEND_INFO* contact = GetUser(index);
    if (lock.Session() != this || !contact) return;
    if (contact->nStatus != kFriendOffline) {
      if (!text.IsEmpty()) PostPresenceText(*this, *contact, text);
      if (CZylQorQQResource::GetResource()) {
        change->strUserID = userId;
        change->nFace = contact->nFace;
        change->strNotice = contact->strNickname + GetLngText(kLngWords, 0, "下线了");
        change->pszSystemMessage = murmelo::kMsgFriendOffline;
        if (contact->dwOptions & kFriendOptionOfflineSound) change->strSound = contact->strOfflineSound;
        change->bTray = true;
        change->bTellContactsView = true;
        change->strAccount = contact->strAccount;
        // The open conversation learns that the peer went offline.
        change->nRefreshMode = 2;
        CZylDataChannelCtrl::SetDebugInfo(change->strNotice);
      }
    }
    for (int row : rows) {
      FRIEND_INFO& each = *GetUser(row);
      each.nStatus = kFriendOffline;
      each.strNetAddress.Empty();
      each.nDirectLink = 0;
    }
  }
  ShowPresence(*this, std::move(change));
}

LRESULT CKivCtrlView::OnPresenceShown(WPARAM, LPARAM lParam) {
  const std::unique_ptr<PresenceChange> change(reinterpret_cast<PresenceChange*>(lParam));
  if (change) ApplyPresenceChange(*this, *change);
  return 1;
}

void CKivCtrlView::OnOnlineUserAnswer(CResponse* answer) {
  CQQDisplayLock lock;
  CQorNode* online = nullptr;
  CQorNode* body = answer ? answer->GetAnswer() : nullptr;
  // An offline user has no online details: nothing changes.
  if (!body || !body->SelectSingleNode("OnlineUser", &online)) return;
  const CString userId = online->GetValue("Id");
  const CString netAddress = online->GetValue("DN");
  if (userId.IsEmpty() || userId == m_myInfo.strUserID || netAddress.IsEmpty()) return;
  const int index = FindUserIndex(userId, 1);
  const int status = GetUserInfoStatus(netAddress, online->GetValue("LoginStatus"));
  for (int row : HitRows(*this)) {
    GetUser(row)->strNetAddress = netAddress;
    GetUser(row)->nStatus = status;
  }
  if (const FRIEND_INFO* contact = GetUser(index)) RefreshUser(win::FieldText(contact->szUserID).c_str(), 1);
}

// ---- A group's users arrived ----------------------------------------------------------------------------

LRESULT CKivCtrlView::OnGroupUsersArrived(WPARAM wParam, LPARAM) {
  CQQDisplayLock lock;
  CBaseTreeView* tree = murmelo::panel::UserTreeOf(*this);
  // Group 0 is the root, never filled here.
  const GROUP_INFO* group = wParam > 0 && wParam < static_cast<WPARAM>(m_groups.GetCount())
                                ? m_groups.GetAt(static_cast<int>(wParam))
                                : nullptr;
  const auto groupItem = static_cast<HTREEITEM>(group ? group->hItem : nullptr);
  // A node is filled once; a hidden group has none.
  if (!tree || !groupItem || tree->GetChildItem(groupItem)) return 1;
  const murmelo::panel::UserNotes notes(m_strConfigFile);
  for (int row = 0; row < m_contacts.GetCount(); ++row)
    if (GetUser(row)->nGroup == static_cast<int>(wParam)) ShowArrivedUser(*this, *tree, groupItem, row, notes);
  tree->PostMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(groupItem));
  tree->Expand(groupItem, TVE_EXPAND);
  return 1;
}
