// The approval dialog (template 4012, "审批确认"): the question about the request and the administrator's
// comment on it.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CInputAnswerDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 4012;
  static constexpr int kQuestionId = 4021;
  static constexpr int kAnswerId = 1007;
  // Bytes of GBK text the comment may hold.
  static constexpr int kAnswerLimit = 256;

  explicit CInputAnswerDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  CString m_strQuestion;  // shown in place of the template's text
  CString m_strAnswer;    // the comment, read at OK

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
