// A host tree view: a "SysTreeView32" control that is a view (zylfc/ZylCtrlView.h); the tree's TVN_BEGINDRAG
// calls OnDrag with the point.
#pragma once

#include "win/treeview.h"
#include "zylfc/ZylCtrlView.h"

class CZylTreeView : public CZylCtrlView<CTreeCtrl> {
  DECLARE_DYNCREATE(CZylTreeView)

 public:
  CTreeCtrl& GetTreeCtrl() { return *this; }

 protected:
  LPCSTR ControlClassName() const override { return WC_TREEVIEWA; }
  BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()
};
