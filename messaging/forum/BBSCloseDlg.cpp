#include "forum/BBSCloseDlg.h"

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "win/dialog.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kCaption[] = "正在注销论坛，请稍候";
constexpr char kOpeningStatus[] = "正在注销论坛中......";
constexpr char kTickStatus[] = "正在注销论坛中";

CString Text(LPCSTR text) { return GetLngText(kLngDialogs, 0, text); }

win::DialogTemplate CloseTemplate() {
  return {.caption = kCaption,
          .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
          .cx = 160,
          .cy = 36,
          .items = {win::dlg::LText(kOpeningStatus, CBBSCloseDlg::kStatusId, 10, 14, 140, 10)}};
}

void RegisterTemplateOnce() {
  static const bool registered = [] {
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), CBBSCloseDlg::kTemplateId, CloseTemplate());
    return true;
  }();
  (void)registered;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBBSCloseDlg, CZylDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CBBSCloseDlg::CBBSCloseDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  RegisterTemplateOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CBBSCloseDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  SetWindowText(Text(kCaption));
  SetDlgItemText(kStatusId, Text(kOpeningStatus));
  m_strStatus = Text(kTickStatus);
  m_nTicks = 0;
  SetTimer(kTickTimerId, kTickMs);
  return TRUE;
}

bool CBBSCloseDlg::IsForumClosed() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource && resource->m_nBbsLoggedOut != 0;
}

void CBBSCloseDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTickTimerId) {
    CZylDialog::OnTimer(nIDEvent);
    return;
  }
  if (IsForumClosed() || m_nTicks > kMaxTicks) {
    KillTimer(kTickTimerId);
    EndDialog(IDOK);
    return;
  }
  ShowNextDots();
  ++m_nTicks;
}

void CBBSCloseDlg::ShowNextDots() {
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, m_strStatus + CString('.', m_nDots));
}
