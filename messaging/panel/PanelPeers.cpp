// Peer requests and messages, the offline-message notice, head-command events and the module jobs after
// login.  (Incoming messages on the user-interface thread: PeerMessages.cpp; the panel's head commands:
// PeerCommands.cpp.)
#include <memory>

#include "core/MessageClock.h"
#include "core/ModuleAttachment.h"
#include "core/NeighbourModules.h"
#include "core/ResourceIds.h"
#include "core/SystemMessages.h"
#include "core/TextGroups.h"
#include "panel/KivCtrlView.h"
#include "panel/PeerSupport.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/LinkManView.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kInformationModule;
using murmelo::kLngWords;
using murmelo::kMailJobMailboxState;
using murmelo::kMailModule;
using murmelo::kMailShowNewMail;
using murmelo::kMarqueeModule;
using murmelo::kStartOfflineFetch;
using murmelo::Now;
using namespace murmelo::peers;

namespace {

// The group of a service person who left an offline message.
constexpr char kServiceGroup[] = "服务人员";

// The row of a friend request's sender to accept it by, or -1.  A row outside the groups (a negative
// group) does not count; another row of the user does.
int FriendRequestRow(CKivNetSession& session, LPCSTR userId) {
  const int first = session.FindUserIndex(userId, 0);
  const FRIEND_INFO* row = session.GetUser(first);
  if (!row || row->nGroup >= 0) return first;
  const int other = session.FindUserIndex(userId, 1);
  return other == first ? -1 : other;
}

// Raises "请求加入": the user decides, and the host hands the request back to the resource object.
void AskAboutFriendRequest(CKivNetSession& session, LPCSTR netAddress, LPCSTR userId, LPCSTR account) {
  auto request = std::make_unique<QQMsg>();
  request->nTime = Now();
  request->strNetAddress = netAddress;
  request->strAccount = account;
  request->strUserID = userId;
  const CString text =
      CZylQorQQBaseFunction::Remove_StrServer(account) + GetLngText(kLngWords, 0, "向您请求加为好友");
  if (CZylResource::SetSystemMessage(murmelo::kMsgJoinRequest, session.UserMessageNumber(userId), text,
                                     murmelo::ModuleIcon(murmelo::kIconFriendRequest),
                                     reinterpret_cast<WPARAM>(request.get()), 0, 1, ""))
    request.release();
}

}  // namespace

// ---- Peer requests and messages ------------------------------------------------------------------------------

void CKivCtrlView::OnFriendRequest(LPCSTR netAddress, LPCSTR userId, LPCSTR account) {
  if (!netAddress || !userId || !account) return;
  CQQDisplayLock lock;
  if (lock.Session() != this) return;
  FRIEND_INFO* row = GetUser(FriendRequestRow(*this, userId));
  // A blocked or deleted contact is asked about like a stranger, never taken back silently.
  if (!row || (row->dwOptions & kFriendOptionBlocked) || row->nDeleted == 1) {
    AskAboutFriendRequest(*this, netAddress, userId, account);
    return;
  }
  const bool addressWasUnknown = row->strNetAddress.IsEmpty();
  row->nStatus = *netAddress ? kFriendOnline : kFriendOffline;
  row->strNetAddress = netAddress;
  row->strAccount = account;
  const CString rowUserId(win::FieldText(row->szUserID));
  if (addressWasUnknown) RefreshUser(rowUserId, 1);
  QQMsg accepted;
  accepted.nType = kMessageFriendAccepted;
  accepted.strNetAddress = netAddress;
  accepted.strAccount = account;
  accepted.strMessage = "ok";
  accepted.strUserID = rowUserId;
  SendQQMsg(accepted, 1);
}

void CKivCtrlView::OnMessage(QQMsg* message, int extra) {
  if (!message || message->strNetAddress.IsEmpty()) return;
  // An acceptance counts only from a user the own user asked.
  if (message->nType == kMessageFriendAccepted && !TakeFriendRequest(message->strUserID)) return;
  auto copy = std::make_unique<QQMsg>(*message);
  if (PostMessage(kMsgIncomingMessage, reinterpret_cast<WPARAM>(copy.get()), extra)) copy.release();
}

LRESULT CKivCtrlView::OnOfflineMessageNotice(WPARAM wParam, LPARAM) {
  const std::unique_ptr<char[]> userId(reinterpret_cast<char*>(wParam));
  if (!userId) return 0;
  CQQDisplayLock lock;
  const int before = m_contacts.GetCount();
  // A user who was a contact already is told of no offline message here.
  if (AddContact(userId.get(), kServiceGroup) != 1) return 0;
  const FRIEND_INFO* row = GetUser(before);
  if (!row) return 0;
  const CString id(win::FieldText(row->szUserID));
  AnnounceOfflineMessages(*row, FindUserIndex(id, 0), MessageFrom(*row, kMessagePlain, ""), "");
  return 0;
}

// ---- Head-command events -----------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnHeadCmdEvent(WPARAM wParam, LPARAM lParam) {
  if (!wParam) return 1;
  if (lParam == kFileEventPeerGone) {
    const std::unique_ptr<char[]> netAddress(reinterpret_cast<char*>(wParam));
    CQQDisplayLock lock;
    if (const FRIEND_INFO* row = FindUserByAddress(netAddress.get()))
      OnUserOffline(CString(win::FieldText(row->szUserID)), 1, "");
    return 1;
  }
  const std::unique_ptr<FILE_EVENT> event(reinterpret_cast<FILE_EVENT*>(wParam));
  if (lParam != kFileEventHeadCmd)
    DispatchFileEvent(static_cast<int>(lParam), event.get());
  else if (event->pData && event->nLength > 0)
    OnHeadCmd(0, event->strPeerAddress, event->pData, static_cast<UINT>(event->nLength));
  return 1;
}

// ---- Module jobs -----------------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnModuleJob(WPARAM wParam, LPARAM) {
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (!resource) return 1;
  switch (wParam) {
    case kJobClearOpRight:
      m_myInfo.nOpRight = 0;
      break;
    case kJobFindViews:
      resource->SearchAllView();
      resource->GetBbsDisplay(0);
      GetResourceData(kMailModule, kMailShowNewMail, kMailJobMailboxState, 0, nullptr, 0, nullptr);
      break;
    case kJobUserTree:
      LoadCustomFaces();
      RebuildUserTree();
      break;
    case kJobSendMyInfo:
      if (m_pUserList) m_pUserList->SendMyInfoToContacts();
      break;
    case kJobOfflineFetches:
      GetResourceData(kMarqueeModule, kStartOfflineFetch, 0, 0, nullptr, 0, nullptr);
      if (m_nOptionBits & kOptionOfflineRecords) QueryOfflineRecords();
      // The information module is called directly, not through the channel.
      if (CZylResource* information = GetResourceClass(kInformationModule))
        information->ResourceData(kStartOfflineFetch, 0, 0, nullptr, 0, nullptr);
      break;
    default:
      break;
  }
  return 1;
}
