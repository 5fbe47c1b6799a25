/*
 * Draws the controls' parts straight into the DC it is given and keeps no state between calls. The
 * larger pictures are built from a few primitives: FillBox and DrawLine at the bottom, FrameBox on
 * top of them, then edges, borders and buttons. Functions that draw a frame return the area left
 * inside it, and the caller puts its text or arrow there. PaintText draws in whatever font the DC
 * holds, so a PaintScope has to be alive around it.
 */
#include "classic_paint.h"

#include <algorithm>

#include "win/bitmap.h"
#include "win/button.h"

namespace win::classic {
namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

// Whether the pixel (x, y) of a kMarkSide square lies within `radius` of its centre, measured in
// doubled coordinates so the centre falls between pixels.
bool WithinRadius(int x, int y, int radius) {
  // For a side of 13 the middle pixel 6 gives 2 * 6 + 1 - 13 = 0. With radius 6 the limit is 4 *
  // 36 = 144: pixel (12, 6) gives 12 * 12 = 144 and is just inside, while (1, 2) gives 100 + 64 =
  // 164 and is outside.
  const int dx = 2 * x + 1 - kMarkSide;
  const int dy = 2 * y + 1 - kMarkSide;
  return dx * dx + dy * dy <= 4 * radius * radius;
}

}  // namespace

// SaveDC runs in the initializer list, before the font and mode change, so the saved state is the
// caller's.
PaintScope::PaintScope(HDC dc, HFONT font) : m_dc(dc), m_saved(SaveDC(dc)) {
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
}

// Restores everything SaveDC covers, including text colours set on the DC in the meantime. It also
// takes the font out of the DC, so its owner can delete it.
PaintScope::~PaintScope() { RestoreDC(m_dc, m_saved); }

