/*
 * Ties the peer's history page to its chat window and to the main panel's request queue. SetPeer
 * stores the peer's id, hands it to the HTML view and, for a contact, raises
 * kMsgShowRecentHistory. A failed "QryFileList" raises the same message, which OnShowRecentHistory
 * passes on to the chat's view pane. LoadFirstPage names no peer, so SetPeer has to run first.
 */
#include "history/WndHistory.h"

#include <memory>

#include "conversation/ChatView.h"
#include "conversation/WndViewMsg.h"
#include "core/ZylQorQQResource.h"
#include "panel/KivCtrlView.h"
#include "queue/RequestQueue.h"
#include "session/DisplayLock.h"
#include "ticklon/ZuZavuNode.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylQorClient.h"

namespace {

// The failed request after which the received pane shows the stored messages instead.
constexpr char kFileListRequest[] = "QryFileList";

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndHistory, CZylHistoryPageWnd)

BEGIN_MESSAGE_MAP(CZylWndHistory, CZylHistoryPageWnd)
ON_MESSAGE(WM_QOR_RESPONSE, &CZylWndHistory::OnServerAnswer)
ON_MESSAGE(kMsgRequestNotify, &CZylWndHistory::OnRequestFailed)
ON_MESSAGE(CZylWndHistory::kMsgShowRecentHistory, &CZylWndHistory::OnShowRecentHistory)
END_MESSAGE_MAP()

void CZylWndHistory::SetPeer(LPCSTR userId) {
  // Declared outside the block so that SendMessage, which runs its handler before returning, is
  // called after this lock is released.
  bool isContact = false;
  {
    CQQDisplayLock lock;
    m_strPeer = userId ? userId : "";
    if (CTSHtmlViewCtrl* view = GetHtmlView()) view->SetContact(m_strPeer);
    isContact = lock.Session() && lock.Session()->FindUser(m_strPeer, 0);
  }
  if (isContact && GetSafeHwnd()) SendMessage(kMsgShowRecentHistory);
}

void CZylWndHistory::LoadFirstPage() {
  CTSHtmlViewCtrl* view = GetHtmlView();
  if (view && !view->ShowHistoryPage(CTSHtmlViewCtrl::kFirstPage)) view->SetHtmlStr(NoHistoryText());
}

LRESULT CZylWndHistory::OnServerAnswer(WPARAM wParam, LPARAM) {
  // Posted before the null check, so even a null answer moves the queue on.
  if (CKivCtrlView* panel = MainPanel(); panel && panel->GetSafeHwnd()) panel->PostMessage(kMsgNextRequest);
  auto* answer = reinterpret_cast<CResponse*>(wParam);
  if (!answer) return 0;
  // Takes the answer only when its flag leaves deletion to the receiver; otherwise this stays null
  // and frees nothing. The result is read before the deletion.
  const std::unique_ptr<CResponse> owned(answer->m_dwFlags & CResponse::kDeletedByReceiver ? answer : nullptr);
  return answer->IsSucceeded() ? 1 : 0;
}

LRESULT CZylWndHistory::OnRequestFailed(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
  if (wParam != 0 || !record) return 1;
  if (win::FieldText(record->m_szName) == kFileListRequest) SendMessage(kMsgShowRecentHistory);
  if (CKivCtrlView* panel = MainPanel(); panel && record->m_bNotice) panel->AddNotice(RequestFailureText(*record));
  return 1;
}

LRESULT CZylWndHistory::OnShowRecentHistory(WPARAM, LPARAM) {
  if (auto* chat = dynamic_cast<CZylChatView*>(GetParentView()); chat && chat->GetViewPane().GetSafeHwnd())
    chat->GetViewPane().PostMessage(CZylWndViewMsg::kMsgShowRecentHistory);
  return 1;
}
