// Inside the drawing layer: text by the fixed metric (see gdi.h), its layout for DrawText, and its glyphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"

namespace win::gdi {

// Width of one single-byte character for a font of pixel height h; a text is that times its byte count.
int SingleByteWidth(int pixelHeight);

struct TextLine {
  std::string text;
  int x;
  int y;
  int width;
};

struct TextBlock {
  std::vector<TextLine> lines;
  int width = 0;
  int height = 0;
};

// Lines of a DrawText call placed in `rect` by the format's flags.
TextBlock LayoutText(std::string_view text, const RECT& rect, UINT format, int pixelHeight);

// Draws each character centred in its cell, the cells starting at (x, y); nothing outside `clip`.
void DrawGlyphs(Picture& picture, const RECT& clip, POINT origin, std::string_view text, const LOGFONTA& font,
                COLORREF colour);

}  // namespace win::gdi
