// The records of the A+H quote list: the pair records the market-data module hands out, the list's rows and
// sort entries, the fields of the module's quote record the list reads, and the codes it calls the module with.
// Sizes and offsets are the module's and the list base's formats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pairboard {

inline constexpr char kMarketDataName[] = "ZylVandData";

// Codes of "ZylVandData".
inline constexpr int kCodeServing = 0x30001006;          // non-zero while quotes are served
inline constexpr int kCodePairs = 0x10000074;            // the pair records (out), their count and the rate
inline constexpr int kCodeMarketMeasure = 0x10003019;    // an integer per market, compared between markets
inline constexpr int kCodeMarketState = 0x10000037;      // an integer compared with 2
inline constexpr int kCodeQuote = 0x10000004;            // fills a quote record
inline constexpr int kCodeSubscribe = static_cast<int>(0xF666F401u);
inline constexpr int kCodeUnsubscribe = static_cast<int>(0xF666F000u);

// One pair of the module (48 bytes): market letters and code of each side, NUL-terminated within the field.
struct PairRecord {
  char h[9];      // "HK" and the H code
  char a[9];      // "SH" and the A code
  char name[30];  // GBK
};
static_assert(sizeof(PairRecord) == 48);

// One row of the list (68 bytes).  The slots are declared to the list base for the number columns; the list
// never writes them.
struct PairRow {
  char a[9];  // market at 0, code from 2
  char h[9];
  char name[18];
  std::int32_t slots[8];
};
static_assert(sizeof(PairRow) == 68);
static_assert(offsetof(PairRow, h) == 9 && offsetof(PairRow, name) == 18 && offsetof(PairRow, slots) == 36);

// One sort entry (56 bytes); the list shows the rows in the order of these entries.
struct PairSortEntry {
  std::int64_t key;
  std::int32_t row;
  std::int32_t unused;
  char nameKey[40];
};
static_assert(sizeof(PairSortEntry) == 56);
static_assert(offsetof(PairSortEntry, row) == 8 && offsetof(PairSortEntry, nameKey) == 16);

// The module's quote record and the fields the list reads.
inline constexpr int kQuoteSize = 8288;
inline constexpr int kQuoteCodeOffset = 32;
inline constexpr int kQuoteNameOffset = 41;
inline constexpr int kQuoteNameSize = 22;
inline constexpr int kQuoteDecimalsOffset = 63;
inline constexpr int kQuoteDirectionOffset = 136;
inline constexpr int kQuotePrevCloseOffset = 296;
inline constexpr int kQuotePriceOffset = 328;
inline constexpr int kQuoteVolumeOffset = 344;
inline constexpr int kQuoteChangeOffset = 376;

// A subscription item: the code as text in bytes 0-7, the market's two letters in bytes 8-9.
struct SubscriptionItem {
  char code[8];
  char market[2];
  char reserved[2];
};
static_assert(sizeof(SubscriptionItem) == 12);

}  // namespace pairboard
