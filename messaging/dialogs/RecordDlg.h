// The category form (template 3063): asks for a category name, or offers names to choose one from.
//
// The title chooses the form: "添加分类" and "修改分类" (as the language gives them) ask for a name in the
// edit field; any other title with names offers them in the combo box, the first selected.  After IDOK,
// m_strName holds the typed name and m_nChosen the chosen name's position plus 1 (0: none chosen).  An
// empty name is returned as typed.  Built on the caller's stack and run with DoModal; user-interface thread
// only.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CRecordDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3063;
  static constexpr int kLabelId = 3177;
  static constexpr int kNamesComboId = 3052;
  static constexpr int kNameEditId = 3388;

  explicit CRecordDlg(CWnd* owner = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strName;                // out: the typed name
  CString m_strTitle;               // in: the window title, which also chooses the form
  std::vector<CString> m_lstNames;  // in: the names to choose from
  int m_nChosen = 0;                // out: position of the chosen name + 1; 0 when none is chosen
};
