// Drawing: device contexts over raster pictures, pens, brushes, fonts, bitmaps, text, system colours, and
// painting windows into pictures and PNG files.  There is no screen; the screen's DC shows what one would.
//
// A device context (HDC) draws into a picture:
//  - a memory DC (CreateCompatibleDC) draws into the bitmap selected into it (at first a 1 x 1 monochrome one);
//  - a window DC (GetDC, BeginPaint) draws into a picture the size of the window's client area.  Outside a
//    rendering (RenderWindow below) that picture is thrown away on ReleaseDC / EndPaint, as a headless screen
//    shows nothing; during a rendering BeginPaint hands out a DC over the picture being rendered;
//  - the screen's DC (GetDC(nullptr)) draws into a throw-away picture of the screen with every visible
//    top-level window painted in, so copying from it takes a snapshot of the screen.
// Drawing is clipped to the picture; DrawText also to its rectangle.  Lines, fills and blits are exact pixel
// operations (no antialiasing).  Stretching takes the nearest source pixel, so key colours stay exact;
// negative extents (mirroring) are refused.  Coordinates beyond +-2^27 count as +-2^27.
//
// Text is measured with one fixed metric, the same on every machine, so layouts never depend on fonts:
//  - the font's pixel height h is |lfHeight|, or 12 when lfHeight is 0;
//  - a single-byte character is max(1, h / 2) pixels wide, a double-byte GBK character twice that (a
//    four-byte GB18030 sequence counts as two double-byte characters), and a text is h pixels high.
// Glyphs are drawn with a CJK font through pango-cairo, each centred in the cell the metric gives it, so the
// picture is readable and the text occupies exactly the measured rectangle.
//
// Handles are never reused, so a stale handle is refused, never mistaken for a newer object.  Objects may be
// made and deleted on any thread; one DC is used by one thread at a time.  Deleting an object that a DC still
// has selected takes its handle away at once; the DC keeps drawing with it until it selects another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/gdi_picture.h"
#include "win/messages.h"
#include "win/types.h"

struct HDC__;
using HDC = HDC__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = void*;

