// Sorting and searching tables of fixed-size rows by one key field: Index gives the row numbers in key order,
// so that a caller can search the table without moving its rows; Sort puts the rows themselves in key order,
// and Find searches a table so sorted.
#pragma once

#include <vector>

class CZylSortIndex {
 public:
  // Key kinds.
  static constexpr int kKeyInt32 = 108;  // a 32-bit signed integer of 4 bytes
  static constexpr int kKeyInt64 = 54;   // a 64-bit signed integer of 8 bytes
  static constexpr int kKeyText = 99;    // text of up to the key length, ending at its NUL when it has one
  // Orders.
  static constexpr int kDescending = 0;
  static constexpr int kAscending = 1;

  // The row numbers of the table's rowCount rows of rowSize bytes, ordered by the key of keyLength bytes at
  // keyOffset in each row.  Texts compare byte-wise as unsigned bytes; rows with equal keys keep their table
  // order.  Empty for a null table, no rows, a key that does not lie inside the row, or an unknown kind or
  // order.  Only text keys are indexed.
  static std::vector<int> Index(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind,
                                int order);

  // Puts the rows of the table in key order, in place; rows with equal keys keep their order.  Integer keys
  // are as long as their kind says (keyLength 4 or 8).  false, the table untouched, for a null table, a
  // negative count, a key that does not lie inside the row, a key length that does not fit its kind, or an
  // unknown kind or order.
  static bool Sort(void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind, int order);

  // The first row of a table in the order Sort gives whose key equals key (an int32, an int64 or a text, as
  // the kind says; a text counts up to the key length), by binary search; -1 when there is none or the
  // arguments are refused as by Sort.
  static int Find(const void* table, int keyOffset, int keyLength, int rowCount, int rowSize, int kind, int order,
                  const void* key);

  // A text key field of keyLength bytes against a text, as Index orders them: negative when the key comes
  // first, 0 when they are equal, positive when the text comes first.
  static int CompareText(const void* key, int keyLength, const char* text);
};
