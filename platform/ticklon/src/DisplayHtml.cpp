#include "ticklon/DisplayHtml.h"

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gdi_classes.h"

namespace {
constexpr int kTextMargin = 4;
}  // namespace

IMPLEMENT_DYNAMIC(CDisplayHtml, CWnd)

BEGIN_MESSAGE_MAP(CDisplayHtml, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDisplayHtml::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CDisplayHtml::SetHtmlText(LPCSTR html) {
  m_strHtml = html ? html : "";
  if (GetSafeHwnd()) Invalidate();
}

CString CDisplayHtml::GetShownText() const { return CZylQorQQBaseFunction::ClearHtmTag(m_strHtml); }

BOOL CDisplayHtml::OnEraseBkgnd(CDC*) { return TRUE; }

void CDisplayHtml::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  client.DeflateRect(kTextMargin, kTextMargin);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  const CString text = GetShownText();
  dc.DrawText(text.GetString(), text.GetLength(), &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
}
