// Progress bars ("msctls_progress32"): a position within a range, shown as a filled part; their messages
// and the class library's CProgressCtrl.
//
// - The range is 0..100 and the step 10 at first.  Every position set is kept inside the range: PBM_SETPOS
//   and PBM_DELTAPOS clamp it, a new range clamps the position, and PBM_STEPIT wraps round (past the maximum it
//   goes on from the minimum, as a bar that starts over).  Each answers the previous position (PBM_SETRANGE
//   the previous range as MAKELONG(low, high), cut to 16 bits).
// - The bar fills the part of its inside (within a sunken edge) that the position stands for, from the left
//   (from the bottom with PBS_VERTICAL), in PBM_SETBARCOLOR's colour (the highlight colour at first) on
//   PBM_SETBKCOLOR's (the button face at first).
#pragma once

#include "win/control.h"
#include "win/wnd.h"

constexpr LPCSTR PROGRESS_CLASSA = "msctls_progress32";
constexpr LPCSTR PROGRESS_CLASS = PROGRESS_CLASSA;

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
constexpr DWORD PBS_MARQUEE = 0x08;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
// wParam: TRUE for the low end, FALSE for the high end; lParam: a PBRANGE to fill, or null.
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETMARQUEE = WM_USER + 10;
constexpr UINT PBM_GETSTEP = WM_USER + 13;
constexpr UINT PBM_GETBKCOLOR = WM_USER + 14;
constexpr UINT PBM_GETBARCOLOR = WM_USER + 15;
constexpr UINT PBM_SETSTATE = WM_USER + 16;
constexpr UINT PBM_GETSTATE = WM_USER + 17;
constexpr UINT CCM_SETBKCOLOR = 0x2001;
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

struct PBRANGE {
  int iLow;
  int iHigh;
};
using PPBRANGE = PBRANGE*;

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  void SetRange(short nLower, short nUpper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
  }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
  void GetRange(int& nLower, int& nUpper) const;
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
  int OffsetPos(int nPos) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos))); }
  int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
  int GetStep() const { return static_cast<int>(SendMessage(PBM_GETSTEP)); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  COLORREF SetBarColor(COLORREF clrBar) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, clrBar)); }
  COLORREF GetBarColor() const { return static_cast<COLORREF>(SendMessage(PBM_GETBARCOLOR)); }
  COLORREF SetBkColor(COLORREF clrNew) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, clrNew)); }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(PBM_GETBKCOLOR)); }
};
