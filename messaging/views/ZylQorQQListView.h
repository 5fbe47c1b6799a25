// A contact list whose items can be dragged onto the module's other views (a contact tree takes them); it
// takes no drop itself.
//
// User-interface thread only.
#pragma once

#include "views/BaseListView.h"

class CZylQorQQListView : public CBaseListView {
  DECLARE_DYNCREATE(CZylQorQQListView)

 public:
  // Starts a drag of the item under point, carrying its index.
  int OnDrag(CPoint point) override;
  // A copy from another window; nothing from itself.
  int OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
