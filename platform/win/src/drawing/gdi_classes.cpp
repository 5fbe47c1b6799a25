/*
 * Wraps GDI handles in objects that own them: Attach fills only an empty wrapper, and the
 * destructor deletes the handle unless Detach has taken it out first. FromHandle instead serves
 * handles owned elsewhere, through two per-thread maps that are swept of dead handles before a
 * look-up. Drawing members mostly forward to the global GDI functions, and the selecting ones turn
 * the handle they get back into a wrapper through FromHandle. The paint, client and window DC
 * classes obtain their DC on construction and hand it back on destruction.
 */
#include "win/gdi_classes.h"

#include <map>
#include <memory>
#include <utility>

#include "drawing/gdi_objects.h"
#include "drawing/gdi_raster.h"
#include "win/textfield.h"

namespace {

// Wrappers answered by FromHandle never own their handle: they let go of it before they are deleted.
struct DetachingGdiDelete {
  // ~CGdiObject calls DeleteObject, so a map entry destroyed while still attached, say at thread
  // exit, would delete a handle that its owner still uses.
  void operator()(CGdiObject* object) const {
    object->Detach();
    delete object;
  }
};
struct DetachingDcDelete {
  void operator()(CDC* dc) const {
    dc->Detach();
    delete dc;
  }
};

// One map per thread, so a wrapper pointer belongs to the thread that asked for it. It stays good
// until a later sweep on that thread finds its handle dead.
thread_local std::map<HGDIOBJ, std::unique_ptr<CGdiObject, DetachingGdiDelete>> t_gdiWrappers;
thread_local std::map<HDC, std::unique_ptr<CDC, DetachingDcDelete>> t_dcWrappers;

bool IsLiveHandle(const void* handle) { return win::gdi::HandleTable::Instance().Find(handle) != nullptr; }

// Both FromHandle methods check their own handle before this sweep, so the entry they are about to
// use survives it. The cost grows with the number of wrappers held.
template <typename Wrappers>
void DropStaleWrappers(Wrappers& wrappers) {
  std::erase_if(wrappers, [](const auto& entry) { return !IsLiveHandle(entry.first); });
}

// A wrapper of the class that matches the object's kind, so each typed FromHandle finds it.
CGdiObject* NewWrapperFor(HGDIOBJ h) {
  const auto object = win::gdi::HandleTable::Instance().Find(h);
  if (dynamic_cast<const win::gdi::Pen*>(object.get())) return new CPen;
  if (dynamic_cast<const win::gdi::Brush*>(object.get())) return new CBrush;
  if (dynamic_cast<const win::gdi::Font*>(object.get())) return new CFont;
  if (dynamic_cast<const win::gdi::Bitmap*>(object.get())) return new CBitmap;
  // Other kinds, such as a palette, get no wrapper, and FromHandle then answers null.
  return nullptr;
}

// The cast yields null when the handle is of another kind, as when CPen::FromHandle is given a
// brush.
template <typename Wrapper>
Wrapper* WrapperOf(HGDIOBJ h) {
  return dynamic_cast<Wrapper*>(CGdiObject::FromHandle(h));
}

}  // namespace

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ h) {
  // A held handle is not overwritten, so reuse needs DeleteObject or Detach first. Refusing null
  // lets the Create and Load members pass a failed call straight through as FALSE.
  if (m_hObject || !h) return FALSE;
  m_hObject = h;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

// Detach empties the wrapper before the global call, so the destructor cannot delete the same
// handle again, whatever the call returns.
BOOL CGdiObject::DeleteObject() { return m_hObject ? ::DeleteObject(Detach()) : FALSE; }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  if (!h || !IsLiveHandle(h)) return nullptr;
  DropStaleWrappers(t_gdiWrappers);
  // Indexing inserts an empty entry for a new handle. It is filled or erased below, so no null
  // wrapper stays in the map.
  auto& wrapper = t_gdiWrappers[h];
  if (!wrapper) {
    wrapper.reset(NewWrapperFor(h));
    if (!wrapper) {
      t_gdiWrappers.erase(h);
      return nullptr;
    }
    wrapper->m_hObject = h;
  }
  return wrapper.get();
}

