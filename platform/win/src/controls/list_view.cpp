// The list view's messages and the work on its items and columns: insertion, deletion, fields and states
// with their notifications, searches, sorting, label editing.  Layout, painting and input are in
// list_view_paint.cpp.
#include "list_view.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace win::views {
namespace {

// An item's state holds a state image index, counted from one, in bits 12 to 15. Unchecked is
// therefore 0x1000 and checked 0x2000, while zero there means that no state image has been set
// yet.
constexpr UINT kCheckStateOff = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckStateOn = INDEXTOSTATEIMAGEMASK(2);

bool IsSelected(UINT state) { return (state & LVIS_SELECTED) != 0; }

// The elements in the order of their indices in `order`.
template <typename T>
std::vector<T> Permuted(std::vector<T> elements, const std::vector<int>& order) {
  // The elements are moved out one by one, so `order` must name each index exactly once: a
  // repeated index would yield a moved-from element. With order {2, 0, 1}, {a, b, c} becomes {c,
  // a, b}.
  std::vector<T> permuted;
  permuted.reserve(elements.size());
  for (int index : order) permuted.push_back(std::move(elements[static_cast<std::size_t>(index)]));
  return permuted;
}

}  // namespace

// Destroys the check box images alone; lists set through LVM_SETIMAGELIST are left to whoever made
// them.
ListView::~ListView() {
  if (m_checkBoxImages) ImageList_Destroy(m_checkBoxImages);
}

