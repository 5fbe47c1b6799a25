/*
 * Paints a two-line text pane over a flat background. SetHeader stores the finished strings and
 * requests a repaint; OnPaint draws from those members alone, using the font that lives from
 * OnCreate to OnDestroy.
 */
#include "views/ZylWndMailInfoTitle.h"

namespace {

// The pane's background: the host's frame colour once the platform offers one; until then the button face.
COLORREF InfoTitleBackground() { return ::GetSysColor(COLOR_BTNFACE); }

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndMailInfoTitle, CZylWnd)

BEGIN_MESSAGE_MAP(CZylWndMailInfoTitle, CZylWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CZylWndMailInfoTitle::CZylWndMailInfoTitle() = default;
CZylWndMailInfoTitle::~CZylWndMailInfoTitle() = default;

void CZylWndMailInfoTitle::SetHeader(LPCSTR subject, LPCSTR time, LPCSTR line) {
  m_strLine1.Format("主题：%s（%s）", subject ? subject : "", time ? time : "");
  m_strLine2 = line ? line : "";
  if (GetSafeHwnd()) Invalidate();
}

int CZylWndMailInfoTitle::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_Font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "MS Sans Serif");
  return 0;
}

// TRUE tells Windows the background is done; OnPaint fills the whole client area itself, which
// avoids flicker.
BOOL CZylWndMailInfoTitle::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylWndMailInfoTitle::OnDestroy() {
  m_Font.DeleteObject();
  CZylWnd::OnDestroy();
}

void CZylWndMailInfoTitle::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, InfoTitleBackground());
  // Empty only until the first SetHeader, because the fixed label stays even when subject and time
  // are null.
  if (m_strLine1.IsEmpty()) return;
  CFont* previousFont = dc.SelectObject(&m_Font);
  const COLORREF previousColor = dc.SetTextColor(kTextColor);
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  const SIZE firstLine = dc.GetTextExtent(m_strLine1, m_strLine1.GetLength());
  dc.TextOut(kTextLeft, kFirstLineTop, m_strLine1, m_strLine1.GetLength());
  dc.TextOut(kTextLeft, kFirstLineTop + firstLine.cy + kLineGap, m_strLine2, m_strLine2.GetLength());
  dc.SetBkMode(previousMode);
  dc.SetTextColor(previousColor);
  dc.SelectObject(previousFont);
}
