/*
 * Sorts, indexes and searches a table of fixed-size rows in one block of memory, by a key at the
 * same offset in each row. Sort, Index and Find put their arguments through one shared check
 * before they read a row. Sort works out a list of row positions first and then moves whole rows,
 * while Index returns such a list for text keys and leaves the table as it is. Find halves its
 * range, so the table must already be in order by the same key, kind and direction.
 */
#include "zylfc/ZylSortIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>

namespace {

// std::string_view compares its characters as unsigned bytes.
std::string_view KeyText(const void* key, int keyLength) {
  const auto* text = static_cast<const char*>(key);
  // A key that fills its field needs no terminating null, and bytes after the first null do not
  // count.
  return {text, strnlen(text, static_cast<std::size_t>(keyLength))};
}

template <class Integer>
Integer KeyInteger(const void* key) {
  Integer value;
  // Copied bytewise because a key may start at an offset that is not aligned for Integer.
  std::memcpy(&value, key, sizeof value);
  return value;
}

bool KeyFitsKind(int keyLength, int kind) {
  switch (kind) {
    case CZylSortIndex::kKeyInt32: return keyLength == sizeof(std::int32_t);
    case CZylSortIndex::kKeyInt64: return keyLength == sizeof(std::int64_t);
    case CZylSortIndex::kKeyText: return keyLength > 0;
    default: return false;
  }
}

bool Accepted(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind, int order) {
  // Subtracting avoids keyOffset + keyLength, which could overflow. With rowSize 10 and keyOffset
  // 8, a keyLength of 3 is refused because only 2 bytes remain.
  const bool keyInsideRow = keyOffset >= 0 && keyLength > 0 && keyLength <= rowSize - keyOffset;
  return table && rowCount >= 0 && keyInsideRow && KeyFitsKind(keyLength, kind) &&
         (order == CZylSortIndex::kAscending || order == CZylSortIndex::kDescending);
}

// <0, 0, >0 as key a comes before, with or after key b in ascending order.
int CompareKeys(const void* a, const void* b, int keyLength, int kind) {
  // Not x - y, which overflows for keys far apart.
  const auto compare = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (kind) {
    case CZylSortIndex::kKeyInt32: return compare(KeyInteger<std::int32_t>(a), KeyInteger<std::int32_t>(b));
    case CZylSortIndex::kKeyInt64: return compare(KeyInteger<std::int64_t>(a), KeyInteger<std::int64_t>(b));
    default: return KeyText(a, keyLength).compare(KeyText(b, keyLength));
  }
}

// The positions of the rows in stable key order; integer keys are taken out once, so that the sort compares
// plain numbers.
template <class Integer>
std::vector<int> IntegerOrder(const char* rows, int keyOffset, int rowCount, int rowSize, int order) {
  std::vector<std::pair<Integer, int>> keys(static_cast<std::size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row)
    keys[row] = {KeyInteger<Integer>(rows + static_cast<std::ptrdiff_t>(row) * rowSize + keyOffset), row};
  // Descending has its own comparison because reversing an ascending result would also reverse
  // equal keys. Keys 5, 7, 5 give positions 1, 0, 2.
  if (order == CZylSortIndex::kAscending)
    std::ranges::stable_sort(keys, [](const auto& a, const auto& b) { return a.first < b.first; });
  else
    std::ranges::stable_sort(keys, [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> positions(keys.size());
  std::ranges::transform(keys, positions.begin(), [](const auto& key) { return key.second; });
  return positions;
}

}  // namespace

std::vector<int> CZylSortIndex::Index(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize,
                                      int kind, int order) {
  // An empty result means either refused arguments or no rows. Sort calls this only after its own
  // check and with at least two rows.
  if (rowCount < 1 || kind != kKeyText || !Accepted(table, keyOffset, keyLength, rowCount, rowSize, kind, order))
    return {};
  const auto* rows = static_cast<const char*>(table);
  const auto keyOf = [&](int row) {
    return KeyText(rows + static_cast<std::ptrdiff_t>(row) * rowSize + keyOffset, keyLength);
  };
  std::vector<int> index(static_cast<std::size_t>(rowCount));
  std::iota(index.begin(), index.end(), 0);
  if (order == kAscending)
    std::ranges::stable_sort(index, [&](int a, int b) { return keyOf(a) < keyOf(b); });
  else
    std::ranges::stable_sort(index, [&](int a, int b) { return keyOf(a) > keyOf(b); });
  return index;
}

bool CZylSortIndex::Sort(void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind, int order) {
  if (!Accepted(table, keyOffset, keyLength, rowCount, rowSize, kind, order)) return false;
  if (rowCount < 2) return true;
  auto* rows = static_cast<char*>(table);
  const std::vector<int> positions =
      kind == kKeyInt32   ? IntegerOrder<std::int32_t>(rows, keyOffset, rowCount, rowSize, order)
      : kind == kKeyInt64 ? IntegerOrder<std::int64_t>(rows, keyOffset, rowCount, rowSize, order)
                          : Index(rows, keyOffset, keyLength, rowCount, rowSize, kind, order);
  const auto size = static_cast<std::size_t>(rowSize);
  std::vector<char> sorted(static_cast<std::size_t>(rowCount) * size);
  // positions[to] is the old row that belongs at place to: 2, 0, 1 puts row 2 first. Writing
  // straight into the table would overwrite rows still to be copied.
  for (std::size_t to = 0; to < positions.size(); ++to)
    std::memcpy(sorted.data() + to * size, rows + static_cast<std::size_t>(positions[to]) * size, size);
  std::memcpy(rows, sorted.data(), sorted.size());
  return true;
}

int CZylSortIndex::Find(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind,
                        int order, const void* key) {
  if (!key || !Accepted(table, keyOffset, keyLength, rowCount, rowSize, kind, order)) return -1;
  const auto* rows = static_cast<const char*>(table);
  // The first row whose key does not come before the searched one.
  int low = 0, high = rowCount;
  // Rows before low come before the key; rows from high on do not. Searching 10, 20, 20, 30 for 20
  // moves high to 2, then 1, then low to 1, the first of the equal rows.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    const int compared =
        CompareKeys(rows + static_cast<std::ptrdiff_t>(middle) * rowSize + keyOffset, key, keyLength, kind);
    if (order == kAscending ? compared < 0 : compared > 0)
      low = middle + 1;
    else
      high = middle;
  }
  // low equals rowCount when every row comes before the key, so it is tested before that row is
  // read.
  const bool found =
      low < rowCount &&
      CompareKeys(rows + static_cast<std::ptrdiff_t>(low) * rowSize + keyOffset, key, keyLength, kind) == 0;
  return found ? low : -1;
}

int CZylSortIndex::CompareText(const void* key, int keyLength, const char* text) {
  // Only key is limited to keyLength; text is compared up to its null, so one longer than the
  // field never matches.
  return KeyText(key, keyLength).compare(text ? text : "");
}
