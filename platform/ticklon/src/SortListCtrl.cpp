/*
 * A report list whose rows sort by the heading the user clicks, comparing two cells as whole
 * numbers when both are such and as text otherwise. The headings come from one string of entries
 * set apart by semicolons, and rows are appended with their texts, an image and a data value. A
 * click and a direct call to SortByColumn end in the same sort, which remembers the column and
 * direction so that a second click on that column can turn the order round.
 */
#include "ticklon/SortListCtrl.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The whole text must be the number: "-5" gives -5, while "+5", " 5", "5 KB" and a value too large
// for long long give nothing.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two numbers compare by value, so "9" comes before "10" and "07" counts as equal to "7".
int CompareTexts(std::string_view first, std::string_view second) {
  const std::optional<long long> firstNumber = WholeNumber(first);
  const std::optional<long long> secondNumber = WholeNumber(second);
  if (firstNumber && secondNumber) return *firstNumber < *secondNumber ? -1 : (*firstNumber > *secondNumber ? 1 : 0);
  return first.compare(second);
}

// The width of a heading entry: its decimal after the last comma, or the default when there is none.
int ColumnWidth(std::string_view width) {
  const std::optional<long long> value = WholeNumber(width);
  // Zero, negative values, values above 65535 and text that is no number all fall back to the
  // default width.
  return value && *value > 0 && *value <= 0xFFFF ? static_cast<int>(*value) : CSortListCtrl::kDefaultColumnWidth;
}

// What CompareRows needs: the list and the column and direction of the sort.
struct SortRequest {
  const CSortListCtrl* list;
  int column;
  bool ascending;
};

}  // namespace

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CSortListCtrl::OnColumnClick)
END_MESSAGE_MAP()

int CSortListCtrl::SetHeadings(LPCSTR headings) {
  DeleteAllColumns();
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The old index may now belong to another heading, so the first click after this sorts
  // ascending.
  m_nSortColumn = -1;
  int columns = 0;
  std::string_view rest(headings ? headings : "");
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    // The last entry has no semicolon; end + 1 would wrap to 0 there and read the same entry for
    // ever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (entry.empty()) continue;
    // Splitting at the last comma lets a name hold commas: "Size, KB,80" is "Size, KB" with width
    // 80.
    const std::size_t comma = entry.rfind(',');
    const std::string name(entry.substr(0, comma));
    const int width = comma == std::string_view::npos ? kDefaultColumnWidth : ColumnWidth(entry.substr(comma + 1));
    // Only inserted columns count, so the next index stays right after the last existing column.
    if (InsertColumn(columns, name.c_str(), LVCFMT_LEFT, width) >= 0) ++columns;
  }
  return columns;
}

void CSortListCtrl::DeleteAllColumns() {
  LVCOLUMN column{};
  // The width is asked for just to probe; GetColumn fails at the first index past the end.
  column.mask = LVCF_WIDTH;
  int count = 0;
  while (GetColumn(count, &column)) ++count;
  // Column 0 can only go as the last one.
  while (count > 0) DeleteColumn(--count);
}

int CSortListCtrl::AddItem(std::initializer_list<LPCSTR> texts, int image, DWORD_PTR data) {
  if (texts.size() == 0) return -1;
  const auto* text = texts.begin();
  const int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, GetItemCount(), *text, 0, 0, image,
                             static_cast<LPARAM>(data));
  if (row < 0) return -1;
  // The first text went in with the row itself. A cell that fails ends the filling, but the row
  // stays and its index is still returned.
  for (int column = 1; ++text != texts.end(); ++column)
    if (!SetItemText(row, column, *text)) break;
  return row;
}

void CSortListCtrl::SortByColumn(int column, bool ascending) {
  m_nSortColumn = column;
  m_bSortAscending = ascending;
  // The request may live on the stack because SortItemsEx makes its callbacks before it returns.
  SortRequest request{this, column, ascending};
  SortItemsEx(&CSortListCtrl::CompareRows, reinterpret_cast<DWORD_PTR>(&request));
}

int CSortListCtrl::CompareRows(LPARAM first, LPARAM second, LPARAM sortRequest) {
  const auto& request = *reinterpret_cast<const SortRequest*>(sortRequest);
  // SortItemsEx passes row indices, not the rows' data values, so they can go straight to
  // GetItemText.
  const CString firstText = request.list->GetItemText(static_cast<int>(first), request.column);
  const CString secondText = request.list->GetItemText(static_cast<int>(second), request.column);
  const int order = CompareTexts({firstText.GetString(), static_cast<std::size_t>(firstText.GetLength())},
                                 {secondText.GetString(), static_cast<std::size_t>(secondText.GetLength())});
  return request.ascending ? order : -order;
}

void CSortListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
  SortByColumn(column, column == m_nSortColumn ? !m_bSortAscending : true);
  *pResult = 0;
}
