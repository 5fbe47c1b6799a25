/*
 * Keeps items in a vector together with one selected index, and searches them. Each insertion and
 * removal adjusts that index, which is why Add goes through Insert. Find and FindData rest on one
 * circular search, while CopyItemText and ReadItemText carry an item's text across the message
 * boundary.
 */
#include "item_list.h"

#include <algorithm>
#include <cstring>

#include "win/cstring.h"
#include "win/gbk.h"

namespace win::classic {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  std::size_t pos = 0;
  while (pos < prefix.size() && pos < text.size()) pos += GbkCharLength(text, pos);
  // A prefix that ends inside a double-byte character fails here: one byte against a two-byte
  // character leaves pos at 2, not 1.
  return pos == prefix.size() && GbkEqualsIgnoreCase(text.substr(0, pos), prefix);
}

LRESULT CopyItemText(const ListItem& item, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out) return kListError;
  std::memcpy(out, item.text.c_str(), item.text.size() + 1);
  return static_cast<LRESULT>(item.text.size());
}

void ReadItemText(const CWnd& list, UINT lengthMessage, UINT textMessage, int index, CString& text) {
  const auto length = static_cast<int>(list.SendMessage(lengthMessage, static_cast<WPARAM>(index)));
  if (length < 0) {
    text.Empty();
    return;
  }
  list.SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBufferSetLength(length)));
  text.ReleaseBuffer(length);
}

int ItemList::Add(ListItem item, bool sorted) {
  auto at = m_items.end();
  if (sorted) {
    // The list must already be in this order. Adding "b" to "a", "B", "c" answers 2, behind its
    // equal.
    at = std::upper_bound(m_items.begin(), m_items.end(), item, [](const ListItem& a, const ListItem& b) {
      return CString(a.text).CompareNoCase(b.text.c_str()) < 0;
    });
  }
  const auto index = static_cast<LRESULT>(at - m_items.begin());
  return static_cast<int>(Insert(index, std::move(item)));
}

LRESULT ItemList::Insert(LRESULT index, ListItem item) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return kListError;
  m_items.insert(m_items.begin() + index, std::move(item));
  // An item put in at the selected index pushes the selected one down: selected 2, inserted at 2,
  // gives 3.
  if (m_selected >= index) ++m_selected;
  return index;
}

void ItemList::Remove(LRESULT index) {
  m_items.erase(m_items.begin() + index);
  if (m_selected == index)
    m_selected = -1;
  else if (m_selected > index)
    --m_selected;
}

void ItemList::Clear() {
  m_items.clear();
  m_selected = -1;
}

template <typename Matches>
LRESULT ItemList::FindFrom(LRESULT start, Matches matches) const {
  const LRESULT count = Count();
  // With four items and start 2 the order is 3, 0, 1, 2. An empty list never reaches the division
  // below.
  const LRESULT first = start < -1 || start + 1 >= count ? 0 : start + 1;
  for (LRESULT step = 0; step < count; ++step) {
    const LRESULT index = (first + step) % count;
    if (matches(At(index))) return index;
  }
  return kListError;
}

LRESULT ItemList::Find(LRESULT start, std::string_view text, bool exact) const {
  return FindFrom(start, [&](const ListItem& item) {
    return exact ? GbkEqualsIgnoreCase(item.text, text) : StartsWithIgnoringCase(item.text, text);
  });
}

LRESULT ItemList::FindData(LRESULT start, ULONG_PTR data) const {
  return FindFrom(start, [&](const ListItem& item) { return item.data == data; });
}

LRESULT ItemList::Named(const UiItem& item) const {
  if (item.index >= 0) return Has(item.index) ? item.index : kListError;
  return item.text.empty() ? kListError : Find(-1, item.text, true);
}

}  // namespace win::classic
