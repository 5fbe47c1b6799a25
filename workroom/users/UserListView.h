// The "用户管理" tab: the group tree (CGroupWnd) on the left and the user list (CUserListWnd) on the right,
// split 0.3 to 0.7.  Reset, after every log-in, gives the tree the workroom's root and empties the list.
//
// User-interface thread only.
#pragma once

#include "groups/GroupWnd.h"
#include "users/UserListWnd.h"
#include "zylfc/ZylView.h"

class CUserListView : public CZylView {
  DECLARE_DYNCREATE(CUserListView)

 public:
  void Reset();
  CGroupWnd& GroupWnd() { return m_GroupWnd; }
  CUserListWnd& UserListWnd() { return m_UserListWnd; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()

 private:
  CGroupWnd m_GroupWnd;
  CUserListWnd m_UserListWnd;
};
