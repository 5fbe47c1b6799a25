/*
 * Draws lines, frames, fills, gradients, scaled copies and raster operations straight into a
 * Picture's words. The calls that fill or copy a rectangle first cut it to the picture and loop
 * over what is left, but still measure source and gradient positions from the uncut edge, so
 * clipping does not shift the content. Lines are walked point by point through Plot, which sets a
 * pixel or fills a pen-sized square. Right and bottom edges are exclusive. Edges are added in
 * plain integers, so extreme coordinates should pass through Limited first.
 */
#include "drawing/gdi_raster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace win::gdi {

namespace {

constexpr std::uint32_t kWhiteWord = 0xFFFFFF;
// With a position and a length each held to 2^27, their sum is at most 2^28 and fits 32 bits.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 27;
constexpr std::int64_t kPlotLimit = kCoordinateLimit;

// Runs of a dashed one-pixel line, on first: dash, dot, dash-dot, dash-dot-dot.
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

// An empty result means a solid line, which is also what a pen wider than one pixel gets whatever
// its style.
std::span<const int> DashRuns(const Stroke& stroke) {
  if (stroke.width > 1) return {};
  switch (stroke.style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
  }
}

// Whether point number `step` of a line is drawn.
bool IsDrawnStep(std::span<const int> runs, std::int64_t step) {
  if (runs.empty()) return true;
  int period = 0;
  for (int run : runs) period += run;
  // For dash-dot (9, 6, 3, 6) the period is 24. Step 34 has phase 10, which passes the run of 9
  // and leaves 1 in the second run, a gap, so it is not drawn.
  auto phase = static_cast<int>(step % period);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (phase < runs[i]) return i % 2 == 0;
    phase -= runs[i];
  }
  return false;
}

void Plot(Picture& picture, std::int64_t x, std::int64_t y, const Stroke& stroke) {
  if (std::max(std::llabs(x), std::llabs(y)) > kPlotLimit) return;  // far outside any picture
  if (stroke.width <= 1) {
    picture.SetPixel(static_cast<int>(x), static_cast<int>(y), stroke.colour);
    return;
  }
  // The square is centred on the point as nearly as whole pixels allow: at x = 10 a width of 3
  // covers 9 to 11 and a width of 4 covers 8 to 11.
  const auto left = static_cast<LONG>(x - stroke.width / 2);
  const auto top = static_cast<LONG>(y - stroke.width / 2);
  FillArea(picture, {left, top, left + stroke.width, top + stroke.width}, stroke.colour);
}

// (numerator / denominator) rounded half up, for non-negative values.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  // Doubling both sides adds the half without fractions: 3 / 2 becomes (6 + 2) / 4 = 2.
  return (2 * numerator + denominator) / (2 * denominator);
}

// Bits 16-23 of a ternary raster operation are its result for each combination of pattern (4), source (2)
// and destination (1) bit; applying it to whole words works bit by bit.
std::uint32_t ApplyRop(DWORD rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) {
  // SRCCOPY has the table 0xCC, with bits 2, 3, 6 and 7 set. Those are the indices that contain
  // the source bit, so the result is the source.
  const unsigned table = (rop >> 16) & 0xFF;
  std::uint32_t result = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!((table >> index) & 1)) continue;
    result |= ((index & 4) ? pattern : ~pattern) & ((index & 2) ? source : ~source) &
              ((index & 1) ? destination : ~destination);
  }
  // The complements above also set the top byte. Clearing it keeps stored words comparable with
  // those from WordOfColour.
  return result & kWhiteWord;
}

std::uint32_t ConvertSourceWord(std::uint32_t word, const BlitSide& source, const BlitSide& target) {
  // From monochrome to colour, black takes the target's text colour and any other word its
  // background colour.
  if (source.monochrome && !target.monochrome) return WordOfColour(word == 0 ? target.textColour : target.bkColour);
  // From colour to monochrome, only pixels that exactly equal the source's background colour turn
  // white.
  if (!source.monochrome && target.monochrome) return word == WordOfColour(source.bkColour) ? kWhiteWord : 0;
  return word;
}

// Rounds down, so an offset below targetLength stays below sourceLength: 4 pixels stretched to 10
// map offset 9 to 36 / 10 = 3. targetLength must not be zero, which callers ensure by stopping on
// empty areas.
int ScaledIndex(int offset, int sourceLength, int targetLength) {
  return static_cast<int>(std::int64_t{offset} * sourceLength / targetLength);
}

RECT RectOf(const Area& area) { return {area.x, area.y, area.x + area.width, area.y + area.height}; }

// The index stays below count, so the end colour is approached but not reached: 0 to 255 over 4
// steps gives 0, 63, 127, 191.
std::uint32_t Channel(COLOR16 start, COLOR16 end, std::int64_t index, std::int64_t count) {
  const std::int64_t from = start >> 8;
  const std::int64_t to = end >> 8;
  return static_cast<std::uint32_t>(from + (to - from) * index / count);
}

}  // namespace

