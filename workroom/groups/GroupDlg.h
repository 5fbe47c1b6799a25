// The group dialog (template 143, "组"): a new group under a parent ("AddGroup") or an existing group's name,
// alias and description ("ModGroup").  The sort-group and workroom-group boxes are never shown: an add sends
// both as "Fa", a modification sends back what "QryGroup" gave.  A failed "QryGroup" closes the dialog; an
// answer that lacks the group, its name or description keeps OK disabled, so a modification never overwrites
// a group with empty fields.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CGroupDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogGroup;
  static constexpr int kCodeId = 1004;
  static constexpr int kParentPathId = 1005;
  static constexpr int kNameId = 1006;
  static constexpr int kDescriptionId = 1007;
  static constexpr int kAliasId = 1008;
  static constexpr int kSortGroupId = 11028;
  static constexpr int kWorkroomGroupId = 11029;
  static constexpr int kNameLimit = 32;
  static constexpr int kDescriptionLimit = 128;
  enum Mode : int { kModeModify = 0, kModeAdd = 1 };

  struct Result {
    CString groupId;
    CString name;
    bool sortGroup;
  };

  explicit CGroupDlg(CWnd* pParent = nullptr);
  static void RegisterTemplate(HINSTANCE module);

  // Add mode: the new group's parent path and id; modify mode: the group's path, its parent's id (empty for
  // the root) and its own id.
  void Setup(Mode mode, const CString& path, const CString& parentGroupId, const CString& groupId = CString());
  // After IDOK: the group's id (the new one after an add), its name and sort-group flag.
  Result GetResult() const { return {m_strGroupID, m_strName, m_bSortGroup != FALSE}; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // Fills the fields from "QryGroup": a failed call closes the dialog, an answer without the group keeps OK
  // disabled (both shown).
  enum class Load { kLoaded, kCallFailed, kIncomplete };
  Load LoadGroup();
  bool SaveGroup();

  Mode m_nMode = kModeAdd;
  CString m_strCode;
  CString m_strParentPath;
  CString m_strName;
  CString m_strAlias;
  CString m_strDescription;
  BOOL m_bSortGroup = FALSE;
  BOOL m_bWorkroomGroup = FALSE;
  CString m_strParentGroupID;
  CString m_strGroupID;
};
