#include "zylfc/ZylDraw.h"

#include <algorithm>

#include "win/gdi_classes.h"

namespace {

// The span of one axis that a copy covers: where it starts in the source and the target, and its length.
struct Span {
  int source = 0;
  int target = 0;
  int length = 0;
};

// Clips the source part [from, from + length) to the bitmap's [0, extent) and the result to the target
// [targetStart, targetEnd), keeping source and target in step.
Span ClipSpan(int from, int length, int extent, int targetStart, int targetEnd) {
  const long long first = std::max<long long>(from, 0);
  const long long last = std::min<long long>(static_cast<long long>(from) + length, extent);
  const long long target = static_cast<long long>(targetStart) + (first - from);
  const long long end = std::min<long long>(target + (last - first), targetEnd);
  if (last <= first || end <= target) return {};
  return Span{static_cast<int>(first), static_cast<int>(target), static_cast<int>(end - target)};
}

}  // namespace

BOOL CZylDraw::draw_Bitmap(CWnd* window, CDC* dc, const RECT& rect, HBITMAP bitmap, int x, int y, int cx, int cy,
                           int style) {
  const RECT source{x, y, static_cast<LONG>(static_cast<long long>(x) + cx),
                    static_cast<LONG>(static_cast<long long>(y) + cy)};
  return draw_Bitmap(window, dc, rect, bitmap, source, style);
}

BOOL CZylDraw::draw_Bitmap(CWnd*, CDC* dc, const RECT& target, HBITMAP bitmap, const RECT& source, int style) {
  BITMAP info{};
  if (!dc || !dc->m_hDC || style != kDrawCopy || !GetObjectA(bitmap, sizeof(info), &info)) return FALSE;
  const Span across = ClipSpan(source.left, source.right - source.left, info.bmWidth, target.left, target.right);
  const Span down = ClipSpan(source.top, source.bottom - source.top, info.bmHeight, target.top, target.bottom);
  if (across.length == 0 || down.length == 0) return FALSE;

  HDC memory = CreateCompatibleDC(dc->m_hDC);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  const BOOL drawn = previous && BitBlt(dc->m_hDC, across.target, down.target, across.length, down.length, memory,
                                        across.source, down.source, SRCCOPY);
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
  return drawn;
}

void CZylDraw::draw_ArrowEast(CDC* dc, int x, int y, int size, COLORREF colour) {
  if (!dc || !dc->m_hDC || size < 1) return;
  const COLORREF background = dc->GetBkColor();  // FillSolidRect sets it
  dc->FillSolidRect(x, y, size, 1, colour);
  const int tip = x + size - 1;
  for (int back = 1; back <= size / 3; ++back) dc->FillSolidRect(tip - back, y - back, 1, 2 * back + 1, colour);
  dc->SetBkColor(background);
}

BOOL CZylDraw::isInRectangle(const RECT& rect, POINT point) { return PtInRect(&rect, point); }
