#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zylfc/ZylSortIndex.h"

namespace {

// Rows of 12 bytes: a number, then a key of 8 bytes.
struct Row {
  int number;
  char key[8];
};
constexpr int kKeyOffset = 4;
constexpr int kKeyLength = 8;

std::vector<Row> RowsOf(const std::vector<std::string>& keys) {
  std::vector<Row> rows;
  for (const std::string& key : keys) {
    Row row{static_cast<int>(rows.size()), {}};
    std::memcpy(row.key, key.data(), std::min(key.size(), sizeof row.key));
    rows.push_back(row);
  }
  return rows;
}

std::vector<int> IndexOf(const std::vector<Row>& rows, int order = CZylSortIndex::kAscending) {
  return CZylSortIndex::Index(rows.data(), kKeyOffset, kKeyLength, static_cast<int>(rows.size()), sizeof(Row),
                              CZylSortIndex::kKeyText, order);
}

TEST(SortIndexTest, OrdersRowNumbersByTheKeyText) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int order;
    std::vector<int> index;
  } cases[] = {
      {"one row", {"b"}, CZylSortIndex::kAscending, {0}},
      {"ascending", {"c", "a", "b"}, CZylSortIndex::kAscending, {1, 2, 0}},
      {"descending", {"c", "a", "b"}, CZylSortIndex::kDescending, {0, 2, 1}},
      {"equal keys keep table order", {"b", "a", "b", "a"}, CZylSortIndex::kAscending, {1, 3, 0, 2}},
      {"equal keys keep table order, descending", {"b", "a", "b", "a"}, CZylSortIndex::kDescending, {0, 2, 1, 3}},
      {"a prefix comes first", {"abc", "ab", "a"}, CZylSortIndex::kAscending, {2, 1, 0}},
      {"bytes compare unsigned: GBK after ASCII", {"张三", "zz", "001"}, CZylSortIndex::kAscending, {2, 1, 0}},
      {"bytes after the NUL don't count", {std::string("ab\0z", 4), std::string("ab\0a", 4)},
       CZylSortIndex::kAscending, {0, 1}},
      {"a key filling its field without NUL", {"zzzzzzzz", "aaaaaaaa"}, CZylSortIndex::kAscending, {1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexOf(RowsOf(c.keys), c.order), c.index) << c.name;
}

TEST(SortIndexTest, NothingToIndexGivesAnEmptyIndex) {
  const std::vector<Row> rows = RowsOf({"b", "a"});
  const struct {
    const char* name;
    const void* table;
    int keyOffset, keyLength, rowCount, rowSize, kind, order;
  } cases[] = {
      {"null table", nullptr, kKeyOffset, kKeyLength, 2, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"no rows", rows.data(), kKeyOffset, kKeyLength, 0, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"negative count", rows.data(), kKeyOffset, kKeyLength, -1, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"key past the row", rows.data(), kKeyOffset, kKeyLength + 1, 2, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"negative key offset", rows.data(), -1, kKeyLength, 2, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"empty key", rows.data(), kKeyOffset, 0, 2, sizeof(Row), CZylSortIndex::kKeyText, 1},
      {"unknown kind", rows.data(), kKeyOffset, kKeyLength, 2, sizeof(Row), 98, 1},
      {"unknown order", rows.data(), kKeyOffset, kKeyLength, 2, sizeof(Row), CZylSortIndex::kKeyText, 2},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(CZylSortIndex::Index(c.table, c.keyOffset, c.keyLength, c.rowCount, c.rowSize, c.kind, c.order).empty())
        << c.name;
}

TEST(SortIndexTest, CompareTextOrdersAsTheIndexDoes) {
  const char key[4] = {'a', 'b', 'c', 'd'};  // no NUL within the field
  EXPECT_EQ(CZylSortIndex::CompareText(key, 4, "abcd"), 0);
  EXPECT_LT(CZylSortIndex::CompareText(key, 4, "abcde"), 0) << "a longer text comes after the field";
  EXPECT_GT(CZylSortIndex::CompareText(key, 3, "ab"), 0);
  EXPECT_LT(CZylSortIndex::CompareText(key, 4, "\xD5\xC5"), 0) << "bytes above 0x7F are large";
  EXPECT_GT(CZylSortIndex::CompareText(key, 4, nullptr), 0) << "null is the empty text";
}

}  // namespace
