/*
 * Builds the folder-name form in code and checks the typed name before the form may close. OnOK
 * pulls the text into m_strName through DoDataExchange, then asks the store and the tree's table
 * of system folders. Each refusal returns early, so EndDialog is reached only by a name that
 * passed every check.
 */
#include "folders/MailGroupInfoDlg.h"

#include <algorithm>
#include <iterator>

#include "folders/ZylMailTreeWnd.h"
#include "store/MailDatabase.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"

namespace {

constexpr int kLabelId = -1;
constexpr char kEmptyNameText[] = "文件夹名称不能为空！";
constexpr char kNameInUseText[] = "和已有文件夹名称重名！";
constexpr char kSystemNameText[] = "和系统文件夹重名！";

win::DialogTemplate GroupInfoTemplate() {
  return {.caption = CMailGroupInfoDlg::kNewFolderTitle,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 186,
          .cy = 49,
          // The name first: the form opens with the focus in it.
          .items = {win::dlg::LText("文件夹：", kLabelId, 7, 10, 40, 8),
                    win::dlg::EditText(CMailGroupInfoDlg::kNameEditId, 50, 8, 129, 12, ES_AUTOHSCROLL),
                    win::dlg::DefPushButton("确定", IDOK, 70, 30, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 129, 30, 50, 14)}};
}

bool IsSystemFolderName(const CString& name) {
  return std::any_of(std::begin(CZylMailTreeWnd::kSystemFolders), std::end(CZylMailTreeWnd::kSystemFolders),
                     [&name](const char* system) { return name == system; });
}

}  // namespace

void CMailGroupInfoDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, GroupInfoTemplate());
}

CMailGroupInfoDlg::CMailGroupInfoDlg(MailDatabase* store, CWnd* owner)
    : CZylDialog(kTemplateId, owner), m_pStore(store) {}

BOOL CMailGroupInfoDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  // The template carries the new-folder caption, so a caller that renames a folder gets its own
  // title only through this call.
  SetWindowText(m_strTitle);
  return TRUE;
}

void CMailGroupInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNameEditId, m_strName);
  // The limit is checked on the text the line above has just exchanged, so this pair keeps its
  // order.
  DDV_MaxChars(pDX, m_strName, kNameLimit);
}

void CMailGroupInfoDlg::OnOK() {
  // UpdateData fails when the name is longer than kNameLimit, and the form stays open.
  if (!UpdateData(TRUE)) return;
  if (m_strName.IsEmpty()) {
    AfxMessageBox(kEmptyNameText);
    return;
  }
  if (!m_pStore) return;
  if (m_pStore->GroupNameExists(m_strName)) {
    AfxMessageBox(kNameInUseText);
    return;
  }
  if (IsSystemFolderName(m_strName)) {
    AfxMessageBox(kSystemNameText);
    return;
  }
  EndDialog(IDOK);
}
