/*
 * Implements the list box control, with optional check boxes, and the CListBox and CCheckListBox
 * wrappers over it. Messages enter at OnMessage and go through Handle, which updates the items,
 * the selection and the top row and asks for a repaint. Painting, hit tests and scrolling share
 * ItemRect, which measures places from m_top, so a scroll must come before a rectangle is read.
 * CListBox reaches the control by messages, while CCheckListBox looks up the control object behind
 * its window handle and calls it directly. The window class must be registered before a list box
 * can be created.
 */
#include "win/listbox.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "classic_control.h"
#include "classic_paint.h"
#include "item_actions.h"
#include "item_list.h"
#include "win/button.h"

namespace win::classic {
namespace {

constexpr int kDefaultColumnWidth = 150;
constexpr int kCheckGap = 4;  // between a row's check box and its text

// Rounds toward minus infinity, where C++ division truncates toward zero: -6 by 10 gives -(15 /
// 10) = -1, and -11 by 10 gives -2. The divisor must be positive. ItemRect needs this for rows
// above the top one.
LRESULT FloorDivide(LRESULT value, LRESULT divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Holds a single selection, kept in m_items, so the messages for multiple selection answer
// kListError. The caret follows the selection and has no field of its own.
class ListBox final : public ClassicControl, public UserActionTarget {
 public:
  using ClassicControl::ClassicControl;

  // Entries are named by index or by their text (without regard to case, as LB_FINDSTRINGEXACT).
  bool PerformUserAction(const UiStep& step, std::string* error) override {
    static constexpr UiStep::Action kTaken[] = {UiStep::Action::Click, UiStep::Action::DoubleClick,
                                                UiStep::Action::Select, UiStep::Action::Check,
                                                UiStep::Action::Uncheck};
    return controls::PerformItemStep(Hwnd(), step, kTaken, [this](const UiItem& item) { return Locate(item); },
                                     error);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Adding text can run out of memory; the exception ends here, so the sender gets an error code
    // and the parent a notification. Other exceptions pass through.
    try {
      return Handle(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
      CommandParent(static_cast<WORD>(LBN_ERRSPACE));
      return kListNoSpace;
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    PaintScope scope(dc, Font());
    FillBox(dc, client, BackgroundBrush(dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW));
    const RECT area = PaintBorder(dc, client, Style(), ExStyle());
    // Read after BackgroundBrush, because the parent may set the text color while it answers
    // WM_CTLCOLORLISTBOX, and before the rows are drawn, which could change it.
    const COLORREF ink = GetTextColor(dc);
    for (LRESULT index = m_top; index < m_items.Count(); ++index) {
      const RECT row = ItemRect(index);
      RECT visible{};
      // Later rows lie only further down or further right, so the first one past the area ends the
      // loop.
      if (row.top >= area.bottom || row.left >= area.right) break;
      if (!IntersectRect(&visible, &row, &area)) continue;
      PaintRow(dc, visible, index, ink);
    }
  }

  // The check list box's calls.
  void ShowChecks() {
    // CheckListOf calls this on each use, so only the first call asks for a repaint.
    if (!m_checks) Invalidate();
    m_checks = true;
  }
  // Keeps the button type alone, because ToggleCheck compares the style for equality.
  void SetCheckStyle(UINT style) { m_checkStyle = style & BS_TYPEMASK; }
  UINT CheckStyle() const { return m_checkStyle; }
  void SetCheck(LRESULT index, int check) {
    if (!m_items.Has(index)) return;
    m_items.At(index).check = check;
    Invalidate();
  }
  int Check(LRESULT index) const { return m_items.Has(index) ? m_items.At(index).check : 0; }

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = IndexOf(wParam);
    switch (message) {
      case WM_CREATE: MeasureFixedRows(); return ClassicControl::OnMessage(message, wParam, lParam);
      case LB_ADDSTRING: return Added(m_items.Add(NewItem(lParam), SortsItems()));
      // The caller's position holds even under LBS_SORT; only LB_ADDSTRING sorts.
      case LB_INSERTSTRING: return Added(m_items.Insert(index, NewItem(lParam)));
      case LB_DELETESTRING: return Delete(index);
      case LB_RESETCONTENT:
        m_items.Clear();
        // The old top row is gone with the items, and painting starts from m_top.
        m_top = 0;
        Invalidate();
        return 0;
      case LB_SETCURSEL: return SetSelection(index);
      case LB_GETCURSEL: return m_items.Selected() >= 0 ? m_items.Selected() : kListError;
      case LB_GETSEL: return m_items.Has(index) ? m_items.Selected() == index : kListError;
      case LB_SETSEL:
      case LB_GETSELCOUNT:
      case LB_GETSELITEMS: return kListError;
      case LB_GETTEXT: return m_items.Has(index) ? CopyItemText(m_items.At(index), lParam) : kListError;
      case LB_GETTEXTLEN: return m_items.Has(index) ? static_cast<LRESULT>(m_items.At(index).text.size()) : kListError;
      case LB_GETCOUNT: return m_items.Count();
      case LB_SELECTSTRING: return SelectFound(Find(index, lParam, false));
      case LB_FINDSTRING: return Find(index, lParam, false);
      case LB_FINDSTRINGEXACT: return Find(index, lParam, true);
      case LB_GETTOPINDEX: return m_top;
      case LB_SETTOPINDEX: return SetTop(index);
      case LB_GETITEMRECT: return CopyItemRect(index, reinterpret_cast<RECT*>(lParam));
      case LB_GETITEMDATA: return m_items.Has(index) ? static_cast<LRESULT>(m_items.At(index).data) : kListError;
      case LB_SETITEMDATA:
        if (!m_items.Has(index)) return kListError;
        m_items.At(index).data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
      case LB_SETITEMHEIGHT: return SetItemHeight(index, LOWORD(static_cast<DWORD_PTR>(lParam)));
      case LB_GETITEMHEIGHT: return GetItemHeight(index);
      case LB_SETCOLUMNWIDTH:
        // At least 1, so that each column of ItemRect lies to the right of the one before.
        m_columnWidth = std::max(1, index);
        Invalidate();
        return 0;
      case LB_SETHORIZONTALEXTENT: m_horizontalExtent = index; return 0;
      case LB_GETHORIZONTALEXTENT: return m_horizontalExtent;
      case LB_GETCARETINDEX: return std::max<LRESULT>(m_items.Selected(), 0);
      case LB_SETCARETINDEX: return m_items.Has(index) ? (EnsureVisible(index), LB_OKAY) : kListError;
      case LB_SETTABSTOPS: return TRUE;
      case LB_INITSTORAGE: return m_items.Count() + index;
      case LB_ITEMFROMPOINT: return ItemFromPoint(PointOf(lParam));
      case WM_LBUTTONDOWN: OnPress(PointOf(lParam)); return 0;
      case WM_MOUSEMOVE:
        // A drag selects silently as it goes; the parent gets one LBN_SELCHANGE at the release.
        if (m_pressing) SelectAt(PointOf(lParam));
        return 0;
      case WM_LBUTTONUP: OnRelease(); return 0;
      // Once the capture is lost the press is over, and a later button release notifies nobody.
      case WM_CAPTURECHANGED: m_pressing = false; return 0;
      case WM_LBUTTONDBLCLK:
        if (Style() & LBS_NOTIFY) CommandParent(LBN_DBLCLK);
        return 0;
      case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
      case WM_CHAR: OnChar(static_cast<char>(wParam)); return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        Invalidate();
        CommandParent(message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  bool OwnerDrawn() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool Variable() const { return (Style() & LBS_OWNERDRAWVARIABLE) != 0; }
  // An owner-drawn list without LBS_HASSTRINGS keeps the caller's value in place of a text.
  // Adding, finding, sorting and typing all depend on this.
  bool HasStrings() const { return !OwnerDrawn() || (Style() & LBS_HASSTRINGS); }
  bool SortsItems() const { return (Style() & LBS_SORT) && HasStrings(); }
  bool MultiColumn() const { return (Style() & LBS_MULTICOLUMN) != 0; }
  bool Notifies() const { return (Style() & LBS_NOTIFY) != 0; }

  // The same lParam is either the item's value or a pointer to its text; a null pointer gives an
  // empty text.
  ListItem NewItem(LPARAM lParam) const {
    ListItem item;
    if (!HasStrings())
      item.data = static_cast<ULONG_PTR>(lParam);
    else if (lParam)
      item.text = reinterpret_cast<LPCSTR>(lParam);
    item.height = DefaultHeight();
    return item;
  }

  LRESULT Added(LRESULT index) {
    if (index < 0) return index;
    // Measured only after the insertion, because WM_MEASUREITEM carries the item's final index. A
    // negative index is an error from the list and is passed on above.
    if (Variable())
      m_items.At(index).height = Measure(static_cast<UINT>(index), m_items.At(index).data, DefaultHeight());
    Invalidate();
    return index;
  }

  LRESULT Delete(LRESULT index) {
    if (!m_items.Has(index)) return kListError;
    m_items.Remove(index);
    // Keeps the top row on an existing item: with 5 items and row 4 on top, deleting one moves the
    // top to 3. An empty list gives 0.
    m_top = std::clamp<LRESULT>(m_top, 0, std::max(0, m_items.Count() - 1));
    Invalidate();
    return m_items.Count();
  }

  LRESULT Find(LRESULT start, LPARAM lParam, bool exact) const {
    if (!HasStrings()) return m_items.FindData(start, static_cast<ULONG_PTR>(lParam));
    return m_items.Find(start, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", exact);
  }

  LRESULT SelectFound(LRESULT found) {
    if (found >= 0) SetSelection(found);
    return found;
  }

  // Sends no notification, so a program that sets the selection does not hear its own change; the
  // mouse and key handlers notify by themselves. An index of -1 clears the selection and answers
  // kListError even though it worked.
  LRESULT SetSelection(LRESULT index) {
    if (index == -1) {
      m_items.Select(-1);
      Invalidate();
      return kListError;
    }
    if (!m_items.Has(index) || (Style() & LBS_NOSEL)) return kListError;
    m_items.Select(index);
    EnsureVisible(index);
    Invalidate();
    return index;
  }

  // Selects the row at a point (a press or a drag); false when no row is there.
  bool SelectAt(POINT point) {
    const auto answer = static_cast<DWORD>(ItemFromPoint(point));
    // The high word is 1 when the point lies in no row, and the low word then holds just the
    // nearest one.
    if (HIWORD(answer) || !m_items.Count()) return false;
    SetSelection(LOWORD(answer));
    return true;
  }

  void OnPress(POINT point) {
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    // The row's rectangle is read after SelectAt, which may have scrolled. The clickable strip
    // ends where PaintRow starts the text, so the gap beside the mark toggles too.
    if (SelectAt(point) && m_checks && point.x < ItemRect(m_items.Selected()).left + kMarkSide + kCheckGap)
      ToggleCheck(m_items.Selected());
    // With the capture, moves and the release arrive even when the pointer leaves the window.
    SetCapture(Hwnd());
    m_pressing = true;
  }

  void OnRelease() {
    if (!m_pressing) return;
    // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this window. The
    // notification below goes out even if the press chose the row already selected.
    m_pressing = false;
    if (GetCapture() == Hwnd()) ReleaseCapture();
    if (Notifies() && m_items.Count()) CommandParent(LBN_SELCHANGE);
  }

  void OnKey(int key) {
    const LRESULT current = m_items.Selected();
    const LRESULT page = std::max<LRESULT>(1, VisibleRows());
    // In a multi-column list the next column is a full column of rows away: with 10 rows, Right
    // goes from row 3 to 13.
    const LRESULT across = MultiColumn() ? page : 1;
    LRESULT target = current;
    switch (key) {
      case VK_UP: target = current - 1; break;
      // With nothing selected current is -1, so Down arrives at row 0.
      case VK_DOWN: target = current + 1; break;
      case VK_LEFT: target = current - across; break;
      case VK_RIGHT: target = current + across; break;
      case VK_PRIOR: target = current - page; break;
      case VK_NEXT: target = current + page; break;
      case VK_HOME: target = 0; break;
      case VK_END: target = m_items.Count() - 1; break;
      case VK_SPACE:
        if (m_checks && m_items.Has(current)) ToggleCheck(current);
        return;
      default: return;
    }
    MoveSelection(std::clamp<LRESULT>(target, 0, m_items.Count() - 1));
  }

  void OnChar(char typed) {
    // The cast matters where char is signed: characters from 0x80 up would be negative and be
    // dropped with the control codes.
    if (!HasStrings() || static_cast<unsigned char>(typed) < 0x20) return;
    const LRESULT found = m_items.Find(m_items.Selected(), std::string(1, typed), false);
    if (found >= 0) MoveSelection(found);
  }

  // Tells the parent only of a real move, so Down on the last row stays silent.
  void MoveSelection(LRESULT target) {
    if (!m_items.Has(target) || target == m_items.Selected()) return;
    SetSelection(target);
    if (Notifies()) CommandParent(LBN_SELCHANGE);
  }

  void ToggleCheck(LRESULT index) {
    int& check = m_items.At(index).check;
    if (m_checkStyle == BS_AUTOCHECKBOX)
      check = check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    else if (m_checkStyle == BS_AUTO3STATE)
      check = (check + 1) % 3;
    else
      return;
    Invalidate();
    CommandParent(static_cast<WORD>(CLBN_CHKCHANGE));
  }

  // Rows.
  int DefaultHeight() const { return std::max(TextHeight() + 2, m_checks ? kMarkSide + 2 : 0); }
  int FixedHeight() const { return m_fixedHeight.value_or(DefaultHeight()); }
  // Each item's own height counts only under LBS_OWNERDRAWVARIABLE; otherwise one height serves
  // all rows.
  int RowHeight(LRESULT index) const { return Variable() ? m_items.At(index).height : FixedHeight(); }

  // The structure goes out with the default height filled in, so a parent that leaves it alone
  // gets that default. The answer is capped at kLargestItemHeight.
  int Measure(UINT item, ULONG_PTR data, int height) const {
    HWND parent = GetParent(Hwnd());
    if (!parent) return height;
    const UINT id = static_cast<UINT>(GetDlgCtrlID(Hwnd()));
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, id, item, 0, static_cast<UINT>(height), data};
    RECT client{};
    GetClientRect(Hwnd(), &client);
    measure.itemWidth = static_cast<UINT>(client.right - client.left);
    SendMessageA(parent, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure));
    return static_cast<int>(std::min<UINT>(measure.itemHeight, kLargestItemHeight));
  }

  void MeasureFixedRows() {
    if (Style() & LBS_OWNERDRAWFIXED) m_fixedHeight = Measure(0, 0, DefaultHeight());
  }

  // Sets one item's height in a variable list and the height of all rows otherwise, where the
  // index is ignored.
  LRESULT SetItemHeight(LRESULT index, int height) {
    if (height <= 0 || height > kLargestItemHeight) return kListError;
    if (Variable()) {
      if (!m_items.Has(index)) return kListError;
      m_items.At(index).height = height;
    } else {
      m_fixedHeight = height;
    }
    Invalidate();
    return LB_OKAY;
  }

  LRESULT GetItemHeight(LRESULT index) const {
    if (!Variable()) return FixedHeight();
    return m_items.Has(index) ? m_items.At(index).height : kListError;
  }

  RECT Area() const {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    return InsideBorder(client, Style(), ExStyle());
  }

  // Never below 1, because ItemRect, SetTop and EnsureVisible divide by it. A variable list is
  // counted by its fixed height too, so there it is only an estimate for paging.
  int VisibleRows() const {
    const RECT area = Area();
    return std::max(1, static_cast<int>(area.bottom - area.top) / std::max(1, FixedHeight()));
  }

  RECT ItemRect(LRESULT index) const {
    const RECT area = Area();
    if (MultiColumn()) {
      const LRESULT rows = VisibleRows();
      // With 10 rows to a column and row 10 on top, index 23 is 13 further on: column 1, row 3.
      // Index 4 gives -6: column -1, row 4, to the left of the area. Plain division would give
      // column 0 and row -6.
      const LRESULT column = FloorDivide(index - m_top, rows);
      const LRESULT row = index - m_top - column * rows;
      const LONG left = area.left + static_cast<LONG>(column * m_columnWidth);
      const LONG top = area.top + static_cast<LONG>(row * FixedHeight());
      return RECT{left, top, left + m_columnWidth, top + FixedHeight()};
    }
    LONG top = area.top;
    // At most one of the two loops runs: rows below the top add their heights, and rows above it
    // take them away.
    for (LRESULT i = m_top; i < index; ++i) top += RowHeight(i);
    for (LRESULT i = index; i < m_top; ++i) top -= RowHeight(i);
    return RECT{area.left, top, area.right, top + RowHeight(index)};
  }

  LRESULT CopyItemRect(LRESULT index, RECT* rect) const {
    if (!m_items.Has(index) || !rect) return kListError;
    *rect = ItemRect(index);
    return LB_OKAY;
  }

  // MAKELONG(the row at the point or the nearest one, 1 when the point lies in no row).
  LRESULT ItemFromPoint(POINT point) const {
    const RECT area = Area();
    LRESULT nearest = m_items.Count() ? m_top : 0;
    for (LRESULT index = m_top; index < m_items.Count(); ++index) {
      const RECT row = ItemRect(index);
      if (row.top >= area.bottom || row.left >= area.right) break;
      // The point must lie in the area as well, since a row can be cut off by its edge.
      if (PtInRect(&row, point) && PtInRect(&area, point)) return MAKELONG(static_cast<WORD>(index), 0);
      // Each row that starts at or before the point replaces the last, so a point below three rows
      // ends with the third. A point above them all keeps m_top.
      if (point.y >= row.top && (!MultiColumn() || point.x >= row.left)) nearest = index;
    }
    return MAKELONG(static_cast<WORD>(nearest), 1);
  }

  LRESULT SetTop(LRESULT index) {
    if (!m_items.Has(index)) return kListError;
    // A multi-column view must start with the first row of a column: with 10 rows, index 23 gives
    // 20.
    m_top = MultiColumn() ? index - index % VisibleRows() : index;
    Invalidate();
    return LB_OKAY;
  }

  std::optional<controls::ItemSpot> Locate(const UiItem& item) {
    const LRESULT index = m_items.Named(item);
    if (index < 0) return std::nullopt;
    // Scrolls first, because ItemRect depends on m_top.
    EnsureVisible(index);
    const RECT row = ItemRect(index);
    controls::ItemSpot spot{row, {}, false};
    if (m_checks) {
      spot.checkBox = RECT{row.left, row.top, row.left + kMarkSide, row.bottom};
      spot.checked = m_items.At(index).check == BST_CHECKED;
    }
    return spot;
  }

  void EnsureVisible(LRESULT index) {
    const RECT area = Area();
    if (index < m_top) m_top = MultiColumn() ? index - index % VisibleRows() : index;
    // In a single column the top moves down a row at a time until the whole row fits: where 10
    // equal rows fit, row 12 ends with row 3 on top. A row taller than the area ends up on top
    // itself.
    while (m_top < index) {
      const RECT row = ItemRect(index);
      if (MultiColumn() ? row.right <= area.right : row.bottom <= area.bottom) break;
      m_top += MultiColumn() ? VisibleRows() : 1;
    }
  }

  void PaintRow(HDC dc, const RECT& row, LRESULT index, COLORREF ink) const {
    const ListItem& item = m_items.At(index);
    const bool selected = index == m_items.Selected();
    // A list with check boxes draws its own rows even under an owner-draw style.
    if (OwnerDrawn() && !m_checks) {
      const UINT state = (selected ? ODS_SELECTED : 0) | (selected && Focused() ? ODS_FOCUS : 0);
      return AskParentToDraw(dc, row, ODT_LISTBOX, static_cast<UINT>(index), state, item.data);
    }
    RECT text = row;
    if (m_checks) {
      // Centers the mark in the row: for a row at 20 to 40 and a mark of 14, (60 - 14) / 2 = 23.
      PaintCheckBox(dc, row.left + 1, (row.top + row.bottom - kMarkSide) / 2, static_cast<UINT>(item.check), Enabled());
      text.left += kMarkSide + kCheckGap;
    }
    PaintTextRow(dc, text, item.text, selected, ink, Enabled());
  }

  ItemList m_items;
  // The first row shown, from which ItemRect counts all places.
  LRESULT m_top = 0;
  std::optional<int> m_fixedHeight;  // none: the font's height + 2
  int m_columnWidth = kDefaultColumnWidth;
  int m_horizontalExtent = 0;
  bool m_pressing = false;
  bool m_checks = false;
  UINT m_checkStyle = BS_AUTOCHECKBOX;
};

// Gives null when the handle belongs to no ListBox. Finding the list also turns its check boxes
// on, so even a getter does so, and a control not made by CCheckListBox::Create gets them at its
// first use.
ListBox* CheckListOf(HWND hwnd) {
  auto* list = dynamic_cast<ListBox*>(ControlOf(hwnd));
  if (list) list->ShowChecks();
  return list;
}

}  // namespace

void RegisterListBoxClass() { RegisterClassic<ListBox>(WC_LISTBOXA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTBOXA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  // LB_GETTEXT carries no buffer size, so the helper is given the length message too.
  win::classic::ReadItemText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex, rString);
}

UINT CListBox::ItemFromPoint(POINT pt, BOOL& bOutside) const {
  const auto answer = static_cast<DWORD>(
      SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
  // The answer packs two values; even when bOutside is set, the index returned names the nearest
  // row.
  bOutside = HIWORD(answer) != 0;
  return LOWORD(answer);
}

// Draws nothing by itself: a derived class that owns its drawing overrides this and MeasureItem,
// and OnChildNotify calls them.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Takes the owner-draw messages handed back by the parent window. TRUE marks them as handled, even
// when the empty base methods ran.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM)
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  else if (message == WM_MEASUREITEM)
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  else
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  return TRUE;
}

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CListBox::Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  // Called for its effect of turning the check boxes on, which needs the window to exist.
  win::classic::CheckListOf(m_hWnd);
  return TRUE;
}

void CCheckListBox::SetCheckStyle(UINT nStyle) {
  if (auto* list = win::classic::CheckListOf(m_hWnd)) list->SetCheckStyle(nStyle);
}

UINT CCheckListBox::GetCheckStyle() {
  auto* list = win::classic::CheckListOf(m_hWnd);
  return list ? list->CheckStyle() : 0;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  if (auto* list = win::classic::CheckListOf(m_hWnd)) list->SetCheck(nIndex, nCheck);
}

int CCheckListBox::GetCheck(int nIndex) {
  auto* list = win::classic::CheckListOf(m_hWnd);
  // Without a list, or for an index that Check does not know, the answer is 0, the same as
  // unchecked.
  return list ? list->Check(nIndex) : 0;
}
