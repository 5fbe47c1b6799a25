/*
 * Implements the combo box as one window that paints and hit-tests its field, arrow and list
 * itself. Messages enter through OnMessage, go on to Handle and end in changes to m_items (entries
 * and selection), m_field (caret and selected text) and the caption, which holds the text shown.
 * Dropping the list resizes the window, so m_dropped, the size and the mouse capture change
 * together in Drop and CloseUp. A selection made by message is silent, while one made by the user
 * is also reported to the parent.
 */
#include "win/combobox.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "classic_control.h"
#include "classic_paint.h"
#include "edit_text.h"
#include "item_actions.h"
#include "item_list.h"
#include "win/input.h"

namespace win::classic {
namespace {

constexpr int VK_F4 = 0x73;
constexpr int kArrowWidth = 16;

bool AltDown() { return GetKeyState(VK_MENU) < 0; }

class ComboBox final : public ClassicControl, public UserActionTarget {
 public:
  // The requested height is kept from the start, because WM_CREATE already cuts a drop-down to its
  // field.
  ComboBox(HWND hwnd, const CREATESTRUCT& create) : ClassicControl(hwnd), m_givenHeight(create.cy) {}

  // Entries are named by index or by their text (without regard to case, as CB_FINDSTRINGEXACT).  A user
  // chooses one by dropping the list down and clicking it, which closes the list up.
  bool PerformUserAction(const UiStep& step, std::string* error) override {
    static constexpr UiStep::Action kTaken[] = {UiStep::Action::Click, UiStep::Action::Select};
    return controls::PerformItemStep(Hwnd(), step, kTaken, [this](const UiItem& item) { return Locate(item); },
                                     error);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    try {
      return Handle(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
      // Storing items and text allocates; running out of memory becomes a notification and an
      // error result here, so that no bad_alloc leaves the window procedure.
      CommandParent(static_cast<WORD>(CBN_ERRSPACE));
      return kListNoSpace;
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    // Comes before the parent is asked for its colours, so what the parent sets on the DC is
    // undone at the end of the paint as well.
    PaintScope scope(dc, Font());
    const bool greyed = !Enabled();
    FillBox(
        dc, client,
        BackgroundBrush(dc, HasEdit() ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX, greyed ? COLOR_BTNFACE : COLOR_WINDOW));
    // Has to be read after BackgroundBrush, since the parent may set the text colour while it
    // answers.
    const COLORREF ink = GetTextColor(dc);
    const RECT field = PaintEdge(dc, FieldRect(), Edge::Sunken);
    RECT text = field;
    if (Kind() != CBS_SIMPLE) {
      const RECT arrow{field.right - kArrowWidth, field.top, field.right, field.bottom};
      PaintDropButton(dc, arrow, m_dropped, Enabled());
      text.right = arrow.left;
    }
    // Without an edit field the caption is drawn like a list row, highlighted while the control
    // has the focus. Once the list is down, the highlight shows on the selected row there instead.
    if (HasEdit())
      PaintEditField(dc, text, ink);
    else
      PaintTextRow(dc, text, Text(), Focused() && !m_dropped, ink, Enabled());
    if (Kind() == CBS_SIMPLE || m_dropped) PaintList(dc, client, ink);
  }

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = IndexOf(wParam);
    switch (message) {
      case WM_CREATE: FitToField(); return ClassicControl::OnMessage(message, wParam, lParam);
      case WM_WINDOWPOSCHANGING:
        // Runs before the base class handles the message, so the adjusted height is the one passed
        // on.
        KeepFieldHeight(*reinterpret_cast<WINDOWPOS*>(lParam));
        return ClassicControl::OnMessage(message, wParam, lParam);
      case CB_ADDSTRING: return Added(m_items.Add(NewItem(lParam), (Style() & CBS_SORT) != 0));
      case CB_INSERTSTRING: return Added(m_items.Insert(index, NewItem(lParam)));
      case CB_DELETESTRING: return Delete(index);
      case CB_RESETCONTENT: Reset(); return CB_OKAY;
      case CB_GETCOUNT: return m_items.Count();
      case CB_GETCURSEL: return m_items.Selected() >= 0 ? m_items.Selected() : kListError;
      // An index of -1 clears the selection and the field, and still answers kListError.
      case CB_SETCURSEL: SelectItem(index); return m_items.Has(index) ? index : kListError;
      case CB_GETLBTEXT: return m_items.Has(index) ? CopyItemText(m_items.At(index), lParam) : kListError;
      case CB_GETLBTEXTLEN:
        return m_items.Has(index) ? static_cast<LRESULT>(m_items.At(index).text.size()) : kListError;
      case CB_FINDSTRING: return m_items.Find(index, TextOf(lParam), false);
      case CB_FINDSTRINGEXACT: return m_items.Find(index, TextOf(lParam), true);
      case CB_SELECTSTRING: {
        const LRESULT found = m_items.Find(index, TextOf(lParam), false);
        if (found >= 0) SelectItem(found);
        return found;
      }
      case CB_GETITEMDATA: return m_items.Has(index) ? static_cast<LRESULT>(m_items.At(index).data) : kListError;
      case CB_SETITEMDATA:
        if (!m_items.Has(index)) return kListError;
        m_items.At(index).data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
      case CB_LIMITTEXT:
        if (!HasEdit()) return kListError;
        m_limit = wParam == 0 ? kLargestEditLimit : std::min<std::size_t>(wParam, kLargestEditLimit);
        return TRUE;
      case CB_GETEDITSEL: return HasEdit() ? EditSelection(wParam, lParam) : kListError;
      case CB_SETEDITSEL: return HasEdit() ? SetEditSelection(lParam) : kListError;
      case CB_SHOWDROPDOWN:
        // Closing by message counts as a cancel: the parent hears CBN_SELENDCANCEL, then
        // CBN_CLOSEUP.
        if (wParam)
          Drop();
        else
          CloseUp(false);
        return TRUE;
      case CB_GETDROPPEDSTATE: return m_dropped;
      case CB_GETDROPPEDCONTROLRECT: return DroppedRect(reinterpret_cast<RECT*>(lParam));
      case CB_SETITEMHEIGHT: return SetItemHeight(index, static_cast<int>(lParam));
      case CB_GETITEMHEIGHT: return index == -1 ? FieldHeight() : ItemHeight();
      case CB_SETEXTENDEDUI: m_extendedUi = wParam != 0; return CB_OKAY;
      case CB_GETEXTENDEDUI: return m_extendedUi;
      case CB_GETTOPINDEX: return m_top;
      case CB_SETTOPINDEX:
        if (!m_items.Has(index)) return kListError;
        m_top = index;
        Invalidate();
        return CB_OKAY;
      case CB_SETDROPPEDWIDTH: m_droppedWidth = std::max(0, index); return DroppedWidth();
      case CB_GETDROPPEDWIDTH: return DroppedWidth();
      case CB_INITSTORAGE: return m_items.Count() + index;
      case WM_SETTEXT: return SetFieldText(TextOf(lParam));
      case WM_CHAR: OnChar(wParam); return 0;
      case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
      case WM_LBUTTONDOWN: OnPress(PointOf(lParam)); return 0;
      case WM_LBUTTONDBLCLK: OnDoubleClick(PointOf(lParam)); return 0;
      case WM_CAPTURECHANGED:
        // When another window takes the capture, outside clicks no longer arrive here, so the list
        // closes as cancelled.
        if (reinterpret_cast<HWND>(lParam) != Hwnd()) CloseUp(false);
        return 0;
      case WM_SETFOCUS: OnFocus(); return 0;
      case WM_KILLFOCUS:
        // The list closes first, so its closing notifications reach the parent before
        // CBN_KILLFOCUS.
        CloseUp(false);
        Invalidate();
        CommandParent(CBN_KILLFOCUS);
        return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  // The low two bits are a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST
  // 3. Compare the result; testing single bits would mix the kinds up.
  DWORD Kind() const { return Style() & 0x3; }
  bool HasEdit() const { return Kind() == CBS_SIMPLE || Kind() == CBS_DROPDOWN; }
  // The view points into the sender's string and is good only while the message is handled. A null
  // pointer reads as empty text.
  static std::string_view TextOf(LPARAM lParam) { return lParam ? reinterpret_cast<LPCSTR>(lParam) : ""; }

  ListItem NewItem(LPARAM lParam) const {
    ListItem item;
    item.text = TextOf(lParam);
    return item;
  }

  LRESULT Added(LRESULT index) {
    if (index >= 0) Invalidate();
    return index;
  }

  LRESULT Delete(LRESULT index) {
    if (!m_items.Has(index)) return kListError;
    // Has to be asked before Remove changes the list.
    const bool wasSelected = index == m_items.Selected();
    m_items.Remove(index);
    // Without an edit field the caption only mirrors the selected item and goes with it. Text in
    // an edit field stays as it is.
    if (wasSelected && !HasEdit()) StoreText("");
    // Keeps the first row shown inside the shorter list: with m_top at 4 and three items left it
    // becomes 2, and with none left 0.
    m_top = std::clamp<LRESULT>(m_top, 0, std::max(0, m_items.Count() - 1));
    Invalidate();
    return m_items.Count();
  }

  void Reset() {
    m_items.Clear();
    m_top = 0;
    StoreText("");
    m_field.Select("", 0, 0);
    Invalidate();
  }

  // Selects an item (none for an index outside the list) and shows its text in the field, all of it selected.
  void SelectItem(LRESULT index) {
    m_items.Select(index);
    const std::string text = m_items.Has(index) ? m_items.At(index).text : std::string();
    StoreText(text);
    m_field.Select(text, 0, text.size());
    ScrollTo(index);
    Invalidate();
  }

  // Scrolls the list as little as shows the item.
  void ScrollTo(LRESULT index) {
    if (!m_items.Has(index)) return;
    if (index < m_top)
      m_top = index;
    else if (index >= m_top + VisibleRows())
      m_top = index - VisibleRows() + 1;
  }

  // After the edit field's text changed: the selection is the item the text begins while the list shows,
  // none otherwise.
  void FollowText() {
    const std::string text = Text();
    // With the list closed the lookup is skipped, so CB_GETCURSEL answers kListError after an edit
    // even where the text equals an item.
    const bool listShown = m_dropped || Kind() == CBS_SIMPLE;
    m_items.Select(listShown && !text.empty() ? m_items.Find(-1, text, false) : -1);
  }

  LRESULT SetFieldText(std::string_view text) {
    if (!HasEdit()) return kListError;
    StoreText(text);
    m_field.Select(text, 0, 0);
    FollowText();
    Invalidate();
    return TRUE;
  }

  EditRules Rules() const {
    const DWORD style = Style();
    EditRules rules;
    rules.limit = m_limit;
    rules.upperCase = (style & CBS_UPPERCASE) != 0;
    rules.lowerCase = (style & CBS_LOWERCASE) != 0;
    if (!(style & CBS_AUTOHSCROLL)) {
      // What the 2-pixel edges and the arrow leave for text: a drop-down field 100 wide has 100 -
      // 4 - 16 = 80 pixels, and a simple one 96.
      const int width = FieldRect().right - FieldRect().left - 4 - (Kind() == CBS_SIMPLE ? 0 : kArrowWidth);
      // The function holds `this`, so the rules are made afresh for each key and not kept.
      rules.fits = [this, width](std::string_view candidate) { return TextWidth(candidate) <= width; };
    }
    return rules;
  }

  void AfterEdit(const EditOutcome& outcome, const std::string& text) {
    // A moved caret or changed selection needs a repaint even when the text is the same.
    Invalidate();
    if (!outcome.changed) return;
    // Caption and selection are brought up to date before the parent is told, so a handler that
    // reads them back finds the new text.
    StoreText(text);
    FollowText();
    CommandParent(CBN_EDITUPDATE);
    CommandParent(CBN_EDITCHANGE);
  }

  LRESULT EditSelection(WPARAM wParam, LPARAM lParam) {
    // Brings the offsets within the present text before they are reported.
    m_field.Clamp(Text());
    const auto start = static_cast<DWORD>(m_field.Sel().Start());
    const auto end = static_cast<DWORD>(m_field.Sel().End());
    if (auto* startOut = reinterpret_cast<DWORD*>(wParam)) *startOut = start;
    if (auto* endOut = reinterpret_cast<DWORD*>(lParam)) *endOut = end;
    // The result has 16 bits for each offset and cuts larger ones; the values written through the
    // pointers are whole.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
  }

  LRESULT SetEditSelection(LPARAM lParam) {
    const std::string text = Text();
    const auto start = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    const auto end = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    const auto offset = [&](short value) {
      // A negative end means the end of the text, and offsets beyond it stop there. On "abc", 0
      // and -1 select 0 to 3, and 2 and 9 select 2 to 3.
      return value < 0 ? text.size() : std::min<std::size_t>(value, text.size());
    };
    // A negative start drops the selection and leaves the caret where it is.
    if (start < 0)
      m_field.Select(text, m_field.Sel().caret, m_field.Sel().caret);
    else
      m_field.Select(text, offset(start), offset(end));
    Invalidate();
    return TRUE;
  }

  // The list.
  std::optional<controls::ItemSpot> Locate(const UiItem& item) {
    const LRESULT index = m_items.Named(item);
    if (index < 0) return std::nullopt;
    // A closed list is first opened by a click on the middle of its arrow. With the field's right
    // edge at 100 the arrow spans 82 to 98 and the click lands on 90.
    if (!m_dropped && Kind() != CBS_SIMPLE) {
      const RECT field = FieldRect();
      ClickAt(Hwnd(), POINT{field.right - 2 - kArrowWidth / 2, (field.top + field.bottom) / 2});
    }
    // Only after scrolling does RowRect give a place where the row is really shown.
    ScrollTo(index);
    return controls::ItemSpot{RowRect(index), {}, false};
  }

  void Drop() {
    if (m_dropped || Kind() == CBS_SIMPLE) return;
    // Sent before anything is measured, so a parent that fills the list on this notification has
    // its items counted in the scrolling below.
    CommandParent(CBN_DROPDOWN);
    // Must be set before FitToField: KeepFieldHeight adds the list's height only while the flag is
    // true.
    m_dropped = true;
    FitToField();
    ScrollTo(m_items.Selected());
    // With the capture, clicks outside the window come to OnPress too, where they close the list.
    SetCapture(Hwnd());
    Invalidate();
  }

  void CloseUp(bool chosen) {
    if (!m_dropped) return;
    // Cleared first for two reasons: FitToField then shrinks the window to the field, and the
    // CloseUp(false) that ReleaseCapture sets off through WM_CAPTURECHANGED returns at once, so
    // the parent is told only once.
    m_dropped = false;
    FitToField();
    if (GetCapture() == Hwnd()) ReleaseCapture();
    Invalidate();
    CommandParent(chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    CommandParent(CBN_CLOSEUP);
  }

  // The user chose an item: it becomes the selection; the parent hears CBN_SELCHANGE.
  void Choose(LRESULT index) {
    if (!m_items.Has(index)) return;
    SelectItem(index);
    CommandParent(CBN_SELCHANGE);
  }

  void OnChar(WPARAM character) {
    if (!HasEdit()) {
      const auto typed = static_cast<char>(character);
      // The unsigned cast keeps characters above 0x7F, which are negative where char is signed,
      // from being dropped as control characters.
      if (static_cast<unsigned char>(typed) < 0x20) return;
      // The search is handed the current selection as its starting point, and finding that same
      // item again is not reported as a change.
      const LRESULT found = m_items.Find(m_items.Selected(), std::string(1, typed), false);
      if (found >= 0 && found != m_items.Selected()) Choose(found);
      return;
    }
    if (character == '\r' || character == '\x1B') return;  // the keys of the dropped list, not text
    std::string text = Text();
    // Type works on the local copy of the caption; AfterEdit writes it back if it changed.
    AfterEdit(m_field.Type(text, character, Rules()), text);
  }

  void OnKey(int key) {
    // F4, or Alt with an up or down arrow, toggles the list, and closing it this way accepts the
    // selection. In the extended interface F4 is left out and a plain down arrow opens the list
    // instead.
    if ((key == VK_F4 && !m_extendedUi) || ((key == VK_DOWN || key == VK_UP) && AltDown())) {
      if (m_dropped)
        CloseUp(true);
      else
        Drop();
      return;
    }
    if (m_dropped && (key == VK_RETURN || key == VK_ESCAPE)) return CloseUp(key == VK_RETURN);
    if (key == VK_DOWN && m_extendedUi && !m_dropped && Kind() != CBS_SIMPLE) return Drop();
    const std::optional<LRESULT> target = MoveTarget(key);
    if (target) {
      // At either end of the list the target equals the selection: the parent hears nothing, but
      // the key is still used up and does not reach the edit field.
      if (*target != m_items.Selected()) Choose(*target);
      return;
    }
    if (!HasEdit()) return;
    std::string text = Text();
    EditOutcome outcome;
    if (m_field.Key(text, key, ShiftDown(), Rules(), outcome)) AfterEdit(outcome, text);
  }

  // Where the selection keys move the selection to; none for other keys.
  std::optional<LRESULT> MoveTarget(int key) const {
    const LRESULT last = m_items.Count() - 1;
    // With an empty list the keys have nowhere to go, so they are left to the edit field.
    if (last < 0) return std::nullopt;
    const LRESULT current = m_items.Selected();
    const LRESULT page = std::max(1, VisibleRows());
    // While an edit field has no dropped list, Home and End belong to its caret.
    const bool listKeys = !HasEdit() || m_dropped;
    switch (key) {
      // With nothing selected current is -1, so down gives 0; up would give -2 and is raised to 0.
      case VK_DOWN: return std::min(current + 1, last);
      case VK_UP: return std::max<LRESULT>(current - 1, 0);
      case VK_NEXT: return std::min(current + page, last);
      case VK_PRIOR: return std::max<LRESULT>(current - page, 0);
      case VK_HOME: return listKeys ? std::optional<LRESULT>(0) : std::nullopt;
      case VK_END: return listKeys ? std::optional<LRESULT>(last) : std::nullopt;
      default: return std::nullopt;
    }
  }

  void OnPress(POINT point) {
    // Focus comes first because OnFocus selects the whole text; the MoveCaret further down then
    // replaces that selection.
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    const std::optional<LRESULT> row = RowAt(point);
    if (m_dropped) {
      if (row && m_items.Has(*row)) {
        // The item is selected before the list closes, so the parent already finds it when
        // CBN_SELENDOK arrives. CBN_SELCHANGE follows CBN_CLOSEUP.
        SelectItem(*row);
        CloseUp(true);
        CommandParent(CBN_SELCHANGE);
      } else {
        CloseUp(false);
      }
      return;
    }
    if (Kind() == CBS_SIMPLE && row) return Choose(*row);
    const RECT field = FieldRect();
    // Without an edit field a press anywhere opens the list. With one, only the arrow and the edge
    // to its right do, and a press further left places the caret.
    if (!HasEdit() || point.x >= field.right - 2 - kArrowWidth) return Drop();
    m_field.MoveCaret(Text(), OffsetAt(point), ShiftDown());
    Invalidate();
  }

  void OnDoubleClick(POINT point) {
    const std::optional<LRESULT> row = RowAt(point);
    // The first click of the pair has already chosen the row, so only the double click is
    // reported. Elsewhere the second click counts as another press.
    if (Kind() == CBS_SIMPLE && row && m_items.Has(*row)) {
      CommandParent(CBN_DBLCLK);
      return;
    }
    OnPress(point);
  }

  void OnFocus() {
    if (HasEdit()) m_field.Select(Text(), 0, Text().size());
    Invalidate();
    CommandParent(CBN_SETFOCUS);
  }

  // Geometry: the field at the top, the list's rows below it (a drop-down grows to hold them while dropped).
  int FieldHeight() const { return m_fieldHeight.value_or(TextHeight() + 8); }
  int ItemHeight() const { return m_itemHeight.value_or(TextHeight() + 2); }
  int VisibleRows() const {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    // A simple box gives its list the client area below the field. A drop-down uses the remembered
    // height, which is known even while the list is closed.
    const int listHeight = Kind() == CBS_SIMPLE ? client.bottom - FieldRect().bottom : m_listHeight;
    // Rows that fit only in part are not counted, but the result is at least 1: 179 pixels at 15
    // each give 11 rows.
    return std::max(1, listHeight / ItemHeight());
  }

  RECT FieldRect() const {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    return RECT{client.left, client.top, client.right, client.top + FieldHeight()};
  }

  RECT RowRect(LRESULT index) const {
    const RECT field = FieldRect();
    // Rows count from m_top: with m_top at 4, item 4 lies directly under the field and item 3
    // would lie above that.
    const LONG top = field.bottom + static_cast<LONG>((index - m_top) * ItemHeight());
    return RECT{field.left, top, field.right, top + ItemHeight()};
  }

  // The row of the list at a point, when the list shows and the point lies on a row's place.
  std::optional<LRESULT> RowAt(POINT point) const {
    if (!m_dropped && Kind() != CBS_SIMPLE) return std::nullopt;
    const RECT field = FieldRect();
    if (point.y < field.bottom || point.x < field.left || point.x >= field.right) return std::nullopt;
    const LRESULT row = m_top + (point.y - field.bottom) / ItemHeight();
    // The strip below the last whole row is no row. A row returned can still lie past the last
    // item, so callers have to check it against m_items.
    if (row - m_top >= VisibleRows()) return std::nullopt;
    return row;
  }

  // The edit field's character nearest a point, by the fixed text metric.
  std::size_t OffsetAt(POINT point) const {
    const std::string text = Text();
    // Two pixels of edge and two of margin, the place where PaintEditField starts the text; the
    // two have to change together.
    int x = FieldRect().left + 4;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t next = NextCaretStop(text, pos);
      const int width = TextWidth(std::string_view(text).substr(pos, next - pos));
      // The left half of a character means before it, the right half after it: for one 8 wide at x
      // = 10, a point at 13 gives its start and 14 goes on to the next.
      if (point.x < x + width / 2) return pos;
      x += width;
      pos = next;
    }
    return text.size();
  }

  // A drop-down is as high as its field, and its list below it while dropped; the rest of the height it was
  // made or sized with is its list's.
  void FitToField() {
    if (Kind() == CBS_SIMPLE) return;
    RECT window{};
    GetWindowRect(Hwnd(), &window);
    // Asks for the whole height again; the WM_WINDOWPOSCHANGING this causes lets KeepFieldHeight
    // reduce it to what should show now.
    SetWindowPos(Hwnd(), nullptr, 0, 0, window.right - window.left, m_givenHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Splits a requested height into field and list. Asked for 200 with a field of 21, it gives the
  // list 179 and makes the window 21 high while closed and 200 while dropped. m_givenHeight keeps
  // the 200, so a later FitToField can split it again. With SWP_NOSIZE the height in `pos` has no
  // meaning and must not overwrite the stored one.
  void KeepFieldHeight(WINDOWPOS& pos) {
    if (Kind() == CBS_SIMPLE || (pos.flags & SWP_NOSIZE)) return;
    m_givenHeight = pos.cy;
    m_listHeight = std::max(0, pos.cy - FieldHeight());
    pos.cy = FieldHeight() + (m_dropped ? m_listHeight : 0);
  }

  LRESULT SetItemHeight(LRESULT index, int height) {
    if (height <= 0 || height > kLargestItemHeight) return kListError;
    if (index == -1) {
      m_fieldHeight = height;
      // Field and list share the given height, so a new field height changes m_listHeight too. A
      // new row height needs only the repaint, since rows are measured when used.
      FitToField();
    } else {
      m_itemHeight = height;
    }
    Invalidate();
    return CB_OKAY;
  }

  int DroppedWidth() const {
    const RECT field = FieldRect();
    return std::max<int>(m_droppedWidth, field.right - field.left);
  }

  LRESULT DroppedRect(RECT* rect) const {
    if (!rect) return FALSE;
    GetWindowRect(Hwnd(), rect);
    // Describes the dropped state even while the list is closed. A simple box already has its list
    // in the window, yet gets just the field's height here.
    rect->bottom = rect->top + FieldHeight() + (Kind() == CBS_SIMPLE ? 0 : m_listHeight);
    return TRUE;
  }

  void PaintEditField(HDC dc, const RECT& box, COLORREF ink) const {
    const std::string text = Text();
    const bool focused = Focused();
    // The caption can be shorter than the stored offsets, so they are cut to it. Without the focus
    // both ends are 0, which draws no highlight.
    const std::size_t from = focused ? std::min(m_field.Sel().Start(), text.size()) : 0;
    const std::size_t to = focused ? std::min(m_field.Sel().End(), text.size()) : 0;
    const int y = (box.top + box.bottom - TextHeight()) / 2;
    const RECT textBox{box.left, y, box.right, y + TextHeight()};
    PaintEditLine(dc, textBox, box.left + 2, text, from, to, ink, Enabled());
    if (!focused) return;
    const int caretX =
        box.left + 2 + TextWidth(std::string_view(text).substr(0, std::min(m_field.Sel().caret, text.size())));
    // The caret is a painted line, part of the picture, so a caret move shows only after an
    // Invalidate.
    DrawLine(dc, {caretX, textBox.top}, {caretX, textBox.bottom}, GetSysColor(COLOR_WINDOWTEXT));
  }

  void PaintList(HDC dc, const RECT& client, COLORREF ink) const {
    const RECT list{client.left, FieldRect().bottom, client.right, client.bottom};
    const RECT area = PaintBorder(dc, list, WS_BORDER, 0);
    for (LRESULT index = m_top; index < m_items.Count(); ++index) {
      RECT row = RowRect(index);
      // Narrowed at the sides so that a highlighted row does not cover the border lines.
      row.left = area.left;
      row.right = area.right;
      // A row that starts inside the area is still drawn, even if its lower part does not fit; the
      // first one starting below ends the loop.
      if (row.top >= area.bottom) break;
      PaintTextRow(dc, row, m_items.At(index).text, index == m_items.Selected(), ink, Enabled());
    }
  }

  ItemList m_items;
  // The text is handed to it at each call, so whoever changes the caption has to set the offsets
  // again or clamp them before use.
  EditField m_field;
  std::size_t m_limit = 32767;
  int m_givenHeight;  // the height asked for, the field's and a drop-down's list's
  int m_listHeight = 0;
  std::optional<int> m_fieldHeight;  // none: the font's height + 8
  std::optional<int> m_itemHeight;   // none: the font's height + 2
  LRESULT m_top = 0;
  int m_droppedWidth = 0;
  bool m_dropped = false;
  bool m_extendedUi = false;
};

}  // namespace

void RegisterComboBoxClass() { RegisterClassic<ComboBox>(WC_COMBOBOXA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The null caption leaves the field empty at first.
  return CWnd::Create(WC_COMBOBOXA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  win::classic::ReadItemText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex, rString);
}
