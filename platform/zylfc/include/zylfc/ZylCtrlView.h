// What the host's control views share (CZylListView, CZylTreeView): the view is the control window itself,
// with the data channel, so a derived class handles the control's notifications reflected
// (ON_NOTIFY_REFLECT) and takes part in drag and drop.
//
// Owner thread only.
#pragma once

#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

template <class Control>
class CZylCtrlView : public Control, public CZylDataChannelCtrl {
 public:
  // Made as the control's window class when no class name is given.
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr) override {
    return CWnd::CreateEx(dwExStyle, lpszClassName ? lpszClassName : ControlClassName(), lpszWindowName, dwStyle, rect,
                          pParentWnd, nID, lpParam);
  }
  using Control::CreateEx;

 protected:
  virtual LPCSTR ControlClassName() const = 0;
  // After the window of the view and its host's are made (WM_INITIALUPDATE).
  virtual void OnInitialUpdate() {}

  // The handlers a derived view's map names as the base's.
  int OnCreate(LPCREATESTRUCT lpCreateStruct) { return CWnd::OnCreate(lpCreateStruct); }
  void OnDestroy() { CWnd::OnDestroy(); }
  void OnMouseMove(UINT nFlags, CPoint point) { CWnd::OnMouseMove(nFlags, point); }
  void OnLButtonDown(UINT nFlags, CPoint point) { CWnd::OnLButtonDown(nFlags, point); }
  // The control's begin-drag notification at point: OnDrag; the parent hears the notification too.
  BOOL BeginDragAt(CPoint point) {
    OnDrag(point);
    return FALSE;
  }
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
  }
};
