// The workroom's file area dialog (template 4007, "营业部文件管理"): the files the server keeps under the
// workroom's information category ("QryFileList"), downloaded, uploaded ("qor:route\category\name") and deleted
// ("DelFile"), and the update check list "needchkfile.xml", written back at OK only when it was changed.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "win/listview.h"
#include "win/menu.h"
#include "zylfc/ZylDialog.h"

class CWmFileManageDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 4007;
  static constexpr int kFileListId = 4011;
  static constexpr int kCheckListId = 4014;
  static constexpr UINT kDownloadId = 4012;
  static constexpr UINT kUploadId = 4013;
  static constexpr UINT kMenuUpload = 4007;
  static constexpr UINT kMenuDownload = 4008;
  static constexpr UINT kMenuDelete = 4005;
  static constexpr UINT kMenuAddToCheckList = 4004;
  static constexpr UINT kMenuRemoveFromCheckList = 4006;
  enum FileColumn : int { kColumnName, kColumnSize, kColumnTime, kColumnFileId };

  explicit CWmFileManageDlg(CWnd* parent = nullptr);

  void SetFileArea(const CString& route, const CString& infoSortId);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDownload();
  void OnUpload();
  void OnDelete();
  void OnAddToCheckList();
  void OnRemoveFromCheckList();
  void OnFileListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnCheckListRightClick(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  bool LoadFiles();
  void LoadCheckList();
  CString ServerPath(const CString& name) const;
  // The menu at the cursor when it is over a row of the list; the menu's items are added by addItems.
  void ShowRowMenu(CListCtrl& list, void (*addItems)(CMenu& menu));

  CString m_strRoute;
  CString m_strInfoSortID;
  bool m_bGiven = false;
  bool m_bModified = false;
  CListCtrl m_FileList;
  CListCtrl m_CheckList;
};
