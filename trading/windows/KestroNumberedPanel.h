// The numbered function panels: a grid of drawn cells, one per function of a group, picked with the mouse,
// with the cell's digit or letter key, or with the arrows and Enter.  A panel opens nothing itself: it clears
// the selection of the session's function tree and has the frame select the cell's function code there; the
// tree's notice then makes the function view show the function's window.  Esc goes back a level.
//
// One base lays the grid out and paints it, tracks the pointer, takes the keys and opens a cell; each class
// gives its items and a PanelStyle.  The index chosen last is kept in the function view: m_nMainPanelItem for
// the main panel, m_nPanelItem shared by every other panel, so a panel starts where the last one was left.
//
// Keys are registered as the host's accelerators of the panel (Esc when the object is made, the others when its
// window is); a key the panel registered arrives as its
// processor code, through the host or through PreTranslateMessage.  Without a current session a panel paints
// its background only and ignores the pointer and the keys.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/KestroTradeWnd.h"

namespace kestro {

inline constexpr int kPanelCellRoom = 30;
inline constexpr int kPanelMinLabelBytes = 6;
inline constexpr int kPanelFallbackFontHeight = 10;
inline constexpr int kPanelSmallestFittedHeight = 11;
inline constexpr int kPanelBoldFromHeight = 18;

// Processor codes of the panels' keys.
inline constexpr UINT kProcessorUp = 32100;
inline constexpr UINT kProcessorDown = 32108;
inline constexpr UINT kProcessorLeft = 32116;
inline constexpr UINT kProcessorRight = 32124;
inline constexpr UINT kProcessorEnter = 32180;
inline constexpr UINT kProcessorEsc = 32212;
inline constexpr UINT kProcessorDigit0 = 32400;   // + 4 x the digit
inline constexpr UINT kProcessorLetterA = 32450;  // + 4 x the letter's place after 'A'
inline constexpr WPARAM kProcessorRepaintPanel = 21029;

// The grid of a panel in a client rectangle, as the paint lays it out.  Cells run down the columns.
struct PanelGrid {
  int fontHeight = 0;     // the fitted cell font; kPanelFallbackFontHeight when none fitted
  bool fallback = false;  // the 10-pixel "宋体" font
  SIZE glyph{16, 16};     // "字" in the cell font
  int cellWidth = 0;
  int cellHeight = 0;
  int colStep = 0;
  int rows = 0;
  int cols = 0;
  int x0 = 0;
  int y0 = 0;
  RECT frame{};  // the title frame around the cells in use
  std::vector<RECT> cells;
};

// "字" measured in the cell font of a height; fallback: the 10-pixel fallback font.
using GlyphMeasure = std::function<SIZE(int height, bool fallback)>;

// Fits the cell font from fontHeight down and lays count cells out in client; longest is the longest label
// in bytes.  Without cells the grid has none and its frame is the client rectangle less 10 pixels.
PanelGrid LayOutPanelGrid(const RECT& client, int count, int longest, int fontHeight, const GlyphMeasure& measure);

// What tells one panel from another, besides its items.
struct PanelStyle {
  const char* title;       // the title frame's caption (a language text)
  int escapeWndType;       // Esc shows this window type; 0: the frame's exit command (main panel)
  int tree;                // the function tree whose selection a choice clears
  int firstLetterPosition; // the position of 'A'
  int letterCount;         // letter keys registered from 'A'
  int digitCount;          // digit keys registered from '0'
  bool zeroKey;            // '0' picks position 9
  bool clearsTreeFirst;    // a choice clears the tree's selection before the frame selects the code
  bool remembersEveryChoice;  // the view keeps every choice, one out of range or none included
  bool flatBackground;
  bool versionLabel;
  bool upDownOnly;         // Left and Right keep the current cell
};

}  // namespace kestro

class CKestro_NumberedPanel : public CKestro_FunPanelWnd {
  DECLARE_DYNAMIC(CKestro_NumberedPanel)

 public:
  explicit CKestro_NumberedPanel(const kestro::PanelStyle& style);

  // Lays the grid out for the client size and paints: which -2 everything, else cell which and the current one.
  void Draw(CDC* dc, int which);
  // Arrows move the current cell (wrapping), Enter opens it.
  void MoveSelection(UINT code);
  // Opens the current cell: the view keeps the index, the tree's selection is cleared and the frame selects
  // the cell's function code.
  void ChooseItem();
  LRESULT OnZylProcessor(UINT code, LPARAM lParam) override;
  // A key this panel registered gives its processor code.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The items: their count, the label painted, the text the width is measured on, the function code.
  virtual int ItemCount() const = 0;
  virtual std::string ItemLabel(int index) const = 0;
  virtual std::string ItemWidthText(int index) const { return ItemLabel(index); }
  virtual int ItemCode(int index) const = 0;
  // The back-end function an item needs to be offered; 0: none.
  virtual int NeededFunction(int /*index*/) const { return 0; }

