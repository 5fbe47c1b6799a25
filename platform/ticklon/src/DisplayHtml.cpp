/*
 * Shows HTML in a child window. The text goes into the body of m_page, from which GetLayout builds
 * a layout for the current client width, and OnPaint draws that. The layout is kept until the
 * width or the text changes.
 */
#include "ticklon/DisplayHtml.h"

#include <libxml/tree.h>

#include <optional>
#include <string_view>

#include "HtmlPages.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gdi_classes.h"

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
  m_page.SetBodyHtml(m_strHtml.GetString());
  // No client width is -1, so the next GetLayout call must rebuild.
  m_nLayoutWidth = -1;
  if (GetSafeHwnd()) Invalidate();
}

BOOL CDisplayHtml::SetPageBody(LPCSTR pageName, LPCSTR bodyHtml) {
  const std::optional<std::string_view> page = ticklon::ResourcePage(pageName ? pageName : "");
  if (!page) return FALSE;
  // The page is loaded before its body is set, because SetHtmlText writes into the page m_page
  // holds. An unknown name has returned by now, with nothing changed.
  m_page.LoadPage(*page);
  SetHtmlText(bodyHtml);
  return TRUE;
}

CString CDisplayHtml::GetPageHtml() const { return CString(m_page.PageHtml()); }

CString CDisplayHtml::GetShownText() const { return CZylQorQQBaseFunction::ClearHtmTag(m_strHtml); }

const ticklon::HtmlLayout& CDisplayHtml::GetLayout() {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  if (m_nLayoutWidth != client.Width()) {
    m_layout = ticklon::HtmlLayout::Build(xmlDocGetRootElement(m_page.Raw()), client.Width(), {});
    m_nLayoutWidth = client.Width();
  }
  return m_layout;
}

// TRUE tells Windows the background is done, which leaves the whole client area to OnPaint.
BOOL CDisplayHtml::OnEraseBkgnd(CDC*) { return TRUE; }

void CDisplayHtml::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  ticklon::PaintHtmlLayout(dc, GetLayout(), client, 0);
}
