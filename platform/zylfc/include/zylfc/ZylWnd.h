// A window of a view's mini dock (CZylMiniDockCtrl): a caption strip (unless its dock status is locked) over
// an optional view made from a run-time class, which fills the rest.  It has tool bars and the data channel
// as a view has.
//
// The object belongs to whoever made it; the mini dock only points to it.  Owner thread only.
#pragma once

#include <memory>

#include "win/gdi_classes.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDockCtrl.h"

class CZylMiniDockCtrl;

constexpr int kZylWndCaptionHeight = 18;
// The child id of the view of a CZylWnd.
constexpr UINT kZylWndViewId = 0xE900;

class CZylWnd : public CWnd, public CZylDockCtrl, public CZylDataChannelCtrl {
  DECLARE_DYNCREATE(CZylWnd)

 public:
  CZylWnd();
  ~CZylWnd() override;

  // Makes the window, hidden, as a child of the mini dock's host, captioned title, at rect (host client
  // coordinates), with the child id id; then, when viewClass is given, its view (a dynamic-creatable CWnd
  // class), which gets WM_INITIALUPDATE.  kind, option and flag are the host's and are kept; docClass and
  // reserved are not used yet.  FALSE, with nothing made, without a mini dock or when the window or the view
  // can't be made.
  BOOL Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id, CZylMiniDockCtrl* miniDock,
              int flag = 1, CRuntimeClass* viewClass = nullptr, CRuntimeClass* docClass = nullptr, int reserved = 0);
  // Makes the window's view from viewClass (a dynamic-creatable CWnd class) over its client area, for a
  // window made otherwise than by Create (a window template's): it gets WM_INITIALUPDATE.  docClass is not
  // used yet.  FALSE when the window has a view already or the view can't be made.
  BOOL CreateDocView(CRuntimeClass* viewClass, CRuntimeClass* docClass = nullptr);
  // Locked: the window stays in its dock and shows no caption strip.
  void LockDockStatus(int lock = 1);
  BOOL IsDockStatusLocked() const { return m_bLocked; }
  // Shows (1) or hides (0) the window and lays the mini dock out again.  n: the host's.
  void Show(int show, int n = -1);
  // The view made from the view class, or null.
  CWnd* GetZylWndView() const { return m_pView.get(); }
  // The view whose mini dock holds this window, or null.
  CWnd* GetParentView() const;
  CZylMiniDockCtrl* GetMiniDock() const { return m_pMiniDock; }

  // The length this window asks for in its dock, in pixels: size.cx its width when it is docked at the left
  // or right of another window, size.cy its height at the top or bottom; 0 leaves the length to the ratio
  // it was docked with.  The size arrives as (0, 0); the base asks for what SetDockSize set.  The dock asks
  // again at every layout: a window whose wish changes calls ReflashMainFrame.
  virtual void OnSetZylWndDockSize(CSize& size);
  // The length the base's OnSetZylWndDockSize asks for: cx when docked left or right, cy at the top or
  // bottom; -1 (or below) leaves it to the ratio.  The dock is laid out again.
  void SetDockSize(int cx, int cy);
  // Asks the host to lay out again the frame this window is docked in: the view holding its mini dock, its
  // tool bars and docked windows.
  void ReflashMainFrame();

 protected:
  virtual void OnDraw(CDC* pDC);

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  friend class CZylMiniDockCtrl;

  CRect ViewRect() const;
  BOOL CreateView(CRuntimeClass* viewClass);

  CZylMiniDockCtrl* m_pMiniDock = nullptr;
  std::unique_ptr<CWnd> m_pView;
  BOOL m_bLocked = FALSE;
  CSize m_dockSize{0, 0};
  int m_nKind = 0;
  int m_nOption = 0;
  int m_nFlag = 0;
};