constexpr COLORREF RGB(int red, int green, int blue) {
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Pens and brushes.  Dashed styles are drawn for one-pixel pens only (gaps left untouched); wider pens draw
// solid, a square of the pen's width centred on each point of the line.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

// Fonts: everything given is kept (GetObject answers it back); only the height, weight, italic and
// underline change what is drawn.
constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_SWISS = 0x20;

// Bitmaps.  Monochrome bitmaps (one bit a pixel) hold black and white; a blit into one turns pixels of the
// source DC's background colour white and all others black, a blit out of one turns white into the target
// DC's background colour and black into its text colour.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.  A '&' marks the next character (it is dropped, "&&" draws one '&') unless DT_NOPREFIX;
// the mark is not underlined.  The word and path ellipses cut at the end like DT_END_ELLIPSIS.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// Raster operations: any ternary operation works (its code's bits 16-23 are its truth table); these are the
// named ones.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Gradients: rectangles only.  Along a band of n pixels, pixel i gets c0 + (c1 - c0) * i / n per channel
// (truncated), so the first pixel has exactly the first colour.
using COLOR16 = WORD;
struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
using PTRIVERTEX = TRIVERTEX*;
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

// System colours: the classic scheme, fixed.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// Metrics of icons: 32 x 32, small icons 16 x 16 (the screen's and the windows' are in win/window.h).
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// 0 for an unknown index.
DWORD GetSysColor(int nIndex);
// A stock brush of the colour; null for an unknown index.
HBRUSH GetSysColorBrush(int nIndex);
int GetSystemMetrics(int nIndex);

HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
HFONT CreateFontIndirectA(const LOGFONTA* lplf);
HGDIOBJ GetStockObject(int i);
// FALSE for a handle that is not a pen, brush, font or bitmap; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ ho);
// Copies the object's LOGPEN, LOGBRUSH, LOGFONTA or BITMAP (bmBits null) into pv and returns its size; with
// pv null returns the size only; 0 when the handle is unknown or c is too small.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
DWORD GetObjectType(HGDIOBJ h);

// A bitmap of one plane: 1 bit a pixel (monochrome, 1 = white) or 24 / 32 (colour: B, G, R and, for 32, a
// byte ignored).  lpBits, when given, holds the rows top first, each padded to a multiple of 16 bits; without
// it the bitmap is black.  Null when a size is out of range (IsSupportedPictureSize) or the format is another.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// A black colour bitmap; a width or height of 0 gives a 1 x 1 monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);

// Device contexts.  hdc may be null.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A window DC over a throw-away picture of the window's client area.  hWnd null: the screen's DC, over a
// picture of the screen (win::kScreenWidth x win::kScreenHeight) as it shows when the DC is first drawn on or
// read: the desktop's colour (COLOR_BACKGROUND) under every visible top-level window of this process, each
// rendered as RenderWindow renders it and placed at its rectangle, bottom of the z-order first.  Windows of
// other processes show nothing.  A window that reads a screen DC while it is painted for the screen gets
// the bare desktop.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
// A window DC over the picture being rendered for this window (RenderWindow) or over a throw-away one;
// rcPaint is the whole client area.  WM_ERASEBKGND has already been sent by the renderer.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// Selecting a bitmap works in memory DCs only.  Returns the previous object of that kind, null on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Returns a number for RestoreDC, 0 on failure.  RestoreDC takes a positive number, or -1 for the latest.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Lines from the current position up to, not including, the end point, with the selected pen.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
// The pen's outline on left..right-1, top..bottom-1 and the brush inside it (with the null pen, the brush
// fills left..right-2, top..bottom-2).
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// hbr may also be a system colour index + 1, as window classes give it.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode);

// Device capabilities.  Every DC is compatible with the screen, as a memory DC made from the screen's is on
// Windows, so all answer the screen's: HORZRES, VERTRES its size in pixels, BITSPIXEL 32, PLANES 1,
// LOGPIXELSX, LOGPIXELSY 96 dots an inch.  0 for another index or an unknown DC.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC hdc, int index);

// The window origin: the logical point drawn at the surface's top-left pixel.  Every drawing function takes
// logical coordinates (a surface point is the logical point minus the origin); a DC starts at (0, 0), and
// SaveDC / RestoreDC keep and bring back its origin with its other state.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
// The clip box: there are no clipping regions, so it is the DC's whole surface (the selected bitmap of a
// memory DC, the client area of a window DC) in logical coordinates.  The answer is the region's kind.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
int GetClipBox(HDC hdc, LPRECT lprect);

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);

// Text at (x, y) = the top left of its extent; with OPAQUE the extent is first filled with the background
// colour.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// cchText -1: up to the NUL.  Returns the height of the text drawn, 0 on failure.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);

inline HFONT CreateFont(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                        DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCSTR faceName) {
  return CreateFontA(h, w, esc, orient, weight, italic, underline, strikeOut, charSet, outPrecision, clipPrecision,
                     quality, pitchAndFamily, faceName);
}
inline HFONT CreateFontIndirect(const LOGFONTA* lplf) { return CreateFontIndirectA(lplf); }
inline int GetObject(HGDIOBJ h, int c, LPVOID pv) { return GetObjectA(h, c, pv); }
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int c) { return TextOutA(hdc, x, y, text, c); }
inline int DrawText(HDC hdc, LPCSTR text, int c, LPRECT rect, UINT format) {
  return DrawTextA(hdc, text, c, rect, format);
}
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int c, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, text, c, size);
}

