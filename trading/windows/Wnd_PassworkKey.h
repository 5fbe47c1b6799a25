// The on-screen password keyboard: 58 mouse-operated keys in a fixed layout that type into one edit control
// of the host (SetTarget), so that a password can be entered without the physical keyboard.  "确认" hides the
// keyboard and posts WM_USER+1 (the host's confirm code, the edit) to the edit's parent.  The host creates
// it as a child ("Key", control id kPassworkKeyId), sizes it and shows it when the keyboard is wanted.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <initializer_list>

#include "win/gdi_classes.h"
#include "win/wnd.h"

inline constexpr UINT kPassworkKeyId = 40018;
inline constexpr UINT kPassworkKeyConfirmMessage = WM_USER + 1;
// The size the hosts give the keyboard.
inline constexpr int kPassworkKeyWidth = 265;
inline constexpr int kPassworkKeyHeight = 136;

class CWnd_PassworkKey : public CWnd {
 public:
  static constexpr int kMaxKeys = 70;
  static constexpr int kKeyCount = 58;
  static constexpr int kKeysPerRow = 13;
  // The bottom row's keys.
  static constexpr int kCapsKey = 52;
  static constexpr int kSpaceKey = 53;
  static constexpr int kBackspaceKey = 54;
  static constexpr int kConfirmKey = 57;
  static constexpr int kHintHeight = 20;
  // The drawing states of a key.
  enum KeyState { kNormal = 0, kHot = 1, kPressed = 2 };

  CWnd_PassworkKey();

  void SetTarget(CWnd* pEdit, int nConfirmCode, COLORREF clrFace1, COLORREF clrFace2, COLORREF clrHint);

  // The first key containing point, or -1.
  int KeyAt(CPoint point) const;
  const RECT& KeyRect(int key) const { return m_rcKeys[key]; }
  const char* KeyText(int key) const { return m_szKeyText[key]; }
  int HotKey() const { return m_nHot; }
  bool IsCaps() const { return m_bCaps != 0; }
  const char* FontFace() const { return m_szFontFace; }
  COLORREF HintColour() const { return m_clrHint; }

 protected:
  void OnPaint();
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildKeys();
  void MakeKeyFont(CFont* font) const;
  void DrawKey(CDC* dc, int key, KeyState state);
  // Draws one key on the window at once (outside a paint).
  void RedrawKey(int key, KeyState state);
  void PressKeyAt(int key);
  void Backspace();

  char m_szKeyText[kMaxKeys][5]{};
  RECT m_rcKeys[kMaxKeys]{};
  int m_nKeyCount = kKeyCount;
  int m_bCaps = 0;
  int m_nRowHeight = 22;
  int m_nKeyWidth = 20;
  int m_nHot = -1;
  int m_nFontHeight = 12;
  BYTE m_bFontBold = 0;
  BYTE m_bFontItalic = 0;
  char m_szFontFace[30]{};
  CWnd* m_pTarget = nullptr;
  int m_nConfirmCode = 0;
  COLORREF m_clrFace1 = 0;
  COLORREF m_clrFace2 = 0;
  COLORREF m_clrHint = 0;
};

namespace kestro {

// Where a host puts its keyboard in its client area: at the first of the top-left corners where the whole
// keyboard lies inside; when none does, at the last one, moved as little as it takes to lie inside (the
// top-left part kept when the area is smaller than the keyboard).
RECT PlaceKeyboard(const RECT& client, std::initializer_list<POINT> corners);

// Binds a host's keyboard to its password box with the hosts' colours: the frame gradient (item 50, parts 0
// and 1) for the keys and the prompt text colour of the settings for the hint.
void BindKeyboard(CWnd_PassworkKey& keyboard, CWnd* passwordBox, int confirmCode);

}  // namespace kestro
