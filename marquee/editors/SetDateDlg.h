// The validity-period dialog (template kTemplateId, "设置公告起止日期"): a begin and an end date picker.
//
// m_strBegin / m_strEnd, when not empty, are shown when the dialog opens.  OK refuses, with a message box and
// the dialog left open, an end before the begin and an end before today; otherwise m_strBegin becomes the
// begin day "%Y-%m-%d 00:00:00", m_strEnd the end day "%Y-%m-%d 23:59:59", and the dialog ends with IDOK.
// The same day for both is one day.
//
// Run with DoModal under the module's resources; user-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "win/datetime.h"
#include "zylfc/ZylDialog.h"

class CSetDateDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = tickerra::kDialogSetDate;
  static constexpr int kBeginPickerId = 1000;
  static constexpr int kEndPickerId = 1001;
  static constexpr const char* kEndBeforeBeginText = "日期设置非法，截至日期要大于生效日期！";
  static constexpr const char* kEndBeforeTodayText = "日期设置非法，截至日期不能小于今天！";

  static void RegisterTemplate(HINSTANCE module);

  explicit CSetDateDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strBegin;
  CString m_strEnd;

 private:
  CDateTimeCtrl m_beginPicker;
  CDateTimeCtrl m_endPicker;
};

// Runs the dialog over owner (under the module's resources) for the period begin..end; on OK the chosen
// period is written back and the answer is true.
bool ChooseValidityPeriod(CWnd* owner, CString& begin, CString& end);

// The date button's text for a period: "起止日期：<begin>至<end>".
CString DateButtonText(const CString& begin, const CString& end);
