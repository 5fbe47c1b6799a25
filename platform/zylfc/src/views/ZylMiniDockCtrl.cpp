/*
 * Lays out a host's child windows as a binary tree of splits and swaps whole sets of them by mode.
 * Templates and modes are registered first; setting a mode then makes its windows from the
 * templates, docks each against the main one and shows them. A change to the tree only asks the
 * host for a layout, and the rectangles are worked out when the layout call comes back with the
 * area to fill. The window list and the tree hold plain pointers, while the objects made for a
 * mode are owned separately, so a window that goes must leave both the list and the tree.
 */
#include "zylfc/ZylMiniDockCtrl.h"

#include <algorithm>
#include <cmath>

#include "Position.h"
#include "WindowOfClass.h"
#include "win/modal.h"

#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylWnd.h"

namespace {

// Whether a split at side divides the width (else the height).
bool IsAcross(int side) { return side == kZylSideLeft || side == kZylSideRight; }

// The child ids of a mode's windows: the main window's, then one more for each next window.
constexpr UINT kZylModeWndIdFirst = 0xE100;

// Both bounds are strict: a proportion of 0 or 1 would leave one part of the split with nothing. A
// NaN fails as well, since its comparisons are false.
bool IsUsablePlacement(const ZylVIEW_WNDDEFINE& placement) {
  return placement.bySide >= kZylSideLeft && placement.bySide <= kZylSideBottom && placement.fProportion > 0 &&
         placement.fProportion < 1;
}

}  // namespace