  int GetSel() const { return m_nSel; }
  const kestro::PanelGrid& GetGrid() const { return m_grid; }
  const kestro::PanelStyle& GetStyle() const { return m_style; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);

  // Esc: the style's window type, or the frame's exit command.
  virtual void GoBack();
  // A digit or letter key's position, or -1 for a code that is none of this panel's.
  int KeyPosition(UINT code) const;
  virtual LRESULT OnPositionKey(int position, bool letter);
  // The view's remembered index for this panel; null without a view.
  int* RememberedIndex() const;
  // Whether the items' needed functions are offered by the current session's login (one read per function).
  std::vector<bool> OfferedItems() const;

  DECLARE_MESSAGE_MAP()

 private:
  void RegisterKeys();
  void RegisterKey(UINT key, UINT code, const char* text, int flag);
  int LongestLabel() const;
  void DrawCell(CDC* dc, int index, const std::string& label, bool offered) const;
  void DrawVersionLabel(CDC* dc, const CRect& client) const;
  // Repaints the cell previous and the current one.
  void RepaintCell(int previous);

  kestro::PanelStyle m_style;
  kestro::PanelGrid m_grid;
  int m_nSel = -1;
  CPoint m_ptLast{0, 0};
};

// The main panel: the catalogue's top-level functions that the host's settings and the session's login offer,
// numbered "1." to "9.", "0.", then "A." on; a 1004 notice after a login shows in a box.
class CZylWnd_MainFun : public CKestro_NumberedPanel {
  DECLARE_DYNCREATE(CZylWnd_MainFun)

 public:
  CZylWnd_MainFun();
  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM lParam) override;

  int ItemCount() const override { return static_cast<int>(m_items.size()); }
  std::string ItemLabel(int index) const override;
  std::string ItemWidthText(int index) const override;
  int ItemCode(int index) const override;
  // The visible items' function codes, in order.
  const std::vector<int>& VisibleCodes() const { return m_items; }

 protected:
  void GoBack() override;
  LRESULT OnPositionKey(int position, bool letter) override;

 private:
  void RebuildItems();
  void ShowNotice();

  std::vector<int> m_items;
};

// A panel of one catalogue group's sub-functions, labelled as the catalogue stores them.
class CKestro_GroupPanel : public CKestro_NumberedPanel {
  DECLARE_DYNAMIC(CKestro_GroupPanel)

 public:
  CKestro_GroupPanel(int group, const kestro::PanelStyle& style);
  int ItemCount() const override;
  std::string ItemLabel(int index) const override;
  int ItemCode(int index) const override;

 private:
  int m_nGroup;
};

#define KESTRO_DECLARE_GROUP_PANEL(name)   \
  class name : public CKestro_GroupPanel { \
    DECLARE_DYNCREATE(name)                \
                                           \
   public:                                 \
    name();                                \
  };

KESTRO_DECLARE_GROUP_PANEL(CZylWnd_SuperBathFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_SuperResourceFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_SuperBathExFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_SysZHTFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_SelfZHTFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_RZRQFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_HisFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_OtherFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_ETFFun)
KESTRO_DECLARE_GROUP_PANEL(CZylWnd_OpenFundFun)

#undef KESTRO_DECLARE_GROUP_PANEL

// The assist panel: each item needs its back-end function (1003, 1005, 1010); Up and Down only.
class CZylWnd_AssistFun : public CKestro_GroupPanel {
  DECLARE_DYNCREATE(CZylWnd_AssistFun)

 public:
  CZylWnd_AssistFun();
  int NeededFunction(int index) const override;
};

// The bank panel: every item needs back-end function 1040; a flat background.
class CZylWnd_BankFun : public CKestro_GroupPanel {
  DECLARE_DYNCREATE(CZylWnd_BankFun)

 public:
  CZylWnd_BankFun();
  int NeededFunction(int index) const override;
};

// The fund appointment panel: its items need 1080, 1080, 1081; Esc goes back to the open-end fund panel.
class CZylWnd_OpenFundYYWTFun : public CKestro_GroupPanel {
  DECLARE_DYNCREATE(CZylWnd_OpenFundYYWTFun)

 public:
  CZylWnd_OpenFundYYWTFun();
  int NeededFunction(int index) const override;
};
