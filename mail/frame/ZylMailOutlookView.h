// The "功能" pane of the mail frame: the folder pane.  For now it is a bare host view with no folder tree;
// its callers use only the two operations below, which find no user folder and do nothing.
//
// Owner thread only.
#pragma once

#include <vector>

#include "store/MailRecord.h"
#include "win/types.h"
#include "zylfc/ZylView.h"

class CZylMailOutlookView : public CZylView {
  DECLARE_DYNCREATE(CZylMailOutlookView)

 public:
  CZylMailOutlookView();
  ~CZylMailOutlookView() override;

  // The user's own folders in the order of the folder table (parents before their children); empty while
  // the pane has no folder tree.
  const std::vector<MailGroupRecord>& UserFolders() const { return m_UserFolders; }
  // Selects the folder of that name in the tree and lists it; FALSE, with nothing changed, when there is no
  // such folder.
  BOOL SelectFolderByName(LPCSTR name);

 private:
  std::vector<MailGroupRecord> m_UserFolders;
};
