// The "信息管理" tab: the information-category tree (CInfoSortWnd) filling the view.  ResetTree, after every
// log-in, puts the workroom's root in again.
//
// User-interface thread only.
#pragma once

#include "info/InfoSortWnd.h"
#include "zylfc/ZylView.h"

class CInfoManView : public CZylView {
  DECLARE_DYNCREATE(CInfoManView)

 public:
  void ResetTree() { m_SortWnd.ResetRoot(); }
  CInfoSortWnd& SortWnd() { return m_SortWnd; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()

 private:
  CInfoSortWnd m_SortWnd;
};
