/*
 * Sends a request through the data channel and blocks until it is done, turning both kinds of
 * failure, of the sending and of the answer, into one reason text. The notice for that text is a
 * separate call, so a caller may also fail silently.
 */
#include "queue/SyncRequest.h"

#include "core/TextGroups.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngWords;

bool SendWaitRequest(CClntRequest& request, CString& reason) {
  request.m_nMode = CClntRequest::kWaitMode;
  char buffer[kReasonBufferSize] = {};
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request), 0, buffer,
                                                           kReasonBufferSize, nullptr);
  if (result < 0) {
    reason = buffer;
    return false;
  }
  const CResponse* answer = request.GetResponse();
  // A non-negative result does not mean the server agreed, so the answer's own verdict is checked
  // too. No answer at all counts as success.
  if (answer && !answer->IsSucceeded()) {
    reason = answer->m_szError;
    return false;
  }
  reason.Empty();
  return true;
}

void ShowRequestFailure(LPCSTR failureText, const CString& reason) {
  CString text;
  text.Format("%s：\n%s！", failureText ? failureText : "",
              reason.IsEmpty() ? GetLngText(kLngWords, 0, "Kiv提示").GetString() : reason.GetString());
  CZylDataChannelCtrl::ShowSystemMessageInfo(text);
}
