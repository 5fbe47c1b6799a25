// The ticker's scrolling bar with one web link: a click on the bar opens the link, and the cursor over it is
// the hand while it has one.
//
// The link comes from marquee texts other users wrote, so the bar keeps only an address that is safe to hand
// on (IsSafeWebLink): it is opened as the one argument of the shell's recording "open" of "explorer", never
// through a command interpreter.
//
// Threading: a window of the thread that created it; every member is called on that thread.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylBarStatic.h"

// True for an "http://" or "https://" address (scheme in any case) with something after the scheme and no
// blank, quote or control character anywhere.
bool IsSafeWebLink(const CString& link);

class CLinkStatic : public CZylBarStatic {
  DECLARE_DYNCREATE(CLinkStatic)

 public:
  CLinkStatic();
  ~CLinkStatic() override;

  // The bar's link; an empty or unsafe link leaves the bar without one.
  void SetLink(const CString& link);
  const CString& GetLink() const { return m_strLink; }
  BOOL HasLink() const { return !m_strLink.IsEmpty(); }
  HCURSOR GetHandCursor() const { return m_hHandCursor; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strLink;
  HCURSOR m_hHandCursor = nullptr;
};
