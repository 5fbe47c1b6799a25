#include "conversation/SendOverDlg.h"

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/dialog.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kStatusText[] = "正在发送下线消息中";

win::DialogTemplate SendOverTemplate() {
  return {.caption = "正在发送下线消息，请稍候",
          .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
          .cx = 160,
          .cy = 36,
          .items = {win::dlg::LText("正在发送下线消息中......", CSendOverDlg::kStatusId, 10, 14, 140, 10)}};
}

void RegisterTemplateOnce() {
  static const bool registered = [] {
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), CSendOverDlg::kTemplateId, SendOverTemplate());
    return true;
  }();
  (void)registered;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSendOverDlg, CZylDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CSendOverDlg::CSendOverDlg(CKivNet_Send& session) : CZylDialog(kTemplateId), m_session(session) {
  RegisterTemplateOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CSendOverDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  m_nTicks = 0;
  m_nDots = 0;
  SetTimer(kTickTimerId, kTickMs);
  return result;
}

void CSendOverDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTickTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  if (!m_session.CheckSendIng() || m_nTicks >= kMaxSendingTicks) {
    KillTimer(kTickTimerId);
    EndDialog(IDOK);
    return;
  }
  m_session.fetchSendPacketList();
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, GetLngText(kLngDialogs, 0, kStatusText) + CString('.', m_nDots));
  ++m_nTicks;
}
