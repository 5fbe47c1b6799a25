// The panel's own presence and logins: showing and telling the own status, the outer-system login, opening a
// contact's conversation, the user requests of other windows, and the failure notices of the panel's queued
// requests.
#include <climits>
#include <initializer_list>
#include <memory>

#include "core/SystemMessages.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "panel/ZylWndQorQQStatus.h"
#include "queue/RequestQueue.h"
#include "session/DisplayLock.h"
#include "ticklon/ZuZavuNode.h"
#include "win/menu.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::panel::kLngPrompts;
using murmelo::panel::ModuleResourceScope;

namespace {

// The words the server knows the own status by, by status value.
constexpr const char* kStatusWords[] = {"Online", "Offline", "Left", "Hidden"};

// The application id the outer-system login sends is read into this many bytes, of which at most 62 hold it.
constexpr int kAppIdBufferSize = 64;

}  // namespace

// ---- Own status ----------------------------------------------------------------------------------------------

void CKivCtrlView::ApplyStatus(int tellServer) {
  const ModuleResourceScope resources;
  KillTimer(kTimerStatusBlink);
  const int status = m_myInfo.nStatus;
  if (status < 0 || status >= static_cast<int>(m_hStatusIcons.size())) return;
  CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  if (resource && resource->m_pStatusWnd && m_hStatusIcons[static_cast<std::size_t>(status)])
    resource->m_pStatusWnd->SetIcon(m_hStatusIcons[static_cast<std::size_t>(status)]);
  if (!tellServer || m_myInfo.strNetAddress.IsEmpty()) return;
  QueueQuietRequest("ModLoginStatus",
                    {{"User/UserID", m_myInfo.strUserID}, {"User/LoginStatus", kStatusWords[status]}}, 0,
                    "向服务器发送改变状态失败：", "提示");
}

void CKivCtrlView::OnGoOnline() {
  if (m_myInfo.nStatus == kFriendOnline || m_myInfo.strAccount.IsEmpty()) return;
  m_myInfo.nStatus = kFriendOnline;
  m_nStatusCursor = 0;
  SetTimer(kTimerStatusNotices, kStatusNoticesMs);
  ApplyStatus(1);
}

LRESULT CKivCtrlView::OnAppLogin(WPARAM, LPARAM lParam) {
  char appId[kAppIdBufferSize] = {};
  CZylAppStudioView::GetApplicationString(kApplicationStringAppId, appId, kAppIdBufferSize - 1);
  QueueQuietRequest("AppSystem!Login", {{"AppSystem/AppID", appId}}, static_cast<DWORD_PTR>(lParam),
                    "获取外围信息失败：", "Kiv提示");
  return 1;
}

void CKivCtrlView::QueueQuietRequest(LPCSTR operation, std::initializer_list<RequestEntry> entries,
                                     DWORD_PTR context, LPCSTR errorPrefix, LPCSTR boxTitle) {
  auto record = std::make_unique<CZuZavuNode>();
  record->SetName(operation);
  for (const RequestEntry& entry : entries) record->AddMultiLevelNode(entry.path, entry.value);
  record->SetRoute(m_strRoute);
  record->m_nMode = 0;
  record->m_hReplyWnd = m_hWnd;
  record->m_dwContext = context;
  record->SetErrorPrefix(GetLngText(kLngPrompts, 0, errorPrefix));
  record->SetBoxTitle(GetLngText(kLngPrompts, 0, boxTitle));
  record->m_bNotice = FALSE;
  QueueRequest(record.release());
}

// ---- Notices of queued requests --------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnRequestFailed(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
  if (wParam == 0 && record && record->m_bNotice) AddNotice(RequestFailureText(*record));
  return 1;
}

// ---- Opening contacts ------------------------------------------------------------------------------------------

void CKivCtrlView::ActivateUser(int index) {
  if (index < 0) return;
  if (index < kFirstOtherEntry)
    OpenContact(index);
  else
    m_nCurUser = index;
}

void CKivCtrlView::OpenContact(int row) {
  CQQDisplayLock lock;
  const FRIEND_INFO* contact = GetUser(row);
  if (lock.Session() != this || !contact || !CZylQorQQResource::GetResource()) return;
  m_nCurUser = row;
  const CString userId(win::FieldText(contact->szUserID));
  // A conversation message of the user that waits is opened instead.
  if (murmelo::OpenWaitingConversation(userId)) return;
  // The host's handler may have changed the table.
  contact = GetUser(row);
  if (!contact) return;
  if (!m_bNoServer && !m_myInfo.strNetAddress.IsEmpty() && contact->strNetAddress.IsEmpty())
    QueueQuietRequest("OnlineUser!Get", {{"OnlineUser/OnlineUserID", userId}}, 0, "获取用户详细信息失败：",
                      "提示");
  PostMessage(kMsgOpenCurrentUser);
}

void CKivCtrlView::OpenPendingContact() {
  CQQDisplayLock lock;
  CString userId;
  m_lstWaiting.Lock();
  const auto* first = static_cast<const QQMsg*>(m_lstWaiting.GetHead());
  if (first) userId = first->strUserID;
  m_lstWaiting.Unlock();
  if (!first) {
    CZylDataChannelCtrl::ActiveZylView(kViewId);
    return;
  }
  const int row = FindUserIndex(userId, 0);
  if (row >= 0) OpenContact(row);
}

LRESULT CKivCtrlView::OnStatusClick(WPARAM wParam, LPARAM) {
  if (wParam == kClickStatusMenu) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The status window sits low on the screen: the menu opens upwards from the cursor.
    ShowStatusMenu(TPM_BOTTOMALIGN, cursor);
  } else if (wParam == kClickRestore) {
    OpenPendingContact();
  }
  return 1;
}

// ---- Requests of other windows ---------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnUserRequest(WPARAM wParam, LPARAM lParam) {
  // Nobody else frees the sender's text, whatever it asked for.
  const std::unique_ptr<char[]> userId(reinterpret_cast<char*>(lParam));
  if (!userId) return 1;
  if (wParam == kUserRequestDetails)
    QueueUserQuery(1, m_hWnd, 1, "User!Get", userId.get(), "用户信息获取失败", "Kiv提示");
  else if (wParam == kUserRequestAddFriend)
    AddFriend(userId.get());
  return 1;
}

LRESULT CKivCtrlView::OnSetContactFace(WPARAM wParam, LPARAM lParam) {
  if (wParam > INT_MAX) return 1;
  CQQDisplayLock lock;
  if (FRIEND_INFO* row = GetUser(static_cast<int>(wParam))) row->nFace = static_cast<int>(lParam);
  return 1;
}
