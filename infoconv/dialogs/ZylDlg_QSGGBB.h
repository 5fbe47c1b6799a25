// The announcement dialog "向Zylmar用户发布公告" (template 11003): one text in a multi-line edit, "发布" (OK)
// or "取消".  The caller sets m_strText before running it and reads it after OK.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CZylDlg_QSGGBB : public CZylDialog {
  DECLARE_DYNAMIC(CZylDlg_QSGGBB)

 public:
  static constexpr int kTextEdit = 11022;

  explicit CZylDlg_QSGGBB(CWnd* pParent = nullptr);
  ~CZylDlg_QSGGBB() override;

  static void RegisterTemplate(HINSTANCE module);

  CString m_strText;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
