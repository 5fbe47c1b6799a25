// The foundation's select list: a window that shows records of one fixed size as lines under a row of column
// titles.  Every record list of the client derives from it and overrides its hooks.
//
// Model.  The columns are a copy of ZylLISTCTRL_HEAD definitions (zylfc/ZylListSet.h) and a column order; a
// column reads its field of a record at (nOffset, nSize) and shows it by its kind.  Hidden columns (bHidden)
// are left out, so display column c is the c-th shown column in the column order.  The records are either a
// copy the list keeps (SetListData, InsertItem, ...) or the owner's array (SetListDataPointer), which the
// list reads in place and must stay valid while the list shows it.  Records keep their index (0 .. count - 1)
// whatever is shown: sorting changes only the display order, and a line maps to its record through
// GetDataBufferRecord.  The cursor, the selection and the check marks belong to records, so they follow
// their records through a sort.  Functions that take a "line" take a display line; those that take an
// "index" take a record index.  Every function takes bad lines, indexes and columns quietly: nothing happens
// and the answer is 0, null or -1.
//
// Hooks.  The list asks virtual functions for what a derived list decides: the cell texts and colours
// (OnGetListItemInfo), the column titles (OnGetListHeadColumeInfo), the row area (OnGetListRectPos) and
// tells it what the user did (OnChangedSelectItem, OnLButtonDblClkOnListRecord, OnCheckSelectItem, the header
// hooks, OnZylProcessor).  The base versions do the list's own work, so an override that wants it calls the base.  User
// hooks fire for the user's clicks and keys and for SetCheck; SetCursorLine and the data functions fire none.
//
// Mouse and keys.  A click on a line makes it the cursor line and the only selected one; with Ctrl it
// toggles the line's selection, with Shift it selects the lines from the last click without Shift to it.  A click in
// a check column (kind 'j', with EnableCheck on) toggles the mark.  A click on a column title sorts by it
// (EnableSort), dragging a title onto another moves the column, dragging a title's right border changes its
// width and a double click there fits the width to the texts.  Up, Down, Home, End, Page Up and Page Down
// move the cursor; Space toggles the cursor line's mark.  The wheel and the scroll bar at the right scroll.
//
// UI driver: Click, DoubleClick, RightClick, Check and Uncheck on an item name a line by UiItem::Row(line),
// or by text: the first line whose first text column ('c') shows the text exactly, else a decimal line
// number.  The step clicks the line as a user would (a right click sends WM_RBUTTONDOWN / WM_RBUTTONUP at
// the line, so the owner's menu opens there).
//
// CZylListCtrl is another name of the same class: the host's callers name some members through it.
//
// Owner thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "win/uidriver.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylListSet.h"

// Room of the text buffer OnGetListItemInfo fills, its NUL included.
constexpr int kZylListCellTextSize = 256;
// Room of the title buffer OnGetListHeadColumeInfo fills.
constexpr int kZylListHeadTextSize = 64;
// Column widths are taken as 0 .. this many pixels.
constexpr int kZylListMaxColumnWidth = 4096;
// OnGetListItemInfo answers: draw the cell (1), or let OnDrawOwnerItem draw it (99).
constexpr int kZylListCellDrawn = 1;
constexpr int kZylListCellOwnerDrawn = 99;
// The processor message (wParam the code, lParam its value) and the code that toggles the cursor line's mark.
constexpr UINT kZylListProcessorMessage = WM_USER + 1;
constexpr int kZylListSelectCode = 32188;
// Flags of a cell handed to the hooks: the line is the cursor line / a selected line.
constexpr int kZylListCellCursor = 0x8000;
constexpr int kZylListCellSelected = 0x4000;
// The drawing flag a cell provider sets (SetCellDrawFlags) to have its cell framed in the cursor-frame colour.
constexpr int kZylListCellHighlight = 0x8000;
// The list's own icons (OnGetListItemInfo's *icon), drawn in the cell's icon colour: a rising triangle, a
// falling one, and an empty place of the same width.  An icon set with SetListIcon under a number comes first.
constexpr int kZylListIconRising = 30;
constexpr int kZylListIconFalling = 31;
constexpr int kZylListIconLevel = 32;

