// A progress bar that draws itself: the filled part in the fore colour, the rest in the background colour,
// and a centred text ("<label>：已完成<n>%", or the stored text while the bar is empty) whose colour changes
// where the bar passes under it (the text background colour over the filled part, the text fore colour over
// the rest).  It paints through an off-screen context, so a repaint never flickers.
//
// The module library exports the class with every member, for other modules to use; all of them are defined
// in the library (none inline), so a user links them from there.
//
// Setting colours, the range or the step never repaints; SetPos repaints at once only when the filled part's
// width in pixels changes (and always on the first SetPos after a resize).  User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/progress.h"

class CTextProgressCtrl : public CProgressCtrl {
 public:
  CTextProgressCtrl();
  ~CTextProgressCtrl() override;
  CTextProgressCtrl(const CTextProgressCtrl&) = delete;
  CTextProgressCtrl& operator=(const CTextProgressCtrl&) = delete;

  void SetForeColour(COLORREF colour);
  void SetBkColour(COLORREF colour);
  void SetTextForeColour(COLORREF colour);
  void SetTextBkColour(COLORREF colour);
  COLORREF GetForeColour() const;
  COLORREF GetBkColour() const;
  COLORREF GetTextForeColour() const;
  COLORREF GetTextBkColour() const;

  void SetRange(int nLower, int nUpper);
  // The new step.
  int SetStep(int nStep);
  // The previous position; -1 (nothing stored) when the control has no window.
  int SetPos(int nPos);
  // The position SetPos stored (the standard control's own position is not kept).
  int GetPos() const;
  int StepIt();
  int OffsetPos(int nDelta);
  void SetShowText(BOOL bShow);

  // wParam: the label (LPCSTR) put before the percentage; lParam: the text (LPCSTR) shown while the bar is
  // empty, which also becomes the window text.  A changed text repaints; a changed label is only stored.
  // Answers what the window's own WM_SETTEXT handling answers.
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  // Copies at most wParam bytes of the stored text (never half a character) into the buffer lParam; answers
  // the smaller of wParam and the text's length.
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);

 protected:
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  void OnPaint();

  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc, const RECT& client);
  void DrawLayer(CDC& dc, const RECT& client, const RECT& part, COLORREF fill, COLORREF textColour);
  CString ShownText() const;
  int BarWidth(const RECT& client) const;
  double Fraction() const;

  int m_nPos = 0;
  int m_nStepSize = 1;
  int m_nMax = 100;
  int m_nMin = 0;
  int m_nBarWidth = -1;  // width of the filled part when last drawn; -1: not drawn since the last resize
  CString m_strText;
  CString m_strLabel;
  BOOL m_bShowText = TRUE;
  COLORREF m_colFore;
  COLORREF m_colBk;
  COLORREF m_colTextFore;
  COLORREF m_colTextBk;
  CFont m_Font;
};
