// The user search dialog (template 11023, "查找用户"): the field to search (a fixed table, UserSearch.h), the
// keyword and the prefix flag.  Searching by user id is always exact.  OK refuses an empty keyword and one
// with control characters.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "users/UserSearch.h"
#include "zylfc/ZylDialog.h"

class CFindUserDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogFindUser;
  static constexpr int kFieldId = 11065;
  static constexpr int kKeywordId = 11066;
  static constexpr int kPrefixId = 11067;
  static constexpr int kKeywordLabelId = 11068;

  explicit CFindUserDlg(CWnd* pParent = nullptr);
  static void RegisterTemplate(HINSTANCE module);

  // After IDOK.
  atelion::UserSearch GetSearch() const { return {m_nField, m_strKeyword, m_bPrefix != FALSE}; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnFieldChanged();

  DECLARE_MESSAGE_MAP()

 private:
  int m_nField = 0;
  CString m_strKeyword;
  BOOL m_bPrefix = FALSE;
};
