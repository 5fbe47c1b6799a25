/*
 * Keeps the objects behind the drawing handles, and makes, describes and deletes them. Handles
 * come from a single HandleTable, which maps each one to a shared object under a mutex. The first
 * request for a stock object or system colour brush builds the whole stock set, marked in the
 * table so that deletion leaves it in place. The creation calls turn their arguments into an
 * object and register it, and the query calls find it again and tell its kind by dynamic_cast.
 */
#include "drawing/gdi_objects.h"

#include <array>
#include <cstring>

#include "win/textfield.h"

namespace win::gdi {

namespace {

constexpr int kSystemColourCount = 31;

// The classic scheme; 25 has no colour.
constexpr std::array<COLORREF, kSystemColourCount> kSystemColours{
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

// One slot for each index up to DEFAULT_GUI_FONT. Slots that MakeStockObjects does not fill stay
// null, and StockObject returns that null.
constexpr int kStockObjectCount = DEFAULT_GUI_FONT + 1;

std::shared_ptr<Pen> MakePen(int style, int width, COLORREF colour) {
  auto pen = std::make_shared<Pen>();
  const int baseStyle = style & 0x0F;  // the end-cap and join bits change nothing here
  // Of the values 0 to 15 left by the mask, those up to PS_INSIDEFRAME (6) are kept and the rest
  // become solid.
  pen->style = baseStyle <= PS_INSIDEFRAME ? baseStyle : PS_SOLID;
  // Zero and negative widths become one pixel.
  pen->width = std::max(width, 1);
  // Only the three colour bytes are kept, as the high byte of a COLORREF is not part of the
  // colour.
  pen->colour = colour & 0xFFFFFF;
  return pen;
}

std::shared_ptr<Brush> MakeBrush(UINT style, COLORREF colour) {
  auto brush = std::make_shared<Brush>();
  brush->style = style;
  brush->colour = colour & 0xFFFFFF;
  return brush;
}

// By the LOGFONT convention a positive height is that of the cell and a negative one that of the
// characters; the stock fonts use both.
std::shared_ptr<Font> MakeFont(LONG height, LONG weight, std::string_view face) {
  auto font = std::make_shared<Font>();
  font->logFont.lfHeight = height;
  font->logFont.lfWeight = weight;
  font->logFont.lfCharSet = DEFAULT_CHARSET;
  CopyToField(font->logFont.lfFaceName, face);
  return font;
}

struct StockObjects {
  std::array<HGDIOBJ, kStockObjectCount> byIndex{};
  std::array<HGDIOBJ, kSystemColourCount> systemColourBrushes{};
  HGDIOBJ defaultBitmap = nullptr;
};

// Nothing called from here may use Stock(), because its static is still being initialised and
// entering that again is undefined.
StockObjects MakeStockObjects() {
  auto& table = HandleTable::Instance();
  // The true argument marks the entry as stock, which makes HandleTable::Remove refuse it.
  auto addStock = [&](std::shared_ptr<Object> object) { return table.Add(std::move(object), true); };
  StockObjects stock;
  stock.byIndex[WHITE_BRUSH] = addStock(MakeBrush(BS_SOLID, RGB(255, 255, 255)));
  stock.byIndex[LTGRAY_BRUSH] = addStock(MakeBrush(BS_SOLID, RGB(192, 192, 192)));
  stock.byIndex[GRAY_BRUSH] = addStock(MakeBrush(BS_SOLID, RGB(128, 128, 128)));
  stock.byIndex[DKGRAY_BRUSH] = addStock(MakeBrush(BS_SOLID, RGB(64, 64, 64)));
  stock.byIndex[BLACK_BRUSH] = addStock(MakeBrush(BS_SOLID, RGB(0, 0, 0)));
  stock.byIndex[NULL_BRUSH] = addStock(MakeBrush(BS_NULL, 0));
  stock.byIndex[WHITE_PEN] = addStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
  stock.byIndex[BLACK_PEN] = addStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
  stock.byIndex[NULL_PEN] = addStock(MakePen(PS_NULL, 1, 0));
  stock.byIndex[ANSI_FIXED_FONT] = addStock(MakeFont(12, FW_NORMAL, "新宋体"));
  stock.byIndex[ANSI_VAR_FONT] = addStock(MakeFont(-12, FW_NORMAL, "宋体"));
  stock.byIndex[SYSTEM_FONT] = addStock(MakeFont(16, FW_BOLD, "System"));
  stock.byIndex[DEFAULT_GUI_FONT] = addStock(MakeFont(-12, FW_NORMAL, "宋体"));
  stock.byIndex[DEFAULT_PALETTE] = addStock(std::make_shared<Palette>());
  for (int index = 0; index < kSystemColourCount; ++index)
    stock.systemColourBrushes[index] = addStock(MakeBrush(BS_SOLID, kSystemColours[index]));
  stock.defaultBitmap = addStock(NewBitmap(Picture(1, 1), true));
  return stock;
}

const StockObjects& Stock() {
  // The language runs this initialisation once even when threads race for it, so a stock index
  // gives the same handle for the life of the process.
  static const StockObjects stock = MakeStockObjects();
  return stock;
}

bool IsIndex(int index, int count) { return index >= 0 && index < count; }

// Follows GetObject's convention: a null destination asks for the size needed, a buffer that is
// too small gets 0 with nothing written, and a larger one is filled only up to the record's size.
template <typename Record>
int CopyRecord(const Record& record, int size, LPVOID destination) {
  if (!destination) return sizeof(Record);
  if (size < static_cast<int>(sizeof(Record))) return 0;
  std::memcpy(destination, &record, sizeof(Record));
  return sizeof(Record);
}

// Only the monochrome flag is kept, so a bitmap made from 24-bit data reports 32 bits here.
int BitsPerPixel(const Bitmap& bitmap) { return bitmap.monochrome ? 1 : 32; }

// Rows are padded to whole 16-bit words. Ten pixels at 1 bit take (10 + 15) / 16 = 1 word, 2
// bytes; three pixels at 24 bits take (72 + 15) / 16 = 5 words, 10 bytes rather than 9.
LONG RowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 15) / 16) * 2; }

