/*
 * Builds the clean-up dialog's layout in code and carries its choices between the controls and the
 * members. The constructor registers the template before the dialog can run, OnInitDialog
 * completes the range, the title and the warning, and DoDataExchange moves the values both ways.
 * The range is kept as time_t while the date pickers work on local SYSTEMTIME values, so two
 * helpers convert between them. No file is deleted here.
 */
#include "conversation/DelUserFileDlg.h"

#include "core/ModuleDialogs.h"
#include "core/TextGroups.h"
#include "win/datetime.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngDialogs;
using murmelo::kLngWords;

namespace {

constexpr char kTitleSuffix[] = "的历史文件清理";

win::DialogTemplate DelUserFileTemplate() {
  using Dlg = CDelUserFileDlg;
  constexpr DWORD kPickerStyle = WS_TABSTOP | WS_BORDER;
  return {.caption = "清理文件",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 260,
          .cy = 172,
          .items = {win::dlg::GroupBox("清理选项：", 3177, 7, 7, 246, 60),
                    win::dlg::AutoCheckBox("截图文件（此项操作针对所有自创截图）", Dlg::kScreenshotsCheck, 15, 20,
                                           230, 10),
                    win::dlg::AutoCheckBox("接收的文件（默认*.*为所有文件类型）", Dlg::kReceivedFilesCheck, 15,
                                           34, 230, 10),
                    win::dlg::LText("类型：", 3179, 15, 50, 30, 8),
                    win::dlg::EditText(Dlg::kFilterEdit, 48, 48, 197, 12),
                    win::dlg::LText("可以手工输入文件后缀名，比如*.GIF;*.JPG分号隔开", 3178, 7, 72, 246, 8),
                    win::dlg::LText("起始日期：", 3180, 7, 90, 45, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kStartPicker, "", kPickerStyle, 55, 88, 90, 12),
                    win::dlg::LText("截止日期：", 3181, 7, 106, 45, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, Dlg::kEndPicker, "", kPickerStyle, 55, 104, 90, 12),
                    win::dlg::LText("此项功能在清理文件中如果包含*.GIF;*.JPG;*.BMP等图形文件后缀名时，会造成聊天记录中"
                                    "相应的图像不能显示，但文本内容不会被影响",
                                    Dlg::kWarningText, 7, 122, 246, 24),
                    win::dlg::DefPushButton("确定", IDOK, 145, 152, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 203, 152, 50, 14)}};
}

// std::tm counts years from 1900 and months from 0, SYSTEMTIME does neither: tm_year 124 and
// tm_mon 0 become 2024 and 1. The milliseconds are 0, as time_t carries none.
SYSTEMTIME LocalDateTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                    static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                    static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                    static_cast<WORD>(local.tm_sec),         0};
}

std::time_t TimeOfLocal(const SYSTEMTIME& date) {
  std::tm local{};
  local.tm_year = date.wYear - 1900;
  local.tm_mon = date.wMonth - 1;
  local.tm_mday = date.wDay;
  local.tm_hour = date.wHour;
  local.tm_min = date.wMinute;
  local.tm_sec = date.wSecond;
  // A negative value lets mktime work out whether daylight saving applied on that date; a fixed 0
  // would move summer dates by an hour where it does.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// A date picker over a time value.
void DDX_Time(CDataExchange* pDX, int nIDC, std::time_t& value) {
  // Loading shows the stored value and leaves it untouched; saving lets the picker overwrite date,
  // which then goes back through mktime.
  SYSTEMTIME date = LocalDateTime(value);
  DDX_DateTimeCtrl(pDX, nIDC, date);
  if (pDX->m_bSaveAndValidate) value = TimeOfLocal(date);
}

}  // namespace

CDelUserFileDlg::CDelUserFileDlg(CWnd* pParent) : CZylDialog(kTemplateId, pParent) {
  murmelo::RegisterTemplateOnce<CDelUserFileDlg>(DelUserFileTemplate);
  RegisterLanguageKeyID(kLngDialogs, kTemplateId);
}

BOOL CDelUserFileDlg::OnInitDialog() {
  // Set before the base class's OnInitDialog, which fills the controls through DoDataExchange; set
  // later, the end picker would still show the old value. A time the caller put in m_timeEnd is
  // overwritten.
  m_timeEnd = win::CurrentClock().TimeOfDay();
  const BOOL result = CZylDialog::OnInitDialog();
  SetWindowText(m_strContactName + GetLngText(kLngWords, 0, kTitleSuffix));
  if (!m_strWarning.IsEmpty()) SetDlgItemText(kWarningText, m_strWarning);
  return result;
}

SYSTEMTIME CDelUserFileDlg::StartDate() const { return LocalDateTime(m_timeStart); }

SYSTEMTIME CDelUserFileDlg::EndDate() const { return LocalDateTime(m_timeEnd); }

void CDelUserFileDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kScreenshotsCheck, m_bScreenshots);
  DDX_Check(pDX, kReceivedFilesCheck, m_bReceivedFiles);
  DDX_Text(pDX, kFilterEdit, m_strFilter);
  DDX_Time(pDX, kStartPicker, m_timeStart);
  DDX_Time(pDX, kEndPicker, m_timeEnd);
}
