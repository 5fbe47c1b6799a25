/*
 * Lets the user choose the first and last day of a period and hands them back as two texts.
 * ChooseValidityPeriod copies the caller's texts into the dialog, runs it, and copies them out on
 * OK only. In between, OnInitDialog turns the texts into picker days and OnOK turns the days back
 * into texts once its checks pass, so GetTime must be able to read the form that DayText writes.
 */
#include "editors/SetDateDlg.h"

#include "core/ModuleResources.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/msgbox.h"

namespace {

constexpr int kLabelId = -1;
constexpr const char* kDateDialogCaption = "设置公告起止日期";

win::DialogTemplate SetDateTemplate() {
  return {.caption = kDateDialogCaption,
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 200,
          .cy = 70,
          .items = {win::dlg::LText("信息生效日期：", kLabelId, 7, 9, 60, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, CSetDateDlg::kBeginPickerId, "", WS_TABSTOP, 70, 7, 120, 12),
                    win::dlg::LText("信息截至日期：", kLabelId, 7, 27, 60, 8),
                    win::dlg::Control(DATETIMEPICK_CLASS, CSetDateDlg::kEndPickerId, "", WS_TABSTOP, 70, 25, 120, 12),
                    win::dlg::DefPushButton("确定", IDOK, 80, 49, 50, 14),
                    win::dlg::PushButton("取消", IDCANCEL, 140, 49, 50, 14)}};
}

// The day of a date-time as one comparable number; the time of day does not count, since a period is a run
// of whole days.
int DayNumber(const SYSTEMTIME& time) { return time.wYear * 10000 + time.wMonth * 100 + time.wDay; }

CString DayText(const SYSTEMTIME& time, const char* timeOfDay) {
  CString text;
  text.Format("%04u-%02u-%02u %s", time.wYear, time.wMonth, time.wDay, timeOfDay);
  return text;
}

// Puts a period text's day into the picker; an empty or unreadable text leaves the picker at today.
void ShowDay(CDateTimeCtrl& picker, const CString& text) {
  SYSTEMTIME day{};
  // The picker is touched only when GetTime succeeds, so a half-filled day is never set.
  if (!text.IsEmpty() && CZylQorQQBaseFunction::GetTime(text, 0, day)) picker.SetTime(&day);
}

}  // namespace

void CSetDateDlg::RegisterTemplate(HINSTANCE module) {
  win::RegisterDialogTemplate(module, kTemplateId, SetDateTemplate());
}

CSetDateDlg::CSetDateDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

BOOL CSetDateDlg::OnInitDialog() {
  CZylDialog::OnInitDialog();
  // The pickers must be attached to their controls before ShowDay can set a day in them.
  m_beginPicker.SubclassDlgItem(kBeginPickerId, this);
  m_endPicker.SubclassDlgItem(kEndPickerId, this);
  ShowDay(m_beginPicker, m_strBegin);
  ShowDay(m_endPicker, m_strEnd);
  return TRUE;
}

// The texts change only after both checks; an early return skips EndDialog, which keeps the dialog
// open with the chosen days.
void CSetDateDlg::OnOK() {
  SYSTEMTIME begin{};
  SYSTEMTIME end{};
  SYSTEMTIME today{};
  m_beginPicker.GetTime(&begin);
  m_endPicker.GetTime(&end);
  ::GetLocalTime(&today);
  // Month and day take two digits each: the last day of March ends in 0331 and the next day in
  // 0401, so the greater number is the later day. Equal numbers pass.
  if (DayNumber(begin) > DayNumber(end)) {
    AfxMessageBox(kEndBeforeBeginText);
    return;
  }
  // Only the end is compared with today; a period that began earlier and still runs is accepted.
  if (DayNumber(end) < DayNumber(today)) {
    AfxMessageBox(kEndBeforeTodayText);
    return;
  }
  // The two times of day make the texts span both days whole, from the first second of the begin
  // to the last of the end.
  m_strBegin = DayText(begin, "00:00:00");
  m_strEnd = DayText(end, "23:59:59");
  EndDialog(IDOK);
}

bool ChooseValidityPeriod(CWnd* owner, CString& begin, CString& end) {
  CSetDateDlg dialog(owner);
  dialog.m_strBegin = begin;
  dialog.m_strEnd = end;
  // Declared outside the braces so that the answer outlives the resource scope.
  INT_PTR answer = IDCANCEL;
  {
    tickerra::ModuleResourceScope resources;
    answer = dialog.DoModal();
  }
  if (answer != IDOK) return false;
  begin = dialog.m_strBegin;
  end = dialog.m_strEnd;
  return true;
}

CString DateButtonText(const CString& begin, const CString& end) {
  CString text;
  text.Format("起止日期：%s至%s", begin.GetString(), end.GetString());
  return text;
}