BITMAP RecordOf(const Bitmap& bitmap) {
  const int width = bitmap.picture.Width();
  const auto bitsPerPixel = static_cast<WORD>(BitsPerPixel(bitmap));
  return {0, width, bitmap.picture.Height(), RowBytes(width, bitsPerPixel), 1, bitsPerPixel, nullptr};
}

COLORREF PixelOfBits(const BYTE* row, int x, UINT bitsPerPixel) {
  // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5. A
  // set bit is white.
  if (bitsPerPixel == 1) return (row[x / 8] >> (7 - x % 8)) & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  const BYTE* pixel = row + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
  // Pixels of 24 and 32 bits are stored blue, green, red; the fourth byte of a 32-bit pixel is
  // ignored.
  return RGB(pixel[2], pixel[1], pixel[0]);
}

Picture PictureOfBits(int width, int height, UINT bitsPerPixel, const void* bits) {
  Picture picture(width, height);
  // Without bits the picture keeps its default fill.
  if (!bits) return picture;
  const auto* bytes = static_cast<const BYTE*>(bits);
  // The caller's buffer must hold height rows of this many bytes, top row first.
  const auto stride = static_cast<std::size_t>(RowBytes(width, static_cast<int>(bitsPerPixel)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, PixelOfBits(bytes + y * stride, x, bitsPerPixel));
  return picture;
}

}  // namespace

HandleTable& HandleTable::Instance() {
  static HandleTable* table = new HandleTable;  // outlives objects released at exit
  return *table;
}

void* HandleTable::Add(std::shared_ptr<Object> object, bool stock) {
  std::lock_guard lock(mutex_);
  void* handle = reinterpret_cast<void*>(next_++);
  entries_.emplace(handle, Entry{std::move(object), stock});
  return handle;
}

// Returns shared ownership, so the object stays alive for the caller even if another thread
// removes the handle meanwhile. The lock covers the lookup, not later use of the object.
std::shared_ptr<Object> HandleTable::Find(const void* handle) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(handle);
  return it == entries_.end() ? nullptr : it->second.object;
}

bool HandleTable::IsStock(const void* handle) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(handle);
  return it != entries_.end() && it->second.stock;
}

HGDIOBJ StockObject(int index) { return IsIndex(index, kStockObjectCount) ? Stock().byIndex[index] : nullptr; }

HBITMAP DefaultBitmap() { return static_cast<HBITMAP>(Stock().defaultBitmap); }

std::shared_ptr<Bitmap> NewBitmap(Picture picture, bool monochrome) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->picture = std::move(picture);
  bitmap->monochrome = monochrome;
  return bitmap;
}

}  // namespace win::gdi

using namespace win::gdi;
using win::Picture;

DWORD GetSysColor(int nIndex) { return IsIndex(nIndex, kSystemColourCount) ? kSystemColours[nIndex] : 0; }

HBRUSH GetSysColorBrush(int nIndex) {
  return IsIndex(nIndex, kSystemColourCount) ? static_cast<HBRUSH>(Stock().systemColourBrushes[nIndex]) : nullptr;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) { return AddHandle<HPEN>(MakePen(iStyle, cWidth, color)); }

