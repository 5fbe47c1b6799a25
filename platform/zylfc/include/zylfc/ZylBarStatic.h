// CZylBarStatic: a one-line static whose text scrolls across it, as a ticker does.
//
// Threading: a window of the thread that created it; every member is called on that thread.
//
// - SetOneText gives the bar its text (and an optional icon drawn before it) and puts the text back at its
//   starting edge; BeginRoll moves it `step` pixels every `elapse` ms with a window timer, so the scrolling
//   follows the platform clock (a test advances the manual clock and pumps messages).
// - Direction 0 (the default) moves the text from the right edge to the left; direction 1 from the left edge
//   to the right.  A text that has left the bar completely comes back at the starting edge.
// - Paints the background colour and the text in the text colour with the window font (WM_SETFONT; the stock GUI font until then), so a
//   window holding the bar can be written as PNG.
#pragma once

#include "win/cstring.h"
#include "win/gdi.h"
#include "win/wnd.h"

class CZylBarStatic : public CWnd {
  DECLARE_DYNCREATE(CZylBarStatic)

 public:
  static constexpr int kRollLeft = 0;
  static constexpr int kRollRight = 1;
  static constexpr UINT_PTR kRollTimerId = 0x5A01;

  CZylBarStatic();
  ~CZylBarStatic() override;

  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetRollDirection(int direction);
  int GetRollDirection() const { return m_nDirection; }
  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_clrText; }
  void SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_clrBack; }

  // The bar's text and the icon before it (null: none); `redraw` asks for a repaint.
  void SetOneText(HICON icon, LPCSTR text, BOOL redraw);
  CString GetOneText() const { return m_strText; }
  // Starts (or restarts) the scrolling: `step` pixels every `elapse` ms; values below 1 count as 1.
  void BeginRoll(int step, int elapse);
  void StopRoll();
  BOOL IsRolling() const { return m_bRolling; }
  // Where the text (with its icon) starts, in client pixels.
  int GetRollPosition() const { return m_nPosition; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int StartPosition() const;
  int TextWidth() const;
  int ContentWidth() const;
  HFONT BarFont() const;
  void MoveOneStep();
  void PaintBar(CDC& dc);

  CString m_strText;
  HICON m_hIcon = nullptr;
  HFONT m_hFont = nullptr;
  int m_nDirection = kRollLeft;
  COLORREF m_clrText = 0x000000;
  COLORREF m_clrBack = 0xFFFFFF;
  int m_nStep = 1;
  int m_nPosition = 0;
  BOOL m_bRolling = FALSE;
};
