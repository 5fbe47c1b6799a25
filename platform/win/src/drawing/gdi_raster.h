// Inside the drawing layer: pixel operations on pictures.  Every operation clips to the picture it writes.
#pragma once

#include <cstdint>

#include "win/gdi.h"

namespace win::gdi {

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// Coordinates are limited to +-2^27 on their way in, far beyond any picture, so that sums and differences
// of a few of them never overflow.
LONG Limited(std::int64_t value);
RECT Limited(const RECT& rect);
RECT LimitedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
Area Limited(const Area& area);

RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& rect);
RECT BoundsOf(const Picture& picture);

void FillArea(Picture& picture, const RECT& rect, COLORREF colour);

struct Stroke {
  int style;
  int width;
  COLORREF colour;
};
// The points from `from` towards `to`, not including `to`.
void DrawLine(Picture& picture, POINT from, POINT to, const Stroke& stroke);

// The outline of left..right-1, top..bottom-1 (a normalised rectangle) through its corners.
void DrawFrame(Picture& picture, const RECT& rect, const Stroke& stroke);

// Band i of n across the rectangle gets start + (end - start) * i / n per channel.
void FillGradient(Picture& picture, const RECT& rect, const TRIVERTEX& start, const TRIVERTEX& end, bool vertical);

// One side of a blit with the attributes of its DC that colour conversions need.
struct BlitSide {
  Area area;
  bool monochrome;
  COLORREF textColour;
  COLORREF bkColour;
};
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// Combines source pixels (stretched to the target area, nearest pixel) with the target's by the ternary
// raster operation; `pattern` is the target DC's brush colour.  source may be the target picture itself.
void Blit(Picture& target, const BlitSide& targetSide, const Picture* source, const BlitSide& sourceSide,
          COLORREF pattern, DWORD rop);

// Draws a picture stretched into an area, leaving its transparent pixels out unless `ignoreMask`.
void DrawPicture(Picture& target, const Area& area, const Picture& source, bool ignoreMask = false);
// A picture stretched (nearest pixel), mask included.
Picture Stretched(const Picture& source, int width, int height);
// Whether a mask bitmap marks a pixel transparent: its white pixels are.
bool IsMaskedOut(const Picture& mask, int x, int y);
// The mask as an opaque picture: black where the picture shows, white where it is transparent.
Picture MaskPicture(const Picture& source);

}  // namespace win::gdi