HBRUSH CreateSolidBrush(COLORREF color) { return AddHandle<HBRUSH>(MakeBrush(BS_SOLID, color)); }

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA font{cHeight,
                cWidth,
                cEscapement,
                cOrientation,
                cWeight,
                static_cast<BYTE>(bItalic),
                static_cast<BYTE>(bUnderline),
                static_cast<BYTE>(bStrikeOut),
                static_cast<BYTE>(iCharSet),
                static_cast<BYTE>(iOutPrecision),
                static_cast<BYTE>(iClipPrecision),
                static_cast<BYTE>(iQuality),
                static_cast<BYTE>(iPitchAndFamily),
                {}};
  // A null face name is treated as an empty one.
  win::CopyToField(font.lfFaceName, pszFaceName ? pszFaceName : "");
  return CreateFontIndirectA(&font);
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) return nullptr;
  auto font = std::make_shared<Font>();
  font->logFont = *lplf;
  // The face name may fill its field without a NUL; keep what fits with one.
  win::CopyToField(font->logFont.lfFaceName, win::FieldText(lplf->lfFaceName));
  return AddHandle<HFONT>(std::move(font));
}

HGDIOBJ GetStockObject(int i) { return StockObject(i); }

BOOL DeleteObject(HGDIOBJ ho) {
  auto& table = HandleTable::Instance();
  // Deleting a stock object reports success and changes nothing; Remove alone would refuse it and
  // give FALSE.
  if (table.IsStock(ho)) return TRUE;
  // DCs, icons and image lists do not derive from GdiObject, so their handles are refused. Removal
  // drops only the table's reference: a DC that has the object selected keeps it alive.
  return table.Remove<GdiObject>(ho) ? TRUE : FALSE;
}

// An unknown handle yields a null object, on which each cast gives null, so it falls through to 0
// like the kinds that have no record here.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
  const auto object = HandleTable::Instance().Find(h);
  if (const auto* pen = dynamic_cast<const Pen*>(object.get()))
    return CopyRecord(LOGPEN{static_cast<UINT>(pen->style), {pen->width, 0}, pen->colour}, c, pv);
  if (const auto* brush = dynamic_cast<const Brush*>(object.get()))
    return CopyRecord(LOGBRUSH{brush->style, brush->colour, 0}, c, pv);
  if (const auto* font = dynamic_cast<const Font*>(object.get())) return CopyRecord(font->logFont, c, pv);
  if (const auto* bitmap = dynamic_cast<const Bitmap*>(object.get())) return CopyRecord(RecordOf(*bitmap), c, pv);
  return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
  const auto object = HandleTable::Instance().Find(h);
  if (dynamic_cast<const Pen*>(object.get())) return OBJ_PEN;
  if (dynamic_cast<const Brush*>(object.get())) return OBJ_BRUSH;
  if (dynamic_cast<const Font*>(object.get())) return OBJ_FONT;
  if (dynamic_cast<const Bitmap*>(object.get())) return OBJ_BITMAP;
  if (const auto* dc = dynamic_cast<const DeviceContext*>(object.get())) return dc->IsMemory() ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  const bool knownFormat = nPlanes == 1 && (nBitCount == 1 || nBitCount == 24 || nBitCount == 32);
  // The size is tested first because Picture's constructor throws on an unsupported one, and
  // callers of this function expect null.
  if (!knownFormat || !win::IsSupportedPictureSize(nWidth, nHeight)) return nullptr;
  return AddHandle<HBITMAP>(NewBitmap(PictureOfBits(nWidth, nHeight, nBitCount, lpBits), nBitCount == 1));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  // A null DC is accepted, but any other value must be a live DC handle.
  if (hdc && !Find<DeviceContext>(hdc)) return nullptr;
  // This must come before the size check, which accepts zero and would let an empty colour bitmap
  // through. A zero side gives a 1 x 1 monochrome bitmap instead.
  if (cx == 0 || cy == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  if (!win::IsSupportedPictureSize(cx, cy)) return nullptr;
  return AddHandle<HBITMAP>(NewBitmap(Picture(cx, cy), false));
}

namespace win {

std::optional<Picture> PictureOfBitmap(HBITMAP bitmap) {
  const auto object = gdi::Find<gdi::Bitmap>(bitmap);
  if (!object) return std::nullopt;
  return object->picture;
}

HBITMAP CreateBitmapFromPicture(const Picture& picture) {
  // The mask is taken off a copy, so the caller's picture keeps its own.
  Picture opaque = picture;
  opaque.RemoveMask();
  return gdi::AddHandle<HBITMAP>(gdi::NewBitmap(std::move(opaque)));
}

}  // namespace win
