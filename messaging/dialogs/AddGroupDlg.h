// The group-name form (template 3104): asks for the name of a contact group.
//
// m_strGroupName is shown when the form opens and holds the accepted name after IDOK.  OK refuses, with a
// notice and the form left open, an empty name and a name holding <, >, & or a double quote; blanks are kept
// as typed.  Built on the caller's stack and run with DoModal; user-interface thread only.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CAddGroupDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3104;
  static constexpr int kLabelId = 3177;
  static constexpr int kNameEditId = 3072;

  explicit CAddGroupDlg(CWnd* owner = nullptr);

  void OnOK() override;

  CString m_strGroupName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
