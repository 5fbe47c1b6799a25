// The info panel of the order windows: up to 20 lines, each a label and a value, in the prompt font on the
// frame gradient.  It takes no input.  The owner fills a line (SetItemText for its label and value) and then
// raises the public m_nLineCount; lines at or beyond the count are not shown, and only the first 20 exist.
// Labels take the prompt colour of the settings at every paint, values the colour the owner set.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/cstring.h"
#include "win/gdi.h"
#include "win/wnd.h"

namespace kestro {
inline constexpr int kInfoLineRoom = 20;
}  // namespace kestro

class CWnd_BSInfo : public CWnd {
 public:
  CWnd_BSInfo() = default;

  void SetValueColor(COLORREF colour) { m_clrValue = colour; }
  // Every label and value becomes empty and the count 0; the window, when made, is repainted.
  void ClearItems();
  // The value (bValue non-zero) or the label of line nLine (0-19), and a repaint; other lines are ignored.
  void SetItemText(int bValue, int nLine, const char* text);
  // The value or label of line nLine; empty for other lines.
  CString GetItemText(int bValue, int nLine) const;

  COLORREF GetLabelColor() const { return m_clrLabel; }
  COLORREF GetValueColor() const { return m_clrValue; }

  int m_nLineCount = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  int m_bCreated = 0;
  COLORREF m_clrLabel = 0;
  COLORREF m_clrValue = 0;
  CString m_strLabel[kestro::kInfoLineRoom];
  CString m_strValue[kestro::kInfoLineRoom];
};
