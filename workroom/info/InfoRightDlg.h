// The information-rights dialog (template 10028, "权限"): the users and groups holding rights on one
// category ("InfoRight!QueryList"), the 16 information rights of the selected holder as check boxes.  A
// holder is added through the chooser (new rows start with "可见", "读取" and "查询列表") and deleted at once
// ("InfoRight!Delete"); OK sends every new row ("InfoRight!Insert") and every changed one
// ("InfoRight!Modify"), one message per failure, and closes whatever the results.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <span>

#include "core/ResourceIds.h"
#include "rights/RightsRows.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

// A holder row's record: the common row record and the category it holds rights on.
struct tagInfoRightItem : atelion::RightRowItem {
  char szInfoSortID[atelion::kIdFieldSize] = {};
};

class CInfoRightDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogInfoRight;
  static constexpr int kHolderListId = 10007;
  static constexpr int kCheckListId = 10003;
  static constexpr int kAddId = 10004;
  static constexpr int kDeleteId = 11003;
  // A new row's rights: "CanSee", "CanRead" and "CanBrowse".
  static constexpr DWORD kNewRowRights = atelion::kNewRow | 0x20 | 0x10 | 0x8;

  // The 16 information rights in the check list's and the wire's order.
  static std::span<const atelion::RightFlag> Rights();

  CInfoRightDlg();
  static void RegisterTemplate(HINSTANCE module);

  // The route of every request (the first 6 characters of the category id) and the category; only the
  // first call counts.
  void Setup(const CString& route, const CString& sortId);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnHolderChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnHolderDeleted(NMHDR* pNMHDR, LRESULT* pResult);
  void OnAdd();
  void OnDelete();
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  // Lists the holders; false after a failure it has shown.
  bool LoadRights();
  bool SendRow(const atelion::RightRowItem& item, bool inserting, CString* error);

  bool m_bSetUp = false;
  CString m_strRoute;
  CString m_strInfoSortID;
  CListCtrl m_HolderList;
  CListCtrl m_CheckList;
  CImageList m_Images;
  atelion::RightsRows m_rows;
};
