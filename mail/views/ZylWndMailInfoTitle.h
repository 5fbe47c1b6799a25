// The header pane of the mail reading view: two lines above the preview, the subject with its time and the
// line of sender and recipients of the mail under the list's cursor.
//
// Owner thread only.
#pragma once

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylWnd.h"

class CZylWndMailInfoTitle : public CZylWnd {
  DECLARE_DYNCREATE(CZylWndMailInfoTitle)

 public:
  // Where the lines are drawn: the first at (kTextLeft, kFirstLineTop), the second kLineGap pixels below it.
  static constexpr int kTextLeft = 8;
  static constexpr int kFirstLineTop = 7;
  static constexpr int kLineGap = 4;
  static constexpr COLORREF kTextColor = 0xa00000;

  CZylWndMailInfoTitle();
  ~CZylWndMailInfoTitle() override;

  // Line 1 becomes "主题：<subject>（<time>）", line 2 the line; the pane is drawn again.
  void SetHeader(LPCSTR subject, LPCSTR time, LPCSTR line);

  CFont m_Font;  // made with the window, deleted with it
  CString m_strLine1;
  CString m_strLine2;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnDestroy();
  void OnPaint();

  DECLARE_MESSAGE_MAP()
};
