// The login answer: the user's identity, the mail service's address registered with the relay, and the mail
// token of this login.
#include <optional>

#include "core/MailRelayRequests.h"
#include "core/MailSettings.h"
#include "core/PostwickResource.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "views/ZylMailInfoView.h"
#include "win/clock.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using postwick::kLngPrompts;
constexpr char kMailServiceType[] = "EmailSvr";
constexpr char kMailServicePath[] = "/EmailInfo.asmx";

// The "Reserved" address of the first service of the mail type; nothing when there is none.
std::optional<CString> MailServiceBase(CNodeList& services) {
  for (POSITION position = services.GetHeadPosition(); position;) {
    const CQorNode* service = services.GetNext(position);
    if (service->GetValue("ServiceType") == kMailServiceType) return service->GetValue("Reserved");
  }
  return std::nullopt;
}

// The reading view opens the store of the user now logged in and lists its inbox.
void OpenUserMailStore(CZylMailBaseWnd* frame) {
  if (frame && frame->m_pInfoView) frame->m_pInfoView->PostMessage(kMsgInitMailStore);
}

// The digest the mail service checks: today's local date "%d/%m/%Y", the user id and the service word.
CString TokenOfToday(const CString& userId) {
  SYSTEMTIME today{};
  GetLocalTime(&today);
  CString text;
  text.Format("%02d/%02d/%04d", today.wDay, today.wMonth, today.wYear);
  return CZylDataChannelCtrl::GetMD5(text + userId + postwick::MailTokenWord());
}

}  // namespace

void CPostwickResource::OnZylQorServerSet(CQorNode* answer, int) {
  if (!answer) return;
  m_strUserID = answer->GetValue("User/UserID");
  m_strUserAccount = CZylQorQQBaseFunction::Remove_StrServer(answer->GetValue("User/UserAccount"));
  OpenUserMailStore(GetMailFrame(0));

  CNodeList services;
  if (answer->SelectNodes("Services/Service", &services) == 0) {
    ShowSystemMessageInfo(GetLngText(kLngPrompts, 0, "无法找到用户节点"));
    return;
  }
  if (const std::optional<CString> base = MailServiceBase(services)) m_strMailServiceUrl = *base + kMailServicePath;
  postwick::SendRelayRequest(postwick::ServiceAddressRequest(m_strMailServiceUrl), nullptr, "");
  m_strToken = TokenOfToday(m_strUserID);
}

CString CPostwickResource::MailToken() {
  if (!m_strToken.IsEmpty()) m_strToken = TokenOfToday(m_strUserID);
  return m_strToken;
}
