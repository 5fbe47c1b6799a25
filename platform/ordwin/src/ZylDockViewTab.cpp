/*
 * Draws a strip of fixed-width tabs and tells the parent window which one was chosen. A click, a
 * key passed to OnRepondKey and a step given to PerformUserAction all end in SelectTab, which
 * stores the number, repaints and sends the parent a code. Painting and hit testing both take
 * their rectangles from TabRect, so they agree.
 */
#include "ordwin/ZylDockViewTab.h"

#include <string>

#include "ordwin/OrdwinRoad.h"
#include "win/gbk.h"

namespace {

// The position here is the tab number, so the order must match kTabKeys and the codes counted from
// kProcessorFirstTab.
constexpr const char* kTabTexts[CZylDockViewTab::kTabCount] = {"持仓信息(F6)", "成交信息(F7)", "委托信息(F8)",
                                                               "走势图"};
constexpr int kTabWidth = 96;
constexpr COLORREF kStripColor = RGB(236, 233, 216);
constexpr COLORREF kCurTabColor = RGB(255, 255, 255);
constexpr COLORREF kTabLineColor = RGB(128, 128, 128);

}  // namespace

IMPLEMENT_DYNCREATE(CZylDockViewTab, CWnd)

BEGIN_MESSAGE_MAP(CZylDockViewTab, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CZylDockViewTab::Create(CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CWnd::Create(nullptr, "", style, rect, parent, id);
}

const char* CZylDockViewTab::TabText(int index) {
  return index >= 0 && index < kTabCount ? kTabTexts[index] : "";
}

BOOL CZylDockViewTab::OnRepondKey(UINT key, int /*flag*/) {
  for (int index = 0; index < kTabCount; ++index)
    if (kTabKeys[index] == key) return SelectTab(index);
  return FALSE;
}

// Choosing the current tab again still sends the message. Without a window only the number is kept
// and the parent hears nothing.
BOOL CZylDockViewTab::SelectTab(int index) {
  if (index < 0 || index >= kTabCount) return FALSE;
  m_nCurTab = index;
  if (GetSafeHwnd()) Invalidate();
  if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
    parent->SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorFirstTab + index), 0);
  return TRUE;
}

void CZylDockViewTab::SetArrangement(int arrangement, const RECT& rect) {
  m_nArrangement = arrangement;
  if (GetSafeHwnd()) MoveWindow(&rect, TRUE);
}

CRect CZylDockViewTab::TabRect(int index) const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  // Tab 1 covers x 96 to 191; PtInRect leaves out the right edge, so x 192 belongs to tab 2.
  return CRect(index * kTabWidth, 0, (index + 1) * kTabWidth, client.Height());
}

void CZylDockViewTab::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
  for (int index = 0; index < kTabCount; ++index)
    if (TabRect(index).PtInRect(point)) {
      SelectTab(index);
      return;
    }
}

// OnPaint fills the whole client area itself, so erasing first would only add flicker.
BOOL CZylDockViewTab::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CZylDockViewTab::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kStripColor);
  dc.SetBkMode(TRANSPARENT);
  for (int index = 0; index < kTabCount; ++index) {
    CRect tab = TabRect(index);
    if (index == m_nCurTab) dc.FillSolidRect(&tab, kCurTabColor);
    dc.Draw3dRect(&tab, kTabLineColor, kTabLineColor);
    dc.DrawText(kTabTexts[index], -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// An index of 0 or more decides alone. Otherwise the text, turned from UTF-8 into the GBK of the
// tab texts, may be just the beginning of one: 成交信息 finds tab 1.
int CZylDockViewTab::TabNamed(const win::UiItem& item) const {
  if (item.index >= 0) return item.index < kTabCount ? item.index : -1;
  const std::string wanted = win::Utf8ToGbk(item.text);
  for (int index = 0; index < kTabCount; ++index) {
    const std::string text = kTabTexts[index];
    if (text == wanted || text.rfind(wanted, 0) == 0) return index;
  }
  return -1;
}

// The error text is set only when no tab fits; an action other than click or select returns false
// without one.
bool CZylDockViewTab::PerformUserAction(const win::UiStep& step, std::string* error) {
  if (step.action != win::UiStep::Action::Click && step.action != win::UiStep::Action::Select) return false;
  const int index = TabNamed(step.item);
  if (index < 0) {
    if (error) *error = "no tab " + step.item.Describe();
    return false;
  }
  SelectTab(index);
  return true;
}
