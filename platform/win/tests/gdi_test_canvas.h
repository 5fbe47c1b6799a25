// A memory DC over a white bitmap, for the drawing tests, with a way to look at an area as text, and the
// colours the tests draw with.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "win/gdi.h"

namespace gdi_test {

namespace colours {
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace colours

using Rows = std::vector<std::string>;

class Canvas {
 public:
  Canvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, width, height)) {
    previous_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }

  // One character a pixel: '.' for white, the legend's character for its colours, '?' for any other.
  Rows Sketch(const RECT& area, const std::map<COLORREF, char>& legend) const {
    Rows rows;
    for (LONG y = area.top; y < area.bottom; ++y) {
      std::string row;
      for (LONG x = area.left; x < area.right; ++x) {
        const COLORREF pixel = GetPixel(dc_, x, y);
        const auto it = legend.find(pixel);
        row += pixel == colours::kWhite ? '.' : it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The smallest rectangle holding every pixel that is not white; empty when there is none.
  RECT InkBounds() const {
    const auto picture = win::PictureOfDC(dc_);
    RECT bounds{picture->Width(), picture->Height(), 0, 0};
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x)
        if (picture->Pixel(x, y) != colours::kWhite)
          bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y), std::max<LONG>(bounds.right, x + 1),
                    std::max<LONG>(bounds.bottom, y + 1)};
    return bounds;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// A rectangle as something the test macros compare and print.
inline std::array<LONG, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace gdi_test
