// COffscreenDC: a drawing context that collects one paint in a memory bitmap and copies it to its target in
// one step when it is destroyed, so that an owner-drawn control never shows half a picture.
//
//   CPaintDC paint(this);
//   COffscreenDC dc(&paint);  // draw into dc as into paint, in paint's coordinates
//
// The bitmap covers the target's clip box; the context's window origin is the box's top-left corner, so the
// caller draws at the target's logical coordinates and the copy lands where the box is.  A printing target
// (CDC::IsPrinting) is drawn on directly: the context borrows its handle and copies nothing.
//
// Made, used and destroyed on one thread, within the target's lifetime; one bitmap per context, nothing kept
// between paints.
#pragma once

#include "win/gdi_classes.h"

class COffscreenDC : public CDC {
 public:
  explicit COffscreenDC(CDC* target);
  ~COffscreenDC() override;
  COffscreenDC(const COffscreenDC&) = delete;
  COffscreenDC& operator=(const COffscreenDC&) = delete;

  // The area drawn, in the target's logical coordinates: its clip box when the context was made.
  const RECT& GetDrawingRect() const { return m_rcDrawing; }

 private:
  void OpenMemoryContext();
  void CopyToTarget();

  CDC* m_pTarget;
  bool m_bMemory;
  RECT m_rcDrawing{};
  CBitmap m_bitmap;
  CBitmap* m_pReplacedBitmap = nullptr;
};
