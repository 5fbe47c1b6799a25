/*
 * Lays out and draws GBK text on a fixed grid, where a character's width is its byte count times
 * half the font height, whatever the font itself would say. LayoutText breaks a text into lines by
 * the DrawText flags and places them in a rectangle; DrawGlyphs paints a text cell by cell through
 * a cairo and pango pen that writes straight into the picture's pixels. Both take their cell width
 * from SingleByteWidth, as MeasureText does, so measured, placed and drawn widths agree. Text is
 * walked by whole characters, because the second byte of a GBK pair can look like an ASCII
 * character.
 */
#include "drawing/gdi_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "drawing/gdi_raster.h"
#include "win/gbk.h"

namespace win {

// The sign of lfHeight is ignored, so -16 and 16 both give 16. The value is widened before llabs
// because the smallest LONG has no positive counterpart in 32 bits.
int FontPixelHeight(LONG lfHeight) {
  constexpr int kDefaultHeight = 12;
  if (lfHeight == 0) return kDefaultHeight;
  return static_cast<int>(std::min<std::int64_t>(std::llabs(std::int64_t{lfHeight}), kMaxPictureSide));
}

// At height 16, "abc" measures 3 * 8 = 24 by 16, and one two-byte character fills a square of 16
// by 16. The product is taken in 64 bits and then capped, so a huge text cannot wrap to a negative
// width.
SIZE MeasureText(std::string_view gbkText, LONG lfHeight) {
  const int height = FontPixelHeight(lfHeight);
  const auto width = static_cast<std::int64_t>(gbkText.size()) * gdi::SingleByteWidth(height);
  return {static_cast<LONG>(std::min<std::int64_t>(width, INT32_MAX)), height};
}

}  // namespace win

namespace win::gdi {

namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei Mono";
constexpr std::string_view kEllipsis = "...";

// Visits views into `text` itself, so they are valid only as long as its storage is. The walk must
// start on a character boundary, or lead and second bytes swap roles.
template <typename Visit>
void ForEachChar(std::string_view text, Visit visit) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = GbkCharLength(text, pos);
    visit(text.substr(pos, length));
    pos += length;
  }
}

// The longest prefix of whole characters that is at most maxBytes long.
std::string_view PrefixWithin(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = GbkCharLength(text, end);
    // A character that would straddle the limit is left out whole: with two-byte characters and a
    // limit of 5, the prefix ends at 4.
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

// Drops a single & and turns a pair into one: "&File" gives "File" and "a&&b" gives "a&b". A lone
// & at the end disappears too.
std::string WithoutPrefixMarks(std::string_view text) {
  std::string result;
  bool escaped = false;
  ForEachChar(text, [&](std::string_view c) {
    if (c == "&" && !escaped) {
      escaped = true;
      return;
    }
    escaped = false;
    result += c;
  });
  return result;
}

// CR, LF and CR LF each end a line.
std::vector<std::string> SplitLines(std::string_view text) {
  // Starting with one line means an empty text still yields one empty line, and a text ending in a
  // break yields an empty last line.
  std::vector<std::string> lines(1);
  bool afterCarriageReturn = false;
  ForEachChar(text, [&](std::string_view c) {
    const bool lineFeedOfPair = c == "\n" && afterCarriageReturn;
    // Updated before the early return, so only the LF directly after a CR is swallowed: "\r\n\n"
    // counts as two breaks.
    afterCarriageReturn = c == "\r";
    if (lineFeedOfPair) return;
    if (c == "\r" || c == "\n")
      lines.emplace_back();
    else
      lines.back() += c;
  });
  return lines;
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string result;
  ForEachChar(text, [&](std::string_view c) {
    if (c != "\r" && c != "\n") result += c;
  });
  return result;
}

// Breaks a line into pieces of at most maxBytes, after the last space that fits when there is one (the
// space is dropped), else between characters; each piece holds at least one character.
void AppendWrapped(std::vector<std::string>& lines, std::string_view line, std::size_t maxBytes) {
  while (line.size() > maxBytes) {
    std::string_view piece = PrefixWithin(line, maxBytes);
    // When even the first character exceeds the limit it is taken anyway; an empty piece would
    // never shorten the line and the loop would not end.
    if (piece.empty()) piece = line.substr(0, GbkCharLength(line, 0));
    const std::size_t space = piece.rfind(' ');  // never a second byte: those are 0x40 and up
    // With a limit of 8, "hello world" gives the piece "hello wo" with its space at 5, so "hello"
    // is emitted and "world" remains. A space at position 0 does not count, since breaking there
    // would emit an empty line.
    if (space != std::string_view::npos && space > 0) {
      lines.emplace_back(line.substr(0, space));
      line.remove_prefix(space + 1);
    } else {
      lines.emplace_back(piece);
      line.remove_prefix(piece.size());
    }
  }
  lines.emplace_back(line);
}

std::string Ellipsized(const std::string& line, std::size_t maxBytes) {
  if (line.size() <= maxBytes) return line;
  // The dots count towards the limit: a longer line with a limit of 8 keeps at most 5 bytes and
  // adds 3. With a limit of 3 or less only the dots remain, even if they are wider than the limit.
  const std::size_t kept = maxBytes > kEllipsis.size() ? maxBytes - kEllipsis.size() : 0;
  return std::string(PrefixWithin(line, kept)) + std::string(kEllipsis);
}

std::vector<std::string> BreakIntoLines(std::string_view text, UINT format, std::size_t maxBytes) {
  // Marks go before any breaking, so they do not use up width.
  const std::string shown = (format & DT_NOPREFIX) ? std::string(text) : WithoutPrefixMarks(text);
  // DT_SINGLELINE wins over DT_WORDBREAK: breaks are removed without a space in their place, and
  // nothing is wrapped.
  if (format & DT_SINGLELINE) return {WithoutLineBreaks(shown)};
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(shown)) {
    // With a limit of 0 the loop would use up the whole line and then add an empty one: "ab" would
    // give "a", "b" and "" instead of "a" and "b".
    if (format & DT_WORDBREAK)
      AppendWrapped(lines, line, std::max<std::size_t>(maxBytes, 1));
    else
      lines.push_back(line);
  }
  return lines;
}

