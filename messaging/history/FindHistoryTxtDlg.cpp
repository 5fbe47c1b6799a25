/*
 * Runs the keyword form from a template built in code: the constructor registers it before DoModal
 * can need it, and data exchange moves the keyword between the edit box and m_strKeyword. OK
 * copies the text first, tests it, and only then ends the dialog, so a caller that gets IDOK has a
 * keyword that isn't empty.
 */
#include "history/FindHistoryTxtDlg.h"

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/msgbox.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;

namespace {

win::DialogTemplate FindHistoryTemplate() {
  using Dlg = CFindHistoryTxtDlg;
  return {.caption = "搜索",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 220,
          .cy = 66,
          .items = {win::dlg::LText("搜索关键字：", Dlg::kKeywordLabelId, 7, 10, 50, 8),
                    win::dlg::EditText(Dlg::kKeywordEditId, 60, 8, 153, 12, ES_AUTOHSCROLL),
                    win::dlg::LText("提示：超文本搜索，注意格式匹配", Dlg::kNoteId, 7, 27, 206, 8),
                    win::dlg::DefPushButton("确定", IDOK, 104, 45, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 163, 45, 50, 14)}};
}

}  // namespace

CFindHistoryTxtDlg::CFindHistoryTxtDlg(CWnd* owner) : CZylDialog(kTemplateId, owner) {
  murmelo::RegisterTemplateOnce<CFindHistoryTxtDlg>(FindHistoryTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

void CFindHistoryTxtDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kKeywordEditId, m_strKeyword);
}

void CFindHistoryTxtDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Only zero length counts as empty, so a keyword of one space passes and is kept untrimmed.
  if (m_strKeyword.IsEmpty()) {
    ::MessageBoxA(GetSafeHwnd(), GetLngText(kLngDialogs, 0, "搜索内容不能为空"), GetLngText(kLngDialogs, 0, "提示"),
                  MB_OK);
    return;
  }
  EndDialog(IDOK);
}
