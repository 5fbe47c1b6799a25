/*
 * Shows a red frame on the screen that marks an area to capture and can be dragged about. The
 * frame is four thin popup windows, one for each side, so its inside stays uncovered. A drag on
 * any side goes through DragBy and MoveTo, which store the new m_rcFrame and have PlaceSides move
 * all four windows to match. GetCapRect works out the capture area from m_rcFrame. Create must
 * succeed before the frame can be shown, moved or captured from.
 */
#include "ticklon/ScreenSnap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/window.h"

namespace {

constexpr COLORREF kFrameColour = RGB(255, 0, 0);

// These values index m_sides, and the loops from kTop to kRight rely on their order.
enum SideIndex { kTop, kBottom, kLeft, kRight };

CRect ScreenRect() { return CRect(0, 0, win::kScreenWidth, win::kScreenHeight); }

CRect Inside(const CRect& frame, int border) {
  CRect inside = frame;
  inside.DeflateRect(border, border);
  return inside;
}

// The sides' rectangles around the inside of the frame: top and bottom span the whole width.
CRect SideRect(const CRect& frame, int border, int side) {
  switch (side) {
    case kTop:
      return CRect(frame.left, frame.top, frame.right, frame.top + border);
    case kBottom:
      return CRect(frame.left, frame.bottom - border, frame.right, frame.bottom);
    case kLeft:
      return CRect(frame.left, frame.top + border, frame.left + border, frame.bottom - border);
    default:
      return CRect(frame.right - border, frame.top + border, frame.right, frame.bottom - border);
  }
}

}  // namespace

// One side of the frame: a red top-level window that moves the whole frame when dragged.
class CScreenSnap::Side : public CWnd {
 public:
  explicit Side(CScreenSnap& frame) : m_frame(frame) {}

  // Without WS_VISIBLE the window stays hidden until Show.
  BOOL Make(CWnd* owner, const CRect& rect) {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, rect, owner, 0);
  }

 protected:
  BOOL OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kFrameColour);
    return TRUE;
  }
  // Erasing does the drawing, but a CPaintDC is still needed to validate the window, or WM_PAINT
  // would keep coming.
  void OnPaint() { CPaintDC dc(this); }
  // The mouse is followed on the screen, as the side itself moves under it.
  void OnLButtonDown(UINT, CPoint) {
    ::GetCursorPos(&m_dragFrom);
    // With the capture, mouse moves still arrive when the cursor leaves the thin strip.
    SetCapture();
  }
  void OnMouseMove(UINT, CPoint) {
    if (::GetCapture() != m_hWnd) return;
    CPoint now;
    ::GetCursorPos(&now);
    m_frame.DragBy(now.x - m_dragFrom.x, now.y - m_dragFrom.y);
    // The next move is measured from here, so each DragBy gets only the step since the last one.
    m_dragFrom = now;
  }
  void OnLButtonUp(UINT, CPoint) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }

  DECLARE_MESSAGE_MAP()

 private:
  CScreenSnap& m_frame;
  CPoint m_dragFrom;
};

