// The group-member dialog (template 4010, "组用户附加信息"): a user's identity, level and remark within a
// group, sent as "ModGroupUser".  The caller sets m_strJob, m_nLevel and m_strRemark before DoModal.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CModGroupUserDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogGroupMember;
  static constexpr int kJobId = 1022;
  static constexpr int kLevelId = 1009;
  static constexpr int kRemarkId = 1007;
  static constexpr int kTitleId = 4021;

  explicit CModGroupUserDlg(CWnd* pParent = nullptr);
  static void RegisterTemplate(HINSTANCE module);

  void Setup(const CString& route, const CString& groupId, const CString& userId, const CString& title);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strJob;
  int m_nLevel = 0;
  CString m_strRemark;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CString m_strTitle;
  CString m_strRoute;
  CString m_strGroupID;
  CString m_strUserID;
};
