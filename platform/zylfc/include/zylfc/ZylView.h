// A host view: a child window of the host's frame carrying the host's interfaces: tool bars
// (CZylDockCtrl), windows sharing its area (CZylMiniDockCtrl) and the data channel.
//
// On WM_SIZE the view lays out its tool bars, then the rest of its client area (LayoutZylView: the mini
// dock's windows, or a derived view's own parts).  A processor code (WM_USER+1, the code as wParam) goes to
// the view's OnZylProcessor, whose answer is the message's, then to every window of its mini dock.  WM_PAINT fills the background with the button face and
// calls OnDraw.  Derived views that handle WM_CREATE call CZylView::OnCreate first and give up on -1.
//
// Owner thread only.
#pragma once

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylMiniDockCtrl.h"

// Sent to a view after its window and its host's are made (CZylWnd, archive windows); no parameters.
constexpr UINT WM_INITIALUPDATE = 0x0364;
// A processor code for a host view or window: wParam the code, lParam its parameter.
constexpr UINT kZylProcessorMessage = WM_USER + 1;

class CZylView : public CWnd, public CZylDockCtrl, public CZylMiniDockCtrl, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CZylView)

 public:
  CZylView();
  ~CZylView() override;

  // The view's title (its window text).
  void SetZylViewTitle(LPCSTR title);
  CString GetZylViewTitle() const;
  // Lays out tool bars and the rest again.
  void RecalcLayout();

 protected:
  // Draws the view's own picture over the background.
  virtual void OnDraw(CDC* pDC);
  // Places what lies in rect, the client area the tool bars leave: the mini dock's windows.
  virtual void LayoutZylView(const CRect& rect);
  virtual void OnInitialUpdate() {}

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