int LineLeft(const RECT& rect, UINT format, int width) {
  if (format & DT_CENTER) return static_cast<int>(rect.left + (rect.right - rect.left - width) / 2);
  if (format & DT_RIGHT) return static_cast<int>(rect.right - width);
  return static_cast<int>(rect.left);
}

// Vertical placement applies to single lines only, which is why one line's height is enough here.
// A height of 12 in a rectangle from 0 to 30 is centred at 9.
int BlockTop(const RECT& rect, UINT format, int pixelHeight) {
  if (!(format & DT_SINGLELINE)) return static_cast<int>(rect.top);
  if (format & DT_VCENTER) return static_cast<int>(rect.top + (rect.bottom - rect.top - pixelHeight) / 2);
  if (format & DT_BOTTOM) return static_cast<int>(rect.bottom - pixelHeight);
  return static_cast<int>(rect.top);
}

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct GObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// The family is fixed; only weight and slant come from `font`. The absolute size is in pixels
// rather than points, so it does not depend on a resolution setting.
std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> DescriptionOf(const LOGFONTA& font, int pixelHeight) {
  std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> description(pango_font_description_new());
  pango_font_description_set_family(description.get(), kFontFamily);
  pango_font_description_set_absolute_size(description.get(), pixelHeight * double{PANGO_SCALE});
  const LONG weight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(font.lfWeight, 100, 1000);
  pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weight));
  if (font.lfItalic) pango_font_description_set_style(description.get(), PANGO_STYLE_ITALIC);
  return description;
}

// Grey antialiasing without hinting, so a text draws the same wherever it is placed.
void UseSteadyRendering(PangoLayout* layout) {
  std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options.get());
  // A layout caches results computed from its context, so it has to be told that the options
  // changed.
  pango_layout_context_changed(layout);
}

bool IsBlank(std::string_view c) { return c.size() == 1 && static_cast<unsigned char>(c[0]) <= ' '; }