class CZylSelectList : public CWnd, public CZylDataChannelCtrl, public win::UserActionTarget {
  DECLARE_DYNCREATE(CZylSelectList)

 public:
  CZylSelectList();
  ~CZylSelectList() override;

  // Makes the list a child window of parent (caption title, child id id, parent client coordinates).
  BOOL Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
  using CWnd::Create;

  // ---- Columns -------------------------------------------------------------------------------------------

  // Takes a copy of count definitions for records of rowSize bytes; the column order becomes 0 .. count - 1
  // and sorting is reset.  Records kept already stay when their size is rowSize and are dropped otherwise.
  // FALSE, changing nothing, for a null table with count > 0, a negative count or a row size below 1.
  BOOL SetHeadDef(const ZylLISTCTRL_HEAD* heads, int count, int rowSize);
  // The display order of the definitions: order[0] is the definition shown first, and so on for every
  // definition.  An order that is not a permutation of 0 .. count - 1 is ignored.
  void SetHeadOrder(const int* order);
  int GetHeadCount() const { return static_cast<int>(m_heads.size()); }
  // The live definition (width, hidden mark as the user left them), by definition index; null outside.
  const ZylLISTCTRL_HEAD* GetHeadDef(int index) const;
  ZylLISTCTRL_HEAD* GetHeadDef(int index);
  // Copies the column order (GetHeadCount() entries) into order.
  void GetHeadOrder(int* order) const;
  // Shown columns, and the definition index of display column col (-1 outside).
  int GetDisplayColumnCount() const { return static_cast<int>(ShownHeads().size()); }
  int GetDisplayColumnHead(int col) const;
  int GetRowSize() const { return m_nRowSize; }

  // Style bits of the host (kept; 0x11 is what most lists set).
  void SetListStyle(DWORD style) { m_dwListStyle = style; }
  DWORD GetListStyle() const { return m_dwListStyle; }
  // Check boxes in the check columns ('j'): shown and clickable when on.
  void EnableCheck(BOOL enable);
  // A click on a column title sorts by it (again: the other way round).
  void EnableSort(BOOL enable) { m_bSortEnabled = enable != FALSE; }
  // A leading column of width pixels with the line numbers, outside the definitions.
  void SetListItemOrder(BOOL show, int width);
  // A title strip above the column titles; empty: none.
  void SetListTitle(LPCSTR title);
  const CString& GetListTitle() const { return m_strTitle; }
  // Room at the top of the client area left to the owner's own windows (a tool bar): the title, the column
  // titles and the rows start this many pixels down (a negative value counts as 0).
  void SetListTopMargin(int pixels);
  int GetListTopMargin() const { return m_nTopMargin; }

  // ---- Records -------------------------------------------------------------------------------------------

  // The records become a copy of count records of GetRowSize() bytes (null and 0 empty the list).  The cursor
  // goes to line 0, the selection and the marks are cleared; a sort stays.  FALSE, emptying the list, for a
  // negative count, null records with count > 0 or no columns set.
  BOOL SetListData(const void* records, int count);
  // The same, but the list reads the owner's records in place (no copy).  Changing records through the list
  // (insert, replace, delete) first makes them the list's own copy.
  BOOL SetListDataPointer(void* records, int count);
  // The owner's array handed to SetListDataPointer, also while it holds no records; null while the list keeps
  // its own copy.
  BYTE* GetOwnerDataPointer() { return m_bOwnsData ? nullptr : m_pData; }
  // Adds a copy of the record at index (-1 or the count: at the end); answers its index, -1 without columns
  // or for a null record.
  int InsertItem(const void* record, int index = -1);
  // Replaces record index with a copy; 1, or 0 outside.
  int SetItemData(int index, const void* record);
  // Removes record index; FALSE outside.
  BOOL DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const { return m_nCount; }
  // The bytes of record index (GetRowSize() of them), valid until the records change; null outside.
  BYTE* GetItemData(int index);
  const BYTE* GetItemData(int index) const;
  // The records as one array of GetItemCount() records; null when empty.
  BYTE* GetDataBuffer() { return m_nCount > 0 ? m_pData : nullptr; }

