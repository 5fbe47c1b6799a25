#include "dialogs/SearchUINByIdDlg.h"

#include <algorithm>
#include <string_view>

#include "core/ModuleAttachment.h"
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

void RegisterTemplateOnce() {
  static const bool registered = [] {
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), CSearchUINByIdDlg::kTemplateId, FindUserTemplate());
    return true;
  }();
  (void)registered;
}

// A user number: all decimal digits with a value other than zero ("0012" is one, "0" and "000" are names).
bool IsUserNumber(std::string_view input) {
  return !input.empty() && std::ranges::all_of(input, [](char c) { return c >= '0' && c <= '9'; }) &&
         input.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

CSearchUINByIdDlg::CSearchUINByIdDlg(CKivNetSession& session) : CZylDialog(kTemplateId), m_session(session) {
  RegisterTemplateOnce();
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
  m_bSearchDown = IsDlgButtonChecked(kSearchDownId) ? TRUE : FALSE;
  if (m_strInput.IsEmpty()) {
    ShowSearchNotice("请输入查找的用户信息");
    return;
  }
  if (!m_bTreeMode && !LookUpInput()) return;
  EndDialog(IDOK);
}

bool CSearchUINByIdDlg::LookUpInput() {
  m_strFoundID.Empty();
  if (IsUserNumber(m_strInput.GetString())) {
    if (m_strInput.GetLength() != kUserIdLength) {
      ShowSearchNotice("您输入的用户ID长度有误");
      return false;
    }
    if (m_session.QueryUser(m_strInput, 0, 0)) m_strFoundID = m_strInput;
    return true;
  }
  m_session.CompleteAccount(m_strInput);
  if (m_session.QueryUser(m_strInput, 1, 0)) {
    if (const FRIEND_INFO* found = m_session.m_foundUser.GetAt(0)) m_strFoundID = found->szUserID;
  }
  return true;
}
