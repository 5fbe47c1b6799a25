/*
 * Carries out GDI device context calls on in-memory pictures. A call typically finds the
 * DeviceContext behind its HDC, answers a failure value if there is none, shifts logical
 * coordinates by the window origin and passes the pixel work to helpers that draw on
 * Target().picture. The selected objects, colours, pen position and origin sit together in one
 * DcState, which SaveDC pushes as a copy and RestoreDC puts back. Selections hold the object as
 * well as its handle, so drawing never has to look a selected handle up again.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"
#include "drawing/gdi_text.h"
#include "win/window.h"

namespace win::gdi {

namespace {

// Drawing code dereferences the pen, brush and font without a null check. That holds because both
// constructors call this and SelectObject replaces a selection only with an object it has found.
void SelectDefaults(DcState& state) {
  state.pen = SelectionOf<Pen>(StockObject(BLACK_PEN));
  state.brush = SelectionOf<Brush>(StockObject(WHITE_BRUSH));
  state.font = SelectionOf<Font>(StockObject(SYSTEM_FONT));
}

}  // namespace

// The kind of DC CreateCompatibleDC makes. It starts with DefaultBitmap selected, so the first
// bitmap selected into it has a previous handle to give back.
DeviceContext::DeviceContext() {
  SelectDefaults(state);
  state.bitmap = SelectionOf<Bitmap>(DefaultBitmap());
}

// No bitmap is selected here: the surface and the maker are only stored, and construction itself
// makes no picture.
DeviceContext::DeviceContext(std::shared_ptr<Bitmap> surface, PictureMaker makeOnFirstUse)
    : windowSurface_(std::move(surface)), makeOnFirstUse_(std::move(makeOnFirstUse)) {
  SelectDefaults(state);
}

// With the origin at 10,20 the logical point 15,20 lands on 5,0. The subtraction is done in 64
// bits because a large coordinate less a negative origin would overflow a LONG.
POINT DeviceContext::ToDevice(POINT logical) const {
  return {Limited(std::int64_t{logical.x} - state.windowOrigin.x),
          Limited(std::int64_t{logical.y} - state.windowOrigin.y)};
}

RECT DeviceContext::ToDevice(const RECT& logical) const {
  const POINT topLeft = ToDevice(POINT{logical.left, logical.top});
  const POINT bottomRight = ToDevice(POINT{logical.right, logical.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace win::gdi

using namespace win::gdi;
using win::Picture;

namespace {

std::shared_ptr<DeviceContext> DcOf(HDC hdc) { return Find<DeviceContext>(hdc); }

Stroke StrokeOf(const DcState& state) {
  const Pen& pen = *state.pen.object;
  return {pen.style, pen.width, pen.colour};
}

// What a brush paints: nothing for a hollow brush.
struct Paint {
  // When set, colour must not be painted; callers test this first.
  bool hollow;
  COLORREF colour;
};

Paint PaintOf(const Brush& brush) { return {brush.style == BS_NULL, brush.colour}; }

// A brush handle, or a system colour index + 1 as window classes give one.
std::optional<Paint> PaintOfHandle(HBRUSH handle) {
  // Values 1 to 31 are taken as colour numbers before any handle look-up: COLOR_WINDOW + 1 is 6
  // and reads system colour 5. An empty result means the value is no brush at all, unlike a hollow
  // brush, which is valid but paints nothing.
  constexpr std::uintptr_t kLastSystemColourNumber = 31;
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value >= 1 && value <= kLastSystemColourNumber) return Paint{false, GetSysColor(static_cast<int>(value - 1))};
  const auto brush = Find<Brush>(handle);
  if (!brush) return std::nullopt;
  return PaintOf(*brush);
}

template <typename T>
HGDIOBJ Replace(Selection<T>& selection, HGDIOBJ handle, std::shared_ptr<T> object) {
  // Handle and object change together. The selection shares ownership of the object, so it can
  // still be drawn with after its handle has left the table.
  HGDIOBJ previous = selection.handle;
  selection = {handle, std::move(object)};
  return previous;
}

// Puts swapped corners in order: 50,40 to 10,20 becomes 10,20 to 50,40.
RECT Normalised(LONG left, LONG top, LONG right, LONG bottom) {
  return Limited(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

BlitSide SideOf(DeviceContext& dc, const Area& area) {
  return {area, dc.Target().monochrome, dc.state.textColour, dc.state.bkColour};
}

// A logical area of a DC on its surface.
Area DeviceArea(const DeviceContext& dc, const Area& logical) {
  // Only the corner moves, because the mapping is a plain shift. Width and height keep their sign
  // for the caller to check.
  const POINT corner = dc.ToDevice(POINT{logical.x, logical.y});
  return Limited(Area{corner.x, corner.y, logical.width, logical.height});
}

// Shared by BitBlt and StretchBlt. The target is settled first: a negative size fails, since
// mirroring is not done, and a zero size succeeds without drawing or looking at the source.
BOOL BlitBetween(HDC target, Area targetArea, HDC source, Area sourceArea, DWORD rop) {
  const auto targetDc = DcOf(target);
  if (!targetDc) return FALSE;
  targetArea = DeviceArea(*targetDc, Limited(targetArea));
  if (targetArea.width < 0 || targetArea.height < 0) return FALSE;
  if (targetArea.width == 0 || targetArea.height == 0) return TRUE;
  const Paint pattern = PaintOf(*targetDc->state.brush.object);
  // A hollow brush has no colour to give, so the raster operation gets 0, which is black, as its
  // pattern.
  const COLORREF patternColour = pattern.hollow ? 0 : pattern.colour;
  // Operations that need no source, such as PATBLT, finish here, so their source handle may be
  // null or invalid.
  if (!RopUsesSource(rop)) {
    Blit(targetDc->Target().picture, SideOf(*targetDc, targetArea), nullptr, {}, patternColour, rop);
    return TRUE;
  }
  const auto sourceDc = DcOf(source);
  if (!sourceDc) return FALSE;
  sourceArea = DeviceArea(*sourceDc, Limited(sourceArea));
  // Unlike the target, a source of zero size is a failure, as there are no pixels to take.
  if (sourceArea.width <= 0 || sourceArea.height <= 0) return FALSE;
  Blit(targetDc->Target().picture, SideOf(*targetDc, targetArea), &sourceDc->Target().picture,
       SideOf(*sourceDc, sourceArea), patternColour, rop);
  return TRUE;
}

// Cutting the extent to the clip keeps opaque text from painting its background outside the
// rectangle the glyphs are held to.
void FillTextBackground(DeviceContext& dc, const RECT& extent, const RECT& clip) {
  if (dc.state.bkMode == OPAQUE) FillArea(dc.Target().picture, Intersect(extent, clip), dc.state.bkColour);
}

// origin is already in surface coordinates. The background goes down first, or it would cover the
// glyphs.
void DrawTextLine(DeviceContext& dc, POINT origin, std::string_view text, const RECT& clip) {
  const LOGFONTA& font = dc.state.font.object->logFont;
  const SIZE extent = win::MeasureText(text, font.lfHeight);
  FillTextBackground(
      dc, LimitedRect(origin.x, origin.y, std::int64_t{origin.x} + extent.cx, std::int64_t{origin.y} + extent.cy),
      clip);
  DrawGlyphs(dc.Target().picture, clip, origin, text, font, dc.state.textColour);
}

// A count of -1 means the text ends at its null character, so null text fails there. With a count
// of 0 null text is an empty string, and other negative counts fail.
std::optional<std::string_view> TextOf(LPCSTR text, int count) {
  if (count == -1) return text ? std::optional<std::string_view>(text) : std::nullopt;
  if (count < 0 || (count > 0 && !text)) return std::nullopt;
  return std::string_view(text, static_cast<std::size_t>(count));
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  // The given DC is only checked; nothing is copied from it, and null is accepted.
  if (hdc && !DcOf(hdc)) return nullptr;
  return AddHandle<HDC>(std::make_shared<DeviceContext>());
}

BOOL DeleteDC(HDC hdc) { return HandleTable::Instance().Remove<DeviceContext>(hdc) ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  const auto dc = DcOf(hdc);
  const auto object = HandleTable::Instance().Find(h);
  // Both handles must resolve before anything changes, so a failed call leaves the selections as
  // they were.
  if (!dc || !object) return nullptr;
  if (auto pen = std::dynamic_pointer_cast<Pen>(object)) return Replace(dc->state.pen, h, std::move(pen));
  if (auto brush = std::dynamic_pointer_cast<Brush>(object)) return Replace(dc->state.brush, h, std::move(brush));
  if (auto font = std::dynamic_pointer_cast<Font>(object)) return Replace(dc->state.font, h, std::move(font));
  auto bitmap = std::dynamic_pointer_cast<Bitmap>(object);
  // Bitmaps go into memory DCs only. On other DCs the call falls through to null and the state is
  // untouched.
  if (bitmap && dc->IsMemory()) return Replace(dc->state.bitmap, h, std::move(bitmap));
  return nullptr;
}

int SaveDC(HDC hdc) {
  const auto dc = DcOf(hdc);
  if (!dc) return 0;
  // The copy includes the selections, so saved objects stay alive while they are on the stack. The
  // level returned counts from 1.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  const auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  const auto count = static_cast<int>(dc->saved.size());
  // -1 means the latest save. With three states saved, level 2 restores saved[1] and leaves one on
  // the stack, so the restored level and those above it are gone.
  const int level = nSavedDC == -1 ? count : nSavedDC;
  if (level < 1 || level > count) return FALSE;
  dc->state = dc->saved[static_cast<std::size_t>(level - 1)];
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  const auto dc = DcOf(hdc);
  // Dropping the top byte means a colour stored here can never equal CLR_INVALID, which is kept
  // for failure.
  return dc ? std::exchange(dc->state.textColour, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc) {
  const auto dc = DcOf(hdc);
  return dc ? dc->state.textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  const auto dc = DcOf(hdc);
  return dc ? std::exchange(dc->state.bkColour, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  const auto dc = DcOf(hdc);
  return dc ? dc->state.bkColour : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  const auto dc = DcOf(hdc);
  // 0 can signal failure because TRANSPARENT and OPAQUE are both nonzero.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc) {
  const auto dc = DcOf(hdc);
  return dc ? dc->state.bkMode : 0;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  const auto dc = DcOf(hdc);
  if (!dc) return CLR_INVALID;
  const POINT pixel = dc->ToDevice(POINT{x, y});
  return dc->Target().picture.Pixel(pixel.x, pixel.y);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  const auto dc = DcOf(hdc);
  if (!dc) return CLR_INVALID;
  const POINT pixel = dc->ToDevice(POINT{x, y});
  // A point off the surface is reported as a failure and nothing is written.
  if (!dc->Target().picture.Contains(pixel.x, pixel.y)) return CLR_INVALID;
  dc->Target().picture.SetPixel(pixel.x, pixel.y, color);
  return color & 0xFFFFFF;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  const auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->state.position;
  // The position is kept in logical coordinates and converted only when LineTo draws, so moving
  // the window origin in between also moves where the line starts.
  dc->state.position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  const auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  DrawLine(dc->Target().picture, dc->ToDevice(dc->state.position), dc->ToDevice(POINT{x, y}), StrokeOf(dc->state));
  // Moving the position to the end point lets successive calls draw a connected path.
  dc->state.position = {x, y};
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  const auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  const RECT rect = dc->ToDevice(Normalised(left, top, right, bottom));
  if (IsEmpty(rect)) return TRUE;
  const Stroke stroke = StrokeOf(dc->state);
  const Paint paint = PaintOf(*dc->state.brush.object);
  // Without a visible pen the fill stops one pixel short at the right and bottom: 0,0 to 10,10 is
  // filled as 0,0 to 9,9. Otherwise the whole area is filled and the frame goes over it, so the
  // fill must come first.
  const LONG inset = stroke.style == PS_NULL ? 1 : 0;
  if (!paint.hollow)
    FillArea(dc->Target().picture, {rect.left, rect.top, rect.right - inset, rect.bottom - inset}, paint.colour);
  DrawFrame(dc->Target().picture, rect, stroke);
  return TRUE;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  const auto dc = DcOf(hDC);
  const auto paint = PaintOfHandle(hbr);
  if (!dc || !lprc || !paint) return 0;
  // A hollow brush paints nothing but still counts as success.
  if (!paint->hollow) FillArea(dc->Target().picture, dc->ToDevice(Limited(*lprc)), paint->colour);
  return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  const auto dc = DcOf(hDC);
  const auto paint = PaintOfHandle(hbr);
  if (!dc || !lprc || !paint) return 0;
  const RECT r = dc->ToDevice(Limited(*lprc));
  // The empty case must leave here, because the one-pixel sides built below would otherwise paint
  // outside a rectangle that has no area.
  if (paint->hollow || IsEmpty(r)) return 1;
  Picture& picture = dc->Target().picture;
  // For 0,0 to 4,3 the sides are rows 0 and 2 and columns 0 and 3. Corners are painted twice in
  // the same colour, which does no harm.
  for (const RECT& side : {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom},
                           RECT{r.left, r.top, r.left + 1, r.bottom}, RECT{r.right - 1, r.top, r.right, r.bottom}})
    FillArea(picture, side, paint->colour);
  return 1;
}

BOOL GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) {
  const auto dc = DcOf(hdc);
  // Only the two rectangle modes are handled; triangle meshes fail.
  if (!dc || !pVertex || !pMesh || (ulMode != GRADIENT_FILL_RECT_H && ulMode != GRADIENT_FILL_RECT_V)) return FALSE;
  const bool vertical = ulMode == GRADIENT_FILL_RECT_V;
  const auto* meshes = static_cast<const GRADIENT_RECT*>(pMesh);
  for (ULONG i = 0; i < nMesh; ++i) {
    // Indices are checked mesh by mesh, so rectangles before a bad one have already been drawn
    // when this returns FALSE.
    if (meshes[i].UpperLeft >= nVertex || meshes[i].LowerRight >= nVertex) return FALSE;
    const TRIVERTEX* first = &pVertex[meshes[i].UpperLeft];
    const TRIVERTEX* second = &pVertex[meshes[i].LowerRight];
    // Puts the left or upper vertex first so that its colour starts the gradient: for a horizontal
    // fill with red at x 100 and blue at x 0, blue becomes first.
    if (vertical ? second->y < first->y : second->x < first->x) std::swap(first, second);
    FillGradient(dc->Target().picture, dc->ToDevice(Normalised(first->x, first->y, second->x, second->y)), *first,
                 *second, vertical);
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  constexpr int kBitsPerPixel = 32;
  constexpr int kDotsPerInch = 96;
  // The handle only has to be a DC: memory DCs report the same screen values as window DCs.
  if (!DcOf(hdc)) return 0;
  switch (index) {
    case HORZRES: return win::kScreenWidth;
    case VERTRES: return win::kScreenHeight;
    case BITSPIXEL: return kBitsPerPixel;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDotsPerInch;
    default: return 0;
  }
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  const auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  // The old origin is handed out before it is overwritten.
  if (lppt) *lppt = dc->state.windowOrigin;
  dc->state.windowOrigin = {Limited(x), Limited(y)};
  return TRUE;
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
  const auto dc = DcOf(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->state.windowOrigin;
  return TRUE;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  const auto dc = DcOf(hdc);
  if (!dc || !lprect) return ERROR;
  // Works ToDevice backwards by adding the origin: a 100 by 50 surface with origin 10,20 gives
  // 10,20 to 110,70 in logical coordinates.
  const RECT surface = BoundsOf(dc->Target().picture);
  const POINT origin = dc->state.windowOrigin;
  *lprect = LimitedRect(std::int64_t{surface.left} + origin.x, std::int64_t{surface.top} + origin.y,
                        std::int64_t{surface.right} + origin.x, std::int64_t{surface.bottom} + origin.y);
  return IsEmpty(*lprect) ? NULLREGION : SIMPLEREGION;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // Both areas get the same size, so nothing is scaled.
  return BlitBetween(hdc, {x, y, cx, cy}, hdcSrc, {x1, y1, cx, cy}, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  return BlitBetween(hdcDest, {xDest, yDest, wDest, hDest}, hdcSrc, {xSrc, ySrc, wSrc, hSrc}, rop);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  const auto dc = DcOf(hdc);
  // The test keeps out -1, which TextOf would accept as null-terminated text.
  const auto text = c >= 0 ? TextOf(lpString, c) : std::nullopt;
  if (!dc || !text) return FALSE;
  DrawTextLine(*dc, dc->ToDevice(POINT{x, y}), *text, BoundsOf(dc->Target().picture));
  return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  const auto dc = DcOf(hdc);
  const auto text = TextOf(lpchText, cchText);
  if (!dc || !text || !lprc) return 0;
  const int pixelHeight = win::FontPixelHeight(dc->state.font.object->logFont.lfHeight);
  *lprc = Limited(*lprc);
  // Layout works in logical coordinates, and each line is converted to the surface only when
  // drawn.
  const TextBlock block = LayoutText(*text, *lprc, format, pixelHeight);
  // Measuring only: the right and bottom edges are moved to fit the text and nothing is drawn.
  if (format & DT_CALCRECT) {
    lprc->right = lprc->left + block.width;
    lprc->bottom = lprc->top + block.height;
    return block.height;
  }
  // The clip must be in surface coordinates, as DrawTextLine expects.
  const RECT clip = (format & DT_NOCLIP) ? BoundsOf(dc->Target().picture) : dc->ToDevice(*lprc);
  for (const TextLine& line : block.lines)
    DrawTextLine(*dc, dc->ToDevice(POINT{line.x, line.y}), line.text, clip);
  return block.height;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  const auto dc = DcOf(hdc);
  const auto text = c >= 0 ? TextOf(lpString, c) : std::nullopt;
  if (!dc || !text || !psizl) return FALSE;
  *psizl = win::MeasureText(*text, dc->state.font.object->logFont.lfHeight);
  return TRUE;
}

namespace win {

// Empty when the handle is not a DC.
std::optional<Picture> PictureOfDC(HDC hdc) {
  const auto dc = DcOf(hdc);
  if (!dc) return std::nullopt;
  return dc->Target().picture;
}

}  // namespace win
