/*
 * Keeps a set of child windows and shows one at a time under a strip of tabs. m_archives owns them
 * in tab order, and m_nActive is the index of the shown one, or -1 for none; adding, deleting and
 * activating must keep the two in step. A click on a tab and ShowArchivesWnd both lead to
 * Activate, which hides the old page, lays out and shows the new one and then calls
 * OnActiveArchivesWnd. LayoutZylView divides the area between strip and page. Drawing and hit
 * testing both take their rectangles from TabRect, so they agree.
 */
#include "Position.h"
#include "WindowOfClass.h"
#include "zylfc/ZylArchivesView.h"

#include <algorithm>

namespace {

constexpr int kTabPadding = 8;   // on each side of a tab's title
constexpr int kFirstTabLeft = 2;

}  // namespace

// One tab and its page. The window object is owned here, so erasing the entry deletes it.
struct CZylArchivesView::Archive {
  int id;
  CString title;
  CString label;
  int iconId;
  int flag;
  std::unique_ptr<CWnd> wnd;
};

// Text for the strip, found by comparing name with the active archive's label. The link is made
// when drawing, so labels may be set before or after the windows are added.
struct CZylArchivesView::Label {
  CString name;
  int iconId;
  CString shortText;
  CString description;
};

IMPLEMENT_DYNCREATE(CZylArchivesView, CZylView)

BEGIN_MESSAGE_MAP(CZylArchivesView, CZylView)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylArchivesView::CZylArchivesView() = default;

// Defaulted here because Archive is only complete in this file, and destroying the list needs its
// full type.
CZylArchivesView::~CZylArchivesView() = default;

// The id must be unique, and this view must already have its window, as it becomes the parent.
// Without a class a plain CZylView is made. The returned window stays owned by this view.
CWnd* CZylArchivesView::AddArchivesWnd(LPCSTR title, LPCSTR label, int iconId, int id, CRuntimeClass* runtimeClass,
                                       int flag) {
  if (!GetSafeHwnd() || IndexOf(id) >= 0) return nullptr;
  CRuntimeClass* windowClass = runtimeClass ? runtimeClass : RUNTIME_CLASS(CZylView);
  // The size is a placeholder, and without WS_VISIBLE the window stays hidden; Activate gives it
  // its real place and shows it.
  std::unique_ptr<CWnd> wnd = zylfc::CreateWindowOfClass(windowClass, title, WS_CHILD | WS_CLIPSIBLINGS,
                                                         CRect(0, 0, 10, 10), this, static_cast<UINT>(id));
  if (!wnd) return nullptr;
  // Sent before the window joins m_archives, so a lookup made while it is being handled does not
  // find the window yet.
  wnd->SendMessage(WM_INITIALUPDATE);
  m_archives.push_back(std::make_unique<Archive>(
      Archive{id, title ? title : "", label ? label : "", iconId, flag, std::move(wnd)}));
  if (m_nActive < 0) Activate(0);
  RecalcLayout();
  return m_archives.back()->wnd.get();
}

BOOL CZylArchivesView::DelArchivesWnd(int id) {
  const int index = IndexOf(id);
  if (index < 0) return FALSE;
  m_archives[static_cast<std::size_t>(index)]->wnd->DestroyWindow();
  m_archives.erase(m_archives.begin() + index);
  if (index == m_nActive) {
    // Cleared first, because Activate would otherwise return early for an equal index or hide the
    // wrong window.
    m_nActive = -1;
    // The right-hand neighbour takes over, or the left one if the last tab went: of three tabs,
    // deleting active index 1 activates index 1 again, and deleting active index 2 activates
    // min(2, 1) = 1.
    if (!m_archives.empty()) Activate(std::min(index, GetArchivesWndsCount() - 1));
  } else if (index < m_nActive) {
    // A tab before the active one is gone, so the same window now sits one index lower.
    --m_nActive;
  }
  RecalcLayout();
  Invalidate();
  return TRUE;
}

void CZylArchivesView::SetArchivesLabel(LPCSTR label, int iconId, LPCSTR shortText, LPCSTR description) {
  Label entry{label ? label : "", iconId, shortText ? shortText : "", description ? description : ""};
  auto found = std::ranges::find(m_labels, entry.name, &Label::name);
  if (found == m_labels.end())
    m_labels.push_back(std::move(entry));
  else
    *found = std::move(entry);
  Invalidate();
}

// With activate zero nothing changes and the result only tells whether the id exists.
BOOL CZylArchivesView::ShowArchivesWnd(int id, int activate, int) {
  const int index = IndexOf(id);
  if (index < 0) return FALSE;
  if (activate) Activate(index);
  return TRUE;
}

