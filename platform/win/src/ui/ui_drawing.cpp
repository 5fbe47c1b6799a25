/*
 * Supplies the off-screen canvas and the small drawing and text-measuring helpers that work on a
 * device context. PictureCanvas selects its bitmap into a memory DC, callers draw through Dc(),
 * and Take reads the result back as a picture. The helpers create their GDI objects for each call
 * and release them before returning.
 */
#include "ui/ui_drawing.h"

namespace win::detail {

PictureCanvas::PictureCanvas(int width, int height, COLORREF background)
    : m_dc(CreateCompatibleDC(nullptr)), m_bitmap(CreateBitmapFromPicture(Picture(width, height, background))) {
  m_previousBitmap = SelectObject(m_dc, m_bitmap);
  SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(m_dc, TRANSPARENT);
}

PictureCanvas::~PictureCanvas() {
  // The bitmap has to be deselected first, because GDI does not delete a bitmap that is still
  // selected into a DC.
  SelectObject(m_dc, m_previousBitmap);
  DeleteDC(m_dc);
  DeleteObject(m_bitmap);
}

Picture PictureCanvas::Take() const { return PictureOfDC(m_dc).value_or(Picture()); }

std::string ShownLabel(std::string_view gbkLabel) {
  // Neither '&' nor a tab is ever part of a GBK character, so both can be found byte by byte.
  std::string shown;
  for (std::size_t i = 0; i < gbkLabel.size() && gbkLabel[i] != '\t'; ++i) {
    // Skips the mark and keeps the byte after it: "&File" gives "File", "A&&B" gives "A&B", and a
    // lone '&' at the end is dropped.
    if (gbkLabel[i] == '&' && ++i == gbkLabel.size()) break;
    shown += gbkLabel[i];
  }
  return shown;
}

int DisplayTextWidth(std::string_view gbkLabel) {
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  return MeasureText(ShownLabel(gbkLabel), font.lfHeight).cx;
}

void FillBox(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void FrameBox(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &box, brush);
  DeleteObject(brush);
}

void DrawLine(HDC dc, POINT from, POINT to, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // LineTo leaves out its end point, so that pixel is set separately.
  SetPixel(dc, to.x, to.y, colour);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& box) {
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap);
  StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, info.bmWidth,
             info.bmHeight, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace win::detail
