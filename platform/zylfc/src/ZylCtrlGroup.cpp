#include "zylfc/ZylCtrlGroup.h"

#include "win/gdi.h"
#include "zylfc/ZylDraw.h"

namespace {

constexpr COLORREF kButtonTop = RGB(255, 255, 255);
constexpr COLORREF kButtonBottom = RGB(212, 208, 200);
constexpr COLORREF kHotText = RGB(0, 0, 255);
constexpr COLORREF kFocusFrame = RGB(0, 0, 0);

}  // namespace

CZylCtrlGroup::CZylCtrlGroup(CWnd* owner) : m_pOwner(owner) {}

ZylCtrlGroup_Item* CZylCtrlGroup::AddCtrl(LPCSTR text, CWnd* /*parent*/, UINT id, int, int, DWORD style,
                                          int /*decimals*/, void* /*data*/, int, CFont* font, int) {
  auto item = std::make_unique<ZylCtrlGroup_Item>();
  item->text = text ? text : "";
  item->id = id;
  item->style = style;
  item->font = font;
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

void CZylCtrlGroup::SetFocusItem(ZylCtrlGroup_Item* item, int redraw) {
  m_pFocus = item;
  if (m_pOwner && m_pOwner->GetSafeHwnd()) {
    m_pOwner->Invalidate(FALSE);
    if (redraw) m_pOwner->UpdateWindow();
  }
}

CRect CZylCtrlGroup::Placed(const ZylCtrlGroup_Item& item) const {
  CRect rect = item.rect;
  rect.OffsetRect(m_offset);
  return rect;
}

ZylCtrlGroup_Item* CZylCtrlGroup::ItemAt(CPoint point) const {
  for (const auto& item : m_items)
    if (item->visible && item->enabled && Placed(*item).PtInRect(point)) return item.get();
  return nullptr;
}

BOOL CZylCtrlGroup::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
  ZylCtrlGroup_Item* item = ItemAt(point);
  if (!item) return FALSE;
  SetFocusItem(item, 0);
  if (item->IsButton() && m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->SendMessage(kZylCtrlGroupCommand, item->id, 0);
  return TRUE;
}

void CZylCtrlGroup::OnMouseMove(UINT /*nFlags*/, CPoint point) {
  ZylCtrlGroup_Item* hot = ItemAt(point);
  if (hot == m_pHot) return;
  m_pHot = hot;
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->Invalidate(FALSE);
}

CRect CZylCtrlGroup::CalcCtrlGroupRect(CDC* /*dc*/) {
  m_rcGroup.SetRectEmpty();
  for (const auto& item : m_items)
    if (item->visible) m_rcGroup.UnionRect(&m_rcGroup, Placed(*item));
  return m_rcGroup;
}

void CZylCtrlGroup::OnDraw(CDC* dc) {
  if (!dc) return;
  for (const auto& item : m_items)
    if (item->visible && item->IsButton()) DrawButton(dc, *item);
}

void CZylCtrlGroup::DrawButton(CDC* dc, const ZylCtrlGroup_Item& item) const {
  const CRect rect = Placed(item);
  CZylDraw::draw_GradientFillNS(dc, rect, -1, kButtonTop, kButtonBottom);
  dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  if (&item == m_pFocus) {
    CRect focus = rect;
    focus.DeflateRect(2, 2);
    CZylDraw::draw_RectangleBorder(dc, focus, kFocusFrame, 0, 1);
  }
  CFont* previous = item.font ? dc->SelectObject(item.font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  COLORREF colour = ::GetSysColor(COLOR_BTNTEXT);
  if (!item.enabled) colour = ::GetSysColor(COLOR_GRAYTEXT);
  else if (&item == m_pHot) colour = kHotText;
  dc->SetTextColor(colour);
  CRect textRect = rect;
  dc->DrawText(item.text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (previous) dc->SelectObject(previous);
}
