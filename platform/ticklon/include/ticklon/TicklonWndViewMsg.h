// The messaging library's received pane: a window of a mini dock whose view is an HTML page control
// (CTicklonHtmlViewCtrl or a class derived from it) showing the page "view.htm".  The pane has no tool bar.
//
// Timer kScrollToEndTimer set on the pane (the conversation sets it after adding to the page) scrolls the
// page to its end once.
//
// Owner thread only.
#pragma once

#include "ticklon/TicklonHtmlViewCtrl.h"
#include "zylfc/ZylWnd.h"

class CTicklonWndViewMsg : public CZylWnd {
  DECLARE_DYNCREATE(CTicklonWndViewMsg)

 public:
  static constexpr UINT_PTR kScrollToEndTimer = CTicklonHtmlViewCtrl::kScrollToEndTimer;  // 26
  static constexpr const char* kPageName = "view.htm";

  CTicklonWndViewMsg();
  ~CTicklonWndViewMsg() override;

  // As CZylWnd::Create, the view made from viewClass (null: GetViewClass()) and loaded with kPageName.
  // FALSE, with nothing made, when the window or the view can't be made; a page that doesn't load leaves the
  // view empty and is told by GetPageLoadResult.
  BOOL Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id, CZylMiniDockCtrl* miniDock, int flag = 1,
              CRuntimeClass* viewClass = nullptr);

  CTicklonHtmlViewCtrl* GetHtmlView() const;
  // LoadResourcePage's answer for the page: 0 loaded; -1 before Create.
  int GetPageLoadResult() const { return m_nPageLoadResult; }

  // The class of the view (a CTicklonHtmlViewCtrl); the base's own by default.
  virtual CRuntimeClass* GetViewClass() const;

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  int m_nPageLoadResult = -1;
};