CPen* CPen::FromHandle(HPEN h) { return WrapperOf<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return WrapperOf<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return WrapperOf<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return WrapperOf<CBitmap>(h); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                              nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// nPointSize is in tenths of a point and the CDC is ignored, as 96 pixels an inch is assumed.
// Adding half the divisor rounds to the nearest pixel: 80 gives (7680 + 360) / 720 = 11, stored as
// -11 because a negative height means character height, not cell height.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC*) {
  constexpr int kPixelsPerInch = 96;
  constexpr int kTenthPointsPerInch = 720;
  LOGFONTA font{};
  font.lfHeight = -((nPointSize * kPixelsPerInch + kTenthPointsPerInch / 2) / kTenthPointsPerInch);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  win::CopyToField(font.lfFaceName, lpszFaceName ? lpszFaceName : "");
  return CreateFontIndirect(&font);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(static_cast<WORD>(nIDResource))));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

CDC::~CDC() {
  // The paint, client and window DCs detach in their own destructors, which run before this one,
  // so it finds nothing left to delete.
  if (m_hDC) ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC hDC) {
  if (m_hDC || !hDC) return FALSE;
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

CDC* CDC::FromHandle(HDC hDC) {
  // Checks the kind and not just that the handle is live, because a CDC would otherwise be made
  // for a pen or a bitmap.
  if (!hDC || !win::gdi::Find<win::gdi::DeviceContext>(hDC)) return nullptr;
  DropStaleWrappers(t_dcWrappers);
  auto& wrapper = t_dcWrappers[hDC];
  if (!wrapper) {
    wrapper.reset(new CDC);
    wrapper->m_hDC = hDC;
  }
  return wrapper.get();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() { return m_hDC ? ::DeleteDC(Detach()) : FALSE; }

// The pen returned comes from the FromHandle map even when the caller has its own CPen for that
// handle, so compare handles, not pointers. The other overloads work alike.
CPen* CDC::SelectObject(CPen* pPen) {
  return CPen::FromHandle(static_cast<HPEN>(Select(pPen ? HGDIOBJ(*pPen) : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(Select(pBrush ? HGDIOBJ(*pBrush) : nullptr)));
}

CFont* CDC::SelectObject(CFont* pFont) {
  return CFont::FromHandle(static_cast<HFONT>(Select(pFont ? HGDIOBJ(*pFont) : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(Select(pBitmap ? HGDIOBJ(*pBitmap) : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int nIndex) { return CGdiObject::FromHandle(Select(::GetStockObject(nIndex))); }

POINT CDC::MoveTo(int x, int y) {
  POINT previous{0, 0};
  ::MoveToEx(m_hDC, x, y, &previous);
  return previous;
}

// As the class library does it, the background colour is left at clr.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  // The background colour has changed by now even if lpRect is null and nothing gets filled.
  const auto dc = win::gdi::Find<win::gdi::DeviceContext>(m_hDC);
  if (dc && lpRect) win::gdi::FillArea(dc->Target().picture, dc->ToDevice(win::gdi::Limited(*lpRect)), clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  // The far edges are added in 64 bits, since x + cx can exceed an int.
  const RECT rect = win::gdi::LimitedRect(x, y, std::int64_t{x} + cx, std::int64_t{y} + cy);
  FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // lpRect must not be null here. The edges are limited before they are subtracted to give a size.
  const RECT r = win::gdi::Limited(*lpRect);
  Draw3dRect(r.left, r.top, r.right - r.left, r.bottom - r.top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  using win::gdi::Limited;
  x = Limited(x), y = Limited(y), cx = Limited(cx), cy = Limited(cy);
  // For a 10 by 5 box at 0,0 the top edge covers x 0 to 8 and the left edge y 0 to 3. The right
  // column at x 9 and the bottom row at y 4 run full length, so the top-right and bottom-left
  // corners take clrBottomRight, which is also left as the background colour.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

POINT CDC::SetWindowOrg(int x, int y) {
  POINT previous{};
  ::SetWindowOrgEx(m_hDC, x, y, &previous);
  return previous;
}

POINT CDC::GetWindowOrg() const {
  POINT origin{};
  ::GetWindowOrgEx(m_hDC, &origin);
  return origin;
}

SIZE CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
  return size;
}

// The window handle is stored, so the destructor need not touch the CWnd again.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // Leaves ~CDC nothing to delete once EndPaint has ended the painting.
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

// Detach supplies the handle and empties the wrapper in one step, so ~CDC does not delete a DC
// that was just released.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
