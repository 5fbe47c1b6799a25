/*
 * Keeps one child list over the whole client area and turns the view's show and hide messages into
 * codes posted to it. OnShowWindow feeds OnActivateView, which compares the new state with
 * m_lastActivate and posts only on a change. m_subscribed records that an activation code was
 * sent, so a deactivation code follows only after one.
 */
#include "views/PairboardView.h"

#include "core/PairboardRecords.h"
#include "zylfc/ZylResource.h"

IMPLEMENT_DYNCREATE(CPairboardView, CZylView)

BEGIN_MESSAGE_MAP(CPairboardView, CZylView)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CPairboardView::CPairboardView() = default;
CPairboardView::~CPairboardView() = default;

int CPairboardView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  m_lastActivate = FALSE;
  m_subscribed = false;
  CRect client;
  GetClientRect(&client);
  m_list.Create(kCaption, this, kListId, client);
  return 0;
}

void CPairboardView::LayoutZylView(const CRect& rect) {
  CZylView::LayoutZylView(rect);
  // A layout that arrives before OnCreate has made the list finds no window to move.
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(&rect);
}

void CPairboardView::OnDraw(CDC*) {}

void CPairboardView::OnShowWindow(BOOL bShow, UINT) { OnActivateView(bShow); }

// The view base's own right-button handling does not run.
void CPairboardView::OnRButtonDown(UINT nFlags, CPoint point) { CWnd::OnRButtonDown(nFlags, point); }

int CPairboardView::OnOpenUserDocument(LPCSTR documentFolder, LPCSTR documentName) {
  m_list.TakeUserSettings();
  return CZylView::OnOpenUserDocument(documentFolder, documentName);
}

int CPairboardView::OnCloseZylView() {
  m_list.ForgetUserSettings();
  return CZylView::OnCloseZylView();
}

void CPairboardView::OnActivateView(BOOL activate) {
  // BOOL may hold any non-zero value; left as it is, 2 after TRUE would pass for a change.
  activate = activate ? TRUE : FALSE;
  // Comes ahead of the repeat check, so activating an already active view still takes the focus.
  if (activate && GetSafeHwnd()) SetFocus();
  if (activate == m_lastActivate) return;
  if (activate) {
    CZylResource* data = CZylDataChannelCtrl::GetResourceClass(pairboard::kMarketDataName);
    // When nothing is served, no code is posted, yet the state is still recorded: the next attempt
    // comes only after a deactivation.
    if (data && data->ResourceData(pairboard::kCodeServing, 0, 0, nullptr, 0, nullptr) != 0) {
      PostToList(CPairboardList::kCodeActivated);
      m_subscribed = true;
    }
  } else if (m_subscribed) {
    PostToList(CPairboardList::kCodeDeactivated);
    m_subscribed = false;
  }
  m_lastActivate = activate;
}

void CPairboardView::PostToList(int code) {
  if (m_list.GetSafeHwnd()) m_list.PostMessage(kZylListProcessorMessage, static_cast<WPARAM>(code), 0);
}
