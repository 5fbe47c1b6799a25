// A memory DC over a bitmap of one colour, wrapped in a CDC: what a test hands to drawing code of the class
// library, and whose pixels it reads afterwards.
//
//   zyltest::DrawingSurface surface(8, 8, RGB(255, 255, 255));
//   DrawSomething(surface.dc());
//   EXPECT_EQ(surface.Pixel(2, 3), RGB(0, 0, 160));
#pragma once

#include "win/gdi.h"
#include "win/gdi_classes.h"

namespace zyltest {

class DrawingSurface {
 public:
  DrawingSurface(int width, int height, COLORREF background = RGB(0, 0, 0))
      : m_bitmap(win::CreateBitmapFromPicture(win::Picture(width, height, background))) {
    m_dc.Attach(CreateCompatibleDC(nullptr));
    m_previous = SelectObject(m_dc, m_bitmap);
  }
  ~DrawingSurface() {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
  }
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;

  CDC* dc() { return &m_dc; }
  COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

 private:
  HBITMAP m_bitmap;
  CDC m_dc;
  HGDIOBJ m_previous = nullptr;
};

}  // namespace zyltest
