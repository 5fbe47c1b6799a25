/*
 * Loads tool bars for a host window and lays them out along its four sides. LoadToolBar creates a
 * bar with its image strip, keeps it in m_toolBars and sends the host a size message so that it
 * arranges itself again. RecalcToolBarLayout then cuts the visible bars' strips off a rectangle in
 * loading order and returns what remains. The dock owns the bars, so the pointers it hands out
 * last no longer than it does.
 */
#include "zylfc/ZylDockCtrl.h"

#include <algorithm>
#include <array>
#include <string>

#include "win/imagelist.h"
#include "win/uidriver.h"
#include "zylfc/ZylToolBar.h"

namespace {

// The strip's images, or null (an error of the UI driver names a bitmap that isn't registered).
HIMAGELIST LoadStripImages(UINT bitmapId, COLORREF transparent, int cx, LPCSTR name) {
  CImageList images;
  if (!images.Create(bitmapId, cx, 0, transparent)) {
    win::UiDriver::Instance().ReportError("tool bar \"" + std::string(name ? name : "") + "\": bitmap " +
                                          std::to_string(bitmapId) + " is not registered");
    return nullptr;
  }
  // Detach gives the image list to the caller; otherwise the local CImageList would destroy it on
  // return.
  return images.Detach();
}

}  // namespace

void zylfc::RequestHostLayout(CWnd* host) {
  if (!host || !host->GetSafeHwnd()) return;
  CRect client;
  host->GetClientRect(&client);
  // The size has not changed, so Windows would send no WM_SIZE by itself; the message carries the
  // present client size to make the host run its layout.
  host->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

CZylDockCtrl::CZylDockCtrl(CWnd* host) : m_pDockHost(host) {}

CZylDockCtrl::~CZylDockCtrl() = default;

void CZylDockCtrl::OnActivateZylView(bool) {}

CZylToolBar* CZylDockCtrl::LoadToolBar(UINT bitmapId, COLORREF transparent, const UINT* ids, int count, int cx, int cy,
                                       LPCSTR name, CWnd* owner, CWnd* target) {
  if (!m_pDockHost || !m_pDockHost->GetSafeHwnd() || count < 0 || (count > 0 && !ids)) return nullptr;
  CWnd* commandTarget = target ? target : owner ? owner : m_pDockHost;
  auto bar = std::make_unique<CZylToolBar>(name ? name : "", std::vector<UINT>(ids, ids + count), cx, cy,
                                           commandTarget);
  // The bar joins the list only once its window exists, so a failed creation leaves m_toolBars
  // unchanged.
  if (!bar->Create(m_pDockHost, LoadStripImages(bitmapId, transparent, cx, name))) return nullptr;
  m_toolBars.push_back(std::move(bar));
  zylfc::RequestHostLayout(m_pDockHost);
  return m_toolBars.back().get();
}

CZylToolBar* CZylDockCtrl::GetZylToolBar(LPCSTR name) const {
  auto found = std::ranges::find_if(m_toolBars, [name](const auto& bar) { return bar->GetName() == (name ? name : ""); });
  return found == m_toolBars.end() ? nullptr : found->get();
}

void CZylDockCtrl::ShowToolBarButton(UINT id, BOOL show) {
  for (auto& bar : m_toolBars) bar->ShowToolBarButton(id, show);
}

void CZylDockCtrl::SetButtonEnable(UINT id, BOOL enable) {
  for (auto& bar : m_toolBars) bar->EnableButton(id, enable);
}

// Loading order decides who gets the corners. With a rect of 0,0 to 800,600, a top bar 28 thick
// takes the full width and leaves 0,28 to 800,600; a left bar after it starts at y 28.
CRect CZylDockCtrl::RecalcToolBarLayout(CRect rect) {
  // The bar placed last on each side, with its place, for the bars docked beside it.
  std::array<DockedBar, kZylSideBottom + 1> lastOnSide{};
  for (auto& bar : m_toolBars) {
    // The bar's own style: a view made hidden lays out bars that will show with it.
    if (!bar->GetSafeHwnd() || (bar->GetStyle() & WS_VISIBLE) == 0) continue;
    const int side = bar->GetToolBarAlign();
    // The side is used as an index, so it must lie between 0 and kZylSideBottom.
    DockedBar& last = lastOnSide[side];
    if (bar->IsDockedBeside() && PlaceBeside(last, *bar)) continue;
    const CSize size = bar->CalcBarSize();
    CRect place = rect;
    switch (side) {
      // A bar's cy is its thickness on vertical sides too, and cx its length. The min and max stop
      // a bar thicker than the remaining space from turning the rectangle inside out.
      case kZylSideLeft: place.right = std::min(rect.right, rect.left + size.cy); rect.left = place.right; break;
      case kZylSideRight: place.left = std::max(rect.left, rect.right - size.cy); rect.right = place.left; break;
      case kZylSideBottom: place.top = std::max(rect.top, rect.bottom - size.cy); rect.bottom = place.top; break;
      default: place.bottom = std::min(rect.bottom, rect.top + size.cy); rect.top = place.bottom; break;
    }
    bar->MoveWindow(&place);
    last = {bar.get(), place};
  }
  return rect;
}

// Shares the last bar's strip with this bar, or returns false and moves nothing, so that the
// caller opens a new strip. On a strip from 0 to 800, a first bar 200 long puts the split at 200;
// a second bar 300 long fits into the remaining 600 and gets all of it.
bool CZylDockCtrl::PlaceBeside(DockedBar& last, CZylToolBar& bar) {
  if (!last.bar) return false;
  const bool vertical = last.bar->GetToolBarAlign() == kZylSideLeft || last.bar->GetToolBarAlign() == kZylSideRight;
  const CRect line = last.place;
  // Along the line: the bar before keeps its own length; across it: the line's thickness must hold this bar.
  const CSize own = last.bar->CalcBarSize();
  const CSize size = bar.CalcBarSize();
  const int lineStart = vertical ? line.top : line.left;
  const int lineEnd = vertical ? line.bottom : line.right;
  const int split = std::min(lineEnd, lineStart + own.cx);
  if (lineEnd - split < size.cx || size.cy > (vertical ? line.Width() : line.Height())) return false;
  CRect before = line;
  CRect beside = line;
  if (vertical) {
    before.bottom = beside.top = split;
  } else {
    before.right = beside.left = split;
  }
  last.bar->MoveWindow(&before);
  bar.MoveWindow(&beside);
  // The new bar's part becomes the strip to divide next, so a third bar splits only the remainder
  // and leaves the first bar where it is.
  last = {&bar, beside};
  return true;
}