  // Lines: as many as records.  The record index of a line, -1 outside.
  int GetLineCount() const { return m_nCount; }
  int GetDataBufferRecord(int line) const;
  // The line that shows record index, -1 outside.
  int GetRecordLine(int index) const;

  // Sorts the display by display column col, ascending or not, as a click on its title does (without the
  // hook).  A column of line numbers gives back the record order.
  void SortByColumn(int col, BOOL ascending);
  // The display column sorted by (-1: none) and the direction (1 ascending, -1 descending, 0 none).
  int GetSortColumn() const;
  int GetSortDirection() const { return m_nSortDirection; }

  // ---- Cursor, selection, check marks --------------------------------------------------------------------

  // The cursor line: a list with lines always has one (line 0 after SetListData); -1 when empty.
  int GetCursorLine() const;
  // The record under the cursor, -1 when none.
  int GetCursorRecord() const { return m_nCursorRecord; }
  // Moves the cursor to line (which becomes the only selected line) and, with ensureVisible, scrolls it into
  // view.  col is the host's and not used.  Fires no hook.  FALSE outside.
  BOOL SetCursorLine(int line, int col = -1, BOOL ensureVisible = TRUE);
  BOOL IsLineSelected(int line) const;
  // The selected records, in display order.
  std::vector<int> GetSelectedRecords() const;
  // The check mark of line (0 outside).
  BOOL GetCheck(int line) const;
  // Sets the mark; when it changes, OnCheckSelectItem(line, check) runs.  FALSE outside.
  BOOL SetCheck(int line, BOOL check);
  // The first line shown at the top, and scrolling to it.
  int GetTopLine() const { return m_nTopLine; }
  void SetTopLine(int line);
  void EnsureLineVisible(int line);

  // ---- Clipboard -----------------------------------------------------------------------------------------

  // Puts the cell texts of lines from .. to (clamped to the lines) on the clipboard as CF_TEXT: the shown
  // columns' texts (check and icon columns left out) joined by tabs, one line per row ending in "\r\n".
  // Answers the number of lines copied (0: nothing, the clipboard untouched).
  int CopyDataToClipboard(int from, int to);
  // The same text, without the clipboard.
  std::string GetLinesText(int from, int to);

  // ---- Appearance ----------------------------------------------------------------------------------------

  void SetListSet(const ZylLISTSET_FONT& fonts, const ZylLISTSET_COLOR& colors, const ZylLISTSET_SET& options);
  void SetZylScrollColorSet(const ZylFC_ZylSCROLLCOLORSET& set);
  const ZylLISTSET_FONT& GetListFonts() const { return m_fonts; }
  const ZylLISTSET_COLOR& GetListColors() const { return m_colors; }
  ZylLISTSET_COLOR& GetListColors() { return m_colors; }
  const ZylLISTSET_SET& GetListOptions() const { return m_options; }
  // An icon that cells name by number (OnGetListItemInfo's *icon); not owned.  Null removes it.
  void SetListIcon(int number, HICON icon);
  // The drawing flags of the cell being asked for: cleared before each call of OnGetListItemInfo, which may set
  // kZylListCellHighlight in them; read when the cell is drawn.
  int GetCellDrawFlags() const { return m_nCellDrawFlags; }
  void SetCellDrawFlags(int flags) { m_nCellDrawFlags = flags; }

  // Geometry (client coordinates): the header row, the row area (after OnGetListRectPos), one line's
  // rectangle (empty when not shown), the display column at x (-1: none), the line at a point (-1: none).
  CRect GetHeadRect();
  CRect GetListRect();
  CRect GetLineRect(int line);
  int GetLineHeight();
  int GetHeadHeight();
  int DisplayColumnAt(int x);
  // The display column whose title lies at point (-1: the point is not on a column title).
  int HeadColumnAt(CPoint point);
  int LineAt(CPoint point);
  // The text of the cell of display column col and line, as the cell provider gives it.
  std::string GetCellText(int col, int line);

  // ---- Hooks ---------------------------------------------------------------------------------------------

