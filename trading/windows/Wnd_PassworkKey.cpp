/*
 * Draws a grid of keys and turns mouse clicks on them into edit messages for a target control. The
 * constructor lays out captions and rectangles once; painting and hit testing then share those
 * arrays by key index. Moving and pressing the mouse only redraw single keys, while releasing the
 * button runs PressKeyAt, which types, deletes, switches capitals or confirms. A host calls
 * SetTarget, directly or through BindKeyboard, before showing the window, since the colours and
 * the target come from there.
 */
#include "windows/Wnd_PassworkKey.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "road/KestroFunView.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/gdi_classes.h"
#include "win/textfield.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using kestro::kLngGroup;
using kestro::kLngId;

namespace {

constexpr char kHintText[] = "为了保护您的密码安全，请使用软键盘输入密码。";
constexpr int kTraditionalChinese = 950;

// Four rows of 13, so these take the indices 0 to 51. Adding or removing one shifts the bottom row
// away from kCapsKey and the other key constants.
const char* const kCharKeys[] = {
    "!", "@", "#", "$", "%", "^", "&", "*", "~", "(", ")", "[", "]",  //
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ";", ",", "=",  //
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",  //
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
};

// The bottom row: caption, whether it is a language text, first column and width in key units.
struct BottomKey {
  const char* text;
  bool language;
  int column, units;
};
// The order gives the indices 52 to 57 that PressKeyAt compares with; the widths add up to the 13
// columns of the rows above.
const BottomKey kBottomKeys[] = {
    {"大写", true, 0, 2}, {"空格", true, 2, 4}, {"退格", true, 6, 2},
    {".", false, 8, 1},   {"?", false, 9, 1},   {"确认", true, 10, 3},
};
constexpr int kBottomRow = 4;

constexpr COLORREF kPasswordKeyHotText = RGB(255, 0, 0);
constexpr COLORREF kCapsFace = RGB(255, 0, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CWnd_PassworkKey, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CWnd_PassworkKey::CWnd_PassworkKey() {
  BuildKeys();
  const char* face = GetLngLanguage() == kTraditionalChinese ? "Ms Sans Serif" : "宋体";
  // The field is 30 zeroed bytes, so copying at most 28 leaves a terminator.
  std::strncpy(m_szFontFace, face, 28);
}

void CWnd_PassworkKey::BuildKeys() {
  // Example: key 15 is row 1, column 2, so left 42, right 61, top 24 and bottom 45; the next key
  // starts at 62. The last key ends at 261 across and 111 down, above the hint strip of a keyboard
  // 136 high.
  auto place = [this](int key, int row, int column, int units) {
    RECT& rect = m_rcKeys[key];
    rect.left = column * m_nKeyWidth + 2;
    rect.right = rect.left + units * m_nKeyWidth - 1;
    rect.top = row * m_nRowHeight + 2;
    rect.bottom = rect.top + m_nRowHeight - 1;
  };
  int key = 0;
  for (const char* text : kCharKeys) {
    win::CopyToField(m_szKeyText[key], text);
    place(key, key / kKeysPerRow, key % kKeysPerRow, 1);
    ++key;
  }
  for (const BottomKey& bottom : kBottomKeys) {
    const CString text = bottom.language ? GetLngText(kLngGroup, kLngId, bottom.text) : CString(bottom.text);
    win::CopyToField(m_szKeyText[key], text.GetString());
    place(key, kBottomRow, bottom.column, bottom.units);
    ++key;
  }
}

// The edit is neither owned nor watched, so it must live as long as the keyboard may use it. With
// a null target the character keys type nothing and confirming only hides the keyboard.
void CWnd_PassworkKey::SetTarget(CWnd* pEdit, int nConfirmCode, COLORREF clrFace1, COLORREF clrFace2,
                                 COLORREF clrHint) {
  m_pTarget = pEdit;
  m_nConfirmCode = nConfirmCode;
  m_clrFace1 = clrFace1;
  m_clrFace2 = clrFace2;
  m_clrHint = clrHint;
}

int CWnd_PassworkKey::KeyAt(CPoint point) const {
  for (int key = 0; key < m_nKeyCount; ++key)
    if (CZylDraw::isInRectangle(m_rcKeys[key], point)) return key;
  return -1;
}

void CWnd_PassworkKey::MakeKeyFont(CFont* font) const {
  font->CreateFont(m_nFontHeight, 0, 0, 0, m_bFontBold == 1 ? 800 : 400, m_bFontItalic, 0, 0, DEFAULT_CHARSET,
                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, m_szFontFace);
}

void CWnd_PassworkKey::DrawKey(CDC* dc, int key, KeyState state) {
  CFont font;
  MakeKeyFont(&font);
  CFont* previous = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(state == kNormal ? RGB(0, 0, 0) : kPasswordKeyHotText);

  const RECT& rect = m_rcKeys[key];
  const bool pressed = state == kPressed;
  // Swapping the two edge colours makes the key look sunk while pressed.
  dc->Draw3dRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top,
                 pressed ? m_clrFace2 : m_clrFace1, pressed ? m_clrFace1 : m_clrFace2);
  const RECT face{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  if (pressed)
    CZylDraw::draw_GradientFillNS(dc, face, -1, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
  else
    CZylDraw::draw_GradientFillNS(dc, face, -1, m_clrFace1, m_clrFace2);
  // Drawn over the face just painted, in any state, so the key shows that capitals are on; it has
  // to come before the text.
  if (key == kCapsKey && m_bCaps) CZylDraw::draw_GradientFillNS(dc, face, -1, kCapsFace, m_clrFace2);

  const int length = static_cast<int>(std::strlen(m_szKeyText[key]));
  // Centres the text by estimating half the font height for each byte: one byte in a key 19 wide
  // gives (19 - 6) >> 1 = 6 pixels from the left.
  const int x = rect.left + ((rect.right - rect.left - (m_nFontHeight / 2) * length) >> 1);
  dc->TextOut(x, rect.top + 6, m_szKeyText[key], length);
  dc->SelectObject(previous);
}

void CWnd_PassworkKey::RedrawKey(int key, KeyState state) {
  CClientDC dc(this);
  DrawKey(&dc, key, state);
}

void CWnd_PassworkKey::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CZylDraw::draw_GradientFillNS(&dc, client, -1, m_clrFace1, m_clrFace2);
  // Every key is drawn as normal, so a hot key gets its colour back only at the next mouse move
  // over a key.
  for (int key = 0; key < m_nKeyCount; ++key) DrawKey(&dc, key, kNormal);

  dc.Draw3dRect(client.left, client.bottom - kHintHeight, client.Width(), kHintHeight - 1,
                ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE));
  CFont font;
  MakeKeyFont(&font);
  CFont* previous = dc.SelectObject(&font);
  dc.SetTextColor(m_clrHint);
  dc.SetBkMode(TRANSPARENT);
  const CString hint = GetLngText(kLngGroup, kLngId, kHintText);
  dc.TextOut(client.left + 3, client.bottom - 16, hint.GetString(), hint.GetLength());
  dc.SelectObject(previous);
}

void CWnd_PassworkKey::OnMouseMove(UINT nFlags, CPoint point) {
  const int key = KeyAt(point);
  if (key >= 0) {
    // The old key is reset before the new one is drawn. When both are the same key, the other
    // order would leave it looking normal.
    if (m_nHot >= 0) RedrawKey(m_nHot, kNormal);
    m_nHot = key;
    RedrawKey(key, kHot);
  } else if (m_nHot >= 0) {
    RedrawKey(m_nHot, kNormal);
    m_nHot = -1;
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CWnd_PassworkKey::OnLButtonDown(UINT nFlags, CPoint point) {
  const int key = KeyAt(point);
  // Only the look changes here; the key acts when the button is released.
  if (key >= 0) RedrawKey(key, kPressed);
  CWnd::OnLButtonDown(nFlags, point);
}

void CWnd_PassworkKey::OnLButtonUp(UINT nFlags, CPoint point) {
  const int key = KeyAt(point);
  if (key >= 0) PressKeyAt(key);
  CWnd::OnLButtonUp(nFlags, point);
}

void CWnd_PassworkKey::PressKeyAt(int key) {
  if (key == kCapsKey) {
    m_bCaps = !m_bCaps;
    // Comes after the switch, because DrawKey reads m_bCaps to choose the face.
    RedrawKey(key, kNormal);
    return;
  }
  RedrawKey(key, kNormal);
  // Handled before the check for a target, so the keyboard can be closed without one.
  if (key == kConfirmKey) {
    ShowWindow(SW_HIDE);
    CWnd* host = m_pTarget ? m_pTarget->GetParent() : nullptr;
    if (host)
      host->PostMessage(kPassworkKeyConfirmMessage, static_cast<WPARAM>(m_nConfirmCode),
                        reinterpret_cast<LPARAM>(m_pTarget));
    return;
  }
  if (!m_pTarget) return;
  if (key == kBackspaceKey) {
    Backspace();
    return;
  }
  if (key == kSpaceKey) {
    // Replaces the selection or, without one, inserts at the caret; FALSE makes the change one
    // that can't be undone. The space key needs its own branch because its text is a caption.
    m_pTarget->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(" "));
    return;
  }
  char text[11]{};
  std::strncpy(text, m_szKeyText[key], sizeof text - 1);
  // Digits and signs pass through toupper unchanged. The cast is needed because a negative char is
  // not a valid argument.
  if (m_bCaps)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  m_pTarget->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Selects what is to go and replaces it with nothing. With the caret at 3 it selects 2 to 3 and
// removes one character; a selection from 1 to 4 goes as a whole; at 0 without a selection nothing
// happens. PressKeyAt has already checked that there is a target.
void CWnd_PassworkKey::Backspace() {
  DWORD start = 0;
  DWORD end = 0;
  m_pTarget->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  int first = static_cast<int>(start);
  if (start == end) first = static_cast<int>(end) - 1;
  if (first < 0) return;
  m_pTarget->SendMessage(EM_SETSEL, static_cast<WPARAM>(first), static_cast<LPARAM>(end));
  m_pTarget->SendMessage(EM_SCROLLCARET);
  m_pTarget->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

void CWnd_PassworkKey::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  // The focus goes to the edit, not the keyboard, so its caret shows where the keys will type.
  if (bShow && m_pTarget) m_pTarget->SetFocus();
}

namespace kestro {

RECT PlaceKeyboard(const RECT& client, std::initializer_list<POINT> corners) {
  const auto at = [](POINT corner) {
    return RECT{corner.x, corner.y, corner.x + kPassworkKeyWidth, corner.y + kPassworkKeyHeight};
  };
  const auto inside = [&client](const RECT& rect) {
    return rect.left >= client.left && rect.top >= client.top && rect.right <= client.right &&
           rect.bottom <= client.bottom;
  };
  // Stays in use when corners is empty, which puts the keyboard at the top left of the client
  // area.
  POINT last{client.left, client.top};
  for (const POINT corner : corners) {
    if (inside(at(corner))) return at(corner);
    last = corner;
  }
  // Example: in a client area from 0 to 300, a corner at x 100 moves to 300 - 265 = 35. In one
  // only 200 wide the inner result is -65 and max, applied last, brings it back to 0.
  last.x = std::max(client.left, std::min(last.x, client.right - kPassworkKeyWidth));
  last.y = std::max(client.top, std::min(last.y, client.bottom - kPassworkKeyHeight));
  return at(last);
}

// The colours are copied at the call, so a later change of the settings reaches the keyboard only
// through another call.
void BindKeyboard(CWnd_PassworkKey& keyboard, CWnd* passwordBox, int confirmCode) {
  keyboard.SetTarget(passwordBox, confirmCode, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                     CZylResource::GetFrameColor(kZylFrameGradient, 1), CurrentSettings().m_clrPromptOther);
}

}  // namespace kestro
