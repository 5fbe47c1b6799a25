// A static drawn in its own colours: the text colour and a background colour that fills the whole control,
// whatever the parent answers for its statics.  Attach it to a template's static with SubclassDlgItem.
//
// Threads: user-interface thread only.
#pragma once

#include "win/gdi_classes.h"
#include "win/static.h"

class CColorStaticST : public CStatic {
 public:
  // Until set, the text is black on the dialog colour (COLOR_BTNFACE).
  CColorStaticST();

  // Each repaints the control when it exists.
  void SetTextColor(COLORREF color);
  void SetBkColor(COLORREF color);
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF GetBkColor() const { return m_bkColor; }

 protected:
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  DECLARE_MESSAGE_MAP()

 private:
  void Repaint();

  COLORREF m_textColor;
  COLORREF m_bkColor;
  CBrush m_bkBrush;
};
