/*
 * Carries out one server call at a time and supplies the message boxes that report it. A caller
 * fills Body, calls Send, then reads Answer on success or Error on failure. Send sorts failures
 * into three stages: preparing the request, the call itself, and the server's reply. An error text
 * may be empty; ShowWarning replaces it with the unknown-error text.
 */
#include "core/WorkroomRequest.h"

#include "core/WorkroomRecord.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"

namespace atelion {
namespace {

constexpr char kBodyName[] = "Business";
constexpr int kReasonBufferSize = 256;

}  // namespace

CString RouteOf(const CString& id) {
  const std::string_view route = win::FirstGbkChars(std::string_view(id.GetString(), id.GetLength()), kRouteLength);
  return CString(route.data(), static_cast<int>(route.size()));
}

CString ReasonOrUnknown(const CString& reason) { return reason.IsEmpty() ? CString(kUnknownError) : reason; }

WorkroomRequest::WorkroomRequest(LPCSTR operation) : m_operation(operation), m_body(kBodyName) {}

bool WorkroomRequest::Send(const CString& routeId) {
  // Each Send starts a fresh request and drops the former one with its response, so a pointer from
  // Answer must not be kept across a Send.
  m_request = std::make_unique<CClntRequest>();
  m_error.Empty();
  if (!m_request->SetOperation(m_operation) || !m_request->SetRoute(RouteOf(routeId))) {
    m_error = kUnknownError;
    return false;
  }
  // The request points at this object's own body. m_body is declared before m_request and so is
  // destroyed after it.
  m_request->m_pBody = &m_body;
  m_request->m_nMode = CClntRequest::kWaitMode;
  // Zeroed so that the reason reads as empty when the call writes none.
  char reason[kReasonBufferSize] = {};
  DWORD status = 0;
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(m_request.get()),
                                                           reinterpret_cast<LPARAM>(&status), reason, sizeof reason, nullptr);
  const CResponse* response = m_request->GetResponse();
  // A call that returned normally still counts as failed when the status is non-zero or no
  // response came back.
  if (result < 0 || status != 0 || !response) {
    m_error = reason;
    return false;
  }
  if (!response->IsSucceeded()) {
    m_error = response->m_szError;
    return false;
  }
  return true;
}

CQorNode* WorkroomRequest::Answer() const {
  const CResponse* response = m_request ? m_request->GetResponse() : nullptr;
  return response && response->IsSucceeded() ? response->GetAnswer() : nullptr;
}

WaitCursor::WaitCursor() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
WaitCursor::~WaitCursor() { ::SetCursor(m_previous); }

int ShowMessage(LPCSTR format, const CString& text, LPCSTR caption, UINT type) {
  CString message;
  // The format must hold exactly one %s, since one text is passed.
  message.Format(format, text.GetString());
  return ::MessageBoxA(nullptr, message, caption, type);
}

int ShowWarning(LPCSTR format, const CString& reason) {
  return ShowMessage(format, ReasonOrUnknown(reason), kPromptCaption, MB_OK | MB_ICONWARNING);
}

void RefuseEntry(CDialog& dialog, LPCSTR text, int control) {
  ::MessageBoxA(dialog.GetSafeHwnd(), text, kPromptCaption, MB_OK | MB_ICONWARNING);
  dialog.GotoDlgCtrl(dialog.GetDlgItem(control));
}

}  // namespace atelion
