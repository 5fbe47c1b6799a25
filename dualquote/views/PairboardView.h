// The A+H view (dock view 19199, "A+H动态行情"): its only child is the A+H list, which covers it.  While the
// view is active the list is subscribed: becoming active with quotes served posts the list the reload code,
// becoming inactive after that posts it the end of the subscription, once per change.  The view is active
// while it is shown.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "list/PairboardList.h"
#include "zylfc/ZylView.h"

class CPairboardView : public CZylView {
  DECLARE_DYNCREATE(CPairboardView)

 public:
  static constexpr int kViewId = 19199;
  static constexpr char kCaption[] = "A+H动态行情";
  static constexpr UINT kListId = 1;

  CPairboardView();
  ~CPairboardView() override;

  CPairboardList& GetList() { return m_list; }
  bool IsSubscribed() const { return m_subscribed; }

  // The view became active (non-zero) or inactive.
  void OnActivateView(BOOL activate);
  // The user's document opened: the list takes his settings.
  int OnOpenUserDocument(LPCSTR documentFolder, LPCSTR documentName) override;
  // Log-off: the list forgets his settings.
  int OnCloseZylView() override;

 protected:
  void OnDraw(CDC* pDC) override;
  void LayoutZylView(const CRect& rect) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnRButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  void PostToList(int code);

  CPairboardList m_list;
  BOOL m_lastActivate = FALSE;
  bool m_subscribed = false;
};