  // The cell of display column col, line line: fills text (kZylListCellTextSize bytes, GBK), the text
  // colour and the two background colours (the line's strip colours when left alone), an icon number (0:
  // none) and its colour.  flags: kZylListCellCursor, kZylListCellSelected.  The base writes the field's text
  // and the colours of the line.  Answers kZylListCellDrawn, or kZylListCellOwnerDrawn to draw the cell in
  // OnDrawOwnerItem.
  virtual int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                COLORREF* background1, COLORREF* background2, int* icon, COLORREF* iconColor);
  // Draws a cell that OnGetListItemInfo gave to the owner; the base draws text as any cell.
  virtual void OnDrawOwnerItem(CDC* pDC, const RECT& cell, int col, int line, int flags, LPCSTR text,
                               COLORREF textColor);
  // The user clicked line newLine or moved the cursor there by key (oldLine: the cursor line before, -1 for
  // none).  A click on the cursor line tells it again.
  virtual void OnChangedSelectItem(int oldLine, int newLine);
  // A double click on line; answers its record (the base: GetDataBufferRecord(line)).
  virtual int OnLButtonDblClkOnListRecord(int line);
  // The mark of line became checked (1) or not (0).
  virtual void OnCheckSelectItem(int line, int checked);
  // A click on the title of display column col, with sorting on; the base sorts by it (again: reversed).
  virtual int OnSetListHeadSort(int col);
  // The title of display column col: text (kZylListHeadTextSize bytes), width, kind and sort mark (1 up, -1
  // down, 0 none).  Answers the text's length, -1 outside.
  virtual int OnGetListHeadColumeInfo(int col, char* text, int* width, int* kind, int* sortMark);
  // The user set the width of display column col; the base keeps it in the definition (within 0 ..
  // kZylListMaxColumnWidth).  Answers 1.
  virtual int OnSetListHeadColumeWidth(int col, int width);
  // Fits display column col to its widest text; answers the width, -1 outside.
  virtual int OnSetListColWidthToMaxItemWidth(int col);
  // The user moved display column from to display position to; the base moves it.  Answers 1.
  virtual int OnAdjustHeadOrder(int from, int to);
  // The row area before painting (client coordinates below the header); an override moves its edges to
  // leave room it paints in OnUpdateNoListRect.
  virtual void OnGetListRectPos(CDC* pDC, RECT& rect);
  // Paints what lies outside the header and the row area; the base paints nothing.
  virtual void OnUpdateNoListRect(CDC* pDC);
  // A processor code sent to the list (kZylListProcessorMessage).  The base takes kZylListSelectCode (the
  // cursor line's mark toggles, with check boxes on; answer 1) and hands every other code to the parent
  // window with the same message, answering its answer (0 without a parent).
  virtual int OnZylProcessor(int code, LPARAM value);

  // win::UserActionTarget
  bool PerformUserAction(const win::UiStep& step, std::string* error) override;
  // The line a step names (row <n>, or the first line whose first text column shows the text, or a number
  // written as a text); -1 when the list has none.
  int FindLineNamed(const win::UiItem& item);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  UINT OnGetDlgCode();
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Records.
  void SetRecords(BYTE* data, int count, bool owned);
  void MakeOwnCopy();
  void ResetRecordState();
  void RebuildDisplay();
  bool HasSortKey() const;
  const std::vector<int>& Display() const;
  void SortLines(std::vector<int>::iterator first) const;
  auto LineOrder() const;
  int LineOf(int index) const;
  void IndexLines(int from, int to) const;
  void MoveToItsLine(int line);
  void RenumberDisplay(int from, int step);
  // Compares records by a column that sorts no numbers; columns that do (SortsByNumber) sort by SortNumberOf.
  int CompareRecords(const ZylLISTCTRL_HEAD& head, int a, int b) const;
  bool SortsByNumber(const ZylLISTCTRL_HEAD& head) const;
  double SortNumberOf(int index) const;
  std::vector<int> ShownHeads() const;
  const ZylLISTCTRL_HEAD* DisplayHead(int col) const;
  void Changed();

  // Input.
  void ClickLine(int line, UINT nFlags);
  void MoveCursorByUser(int line);
  void ToggleCheck(int line);
  int CheckColumnAt(CPoint point);
  bool ClickHeader(CPoint point);
  int HeaderBorderAt(CPoint point);
  bool ScrollBarClick(CPoint point);
  int VisibleLineCount();

  // Where the parts lie now (client coordinates), with the row area from one call of OnGetListRectPos.
  struct Layout {
    CRect title;
    CRect head;
    CRect rows;       // the row area
    CRect lines;      // the row area without the scroll bar
    CRect scrollBar;  // empty when the lines fit
    std::vector<int> columnLefts;   // of the display columns
    std::vector<int> columnWidths;  // of the display columns, within 0 .. kZylListMaxColumnWidth
    int lineHeight = 1;
    int visibleLines = 0;  // whole lines

    // A line's rectangle, cut at the bottom of the lines; empty when it is not shown.
    CRect LineRect(int line, int topLine) const;
    CRect CellRect(int col, const CRect& line) const;
    int ColumnAt(int x) const;
  };
  Layout ComputeLayout(CDC* dc = nullptr);

  // What the cell provider (OnGetListItemInfo) gives for one cell, and its answer.
  struct CellInfo {
    char text[kZylListCellTextSize] = {};
    COLORREF textColor = 0;
    COLORREF background1 = 0;
    COLORREF background2 = 0;
    int icon = 0;
    COLORREF iconColor = 0;
    int answer = 0;
    int drawFlags = 0;
  };
  CellInfo QueryCell(int col, int line, int flags);

  // Painting (ZylSelectListPaint.cpp).
  void PaintList(CDC& dc);
  void PaintTitle(CDC& dc, const CRect& rect);
  void PaintHeader(CDC& dc, const Layout& layout);
  void PaintLine(CDC& dc, const Layout& layout, int line, int flags, const CRect& rect);
  void PaintCell(CDC& dc, int col, int line, int flags, const CRect& cell);
  // Draws the cell's icon at the left of textRect and moves its left edge past it.
  void PaintCellIcon(CDC& dc, const CellInfo& info, const CRect& cell, CRect& textRect);
  void DrawCellText(CDC& dc, const CRect& rect, int kind, LPCSTR text, COLORREF color);
  void PaintProgress(CDC& dc, const CRect& cell, float percent, LPCSTR text);
  void PaintCheckBox(CDC& dc, const CRect& cell, bool checked);
  void PaintScrollBar(CDC& dc, const Layout& layout);
  CFont* RoleFont(int role);
  void MakeFonts();

  std::vector<ZylLISTCTRL_HEAD> m_heads;
  std::vector<int> m_order;  // definition indexes in display order
  int m_nRowSize = 0;

  std::vector<BYTE> m_ownData;
  bool m_bOwnsData = true;
  BYTE* m_pData = nullptr;
  int m_nCount = 0;
  // Line -> record.  The first m_nOrderedLines lines are in display order; records added since follow them
  // and are put in order (sorted among themselves, then merged) when the lines are next read, so a batch of
  // inserts sorts once.
  mutable std::vector<int> m_display;
  mutable std::size_t m_nOrderedLines = 0;
  mutable std::vector<int> m_lines;    // record -> line, for the ordered lines
  std::vector<double> m_sortNumbers;  // per record, see SortNumberOf
  std::vector<BYTE> m_checks;       // per record
  std::vector<BYTE> m_selected;     // per record
  int m_nCursorRecord = -1;
  int m_nAnchorRecord = -1;
  int m_nTopLine = 0;

  int m_nSortHead = -1;  // definition index sorted by
  int m_nSortDirection = 0;
  bool m_bSortEnabled = false;
  bool m_bCheckEnabled = false;
  int m_nItemOrderWidth = 0;
  DWORD m_dwListStyle = 0x11;
  CString m_strTitle;
  int m_nTopMargin = 0;

  ZylLISTSET_FONT m_fonts;
  ZylLISTSET_COLOR m_colors;
  ZylLISTSET_SET m_options;
  ZylFC_ZylSCROLLCOLORSET m_scrollColors;
  std::map<int, HICON> m_icons;
  int m_nCellDrawFlags = 0;
  CFont m_fontObjects[4];

  // A press on the header: the column pressed, or the border being dragged.
  int m_nPressedColumn = -1;
  int m_nResizeColumn = -1;
  int m_nResizeStartX = 0;
  int m_nResizeStartWidth = 0;
};

using CZylListCtrl = CZylSelectList;
