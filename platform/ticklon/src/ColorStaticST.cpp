/*
 * Shows a static control in its own text and background colours by answering the reflected
 * WM_CTLCOLOR message.
 */
#include "ticklon/ColorStaticST.h"

BEGIN_MESSAGE_MAP(CColorStaticST, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorStaticST::CColorStaticST() : m_textColor(RGB(0, 0, 0)), m_bkColor(::GetSysColor(COLOR_BTNFACE)) {
  m_bkBrush.CreateSolidBrush(m_bkColor);
}

void CColorStaticST::SetTextColor(COLORREF color) {
  m_textColor = color;
  Repaint();
}

void CColorStaticST::SetBkColor(COLORREF color) {
  m_bkColor = color;
  // The old GDI brush must go first, since the member can hold only one.
  m_bkBrush.DeleteObject();
  m_bkBrush.CreateSolidBrush(color);
  Repaint();
}

HBRUSH CColorStaticST::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_textColor);
  pDC->SetBkColor(m_bkColor);
  pDC->SetBkMode(OPAQUE);
  return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle());
}

void CColorStaticST::Repaint() {
  // Colours may be set before the window exists.
  if (m_hWnd) Invalidate();
}
