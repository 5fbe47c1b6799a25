// The workroom chooser of an application (template 4011, "申请加入"): the workrooms that take applications
// ("Workroom!QueryList" on the route the caller gives, those whose "AllowJoin" is "Tr"), a remark and whether
// the channel and software and a VIP seat are asked for.  A failed listing leaves the dialog open with an
// empty list.  After OK the caller reads the chosen workroom and the application's remark.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <vector>

#include "win/combobox.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CJoinWorkroomDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 4011;
  static constexpr int kWorkroomListId = 4023;
  static constexpr int kRemarkId = 1007;
  static constexpr int kChannelId = 4017;
  static constexpr int kVipId = 4018;
  static constexpr int kRemarkLimit = 256;

  explicit CJoinWorkroomDlg(CWnd* parent = nullptr);

  // The route the workrooms are listed on (the first 6 characters of the caller's group id).
  void SetRoute(const CString& route);

  // After OK: the chosen workroom, and the remark with the boxes' requests in front ("通道及软件;", "VIP;").
  const CString& WorkroomId() const { return m_strWorkroomID; }
  const CString& WorkroomName() const { return m_strWorkroomName; }
  CString ApplicationRemark() const;

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  void ListWorkrooms();

  CString m_strRoute;
  bool m_bRouteSet = false;
  CString m_strWorkroomID;
  CString m_strWorkroomName;
  CString m_strRemark;
  int m_nChannel = 1;
  int m_nVip = 0;
  // The listed workrooms' ids; each list item's data is its index here.
  std::vector<CString> m_workroomIds;
  CComboBox m_WorkroomList;
};
