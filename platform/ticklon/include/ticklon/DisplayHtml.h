// The HTML pane of the messaging library: a child window that shows the page it is given, laid out and
// painted by the page drawing (ticklon/HtmlLayout.h) at the pane's width.  The pane does not scroll: what
// does not fit below is cut off.
//
// Owner thread only.
#pragma once

#include "ticklon/HtmlDocument.h"
#include "ticklon/HtmlLayout.h"
#include "win/cstring.h"
#include "win/wnd.h"

class CDisplayHtml : public CWnd {
  DECLARE_DYNAMIC(CDisplayHtml)

 public:
  // The pane as a visible child of parent over rect (parent's client coordinates).
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  // Replaces the page's body and redraws the pane; the page's head (its styles) stays.
  void SetHtmlText(LPCSTR html);
  // Loads the library's own page pageName ("note.htm", ...) with bodyHtml as its body, so the text is drawn
  // with that page's styles.  FALSE, and the pane unchanged, when the library has no such page.
  BOOL SetPageBody(LPCSTR pageName, LPCSTR bodyHtml);
  // The body's markup as last given.
  const CString& GetHtmlText() const { return m_strHtml; }
  // The whole page's markup, head included.
  CString GetPageHtml() const;
  // The page's text without its tags.
  CString GetShownText() const;
  // The page laid out at the pane's present client width.
  const ticklon::HtmlLayout& GetLayout();

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strHtml;
  ticklon::HtmlDocument m_page;
  ticklon::HtmlLayout m_layout;
  int m_nLayoutWidth = -1;  // the width m_layout was made for; -1 when the page changed since
};