LONG Limited(std::int64_t value) { return static_cast<LONG>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

RECT Limited(const RECT& rect) { return LimitedRect(rect.left, rect.top, rect.right, rect.bottom); }

RECT LimitedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return {Limited(left), Limited(top), Limited(right), Limited(bottom)};
}

Area Limited(const Area& area) { return {Limited(area.x), Limited(area.y), Limited(area.width), Limited(area.height)}; }

// Rectangles that do not overlap give one with its edges crossed, so test the result with IsEmpty
// before using it.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT BoundsOf(const Picture& picture) { return {0, 0, picture.Width(), picture.Height()}; }

void FillArea(Picture& picture, const RECT& rect, COLORREF colour) {
  // The row iterators below are valid only inside the picture, so this cut must come first.
  const RECT visible = Intersect(rect, BoundsOf(picture));
  if (IsEmpty(visible)) return;
  const std::uint32_t word = WordOfColour(colour);
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    auto row = picture.Row(y);
    std::fill(row.begin() + visible.left, row.begin() + visible.right, word);
  }
}

// Takes one step for each pixel along the longer axis and rounds the position on the other. From
// (0, 0) to (5, 2) the y values are 0, 0, 1, 1, 2. The end point itself is not drawn, so joined
// lines do not paint a shared corner twice.
void DrawLine(Picture& picture, POINT from, POINT to, const Stroke& stroke) {
  if (stroke.style == PS_NULL) return;
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) return;
  const std::int64_t majorStart = xMajor ? from.x : from.y;
  const std::int64_t majorDirection = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorStart = xMajor ? from.y : from.x;
  const std::int64_t minorDelta = xMajor ? dy : dx;
  const std::int64_t minorDirection = minorDelta < 0 ? -1 : 1;

  // Only the steps whose major coordinate can touch the picture are walked, however long the line.
  const std::int64_t margin = std::max(stroke.width, 1);
  const std::int64_t majorSize = xMajor ? picture.Width() : picture.Height();
  // The margin lets a wide pen centred just outside still reach in. For a picture 100 wide, a
  // one-pixel pen and a start at x = -1000, the steps walked are 999 to 1101.
  const std::int64_t firstInside = -margin - majorStart;
  const std::int64_t lastInside = majorSize + margin - majorStart;
  // Going backwards, step s lies at majorStart - s, so the bounds swap and change sign: from x =
  // 150 the range -151 to -49 becomes steps 49 to 151.
  std::int64_t firstStep = majorDirection > 0 ? firstInside : -lastInside;
  std::int64_t lastStep = majorDirection > 0 ? lastInside : -firstInside;
  firstStep = std::max<std::int64_t>(firstStep, 0);
  lastStep = std::min(lastStep, steps - 1);

  const auto runs = DashRuns(stroke);
  for (std::int64_t step = firstStep; step <= lastStep; ++step) {
    // Steps count from the line's real start, so skipping the part outside the picture does not
    // shift the dashes.
    if (!IsDrawnStep(runs, step)) continue;
    const std::int64_t major = majorStart + majorDirection * step;
    const std::int64_t minor = minorStart + minorDirection * RoundedQuotient(step * std::llabs(minorDelta), steps);
    Plot(picture, xMajor ? major : minor, xMajor ? minor : major, stroke);
  }
}

void DrawFrame(Picture& picture, const RECT& rect, const Stroke& stroke) {
  if (IsEmpty(rect)) return;
  // The corners are the last pixels inside the exclusive edges. Each side leaves its end point to
  // the next one, and the last side stops short of the first corner, which is already drawn.
  const POINT corners[] = {{rect.left, rect.top},
                           {rect.right - 1, rect.top},
                           {rect.right - 1, rect.bottom - 1},
                           {rect.left, rect.bottom - 1},
                           {rect.left, rect.top}};
  for (std::size_t i = 0; i + 1 < std::size(corners); ++i) DrawLine(picture, corners[i], corners[i + 1], stroke);
  if (rect.right - rect.left == 1 && rect.bottom - rect.top == 1 && stroke.style != PS_NULL)
    Plot(picture, rect.left, rect.top, stroke);  // a frame of one pixel has no line to walk
}

void FillGradient(Picture& picture, const RECT& rect, const TRIVERTEX& start, const TRIVERTEX& end, bool vertical) {
  const RECT visible = Intersect(rect, BoundsOf(picture));
  if (IsEmpty(visible)) return;
  // The length is that of the whole rectangle, not the visible part, so a clipped gradient keeps
  // its colours in place.
  const std::int64_t count = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  const auto wordAt = [&](std::int64_t index) {
    return (Channel(start.Red, end.Red, index, count) << 16) | (Channel(start.Green, end.Green, index, count) << 8) |
           Channel(start.Blue, end.Blue, index, count);
  };
  // A vertical gradient has one colour a row; a horizontal one has the same row of colours on every line.
  std::vector<std::uint32_t> line(static_cast<std::size_t>(visible.right - visible.left));
  if (!vertical) {
    for (std::size_t i = 0; i < line.size(); ++i)
      line[i] = wordAt(visible.left - rect.left + static_cast<std::int64_t>(i));
  }
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    if (vertical) std::fill(line.begin(), line.end(), wordAt(y - rect.top));
    std::copy(line.begin(), line.end(), picture.Row(y).begin() + visible.left);
  }
}