void FillBox(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void FillBox(HDC dc, const RECT& box, HBRUSH brush) { FillRect(dc, &box, brush); }

void DrawLine(HDC dc, POINT from, POINT to, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // A pen must not be deleted while it is selected into a DC, so the previous one goes back first.
  SelectObject(dc, previous);
  DeleteObject(pen);
}

void FrameBox(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight) {
  // An empty or inverted box draws nothing, so callers can shrink a box without checking it.
  if (box.right <= box.left || box.bottom <= box.top) return;
  const LONG right = box.right - 1;
  const LONG bottom = box.bottom - 1;
  DrawLine(dc, {box.left, box.top}, {right, box.top}, topLeft);
  DrawLine(dc, {box.left, box.top}, {box.left, bottom}, topLeft);
  // LineTo leaves out its end point, so this line runs to box.right to reach the corner. In a box
  // from 0 to 10 the top line covers x 0 to 8 and this one 0 to 9, which gives the top right and
  // bottom left corners to the second colour.
  DrawLine(dc, {box.left, bottom}, {box.right, bottom}, bottomRight);
  DrawLine(dc, {right, box.top}, {right, bottom}, bottomRight);
}

RECT PaintEdge(HDC dc, const RECT& box, Edge edge) {
  const bool raised = edge == Edge::Raised;
  FrameBox(dc, box, Sys(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW), Sys(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
  // The second ring lies one pixel further in; the two together make the edge 2 pixels wide, hence
  // the inset of 2 below.
  const RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  FrameBox(dc, inner, Sys(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW),
           Sys(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
  return RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
}

RECT InsideBorder(const RECT& client, DWORD style, DWORD exStyle) {
  // The order of these tests has to match PaintBorder's: a client edge wins over a static edge,
  // and that over WS_BORDER. Otherwise the area returned would not fit the border drawn.
  const int width = (exStyle & WS_EX_CLIENTEDGE) ? 2 : ((exStyle & WS_EX_STATICEDGE) || (style & WS_BORDER)) ? 1 : 0;
  return RECT{client.left + width, client.top + width, client.right - width, client.bottom - width};
}

RECT PaintBorder(HDC dc, const RECT& client, DWORD style, DWORD exStyle) {
  if (exStyle & WS_EX_CLIENTEDGE) {
    PaintEdge(dc, client, Edge::Sunken);
  } else if (exStyle & WS_EX_STATICEDGE) {
    FrameBox(dc, client, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  } else if (style & WS_BORDER) {
    FrameBox(dc, client, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
  }
  return InsideBorder(client, style, exStyle);
}

void PaintText(HDC dc, RECT box, std::string_view text, UINT format, COLORREF colour, bool enabled) {
  SetTextColor(dc, enabled ? colour : Sys(COLOR_GRAYTEXT));
  // The length is passed along, so the text need not end in a null. The box is the function's own
  // copy because DrawText takes a RECT it may write to.
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &box, format);
}

void PaintCheckBox(HDC dc, int x, int y, UINT check, bool enabled) {
  const RECT box{x, y, x + kMarkSide, y + kMarkSide};
  const bool indeterminate = check == BST_INDETERMINATE;
  FillBox(dc, box, Sys(enabled && !indeterminate ? COLOR_WINDOW : COLOR_BTNFACE));
  FrameBox(dc, box, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  if (check == BST_UNCHECKED) return;
  // A tick three pixels thick: down from (3, 5) to (5, 7), then up to (9, 3).
  const COLORREF ink = Sys(enabled && !indeterminate ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  for (int thickness = 0; thickness < 3; ++thickness) {
    // The end point (5, 7) is left out here and drawn as the start of the next line. That line
    // aims at (10, 2) so that its last pixel is (9, 3).
    DrawLine(dc, {x + 3, y + 5 + thickness}, {x + 5, y + 7 + thickness}, ink);
    DrawLine(dc, {x + 5, y + 7 + thickness}, {x + 10, y + 2 + thickness}, ink);
  }
}

void PaintRadioButton(HDC dc, int x, int y, bool checked, bool enabled) {
  const COLORREF ring = Sys(COLOR_BTNSHADOW);
  const COLORREF field = Sys(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  const COLORREF dot = Sys(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  for (int row = 0; row < kMarkSide; ++row) {
    for (int column = 0; column < kMarkSide; ++column) {
      if (!WithinRadius(column, row, 6)) continue;
      // The circles are nested, so the smallest is tested first: radius 2 is the dot, up to 5 the
      // field, and what remains up to 6 is the ring. Pixels outside 6 are skipped and keep the
      // background.
      const COLORREF colour = checked && WithinRadius(column, row, 2) ? dot
                              : WithinRadius(column, row, 5)          ? field
                                                                      : ring;
      SetPixel(dc, x + column, y + row, colour);
    }
  }
}

RECT PaintPushButton(HDC dc, const RECT& box, bool pushed, bool isDefault) {
  FillBox(dc, box, Sys(COLOR_BTNFACE));
  RECT face = box;
  if (isDefault) {
    FrameBox(dc, face, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
  }
  if (pushed) {
    FrameBox(dc, face, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    // For a face from 0 to 20 the raised area is 2 to 18 with its centre at 10; this one is 2 to
    // 20 with its centre at 11, so a centred label shifts by one pixel.
    return RECT{face.left + 2, face.top + 2, face.right, face.bottom};  // the label moves down and right
  }
  return PaintEdge(dc, face, Edge::Raised);
}

void PaintDropButton(HDC dc, const RECT& box, bool pushed, bool enabled) {
  const RECT face = PaintPushButton(dc, box, pushed, false);
  const int middle = (face.left + face.right) / 2;
  const int top = (face.top + face.bottom) / 2 - 2;
  const COLORREF ink = Sys(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // Each row starts one pixel later and ends one earlier, so the four rows are 7, 5, 3 and 1
  // pixels wide. The arrow is centred in the face returned above and so moves with a pushed
  // button.
  for (int row = 0; row < 4; ++row) DrawLine(dc, {middle - 3 + row, top + row}, {middle + 4 - row, top + row}, ink);
}

SIZE ImageSize(UINT type, HANDLE image) {
  if (type == IMAGE_ICON) {
    const auto picture = PictureOfIcon(static_cast<HICON>(image));
    return picture ? SIZE{picture->Width(), picture->Height()} : SIZE{0, 0};
  }
  BITMAP bitmap{};
  if (type != IMAGE_BITMAP || !GetObjectA(image, sizeof(bitmap), &bitmap)) return SIZE{0, 0};
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

void DrawImage(HDC dc, int x, int y, UINT type, HANDLE image) {
  if (type == IMAGE_ICON) {
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
    DrawIconEx(dc, x, y, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  const SIZE size = ImageSize(type, image);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, image);
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  // The bitmap is taken out again before the DC goes, since a bitmap can be selected into only one
  // DC at a time.
  SelectObject(source, previous);
  DeleteDC(source);
}

void FillSelection(HDC dc, const RECT& row) { FillBox(dc, row, Sys(COLOR_HIGHLIGHT)); }

COLORREF SelectionTextColour() { return Sys(COLOR_HIGHLIGHTTEXT); }

void PaintEditLine(HDC dc, const RECT& box, int x, std::string_view shown, std::size_t from, std::size_t to,
                   COLORREF ink, bool enabled) {
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
  PaintText(dc, RECT{x, box.top, box.right, box.bottom}, shown, format, ink, enabled);
  // An end past the text is cut to its length, and a start at or beyond the end means no
  // highlight, so stale offsets do no harm to the measuring below.
  to = std::min(to, shown.size());
  if (from >= to) return;
  SIZE before{};
  SIZE selected{};
  GetTextExtentPoint32A(dc, shown.data(), static_cast<int>(from), &before);
  GetTextExtentPoint32A(dc, shown.data() + from, static_cast<int>(to - from), &selected);
  // The highlight is kept inside the box when x lies left of it. With x = -20, 10 pixels before
  // the selection, 40 selected and a box from 0 to 100, it covers 0 to 30.
  const LONG left = std::max<LONG>(box.left, x + before.cx);
  const RECT highlight{left, box.top, std::min<LONG>(box.right, x + before.cx + selected.cx), box.bottom};
  if (highlight.right <= highlight.left) return;
  FillSelection(dc, highlight);
  // The text starts at the uncut position, -10 in that example, so the selected letters land
  // exactly on those of the first pass.
  PaintText(dc, RECT{x + before.cx, box.top, highlight.right, box.bottom}, shown.substr(from, to - from), format,
            SelectionTextColour(), true);
}

void PaintTextRow(HDC dc, const RECT& row, std::string_view text, bool selected, COLORREF ink, bool enabled) {
  if (selected) FillSelection(dc, row);
  const RECT box{row.left + 2, row.top, row.right, row.bottom};
  PaintText(dc, box, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, selected ? SelectionTextColour() : ink,
            enabled);
}

}  // namespace win::classic
