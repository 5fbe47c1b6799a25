/*
 * Runs CZylSortIndex over small tables built in memory. Index returns row numbers in key order,
 * Sort moves the rows themselves, Find looks up a key in a table that is already in order, and
 * CompareText compares one key field with a text. The helpers build a table from a plain list of
 * keys and mark each row with its starting place, so that a row can still be recognised after it
 * has moved. The case tables name the failing case in the message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zylfc/ZylSortIndex.h"

namespace {

// Rows of 12 bytes: a number, then a key of 8 bytes.
struct KeyRow {
  // The row's place in the unsorted table; SortOfTextKeysMovesWholeRows reads it back to see that
  // number and key travelled together.
  int number;
  // Padded with zeros, but without a terminator when the text takes all 8 bytes, so a reader has
  // to stop at the field's length as well as at a NUL.
  char key[8];
};
// Has to match the layout of KeyRow: the int takes bytes 0 to 3 and the char array needs no
// padding, so the key runs from 4 to 12.
constexpr int kKeyOffset = 4;
constexpr int kKeyLength = 8;

// Numbers the rows 0, 1, 2 in the order of the keys. Lengths come from the string and not from a
// NUL, so "ab\0z" arrives with the byte behind its NUL intact.
std::vector<KeyRow> RowsOf(const std::vector<std::string>& keys) {
  std::vector<KeyRow> rows;
  for (const std::string& key : keys) {
    // The size is read before the row is added, which gives the first row 0. The empty braces zero
    // the key, so a short text ends in NULs.
    KeyRow row{static_cast<int>(rows.size()), {}};
    // The minimum caps the copy at the field: a text over 8 bytes is cut, and one of exactly 8
    // leaves no NUL.
    std::memcpy(row.key, key.data(), std::min(key.size(), sizeof row.key));
    rows.push_back(row);
  }
  return rows;
}

std::vector<int> IndexOf(const std::vector<KeyRow>& rows, int order = CZylSortIndex::kAscending) {
  return CZylSortIndex::Index(rows.data(), kKeyOffset, kKeyLength, static_cast<int>(rows.size()), sizeof(KeyRow),
                              CZylSortIndex::kKeyText, order);
}

TEST(SortIndexTest, OrdersRowNumbersByTheKeyText) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int order;
    // Entry i is the row that comes i-th, not the rank of row i: keys c, a, b give {1, 2, 0},
    // because row 1 holds a, row 2 holds b and row 0 holds c.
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
  // The cases with equal keys rule out making a descending index by reversing the ascending one:
  // for b, a, b, a the reverse of {1, 3, 0, 2} is {2, 0, 3, 1}, but {0, 2, 1, 3} is expected.
  for (const auto& c : cases) EXPECT_EQ(IndexOf(RowsOf(c.keys), c.order), c.index) << c.name;
}

// Each case spoils one argument of an otherwise good call, so the empty result can be put down to
// it. Index has no separate error value: a refused call and a table without rows look the same to
// the caller.
TEST(SortIndexTest, NothingToIndexGivesAnEmptyIndex) {
  const std::vector<KeyRow> rows = RowsOf({"b", "a"});
  const struct {
    const char* name;
    const void* table;
    // In "key past the row" the key would end at 4 + 9 = 13, one byte beyond the 12-byte row.
    int keyOffset, keyLength, rowCount, rowSize, kind, order;
  } cases[] = {
      {"null table", nullptr, kKeyOffset, kKeyLength, 2, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"no rows", rows.data(), kKeyOffset, kKeyLength, 0, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"negative count", rows.data(), kKeyOffset, kKeyLength, -1, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"key past the row", rows.data(), kKeyOffset, kKeyLength + 1, 2, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"negative key offset", rows.data(), -1, kKeyLength, 2, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"empty key", rows.data(), kKeyOffset, 0, 2, sizeof(KeyRow), CZylSortIndex::kKeyText, 1},
      {"unknown kind", rows.data(), kKeyOffset, kKeyLength, 2, sizeof(KeyRow), 98, 1},
      {"unknown order", rows.data(), kKeyOffset, kKeyLength, 2, sizeof(KeyRow), CZylSortIndex::kKeyText, 2},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(CZylSortIndex::Index(c.table, c.keyOffset, c.keyLength, c.rowCount, c.rowSize, c.kind, c.order).empty())
        << c.name;
}

// The sign works as with strcmp, below zero when the field comes first. The length limits what is
// read from the field, while the text runs to its own NUL.
TEST(SortIndexTest, CompareTextOrdersAsTheIndexDoes) {
  const char key[4] = {'a', 'b', 'c', 'd'};  // no NUL within the field
  EXPECT_EQ(CZylSortIndex::CompareText(key, 4, "abcd"), 0);
  EXPECT_LT(CZylSortIndex::CompareText(key, 4, "abcde"), 0) << "a longer text comes after the field";
  EXPECT_GT(CZylSortIndex::CompareText(key, 3, "ab"), 0);
  // 'a' is 0x61, whereas 0xD5 is negative as a signed char, so a signed comparison would turn this
  // result round.
  EXPECT_LT(CZylSortIndex::CompareText(key, 4, "\xD5\xC5"), 0) << "bytes above 0x7F are large";
  EXPECT_GT(CZylSortIndex::CompareText(key, 4, nullptr), 0) << "null is the empty text";
}

}  // namespace

namespace {

// Rows of 16 bytes: a tag naming the row, a 32-bit key, a 64-bit key.
struct NumberRow {
  char tag[4];
  // Both key fields get the same number, so one table serves both numeric kinds: 4 bytes at offset
  // 4, or 8 bytes at offset 8.
  std::int32_t key32;
  std::int64_t key64;
};

// A key beyond 32 bits survives only in key64: 5000000000 leaves 705032704 in key32.
std::vector<NumberRow> NumberRows(const std::vector<std::int64_t>& keys) {
  std::vector<NumberRow> rows;
  for (std::int64_t key : keys)
    rows.push_back({{static_cast<char>('a' + rows.size())}, static_cast<std::int32_t>(key), key});
  return rows;
}

// Spells the present order of the rows: "bac" means that the second row has come to the front.
std::string Tags(const std::vector<NumberRow>& rows) {
  std::string tags;
  for (const NumberRow& row : rows) tags += row.tag[0];
  return tags;
}

TEST(SortIndexTest, SortPutsTheRowsInKeyOrder) {
  constexpr std::int64_t kFiveThousandMillion = 5000000000;
  const struct {
    const char* name;
    std::vector<std::int64_t> keys;
    int kind;
    int order;
    std::string tags;  // the rows' tags after the sort
  } cases[] = {
      {"int32 ascending", {20030715, 20021231, 20040101}, CZylSortIndex::kKeyInt32, 1, "bac"},
      {"int32 descending", {20030715, 20021231, 20040101}, CZylSortIndex::kKeyInt32, 0, "cab"},
      {"int32 negative first", {1, -1, 0}, CZylSortIndex::kKeyInt32, 1, "bca"},
      {"int32 equal keys keep order", {2, 1, 2, 1}, CZylSortIndex::kKeyInt32, 1, "bdac"},
      {"int32 equal keys keep order, descending", {2, 1, 2, 1}, CZylSortIndex::kKeyInt32, 0, "acbd"},
      {"int64 beyond 32 bits", {kFiveThousandMillion, 1, kFiveThousandMillion + 1}, CZylSortIndex::kKeyInt64, 1,
       "bac"},
      {"one row", {7}, CZylSortIndex::kKeyInt32, 1, "a"},
  };
  for (const auto& c : cases) {
    std::vector<NumberRow> rows = NumberRows(c.keys);
    // Offset and length must agree with the kind, since Sort refuses an int32 key of 8 bytes and
    // an int64 key of 4.
    const int offset = c.kind == CZylSortIndex::kKeyInt32 ? 4 : 8;
    const int length = c.kind == CZylSortIndex::kKeyInt32 ? 4 : 8;
    ASSERT_TRUE(CZylSortIndex::Sort(rows.data(), offset, length, static_cast<int>(rows.size()), sizeof(NumberRow),
                                    c.kind, c.order))
        << c.name;
    EXPECT_EQ(Tags(rows), c.tags) << c.name;
  }
}

TEST(SortIndexTest, SortOfTextKeysMovesWholeRows) {
  std::vector<KeyRow> rows = RowsOf({"c", "a", "张", "b"});
  ASSERT_TRUE(CZylSortIndex::Sort(rows.data(), kKeyOffset, kKeyLength, static_cast<int>(rows.size()), sizeof(KeyRow),
                                  CZylSortIndex::kKeyText, CZylSortIndex::kAscending));
  std::vector<int> numbers;
  for (const KeyRow& row : rows) numbers.push_back(row.number);
  // Rows 1, 3, 0 and 2 held a, b, c and 张, whose first byte lies above 0x7F and so sorts last.
  EXPECT_EQ(numbers, (std::vector<int>{1, 3, 0, 2}));
}

TEST(SortIndexTest, SortRefusesWhatItCannotSort) {
  std::vector<NumberRow> rows = NumberRows({2, 1});
  const struct {
    const char* name;
    void* table;
    int keyOffset, keyLength, rowCount, kind, order;
  } cases[] = {
      {"null table", nullptr, 4, 4, 2, CZylSortIndex::kKeyInt32, 1},
      {"negative count", rows.data(), 4, 4, -1, CZylSortIndex::kKeyInt32, 1},
      {"key past the row", rows.data(), 12, 8, 2, CZylSortIndex::kKeyInt64, 1},
      {"int32 of 8 bytes", rows.data(), 8, 8, 2, CZylSortIndex::kKeyInt32, 1},
      {"int64 of 4 bytes", rows.data(), 4, 4, 2, CZylSortIndex::kKeyInt64, 1},
      {"unknown kind", rows.data(), 4, 4, 2, 98, 1},
      {"unknown order", rows.data(), 4, 4, 2, CZylSortIndex::kKeyInt32, 2},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CZylSortIndex::Sort(c.table, c.keyOffset, c.keyLength, c.rowCount, sizeof(NumberRow), c.kind, c.order))
        << c.name;
    // The same two rows serve all the cases, so a refusal must leave them alone. Their keys are 2
    // and 1: a sort that went ahead in ascending order would show as "ba".
    EXPECT_EQ(Tags(rows), "ab") << c.name;
  }
  EXPECT_TRUE(CZylSortIndex::Sort(rows.data(), 4, 4, 0, sizeof(NumberRow), CZylSortIndex::kKeyInt32, 1))
      << "no rows is sorted";
}

TEST(SortIndexTest, FindGivesTheFirstRowOfTheKey) {
  // Both number tables are written out in key order, because Find is told the order and relies on
  // it.
  std::vector<NumberRow> ascending = NumberRows({1, 3, 3, 3, 8});
  std::vector<NumberRow> descending = NumberRows({8, 3, 3, 1});
  std::vector<KeyRow> texts = RowsOf({"a", "ab", "b", "张"});
  // A numeric key goes in by address and must have the type of its kind, an int32 here and an
  // int64 in find64; findText passes the characters themselves.
  const auto find32 = [](const std::vector<NumberRow>& rows, int order, std::int32_t key) {
    return CZylSortIndex::Find(rows.data(), 4, 4, static_cast<int>(rows.size()), sizeof(NumberRow),
                               CZylSortIndex::kKeyInt32, order, &key);
  };
  const auto find64 = [](const std::vector<NumberRow>& rows, std::int64_t key) {
    return CZylSortIndex::Find(rows.data(), 8, 8, static_cast<int>(rows.size()), sizeof(NumberRow),
                               CZylSortIndex::kKeyInt64, 1, &key);
  };
  const auto findText = [&texts](const char* key) {
    return CZylSortIndex::Find(texts.data(), kKeyOffset, kKeyLength, static_cast<int>(texts.size()), sizeof(KeyRow),
                               CZylSortIndex::kKeyText, 1, key);
  };
  const struct {
    const char* name;
    // Filled in while the array is being built, so the searches have all run before the loop
    // compares them.
    int found;
    int row;
  } cases[] = {
      {"first of equal keys", find32(ascending, 1, 3), 1},
      {"first row", find32(ascending, 1, 1), 0},
      {"last row", find32(ascending, 1, 8), 4},
      {"below every key", find32(ascending, 1, 0), -1},
      {"between keys", find32(ascending, 1, 5), -1},
      {"above every key", find32(ascending, 1, 9), -1},
      {"descending, first of equal keys", find32(descending, 0, 3), 1},
      {"descending, last row", find32(descending, 0, 1), 3},
      {"descending, missing", find32(descending, 0, 2), -1},
      {"int64", find64(ascending, 8), 4},
      {"text", findText("ab"), 1},
      {"text above ASCII", findText("张"), 3},
      {"text prefix is another key", findText("aa"), -1},
      {"no rows", CZylSortIndex::Find(texts.data(), kKeyOffset, kKeyLength, 0, sizeof(KeyRow), 99, 1, "a"), -1},
      {"no key", CZylSortIndex::Find(texts.data(), kKeyOffset, kKeyLength, 4, sizeof(KeyRow), 99, 1, nullptr), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.row) << c.name;
}

}  // namespace