bool RopUsesSource(DWORD rop) {
  const unsigned table = (rop >> 16) & 0xFF;
  // Compares the table entries that have the source bit set with their partners that have it
  // clear; any difference means the source matters. SRCCOPY (0xCC) differs, PATCOPY (0xF0) does
  // not.
  return (((table >> 2) ^ table) & 0x33) != 0;
}

bool RopUsesPattern(DWORD rop) {
  const unsigned table = (rop >> 16) & 0xFF;
  // The same test for the pattern bit: the upper four entries against the lower four.
  return (((table >> 4) ^ table) & 0x0F) != 0;
}

void Blit(Picture& target, const BlitSide& targetSide, const Picture* source, const BlitSide& sourceSide,
          COLORREF pattern, DWORD rop) {
  const RECT visible = Intersect(RectOf(targetSide.area), BoundsOf(target));
  if (IsEmpty(visible)) return;
  // Dropping an unused source also turns off the bounds test below, so a pattern or plain fill
  // covers the whole area.
  if (!RopUsesSource(rop)) source = nullptr;
  Picture sourceCopy;
  if (source == &target) {  // overlapping areas of one picture read the pixels as they were
    sourceCopy = target;
    source = &sourceCopy;
  }
  const std::uint32_t patternWord = WordOfColour(pattern);
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const int sourceY =
        sourceSide.area.y + ScaledIndex(y - targetSide.area.y, sourceSide.area.height, targetSide.area.height);
    auto row = target.Row(y);
    for (LONG x = visible.left; x < visible.right; ++x) {
      std::uint32_t sourceWord = 0;
      if (source) {
        const int sourceX =
            sourceSide.area.x + ScaledIndex(x - targetSide.area.x, sourceSide.area.width, targetSide.area.width);
        // Target pixels whose source position lies outside the source picture are left as they
        // were.
        if (!source->Contains(sourceX, sourceY)) continue;
        sourceWord = ConvertSourceWord(source->Row(sourceY)[static_cast<std::size_t>(sourceX)], sourceSide, targetSide);
      }
      auto& word = row[static_cast<std::size_t>(x)];
      word = ApplyRop(rop, patternWord, sourceWord, word);
    }
  }
}

void DrawPicture(Picture& target, const Area& area, const Picture& source, bool ignoreMask) {
  if (area.width <= 0 || area.height <= 0 || source.Width() == 0 || source.Height() == 0) return;
  const RECT visible = Intersect(RectOf(area), BoundsOf(target));
  if (IsEmpty(visible)) return;
  const bool masked = source.HasMask() && !ignoreMask;
  const bool unscaled = area.width == source.Width() && area.height == source.Height();
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const int sourceY = ScaledIndex(y - area.y, source.Height(), area.height);
    // Source columns start at the clipped offset: with area.x = -5 and visible.left = 0, copying
    // begins at source column 5.
    if (unscaled && !masked) {  // a window composed into its parent: whole rows at once
      const auto sourceRow = source.Row(sourceY);
      std::copy(sourceRow.begin() + (visible.left - area.x), sourceRow.begin() + (visible.right - area.x),
                target.Row(y).begin() + visible.left);
      continue;
    }
    for (LONG x = visible.left; x < visible.right; ++x) {
      const int sourceX = ScaledIndex(x - area.x, source.Width(), area.width);
      if (masked && source.IsTransparent(sourceX, sourceY)) continue;
      target.Row(y)[static_cast<std::size_t>(x)] = source.Row(sourceY)[static_cast<std::size_t>(sourceX)];
    }
  }
}

Picture Stretched(const Picture& source, int width, int height) {
  Picture result(width, height);
  // An empty source has no pixel to sample, so the result stays blank at the size asked for.
  if (source.Width() == 0 || source.Height() == 0) return result;
  for (int y = 0; y < height; ++y) {
    const int sourceY = ScaledIndex(y, source.Height(), height);
    for (int x = 0; x < width; ++x) {
      const int sourceX = ScaledIndex(x, source.Width(), width);
      result.Row(y)[static_cast<std::size_t>(x)] = source.Row(sourceY)[static_cast<std::size_t>(sourceX)];
      // Writing opaque pixels too gives the result a mask whenever the source has one.
      if (source.HasMask()) result.SetTransparent(x, y, source.IsTransparent(sourceX, sourceY));
    }
  }
  return result;
}

// Outside the mask Pixel returns CLR_INVALID, which is not white, so those positions count as
// opaque.
bool IsMaskedOut(const Picture& mask, int x, int y) { return mask.Pixel(x, y) == ColourOfWord(kWhiteWord); }

Picture MaskPicture(const Picture& source) {
  Picture mask(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      if (source.IsTransparent(x, y)) mask.Row(y)[static_cast<std::size_t>(x)] = kWhiteWord;
  return mask;
}

}  // namespace win::gdi
