/*
 * Implements a dockable child window that sits in a mini dock's host window and carries one view
 * below a painted caption strip. Create makes the window first, then the view, and tells the dock
 * last, so a failure on the way leaves nothing registered there. After that, changes of visibility
 * or dock size go through ReflashMainFrame to the dock. The view's place follows from the client
 * area and the lock state, and OnSize lets the tool bars take their part of it first.
 */
#include "WindowOfClass.h"
#include "zylfc/ZylWnd.h"

#include "zylfc/ZylMiniDockCtrl.h"
#include "zylfc/ZylView.h"

IMPLEMENT_DYNCREATE(CZylWnd, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CZylWnd::CZylWnd() : CZylDockCtrl(this) {}

// OnDestroy clears m_pMiniDock, so this removal runs only when the object goes while the dock
// still lists it.
CZylWnd::~CZylWnd() {
  if (m_pMiniDock) m_pMiniDock->RemoveZylWnd(this);
}

BOOL CZylWnd::Create(LPCSTR title, int kind, const RECT& rect, int option, UINT id, CZylMiniDockCtrl* miniDock,
                     int flag, CRuntimeClass* viewClass, CRuntimeClass*, int) {
  CWnd* host = miniDock ? miniDock->GetMiniDockHost() : nullptr;
  if (!host || !host->GetSafeHwnd() || GetSafeHwnd()) return FALSE;
  m_nKind = kind;
  m_nOption = option;
  m_nFlag = flag;
  if (!CreateEx(0, nullptr, title ? title : "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, host, id))
    return FALSE;
  if (viewClass && !CreateView(viewClass)) {
    // m_pMiniDock is not set yet, so the destruction does not ask the dock to remove a window it
    // never got.
    DestroyWindow();
    return FALSE;
  }
  m_pMiniDock = miniDock;
  miniDock->AddZylWnd(this);
  return TRUE;
}

BOOL CZylWnd::CreateDocView(CRuntimeClass* viewClass, CRuntimeClass*) {
  if (!GetSafeHwnd() || m_pView) return FALSE;
  return CreateView(viewClass);
}

BOOL CZylWnd::CreateView(CRuntimeClass* viewClass) {
  std::unique_ptr<CWnd> view =
      zylfc::CreateWindowOfClass(viewClass, "", WS_CHILD | WS_VISIBLE, ViewRect(), this, kZylWndViewId);
  if (!view) return FALSE;
  m_pView = std::move(view);
  // Sent after m_pView is stored, so a handler that comes back to this window already finds its
  // view.
  m_pView->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

void CZylWnd::LockDockStatus(int lock) {
  m_bLocked = lock != 0;
  zylfc::RequestHostLayout(this);
}

void CZylWnd::Show(int show, int) {
  ShowWindow(show ? SW_SHOW : SW_HIDE);
  ReflashMainFrame();
}

void CZylWnd::OnSetZylWndDockSize(CSize& size) { size = m_dockSize; }

void CZylWnd::SetDockSize(int cx, int cy) {
  m_dockSize = CSize(std::max(cx, 0), std::max(cy, 0));
  ReflashMainFrame();
}

void CZylWnd::ReflashMainFrame() {
  if (m_pMiniDock) m_pMiniDock->Reflash(1);
}

CWnd* CZylWnd::GetParentView() const { return m_pMiniDock ? m_pMiniDock->GetMiniDockHost() : nullptr; }

CRect CZylWnd::ViewRect() const {
  CRect rect;
  GetClientRect(&rect);
  // A locked window has no caption. The minimum keeps the top from passing the bottom in a window
  // lower than the caption, which gives an empty rectangle, not an inverted one.
  if (!m_bLocked) rect.top = std::min<int>(rect.bottom, rect.top + kZylWndCaptionHeight);
  return rect;
}

void CZylWnd::OnDraw(CDC*) {}

int CZylWnd::OnCreate(LPCREATESTRUCT) { return 0; }

void CZylWnd::OnDestroy() {
  if (m_pMiniDock) m_pMiniDock->RemoveZylWnd(this);
  m_pMiniDock = nullptr;
}

void CZylWnd::OnSize(UINT, int, int) {
  CRect rest = RecalcToolBarLayout(ViewRect());
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->MoveWindow(&rest);
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL CZylWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (!m_bLocked) {
    CRect caption(client.left, client.top, client.right, client.top + kZylWndCaptionHeight);
    dc.FillSolidRect(&caption, ::GetSysColor(COLOR_ACTIVECAPTION));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    char title[256];
    const int length = GetWindowText(title, sizeof title);
    caption.left += 4;
    dc.DrawText(title, length, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  OnDraw(&dc);
}
