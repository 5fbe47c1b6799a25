/*
 * Draws simple shapes and bitmap parts on a device context that the caller supplies, keeping no
 * state between calls. The drawing functions do nothing for a missing context or an empty size;
 * the bitmap copy also reports failure as FALSE. Solid parts are made with FillSolidRect, which
 * changes the context's background colour, so the arrow and the border put that colour back
 * afterwards. Right and bottom edges lie outside a rectangle, as is usual in GDI.
 */
#include "zylfc/ZylDraw.h"

#include <algorithm>
#include <cmath>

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
  // Works in 64 bits because start plus length may overflow an int. For example, part [-5, 15) of
  // a 100 pixel bitmap aimed at target [10, 18): the source starts at 0, the target moves by the
  // same 5 to 15, and the end is cut from 30 to 18, leaving 3 pixels.
  const long long first = std::max<long long>(from, 0);
  const long long last = std::min<long long>(static_cast<long long>(from) + length, extent);
  const long long target = static_cast<long long>(targetStart) + (first - from);
  const long long end = std::min<long long>(target + (last - first), targetEnd);
  // A length of 0 tells the caller that nothing is left to copy.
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
  // A bitmap can be selected into only one memory context at a time. If the caller still has it
  // selected elsewhere, this returns null and the copy is skipped.
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  const BOOL drawn = previous && BitBlt(dc->m_hDC, across.target, down.target, across.length, down.length, memory,
                                        across.source, down.source, SRCCOPY);
  // The bitmap has to leave the context before that is deleted, or the caller could not select or
  // delete it properly later.
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
  return drawn;
}

void CZylDraw::draw_ArrowEast(CDC* dc, int x, int y, int size, COLORREF colour) {
  if (!dc || !dc->m_hDC || size < 1) return;
  const COLORREF background = dc->GetBkColor();  // FillSolidRect sets it
  dc->FillSolidRect(x, y, size, 1, colour);
  const int tip = x + size - 1;
  // The head takes up the last third, each column back from the tip being two pixels taller. With
  // size 9 and x 0 the tip is at 8, and columns 7, 6 and 5 are 3, 5 and 7 pixels high.
  for (int back = 1; back <= size / 3; ++back) dc->FillSolidRect(tip - back, y - back, 1, 2 * back + 1, colour);
  dc->SetBkColor(background);
}

namespace {

// A two-colour gradient over rect, GRADIENT_FILL_RECT_V (top to bottom) or _H (left to right).
void FillGradient(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode) {
  if (!dc || !dc->m_hDC || IsRectEmpty(&rect)) return;
  const auto vertex = [](LONG x, LONG y, COLORREF colour) {
    // Gradient colours are 16 bits wide with the intensity in the high byte, so 255 becomes
    // 0xFF00.
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(colour) << 8), static_cast<COLOR16>(GetGValue(colour) << 8),
                     static_cast<COLOR16>(GetBValue(colour) << 8), 0};
  };
  TRIVERTEX corners[] = {vertex(rect.left, rect.top, from), vertex(rect.right, rect.bottom, to)};
  // The mesh names the two corners by their index in the array: 0 is the upper left, 1 the lower
  // right.
  GRADIENT_RECT mesh{0, 1};
  dc->GradientFill(corners, 2, &mesh, 1, mode);
}

}  // namespace

void CZylDraw::draw_GradientFillNS(CDC* dc, const RECT& rect, int, COLORREF from, COLORREF to) {
  FillGradient(dc, rect, from, to, GRADIENT_FILL_RECT_V);
}

void CZylDraw::draw_GradientFillWE(CDC* dc, const RECT& rect, int, COLORREF from, COLORREF to) {
  FillGradient(dc, rect, from, to, GRADIENT_FILL_RECT_H);
}

void CZylDraw::draw_RectangleBorder(CDC* dc, const RECT& rect, COLORREF colour, int, int width) {
  if (!dc || !dc->m_hDC || IsRectEmpty(&rect)) return;
  const COLORREF background = dc->GetBkColor();  // FillSolidRect sets it
  const int cx = rect.right - rect.left;
  const int cy = rect.bottom - rect.top;
  // At least one pixel, and no more than the shorter side: a width of 6 on a 10 by 4 rectangle
  // becomes 4. The empty check above keeps the upper bound at 1 or more, which clamp needs.
  const int w = std::clamp(width, 1, std::min(cx, cy));
  dc->FillSolidRect(rect.left, rect.top, cx, w, colour);
  dc->FillSolidRect(rect.left, rect.bottom - w, cx, w, colour);
  dc->FillSolidRect(rect.left, rect.top, w, cy, colour);
  dc->FillSolidRect(rect.right - w, rect.top, w, cy, colour);
  dc->SetBkColor(background);
}

void CZylDraw::draw_Ball(CDC* dc, int x, int y, COLORREF colour, int size) {
  if (!dc || !dc->m_hDC || size < 1) return;
  const double radius = size / 2.0;
  // Pixels are measured by their index, so the middle of 9 pixels is 4, not 4.5. The highlight
  // then lies at 2.5 in both directions, up and left of the middle, and reaches 2.7 pixels.
  const double centre = (size - 1) / 2.0;
  const double highlight = centre - radius / 3;
  const double glow = radius * 0.6;  // how far the highlight reaches
  const auto lighter = [](BYTE channel, double share) {
    // Moves the channel towards 255 by the given share: 55 with a share of 0.7 becomes 55 + 200 *
    // 0.7 = 195.
    return static_cast<BYTE>(std::lround(channel + (255 - channel) * share));
  };
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      // Pixels outside the circle are not touched, so the background shows around the ball.
      if (std::hypot(column - centre, row - centre) > radius) continue;
      // The share falls evenly from 0.7 at the highlight to 0 at the end of its reach; max keeps
      // it from going negative and darkening the rest.
      const double share = 0.7 * std::max(0.0, 1 - std::hypot(column - highlight, row - highlight) / glow);
      dc->SetPixel(x + column, y + row,
                   RGB(lighter(GetRValue(colour), share), lighter(GetGValue(colour), share),
                       lighter(GetBValue(colour), share)));
    }
  }
}

// The left and top edges count as inside, the right and bottom ones do not: from 0 to 10, 9 is in
// and 10 is out.
BOOL CZylDraw::isInRectangle(const RECT& rect, POINT point) { return PtInRect(&rect, point); }
