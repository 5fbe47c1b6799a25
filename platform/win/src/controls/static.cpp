/*
 * Draws a static control as text, an icon, a bitmap or a plain shape, and wraps it for callers in
 * CStatic. The type bits of the window style decide which one; they are read afresh at every paint
 * and image request, so no copy of the kind can go stale. Paint tries owner draw, then shapes,
 * then images, and falls back to the window text. CStatic holds no state here: its image methods
 * send STM_ messages, which end in SetImage or Image.
 */
#include "win/static.h"

#include <memory>
#include <optional>
#include <utility>

#include "classic_control.h"
#include "classic_paint.h"
#include "win/bitmap.h"

namespace win::classic {
namespace {

UINT TextFormat(DWORD style) {
  UINT format = 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format = DT_LEFT | DT_SINGLELINE; break;
    default: format = DT_LEFT | DT_WORDBREAK; break;
  }
  // DrawText centres vertically just for single lines, so word breaking has to go: SS_CENTER with
  // SS_CENTERIMAGE turns DT_CENTER | DT_WORDBREAK into DT_CENTER | DT_SINGLELINE | DT_VCENTER.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // The ellipsis styles are values of one two-bit field, not separate flags. SS_WORDELLIPSIS has
  // both bits set, so testing bit by bit would mistake it for the other two.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS; break;
    default: break;
  }
  return format;
}

// The image type a static of this kind shows, or none.
std::optional<UINT> ImageTypeOf(DWORD kind) {
  if (kind == SS_ICON) return IMAGE_ICON;
  if (kind == SS_BITMAP) return IMAGE_BITMAP;
  return std::nullopt;
}

class Static final : public ClassicControl {
 public:
  using ClassicControl::ClassicControl;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case STM_SETICON: return SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
      case STM_GETICON: return Image(IMAGE_ICON);
      case STM_SETIMAGE: return SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
      case STM_GETIMAGE: return Image(static_cast<UINT>(wParam));
      case WM_LBUTTONDOWN: Notify(STN_CLICKED); return 0;
      case WM_LBUTTONDBLCLK: Notify(STN_DBLCLK); return 0;
      case WM_ENABLE:
        Notify(wParam ? STN_ENABLE : STN_DISABLE);
        return ClassicControl::OnMessage(message, wParam, lParam);
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    const DWORD style = Style();
    const DWORD kind = style & SS_TYPEMASK;
    // The parent gets the DC untouched, before the font is selected or the background filled.
    if (kind == SS_OWNERDRAW) return AskParentToDraw(dc, client, ODT_STATIC, 0, 0, 0);
    PaintScope scope(dc, Font());
    FillBox(dc, client, BackgroundBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    RECT inside = client;
    if (style & SS_SUNKEN) {
      FrameBox(dc, client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
      inside = RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    }
    if (PaintShape(dc, inside, kind)) return;
    if (const auto type = ImageTypeOf(kind)) return PaintImage(dc, inside, *type);
    // The text colour is read back from the DC, so this must follow the WM_CTLCOLORSTATIC step
    // above for a colour set there to take effect.
    PaintText(dc, inside, Text(), TextFormat(style), GetTextColor(dc), Enabled());
  }

 private:
  void Notify(WORD code) const {
    if (Style() & SS_NOTIFY) CommandParent(code);
  }

  LRESULT SetImage(UINT type, HANDLE image) {
    // An empty optional differs from any type, so a text or shape static refuses every image. A
    // bitmap sent to an SS_ICON static returns 0 and leaves the icon in place.
    if (ImageTypeOf(Style() & SS_TYPEMASK) != type) return 0;
    Invalidate();
    // The caller gets the previous handle back and stays responsible for freeing both; nothing is
    // destroyed here.
    return reinterpret_cast<LRESULT>(std::exchange(m_image, image));
  }

  LRESULT Image(UINT type) const {
    return ImageTypeOf(Style() & SS_TYPEMASK) == type ? reinterpret_cast<LRESULT>(m_image) : 0;
  }

  void PaintImage(HDC dc, const RECT& area, UINT type) const {
    if (!m_image) return;
    POINT at{area.left, area.top};
    if (Style() & SS_CENTERIMAGE) {
      const SIZE size = ImageSize(type, m_image);
      // A 32 pixel image in an area from 0 to 100 starts at (0 + 100 - 32) / 2 = 34. One of 120
      // pixels starts at -10 and so overhangs both sides equally.
      at = POINT{(area.left + area.right - size.cx) / 2, (area.top + area.bottom - size.cy) / 2};
    }
    DrawImage(dc, at.x, at.y, type, m_image);
  }

  // Rectangles, frames and etched lines; false for the kinds that show text or an image.
  static bool PaintShape(HDC dc, const RECT& area, DWORD kind) {
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT);
    switch (kind) {
      case SS_BLACKRECT: FillBox(dc, area, black); return true;
      case SS_GRAYRECT: FillBox(dc, area, grey); return true;
      case SS_WHITERECT: FillBox(dc, area, white); return true;
      case SS_BLACKFRAME: FrameBox(dc, area, black, black); return true;
      case SS_GRAYFRAME: FrameBox(dc, area, grey, grey); return true;
      case SS_WHITEFRAME: FrameBox(dc, area, white, white); return true;
      case SS_ETCHEDFRAME: FrameBox(dc, area, grey, white); return true;
      case SS_ETCHEDHORZ: FrameBox(dc, RECT{area.left, area.top, area.right, area.top + 2}, grey, white); return true;
      case SS_ETCHEDVERT: FrameBox(dc, RECT{area.left, area.top, area.left + 2, area.bottom}, grey, white); return true;
      // Reported as handled although nothing is drawn; with false, Paint would go on to show the
      // window text.
      case SS_USERITEM:
      case SS_ENHMETAFILE: return true;
      default: return false;
    }
  }

  HANDLE m_image = nullptr;  // not owned
};

}  // namespace

void RegisterStaticClass() { RegisterClassic<Static>(WC_STATICA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_STATICA, lpszText, dwStyle, rect, pParentWnd, nID);
}

HICON CStatic::SetIcon(HICON hIcon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}

HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }

// Returns the bitmap shown before, or null when there was none or the window's style is not
// SS_BITMAP.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
