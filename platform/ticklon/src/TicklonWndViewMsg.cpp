/*
 * Shows an HTML view in a window of its own. Create settles the view class, has the base window
 * made with it and then loads a page into the view, while a one-shot timer scrolls the view to its
 * end.
 */
#include "ticklon/TicklonWndViewMsg.h"

IMPLEMENT_DYNCREATE(CTicklonWndViewMsg, CZylWnd)

BEGIN_MESSAGE_MAP(CTicklonWndViewMsg, CZylWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CTicklonWndViewMsg::CTicklonWndViewMsg() = default;

CTicklonWndViewMsg::~CTicklonWndViewMsg() = default;

BOOL CTicklonWndViewMsg::Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id,
                                CZylMiniDockCtrl* miniDock, int flag, CRuntimeClass* viewClass) {
  CRuntimeClass* pageClass = viewClass ? viewClass : GetViewClass();
  // GetHtmlView casts without a test, so a class not derived from CTicklonHtmlViewCtrl must be
  // refused before the window exists.
  if (!pageClass || !pageClass->IsDerivedFrom(RUNTIME_CLASS(CTicklonHtmlViewCtrl))) return FALSE;
  if (!CZylWnd::Create(title, kind, rect, option, id, miniDock, flag, pageClass)) return FALSE;
  // The load result is only stored: Create returns TRUE whatever it is.
  m_nPageLoadResult = GetHtmlView()->LoadResourcePage(kPageName);
  return TRUE;
}

CTicklonHtmlViewCtrl* CTicklonWndViewMsg::GetHtmlView() const {
  return static_cast<CTicklonHtmlViewCtrl*>(GetZylWndView());
}

CRuntimeClass* CTicklonWndViewMsg::GetViewClass() const { return RUNTIME_CLASS(CTicklonHtmlViewCtrl); }

// The timer scrolls once: the conversation sets it again after each addition.
void CTicklonWndViewMsg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kScrollToEndTimer) return;
  KillTimer(kScrollToEndTimer);
  if (CTicklonHtmlViewCtrl* view = GetHtmlView()) view->ScrollToEnd();
}
