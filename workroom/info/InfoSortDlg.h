// The information-category dialog (template 155, "信息分类"): a new sub-category ("AddInfoSort") or an existing
// category's properties ("QryInfoSort" then "ModInfoSort").  The storage mode and table name are fixed: a new
// category is stored in the workroom's table ("T"), an existing one keeps its mode.  Hidden options travel
// with the requests as loaded (or as initialised).  Up to three managers are picked with the chooser.
//
// An add is saved only when the answer names the new category: the tree must never take the placeholder
// code "待添加后返回" for an id.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <array>

#include "core/ResourceIds.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CQorNode;

class CInfoSortDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogInfoSort;
  static constexpr int kCodeId = 1020;
  static constexpr int kParentNameId = 1019;
  static constexpr int kNameId = 1006;
  static constexpr int kBriefId = 1018;
  static constexpr int kTableNameId = 1010;
  static constexpr int kPublicId = 1013;
  static constexpr int kMustCheckId = 1014;
  static constexpr int kCanRevertId = 1015;
  static constexpr int kCanSaveFileId = 1016;
  static constexpr int kSaveToFsId = 1023;
  static constexpr int kCanHasChildId = 1021;
  static constexpr int kHiddenId = 1022;
  static constexpr int kFaqId = 1024;
  static constexpr int kAutoNotifyId = 1025;
  static constexpr int kManagerBoxIds[3] = {1007, 1008, 1009};
  static constexpr int kHomePageId = 1011;
  static constexpr int kStoredById = 1017;
  static constexpr int kChooseManagerIds[3] = {10010, 10011, 10012};
  static constexpr int kClearManagerIds[3] = {10013, 10014, 10015};
  enum Mode : int { kModeModify = 0, kModeAdd = 1 };

  CInfoSortDlg();
  static void RegisterTemplate(HINSTANCE module);

  // Add: (kModeAdd, the parent's text, the parent's id); modify: (kModeModify, the category's text, empty,
  // its id).
  void Setup(Mode mode, const CString& shownText, const CString& parentId, const CString& code = CString());
  // After IDOK: the category's code (the new one after an add) and name.
  void GetResult(CString& code, CString& name) const;
  bool GetHidden() const { return m_bHidden != FALSE; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChooseManager(UINT id);
  void OnClearManager(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  struct Manager {
    CString id;
    CString account;
  };

  // Fills the fields from "QryInfoSort"; false with the reason in *error.
  bool LoadSort(CString* error);
  bool ReadSort(const CQorNode& sort, CString* error);
  // Sends the add or modification; false with the reason in *error.
  bool SaveSort(CString* error);
  CString RouteId() const { return m_nMode == kModeAdd ? m_strParentID : m_strCode; }

  Mode m_nMode = kModeAdd;
  CString m_strCode;
  CString m_strParentName;
  CString m_strParentID;
  CString m_strName;
  CString m_strBrief;
  CString m_strTableName;
  BOOL m_bPublic = TRUE;
  BOOL m_bMustCheck = FALSE;
  BOOL m_bCanRevert = TRUE;
  BOOL m_bCanSaveFile = FALSE;
  BOOL m_bSaveToFS = FALSE;
  BOOL m_bCanHasChild = TRUE;
  BOOL m_bHidden = FALSE;
  BOOL m_bFaq = TRUE;
  BOOL m_bAutoNotify = FALSE;
  std::array<Manager, 3> m_managers;
  CString m_strHomePage;
  int m_nStoredBy = 0;
};
