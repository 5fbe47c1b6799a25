// The etched group frame of the numbered panels and the login window.
#include <cstring>

#include "core/KestroResource.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/textfield.h"

namespace {

constexpr int kGapStart = 20;    // the title's gap in the top edges, from left + kGapStart
constexpr int kGapPadding = 40;  // to left + kGapPadding + half the font height for each title byte
constexpr int kTitleIndent = 30;
constexpr LONG kTitleWeightBold = 800;

struct FrameColours {
  COLORREF first;   // the outer rectangle's left and top edges, the inner one's right and bottom
  COLORREF second;  // the others
};

// The host's frame colours; the system's three-dimensional edge colours until the host offers its own.
FrameColours HostFrameColours() { return {::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT)}; }

void DrawLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ previous = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

// A rectangle's edges, the top one broken from gapLeft to gapRight when gapRight > gapLeft.
void Rectangle(HDC dc, const RECT& r, COLORREF leftTop, COLORREF rightBottom, int gapLeft, int gapRight) {
  if (gapRight > gapLeft) {
    DrawLine(dc, leftTop, r.left, r.top, gapLeft, r.top);
    DrawLine(dc, leftTop, gapRight, r.top, r.right, r.top);
  } else {
    DrawLine(dc, leftTop, r.left, r.top, r.right, r.top);
  }
  DrawLine(dc, leftTop, r.left, r.top, r.left, r.bottom);
  DrawLine(dc, rightBottom, r.right, r.top, r.right, r.bottom + 1);
  DrawLine(dc, rightBottom, r.left, r.bottom, r.right, r.bottom);
}

}  // namespace

void CKestro_Resource::DrawTitleFrame(CDC* dc, int left, int top, int right, int bottom, const char* title,
                                      int length) const {
  const int titleLength = title ? static_cast<int>(std::strlen(title)) : 0;
  if (length != titleLength) length = titleLength;
  const int halfHeight = m_fontPrompt.nHeight / 2;
  const int gapLeft = length > 0 ? left + kGapStart : 0;
  const int gapRight = length > 0 ? left + kGapPadding + halfHeight * length : 0;
  const FrameColours colours = HostFrameColours();
  HDC hdc = dc->m_hDC;
  Rectangle(hdc, RECT{left, top, right, bottom}, colours.first, colours.second, gapLeft, gapRight);
  Rectangle(hdc, RECT{left + 1, top + 1, right - 1, bottom - 1}, colours.second, colours.first, gapLeft, gapRight);
  if (length == 0) return;

  LOGFONTA logFont{};
  logFont.lfHeight = m_fontPrompt.nHeight;
  logFont.lfWeight = m_fontPrompt.bBold ? kTitleWeightBold : FW_NORMAL;
  logFont.lfItalic = m_fontPrompt.bItalic;
  logFont.lfCharSet = GB2312_CHARSET;
  win::CopyToField(logFont.lfFaceName, win::FieldText(m_fontPrompt.szFace));
  HFONT font = ::CreateFontIndirectA(&logFont);
  HGDIOBJ previous = ::SelectObject(hdc, font);
  const COLORREF previousColour = ::SetTextColor(hdc, m_clrPromptOther);
  ::TextOutA(hdc, left + kTitleIndent, top - halfHeight, title, length);
  ::SetTextColor(hdc, previousColour);
  ::SelectObject(hdc, previous);
  ::DeleteObject(font);
}
