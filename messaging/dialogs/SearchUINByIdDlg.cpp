/*
 * Asks for a user number or a name and, outside tree mode, resolves it through the session before
 * closing. OnOK reads the controls into the members, refuses empty input, then hands over to
 * LookUpInput, whose false keeps the dialog open. Tree mode skips the lookup, so m_strFoundID is
 * then left as it was.
 */
#include "dialogs/SearchUINByIdDlg.h"

#include "core/LeadingNumber.h"
#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "dialogs/SearchMainDlg.h"
#include "session/KivNetSession.h"
#include "win/button.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

win::DialogTemplate FindUserTemplate() {
  using namespace win::dlg;
  return {.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 200,
          .cy = 66,
          .items = {LText("", CSearchUINByIdDlg::kPromptId, 8, 8, 184, 10),
                    EditText(CSearchUINByIdDlg::kInputId, 8, 22, 184, 14, ES_AUTOHSCROLL),
                    AutoCheckBox("向下查找", CSearchUINByIdDlg::kSearchDownId, 8, 46, 70, 12),
                    DefPushButton("确定", IDOK, 86, 44, 50, 14), PushButton("取消", IDCANCEL, 142, 44, 50, 14)}};
}

// A user number: an input whose leading decimal value is not zero ("0012" and "123abc" are numbers, "0",
// "000" and "abc123" names).
bool IsUserNumber(const CString& input) { return murmelo::LeadingNumber(input) != 0; }

}  // namespace

CSearchUINByIdDlg::CSearchUINByIdDlg(CKivNetSession& session) : CZylDialog(kTemplateId), m_session(session) {
  murmelo::RegisterTemplateOnce<CSearchUINByIdDlg>(FindUserTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

INT_PTR CSearchUINByIdDlg::DoModal() { return DoModalUnderModule(*this); }

BOOL CSearchUINByIdDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  SetDlgItemText(kPromptId, m_strPrompt);
  GetDlgItem(kSearchDownId)->ShowWindow(m_bTreeMode ? SW_SHOW : SW_HIDE);
  return result;
}

void CSearchUINByIdDlg::OnOK() {
  GetDlgItemText(kInputId, m_strInput);
  // The box is hidden outside tree mode and nothing here checks it, so m_bSearchDown then comes
  // out FALSE.
  m_bSearchDown = IsDlgButtonChecked(kSearchDownId) ? TRUE : FALSE;
  if (m_strInput.IsEmpty()) {
    ShowSearchNotice("请输入查找的用户信息");
    return;
  }
  if (!m_bTreeMode && !LookUpInput()) return;
  EndDialog(IDOK);
}

// True means the dialog may close, not that a user was found: an unknown name gives true with
// m_strFoundID empty. "12345" reads as a number of length 5, not 12, so it gets the notice and
// false; "123abc" fails the same way.
bool CSearchUINByIdDlg::LookUpInput() {
  m_strFoundID.Empty();
  if (IsUserNumber(m_strInput)) {
    if (m_strInput.GetLength() != kUserIdLength) {
      ShowSearchNotice("您输入的用户ID长度有误");
      return false;
    }
    if (m_session.QueryUser(m_strInput, 0, 0)) m_strFoundID = m_strInput;
    return true;
  }
  m_session.CompleteAccount(m_strInput);
  if (m_session.QueryUser(m_strInput, 1, 0)) {
    // With no record at index 0 the ID stays empty.
    if (const FRIEND_INFO* found = m_session.m_foundUser.GetAt(0)) m_strFoundID = found->szUserID;
  }
  return true;
}
