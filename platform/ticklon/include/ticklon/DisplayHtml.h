// The HTML pane of the messaging library: a child window that holds the page it is given.  Until the HTML
// view draws pages, the pane shows the page's text with its tags removed (CZylQorQQBaseFunction::ClearHtmTag),
// so a picture of the window shows what the page says.
//
// Owner thread only.
#pragma once

#include "win/cstring.h"
#include "win/wnd.h"

class CDisplayHtml : public CWnd {
  DECLARE_DYNAMIC(CDisplayHtml)

 public:
  // The pane as a visible child of parent over rect (parent's client coordinates).
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  // Replaces the page and redraws the pane.
  void SetHtmlText(LPCSTR html);
  const CString& GetHtmlText() const { return m_strHtml; }
  // What the pane shows: the page's text without its tags.
  CString GetShownText() const;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strHtml;
};
