// A sorted index of a table of fixed-size rows by one key field: the row numbers in key order, so that a
// caller can search the table without moving its rows.
#pragma once

#include <vector>

class CZylSortIndex {
 public:
  // Key kinds.
  static constexpr int kKeyText = 99;  // text of up to the key length, ending at its NUL when it has one
  // Orders.
  static constexpr int kDescending = 0;
  static constexpr int kAscending = 1;

  // The row numbers of the table's rowCount rows of rowSize bytes, ordered by the key of keyLength bytes at
  // keyOffset in each row.  Texts compare byte-wise as unsigned bytes; rows with equal keys keep their table
  // order.  Empty for a null table, no rows, a key that does not lie inside the row, or an unknown kind or
  // order.
  static std::vector<int> Index(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind,
                                int order);

  // A text key field of keyLength bytes against a text, as Index orders them: negative when the key comes
  // first, 0 when they are equal, positive when the text comes first.
  static int CompareText(const void* key, int keyLength, const char* text);
};
