/*
 * Asks for a category name or offers names to pick from, using one form whose edit field and combo
 * box lie on the same spot. Which of them shows is settled once, as the window opens, so the title
 * and the names have to be set before DoModal. OK reads both controls whichever was shown, and the
 * caller uses the result that fits its title.
 */
#include "dialogs/RecordDlg.h"

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "win/combobox.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

// The combo box and the edit field lie on one place; the form shows one of them.
constexpr int kFieldX = 50;
constexpr int kFieldY = 9;
constexpr int kFieldWidth = 129;

win::DialogTemplate RecordTemplate() {
  using Dlg = CRecordDlg;
  return {
      .caption = "添加分类：",
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
      .cx = 186,
      .cy = 55,
      .items = {win::dlg::DefPushButton("确定", IDOK, 70, 34, 50, 14),
                win::dlg::PushButton("取消", IDCANCEL, 129, 34, 50, 14),
                win::dlg::LText("分类名：", Dlg::kLabelId, 7, 11, 40, 8),
                win::dlg::ComboBox(Dlg::kNamesComboId, kFieldX, kFieldY, kFieldWidth, 80, CBS_DROPDOWN | WS_VSCROLL),
                win::dlg::EditText(Dlg::kNameEditId, kFieldX, kFieldY, kFieldWidth, 12, ES_AUTOHSCROLL)}};
}

void ShowControl(CWnd& dialog, int id, bool shown) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

CRecordDlg::CRecordDlg(CWnd* owner) : CZylDialog(kTemplateId, owner) {
  murmelo::RegisterTemplateOnce<CRecordDlg>(RecordTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CRecordDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  SetWindowText(m_strTitle);
  // The title is compared with the translated texts, so a caller has to pass it through the same
  // GetLngText lookup; an untranslated title would miss the name form in another language.
  const bool asksForName =
      m_strTitle == GetLngText(kLngDialogs, 0, "添加分类") || m_strTitle == GetLngText(kLngDialogs, 0, "修改分类");
  if (asksForName) {
    ShowControl(*this, kNameEditId, true);
    ShowControl(*this, kNamesComboId, false);
  } else if (!m_lstNames.empty()) {
    for (const CString& name : m_lstNames)
      SendDlgItemMessage(kNamesComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    SendDlgItemMessage(kNamesComboId, CB_SETCURSEL, 0);
    ShowControl(*this, kNameEditId, false);
    ShowControl(*this, kNamesComboId, true);
  }
  return result;
}

void CRecordDlg::OnOK() {
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, which becomes 0; the second name,
  // index 1, becomes 2.
  GetDlgItemText(kNameEditId, m_strName);
  // Only a name of the list counts; text typed into the combo box's field is not taken.
  m_nChosen = static_cast<int>(SendDlgItemMessage(kNamesComboId, CB_GETCURSEL)) + 1;
  EndDialog(IDOK);
}
