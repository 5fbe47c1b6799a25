/*
 * Serves as a base window for views that combines docking and message passing. RecalcLayout lets
 * the tool bars take their part of the client area and hands the rest to LayoutZylView, which
 * derived classes override to arrange their content. Painting fills the background and then calls
 * OnDraw.
 */
#include "zylfc/ZylView.h"

IMPLEMENT_DYNCREATE(CZylView, CWnd)

BEGIN_MESSAGE_MAP(CZylView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_INITIALUPDATE, &CZylView::OnInitialUpdateMessage)
  ON_MESSAGE(kZylProcessorMessage, &CZylView::OnProcessorMessage)
END_MESSAGE_MAP()

CZylView::CZylView() : CZylDockCtrl(this), CZylMiniDockCtrl(this) {}

CZylView::~CZylView() = default;

void CZylView::SetZylViewTitle(LPCSTR title) { SetWindowText(title); }

CString CZylView::GetZylViewTitle() const {
  char title[256];
  // The buffer size includes the terminator, so a title is cut after 255 characters.
  const int length = GetWindowText(title, sizeof title);
  return CString(title, length);
}

void CZylView::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutZylView(RecalcToolBarLayout(client));
}

void CZylView::OnDraw(CDC*) {}

void CZylView::LayoutZylView(const CRect& rect) { RecalcMiniDockLayout(rect); }

int CZylView::OnCreate(LPCREATESTRUCT) { return 0; }

void CZylView::OnDestroy() {}

void CZylView::OnSize(UINT, int, int) { RecalcLayout(); }

// TRUE tells Windows the background is done; OnPaint fills it, which avoids erasing twice.
BOOL CZylView::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  OnDraw(&dc);
}

LRESULT CZylView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

LRESULT CZylView::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  const UINT code = static_cast<UINT>(wParam);
  // This view handles the code first, and its answer is returned whatever the other windows do
  // with it.
  const LRESULT answer = OnZylProcessor(code, lParam);
  SendProcessorToZylWnds(code, lParam);
  return answer;
}
