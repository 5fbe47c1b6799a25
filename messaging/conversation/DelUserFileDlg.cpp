#include "conversation/DelUserFileDlg.h"

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "win/datetime.h"
#include "win/ddx.h"
#include "win/dialog.h"

using murmelo::kLngDialogs;

namespace {

constexpr char kCaption[] = "清理个人文件";
constexpr DWORD kPickerStyle = WS_TABSTOP | WS_BORDER | DTS_SHOWNONE;

win::DialogTemplate DelUserFileTemplate() {
  using Dlg = CDelUserFileDlg;
  return {.caption = kCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 220,
          .cy = 118,
          .items = {win::dlg::AutoCheckBox("截图文件", Dlg::kScreenshotsCheck, 10, 8, 90, 10),
                    win::dlg::AutoCheckBox("接收的文件", Dlg::kReceivedFilesCheck, 110, 8, 90, 10),
                    win::dlg::LText("文件名：", -1, 10, 28, 40, 8),
                    win::dlg::EditText(Dlg::kPatternEdit, 55, 26, 155, 12),
                    win::dlg::LText("从：", -1, 10, 48, 40, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kFromPicker, "", kPickerStyle, 55, 46, 155, 12),
                    win::dlg::LText("到：", -1, 10, 68, 40, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kToPicker, "", kPickerStyle, 55, 66, 155, 12),
                    win::dlg::DefPushButton("确定", IDOK, 100, 94, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 160, 94, 50, 14)}};
}

void RegisterTemplateOnce() {
  static const bool registered = [] {
    win::RegisterDialogTemplate(murmelo::ModuleInstance(), CDelUserFileDlg::kTemplateId, DelUserFileTemplate());
    return true;
  }();
  (void)registered;
}

// A picker starts without a date, so the range is open on that side until the user picks one.
void ShowNoDate(CWnd& dialog, int picker) {
  SYSTEMTIME none{};
  dialog.SendDlgItemMessage(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&none));
}

}  // namespace

CDelUserFileDlg::CDelUserFileDlg(CWnd* owner, const CString& nickname)
    : CZylDialog(kTemplateId, owner), m_strNickname(nickname) {
  RegisterTemplateOnce();
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CDelUserFileDlg::OnInitDialog() {
  const BOOL result = CZylDialog::OnInitDialog();
  SetWindowText(CString(kCaption) + " - " + m_strNickname);
  ShowNoDate(*this, kFromPicker);
  ShowNoDate(*this, kToPicker);
  return result;
}

void CDelUserFileDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kScreenshotsCheck, m_bScreenshots);
  DDX_Check(pDX, kReceivedFilesCheck, m_bReceivedFiles);
  DDX_Text(pDX, kPatternEdit, m_strPattern);
  DDX_DateTimeCtrl(pDX, kFromPicker, m_timeFrom);
  DDX_DateTimeCtrl(pDX, kToPicker, m_timeTo);
}