// A cairo context and a pango layout over a picture, clipped, in one font and colour.
class GlyphPen {
 public:
  // The surface borrows the picture's pixels rather than copying them, so the picture must outlive
  // the pen and keep its storage while the pen exists.
  GlyphPen(Picture& picture, const RECT& clip, const LOGFONTA& font, int pixelHeight, COLORREF colour)
      : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.Words().data()),
                                                     CAIRO_FORMAT_RGB24, picture.Width(), picture.Height(),
                                                     picture.Width() * 4)),  // rows have no padding: cairo's stride
        context_(cairo_create(surface_.get())),
        layout_(pango_cairo_create_layout(context_.get())),
        pixelHeight_(pixelHeight) {
    cairo_rectangle(context_.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(context_.get());
    cairo_set_source_rgb(context_.get(), GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                         GetBValue(colour) / 255.0);
    UseSteadyRendering(layout_.get());
    const auto description = DescriptionOf(font, pixelHeight);
    pango_layout_set_font_description(layout_.get(), description.get());
  }
  // Completes pending drawing while the surface still exists, so the pixels are final once the pen
  // is gone.
  ~GlyphPen() { cairo_surface_flush(surface_.get()); }
  GlyphPen(const GlyphPen&) = delete;
  GlyphPen& operator=(const GlyphPen&) = delete;

  // Draws one GBK character centred in the cell at (left, top) of the given width and the font's height.
  void DrawCentred(std::string_view character, std::int64_t left, LONG top, std::int64_t width) {
    const std::string utf8 = GbkToUtf8(character);
    pango_layout_set_text(layout_.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    int glyphWidth = 0;
    int glyphHeight = 0;
    pango_layout_get_pixel_size(layout_.get(), &glyphWidth, &glyphHeight);
    // A glyph larger than its cell gets a negative offset and overhangs both sides evenly: a
    // layout 19 high in a cell 16 high starts 1.5 pixels above it.
    cairo_move_to(context_.get(), static_cast<double>(left) + static_cast<double>(width - glyphWidth) / 2.0,
                  top + (pixelHeight_ - glyphHeight) / 2.0);
    pango_cairo_show_layout(context_.get(), layout_.get());
  }

 private:
  // Declaration order matters: the context is built from the surface and the layout from the
  // context, and destruction runs in reverse.
  std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> surface_;
  std::unique_ptr<cairo_t, CairoDeleter> context_;
  std::unique_ptr<PangoLayout, GObjectDeleter> layout_;
  int pixelHeight_;
};

}  // namespace

// Never 0, even for height 1, because LayoutText divides by it.
int SingleByteWidth(int pixelHeight) { return std::max(1, pixelHeight / 2); }

TextBlock LayoutText(std::string_view text, const RECT& rect, UINT format, int pixelHeight) {
  const int single = SingleByteWidth(pixelHeight);
  // A rectangle 100 wide at height 16 holds 100 / 8 = 12 bytes per line; an inverted rectangle
  // holds 0.
  const auto maxBytes =
      static_cast<std::size_t>(std::max<std::int64_t>(0, (std::int64_t{rect.right} - rect.left) / single));
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  TextBlock block;
  const std::int64_t top = BlockTop(rect, format, pixelHeight);
  std::int64_t y = top;
  for (std::string& line : BreakIntoLines(text, format, maxBytes)) {
    if (ellipsis) line = Ellipsized(line, maxBytes);
    // Measured after shortening and before the text is moved into the block, so alignment uses the
    // width really shown.
    const int width = static_cast<int>(std::min<std::size_t>(line.size() * single, INT32_MAX));
    block.lines.push_back({std::move(line), LineLeft(rect, format, width), Limited(y), width});
    block.width = std::max(block.width, width);
    y += pixelHeight;
  }
  block.height = static_cast<int>(std::min<std::int64_t>(y - top, INT32_MAX));
  return block;
}

void DrawGlyphs(Picture& picture, const RECT& clip, POINT origin, std::string_view text, const LOGFONTA& font,
                COLORREF colour) {
  const SIZE size = MeasureText(text, font.lfHeight);
  const RECT extent{origin.x, origin.y,
                    static_cast<LONG>(std::min<std::int64_t>(std::int64_t{origin.x} + size.cx, INT32_MAX)),
                    origin.y + size.cy};
  // Glyphs a little larger than their cells are cut, so the ink stays inside the measured extent.
  const RECT visible = Intersect(Intersect(clip, extent), BoundsOf(picture));
  if (IsEmpty(visible)) return;
  const int pixelHeight = size.cy;
  const int single = SingleByteWidth(pixelHeight);
  // Drawn before the pen exists, because cairo does not expect pixels to change behind a live
  // surface. The line is the bottom pixel row of the cells and also runs under blanks.
  if (font.lfUnderline)
    FillArea(picture, Intersect({extent.left, extent.bottom - 1, extent.right, extent.bottom}, visible), colour);

  GlyphPen pen(picture, visible, font, pixelHeight, colour);
  std::int64_t cellLeft = origin.x;
  ForEachChar(text, [&](std::string_view c) {
    const std::int64_t cellWidth = std::int64_t{single} * static_cast<std::int64_t>(c.size());
    // Cells wholly outside the visible part skip the costly conversion and layout, but cellLeft
    // still advances so later characters keep their places. Partly visible cells are drawn and cut
    // by the clip.
    if (!IsBlank(c) && cellLeft < visible.right && cellLeft + cellWidth > visible.left)
      pen.DrawCentred(c, cellLeft, origin.y, cellWidth);
    cellLeft += cellWidth;
  });
}

}  // namespace win::gdi
