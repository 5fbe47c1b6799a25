#include "zylfc/DockViewTabCtrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDockViewTabCtrl, CTabCtrl)

BOOL CDockViewTabCtrl::Create(CWnd* owner, const RECT& rect, UINT id) {
  return CTabCtrl::Create(WS_CHILD | WS_VISIBLE | TCS_BUTTONS, rect, owner, id);
}

int CDockViewTabCtrl::AddTab(LPCSTR text, UINT commandId, LPCSTR hint) {
  const int index = static_cast<int>(InsertItem(GetItemCount(), text));
  if (index < 0) return -1;
  m_tabs.insert(m_tabs.begin() + index, Tab{commandId, CString(hint ? hint : "")});
  return index;
}

bool CDockViewTabCtrl::RemoveTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs.size()) || !DeleteItem(index)) return false;
  m_tabs.erase(m_tabs.begin() + index);
  if (m_nHotTab >= static_cast<int>(m_tabs.size())) m_nHotTab = -1;
  return true;
}

UINT CDockViewTabCtrl::CommandOf(int index) const {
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
