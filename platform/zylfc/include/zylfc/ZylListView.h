// A host list view: a "SysListView32" control that is a view (zylfc/ZylCtrlView.h); the list's LVN_BEGINDRAG
// calls OnDrag with the point.
#pragma once

#include "win/listview.h"
#include "zylfc/ZylCtrlView.h"

class CZylListView : public CZylCtrlView<CListCtrl> {
  DECLARE_DYNCREATE(CZylListView)

 public:
  CListCtrl& GetListCtrl() { return *this; }

 protected:
  LPCSTR ControlClassName() const override { return WC_LISTVIEWA; }
  BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()
};
