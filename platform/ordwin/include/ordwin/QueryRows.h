// The rows of the trading library's query lists: the holdings (tagAns_Fun1023), the orders (tagOrdwinOrderRow,
// 1024 and 1025) and the fills (tagOrdwinFillRow, 1026) are the trading road's records
// (tradectrl/TradeRecords.h); here the holdings fields the list shows besides the named ones.
#pragma once

#include <cstddef>

#include "tradectrl/TradeRecords.h"

namespace ordwin {

// Fields of the holdings row (tagAns_Fun1023) the holdings list shows besides the named ones, in bytes the
// record leaves to the list: integers, then doubles in currency units, the note text of 16 bytes.
inline constexpr std::size_t kHoldNetValueOffset = 0;
inline constexpr std::size_t kHoldTotalNetValueOffset = 8;
inline constexpr std::size_t kHoldNoteOffset = 105;
inline constexpr std::size_t kHoldAvailableOffset = 138;
inline constexpr std::size_t kHoldFrozenOffset = 142;
inline constexpr std::size_t kHoldBoughtOffset = 146;
inline constexpr std::size_t kHoldSoldOffset = 150;
inline constexpr std::size_t kHoldCostPriceOffset = 154;
inline constexpr std::size_t kHoldLastPriceOffset = 162;
inline constexpr std::size_t kHoldValueOffset = 170;
inline constexpr std::size_t kHoldProfitOffset = 178;
inline constexpr std::size_t kHoldProfitRatioOffset = 186;
inline constexpr std::size_t kHoldCostAmountOffset = 194;
inline constexpr std::size_t kHoldBreakEvenOffset = 202;
static_assert(kHoldNoteOffset + 16 <= offsetof(tagAns_Fun1023, nShares));
static_assert(kHoldBreakEvenOffset + 8 <= sizeof(tagAns_Fun1023));

}  // namespace ordwin
