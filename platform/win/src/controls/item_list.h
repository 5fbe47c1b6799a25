// Inside the controls: the items of a list box, which a combo box's list shares; their order, selection and
// searches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/cstring.h"
#include "win/types.h"
#include "win/uidriver.h"
#include "win/wnd.h"

namespace win::classic {

// The answers of failed list messages, the same for list boxes and combo boxes.
constexpr LRESULT kListError = -1;    // LB_ERR, CB_ERR
constexpr LRESULT kListNoSpace = -2;  // LB_ERRSPACE, CB_ERRSPACE
// The tallest item of a list (LB_SETITEMHEIGHT, CB_SETITEMHEIGHT).
constexpr int kLargestItemHeight = 255;

// Whether `text` begins with `prefix` as list boxes search: ASCII letters without regard to case, double-byte
// characters byte for byte, and the prefix ending on one of the text's character boundaries.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  int height = 0;  // an owner-drawn variable row's height
  int check = 0;   // a check list box's BST_ state
};

// Copies an item's text and a NUL into a caller's buffer (LB_GETTEXT, CB_GETLBTEXT); answers its length, or
// kListError without a buffer.
LRESULT CopyItemText(const ListItem& item, LPARAM buffer);

// What CListBox::GetText and CComboBox::GetLBText fill a CString with: the text of the list's item at `index`,
// read with its length and text messages (LB_GETTEXTLEN and LB_GETTEXT, CB_GETLBTEXTLEN and CB_GETLBTEXT);
// empty when the list has no such item.
void ReadItemText(const CWnd& list, UINT lengthMessage, UINT textMessage, int index, CString& text);

class ItemList {
 public:
  int Count() const { return static_cast<int>(m_items.size()); }
  bool Has(LRESULT index) const { return index >= 0 && index < Count(); }
  // Has(index) must hold.
  ListItem& At(LRESULT index) { return m_items[static_cast<std::size_t>(index)]; }
  const ListItem& At(LRESULT index) const { return m_items[static_cast<std::size_t>(index)]; }

  // Adds an item at the end, or, sorted, after the items whose texts sort before it or equal it (ASCII
  // letters without regard to case); answers its index.
  int Add(ListItem item, bool sorted);
  // Inserts an item before `index`, or at the end for -1; kListError for any other index outside the list.
  LRESULT Insert(LRESULT index, ListItem item);
  // Has(index) must hold.
  void Remove(LRESULT index);
  void Clear();

  // The first item after `start` (-1, or the last item: from the first), going round to `start` itself, whose
  // text begins with `text` (exact: is `text`), compared as StartsWithIgnoringCase; kListError when none.
  LRESULT Find(LRESULT start, std::string_view text, bool exact) const;
  // The same over item data, for lists that hold no strings.
  LRESULT FindData(LRESULT start, ULONG_PTR data) const;
  // The item a script names: by index, or the first whose text is the name (as Find, exact); kListError when
  // there is none.
  LRESULT Named(const UiItem& item) const;

  // The selected item, -1 for none; it follows insertions and removals before it and goes with its item.
  LRESULT Selected() const { return m_selected; }
  void Select(LRESULT index) { m_selected = Has(index) ? index : -1; }

 private:
  template <typename Matches>
  LRESULT FindFrom(LRESULT start, Matches matches) const;

  std::vector<ListItem> m_items;
  LRESULT m_selected = -1;
};

}  // namespace win::classic
