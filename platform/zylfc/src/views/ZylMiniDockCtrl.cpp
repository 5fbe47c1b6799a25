#include "zylfc/ZylMiniDockCtrl.h"

#include <algorithm>
#include <cmath>

#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylWnd.h"

namespace {

// Whether a split at side divides the width (else the height).
bool IsAcross(int side) { return side == kZylSideLeft || side == kZylSideRight; }

}  // namespace

// A cell of the layout: a window, or a split of two cells (the docked window's part first).
struct CZylMiniDockCtrl::Cell {
  CZylWnd* wnd = nullptr;
  int side = 0;
  double ratio = 0;
  std::unique_ptr<Cell> docked{};
  std::unique_ptr<Cell> rest{};

  // By the window's own style: a view made hidden lays out the windows that will show with it.
  bool HasVisibleWindow() const {
    if (wnd) return wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE) != 0;
    return docked->HasVisibleWindow() || rest->HasVisibleWindow();
  }

  // The cell slot holding a window, or null.
  static std::unique_ptr<Cell>* Find(std::unique_ptr<Cell>& slot, const CZylWnd* target) {
    if (!slot) return nullptr;
    if (slot->wnd) return slot->wnd == target ? &slot : nullptr;
    if (auto* found = Find(slot->docked, target)) return found;
    return Find(slot->rest, target);
  }

  // Takes the window's cell out of the tree; its split's other part takes the split's place.
  static void Remove(std::unique_ptr<Cell>& slot, const CZylWnd* target) {
    if (!slot) return;
    if (slot->wnd) {
      if (slot->wnd == target) slot.reset();
      return;
    }
    for (auto* part : {&slot->docked, &slot->rest}) {
      if ((*part)->wnd == target) {
        slot = std::move(part == &slot->docked ? slot->rest : slot->docked);
        return;
      }
    }
    Remove(slot->docked, target);
    Remove(slot->rest, target);
  }

  void Place(const CRect& rect) const {
    if (wnd) {
      if (wnd->GetSafeHwnd()) wnd->MoveWindow(&rect);
      return;
    }
    if (!docked->HasVisibleWindow() || !rest->HasVisibleWindow()) {
      (docked->HasVisibleWindow() ? docked : rest)->Place(rect);
      return;
    }
    const int asked = docked->AskedLength(side);
    const auto [dockedRect, restRect] =
        asked > 0 ? zylfc::SplitDockRectAt(rect, side, asked) : zylfc::SplitDockRect(rect, side, ratio);
    docked->Place(dockedRect);
    rest->Place(restRect);
  }

  // The length a window cell asks for along a split at side, 0 when it asks for none.
  int AskedLength(int splitSide) const {
    if (!wnd) return 0;
    CSize size;
    wnd->OnSetZylWndDockSize(size);
    return IsAcross(splitSide) ? size.cx : size.cy;
  }
};

std::pair<CRect, CRect> zylfc::SplitDockRect(const CRect& rect, int side, double ratio) {
  const int length = IsAcross(side) ? rect.Width() : rect.Height();
  return SplitDockRectAt(rect, side, static_cast<int>(std::lround(length * ratio)));
}

std::pair<CRect, CRect> zylfc::SplitDockRectAt(const CRect& rect, int side, int dockedLength) {
  const int length = IsAcross(side) ? rect.Width() : rect.Height();
  const int share = std::clamp(dockedLength, 0, std::max(length, 0));
  const int restStart = std::min(length, share + kZylSplitterSize);
  CRect docked = rect;
  CRect rest = rect;
  switch (side) {
    case kZylSideLeft: docked.right = rect.left + share; rest.left = rect.left + restStart; break;
    case kZylSideRight: docked.left = rect.right - share; rest.right = rect.right - restStart; break;
    case kZylSideTop: docked.bottom = rect.top + share; rest.top = rect.top + restStart; break;
    default: docked.top = rect.bottom - share; rest.bottom = rect.bottom - restStart; break;
  }
  return {docked, rest};
}

CZylMiniDockCtrl::CZylMiniDockCtrl(CWnd* host) : m_pMiniDockHost(host) {}

CZylMiniDockCtrl::~CZylMiniDockCtrl() {
  for (CZylWnd* wnd : m_windows) wnd->m_pMiniDock = nullptr;
}

void CZylMiniDockCtrl::AddZylWnd(CZylWnd* wnd) {
  m_windows.push_back(wnd);
  if (!m_root) m_root = std::make_unique<Cell>(Cell{wnd});
}

void CZylMiniDockCtrl::RemoveZylWnd(CZylWnd* wnd) {
  std::erase(m_windows, wnd);
  Cell::Remove(m_root, wnd);
}

BOOL CZylMiniDockCtrl::DockZylWnd(CZylWnd* wnd, CZylWnd* against, int side, double ratio, int, int) {
  const auto ours = [this](CZylWnd* w) { return std::ranges::find(m_windows, w) != m_windows.end(); };
  if (!ours(wnd) || !ours(against) || wnd == against || side < kZylSideLeft || side > kZylSideBottom ||
      !(ratio > 0 && ratio < 1))
    return FALSE;
  Cell::Remove(m_root, wnd);
  std::unique_ptr<Cell>* slot = Cell::Find(m_root, against);
  if (!slot) {
    m_root = std::make_unique<Cell>(Cell{against});
    slot = &m_root;
  }
  auto split = std::make_unique<Cell>(Cell{nullptr, side, ratio, std::make_unique<Cell>(Cell{wnd}), std::move(*slot)});
  *slot = std::move(split);
  Reflash(1);
  return TRUE;
}

void CZylMiniDockCtrl::RestoreModelessMiniDockStatus() { Reflash(1); }

void CZylMiniDockCtrl::Reflash(int) { zylfc::RequestHostLayout(m_pMiniDockHost); }

void CZylMiniDockCtrl::RecalcMiniDockLayout(const CRect& rect) {
  if (m_root) m_root->Place(rect);
}
