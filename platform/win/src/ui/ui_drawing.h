// Inside the platform: what the pictures of menus and message boxes are drawn with.
#pragma once

#include <string>
#include <string_view>

#include "win/gdi.h"

namespace win::detail {

// A memory DC over a picture of the given size and background, with the default GUI font selected and text
// drawn without a background.
class PictureCanvas {
 public:
  PictureCanvas(int width, int height, COLORREF background);
  ~PictureCanvas();
  PictureCanvas(const PictureCanvas&) = delete;
  PictureCanvas& operator=(const PictureCanvas&) = delete;

  HDC Dc() const { return m_dc; }
  Picture Take() const;

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_previousBitmap;
};

// A label as it is shown: '&' marks left out ("&&" shows one '&'), and the shortcut text after a tab too.
std::string ShownLabel(std::string_view gbkLabel);
// The width of a label as DrawText shows it in the default GUI font.
int DisplayTextWidth(std::string_view gbkLabel);

void FillBox(HDC dc, const RECT& box, COLORREF colour);
void FrameBox(HDC dc, const RECT& box, COLORREF colour);
// The points from `from` up to and including `to`.
void DrawLine(HDC dc, POINT from, POINT to, COLORREF colour);
// A bitmap stretched into a box.
void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& box);

}  // namespace win::detail
