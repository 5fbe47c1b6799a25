// The select list's geometry and painting: a title strip (when titled), the column titles, the lines from
// the top line down inside the row area, and a scroll bar at the row area's right when the lines do not fit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "win/bitmap.h"
#include "zylfc/ZylSelectList.h"

namespace {

using Colors = ZylLISTSET_COLOR;

constexpr int kTitlePadding = 6;
constexpr int kHeaderPadding = 8;
constexpr int kMinLineHeight = 8;
constexpr int kTextInset = 3;
constexpr int kCheckBoxSize = 11;
constexpr int kIconSize = 16;
// A check column has no text to measure, so fitting its width uses this fixed value instead.
constexpr int kCheckColumnFit = 20;
constexpr int kProgressInset = 2;
// Besides the header's sort mark, this sizes the scroll bar's arrows and the room added for the
// mark when a column is fitted to its text.
constexpr int kSortMarkSize = 4;
constexpr int kMinScrollWidth = 6;
constexpr int kMaxScrollWidth = 40;
constexpr int kMinThumb = 8;

// The choice made here also decides the font through IsNumberFontKind, so giving a kind another
// alignment can change its font and its fitted width too.
UINT AlignmentOf(int kind) {
  switch (kind) {
    case kZylColDouble: case kZylColFloat: case kZylColLong: case kZylColNumber: return DT_RIGHT;
    case kZylColRowNumber: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// Any kind that is not left-aligned uses the number font, which includes the centred row number.
bool IsNumberFontKind(int kind) { return AlignmentOf(kind) != DT_LEFT; }

void FillGradient(CDC& dc, const CRect& rect, COLORREF top, COLORREF bottom) {
  if (top == bottom) {
    dc.FillSolidRect(&rect, top);
    return;
  }
  // TRIVERTEX channels are 16 bits wide, so the 8-bit value moves to the high byte: 0xFF becomes
  // 0xFF00.
  const auto channel = [](BYTE value) { return static_cast<COLOR16>(value << 8); };
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, channel(GetRValue(top)), channel(GetGValue(top)), channel(GetBValue(top)), 0},
      {rect.right, rect.bottom, channel(GetRValue(bottom)), channel(GetGValue(bottom)), channel(GetBValue(bottom)), 0}};
  GRADIENT_RECT mesh{0, 1};
  dc.GradientFill(vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void DrawLine(CDC& dc, int x1, int y1, int x2, int y2, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(x1, y1);
  // LineTo leaves out the end point, so callers pass a rectangle's right or bottom edge and the
  // last pixel drawn still lies inside it.
  dc.LineTo(x2, y2);
  // The pen has to leave the DC before it is destroyed at the end of the scope, because GDI does
  // not delete an object that is still selected.
  dc.SelectObject(old);
}

// A small triangle pointing up or down, its tip at (x, y).
void DrawTriangle(CDC& dc, int x, int y, bool up, COLORREF color) {
  // Each row is 2 * row + 1 pixels wide, so the four rows measure 1, 3, 5 and 7 pixels, growing
  // away from the tip.
  for (int row = 0; row < kSortMarkSize; ++row) {
    const int lineY = up ? y + row : y - row;
    DrawLine(dc, x - row, lineY, x + row + 1, lineY, color);
  }
}

COLORREF ScrollColor(const ZylFC_ZylSCROLLCOLORSET& set, int index) { return static_cast<COLORREF>(set.value[index]); }

}  // namespace

// ---- Geometry ------------------------------------------------------------------------------------------------

CZylSelectList::Layout CZylSelectList::ComputeLayout(CDC* dc) {
  // The layout is worked out afresh on every call and kept nowhere, so hit tests and painting
  // follow the same rules and see changes to fonts, columns or line count at once.
  Layout layout;
  layout.lineHeight = GetLineHeight();
  // Without a window only the line height is filled in; it is set first so that callers can still
  // divide by it.
  if (!GetSafeHwnd()) return layout;
  CRect client;
  GetClientRect(&client);
  const int titleHeight = m_strTitle.IsEmpty() ? 0 : m_fonts.font[ZylLISTSET_FONT::kTitle].nHeight + kTitlePadding;
  const int top = client.top + std::min(m_nTopMargin, client.Height());
  layout.title = CRect(client.left, top, client.right, top + titleHeight);
  layout.head = CRect(client.left, layout.title.bottom, client.right, layout.title.bottom + GetHeadHeight());
  layout.rows = CRect(client.left, layout.head.bottom, client.right, client.bottom);
  // Everything below derives from rows as this hook leaves it, so the call must come before the
  // line count, scroll bar and columns. Painting passes its own DC; other callers get a temporary
  // one.
  if (dc) {
    OnGetListRectPos(dc, layout.rows);
  } else {
    CClientDC clientDC(this);
    OnGetListRectPos(&clientDC, layout.rows);
  }
  // Only whole lines count. With 105 pixels and a line height of 20 this gives 5, though LineRect
  // still yields a clipped sixth line of 5 pixels.
  layout.visibleLines = std::max(0, layout.rows.Height() / layout.lineHeight);
  layout.lines = layout.rows;
  // The scroll bar takes its width from lines, while rows keeps the full width. When all lines
  // fit, scrollBar keeps its initial value, which the click and paint code test as empty.
  if (m_nCount > layout.visibleLines && !layout.rows.IsRectEmpty()) {
    const int width =
        std::clamp<int>(m_scrollColors.value[ZylFC_ZylSCROLLCOLORSET::kWidth], kMinScrollWidth, kMaxScrollWidth);
    layout.scrollBar = CRect(layout.rows.right - width, layout.rows.top, layout.rows.right, layout.rows.bottom);
    layout.lines.right = layout.scrollBar.left;
  }
  // Columns start after the row number strip. The vectors are indexed by display position, whereas
  // ShownHeads yields indexes into m_heads, so the two numberings must not be mixed.
  int left = layout.rows.left + m_nItemOrderWidth;
  for (const int head : ShownHeads()) {
    const int width = std::clamp(m_heads[static_cast<std::size_t>(head)].nWidth, 0, kZylListMaxColumnWidth);
    layout.columnLefts.push_back(left);
    layout.columnWidths.push_back(width);
    left += width;
  }
  return layout;
}

CRect CZylSelectList::Layout::LineRect(int line, int topLine) const {
  const int top = lines.top + (line - topLine) * lineHeight;
  if (line < topLine || top >= lines.bottom) return CRect();
  return CRect(lines.left, top, lines.right, std::min<int>(top + lineHeight, lines.bottom));
}

// col must be a valid display position, as it is not checked. A column starting beyond the line's
// right edge gets right less than left, which IsRectEmpty reports as empty, so the painting loops
// skip it.
CRect CZylSelectList::Layout::CellRect(int col, const CRect& line) const {
  const int left = columnLefts[static_cast<std::size_t>(col)];
  return CRect(left, line.top, std::min<int>(left + columnWidths[static_cast<std::size_t>(col)], line.right),
               line.bottom);
}

// Each column includes its left edge but not its right, so neighbours never both match and a
// column of width 0 is never hit. The row number strip and the space after the last column give
// -1.
int CZylSelectList::Layout::ColumnAt(int x) const {
  for (std::size_t col = 0; col < columnLefts.size(); ++col) {
    if (x >= columnLefts[col] && x < columnLefts[col] + columnWidths[col]) return static_cast<int>(col);
  }
  return -1;
}

int CZylSelectList::GetHeadHeight() { return m_fonts.font[ZylLISTSET_FONT::kHeader].nHeight + kHeaderPadding; }

int CZylSelectList::GetLineHeight() {
  const int font = std::max(m_fonts.font[ZylLISTSET_FONT::kText].nHeight, m_fonts.font[ZylLISTSET_FONT::kNumber].nHeight);
  // The lower limit holds even for small fonts or negative spacing, and keeps the divisions by
  // line height in ComputeLayout and LineAt away from zero.
  return std::max(font + m_options.nLineSpacing, kMinLineHeight);
}

CRect CZylSelectList::GetHeadRect() { return ComputeLayout().head; }

CRect CZylSelectList::GetListRect() { return ComputeLayout().rows; }

int CZylSelectList::VisibleLineCount() { return ComputeLayout().visibleLines; }

CRect CZylSelectList::GetLineRect(int line) {
  return line < m_nCount ? ComputeLayout().LineRect(line, m_nTopLine) : CRect();
}

int CZylSelectList::DisplayColumnAt(int x) { return ComputeLayout().ColumnAt(x); }

int CZylSelectList::HeadColumnAt(CPoint point) {
  const Layout layout = ComputeLayout();
  return layout.head.PtInRect(point) ? layout.ColumnAt(point.x) : -1;
}

int CZylSelectList::LineAt(CPoint point) {
  const Layout layout = ComputeLayout();
  if (!layout.lines.PtInRect(point)) return -1;
  const int line = m_nTopLine + (point.y - layout.lines.top) / layout.lineHeight;
  return line < m_nCount ? line : -1;
}

bool CZylSelectList::ScrollBarClick(CPoint point) {
  const Layout layout = ComputeLayout();
  const CRect& bar = layout.scrollBar;
  // With no scroll bar the rectangle is empty and contains no point, so the click is reported as
  // not handled.
  if (!bar.PtInRect(point)) return false;
  const int arrow = bar.Width();
  // A page step keeps one line of the previous view visible, and moves by at least one line even
  // in a very low list.
  const int page = std::max(1, layout.visibleLines - 1);
  if (point.y < bar.top + arrow) SetTopLine(m_nTopLine - 1);
  else if (point.y >= bar.bottom - arrow) SetTopLine(m_nTopLine + 1);
  else if (point.y < bar.CenterPoint().y) SetTopLine(m_nTopLine - page);
  else SetTopLine(m_nTopLine + page);
  return true;
}

// Measures the title and the text of every line, not just the visible ones, so the cost grows with
// the line count. Returns the width it set, or -1 when there is no such column.
int CZylSelectList::OnSetListColWidthToMaxItemWidth(int col) {
  const ZylLISTCTRL_HEAD* head = DisplayHead(col);
  if (head == nullptr) return -1;
  int width = kCheckColumnFit;
  if (head->nKind != kZylColCheck) {
    width = win::MeasureText(head->szTitle, -m_fonts.font[ZylLISTSET_FONT::kHeader].nHeight).cx;
    const int cellFont = m_fonts.font[IsNumberFontKind(head->nKind) ? ZylLISTSET_FONT::kNumber : ZylLISTSET_FONT::kText].nHeight;
    for (int line = 0; line < m_nCount; ++line)
      width = std::max<int>(width, win::MeasureText(GetCellText(col, line), -cellFont).cx);
    // Adds 18 pixels: the 3-pixel inset on both sides, which painting takes off again, and 12 for
    // the sort mark.
    width += 2 * kTextInset + kSortMarkSize * 3;
  }
  OnSetListHeadColumeWidth(col, width);
  return width;
}

// ---- Painting ------------------------------------------------------------------------------------------------

void CZylSelectList::MakeFonts() {
  for (int role = 0; role < 4; ++role) {
    const ZylLISTFONT_ITEM& item = m_fonts.font[role];
    // The extra zero byte ends the name even when it fills szFace completely.
    char face[sizeof(item.szFace) + 1] = {};
    std::memcpy(face, item.szFace, sizeof(item.szFace));
    // Releases the previous font so that the same object can be created again when MakeFonts runs
    // more than once.
    m_fontObjects[role].DeleteObject();
    // A negative height asks GDI for the character height rather than the cell height; the column
    // fitting passes the same negated value when it measures.
    m_fontObjects[role].CreateFont(-item.nHeight, 0, 0, 0, item.bBold ? FW_BOLD : FW_NORMAL, item.bItalic, 0, 0,
                                   GB2312_CHARSET, 0, 0, 0, 0, face);
  }
}

CFont* CZylSelectList::RoleFont(int role) {
  // Fonts are built on first use, all four roles together. Later changes to m_fonts do not show in
  // a font object that already has a handle until MakeFonts runs again. The returned pointer
  // refers to a member, so callers must not delete it.
  if (!m_fontObjects[role].GetSafeHandle()) MakeFonts();
  return &m_fontObjects[role];
}

// Reports the background as erased because PaintList fills the whole client area itself; erasing
// here as well would cause flicker.
BOOL CZylSelectList::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylSelectList::OnPaint() {
  CPaintDC dc(this);
  PaintList(dc);
}

void CZylSelectList::PaintList(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_colors.clr[Colors::kBackground]);
  dc.SetBkMode(TRANSPARENT);
  // One layout, computed with the painting DC, serves the header, lines and scroll bar, so they
  // agree within a single paint.
  const Layout layout = ComputeLayout(&dc);
  if (!m_strTitle.IsEmpty()) PaintTitle(dc, layout.title);
  PaintHeader(dc, layout);
  const int cursorLine = GetCursorLine();
  for (int line = m_nTopLine; line < m_nCount; ++line) {
    const CRect rect = layout.LineRect(line, m_nTopLine);
    // The first empty rectangle means the bottom of the area is reached, so the work depends on
    // the lines shown and not on m_nCount.
    if (rect.IsRectEmpty()) break;
    const int flags = (line == cursorLine ? kZylListCellCursor : 0) | (IsLineSelected(line) ? kZylListCellSelected : 0);
    PaintLine(dc, layout, line, flags, rect);
  }
  PaintScrollBar(dc, layout);
  // Runs last, so nothing painted here covers what it may draw.
  OnUpdateNoListRect(&dc);
}

void CZylSelectList::PaintTitle(CDC& dc, const CRect& rect) {
  CFont* old = dc.SelectObject(RoleFont(ZylLISTSET_FONT::kTitle));
  dc.SetTextColor(m_colors.clr[Colors::kTitleText]);
  CRect text = rect;
  text.DeflateRect(kTextInset, 0);
  dc.DrawText(m_strTitle.GetString(), m_strTitle.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc.SelectObject(old);
}

void CZylSelectList::PaintHeader(CDC& dc, const Layout& layout) {
  const CRect& rect = layout.head;
  FillGradient(dc, rect, m_colors.clr[Colors::kHeaderTop], m_colors.clr[Colors::kHeaderBottom]);
  CFont* old = dc.SelectObject(RoleFont(ZylLISTSET_FONT::kHeader));
  dc.SetTextColor(m_colors.clr[Colors::kHeaderText]);
  const COLORREF line = m_colors.clr[Colors::kHeaderLine];
  if (m_nItemOrderWidth > 0) {
    const int right = layout.rows.left + m_nItemOrderWidth;
    DrawLine(dc, right - 1, rect.top, right - 1, rect.bottom, line);
  }
  for (int col = 0; col < static_cast<int>(layout.columnLefts.size()); ++col) {
    char title[kZylListHeadTextSize] = {};
    int width = 0;
    int kind = 0;
    int sortMark = 0;
    // A negative answer leaves the column's header without title and separator, but its place in
    // the layout stays.
    if (OnGetListHeadColumeInfo(col, title, &width, &kind, &sortMark) < 0) continue;
    // Guarantees an end for strlen below even if the callback filled the whole buffer.
    title[sizeof(title) - 1] = '\0';
    const CRect cell = layout.CellRect(col, rect);
    if (cell.IsRectEmpty()) continue;
    CRect text = cell;
    text.DeflateRect(kTextInset, 0);
    dc.DrawText(title, static_cast<int>(std::strlen(title)), &text,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (sortMark != 0) {
      const int x = cell.right - kTextInset - kSortMarkSize;
      const int y = cell.CenterPoint().y;
      // The tip is moved by 2 pixels so that the four rows sit around the middle: a positive mark
      // points up and covers y - 2 to y + 1, a negative one points down and covers y + 2 to y - 1.
      DrawTriangle(dc, x, sortMark > 0 ? y - kSortMarkSize / 2 : y + kSortMarkSize / 2, sortMark > 0,
                   m_colors.clr[Colors::kSortMark]);
    }
    DrawLine(dc, cell.right - 1, cell.top, cell.right - 1, cell.bottom, line);
  }
  DrawLine(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, line);
  dc.SelectObject(old);
}

void CZylSelectList::PaintLine(CDC& dc, const Layout& layout, int line, int flags, const CRect& rect) {
  if (m_nItemOrderWidth > 0) {
    COLORREF text = 0;
    COLORREF background = 0;
    // Column -1 stands for the row number strip. Only the two colours are requested; the number
    // itself is made below from the zero-based line plus one.
    OnGetListItemInfo(-1, line, flags, nullptr, &text, &background, nullptr, nullptr, nullptr);
    const CRect cell(rect.left, rect.top, std::min<int>(rect.left + m_nItemOrderWidth, rect.right), rect.bottom);
    dc.FillSolidRect(&cell, background);
    CRect textRect = cell;
    dc.SetTextColor(text);
    CFont* old = dc.SelectObject(RoleFont(ZylLISTSET_FONT::kNumber));
    dc.DrawText(std::to_string(line + 1), &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    dc.SelectObject(old);
  }
  const COLORREF grid = m_colors.clr[Colors::kGridLine];
  for (int col = 0; col < static_cast<int>(layout.columnLefts.size()); ++col) {
    const CRect cell = layout.CellRect(col, rect);
    if (cell.IsRectEmpty()) continue;
    PaintCell(dc, col, line, flags, cell);
    // The grid line follows the cell because PaintCell fills the cell to its right edge and would
    // cover it.
    if (m_options.bGridLines) DrawLine(dc, cell.right - 1, cell.top, cell.right - 1, cell.bottom, grid);
  }
  if (m_options.bGridLines) DrawLine(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, grid);
  // The cursor frame comes after cells and grid lines so that it stays unbroken around the line.
  if (flags & kZylListCellCursor) {
    const COLORREF frame = m_colors.clr[Colors::kCursorFrame];
    dc.Draw3dRect(&rect, frame, frame);
  }
}

void CZylSelectList::PaintCell(CDC& dc, int col, int line, int flags, const CRect& cell) {
  const CellInfo info = QueryCell(col, line, flags);
  FillGradient(dc, cell, info.background1, info.background2);
  // An owner-drawn cell already has its background at this point. Check box, progress bar, icon
  // and highlight frame are all skipped for it.
  if (info.answer == kZylListCellOwnerDrawn) {
    OnDrawOwnerItem(&dc, cell, col, line, flags, info.text, info.textColor);
    return;
  }
  const ZylLISTCTRL_HEAD& head = *DisplayHead(col);
  // The displayed line is first mapped to its record in the data buffer; the two numbers need not
  // be the same.
  const BYTE* record = GetItemData(GetDataBufferRecord(line));
  if (head.nKind == kZylColCheck) {
    if (m_bCheckEnabled) PaintCheckBox(dc, cell, GetCheck(line) != FALSE);
    return;
  }
  // The whole float must lie inside the record: with a row size of 40, offsets 0 to 36 pass. A
  // column outside that range is drawn as ordinary text instead.
  if (head.nKind == kZylColProgress && head.nOffset >= 0 && head.nOffset <= m_nRowSize - static_cast<int>(sizeof(float))) {
    float percent = 0;
    // Copying the bytes avoids reading a float through a pointer that may not be aligned, since
    // the offset can be any number within the record.
    std::memcpy(&percent, record + head.nOffset, sizeof(percent));
    PaintProgress(dc, cell, percent, info.text);
    return;
  }
  CRect textRect = cell;
  textRect.DeflateRect(kTextInset, 0);
  // Must precede the text, because it moves textRect's left edge past the icon.
  PaintCellIcon(dc, info, cell, textRect);
  DrawCellText(dc, textRect, head.nKind, info.text, info.textColor);
  if (info.drawFlags & kZylListCellHighlight) {
    const COLORREF frame = m_colors.clr[Colors::kCursorFrame];
    CRect inner(cell);
    // One pixel inside the cell, the highlight frame stays clear of the grid line that PaintLine
    // draws on the cell's last pixel column.
    inner.DeflateRect(1, 1);
    dc.Draw3dRect(&inner, frame, frame);
  }
}

void CZylSelectList::PaintCellIcon(CDC& dc, const CellInfo& info, const CRect& cell, CRect& textRect) {
  const int top = cell.CenterPoint().y - kIconSize / 2;
  const auto found = m_icons.find(info.icon);
  // An icon found in m_icons wins over the built-in rise and fall triangles if it uses the same
  // number.
  if (info.icon != 0 && found != m_icons.end()) {
    ::DrawIconEx(dc.GetSafeHdc(), textRect.left, top, found->second, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  } else if (info.icon == kZylListIconRising || info.icon == kZylListIconFalling) {
    // A triangle, one row of pixels at a time: its point up for a rise, down for a fall.
    const int rows = kIconSize / 2;
    const int base = top + (kIconSize - rows) / 2;
    for (int row = 0; row < rows; ++row) {
      // half runs from 0 to 7 for a rise and back for a fall, so the rows are 2 to 16 pixels wide.
      const int half = info.icon == kZylListIconRising ? row : rows - 1 - row;
      dc.FillSolidRect(textRect.left + kIconSize / 2 - half - 1, base + row, 2 * half + 2, 1, info.iconColor);
    }
  } else if (info.icon != kZylListIconLevel) {
    return;
  }
  textRect.left += kIconSize + kTextInset;
}

// Draws just the text, in the column's usual font and alignment, on the background PaintCell has
// filled. A column without a head is treated as text.
void CZylSelectList::OnDrawOwnerItem(CDC* pDC, const RECT& cell, int col, int, int, LPCSTR text, COLORREF textColor) {
  if (pDC == nullptr) return;
  const ZylLISTCTRL_HEAD* head = DisplayHead(col);
  CRect rect(cell);
  rect.DeflateRect(kTextInset, 0);
  DrawCellText(*pDC, rect, head ? head->nKind : kZylColText, text, textColor);
}

void CZylSelectList::DrawCellText(CDC& dc, const CRect& rect, int kind, LPCSTR text, COLORREF color) {
  if (text == nullptr || *text == '\0') return;
  CFont* old = dc.SelectObject(RoleFont(IsNumberFontKind(kind) ? ZylLISTSET_FONT::kNumber : ZylLISTSET_FONT::kText));
  dc.SetTextColor(color);
  // Set again here because OnDrawOwnerItem can be given a DC that PaintList has not prepared.
  dc.SetBkMode(TRANSPARENT);
  CRect bounds(rect);
  dc.DrawText(text, static_cast<int>(std::strlen(text)), &bounds,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentOf(kind));
  dc.SelectObject(old);
}

void CZylSelectList::PaintProgress(CDC& dc, const CRect& cell, float percent, LPCSTR text) {
  CRect box = cell;
  box.DeflateRect(kProgressInset, kProgressInset);
  // The inset takes 4 pixels in each direction, so a cell of 4 pixels or less in width or height
  // has no room for a bar.
  if (box.IsRectEmpty()) return;
  dc.FillSolidRect(&box, m_colors.clr[Colors::kProgressBackground]);
  // NaN needs its own test, since clamp's comparisons would let it through and converting it to
  // int is undefined. Infinities end at 0 or 100.
  const float done = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);  // a record may hold any bits
  // A box 80 pixels wide at 37.5 percent gets a bar of 30 pixels; the fraction is dropped.
  const int barWidth = static_cast<int>(static_cast<float>(box.Width()) * done / 100.0f);
  if (barWidth > 0) dc.FillSolidRect(box.left, box.top, barWidth, box.Height(), m_colors.clr[Colors::kProgressBar]);
  const COLORREF frame = m_colors.clr[Colors::kProgressFrame];
  dc.Draw3dRect(&box, frame, frame);
  CFont* old = dc.SelectObject(RoleFont(ZylLISTSET_FONT::kNumber));
  // The centred text takes the empty part's colour once the bar reaches under it, so it stays readable.
  const bool textOverBar = barWidth * 2 >= box.Width();
  dc.SetTextColor(m_colors.clr[textOverBar ? Colors::kProgressBackground : Colors::kProgressText]);
  dc.DrawText(text, static_cast<int>(std::strlen(text)), &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  dc.SelectObject(old);
}

void CZylSelectList::PaintCheckBox(CDC& dc, const CRect& cell, bool checked) {
  const CPoint center = cell.CenterPoint();
  // The half size rounds down to 5, and the extra 1 on the right and bottom makes the box 11
  // pixels each way, with the centre pixel in the middle.
  const CRect box(center.x - kCheckBoxSize / 2, center.y - kCheckBoxSize / 2, center.x + kCheckBoxSize / 2 + 1,
                  center.y + kCheckBoxSize / 2 + 1);
  const COLORREF mark = m_colors.clr[Colors::kCheckMark];
  dc.FillSolidRect(&box, m_colors.clr[Colors::kStripEven]);
  dc.Draw3dRect(&box, mark, mark);
  if (!checked) return;
  // A tick: down from the left third to the bottom, then up to the right.
  for (int thick = 0; thick < 2; ++thick) {
    DrawLine(dc, box.left + 2, center.y - 1 + thick, center.x - 1, box.bottom - 4 + thick, mark);
    // Starts at the point where the first stroke stopped, which LineTo left undrawn, so the two
    // strokes join. The second pass, one pixel lower, thickens the tick.
    DrawLine(dc, center.x - 1, box.bottom - 4 + thick, box.right - 2, box.top + 2 + thick, mark);
  }
}

void CZylSelectList::PaintScrollBar(CDC& dc, const Layout& layout) {
  const CRect& bar = layout.scrollBar;
  if (bar.IsRectEmpty()) return;
  using Set = ZylFC_ZylSCROLLCOLORSET;
  dc.FillSolidRect(&bar, ScrollColor(m_scrollColors, Set::kTrack));
  // The arrow buttons are squares as wide as the bar. ScrollBarClick uses the same measure, so
  // both must change together.
  const int arrow = bar.Width();
  const COLORREF frame = ScrollColor(m_scrollColors, Set::kFrame);
  const CRect up(bar.left, bar.top, bar.right, bar.top + arrow);
  const CRect down(bar.left, bar.bottom - arrow, bar.right, bar.bottom);
  for (const CRect& button : {up, down}) dc.Draw3dRect(&button, frame, frame);
  const COLORREF arrowColor = ScrollColor(m_scrollColors, Set::kArrow);
  DrawTriangle(dc, up.CenterPoint().x, up.CenterPoint().y - kSortMarkSize / 2, true, arrowColor);
  DrawTriangle(dc, down.CenterPoint().x, down.CenterPoint().y + kSortMarkSize / 2, false, arrowColor);

  const int track = bar.Height() - 2 * arrow;
  // visibleLines is 0 when the row area is lower than one line; counting it as 1 matches the
  // smallest step of the list.
  const int visible = std::max(1, layout.visibleLines);
  // Besides leaving out a thumb that has no room to move, this keeps the divisor m_nCount -
  // visible below above zero.
  if (track <= kMinThumb || m_nCount <= visible) return;
  const int thumbHeight = std::max(kMinThumb, track * visible / m_nCount);
  const int thumbTop = bar.top + arrow + (track - thumbHeight) * m_nTopLine / (m_nCount - visible);
  const CRect thumb(bar.left + 1, thumbTop, bar.right - 1, thumbTop + thumbHeight);
  dc.FillSolidRect(&thumb, ScrollColor(m_scrollColors, Set::kThumb));
  dc.Draw3dRect(&thumb, frame, frame);
}
