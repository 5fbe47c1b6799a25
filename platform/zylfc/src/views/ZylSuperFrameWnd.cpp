/*
 * Arranges child views side by side in a frame, each as wide as its ratio among the shown ones.
 * AddView creates a window and gives it to m_views, which owns it; adding, showing or hiding a
 * view calls RecalcLayout so that the others make room. One of the held views is the active one,
 * and changes of activation are passed on only to views that are also a CZylDockCtrl.
 */
#include "WindowOfClass.h"
#include "zylfc/ZylSuperFrameWnd.h"

#include <algorithm>

#include "zylfc/ZylMiniDockCtrl.h"
#include "zylfc/ZylToolBar.h"

IMPLEMENT_DYNCREATE(CZylSuperFrameWnd, CZylView)

CZylSuperFrameWnd::CZylSuperFrameWnd() = default;

CZylSuperFrameWnd::~CZylSuperFrameWnd() = default;

CWnd* CZylSuperFrameWnd::AddView(LPCSTR title, int, int, UINT, CRuntimeClass* viewClass, CRuntimeClass*, int,
                                 float ratio, int show) {
  CRuntimeClass* windowClass = viewClass ? viewClass : RUNTIME_CLASS(CZylView);
  // Written as a negation so that a NaN ratio is refused too.
  if (!GetSafeHwnd() || !(ratio > 0 && ratio <= 1)) return nullptr;
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (show ? WS_VISIBLE : 0);
  const UINT id = kZylFrameFirstViewId + static_cast<UINT>(m_views.size());
  // The 10 by 10 rectangle is provisional; the RecalcLayout below gives a shown view its place.
  std::unique_ptr<CWnd> view = zylfc::CreateWindowOfClass(windowClass, title, style, CRect(0, 0, 10, 10), this, id);
  if (!view) return nullptr;
  // The view is not yet in m_views here, so HoldsView denies it while it handles this message.
  view->SendMessage(WM_INITIALUPDATE);
  m_views.push_back({std::move(view), ratio});
  // The first view becomes active without being told through TellActivation.
  if (!m_pActiveView) m_pActiveView = m_views.back().wnd.get();
  RecalcLayout();
  return m_views.back().wnd.get();
}

BOOL CZylSuperFrameWnd::ShowView(CWnd* view, BOOL show) {
  if (!HoldsView(view)) return FALSE;
  view->ShowWindow(show ? SW_SHOW : SW_HIDE);
  RecalcLayout();
  return TRUE;
}

namespace {

void TellActivation(CWnd* view, bool activated) {
  // A null view and a view that is no CZylDockCtrl both yield null here and are passed over.
  if (auto* dock = dynamic_cast<CZylDockCtrl*>(view)) dock->OnActivateZylView(activated);
}

}  // namespace

BOOL CZylSuperFrameWnd::SetActiveZylView(CWnd* view) {
  if (!HoldsView(view)) return FALSE;
  if (view == m_pActiveView) return TRUE;
  TellActivation(m_pActiveView, false);
  m_pActiveView = view;
  TellActivation(view, true);
  return TRUE;
}

void CZylSuperFrameWnd::OnActivateZylView(bool activated) { TellActivation(m_pActiveView, activated); }

CWnd* CZylSuperFrameWnd::GetView(int index) const {
  return index >= 0 && index < GetViewCount() ? m_views[static_cast<size_t>(index)].wnd.get() : nullptr;
}

bool CZylSuperFrameWnd::HoldsView(const CWnd* view) const {
  return view && std::ranges::any_of(m_views, [view](const FrameView& held) { return held.wnd.get() == view; });
}

// Each shown view in turn takes its share of what the views before it left, so the last one ends at the
// right edge whatever the rounding.
void CZylSuperFrameWnd::LayoutZylView(const CRect& area) {
  CRect rect = area;
  std::vector<const FrameView*> shown;
  double ratioLeft = 0;
  for (const FrameView& view : m_views) {
    if (!(view.wnd->GetStyle() & WS_VISIBLE)) continue;  // the frame itself may be hidden
    shown.push_back(&view);
    ratioLeft += view.ratio;
  }
  for (const FrameView* view : shown) {
    // Ratios need not add up to 1. For 0.5, 0.25 and 0.25 on 400 pixels the fractions are 0.5 of
    // 400, then 0.5 of the remaining 200, and the last view takes the 100 left.
    const auto [viewRect, rest] = zylfc::SplitDockRect(rect, kZylSideLeft, view->ratio / ratioLeft);
    view->wnd->MoveWindow(view == shown.back() ? &rect : &viewRect);
    rect = rest;
    ratioLeft -= view->ratio;
  }
}
