// The host's drawing helpers: bitmaps drawn from a part of themselves, a small arrow, a vertical gradient, a
// border, a ball, and a hit test.
//
// Everything here draws through the DC it is given (logical coordinates, win/gdi.h) and keeps the DC's
// selections and colours as they were; any thread may call them with a DC of its own.
#pragma once

#include "win/gdi.h"
#include "win/geometry.h"
#include "win/types.h"

class CDC;
class CWnd;

class CZylDraw {
 public:
  // The only drawing style of draw_Bitmap: the bitmap's pixels copied at their own scale.
  static constexpr int kDrawCopy = 0;

  // Draws the part (x, y, cx, cy) of bitmap with its top left at rect's top left, clipped to rect, to the
  // part and to the bitmap.  window is the window being painted (may be null).  FALSE, with nothing drawn, for
  // a null DC or bitmap, a style other than kDrawCopy, or nothing left to draw.
  static BOOL draw_Bitmap(CWnd* window, CDC* dc, const RECT& rect, HBITMAP bitmap, int x, int y, int cx, int cy,
                          int style);
  // Draws the part source of bitmap into target the same way: at its own scale from target's top left,
  // clipped to target (a part wider than target shows its left side).
  static BOOL draw_Bitmap(CWnd* window, CDC* dc, const RECT& target, HBITMAP bitmap, const RECT& source, int style);

  // An arrow pointing east, size pixels long, in colour: a one-pixel shaft along row y from x to
  // x + size - 1, and a head whose column i pixels back from the tip spans rows y - i to y + i, for i up to
  // size / 3.  Nothing for a null DC or a size below 1.
  static void draw_ArrowEast(CDC* dc, int x, int y, int size, COLORREF colour);

  // Fills rect with a vertical gradient from `from` on its top row to `to` on its bottom row.  direction is
  // the host's (-1) and every value draws the same.  Nothing for a null DC or an empty rect.
  static void draw_GradientFillNS(CDC* dc, const RECT& rect, int direction, COLORREF from, COLORREF to);
  // The same from west to east: `from` on rect's left column, `to` on its right column.  border is the host's
  // (0, no border) and every value draws the same.
  static void draw_GradientFillWE(CDC* dc, const RECT& rect, int border, COLORREF from, COLORREF to);
  // A border width pixels wide (1 when below 1) along the inside of rect's edges, in colour; the inside is
  // left as it is.  style is the host's (0, solid) and kept.  Nothing for a null DC or an empty rect.
  static void draw_RectangleBorder(CDC* dc, const RECT& rect, COLORREF colour, int style, int width);
  // A lit ball size pixels across (kZylBallSize unless given) with its bounding square's top left at (x, y):
  // a disc in colour, lighter towards a highlight up and left of its centre; the square's corners are left
  // as they are.  Nothing for a null DC or a size below 1.
  static constexpr int kZylBallSize = 16;
  static void draw_Ball(CDC* dc, int x, int y, COLORREF colour, int size = kZylBallSize);
  // Whether point lies in rect: left and top inside, right and bottom outside (PtInRect).
  static BOOL isInRectangle(const RECT& rect, POINT point);
};
