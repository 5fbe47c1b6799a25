// The small "find a user" dialog (template 3136): an edit for a user number or a name, a prompt, and, in tree
// mode, the check box "向下查找".  The caller sets m_strPrompt, m_strCaption and m_bTreeMode before DoModal
// and reads the results after IDOK:
//   tree mode    m_strInput and m_bSearchDown (the caller searches its own tree)
//   otherwise    m_strFoundID: the server's user for the number or name; empty when none was found
// User-interface thread only.  The session must outlive the dialog.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CKivNetSession;

class CSearchUINByIdDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3136;
  static constexpr int kInputId = 3084;
  static constexpr int kSearchDownId = 3069;
  static constexpr int kPromptId = 3113;
  // A user number has exactly this many digits.
  static constexpr int kUserIdLength = 12;

  explicit CSearchUINByIdDlg(CKivNetSession& session);
  // Runs the dialog under the module's resources.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  CString m_strInput;
  CString m_strFoundID;
  CString m_strPrompt;
  CString m_strCaption;
  int m_bTreeMode = 0;
  BOOL m_bSearchDown = FALSE;

 protected:
  void OnOK() override;

 private:
  // Looks the input up on the server; false (a notice shown) when it cannot be a user number.
  bool LookUpInput();

  CKivNetSession& m_session;
};
