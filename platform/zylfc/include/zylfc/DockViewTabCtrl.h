// The small tab strip above a docked view's windows: a tab control whose tabs
// each carry the command id the owner takes when the tab is chosen and a hint
// text, with a set of 13 colours and the tab under the mouse (the hover look).
// It draws itself in its colours (their roles: the Color* indexes below) and
// its font: a gradient band with a line along its bottom, each tab a face
// (gradient when chosen or under the mouse, plain otherwise) with raised edges
// and its text centred, and the chosen tab's hint at the band's right end
// when it fits beside the tabs.
//
// Owner thread: the thread that created the window.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/tabctrl.h"

class CDockViewTabCtrl : public CTabCtrl {
  DECLARE_DYNAMIC(CDockViewTabCtrl)

 public:
  static constexpr int kColorCount = 13;
  // The roles of the colours, by index.
  enum ColorIndex {
    kColorBorder,           // the line along the band's bottom
    kColorBandTop,          // the band's gradient
    kColorBandBottom,
    kColorHotText,          // the text of the tab under the mouse
    kColorChosenTop,        // the chosen tab's face
    kColorChosenBottom,
    kColorTabFace,          // the face of the other tabs
    kColorTabShadow,        // the tabs' right and bottom edges, and the hint
    kColorTabHighlight,     // the tabs' left and top edges
    kColorText,             // the text of the other tabs
    kColorHotTop,           // the face of the tab under the mouse
    kColorHotBottom,
    kColorChosenText,       // the chosen tab's text
  };

  // A visible child strip of owner with control id.
  BOOL Create(CWnd* owner, const RECT& rect, UINT id);

  // Appends a tab; its index, or -1.
  int AddTab(LPCSTR text, UINT commandId, LPCSTR hint);
  // Removes tab index; false when there is none.
  bool RemoveTab(int index);
  // The command id and hint of tab index (0 and empty when there is none).
  UINT CommandOf(int index) const;
  CString HintOf(int index) const;

  void SetColors(const COLORREF (&colors)[kColorCount]);
  COLORREF Color(int index) const;

  // The tab under point (client coordinates), or -1.
  int TabAt(POINT point) const;
  // A mouse move over the strip: the tab under it becomes the hot one; true
  // when that changed.
  bool TrackHover(POINT point);
  int HotTab() const { return m_nHotTab; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawTab(CDC& dc, int index, int chosen) const;
  void DrawHint(CDC& dc, const RECT& band, int chosen) const;

  struct Tab {
    UINT command;
    CString hint;
  };
  std::vector<Tab> m_tabs;
  COLORREF m_colors[kColorCount]{};
  int m_nHotTab = -1;
};
