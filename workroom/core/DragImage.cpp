/*
 * Runs an image-list drag from Begin through Move to End, holding the picture in between; without
 * one, Move and End do nothing.
 */
#include "core/DragImage.h"

namespace atelion {

namespace {
// A negative hot spot puts the picture 15 pixels right of and below the cursor, leaving the drop
// target visible.
constexpr int kHotSpot = -15;
}

void DragImage::Begin(CImageList* image) {
  m_pImage.reset(image);
  if (!m_pImage) return;
  m_pImage->BeginDrag(0, CPoint(kHotSpot, kHotSpot));
  CPoint point;
  ::GetCursorPos(&point);
  // A null window means the whole screen, so Begin and Move use screen coordinates.
  CImageList::DragEnter(nullptr, point);
}

void DragImage::Move(CPoint screen) {
  if (m_pImage) CImageList::DragMove(screen);
}

void DragImage::End() {
  if (!m_pImage) return;
  CImageList::DragLeave(nullptr);
  CImageList::EndDrag();
  m_pImage.reset();
}

}  // namespace atelion