BOOL CZylArchivesView::ShowArchivesWnd(CWnd* wnd, int activate, int n2) {
  const int index = IndexOf(wnd);
  return index < 0 ? FALSE : ShowArchivesWnd(m_archives[static_cast<std::size_t>(index)]->id, activate, n2);
}

void CZylArchivesView::SetArchivesViewStyle(DWORD remove, DWORD add) {
  m_dwArchivesStyle = (m_dwArchivesStyle & ~remove) | add;
  // Before the window exists the style is only stored; LayoutZylView and DrawTabStrip read it
  // later.
  if (!GetSafeHwnd()) return;
  RecalcLayout();
  Invalidate();
}

CWnd* CZylArchivesView::GetActiveArchivesWnd() const {
  return m_nActive < 0 ? nullptr : m_archives[static_cast<std::size_t>(m_nActive)]->wnd.get();
}

CWnd* CZylArchivesView::GetArchivesWnd(int id) const {
  const int index = IndexOf(id);
  return index < 0 ? nullptr : m_archives[static_cast<std::size_t>(index)]->wnd.get();
}

// The rectangle is in client coordinates. The id is checked first because TabRect needs a valid
// index.
BOOL CZylArchivesView::GetArchivesTabRect(int id, LPRECT rect) const {
  const int index = IndexOf(id);
  if (index < 0 || !rect) return FALSE;
  *rect = TabRect(index);
  return TRUE;
}

void CZylArchivesView::SetArchivesWndText(int id, LPCSTR title) {
  const int index = IndexOf(id);
  if (index < 0) return;
  m_archives[static_cast<std::size_t>(index)]->title = title ? title : "";
  // A new title also moves the tabs after it. Their places are measured anew at each use, so
  // repainting is enough.
  Invalidate();
}

POSITION CZylArchivesView::GetFirstArchivesWndPosition() const {
  return m_archives.empty() ? nullptr : zylfc::PositionOfIndex(0);
}

