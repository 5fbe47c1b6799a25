// Points, sizes and rectangles: the Windows rectangle functions and the class library's CPoint, CSize and
// CRect over POINT, SIZE and RECT.
//
// A rectangle holds the pixels left <= x < right, top <= y < bottom; it is empty when it has no width or no
// height.  Coordinates are LONGs; the functions do not guard against overflow, callers keep them on the order of
// the screen's.
#pragma once

#include <algorithm>

#include "win/types.h"

// Does integer arithmetic on points, sizes and rectangles. The free functions that write a
// rectangle work through pointers and, given a null one, return FALSE without writing. CSize,
// CPoint and CRect derive from the plain structs and add no data, so their objects can be used
// where the structs are expected. CRect passes itself to the free function of the same name for
// most rectangle operations, and its operators are built on those members. No state is shared
// between calls.
inline BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
inline BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
inline BOOL CopyRect(LPRECT to, const RECT* from) {
  if (!to || !from) return FALSE;
  *to = *from;
  return TRUE;
}
// A null pointer counts as empty, and so does a rectangle with swapped edges: {10, 0, 5, 5} has
// right <= left.
inline BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }
// Compares edges, not areas: two empty rectangles with different edges are unequal, and a null on
// either side gives FALSE, even when both are null.
inline BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
inline BOOL PtInRect(const RECT* rect, POINT pt) {
  return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}
inline BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}
// Each side moves by the full amount, so the width changes by 2 * dx. Negative amounts shrink and
// may cross the edges over: {0, 0, 10, 10} with -6, -6 becomes {6, 6, 4, 4}, which IsRectEmpty
// reports as empty.
inline BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}
// The common part; an empty rectangle (all zero) and FALSE when there is none.
inline BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // The inner edges of the two: {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}. Working in
  // a local lets out be the same rectangle as a or b.
  const RECT common{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                    std::min(a->bottom, b->bottom)};
  // Rectangles that only touch end here too: {0, 0, 10, 10} and {10, 0, 20, 10} give left 10 and
  // right 10, no width.
  if (IsRectEmpty(&common)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = common;
  return TRUE;
}
// The smallest rectangle holding both; an empty one counts for nothing.  FALSE when the result is empty.
inline BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Without this branch the edges of an empty rectangle would stretch the result: {0, 0, 0, 0}
  // with {50, 50, 60, 60} would give {0, 0, 60, 60} instead of the second one.
  if (IsRectEmpty(a) || IsRectEmpty(b)) {
    // When a has an area, b must be the empty one, so a is taken; when a is empty, b may be empty
    // as well, hence the next test.
    const RECT* other = IsRectEmpty(a) ? b : a;
    if (IsRectEmpty(other)) {
      SetRectEmpty(out);
      return FALSE;
    }
    *out = *other;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}
  // Explicit, so that a position turns into an extent only where the caller asks for it.
  explicit CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}

  bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const { return !(*this == size); }
  CSize& operator+=(SIZE size) { return *this = CSize(cx + size.cx, cy + size.cy); }
  CSize& operator-=(SIZE size) { return *this = CSize(cx - size.cx, cy - size.cy); }
  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int initX, int initY) : POINT{initX, initY} {}
  CPoint(POINT initPt) : POINT(initPt) {}
  explicit CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
  // The signed x and y packed in a mouse message's lParam.
  explicit CPoint(LPARAM dwPoint)
      : POINT{static_cast<short>(dwPoint & 0xFFFF), static_cast<short>((dwPoint >> 16) & 0xFFFF)} {}

  void Offset(int xOffset, int yOffset) { x += xOffset, y += yOffset; }
  void Offset(POINT point) { Offset(point.x, point.y); }
  void Offset(SIZE size) { Offset(size.cx, size.cy); }
  void SetPoint(int X, int Y) { x = X, y = Y; }

  bool operator==(POINT point) const { return x == point.x && y == point.y; }
  bool operator!=(POINT point) const { return !(*this == point); }
  CPoint& operator+=(SIZE size) { return Offset(size), *this; }
  // The comma runs Offset first, then yields *this for the return.
  CPoint& operator-=(SIZE size) { return Offset(-size.cx, -size.cy), *this; }
  CPoint& operator+=(POINT point) { return Offset(point), *this; }
  CPoint& operator-=(POINT point) { return Offset(-point.x, -point.y), *this; }
  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  // Moving a point back by a size gives a point; subtracting another point gives a CSize instead.
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  // The distance between two points.
  CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

// Nothing keeps the edges in order: a rectangle dragged from right to left stays inverted, with a
// negative Width, until NormalizeRect is called.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& srcRect) : RECT(srcRect) {}
  // The pointer is dereferenced unchecked and must not be null; CopyRect, by contrast, leaves the
  // rectangle as it was for a null.
  CRect(LPCRECT lpSrcRect) : RECT(*lpSrcRect) {}
  // Point (10, 20) with size 30 x 40 gives {10, 20, 40, 60}.
  CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // The :: is needed to reach the free function; the bare name would find this member.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty: {5, 5, 5, 5} is empty but not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
  BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }

  void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
  void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }

  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  // The four fields are amounts for each side, not coordinates; the pointer must not be null.
  void InflateRect(LPCRECT lpRect) { InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void DeflateRect(LPCRECT lpRect) { DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // right has to change first, as it needs the old left: edges 10 and 30 moved to 15 become 15 and
  // 35, keeping the width.
  void MoveToX(int x) { right += x - left, left = x; }
  void MoveToY(int y) { bottom += y - top, top = y; }
  void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
  // Swaps each axis on its own: {30, 5, 10, 20} becomes {10, 5, 30, 20}.
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }

  bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect); }
  bool operator!=(const RECT& rect) const { return !(*this == rect); }
  CRect& operator+=(POINT point) { return OffsetRect(point), *this; }
  CRect& operator+=(SIZE size) { return OffsetRect(size), *this; }
  // With a rectangle pointer, += grows each side by its field; it neither moves the rectangle nor
  // joins the two.
  CRect& operator+=(LPCRECT lpRect) { return InflateRect(lpRect), *this; }
  CRect& operator-=(POINT point) { return OffsetRect(-point.x, -point.y), *this; }
  CRect& operator-=(SIZE size) { return OffsetRect(-size.cx, -size.cy), *this; }
  CRect& operator-=(LPCRECT lpRect) { return DeflateRect(lpRect), *this; }
  // The BOOL is dropped, so no overlap shows only as an all-zero rectangle.
  CRect& operator&=(const RECT& rect) { return IntersectRect(CRect(*this), &rect), *this; }
  CRect& operator|=(const RECT& rect) { return UnionRect(CRect(*this), &rect), *this; }
  // Works on a copy, leaving this rectangle unchanged, as do the operators below.
  CRect operator+(POINT point) const { return CRect(*this) += point; }
  CRect operator+(SIZE size) const { return CRect(*this) += size; }
  CRect operator+(LPCRECT lpRect) const { return CRect(*this) += lpRect; }
  CRect operator-(POINT point) const { return CRect(*this) -= point; }
  CRect operator-(SIZE size) const { return CRect(*this) -= size; }
  CRect operator-(LPCRECT lpRect) const { return CRect(*this) -= lpRect; }
  CRect operator&(const RECT& rect) const { return CRect(*this) &= rect; }
  CRect operator|(const RECT& rect) const { return CRect(*this) |= rect; }
};
