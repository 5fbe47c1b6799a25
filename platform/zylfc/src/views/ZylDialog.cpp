/*
 * Replaces the caption and the child controls' texts with what GetLngText gives for the language
 * group and the dialog or control id, before the base class initialises the dialog; group 0 leaves
 * the texts alone.
 */
#include "zylfc/ZylDialog.h"

#include "zylfclng/ZylFCLng.h"

IMPLEMENT_DYNAMIC(CZylDialog, CDialog)

void CZylDialog::RegisterLanguageKeyID(int group, UINT dialogId, int) {
  m_nLngGroup = group;
  m_nLngDialogId = dialogId;
}

BOOL CZylDialog::OnInitDialog() {
  if (m_nLngGroup) TranslateTexts();
  return CDialog::OnInitDialog();
}

void CZylDialog::TranslateTexts() {
  char text[512];
  GetWindowText(text, sizeof text);
  SetWindowText(GetLngText(m_nLngGroup, m_nLngDialogId, text));
  for (CWnd* control = GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT)) {
    const int id = control->GetDlgCtrlID();
    // Without a usable id, such as -1 or 0xFFFF, there is no key to look the text up by.
    if (id <= 0 || id == 0xFFFF) continue;
    control->GetWindowText(text, sizeof text);
    if (text[0]) control->SetWindowText(GetLngText(m_nLngGroup, static_cast<UINT>(id), text));
  }
}
