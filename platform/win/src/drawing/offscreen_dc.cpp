/*
 * Drawing for a screen target collects in a bitmap the size of its clip box and reaches the target
 * in one blit on destruction; a printing target is drawn on directly through its borrowed handle.
 */
#include "win/offscreen_dc.h"

COffscreenDC::COffscreenDC(CDC* target) : m_pTarget(target), m_bMemory(!target->IsPrinting()) {
  if (m_bMemory) {
    OpenMemoryContext();
  } else {
    m_bPrinting = TRUE;
    m_hDC = target->m_hDC;
  }
}

COffscreenDC::~COffscreenDC() {
  if (m_bMemory)
    CopyToTarget();
  else
    m_hDC = nullptr;  // borrowed: the target releases it
}

void COffscreenDC::OpenMemoryContext() {
  m_pTarget->GetClipBox(&m_rcDrawing);
  CreateCompatibleDC(m_pTarget);
  m_bitmap.CreateCompatibleBitmap(m_pTarget, m_rcDrawing.right - m_rcDrawing.left,
                                  m_rcDrawing.bottom - m_rcDrawing.top);
  m_pReplacedBitmap = SelectObject(&m_bitmap);
  // With a clip box starting at (100, 50), drawing at (100, 50) lands on the bitmap's pixel (0,
  // 0).
  SetWindowOrg(m_rcDrawing.left, m_rcDrawing.top);
}

void COffscreenDC::CopyToTarget() {
  m_pTarget->BitBlt(m_rcDrawing.left, m_rcDrawing.top, m_rcDrawing.right - m_rcDrawing.left,
                    m_rcDrawing.bottom - m_rcDrawing.top, this, m_rcDrawing.left, m_rcDrawing.top, SRCCOPY);
  SelectObject(m_pReplacedBitmap);
}