// Device-independent bitmaps (DIBs) and the palette.  There is one palette, the stock default one
// (GetStockObject(DEFAULT_PALETTE)): every DC has it selected, so SelectPalette answers it back and
// RealizePalette has nothing to map.  Its colour tables are fixed: 1 bit black and white; 4 bits the sixteen
// standard colours (black, the dark and bright red, green, yellow, blue, magenta, cyan, the two greys, white);
// 8 bits the twenty static colours at 0-9 and 246-255 with a 6 x 6 x 6 colour cube and twenty greys between.
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
constexpr int DEFAULT_PALETTE = 15;
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // > 0: rows bottom-up; < 0: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// The header and its colour table; the caller allocates room for as many entries as the depth has colours.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// The previous palette (always the default one); null for an unknown DC or a handle that is no palette.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// How many entries were newly mapped: always 0; GDI_ERROR for an unknown DC.
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
UINT RealizePalette(HDC hdc);
// Reads a bitmap as a DIB of lpbmi's depth.  lpbmi->bmiHeader.biBitCount 0 fills the header with the
// bitmap's own format and reads nothing.  Otherwise the header must give the bitmap's width and height (a
// negative height asks for top-down rows), 1, 4, 8, 16, 24 or 32 bits, BI_RGB and usage DIB_RGB_COLORS; it is
// completed (planes 1, biSizeImage, no colours used or important) and, for 8 bits or fewer, the 2^depth
// entries of the default palette's table are written after it.  Each pixel becomes the nearest colour of the
// table (by the colour's top five bits a channel); 16 bits are 5-5-5 (bit 15 clear), 24 and 32 bits B, G, R
// (and a zero byte).  Rows are padded to four bytes.  With lpvBits, the scan lines start .. start + cLines - 1
// (counted in the DIB's own order, cut at its height) are written to it; the answer is how many.  Without
// it, the answer is the height.  0 for an unknown DC or bitmap, or a header asking for anything else.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);

namespace win {

// The fixed text metric (see the top of this file) for a font of the given lfHeight.
int FontPixelHeight(LONG lfHeight);
SIZE MeasureText(std::string_view gbkText, LONG lfHeight);

// The picture a DC draws into, copied; nullopt for an unknown DC.
std::optional<Picture> PictureOfDC(HDC hdc);
// A copy of a bitmap's pixels, and a new bitmap (colour) holding a picture's pixels; its mask is dropped.
std::optional<Picture> PictureOfBitmap(HBITMAP bitmap);
HBITMAP CreateBitmapFromPicture(const Picture& picture);

// Paints a window and its visible child windows into a picture of its client area, as a screen would show
// it: the picture starts filled with COLOR_WINDOW (the class background), the window gets WM_ERASEBKGND
// with a DC over the picture (wParam) and then WM_PAINT, in which BeginPaint hands out a DC over the same
// picture; then each visible child (style WS_CHILD | WS_VISIBLE), bottom of the z-order first, is rendered the
// same way and copied in at its rectangle.  The messages are sent, so a window of another thread paints on its own
// thread.  nullopt when hwnd is not a window of this process.
std::optional<Picture> RenderWindow(HWND hwnd);

}  // namespace win

// Layered windows.  A window with WS_EX_LAYERED keeps the attributes set here and is drawn with them wherever
// it is rendered among other windows (its parent's picture, the screen's DC): with LWA_ALPHA its pixels are
// blended with what lies under it at bAlpha / 255 (0 leaves it invisible, 255 opaque), with LWA_COLORKEY its
// pixels of the colour crKey show what lies under it instead.  Until attributes are set, and while the style is
// off, the window is drawn as any other.  Rendering the window itself (RenderWindow) draws it opaque.
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
// FALSE for a window that is not one of this process or has no WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// The attributes last set (each pointer may be null); FALSE for a window that is not one of this process, has
// no WS_EX_LAYERED or had no attributes set.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);

namespace win {

// The bytes of an 8-bit RGB PNG file of the picture (its mask dropped); nullopt for an empty picture, which
// PNG cannot hold.
std::optional<std::string> EncodePng(const Picture& picture);

// PNG files (8-bit RGB) at a Linux path, written under a temporary name and put in place in one step.
// False when the file cannot be written or the handle is unknown.
bool SavePictureAsPng(const Picture& picture, const std::string& linuxPath);
bool SaveBitmapAsPng(HBITMAP bitmap, const std::string& linuxPath);
bool RenderWindowToPng(HWND hwnd, const std::string& linuxPath);

}  // namespace win
