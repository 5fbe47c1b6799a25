/*
 * Lets the user pick a search field, type a keyword and choose prefix matching, and keeps the
 * three values for the caller to read after IDOK. The position in the combo box is also the index
 * into kUserSearchFields, so the template, the label and the stored field all depend on that
 * table's order. A change of field updates the label and the prefix box, and OK ends the dialog
 * only when the keyword passes its checks.
 */
#include "users/FindUserDlg.h"

#include "core/WorkroomRequest.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"

BEGIN_MESSAGE_MAP(CFindUserDlg, CZylDialog)
ON_CBN_SELCHANGE(CFindUserDlg::kFieldId, &CFindUserDlg::OnFieldChanged)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kEmptyKeywordText[] = "请输入需要查询的关键字！";
constexpr char kControlCharacterText[] = "查询关键字中不能包含控制字符！";

win::DialogTemplate FindUserTemplate() {
  using namespace win::dlg;
  std::vector<std::string> fields;
  // The entries go in table order, and the combo box must stay without CBS_SORT, or position and
  // table index would no longer match.
  for (const UserSearchField& field : kUserSearchFields) fields.emplace_back(field.item);
  return {.caption = "查找用户",
          .style = kDialogStyle,
          .cx = 220,
          .cy = 92,
          .items = {LText("查找方式：", kLabelId, 7, 9, 50, 8),
                    ComboBox(CFindUserDlg::kFieldId, 60, 7, 150, 100, CBS_DROPDOWNLIST | WS_VSCROLL, fields),
                    LText("用户名：", CFindUserDlg::kKeywordLabelId, 7, 27, 50, 8),
                    EditText(CFindUserDlg::kKeywordId, 60, 25, 150, 12, ES_AUTOHSCROLL),
                    AutoCheckBox("模糊查询（查询以所查关键字开始的）", CFindUserDlg::kPrefixId, 60, 43, 150, 10),
                    DefPushButton("确定", IDOK, 100, 70, 50, 14),
                    PushButton("取消", IDCANCEL, 160, 70, 50, 14)}};
}

}  // namespace

CFindUserDlg::CFindUserDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {}

void CFindUserDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, FindUserTemplate());
}

void CFindUserDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_CBIndex(pDX, kFieldId, m_nField);
  DDX_Text(pDX, kKeywordId, m_strKeyword);
  DDX_Check(pDX, kPrefixId, m_bPrefix);
}

BOOL CFindUserDlg::OnInitDialog() {
  m_nField = 0;
  const BOOL result = CZylDialog::OnInitDialog();
  // Selecting an entry from code sends no CBN_SELCHANGE, so the label and the prefix box are
  // brought in line here, after the base call.
  OnFieldChanged();
  return result;
}

void CFindUserDlg::OnFieldChanged() {
  const int field = static_cast<int>(SendDlgItemMessage(kFieldId, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected, and that must not index the table.
  if (field < 0 || field >= static_cast<int>(std::size(kUserSearchFields))) return;
  SetDlgItemText(kKeywordLabelId, CString(kUserSearchFields[field].item) + "：");
  CWnd* prefix = GetDlgItem(kPrefixId);
  if (!prefix) return;
  // The box is cleared as well as disabled; going back to another field enables it but doesn't
  // restore the tick.
  if (field == kUserIdField) CheckDlgButton(kPrefixId, BST_UNCHECKED);
  prefix->EnableWindow(field != kUserIdField);
}

void CFindUserDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_strKeyword.Trim();
  // Tested after trimming, so a keyword made of blanks counts as empty.
  const char* refusal = m_strKeyword.IsEmpty()                 ? kEmptyKeywordText
                        : HasControlCharacter(m_strKeyword) ? kControlCharacterText
                                                             : nullptr;
  if (refusal) {
    RefuseEntry(*this, refusal, kKeywordId);
    return;
  }
  if (m_nField == kUserIdField) m_bPrefix = FALSE;
  EndDialog(IDOK);
}