// Returns the window at pos and moves pos on; with three windows it goes from index 0 to 1 to 2,
// then null. A position holds just an index, so deleting a window during a walk shifts what the
// position refers to.
CWnd* CZylArchivesView::GetNextArchivesWnd(POSITION& pos, int* id) const {
  if (!pos) return nullptr;
  const std::size_t index = zylfc::IndexOfPosition(pos);
  // The list may have become shorter since the position was given out; the walk then ends.
  if (index >= m_archives.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = index + 1 < m_archives.size() ? zylfc::PositionOfIndex(index + 1) : nullptr;
  const Archive& archive = *m_archives[index];
  if (id) *id = archive.id;
  return archive.wnd.get();
}

CString CZylArchivesView::GetArchivesWndName(const CWnd* wnd) const {
  const int index = IndexOf(wnd);
  return index < 0 ? CString() : m_archives[static_cast<std::size_t>(index)]->title;
}

void CZylArchivesView::SetArchivesViewTitle(LPCSTR title) {
  m_strViewTitle = title ? title : "";
  SetZylViewTitle(m_strViewTitle);
  Invalidate();
}

void CZylArchivesView::CalcArchivesViewsRect(RECT&) {}

void CZylArchivesView::OnActiveArchivesWnd(CWnd*) {}

void CZylArchivesView::OnArchivesFrameRButtonUp(int, CPoint, LPCSTR, int) {}

int CZylArchivesView::IndexOf(int id) const {
  auto found = std::ranges::find(m_archives, id, [](const auto& archive) { return archive->id; });
  return found == m_archives.end() ? -1 : static_cast<int>(found - m_archives.begin());
}

int CZylArchivesView::IndexOf(const CWnd* wnd) const {
  auto found = std::ranges::find(m_archives, wnd, [](const auto& archive) { return archive->wnd.get(); });
  // A null window counts as not found.
  return !wnd || found == m_archives.end() ? -1 : static_cast<int>(found - m_archives.begin());
}

// Adds up title widths from the left until it reaches index. With the strip at left 0 and titles
// 40 and 30 wide, tab 0 runs from 2 to 58 and tab 1 from 58 to 104. The loop has no other end, so
// index must be valid.
CRect CZylArchivesView::TabRect(int index) const {
  CClientDC dc(const_cast<CZylArchivesView*>(this));
  int left = m_rcTabs.left + kFirstTabLeft;
  for (int i = 0;; ++i) {
    const SIZE text = dc.GetTextExtent(static_cast<LPCSTR>(m_archives[static_cast<std::size_t>(i)]->title));
    const CRect tab(left, m_rcTabs.top + 2, left + text.cx + 2 * kTabPadding, m_rcTabs.bottom);
    if (i == index) return tab;
    left = tab.right;
  }
}

int CZylArchivesView::TabAt(CPoint point) const {
  // Strip space beyond the last tab also gives -1.
  if (!m_rcTabs.PtInRect(point)) return -1;
  for (int i = 0; i < GetArchivesWndsCount(); ++i)
    if (TabRect(i).PtInRect(point)) return i;
  return -1;
}

// The index must be valid, since the new window is used without a check. Activating the current
// tab does nothing and sends no notification.
void CZylArchivesView::Activate(int index) {
  if (index == m_nActive) return;
  if (CWnd* old = GetActiveArchivesWnd()) old->ShowWindow(SW_HIDE);
  m_nActive = index;
  CWnd* wnd = GetActiveArchivesWnd();
  // Done after m_nActive changes and before the window is shown, so the page has its new place
  // when it appears.
  RecalcLayout();
  wnd->ShowWindow(SW_SHOW);
  Invalidate();
  OnActiveArchivesWnd(wnd);
}

void CZylArchivesView::LayoutZylView(const CRect& rect) {
  RECT area = rect;
  // The rectangle is passed by reference, so a change made there moves both the strip and the
  // page.
  CalcArchivesViewsRect(area);
  const int stripHeight = (m_dwArchivesStyle & kZylArchivesNoTabs) ? 0 : kZylArchivesTabHeight;
  // The strip never reaches below the area, and the page's height never becomes negative when the
  // area is lower than the strip. With kZylArchivesNoTabs the strip has no height and the page
  // gets everything.
  m_rcTabs = CRect(area.left, area.top, area.right, std::min<int>(area.bottom, area.top + stripHeight));
  const CRect page(area.left, m_rcTabs.bottom, area.right, std::max<int>(m_rcTabs.bottom, area.bottom));
  // Only the active page is moved; the others get their place when they are activated.
  if (CWnd* wnd = GetActiveArchivesWnd()) wnd->MoveWindow(&page);
}

void CZylArchivesView::OnDraw(CDC* pDC) {
  if (!m_rcTabs.IsRectEmpty()) DrawTabStrip(*pDC);
}

void CZylArchivesView::DrawTabStrip(CDC& dc) {
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  dc.FillSolidRect(m_rcTabs.left, m_rcTabs.bottom - 1, m_rcTabs.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
  for (int i = 0; i < GetArchivesWndsCount(); ++i) {
    CRect tab = TabRect(i);
    if (i == m_nActive) {
      // TabRect leaves 2 free above each tab, so the active one is raised to the top of the strip.
      tab.top -= 2;
      dc.FillSolidRect(&tab, ::GetSysColor(COLOR_WINDOW));
    }
    if (m_dwArchivesStyle & kZylArchivesFlat)
      dc.Draw3dRect(&tab, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    else
      dc.Draw3dRect(&tab, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    dc.DrawText(static_cast<LPCSTR>(m_archives[static_cast<std::size_t>(i)]->title), &tab,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  const CString label = m_nActive < 0 ? CString() : m_archives[static_cast<std::size_t>(m_nActive)]->label;
  auto found = std::ranges::find(m_labels, label, &Label::name);
  // A label entry for the active archive takes precedence over the view's title, which appears
  // only when there is no such entry.
  if (m_nActive >= 0 && found != m_labels.end())
    DrawStripText(dc, found->shortText + "：" + found->description);
  else if (!m_strViewTitle.IsEmpty())
    DrawStripText(dc, m_strViewTitle);
}

void CZylArchivesView::DrawStripText(CDC& dc, const CString& text) {
  CRect area = m_rcTabs;
  area.right -= kTabPadding;
  dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
  dc.DrawText(static_cast<LPCSTR>(text), &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void CZylArchivesView::OnLButtonDown(UINT, CPoint point) {
  const int index = TabAt(point);
  if (index >= 0) Activate(index);
}

void CZylArchivesView::OnRButtonUp(UINT, CPoint point) {
  // A click on the strip beside the tabs is still reported, with index -1 and an empty title. The
  // point is passed in screen coordinates.
  if (!m_rcTabs.PtInRect(point)) return;
  const int index = TabAt(point);
  CPoint screen = point;
  ClientToScreen(&screen);
  OnArchivesFrameRButtonUp(kZylArchivesTabFrame, screen,
                           index < 0 ? "" : static_cast<LPCSTR>(m_archives[static_cast<std::size_t>(index)]->title),
                           index);
}

void CZylArchivesView::OnMouseMove(UINT nFlags, CPoint point) { CWnd::OnMouseMove(nFlags, point); }

void CZylArchivesView::OnDestroy() {
  // Cleared before the base class runs, so that GetActiveArchivesWnd returns null while the child
  // windows are being destroyed.
  m_nActive = -1;
  CZylView::OnDestroy();
}
