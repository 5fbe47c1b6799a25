// The keyword form of the history windows (template 3243, "搜索"): asks for the text to look for in the
// stored messages.  OK refuses an empty keyword with a message box and stays open; after IDOK m_strKeyword
// holds the keyword as typed.  Run modally under the module's resources; user-interface thread only.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CFindHistoryTxtDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3243;
  static constexpr int kKeywordEditId = 3169;
  static constexpr int kKeywordLabelId = 3177;
  static constexpr int kNoteId = 3178;

  explicit CFindHistoryTxtDlg(CWnd* owner = nullptr);

  void OnOK() override;

  CString m_strKeyword;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
