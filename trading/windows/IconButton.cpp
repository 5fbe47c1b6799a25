/*
 * Draws a button with an icon, a text or both, in a flat or a classic look. OnMouseMove starts the
 * hover of a flat button and takes the mouse capture, so that it also learns when the pointer
 * leaves; leaving, losing the focus or losing the capture ends it. These handlers change m_nHover
 * and invalidate, and the next DrawItem combines it with the item state to pick colours, icon and
 * edges. The button owns the icons it loads and destroys them when they are replaced or when it is
 * destroyed itself.
 */
#include "windows/IconButton.h"

#include <initializer_list>

#include "win/bitmap.h"
#include "win/gdi_picture.h"
#include "win/cstring.h"
#include "win/offscreen_dc.h"

namespace {

// What BM_SETSTYLE keeps of the current style before it adds BS_OWNERDRAW.
constexpr DWORD kKeptStyleBits = 0xF4;

// A polyline in one system colour.
void Lines(CDC* dc, int colourIndex, std::initializer_list<POINT> points) {
  CPen pen(PS_SOLID, 1, ::GetSysColor(colourIndex));
  CPen* previous = dc->SelectObject(&pen);
  const POINT* point = points.begin();
  dc->MoveTo(*point);
  // LineTo leaves out its end point, which is why the lists in DrawFrame end one pixel beyond the
  // last one wanted. The list must hold at least one point.
  for (++point; point != points.end(); ++point) dc->LineTo(*point);
  // The pen must be out of the device context before its destructor deletes it.
  dc->SelectObject(previous);
}

void FrameWith(CDC* dc, const CRect& rect, COLORREF colour) {
  CBrush brush(colour);
  dc->FrameRect(&rect, &brush);
}

// The grey, lightened form of a colour a disabled button draws in.
COLORREF Greyed(COLORREF colour) {
  // The weights add up to 100, so luminance stays within 0..255, and the next line lifts it to
  // 128..255. Black gives 128, white 255 and pure red 76, so 166.
  const int luminance = (GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11) / 100;
  const int grey = 128 + luminance / 2;
  return RGB(grey, grey, grey);
}

// Draws icon at rect's top left in rect's size, greyed when disabled.
void DrawIconGreyedIf(CDC* dc, const CRect& rect, HICON icon, bool disabled) {
  if (!disabled) {
    ::DrawIconEx(dc->GetSafeHdc(), rect.left, rect.top, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
    return;
  }
  std::optional<win::Picture> picture = win::PictureOfIcon(icon);
  // An icon whose picture cannot be read is not drawn at all when disabled.
  if (!picture) return;
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) picture->SetPixel(x, y, Greyed(picture->Pixel(x, y)));
  // The grey version is a separate icon made for this one paint and destroyed below; the button's
  // own icon is unchanged.
  HICON greyed = win::CreateIconFromPicture(*picture);
  ::DrawIconEx(dc->GetSafeHdc(), rect.left, rect.top, greyed, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
  ::DestroyIcon(greyed);
}

}  // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_KILLFOCUS()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CIconButton::CIconButton()
    : m_clrNormalBack(::GetSysColor(COLOR_BTNFACE)),
      m_clrNormalText(::GetSysColor(COLOR_BTNTEXT)),
      m_clrActiveBack(::GetSysColor(COLOR_BTNFACE)),
      m_clrActiveText(::GetSysColor(COLOR_BTNTEXT)) {}

CIconButton::~CIconButton() { FreeIcons(); }

void CIconButton::FreeIcons() {
  // Both members hold the same handle when SetIcon was given no normal icon, and a handle must not
  // be destroyed twice.
  if (m_hIconNormal && m_hIconNormal != m_hIconHover) ::DestroyIcon(m_hIconNormal);
  if (m_hIconHover) ::DestroyIcon(m_hIconHover);
  // Cleared so that the destructor, or another SetIcon, does not destroy them again.
  m_hIconHover = m_hIconNormal = nullptr;
}

void CIconButton::SetIcon(UINT id, UINT normalId, BYTE width, BYTE height) {
  FreeIcons();
  const HINSTANCE module = AfxGetResourceHandle();
  // Loaded without LR_SHARED, so the handle belongs to the button and FreeIcons may destroy it.
  // The zero sizes load the icon at the resource's own size.
  m_hIconHover = static_cast<HICON>(::LoadImage(module, MAKEINTRESOURCE(static_cast<WORD>(id)), IMAGE_ICON, 0, 0, 0));
  // A normalId of 0 means one icon for both states, by sharing the handle.
  m_hIconNormal = normalId == 0
                      ? m_hIconHover
                      : static_cast<HICON>(::LoadImage(module, MAKEINTRESOURCE(static_cast<WORD>(normalId)), IMAGE_ICON, 0, 0, 0));
  m_cxIcon = width;
  m_cyIcon = height;
  // An icon can be set before the window exists; there is then nothing to redraw yet.
  if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CIconButton::SetFlat(bool flat) {
  m_bFlat = flat;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CIconButton::SetShowText(bool show) {
  m_bShowText = show;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CIconButton::PreSubclassWindow() {
  // Without BS_OWNERDRAW the system would paint the button itself and DrawItem would not be
  // called.
  SetButtonStyle((GetStyle() & kKeptStyleBits) | BS_OWNERDRAW, TRUE);
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* target = CDC::FromHandle(lpDrawItemStruct->hDC);
  COffscreenDC dc(target);
  const UINT itemState = lpDrawItemStruct->itemState;
  const bool pressed = (itemState & ODS_SELECTED) != 0;
  // A pressed button counts as active even without hover. Since hover starts only on a flat
  // button, this is how a classic one gets its active colours and icon.
  const ItemState state{pressed, (itemState & ODS_FOCUS) != 0, (itemState & ODS_DISABLED) != 0,
                        pressed || m_nHover != 0};
  const CRect item(lpDrawItemStruct->rcItem);
  CRect rect = item;
  // DrawFrame may shrink rect by the focus border, while icon and text are placed in item, so they
  // do not move when the focus comes or goes.
  DrawFrame(&dc, rect, state);

  const CString text = m_bShowText ? WindowText() : CString();
  CRect textRect = item;
  // The icon goes first because it moves the left edge of textRect, which the text then uses.
  if (m_hIconHover) DrawIcon(&dc, item, textRect, state, !text.IsEmpty());
  if (!text.IsEmpty()) DrawText(&dc, textRect, text, state);
  if (!m_bFlat && state.focused) {
    CRect focus = rect;
    // On a focused classic button DrawFrame has already taken off one pixel, so the dotted line
    // runs 4 pixels inside the item's edge.
    focus.DeflateRect(3, 3);
    CPen pen(PS_DOT, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* previousPen = dc.SelectObject(&pen);
    // Rectangle fills its inside with the current brush; the null brush keeps the icon and text
    // already drawn.
    const HGDIOBJ previousBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
    dc.Rectangle(&focus);
    ::SelectObject(dc.GetSafeHdc(), previousBrush);
    dc.SelectObject(previousPen);
  }
}

// The background and the frame; a classic focused button first loses one pixel all round to a black frame.
CString CIconButton::WindowText() const {
  CString text;
  const int length = GetWindowTextLength();
  // The extra character is for the terminating NUL, which ReleaseBuffer then uses to find the
  // length.
  GetWindowText(text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  return text;
}

void CIconButton::DrawFrame(CDC* dc, CRect& rect, const ItemState& state) const {
  if (!m_bFlat && state.focused) {
    FrameWith(dc, rect, RGB(0, 0, 0));
    // rect is the caller's, so the smaller size also applies to the dotted focus line drawn later.
    rect.DeflateRect(1, 1);
  }
  dc->FillSolidRect(&rect, state.active ? m_clrActiveBack : m_clrNormalBack);
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (state.pressed) {
    if (m_bFlat) {
      // Shadow at the top left and highlight at the bottom right make the flat button look sunk;
      // the hover edges below swap the two colours to raise it.
      Lines(dc, COLOR_BTNSHADOW, {{l, b - 1}, {l, t}, {r, t}});
      Lines(dc, COLOR_BTNHIGHLIGHT, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
    } else {
      FrameWith(dc, rect, ::GetSysColor(COLOR_BTNSHADOW));
    }
    return;
  }
  // A flat button at rest is just its background.
  if (m_bFlat && !m_nHover) return;
  Lines(dc, COLOR_BTNHIGHLIGHT, {{l, b - 1}, {l, t}, {r, t}});
  if (m_bFlat) {
    Lines(dc, COLOR_BTNSHADOW, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
    return;
  }
  // The order matters because the corners overlap. In a rectangle of 80 by 24 from 0,0 the
  // highlight covers 0,23 and 79,0, and the dark shadow drawn later takes both, giving whole lines
  // at y 23 and x 79. The last line draws the inner shadow at y 22 and x 78.
  Lines(dc, COLOR_3DLIGHT, {{l + 1, b - 1}, {l + 1, t + 1}, {r, t + 1}});
  Lines(dc, COLOR_3DDKSHADOW, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
  Lines(dc, COLOR_BTNSHADOW, {{l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t}});
}

void CIconButton::DrawIcon(CDC* dc, const CRect& item, CRect& textRect, const ItemState& state,
                           bool withText) const {
  CRect rect = item;
  if (withText) {
    rect.left += 1;
    // textRect is the caller's: an icon width of 16 moves the start of the text area from 0 to 17.
    textRect.left += m_cxIcon + 1;
  } else {
    rect.left += (rect.Width() - m_cxIcon) / 2;
  }
  rect.top += (rect.Height() - m_cyIcon) / 2 + 1;
  // The same one-pixel shift as in DrawText, so icon and text move together when pressed.
  if (state.pressed) rect.OffsetRect(1, 1);
  DrawIconGreyedIf(dc, rect, state.active ? m_hIconHover : m_hIconNormal, state.disabled);
}

void CIconButton::DrawText(CDC* dc, CRect textRect, const CString& text, const ItemState& state) {
  if (state.pressed) textRect.OffsetRect(1, 1);
  CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  // A control that was given no font returns null, and the context's current font is then used and
  // not restored.
  CFont* previous = font ? dc->SelectObject(font) : nullptr;
  dc->SetTextColor(state.active ? m_clrActiveText : m_clrNormalText);
  dc->SetBkColor(state.active ? m_clrActiveBack : m_clrNormalBack);
  CRect measured = textRect;
  // DT_CALCRECT draws nothing; it only sets measured to the size of the text in the selected font,
  // so the font must be selected before.
  dc->DrawText(text.GetString(), text.GetLength(), &measured, DT_CALCRECT | DT_SINGLELINE);
  // Centres the text in its area. With an area from 17 to 80 and a text 40 wide, (63 - 40) / 2
  // moves the left edge by 11 to 28.
  measured.OffsetRect((textRect.Width() - measured.Width()) / 2 - (measured.left - textRect.left),
                      (textRect.Height() - measured.Height()) / 2 - (measured.top - textRect.top));
  if (state.disabled) {
    // The embossed look of greyed text: a highlight one pixel down and right under the shadow colour.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    CRect lit = measured;
    lit.OffsetRect(1, 1);
    dc->DrawText(text.GetString(), text.GetLength(), &lit, DT_SINGLELINE);
    // The background mode is still transparent, so this second pass leaves the highlight visible
    // around the letters.
    dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
  }
  dc->DrawText(text.GetString(), text.GetLength(), &measured, DT_SINGLELINE);
  if (previous) dc->SelectObject(previous);
}

void CIconButton::OnMouseMove(UINT nFlags, CPoint point) {
  CButton::OnMouseMove(nFlags, point);
  const bool leftDown = (nFlags & MK_LBUTTON) != 0;
  // A move with the left button held and no hover is a press that began elsewhere or has left the
  // button, so it does not start a hover.
  if ((leftDown && !m_nHover) || !m_bFlat) return;
  if (GetCapture() != this) {
    if (!GetOwner() && !GetParent()) return;
    m_nHover = 1;
    // Without the capture the moves outside the button would go to other windows and the hover
    // would not end.
    SetCapture();
    Invalidate();
    return;
  }
  CRect client;
  GetClientRect(&client);
  // While the button has the capture, point may lie outside the client area; inside it nothing
  // changes, so nothing is repainted.
  if (client.PtInRect(point)) return;
  if (m_nHover) {
    m_nHover = 0;
    Invalidate();
  }
  // With the left button down the capture stays, as the button still needs it to follow the press.
  // The hover is cleared before the release because ReleaseCapture calls OnCaptureChanged, which
  // then has nothing to undo.
  if (!leftDown) ReleaseCapture();
}

void CIconButton::OnKillFocus(CWnd* pNewWnd) {
  CButton::OnKillFocus(pNewWnd);
  if (m_bFlat && m_nHover) Unhover();
}

// Another window took the capture: the button stops hovering (the capture is already gone, so the new
// holder keeps it).
void CIconButton::OnCaptureChanged(CWnd* pWnd) {
  if (m_nHover) Unhover();
  CButton::OnCaptureChanged(pWnd);
}

// Leaves the capture alone; it only drops the mark and asks for a repaint in the normal look.
void CIconButton::Unhover() {
  m_nHover = 0;
  Invalidate();
}