BEGIN_MESSAGE_MAP(CScreenSnap::Side, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CScreenSnap::CScreenSnap() = default;

CScreenSnap::~CScreenSnap() { Close(); }

void CScreenSnap::SetBorder(int border) { m_nBorder = std::max(border, 1); }

// A cap of at least 1 lets the trimming in CappedFrame end, at 1 by 1 at the latest.
void CScreenSnap::SetMaxMJ(int maxArea) { m_nMaxArea = std::max(maxArea, 1); }

BOOL CScreenSnap::Create(CWnd* over, const RECT& rect) {
  if (IsCreated() || !over || !over->GetSafeHwnd()) return FALSE;
  const CRect frame = CappedFrame(rect);
  if (frame.IsRectEmpty()) return FALSE;
  CWnd* owner = over->GetTopLevelParent();
  if (!owner) owner = over;
  m_rcFrame = frame;
  for (int side = kTop; side <= kRight; ++side) {
    m_sides[side] = std::make_unique<Side>(*this);
    if (!m_sides[side]->Make(owner, SideRect(m_rcFrame, m_nBorder, side))) {
      // Destroys the sides already made and empties m_rcFrame, so a failed Create leaves no
      // partial frame.
      Close();
      return FALSE;
    }
  }
  return TRUE;
}

// The top side stands for all four, as Create leaves either all of them or none.
BOOL CScreenSnap::IsCreated() const { return m_sides[kTop] && m_sides[kTop]->GetSafeHwnd(); }

void CScreenSnap::Show() {
  if (!IsCreated()) return;
  for (const std::unique_ptr<Side>& side : m_sides) side->ShowWindow(SW_SHOWNOACTIVATE);
}

void CScreenSnap::Hide() {
  if (!IsCreated()) return;
  for (const std::unique_ptr<Side>& side : m_sides) side->ShowWindow(SW_HIDE);
}

BOOL CScreenSnap::IsVisible() const { return IsCreated() && m_sides[kTop]->IsWindowVisible(); }

void CScreenSnap::Close() {
  for (std::unique_ptr<Side>& side : m_sides) {
    if (side && side->GetSafeHwnd()) side->DestroyWindow();
    side.reset();
  }
  m_rcFrame.SetRectEmpty();
}

BOOL CScreenSnap::MoveTo(const RECT& rect) {
  if (!IsCreated()) return FALSE;
  const CRect frame = CappedFrame(rect);
  if (frame.IsRectEmpty()) return FALSE;
  m_rcFrame = frame;
  PlaceSides();
  return TRUE;
}

void CScreenSnap::DragBy(int dx, int dy) {
  CRect moved = m_rcFrame;
  moved.OffsetRect(dx, dy);
  MoveTo(moved);
}

CRect CScreenSnap::GetCapRect() const {
  if (!IsCreated()) return CRect();
  CRect capture;
  // A frame dragged partly off the screen gives only the part still on it; one wholly outside
  // gives an empty rectangle.
  if (!capture.IntersectRect(Inside(m_rcFrame, m_nBorder), ScreenRect())) return CRect();
  return capture;
}

// Limits the area inside the border, not the frame itself, keeping the top left corner and roughly
// the proportions. With a cap of 100, an inside of 20 by 10 is scaled by about 0.707 to 14 by 7,
// which is 98. An inside of 1000 by 1 with a cap of 10 scales to 100 by 1, as no side goes below
// 1, and the loop then trims it to 10 by 1.
CRect CScreenSnap::CappedFrame(const RECT& rect) const {
  CRect inside = Inside(CRect(rect), m_nBorder);
  if (inside.Width() <= 0 || inside.Height() <= 0) return CRect();
  const std::int64_t area = std::int64_t{inside.Width()} * inside.Height();
  if (area > m_nMaxArea) {
    const double scale = std::sqrt(static_cast<double>(m_nMaxArea) / static_cast<double>(area));
    int width = std::max(1, static_cast<int>(inside.Width() * scale));
    int height = std::max(1, static_cast<int>(inside.Height() * scale));
    // Rounding may leave the product a little over the cap: trim the longer side until it fits.
    while (std::int64_t{width} * height > m_nMaxArea) (width >= height ? width : height) -= 1;
    inside.right = inside.left + width;
    inside.bottom = inside.top + height;
  }
  inside.InflateRect(m_nBorder, m_nBorder);
  return inside;
}

void CScreenSnap::PlaceSides() {
  for (int side = kTop; side <= kRight; ++side) {
    const CRect rect = SideRect(m_rcFrame, m_nBorder, side);
    // SWP_NOZORDER makes the null insert-after window ignored, and SWP_NOACTIVATE leaves the
    // active window as it is during a drag.
    m_sides[side]->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
