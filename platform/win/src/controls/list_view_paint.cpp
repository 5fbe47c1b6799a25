// The list view's rows on the screen: their layout, hit tests, painting, and the mouse and keys.
#include <algorithm>
#include <utility>

#include "list_view.h"

namespace win::views {
namespace {

UINT Justification(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return DT_RIGHT;
    case LVCFMT_CENTER:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

int ImageWidth(HIMAGELIST images) {
  int width = 0;
  int height = 0;
  ImageList_GetIconSize(images, &width, &height);
  return width;
}

// ColumnSpan fills in only left and right, so top and bottom must come from the row.
RECT Cell(const RECT& span, const RECT& row) { return RECT{span.left, row.top, span.right, row.bottom}; }

// The rectangle a part code asks for among the bounds of an item or a sub-item, its image and its label.
BOOL AnswerPart(RECT* rect, const RECT& bounds, const RECT& icon, const RECT& label) {
  // The part code arrives in rect->left and the answer overwrites it; an unknown code leaves the
  // rectangle as it was.
  switch (rect->left) {
    case LVIR_BOUNDS:
      *rect = bounds;
      return TRUE;
    case LVIR_ICON:
      *rect = icon;
      return TRUE;
    case LVIR_LABEL:
      *rect = label;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// One height serves every row. It must stay above zero, because CountPerPage and HitTest divide by
// it and PaintGrid steps by it.
int ListView::RowHeight() const { return std::max(m_look.RowHeight(m_smallImages), m_look.RowHeight(m_stateImages)); }

int ListView::HeaderHeight() const {
  return IsReport() && !(Style() & LVS_NOCOLUMNHEADER) ? m_look.TextHeight() + 8 : 0;
}

// Only whole rows count: a client 200 high with a header of 24 and rows of 17 gives 176 / 17 = 10.
// The max covers a client shorter than its header.
int ListView::CountPerPage() const { return std::max<int>(Client().bottom - HeaderHeight(), 0) / RowHeight(); }

// m_top may lie past the end, so each read clamps it: with 20 rows, 8 to a page and m_top at 15,
// the answer is 12. The inner max keeps the upper bound from falling below 0 for a short list, as
// std::clamp requires.
int ListView::TopIndex() const { return std::clamp(m_top, 0, std::max(Count() - CountPerPage(), 0)); }

int ListView::ShownColumns() const { return IsReport() ? static_cast<int>(m_columns.size()) : 1; }

// Widths of 100 and 60 put column 1 at 100 to 160, and a column number equal to the count gives an
// empty span at 160. Outside the report view the one column fills the client's width.
RECT ListView::ColumnSpan(int column) const {
  if (!IsReport()) return RECT{0, 0, Client().right, 0};
  int left = 0;
  for (int before = 0; before < column; ++before) left += m_columns[static_cast<std::size_t>(before)].width;
  const int width = column < static_cast<int>(m_columns.size()) ? m_columns[static_cast<std::size_t>(column)].width : 0;
  return RECT{left, 0, left + width, 0};
}

// Right edges are exclusive: with widths of 100 and 60, x = 100 is column 1. Right of the last
// column the answer equals ShownColumns(), so callers must test it before using it as an index.
int ListView::ColumnAt(int x) const {
  int column = 0;
  while (column < ShownColumns() && x >= ColumnSpan(column).right) ++column;
  return column;
}

// Works for rows out of view too. With a header of 24, rows of 17 and row 3 on top, row 5 spans 24
// + 2 * 17 = 58 to 75.
RECT ListView::RowBounds(int index) const {
  const int height = RowHeight();
  const int top = HeaderHeight() + (index - TopIndex()) * height;
  return RECT{0, top, ColumnSpan(ShownColumns() - 1).right, top + height};
}

// HitTest, GetItemRect, PaintRow and Locate take column 0's boxes from here, so a changed layout
// moves the drawing and the hit areas together.
ItemBoxes ListView::BoxesOf(int index) const {
  const RECT bounds = RowBounds(index);
  const RECT column = ColumnSpan(0);
  return LayOutBoxes(column.left, bounds.top, bounds.bottom, ImageWidth(m_stateImages), ImageWidth(m_smallImages),
                     column.right);
}

// Outside the client the flags can combine, as left and above. There, and wherever the answer is
// LVHT_NOWHERE, iItem stays -1.
LVHITTESTINFO ListView::HitTest(POINT point, bool subItems) const {
  LVHITTESTINFO hit{point, 0, -1, 0};
  const RECT client = Client();
  if (point.x < client.left) hit.flags |= LVHT_TOLEFT;
  if (point.x >= client.right) hit.flags |= LVHT_TORIGHT;
  if (point.y < client.top) hit.flags |= LVHT_ABOVE;
  if (point.y >= client.bottom) hit.flags |= LVHT_BELOW;
  if (hit.flags) return hit;
  hit.flags = LVHT_NOWHERE;
  // The header needs its own test because division truncates toward zero: y = 10 within a header
  // of 24 gives -14 / 17 = 0, which would name the top row.
  const int index = point.y < HeaderHeight() ? -1 : TopIndex() + (point.y - HeaderHeight()) / RowHeight();
  const int column = ColumnAt(point.x);
  if (!IsItem(index) || column >= ShownColumns()) return hit;
  if (column > 0) {
    // Without full-row selection only column 0 belongs to the item, for LVM_HITTEST.
    if (!subItems && !(m_extendedStyle & LVS_EX_FULLROWSELECT)) return hit;
    hit.flags = LVHT_ONITEMLABEL;
  } else {
    switch (PartAt(BoxesOf(index), point.x)) {
      case ItemPart::StateIcon:
        hit.flags = LVHT_ONITEMSTATEICON;
        break;
      case ItemPart::Icon:
        hit.flags = LVHT_ONITEMICON;
        break;
      case ItemPart::Label:
        hit.flags = LVHT_ONITEMLABEL;
        break;
      default:
        return hit;
    }
  }
  hit.iItem = index;
  // With full-row selection a plain hit test reaches the other columns too, but still reports
  // sub-item 0.
  hit.iSubItem = subItems ? column : 0;
  return hit;
}

BOOL ListView::GetItemRect(int index, RECT* rect) const {
  if (!rect || !IsItem(index)) return FALSE;
  const ItemBoxes boxes = BoxesOf(index);
  // AnswerPart refuses this code, so it is answered first. Without full-row selection the area
  // runs from icon to label and leaves out the state image.
  if (rect->left == LVIR_SELECTBOUNDS) {
    const RECT iconAndLabel{boxes.icon.left, boxes.icon.top, boxes.label.right, boxes.label.bottom};
    *rect = (m_extendedStyle & LVS_EX_FULLROWSELECT) ? RowBounds(index) : iconAndLabel;
    return TRUE;
  }
  return AnswerPart(rect, RowBounds(index), boxes.icon, boxes.label);
}

// The sub-item comes in rect->top and the part in rect->left; sub-item 0 answers for the whole item.
BOOL ListView::GetSubItemRect(int index, RECT* rect) const {
  if (!rect || !IsItem(index) || rect->top < 0 || rect->top >= std::max(ShownColumns(), 1)) return FALSE;
  const int subItem = rect->top;
  if (subItem == 0) return GetItemRect(index, rect);
  const RECT cell = Cell(ColumnSpan(subItem), RowBounds(index));
  // Without LVS_EX_SUBITEMIMAGES the icon part is empty and the label takes the whole cell. With
  // 16-pixel images a cell at 100 to 160 splits at 116.
  const int iconRight = cell.left + ((m_extendedStyle & LVS_EX_SUBITEMIMAGES) ? ImageWidth(m_smallImages) : 0);
  return AnswerPart(rect, cell, RECT{cell.left, cell.top, iconRight, cell.bottom},
                    RECT{iconRight, cell.top, cell.right, cell.bottom});
}

// Scrolls as little as possible. With row 3 on top and 8 rows to a page, row 12 moves the top to
// 12 - 8 + 1 = 5.
BOOL ListView::EnsureVisible(int index) {
  if (!IsItem(index)) return FALSE;
  const int page = std::max(CountPerPage(), 1);
  const int top = TopIndex();
  if (index < top) m_top = index;
  if (index >= top + page) m_top = index - page + 1;
  return TRUE;
}

// A drop target looks focused whether or not it is selected. A selected row loses its highlight
// with the focus unless LVS_SHOWSELALWAYS is set.
Highlight ListView::HighlightOf(const ListRow& row) const {
  if (row.state & LVIS_DROPHILITED) return Highlight::Focused;
  if (!(row.state & LVIS_SELECTED)) return Highlight::None;
  if (GetFocus() == Hwnd()) return Highlight::Focused;
  return (Style() & LVS_SHOWSELALWAYS) ? Highlight::Unfocused : Highlight::None;
}

// The grid goes last because a row's highlight would cover its lines. The loop ends at the first
// row that starts below the client, so a row cut off at the bottom is still drawn.
void ListView::Paint(HDC dc, const RECT& client) {
  FillBox(dc, client, m_look.Background());
  if (HeaderHeight() > 0) PaintHeader(dc, client);
  for (int index = TopIndex(); index < Count() && RowBounds(index).top < client.bottom; ++index) PaintRow(dc, index);
  if (IsReport() && (m_extendedStyle & LVS_EX_GRIDLINES)) PaintGrid(dc, client);
}

void ListView::PaintHeader(HDC dc, const RECT& client) {
  const LONG height = HeaderHeight();
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  FillBox(dc, RECT{0, 0, client.right, height}, GetSysColor(COLOR_BTNFACE));
  for (int column = 0; column < ShownColumns(); ++column) {
    const RECT span = ColumnSpan(column);
    const ListColumn& shown = m_columns[static_cast<std::size_t>(column)];
    PaintText(dc, m_look, RECT{span.left, 0, span.right, height}, shown.text, false, Highlight::None,
              Justification(shown.format));
    DrawLine(dc, {span.right - 1, 0}, {span.right - 1, height}, shadow);
  }
  DrawLine(dc, {0, height - 1}, {client.right, height - 1}, shadow);
}

void ListView::PaintRow(HDC dc, int index) {
  const ListRow& row = m_rows[static_cast<std::size_t>(index)];
  const Highlight highlight = HighlightOf(row);
  const bool fullRow = IsReport() && (m_extendedStyle & LVS_EX_FULLROWSELECT);
  const RECT bounds = RowBounds(index);
  if (fullRow) FillHighlight(dc, bounds, highlight);
  ItemFace face;
  face.text = Text(index);
  face.images = m_smallImages;
  face.image = row.image;
  // Both image numbers are packed into the state bits: 0x2100 gives overlay 1 here and state image
  // 2 below.
  face.overlay = (row.state & LVIS_OVERLAYMASK) >> 8;
  face.states = m_stateImages;
  face.stateImage = (row.state & LVIS_STATEIMAGEMASK) >> 12;
  face.highlight = highlight;
  PaintItem(dc, m_look, BoxesOf(index), face);
  for (int column = 1; column < ShownColumns(); ++column) {
    PaintText(dc, m_look, Cell(ColumnSpan(column), bounds), Text(index, column), false,
              fullRow ? highlight : Highlight::None, Justification(m_columns[static_cast<std::size_t>(column)].format));
  }
}

// Lines under every row place and right of every column, down to the bottom of the view.
void ListView::PaintGrid(HDC dc, const RECT& client) {
  const COLORREF grid = GetSysColor(COLOR_BTNFACE);
  const int top = HeaderHeight();
  // Each line takes the last pixel of its row: with a header of 24 and rows of 17 the first lies
  // at 40, the next at 57.
  for (LONG y = top + RowHeight() - 1; y < client.bottom; y += RowHeight())
    DrawLine(dc, {0, y}, {client.right, y}, grid);
  for (int column = 0; column < ShownColumns(); ++column) {
    const LONG x = ColumnSpan(column).right - 1;
    DrawLine(dc, {x, top}, {x, client.bottom}, grid);
  }
}

void ListView::OnPress(PressTracker::Button button, WPARAM keys, POINT point) {
  // A press in the header returns before StartPress and leaves the selection and the pressed item
  // alone.
  if (point.y >= 0 && point.y < HeaderHeight()) {
    const int column = ColumnAt(point.x);
    if (button == PressTracker::Button::Left && column < ShownColumns() && !(Style() & LVS_NOSORTHEADER)) {
      NMLISTVIEW record = ItemRecord(-1);
      record.iSubItem = column;
      NotifyParent(LVN_COLUMNCLICK, record.hdr);
    }
    return;
  }
  const LVHITTESTINFO hit = HitTest(point, false);
  StartPress(button, point);
  // Kept for OnClick, which reports the keys held at the press.
  m_pressKeys = keys;
  m_collapseOnRelease = false;
  m_pressedItem = -1;
  // A press on a check box leaves m_pressedItem at -1, so it neither changes the selection nor
  // begins a drag.
  if (button == PressTracker::Button::Left && hit.flags == LVHT_ONITEMSTATEICON && HasCheckBoxes()) {
    ToggleCheck(hit.iItem);
  } else {
    SelectByPress(button, keys, hit.iItem);
    m_pressedItem = hit.iItem;
  }
}

void ListView::SelectByPress(PressTracker::Button button, WPARAM keys, int index) {
  const bool left = button == PressTracker::Button::Left;
  const bool multiple = !(Style() & LVS_SINGLESEL);
  if (!IsItem(index)) {
    if (!(keys & (MK_CONTROL | MK_SHIFT))) ClearStateElsewhere(-1, LVIS_SELECTED);
    return;
  }
  const bool selected = m_rows[static_cast<std::size_t>(index)].state & LVIS_SELECTED;
  if (left && multiple && (keys & MK_CONTROL)) {
    // The mask names both bits, so a selected item loses its selection but still takes the focus.
    // Moving the mark makes this item the start of the next Shift range.
    ChangeState(index, selected ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_selectionMark = index;
  } else if (left && multiple && (keys & MK_SHIFT) && IsItem(m_selectionMark)) {
    // The mark stays where it is, so repeated Shift presses extend from the same row.
    SelectRange(m_selectionMark, index);
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (selected && (!left || m_selectedCount > 1)) {
    // The selection stays for a drag or a context menu; a left click narrows it at the release.
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    m_collapseOnRelease = left;
  } else {
    SelectOnly(index);
  }
}

void ListView::SelectOnly(int index) {
  ClearStateElsewhere(index, LVIS_SELECTED);
  ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_selectionMark = index;
}

// Either end may come first: a mark at 7 and a press at 3 select rows 3 to 7 and deselect the
// others. The focus is left to the caller.
void ListView::SelectRange(int from, int to) {
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  for (int index = 0; index < Count(); ++index) {
    const bool inside = index >= low && index <= high;
    ChangeState(index, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
}

void ListView::OnDragStart() {
  // Dropping the pending collapse keeps the whole selection for the drag.
  m_collapseOnRelease = false;
  if (!IsItem(m_pressedItem)) return;
  NMLISTVIEW record = ItemRecord(m_pressedItem);
  record.ptAction = m_press.PressPoint();
  const bool left = m_press.PressedButton() == PressTracker::Button::Left;
  NotifyParent(left ? LVN_BEGINDRAG : LVN_BEGINRDRAG, record.hdr);
}

LRESULT ListView::OnClick(PressTracker::Button button) {
  // The exchange uses the flag up, and the selection narrows before the parent hears of the click,
  // so its handler finds the final state.
  if (std::exchange(m_collapseOnRelease, false) && IsItem(m_pressedItem)) SelectOnly(m_pressedItem);
  const bool left = button == PressTracker::Button::Left;
  return NotifyActivate(left ? NM_CLICK : NM_RCLICK, m_press.PressPoint(), m_pressKeys);
}

void ListView::OnDoubleClick(WPARAM keys, POINT point) {
  const LVHITTESTINFO hit = HitTest(point, false);
  if (hit.flags == LVHT_ONITEMSTATEICON && HasCheckBoxes()) ToggleCheck(hit.iItem);
  NotifyActivate(NM_DBLCLK, point, keys);
  if (hit.iItem >= 0) NotifyActivate(LVN_ITEMACTIVATE, point, keys);
}

LRESULT ListView::NotifyActivate(UINT code, POINT point, WPARAM keys) {
  // Sub-items count here, unlike in OnPress, so a click in column 2 names its item even when
  // full-row selection is off and the press selected nothing.
  const LVHITTESTINFO hit = HitTest(point, true);
  NMITEMACTIVATE record{};
  record.iItem = hit.iItem;
  record.iSubItem = hit.iSubItem;
  record.ptAction = point;
  record.uKeyFlags = ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) | ((keys & MK_SHIFT) ? LVKF_SHIFT : 0);
  return NotifyParent(code, record.hdr);
}

// State image 1 stands for unchecked and 2 for checked; an item with another one becomes checked.
// The index must be valid.
void ListView::ToggleCheck(int index) {
  constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);
  const bool checked = (m_rows[static_cast<std::size_t>(index)].state & LVIS_STATEIMAGEMASK) == kChecked;
  ChangeState(index, checked ? INDEXTOSTATEIMAGEMASK(1) : kChecked, LVIS_STATEIMAGEMASK);
}

void ListView::OnKey(WPARAM key) {
  NMLVKEYDOWN record{};
  record.wVKey = static_cast<WORD>(key);
  NotifyParent(LVN_KEYDOWN, record.hdr);
  // Read after the notification, so changes the parent makes while handling the key count. With no
  // focused row this is -1, and Down then goes to row 0.
  const int focused = NextItem(-1, LVNI_FOCUSED);
  int target = -1;
  switch (key) {
    case VK_UP:
      target = focused > 0 ? focused - 1 : -1;
      break;
    case VK_DOWN:
      target = focused + 1;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = Count() - 1;
      break;
    case VK_SPACE:
      if (HasCheckBoxes() && IsItem(focused)) ToggleCheck(focused);
      return;
    case VK_RETURN:
      NotifyParent(NM_RETURN);
      return;
    default:
      return;
  }
  // Stops Up and Down at the ends of the list, and Home and End in an empty one.
  if (!IsItem(target)) return;
  SelectOnly(target);
  EnsureVisible(target);
}

bool ListView::PerformUserAction(const UiStep& step, std::string* error) {
  return controls::PerformItemStep(Hwnd(), step, controls::kPointedItemSteps,
                                   [this](const UiItem& item) { return Locate(item); }, error);
}

std::optional<controls::ItemSpot> ListView::Locate(const UiItem& item) {
  const std::optional<int> index =
      controls::FindIndexedItem(item, Count(), [this](int row) { return Text(row); });
  if (!index) return std::nullopt;
  // Must come before BoxesOf, whose places depend on the top row.
  EnsureVisible(*index);
  const ItemBoxes boxes = BoxesOf(*index);
  controls::ItemSpot spot{boxes.label, {}, false};
  if (boxes.state.right > boxes.state.left) {
    spot.checkBox = boxes.state;
    spot.checked = (m_rows[static_cast<std::size_t>(*index)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }
  return spot;
}

}  // namespace win::views
