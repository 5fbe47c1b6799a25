// The "功能" pane of the mail frame: a tab host with one archive window, "常用功能", the folder tree
// (CZylMailTreeWnd).  The frame, the reading view and the list reach the folders through the operations
// below, which hand over to the tree and do nothing (or find nothing) while it is missing.
//
// Owner thread only.
#pragma once

#include <vector>

#include "store/MailRecord.h"
#include "win/types.h"
#include "zylfc/ZylArchivesView.h"

class CZylMailTreeWnd;

class CZylMailOutlookView : public CZylArchivesView {
  DECLARE_DYNCREATE(CZylMailOutlookView)

 public:
  static constexpr int kTreeArchiveId = 1;
  static constexpr const char* kTreeArchiveTitle = "常用功能";

  CZylMailOutlookView();
  ~CZylMailOutlookView() override;

  CZylMailTreeWnd* m_pTreeWnd = nullptr;  // the archive window; null when it could not be made

  // The folder table of the tree (CZylMailTreeWnd::Folders): the user folders, parents before their
  // subfolders, deleted ones with an empty name; empty without the tree.
  const std::vector<MailGroupRecord>& UserFolders() const;
  // CZylMailTreeWnd::SelectFolderByName: selects the system or user folder of that name and lists it; FALSE,
  // with nothing changed, when there is no such folder.
  BOOL SelectFolderByName(LPCSTR name);
  // CZylMailTreeWnd::ShowFolder: lists the folder of a code (postwick::kFolder*, or a user folder's index in
  // the folder table).
  void ShowFolder(int code);
  // CZylMailTreeWnd::BuildFolderTree: loads the user folders from the reading view's store.
  void BuildFolderTree();
  // CZylMailTreeWnd::RemoveUserFolders: the user logged off, the tree keeps only the system folders.
  void RemoveUserFolders();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
