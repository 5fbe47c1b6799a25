// The tab strip of the order windows: four tabs, holdings, trades, orders and the trend chart.  A picked tab
// (a click, OnRepondKey, the UI driver's Select or Click on a tab's text) is reported to the parent window as
// processor code kProcessorFirstTab + index (47001 to 47004), sent as kProcessorMessage.
//
// Owner thread only.
#pragma once

#include "win/gdi_classes.h"
#include "win/uidriver.h"
#include "win/wnd.h"

class CZylDockViewTab : public CWnd, public win::UserActionTarget {
  DECLARE_DYNCREATE(CZylDockViewTab)

 public:
  static constexpr int kTabCount = 4;
  // The keys that pick tabs 0 to 3: F6, F7, F8 and the chart's own key.
  static constexpr UINT kTabKeys[kTabCount] = {117, 118, 119, 47065};
  // Arrangements of the owner: the strip under the form (stacked) or beside it.
  static constexpr int kStacked = 0;
  static constexpr int kSideBySide = 1;

  BOOL Create(CWnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
  using CWnd::Create;

  // Picks the tab of key (kTabKeys) and reports it; flag 1 for a key the user pressed, 0 from a set-up.  TRUE
  // when the key is one of the tabs'.
  BOOL OnRepondKey(UINT key, int flag);
  // Picks tab index (0..3) and reports it; FALSE outside.
  BOOL SelectTab(int index);
  int GetCurTab() const { return m_nCurTab; }
  static const char* TabText(int index);

  // The owner's arrangement and the strip's rectangle (parent client coordinates).
  void SetArrangement(int arrangement, const RECT& rect);
  int GetArrangement() const { return m_nArrangement; }
  CRect TabRect(int index) const;

  bool PerformUserAction(const win::UiStep& step, std::string* error) override;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  int TabNamed(const win::UiItem& item) const;

  int m_nCurTab = 0;
  int m_nArrangement = kStacked;
};
