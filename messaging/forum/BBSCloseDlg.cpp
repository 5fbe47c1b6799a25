/*
 * Waits for a flag by polling it from a window timer, so the dialog keeps handling messages
 * meanwhile. OnInitDialog translates the texts and starts the timer, and each tick then either
 * ends the dialog or shows the next dots. The end test comes first, so the closing tick draws
 * nothing.
 */
#include "forum/BBSCloseDlg.h"

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "core/ZylQorQQResource.h"
#include "win/dialog.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::DialogText;
using murmelo::kLngDialogs;

namespace {

constexpr char kForumCloseCaption[] = "正在注销论坛，请稍候";
constexpr char kOpeningStatus[] = "正在注销论坛中......";
constexpr char kTickStatus[] = "正在注销论坛中";

win::DialogTemplate CloseTemplate() {
  return {.caption = kForumCloseCaption,
          .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
          .cx = 160,
          .cy = 36,
          .items = {win::dlg::LText(kOpeningStatus, CBBSCloseDlg::kStatusId, 10, 14, 140, 10)}};
}

}  // namespace

BEGIN_MESSAGE_MAP(CBBSCloseDlg, CZylDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CBBSCloseDlg::CBBSCloseDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  murmelo::RegisterTemplateOnce<CBBSCloseDlg>(CloseTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CBBSCloseDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  SetWindowText(DialogText(kForumCloseCaption));
  SetDlgItemText(kStatusId, DialogText(kOpeningStatus));
  m_strStatus = DialogText(kTickStatus);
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
  // m_nTicks counts the ticks already shown: the values 0 to 20 each draw dots, and the next tick
  // finds 21 > 20 and ends the wait without the flag.
  if (IsForumClosed() || m_nTicks > kMaxTicks) {
    KillTimer(kTickTimerId);
    EndDialog(IDOK);
    return;
  }
  ShowNextDots();
  ++m_nTicks;
}

void CBBSCloseDlg::ShowNextDots() {
  // The count runs 1 to 6 and wraps: 0 gives 1, 5 gives 6, and 6 % 6 + 1 gives 1 again, so the
  // status has at least one dot.
  m_nDots = m_nDots % kMaxDots + 1;
  SetDlgItemText(kStatusId, m_strStatus + CString('.', m_nDots));
}
