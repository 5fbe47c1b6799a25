// An owner-drawn push button with an icon (a second one while the mouse is over it or while it is pressed),
// an optional text, and either a flat look that raises a frame only under the mouse or a classic
// three-dimensional look.  Every paint goes through one off-screen bitmap (COffscreenDC).
//
// The platform has no subclassing hook, so the host calls PreSubclassWindow once after it made or
// subclassed the button.  A flat button holds the mouse capture while the mouse is over it (hover tracking).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/button.h"
#include "win/gdi.h"

class CIconButton : public CButton {
 public:
  CIconButton();
  ~CIconButton() override;
  CIconButton(const CIconButton&) = delete;
  CIconButton& operator=(const CIconButton&) = delete;

  // Loads icon id (from the module whose resources the class library loads) as the hover icon and
  // normalId's (the same icon when 0) as the normal one, keeps the size used to place them, and redraws.
  void SetIcon(UINT id, UINT normalId, BYTE width, BYTE height);
  void SetFlat(bool flat);
  void SetShowText(bool show);
  // Makes the button owner-drawn.
  void PreSubclassWindow();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  bool IsHovering() const { return m_nHover != 0; }

  COLORREF m_clrNormalBack;
  COLORREF m_clrNormalText;
  COLORREF m_clrActiveBack;
  COLORREF m_clrActiveText;

 protected:
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnKillFocus(CWnd* pNewWnd);
  void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()

 private:
  struct ItemState {
    bool pressed, focused, disabled, active;
  };
  void DrawFrame(CDC* dc, CRect& rect, const ItemState& state) const;
  void DrawIcon(CDC* dc, const CRect& item, CRect& textRect, const ItemState& state, bool withText) const;
  void DrawText(CDC* dc, CRect textRect, const CString& text, const ItemState& state);
  CString WindowText() const;
  void FreeIcons();
  void Unhover();

  int m_nHover = 0;
  HICON m_hIconHover = nullptr;
  HICON m_hIconNormal = nullptr;
  BYTE m_cxIcon = 0;
  BYTE m_cyIcon = 0;
  int m_bFlat = 1;
  int m_bShowText = 1;
};