// A cell of the layout: a window, or a split of two cells (the docked window's part first).
struct CZylMiniDockCtrl::Cell {
  // Not owned. Null marks a split, and then both docked and rest must be set, since the methods
  // below follow them unchecked.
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
    // Returns the address of the owning pointer, not the cell, so that DockZylWnd can put a split
    // in the cell's place. It holds only until the tree next changes.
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
    // The parts are looked at from their split, because emptying just the window's own slot would
    // leave a split with a null part.
    for (auto* part : {&slot->docked, &slot->rest}) {
      if ((*part)->wnd == target) {
        // The surviving part is released from the split before the assignment deletes that split.
        // The loop's pointers dangle afterwards, hence the immediate return.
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
    // With one part hidden, the other takes the whole rectangle, splitter included. The hidden
    // part isn't moved and keeps its old place.
    if (!docked->HasVisibleWindow() || !rest->HasVisibleWindow()) {
      (docked->HasVisibleWindow() ? docked : rest)->Place(rect);
      return;
    }
    // A length asked for by the docked window wins over the ratio. Only a single window can ask: a
    // docked part that is itself a split answers 0.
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

// With a width of 200 and a ratio of 0.25, a left split docks 50.
std::pair<CRect, CRect> zylfc::SplitDockRect(const CRect& rect, int side, double ratio) {
  const int length = IsAcross(side) ? rect.Width() : rect.Height();
  return SplitDockRectAt(rect, side, static_cast<int>(std::lround(length * ratio)));
}

// For a left split of 0 to 200 at 50, docked is 0 to 50 and rest runs from 50 plus the splitter to
// 200. Asked for 250, docked gets all 200 and rest is empty.
std::pair<CRect, CRect> zylfc::SplitDockRectAt(const CRect& rect, int side, int dockedLength) {
  const int length = IsAcross(side) ? rect.Width() : rect.Height();
  // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't allow.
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
  // The back pointers are cut before any window object goes, so that none still points to a
  // control being destroyed.
  for (CZylWnd* wnd : m_windows) wnd->m_pMiniDock = nullptr;
  m_windows.clear();
  m_modeWnds.clear();  // the windows of the mode go with their objects
}

// The first window becomes the root and fills the area. Later ones are only listed, without a
// place, until DockZylWnd gives them a cell.
void CZylMiniDockCtrl::AddZylWnd(CZylWnd* wnd) {
  m_windows.push_back(wnd);
  if (!m_root) m_root = std::make_unique<Cell>(Cell{wnd});
}

void CZylMiniDockCtrl::RemoveZylWnd(CZylWnd* wnd) {
  std::erase(m_windows, wnd);
  Cell::Remove(m_root, wnd);
}

// Both windows must already have come in through AddZylWnd. Docking a window that has a cell moves
// it.
BOOL CZylMiniDockCtrl::DockZylWnd(CZylWnd* wnd, CZylWnd* against, int side, double ratio, int, int) {
  const auto ours = [this](CZylWnd* w) { return std::ranges::find(m_windows, w) != m_windows.end(); };
  if (!ours(wnd) || !ours(against) || wnd == against || side < kZylSideLeft || side > kZylSideBottom ||
      !(ratio > 0 && ratio < 1))
    return FALSE;
  // The removal comes before the search, as it can delete the split that holds the other window's
  // slot.
  Cell::Remove(m_root, wnd);
  std::unique_ptr<Cell>* slot = Cell::Find(m_root, against);
  // A target without a cell starts a new tree; windows of the old one stay listed but are no
  // longer placed.
  if (!slot) {
    m_root = std::make_unique<Cell>(Cell{against});
    slot = &m_root;
  }
  // The target's cell becomes the rest of the new split. Dock A left of B, then C on top of B:
  // only B's part is divided, so A keeps the full height.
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

BOOL CZylMiniDockCtrl::AddZylWndTemplate(int, LPCSTR name, CRuntimeClass* runtimeClass, int wndType, int,
                                         LPCSTR, CRuntimeClass*, CRuntimeClass* viewClass) {
  // MakeModeWnd casts the created object to CZylWnd unchecked and relies on this test.
  if (!zylfc::IsCreatableWindowClass(runtimeClass) || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CZylWnd)) ||
      (viewClass && !zylfc::IsCreatableWindowClass(viewClass)))
    return FALSE;
  m_templates.push_back({name ? name : "", runtimeClass, wndType, viewClass});
  return TRUE;
}

// Takes a deep copy, so the caller's arrays may go afterwards. One bad group or placement refuses
// the whole mode before m_modes is touched.
BOOL CZylMiniDockCtrl::AddZylWndDockMode(const ZylVIEW_MODEDEFINE* mode, void*) {
  if (!mode || mode->nGroupCount < 0 || (mode->nGroupCount > 0 && !mode->pGroups)) return FALSE;
  DockMode copy{*mode, {}, {}};
  for (int g = 0; g < mode->nGroupCount; ++g) {
    const ZylVIEW_GROUPDEFINE& group = mode->pGroups[g];
    if (group.nWndCount < 0 || (group.nWndCount > 0 && !group.pWnds)) return FALSE;
    std::vector<ZylVIEW_WNDDEFINE> windows(group.pWnds, group.pWnds + group.nWndCount);
    if (!std::ranges::all_of(windows, IsUsablePlacement)) return FALSE;
    copy.groups.push_back(group);
    copy.windows.push_back(std::move(windows));
  }
  // The copy points to its own arrays.
  copy.mode.pGroups = nullptr;
  // Set after the last push_back, once the arrays have stopped growing. Moving the copy into
  // m_modes keeps them valid, as a moved vector hands over its buffer.
  for (std::size_t g = 0; g < copy.groups.size(); ++g) copy.groups[g].pWnds = copy.windows[g].data();
  if (!copy.groups.empty()) copy.mode.pGroups = copy.groups.data();
  std::erase_if(m_modes, [mode](const DockMode& known) { return known.mode.nMode == mode->nMode; });
  m_modes.push_back(std::move(copy));
  return TRUE;
}

// The first template of a type wins. The pointer lasts until another template is added.
const CZylMiniDockCtrl::Template* CZylMiniDockCtrl::TemplateOf(int wndType) const {
  auto found = std::ranges::find(m_templates, wndType, &Template::wndType);
  return found == m_templates.end() ? nullptr : &*found;
}

std::unique_ptr<CZylWnd> CZylMiniDockCtrl::MakeModeWnd(const Template& from, int index) {
  std::unique_ptr<CZylWnd> wnd(static_cast<CZylWnd*>(from.runtimeClass->CreateObject()));
  CRect area;
  m_pMiniDockHost->GetClientRect(&area);
  if (!wnd->Create(from.name.c_str(), from.wndType, area, 0, kZylModeWndIdFirst + static_cast<UINT>(index), this, 1,
                   from.viewClass))
    return nullptr;
  wnd->LockDockStatus(1);
  return wnd;
}

void CZylMiniDockCtrl::ClearModeWnds() {
  // A window's own handling may have asked for the change, or a question of a window may be up (functions shown
  // one after another meanwhile): the handling resumes once the change or the question is over, so the objects
  // of windows that went outlive it, deleted at a change made while no modal loop runs.
  if (!win::ModalLoop::AnyRunning()) m_retired.clear();
  for (ModeWnd& shown : m_modeWnds) {
    if (!shown.owned) continue;
    shown.owned->DestroyWindow();
    m_retired.push_back(std::move(shown.owned));
  }
  m_modeWnds.clear();
}

// The mode's number is also the window type of its main window, so a mode needs a template of the
// same number.
BOOL CZylMiniDockCtrl::SetZylWndDockMode(int mode) {
  if (!m_pMiniDockHost || !m_pMiniDockHost->GetSafeHwnd()) return FALSE;
  auto found = std::ranges::find_if(m_modes, [mode](const DockMode& known) { return known.mode.nMode == mode; });
  const Template* mainTemplate = TemplateOf(mode);
  if (found == m_modes.end() || !mainTemplate) return FALSE;
  // Made before the old windows are cleared, so a failure here leaves the present mode standing.
  std::unique_ptr<CZylWnd> main = MakeModeWnd(*mainTemplate, 0);
  if (!main) return FALSE;
  ClearModeWnds();
  CZylWnd* mainWnd = main.get();
  // While the old windows still had cells, AddZylWnd gave the new main window none, so it may have
  // to be made the root here.
  if (!m_root || !Cell::Find(m_root, mainWnd)) m_root = std::make_unique<Cell>(Cell{mainWnd});
  m_modeWnds.push_back({{mode, mainTemplate->runtimeClass, mainWnd}, std::move(main)});
  for (const std::vector<ZylVIEW_WNDDEFINE>& group : found->windows) {
    for (const ZylVIEW_WNDDEFINE& placement : group) {
      const Template* from = TemplateOf(placement.nWndType);
      std::unique_ptr<CZylWnd> wnd = from ? MakeModeWnd(*from, static_cast<int>(m_modeWnds.size())) : nullptr;
      // Each window splits what the main window has left. After a left one at 0.25, a bottom one
      // at 0.5 takes half the height of the remaining three quarters.
      if (wnd) DockZylWnd(wnd.get(), mainWnd, placement.bySide, placement.fProportion, 0, 0);
      // A window that couldn't be made still gets an entry, with a null pointer, so the entries
      // stay in step with the mode's definition.
      m_modeWnds.push_back({{placement.nWndType, from ? from->runtimeClass : nullptr, wnd.get()}, std::move(wnd)});
    }
  }
  m_nDockMode = mode;
  // Showing comes before the layout request, because Place gives room only to windows with the
  // visible style.
  for (ModeWnd& shown : m_modeWnds)
    if (shown.owned) shown.owned->ShowWindow(SW_SHOW);
  Reflash(1);
  OnDynZylWndCreateAfter();
  return TRUE;
}

POSITION CZylMiniDockCtrl::GetFirstZylMiniDockPosition() const {
  return m_modeWnds.empty() ? nullptr : zylfc::PositionOfIndex(0);
}

// Returns the entry at pos and moves pos on, to null after the last. A position beyond the list,
// as after a change to a smaller mode, ends the walk.
const ZylMINIDOCK_WND* CZylMiniDockCtrl::GetNextZylMiniDock(POSITION& pos) const {
  if (!pos) return nullptr;
  const std::size_t index = zylfc::IndexOfPosition(pos);
  if (index >= m_modeWnds.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = index + 1 < m_modeWnds.size() ? zylfc::PositionOfIndex(index + 1) : nullptr;
  return &m_modeWnds[index].entry;
}

void CZylMiniDockCtrl::SendProcessorToZylWnds(UINT code, LPARAM param) {
  // A handler may add or remove windows, so the round runs over a copy and checks each against the
  // live list before the call. Windows added meanwhile are not called.
  const std::vector<CZylWnd*> windows = m_windows;
  for (CZylWnd* wnd : windows)
    if (std::ranges::find(m_windows, wnd) != m_windows.end()) wnd->OnZylProcessor(code, param);
}
