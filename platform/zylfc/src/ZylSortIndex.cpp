#include "zylfc/ZylSortIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace {

// std::string_view compares its characters as unsigned bytes.
std::string_view KeyText(const void* key, int keyLength) {
  const auto* text = static_cast<const char*>(key);
  return {text, strnlen(text, static_cast<std::size_t>(keyLength))};
}

}  // namespace

std::vector<int> CZylSortIndex::Index(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize,
                                      int kind, int order) {
  const bool keyInsideRow = keyOffset >= 0 && keyLength > 0 && keyLength <= rowSize - keyOffset;
  if (!table || rowCount < 1 || !keyInsideRow || kind != kKeyText || (order != kAscending && order != kDescending))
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

int CZylSortIndex::CompareText(const void* key, int keyLength, const char* text) {
  return KeyText(key, keyLength).compare(text ? text : "");
}