// Unpacks the parameters and hands them to the method that does the work. An empty result means
// that the message is not one of those handled here, which differs from handling it and answering
// 0.
std::optional<LRESULT> ListView::OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast through a signed type keeps -1 intact, which several messages use for "before the
  // first item" or "all items".
  const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (message) {
    case LVM_GETITEMCOUNT:
      return Count();
    case LVM_INSERTITEMA:
      return InsertItem(reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
      return DeleteItem(index);
    case LVM_DELETEALLITEMS:
      return DeleteAllItems();
    case LVM_GETITEMA:
      return GetItem(reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
      return SetItem(reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMTEXTA:
      return GetItemText(index, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA:
      return SetItemText(index, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMSTATE:
      // Here lParam is the mask of the state bits asked for, not a pointer.
      return IsItem(index) ? static_cast<LRESULT>(m_rows[static_cast<std::size_t>(index)].state & lParam) : 0;
    case LVM_SETITEMSTATE:
      return SetItemState(index, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETNEXTITEM:
      return NextItem(index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return m_selectedCount;
    case LVM_GETSELECTIONMARK:
      return m_selectionMark;
    case LVM_SETSELECTIONMARK:
      // Answers the mark that was there before.
      return std::exchange(m_selectionMark, static_cast<int>(lParam));
    case LVM_FINDITEMA:
      return FindItem(index, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_SORTITEMS:
      return SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
    case LVM_SORTITEMSEX:
      return SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return m_extendedStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return SetExtendedStyle(wParam, lParam);
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL  ? m_normalImages
                                       : wParam == LVSIL_SMALL ? m_smallImages
                                       : wParam == LVSIL_STATE ? m_stateImages
                                                               : nullptr);
    case LVM_SETIMAGELIST:
      return SetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_INSERTCOLUMNA:
      return InsertColumn(index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
      return DeleteColumn(index);
    case LVM_GETCOLUMNA:
      return GetColumn(index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
      return SetColumn(index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < ShownColumns() ? ColumnSpan(index).right - ColumnSpan(index).left : 0;
    case LVM_SETCOLUMNWIDTH:
      // The width travels in the low word, and the cast to short restores its sign: 0xFFFF becomes
      // -1, LVSCW_AUTOSIZE, and 0xFFFE becomes -2, LVSCW_AUTOSIZE_USEHEADER.
      return SetColumnWidth(index, static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETHEADER:
      // There is no header window to hand out, since the view paints the header itself.
      return 0;
    case LVM_GETITEMRECT:
      return GetItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT:
      return GetSubItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      *info = HitTest(info->pt, message == LVM_SUBITEMHITTEST);
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
      return EnsureVisible(index);
    case LVM_GETTOPINDEX:
      return TopIndex();
    case LVM_GETCOUNTPERPAGE:
      return CountPerPage();
    case LVM_GETSTRINGWIDTHA:
      return lParam ? m_look.TextWidth(reinterpret_cast<LPCSTR>(lParam)) : 0;
    case LVM_CREATEDRAGIMAGE: {
      if (!IsItem(index)) return 0;
      const ListRow& row = m_rows[static_cast<std::size_t>(index)];
      const ItemBoxes boxes = BoxesOf(index);
      // The caller may pass no point; otherwise it receives the corner of the item's icon box.
      if (auto* upperLeft = reinterpret_cast<POINT*>(lParam)) *upperLeft = POINT{boxes.icon.left, boxes.icon.top};
      ItemFace face;
      face.text = Text(index);
      face.images = m_smallImages;
      face.image = row.image;
      return reinterpret_cast<LRESULT>(MakeDragImage(m_look, face, RowHeight()));
    }
    case LVM_EDITLABELA:
      return reinterpret_cast<LRESULT>(EditLabel(index));
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(m_editor.Window());
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE:
      return TRUE;
    case LVM_GETBKCOLOR:
      return m_look.BackgroundSetting();
    case LVM_SETBKCOLOR:
      m_look.SetBackground(static_cast<COLORREF>(lParam));
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return m_look.TextSetting();
    case LVM_SETTEXTCOLOR:
      m_look.SetText(static_cast<COLORREF>(lParam));
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return m_textBackground;
    case LVM_SETTEXTBKCOLOR:
      m_textBackground = static_cast<COLORREF>(lParam);
      return TRUE;
    default:
      return std::nullopt;
  }
}

// The edited item is forgotten before the editor closes, so a FinishLabelEdit reached during the
// closing would find -1 and return without telling the parent.
void ListView::DeleteEverything() {
  m_editedItem = -1;
  m_editor.Close();
  DeleteAllItems();
}

// A sub-item out of range gives an empty text, but `index` is not checked, so callers test it with
// IsItem first. The view points into m_texts and must not be kept across a change of the texts or
// a notification, in which the parent may change them.
std::string_view ListView::Text(int index, int subItem) const {
  if (subItem < 0 || static_cast<std::size_t>(subItem) >= m_texts.size()) return {};
  return m_texts[static_cast<std::size_t>(subItem)][static_cast<std::size_t>(index)];
}

// An index that names no row is allowed: the record then carries the index with a zero lParam, as
// DeleteAllItems uses it with -1.
NMLISTVIEW ListView::ItemRecord(int index) const {
  NMLISTVIEW record{};
  record.iItem = index;
  if (IsItem(index)) record.lParam = m_rows[static_cast<std::size_t>(index)].data;
  return record;
}

// Adds the row and a text for each sub-item, then tells the parent. Answers the index the item
// really got, which can differ from the one asked for, or -1 if the request is null, negative or
// for a sub-item.
int ListView::InsertItem(const LVITEMA* item) {
  if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
  ListRow row;
  const std::string_view text = (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "";
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  if (item->mask & LVIF_INDENT) row.indent = item->iIndent;
  if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
  const bool sorted = Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  // A sorted list ignores the index asked for and goes by the text. Otherwise an index past the
  // end appends: 100 in a list of 3 items becomes 3.
  const int index = sorted ? SortedPlace(text) : std::min(item->iItem, Count());
  if (IsSelected(row.state)) ++m_selectedCount;
  m_rows.insert(m_rows.begin() + index, row);
  // Each sub-item's vector gets an empty text at the same place, which keeps all of them as long
  // as m_rows; the item's own text is filled in next.
  for (std::vector<std::string>& texts : m_texts) texts.emplace(texts.begin() + index);
  TextSlot(index, 0) = text;
  // A mark at or after the new row follows its item down: with an insertion at 2, a mark at 3
  // becomes 4 and one at 1 stays.
  if (m_selectionMark >= index) ++m_selectionMark;
  if (m_editedItem >= index) ++m_editedItem;
  // A new item of a list with check boxes starts unchecked, told as a change of its state image.
  if (HasCheckBoxes() && !(m_rows[static_cast<std::size_t>(index)].state & LVIS_STATEIMAGEMASK))
    ChangeState(index, kCheckStateOff, LVIS_STATEIMAGEMASK);
  // The record is built only now, because the check box change above notifies the parent, which
  // may have altered or deleted the item; ItemRecord copes with an index that is gone.
  NMLISTVIEW record = ItemRecord(index);
  NotifyParent(LVN_INSERTITEM, record.hdr);
  return index;
}

// Finds the first text that has to come after the new one, so the new item lands behind its
// equals: "c" into {"a", "c", "e"} gives 2. The scan relies on the texts being in order already;
// if none comes later, the place is the end.
int ListView::SortedPlace(std::string_view text) const {
  const bool descending = Style() & LVS_SORTDESCENDING;
  const std::vector<std::string>& texts = m_texts.front();
  const auto place = std::find_if(texts.begin(), texts.end(), [&](const std::string& other) {
    const int order = CompareNoCase(other, text);
    return descending ? order < 0 : order > 0;
  });
  return static_cast<int>(place - texts.begin());
}

BOOL ListView::DeleteItem(int index) {
  if (!IsItem(index)) return FALSE;
  NMLISTVIEW record = ItemRecord(index);
  // The parent is told while the row still exists, so it can still read the item and free what its
  // lParam refers to.
  NotifyParent(LVN_DELETEITEM, record.hdr);
  if (!IsItem(index)) return FALSE;  // the parent took it away meanwhile
  // Must come before the erasure, as it reads the state of the row that goes.
  ForgetRow(index);
  m_rows.erase(m_rows.begin() + index);
  for (std::vector<std::string>& texts : m_texts) texts.erase(texts.begin() + index);
  return TRUE;
}

// Moves the places that name rows past a row about to go.
void ListView::ForgetRow(int index) {
  if (IsSelected(m_rows[static_cast<std::size_t>(index)].state)) --m_selectedCount;
  // For a deletion at 2, a place at 5 becomes 4, one at 2 becomes -1 and one at 1 stays. A place
  // just set to -1 is not moved again, since `index` is never negative here.
  const auto shift = [index](int& place) {
    if (place == index) place = -1;
    if (place > index) --place;
  };
  shift(m_selectionMark);
  shift(m_pressedItem);
  // An edit of the vanishing item ends without LVN_ENDLABELEDIT, because m_editedItem is already
  // -1 when the editor closes.
  if (m_editedItem == index) {
    m_editedItem = -1;
    m_editor.Close();
  }
  shift(m_editedItem);
  // Keeps the same rows in view when one above them goes: top 10 becomes 9 after a deletion at 3.
  // If the top row itself goes, the next one moves up into its place.
  if (m_top > index) --m_top;
}

BOOL ListView::DeleteAllItems() {
  NMLISTVIEW all = ItemRecord(-1);
  // Answered nonzero, LVN_DELETEALLITEMS spares the parent one LVN_DELETEITEM per item.
  if (!NotifyParent(LVN_DELETEALLITEMS, all.hdr)) {
    // The rows stay in place until the loop ends, so the parent can read every item it is told of.
    // Count() is read again on each pass because the parent may change the list meanwhile.
    for (int index = 0; index < Count(); ++index) {
      NMLISTVIEW record = ItemRecord(index);
      NotifyParent(LVN_DELETEITEM, record.hdr);
    }
  }
  m_rows.clear();
  // The vectors are emptied but not removed, as their number follows the columns, which remain.
  for (std::vector<std::string>& texts : m_texts) texts.clear();
  m_selectedCount = 0;
  m_selectionMark = m_pressedItem = -1;
  m_top = 0;
  m_editedItem = -1;
  m_editor.Close();
  return TRUE;
}

BOOL ListView::GetItem(LVITEMA* item) const {
  if (!item || !IsItem(item->iItem) || item->iSubItem < 0) return FALSE;
  // Sub-item 0 can be read even when the list has no columns; higher ones need a column of their
  // own.
  if (item->iSubItem > 0 && item->iSubItem >= static_cast<int>(m_columns.size())) return FALSE;
  const ListRow& row = m_rows[static_cast<std::size_t>(item->iItem)];
  if (item->mask & LVIF_TEXT) CopyTextOut(Text(item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
  if (item->mask & LVIF_IMAGE) item->iImage = row.image;
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  if (item->mask & LVIF_INDENT) item->iIndent = row.indent;
  return TRUE;
}

BOOL ListView::SetItem(const LVITEMA* item) {
  if (!item || !IsItem(item->iItem)) return FALSE;
  if (item->iSubItem != 0) {
    // Sub-items have nothing but a text, so a request without LVIF_TEXT fails. Their texts change
    // without LVN_ITEMCHANGING or LVN_ITEMCHANGED.
    return (item->mask & LVIF_TEXT) && SetSubItemText(item->iItem, item->iSubItem, item->pszText) ? TRUE : FALSE;
  }
  ItemChange change;
  // The values below are copied whether asked for or not; these bits decide which of them
  // ApplyChange uses. LVIF_TEXT with a null pszText leaves the text empty and so clears the label.
  change.fields = item->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT);
  if (item->pszText) change.text = item->pszText;
  change.image = item->iImage;
  change.data = item->lParam;
  change.state = item->state;
  change.stateMask = item->stateMask;
  change.indent = item->iIndent;
  return ApplyChange(item->iItem, change) ? TRUE : FALSE;
}

int ListView::GetItemText(int index, LVITEMA* item) const {
  if (!item || !IsItem(index) || item->iSubItem < 0) return 0;
  return CopyTextOut(Text(index, item->iSubItem), item->pszText, item->cchTextMax);
}

BOOL ListView::SetItemText(int index, const LVITEMA* item) {
  if (!item || !IsItem(index)) return FALSE;
  if (item->iSubItem != 0) return SetSubItemText(index, item->iSubItem, item->pszText) ? TRUE : FALSE;
  ItemChange change;
  change.fields = LVIF_TEXT;
  if (item->pszText) change.text = item->pszText;
  return ApplyChange(index, change) ? TRUE : FALSE;
}

bool ListView::SetSubItemText(int index, int subItem, LPCSTR text) {
  // The lower bound keeps the item's own text out of this path, as changes to it must be told to
  // the parent. The upper bound also keeps TextSlot within m_texts, which has a vector for each
  // column.
  if (subItem < 1 || subItem >= static_cast<int>(m_columns.size())) return false;
  TextSlot(index, subItem) = text ? text : "";
  return true;
}

BOOL ListView::SetItemState(int index, const LVITEMA* item) {
  if (!item || index < -1 || index >= Count()) return FALSE;
  if (index >= 0) return ChangeState(index, item->state, item->stateMask) ? TRUE : FALSE;
  // Index -1 means every item. Each one notifies the parent separately and may be refused
  // separately, yet the answer stays TRUE.
  for (int each = 0; each < Count(); ++each) ChangeState(each, item->state, item->stateMask);
  return TRUE;
}

// A state change of one item; the focus and, in a single-selection list, the selection leave every other
// item first.
bool ListView::ChangeState(int index, UINT state, UINT mask) {
  // The bit has to be in both mask and state, so the others are cleared when the focus is being
  // set and not when it is being taken away. They lose it first, so the parent hears of the loss
  // before the gain.
  if (mask & state & LVIS_FOCUSED) ClearStateElsewhere(index, LVIS_FOCUSED);
  if ((mask & state & LVIS_SELECTED) && (Style() & LVS_SINGLESEL)) ClearStateElsewhere(index, LVIS_SELECTED);
  // Clearing the others notified the parent, which may have deleted this item.
  if (!IsItem(index)) return false;
  ItemChange change;
  change.fields = LVIF_STATE;
  change.state = state;
  change.stateMask = mask;
  return ApplyChange(index, change);
}

// Clears through ChangeState with a state of 0, which never meets the conditions there for
// clearing others, so the two methods do not call each other without end.
void ListView::ClearStateElsewhere(int keep, UINT bit) {
  for (int index = 0; index < Count(); ++index)
    if (index != keep && (m_rows[static_cast<std::size_t>(index)].state & bit)) ChangeState(index, 0, bit);
}

// Tells LVN_ITEMCHANGING, applies the change unless the parent refused it, and tells LVN_ITEMCHANGED; a
// change that changes nothing is not told.
bool ListView::ApplyChange(int index, const ItemChange& change) {
  const UINT oldState = m_rows[static_cast<std::size_t>(index)].state;
  // Bits outside the mask keep their old value: 0x1003 with state 0x2000 and mask 0xF000 gives
  // 0x2003, now checked and still focused and selected.
  const UINT newState = (oldState & ~change.stateMask) | (change.state & change.stateMask);
  // Text, image, data and indent count as changed whenever they are given, even with equal values;
  // the state counts only if a bit really differs.
  UINT changed = change.fields & ~LVIF_STATE;
  if ((change.fields & LVIF_STATE) && newState != oldState) changed |= LVIF_STATE;
  if (!changed) return true;
  NMLISTVIEW record = ItemRecord(index);
  record.uOldState = oldState;
  record.uNewState = (changed & LVIF_STATE) ? newState : oldState;
  record.uChanged = changed;
  // The parent gets a copy, so whatever it writes there does not reach the later LVN_ITEMCHANGED.
  NMLISTVIEW changing = record;
  if (NotifyParent(LVN_ITEMCHANGING, changing.hdr) || !IsItem(index)) return false;
  // Taken only after the notification: the parent may have inserted or deleted rows, which would
  // leave an earlier reference dangling.
  ListRow& row = m_rows[static_cast<std::size_t>(index)];
  if (changed & LVIF_TEXT) TextSlot(index, 0) = change.text;
  if (changed & LVIF_IMAGE) row.image = change.image;
  if (changed & LVIF_PARAM) row.data = change.data;
  if (changed & LVIF_INDENT) row.indent = change.indent;
  if (changed & LVIF_STATE) {
    // Compares with the state stored now rather than oldState, since the parent may have changed
    // the selection during the notification. The count thus moves by +1, 0 or -1 in step with the
    // row.
    m_selectedCount += static_cast<int>(IsSelected(newState)) - static_cast<int>(IsSelected(row.state));
    row.state = newState;
  }
  // LVN_ITEMCHANGING carried the old data; this one carries what the item holds now.
  record.lParam = row.data;
  NotifyParent(LVN_ITEMCHANGED, record.hdr);
  return true;
}

// Looks from the item next to `start`, which is itself left out; -1 starts at the first item. An
// item must have all the wanted bits, and without any wanted bit the neighbour matches. With items
// 0 and 2 selected, LVNI_SELECTED from 0 gives 2, and from 2 gives -1.
int ListView::NextItem(int start, UINT flags) const {
  constexpr UINT kStateFlags = LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED;
  if (start < -1 || start >= Count()) return -1;
  const int step = (flags & LVNI_ABOVE) ? -1 : 1;
  if (step < 0 && start < 0) return -1;
  // LVNI_ flags of states are the LVIS_ bits of the same states.
  const UINT wanted = flags & kStateFlags;
  for (int index = start + step; index >= 0 && index < Count(); index += step)
    if ((m_rows[static_cast<std::size_t>(index)].state & wanted) == wanted) return index;
  return -1;
}

int ListView::FindItem(int start, const LVFINDINFOA* find) const {
  if (!find || start < -1 || start >= Count()) return -1;
  // A text search goes before a search by data; with a null text, LVFI_PARAM still works if it is
  // set.
  const bool byText = (find->flags & (LVFI_STRING | LVFI_PARTIAL)) && find->psz;
  if (!byText && !(find->flags & LVFI_PARAM)) return -1;
  const auto matches = [&](int index) {
    if (!byText) return m_rows[static_cast<std::size_t>(index)].data == find->lParam;
    if (find->flags & LVFI_PARTIAL) return StartsWithNoCase(Text(index), find->psz);
    return CompareNoCase(Text(index), find->psz) == 0;
  };
  // With 5 items and start 3, a plain search tries only item 4, while a wrapping one tries 4, 0,
  // 1, 2 and 3, the start last. In an empty list nothing is tried, so the remainder below never
  // divides by zero.
  const int tried = (find->flags & LVFI_WRAP) ? Count() : Count() - (start + 1);
  for (int step = 1; step <= tried; ++step) {
    const int index = (start + step) % Count();
    if (matches(index)) return index;
  }
  return -1;
}

// The items keep their places while the callback runs (it may read them by index); then they move at once.
BOOL ListView::SortItems(PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex) {
  if (!compare) return FALSE;
  const std::size_t count = m_rows.size();
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices instead of rows, and items that compare equal keep their order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (m_rows.size() != count) return false;  // the callback added or deleted items: stop asking
    if (byIndex) return compare(a, b, sortParam) < 0;
    return compare(m_rows[static_cast<std::size_t>(a)].data, m_rows[static_cast<std::size_t>(b)].data, sortParam) < 0;
  });
  if (m_rows.size() != count) return FALSE;
  // The inverse of `order`: with order {2, 0, 1}, placeOf is {1, 2, 0}, so a selection mark on
  // item 0 moves to 1.
  std::vector<int> placeOf(count);
  for (std::size_t place = 0; place < count; ++place)
    placeOf[static_cast<std::size_t>(order[place])] = static_cast<int>(place);
  m_rows = Permuted(std::move(m_rows), order);
  for (std::vector<std::string>& texts : m_texts) texts = Permuted(std::move(texts), order);
  for (int* index : {&m_selectionMark, &m_pressedItem, &m_editedItem})
    if (*index >= 0) *index = placeOf[static_cast<std::size_t>(*index)];
  return TRUE;
}

LRESULT ListView::SetExtendedStyle(WPARAM mask, LPARAM style) {
  // A zero mask means that all bits are replaced. With 0x24 set, mask 0x4 and style 0 leave 0x20,
  // and the answer is the former 0x24.
  const DWORD changing = mask ? static_cast<DWORD>(mask) : 0xFFFFFFFF;
  const DWORD previous =
      std::exchange(m_extendedStyle, (m_extendedStyle & ~changing) | (static_cast<DWORD>(style) & changing));
  const bool checkBoxesNow = HasCheckBoxes();
  if (checkBoxesNow == ((previous & LVS_EX_CHECKBOXES) != 0)) return previous;
  if (checkBoxesNow) {
    if (!m_checkBoxImages) m_checkBoxImages = MakeCheckBoxImages();
    m_stateImages = m_checkBoxImages;
    // Items that already have a state image keep it. As turning the style off leaves these bits
    // alone, check marks come back when it is turned on again.
    for (int index = 0; index < Count(); ++index)
      if (!(m_rows[static_cast<std::size_t>(index)].state & LVIS_STATEIMAGEMASK))
        ChangeState(index, kCheckStateOff, LVIS_STATEIMAGEMASK);
  } else if (m_stateImages == m_checkBoxImages) {
    // Reached only if the view's own images are still in use; a state image list set by the
    // application stays.
    m_stateImages = nullptr;
  }
  return previous;
}

LRESULT ListView::SetImageList(WPARAM kind, HIMAGELIST list) {
  HIMAGELIST* slot = kind == LVSIL_NORMAL  ? &m_normalImages
                     : kind == LVSIL_SMALL ? &m_smallImages
                     : kind == LVSIL_STATE ? &m_stateImages
                                           : nullptr;
  if (!slot) return 0;
  HIMAGELIST previous = std::exchange(*slot, list);
  // The check boxes are the view's own: nobody else holds them.
  return reinterpret_cast<LRESULT>(previous == m_checkBoxImages ? nullptr : previous);
}

int ListView::InsertColumn(int index, const LVCOLUMNA* column) {
  if (!column || index < 0) return -1;
  ListColumn added;
  if ((column->mask & LVCF_TEXT) && column->pszText) added.text = column->pszText;
  if (column->mask & LVCF_FMT) added.format = column->fmt & LVCFMT_JUSTIFYMASK;
  if (column->mask & LVCF_WIDTH) added.width = std::max(column->cx, 0);
  const int at = std::min(index, static_cast<int>(m_columns.size()));
  m_columns.insert(m_columns.begin() + at, std::move(added));
  // m_texts starts with one vector, so the first column adds none; a second adds one with an empty
  // text per existing row.
  if (m_texts.size() < m_columns.size()) m_texts.emplace_back(m_rows.size());
  return at;
}

// Sub-item n belongs to column n, so its texts go with it; column 0 holds the items' own texts and goes
// only as the last column.
BOOL ListView::DeleteColumn(int index) {
  if (index < 0 || index >= static_cast<int>(m_columns.size()) || (index == 0 && m_columns.size() > 1)) return FALSE;
  m_columns.erase(m_columns.begin() + index);
  // The vector for column 0 stays even when the last column goes: the items keep their texts, and
  // m_texts.front() always exists.
  if (index > 0) m_texts.erase(m_texts.begin() + index);
  return TRUE;
}

BOOL ListView::GetColumn(int index, LVCOLUMNA* column) const {
  if (!column || index < 0 || index >= static_cast<int>(m_columns.size())) return FALSE;
  const ListColumn& shown = m_columns[static_cast<std::size_t>(index)];
  if (column->mask & LVCF_TEXT) CopyTextOut(shown.text, column->pszText, column->cchTextMax);
  if (column->mask & LVCF_FMT) column->fmt = shown.format;
  if (column->mask & LVCF_WIDTH) column->cx = shown.width;
  // Columns cannot be reordered here, so sub-item and order are both the index.
  if (column->mask & LVCF_SUBITEM) column->iSubItem = index;
  if (column->mask & LVCF_ORDER) column->iOrder = index;
  return TRUE;
}

BOOL ListView::SetColumn(int index, const LVCOLUMNA* column) {
  if (!column || index < 0 || index >= static_cast<int>(m_columns.size())) return FALSE;
  ListColumn& shown = m_columns[static_cast<std::size_t>(index)];
  if (column->mask & LVCF_TEXT) shown.text = column->pszText ? column->pszText : "";
  if (column->mask & LVCF_FMT) shown.format = column->fmt & LVCFMT_JUSTIFYMASK;
  if (column->mask & LVCF_WIDTH) shown.width = std::max(column->cx, 0);
  return TRUE;
}

BOOL ListView::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= static_cast<int>(m_columns.size())) return FALSE;
  // The two negative codes ask for a measured width; other negative widths, such as -5, end up as
  // 0.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = ColumnContentWidth(index, width == LVSCW_AUTOSIZE_USEHEADER);
  m_columns[static_cast<std::size_t>(index)].width = std::max(width, 0);
  return TRUE;
}

// Measures every item's text in the column, so the cost grows with the list. With texts 25 and 60
// wide and a header of 40, the answer is 60; in column 0, a label starting at 20 makes it 80.
int ListView::ColumnContentWidth(int index, bool withHeader) const {
  const auto at = static_cast<std::size_t>(index);
  int widest = withHeader ? m_look.LabelWidth(m_columns[at].text) : 0;
  for (const std::string& text : m_texts[at]) widest = std::max(widest, m_look.LabelWidth(text));
  if (index == 0) widest += BoxesOf(-1).label.left;  // the images before the label
  return widest;
}

HWND ListView::EditLabel(int index) {
  // Ends an edit in progress as accepted, not cancelled. This may notify the parent, so the index
  // is checked only afterwards.
  FinishLabelEdit(false);
  if (!IsItem(index)) return nullptr;
  // A copy, because the parent gets a writable pointer; what it writes there does not reach the
  // item. The text is read afresh when the editor opens.
  std::string text(Text(index));
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  info.item.iItem = index;
  info.item.pszText = text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  info.item.lParam = m_rows[static_cast<std::size_t>(index)].data;
  info.item.state = m_rows[static_cast<std::size_t>(index)].state;
  if (NotifyParent(LVN_BEGINLABELEDIT, info.hdr) || !IsItem(index)) return nullptr;
  // Scrolling moves the label, so it must come before the editor's place is taken from BoxesOf.
  EnsureVisible(index);
  if (!m_editor.Open(Hwnd(), BoxesOf(index).label, Text(index), m_look.Font())) return nullptr;
  m_editedItem = index;
  return m_editor.Window();
}

void ListView::FinishLabelEdit(bool cancel) {
  // Cleared first, so that a second call during the notification or the closing of the editor
  // returns at once and the parent is told one time.
  const int index = std::exchange(m_editedItem, -1);
  if (index < 0) return;
  std::string text = m_editor.Text();
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = index;
  // A null text tells the parent that the edit was cancelled.
  info.item.pszText = cancel ? nullptr : text.data();
  info.item.cchTextMax = static_cast<int>(text.size()) + 1;
  info.item.lParam = IsItem(index) ? m_rows[static_cast<std::size_t>(index)].data : 0;
  const LRESULT accepted = NotifyParent(LVN_ENDLABELEDIT, info.hdr);
  m_editor.Close();
  // The new text is taken only if the parent answered nonzero and the item still exists.
  if (cancel || !accepted || !IsItem(index)) return;
  ItemChange change;
  change.fields = LVIF_TEXT;
  // Copies up to the first null, so a text that the parent shortened in the buffer is taken as
  // shortened. ApplyChange then still asks through LVN_ITEMCHANGING, which can refuse it.
  change.text = text.c_str();
  ApplyChange(index, change);
}

}  // namespace win::views
