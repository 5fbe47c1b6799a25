// The workbench's start page: the messaging library's HTML page control (ticklon/TicklonHtmlViewCtrl.h) as
// the host's start view.  The host makes it from the run-time class the module hands back and sends it
// WM_INITIALUPDATE once it is in place; the first update loads the start page, the installation's file
// "zylconfig\<settings::kStartPageFile>" under the client home.
//
// The page control never opens a browser window of its own: a link that asks for a new window (a target
// frame, a script's window.open) stays within this view, as every link does, and no window is made for it.
//
// Owner thread only.
#pragma once

#include "ticklon/TicklonHtmlViewCtrl.h"

class CZylDawnpadHtmlView : public CTicklonHtmlViewCtrl {
  DECLARE_DYNCREATE(CZylDawnpadHtmlView)

 public:
  CZylDawnpadHtmlView() = default;

  // The address the first update loads.
  static CString StartPageAddress();

 protected:
  // -1 when the window could not be made, else 0.
  int OnCreate(LPCREATESTRUCT createStruct);
  // Loads the start page.
  virtual void OnInitialUpdate();
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
