/*
 * Passes the comment between its edit box and m_strAnswer, and shows the question once the base
 * class has initialised the dialog.
 */
#include "join/InputAnswerDlg.h"

#include "win/ddx.h"

CInputAnswerDlg::CInputAnswerDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

void CInputAnswerDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kAnswerId, m_strAnswer);
  // Must directly follow the DDX call for the control it checks.
  DDV_MaxChars(pDX, m_strAnswer, kAnswerLimit);
}

BOOL CInputAnswerDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  SetDlgItemText(kQuestionId, m_strQuestion);
  return result;
}
