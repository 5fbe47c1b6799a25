// The operation-rights dialog (template 10027, "操作权限") in one of two modes:
// - holder mode (SetupHolder): the rights one user or group holds, a row per operation object; Add offers
//   the server's operation objects ("QryCodeDefineList", never the group kind "G") in a pop-up menu;
// - group mode (SetupGroup): the rights users and groups hold over one group (kind "G"), a row per holder;
//   Add goes through the chooser, and only here the check list shows "分配权限".
// Deletions go to the server at once; OK sends every new row ("OpRight!Insert") and every changed one
// ("OpRight!Modify"), one message per failure, and closes whatever the results.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <span>
#include <vector>

#include "core/ResourceIds.h"
#include "rights/RightsRows.h"
#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

// A kind of operation object: its code (only the first character counts) and name, both cut at a character
// boundary to their fields.
struct tagOpObject {
  char szCode[4] = {};
  char szName[20] = {};
};

// A row's record: the common row record, the operation object's code, and the group of a row added in group
// mode.
struct tagOpRightItem : atelion::RightRowItem {
  char chOpCode = 0;
  char szRightGroupID[19] = {};
};

class COpRightDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogOpRight;
  static constexpr int kRightsListId = 10007;
  static constexpr int kCheckListId = 10003;
  static constexpr int kAddId = 11001;
  static constexpr int kDeleteId = 11003;
  static constexpr UINT kFirstObjectCommand = 39000;
  static constexpr UINT kLastObjectCommand = 39100;
  static constexpr char kGroupCode = 'G';
  static constexpr DWORD kCanAssignRight = 0x80;
  // New rows: holder mode "CanRead" and "CanBrowse", group mode "CanBrowse".
  static constexpr DWORD kNewHolderRowRights = atelion::kNewRow | 0x10 | 0x8;
  static constexpr DWORD kNewGroupRowRights = atelion::kNewRow | 0x8;

  // The ten operation rights in the check list's and the wire's order; the last one shows in group mode only.
  static std::span<const atelion::RightFlag> Rights();

  COpRightDlg();
  static void RegisterTemplate(HINSTANCE module);

  // Only the first set-up call counts.
  void SetupHolder(BOOL isUser, const CString& route, const CString& holderId, const CString& name);
  void SetupGroup(const CString& route, const CString& groupId, const CString& groupName);

  BOOL OnInitDialog() override;
  void OnOK() override;

  const std::vector<tagOpObject>& OpObjects() const { return m_objects; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnRowChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRowDeleted(NMHDR* pNMHDR, LRESULT* pResult);
  void OnAdd();
  void OnAddObject(UINT id);
  void OnDelete();
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  bool LoadRights();
  void LoadObjects();
  void AddHolder();
  bool SendRow(const atelion::RightRowItem& item, bool inserting, CString* error);

  bool m_bSetUp = false;
  BOOL m_bGroupMode = FALSE;
  BOOL m_bHolderIsUser = FALSE;
  CString m_strRoute;
  CString m_strHolderID;
  CString m_strGroupID;
  CString m_strName;
  std::vector<tagOpObject> m_objects;
  CListCtrl m_RightsList;
  CListCtrl m_CheckList;
  CImageList m_Images;
  atelion::RightsRows m_rows;
};
