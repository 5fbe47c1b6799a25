// The service dialog (template 11007, "服务"): a workroom service added ("Service!Insert") or, read by
// "Service!Query" (a failure closes it), modified ("Service!Modify").  The password the server returns stays
// in StoredPassword: the password boxes start empty and an unchanged password goes back as it came.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "services/ServiceFields.h"
#include "win/combobox.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CServiceDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 11007;
  static constexpr int kTypeListId = 4016;
  static constexpr int kLevelId = 1009;
  static constexpr int kIpId = 1008;
  static constexpr int kConfirmId = 11018;
  static constexpr int kReservedId = 11009;
  static constexpr int kLimitGroupId = 11012;
  static constexpr int kReplyToClientId = 11015;
  static constexpr int kStaticIpId = 11016;
  static constexpr int kChooseLimitGroupId = 11019;
  static constexpr int kClearLimitGroupId = 11020;
  static constexpr char kServiceType[] = "委托处理";

  explicit CServiceDlg(CWnd* parent = nullptr);

  // Only the first call counts: add mode (true) or the service to modify, and the whole workroom id.
  void SetService(bool addMode, const CString& workroomId, const CString& serviceId);
  const atelion::ServiceFields& Fields() const { return m_fields; }
  // The information category the service sets, as "Service!Query" gave it (never edited here).
  const CString& SetInfoSortID() const { return m_strSetInfoSortID; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChooseLimitGroup();
  void OnClearLimitGroup();

  DECLARE_MESSAGE_MAP()

 private:
  bool Load();

  bool m_bSet = false;
  bool m_bAddMode = true;
  CString m_strWorkroomID;
  atelion::ServiceFields m_fields;
  atelion::StoredPassword m_storedPassword;
  int m_nReplyToClient = 1;
  int m_nStaticIp = 0;
  CString m_strLimitGroupShown;
  CString m_strSetInfoSortID;
  CComboBox m_TypeList;
};
