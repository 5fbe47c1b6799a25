// The contact lists of the messaging module: host list views whose items are contacts, named by their row in
// the session's contact table (list mode 0) or by the user id in column 2 (list modes 1 and 2).  Double
// clicks and right clicks go to the main panel.
//
// User-interface thread only; the handlers that read contact rows hold the display lock, and leave it before
// a stranger is asked of the server.
#pragma once

#include "zylfc/ZylListView.h"

// List modes.
constexpr int kListModeRows = 0;
constexpr int kListModeUserIds = 1;

// The column of a list item that holds the user id in list modes 1 and 2.
constexpr int kUserIdColumn = 2;

class CBaseListView : public CZylListView {
  DECLARE_DYNCREATE(CBaseListView)

 public:
  int m_nListMode = kListModeRows;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  // Opens the conversation with the selected contact; a user id without a row is fetched from the server
  // and added to the user tree first.
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  // The panel's menu of the selected contact.
  void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  enum class Action { Open, Menu };
  void ActOnSelection(Action action);
};
