/*
 * Draws a strip of button-style tabs itself and keeps a command number and a hint for each. m_tabs
 * runs parallel to the control's own items, so tabs have to be added and removed through AddTab
 * and RemoveTab for an index to mean the same in both. The message map takes no mouse messages:
 * the owner feeds pointer positions to TrackHover, which repaints when the hot tab changes.
 * Painting goes through an off-screen DC: band, tabs, then the selected tab's hint.
 */
#include "zylfc/DockViewTabCtrl.h"

#include <algorithm>

#include "win/gdi_classes.h"
#include "win/offscreen_dc.h"
#include "zylfc/ZylDraw.h"

IMPLEMENT_DYNAMIC(CDockViewTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CDockViewTabCtrl, CTabCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr int kHintPadding = 4;

}  // namespace

BOOL CDockViewTabCtrl::Create(CWnd* owner, const RECT& rect, UINT id) {
  return CTabCtrl::Create(WS_CHILD | WS_VISIBLE | TCS_BUTTONS, rect, owner, id);
}

int CDockViewTabCtrl::AddTab(LPCSTR text, UINT commandId, LPCSTR hint) {
  const int index = static_cast<int>(InsertItem(GetItemCount(), text));
  if (index < 0) return -1;
  // Inserted at the index the control gave back, which keeps both lists in step.
  m_tabs.insert(m_tabs.begin() + index, Tab{commandId, CString(hint ? hint : "")});
  return index;
}

bool CDockViewTabCtrl::RemoveTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || !DeleteItem(index)) return false;
  m_tabs.erase(m_tabs.begin() + index);
  // With the last of three tabs gone, a hot index of 2 would name no tab.
  if (m_nHotTab >= static_cast<int>(m_tabs.size())) m_nHotTab = -1;
  return true;
}

UINT CDockViewTabCtrl::CommandOf(int index) const {
  // An index outside the list gives 0, so TabAt's -1 can be passed straight in.
  return index >= 0 && index < static_cast<int>(m_tabs.size()) ? m_tabs[index].command : 0;
}

CString CDockViewTabCtrl::HintOf(int index) const {
  return index >= 0 && index < static_cast<int>(m_tabs.size()) ? m_tabs[index].hint : CString();
}

void CDockViewTabCtrl::SetColors(const COLORREF (&colors)[kColorCount]) {
  std::copy(std::begin(colors), std::end(colors), std::begin(m_colors));
  if (GetSafeHwnd()) Invalidate();
}

COLORREF CDockViewTabCtrl::Color(int index) const { return index >= 0 && index < kColorCount ? m_colors[index] : 0; }

int CDockViewTabCtrl::TabAt(POINT point) const {
  TCHITTESTINFO hit{};
  hit.pt = point;
  return HitTest(&hit);
}

bool CDockViewTabCtrl::TrackHover(POINT point) {
  const int hot = TabAt(point);
  if (hot == m_nHotTab) return false;
  m_nHotTab = hot;
  Invalidate();
  return true;
}

// TRUE tells Windows the background is done; OnPaint covers the whole client area, and erasing
// first would flicker.
BOOL CDockViewTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CDockViewTabCtrl::OnPaint() {
  CPaintDC target(this);
  COffscreenDC dc(&target);
  CRect band;
  GetClientRect(&band);
  CZylDraw::draw_GradientFillNS(&dc, band, -1, Color(kColorBandTop), Color(kColorBandBottom));
  dc.FillSolidRect(band.left, band.bottom - 1, band.Width(), 1, Color(kColorBorder));
  CFont* font = GetFont();
  CFont* previous = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  const int chosen = GetCurSel();
  for (int i = 0; i < GetItemCount(); ++i) DrawTab(dc, i, chosen);
  DrawHint(dc, band, chosen);
  if (previous) dc.SelectObject(previous);
}

void CDockViewTabCtrl::DrawTab(CDC& dc, int index, int chosen) const {
  CRect box;
  if (!GetItemRect(index, &box)) return;
  COLORREF text = Color(kColorText);
  // The selected tab keeps its own colours even while the pointer is over it.
  if (index == chosen) {
    CZylDraw::draw_GradientFillNS(&dc, box, -1, Color(kColorChosenTop), Color(kColorChosenBottom));
    text = Color(kColorChosenText);
  } else if (index == m_nHotTab) {
    CZylDraw::draw_GradientFillNS(&dc, box, -1, Color(kColorHotTop), Color(kColorHotBottom));
    text = Color(kColorHotText);
  } else {
    dc.FillSolidRect(&box, Color(kColorTabFace));
  }
  dc.Draw3dRect(&box, Color(kColorTabHighlight), Color(kColorTabShadow));
  char label[128] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = label;
  item.cchTextMax = sizeof label;
  if (!GetItem(index, &item)) return;
  dc.SetTextColor(text);
  dc.DrawText(label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CDockViewTabCtrl::DrawHint(CDC& dc, const RECT& band, int chosen) const {
  const CString hint = HintOf(chosen);
  if (hint.IsEmpty()) return;
  CRect last;
  // Without tabs the index is -1, the call fails and no hint is drawn.
  if (!GetItemRect(GetItemCount() - 1, &last)) return;
  CRect room(last.right + kHintPadding, band.top, band.right - kHintPadding, band.bottom - 1);
  // A hint that doesn't fit is left out, not cut: with the last tab ending at 200 in a band 300
  // wide, the room runs from 204 to 296, so 92 pixels fit and 93 don't.
  if (dc.GetTextExtent(hint.GetString()).cx > room.Width()) return;
  dc.SetTextColor(Color(kColorTabShadow));
  dc.DrawText(hint.GetString(), hint.GetLength(), &room, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}
