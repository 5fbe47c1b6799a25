// What the A+H list reads from a quote, the sort key of a row by column, and the text of a cell: the list's
// arithmetic, apart from its window.  Prices are "effective" when they fall back to the previous close.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/PairboardRecords.h"

namespace pairboard {

// Logical columns (the ids that stay with a column when the user reorders them).
enum PairColumn {
  kColNumber, kColACode, kColHCode, kColName, kColAPrice, kColAChange, kColAVolume, kColHPrice, kColHChange,
  kColHVolume, kColPremium, kColPremiumRate, kPairColumnCount
};

// Cell states: rising, falling, unchanged, text just changed.
enum PairCellState { kStateRising, kStateFalling, kStateUnchanged, kStateChanged, kPairStateCount };

// The fields of a quote record the list reads; a record the module left zeroed reads as no price.
struct PairQuote {
  char code[kQuoteNameOffset - kQuoteCodeOffset + 1] = {};
  char name[kQuoteNameSize + 1] = {};
  int decimals = 0;
  char direction = 0;
  double prevClose = 0;
  double price = 0;
  double volume = 0;
  double change = 0;

  static PairQuote Read(const char* record);
  // The latest price when above 0, else the previous close.
  double Effective() const { return price > 0 ? price : prevClose; }
};

// The sides of a row: market letters and code, read within their fields.
std::string_view RowA(const PairRow& row);
std::string_view RowH(const PairRow& row);
// The row's name: its field and the slots it runs on into.
std::string_view RowName(const PairRow& row);
inline std::string_view MarketOf(std::string_view side) { return side.substr(0, 2); }
inline std::string_view CodeOf(std::string_view side) { return side.size() > 2 ? side.substr(2) : ""; }

// The integer key of a row for a sort column other than the name column.
std::int64_t SortKey(int column, int rowIndex, const PairQuote& a, const PairQuote& h);
// The name the list shows (and sorts by): the H quote's name, else the row's.
std::string_view ShownName(const PairRow& row, const PairQuote& h);

// A cell's text and what decides its colour.
struct PairCell {
  bool compared = false;          // the text is compared with the one shown last
  int valueState = kStateUnchanged;  // rising, falling or unchanged, from the value
};

// Writes the text of the cell of column id at display row line into text (size bytes); leaves it as it is
// where the cell shows nothing.  rate: RMB per HKD; at 0 or below no premium is shown.
PairCell FormatCell(int column, int line, const PairRow& row, const PairQuote& a, const PairQuote& h, float rate,
                    char* text, int size);

}  // namespace pairboard
