// The rows of the trading library's query lists besides the holdings (tagAns_Fun1023, tradectrl/TradeRecords.h):
// the order row of the order queries (1024 all orders of the day, 1025 the cancellable ones), the fill row of
// the fills query (1026), and the cancel request (1011).  The lists read them raw under their column tables,
// so the offsets are format; both ends (the list and the trading server) use these records.
#pragma once

#include <cstddef>

#include "tradectrl/TradeRecords.h"

#pragma pack(push, 1)

// 1024 and 1025, answer set 1: one order.
struct tagOrdwinOrderRow {
  char szFundAccount[16];  // +0
  char szContract[16];     // +16: the contract number the order was placed under
  char cBoard;             // +32
  char szHolder[16];       // +33
  char szStock[8];         // +49
  char szStockName[16];    // +57
  char cSide;              // +73: 'B' buy, 'S' sell
  char cState;             // +74: kOrderOpen ... kOrderRefused
  char reserved75;
  int nTime;               // +76: hhmmss
  int nQuantity;           // +80
  int nFilled;             // +84
  double dPrice;           // +88, currency units
  double dFillPrice;       // +96
  char reserved104[24];
};
static_assert(sizeof(tagOrdwinOrderRow) == 128);
static_assert(offsetof(tagOrdwinOrderRow, szContract) == 16 && offsetof(tagOrdwinOrderRow, szStock) == 49);
static_assert(offsetof(tagOrdwinOrderRow, cSide) == 73 && offsetof(tagOrdwinOrderRow, nTime) == 76);
static_assert(offsetof(tagOrdwinOrderRow, nQuantity) == 80 && offsetof(tagOrdwinOrderRow, dPrice) == 88);

// 1026, answer set 1: one fill.
struct tagOrdwinFillRow {
  char szFundAccount[16];  // +0
  char szContract[16];     // +16
  char cBoard;             // +32
  char szHolder[16];       // +33
  char szStock[8];         // +49
  char szStockName[16];    // +57
  char cSide;              // +73
  char reserved74[2];
  int nTime;               // +76
  int nQuantity;           // +80
  double dPrice;           // +84
  double dAmount;          // +92
  char reserved100[28];
};
static_assert(sizeof(tagOrdwinFillRow) == 128);
static_assert(offsetof(tagOrdwinFillRow, nQuantity) == 80 && offsetof(tagOrdwinFillRow, dAmount) == 92);

// 1011, a cancel: the account block, then the order's contract number and stock.
struct tagReq_Fun1011 {
  tagTradeAccount account;
  char cBoard;           // +145
  char szContract[16];   // +146
  char szStock[8];       // +162
  char reserved170[30];
};
static_assert(sizeof(tagReq_Fun1011) == 200);
static_assert(offsetof(tagReq_Fun1011, szContract) == 146 && offsetof(tagReq_Fun1011, szStock) == 162);

#pragma pack(pop)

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

// tagOrdwinOrderRow::cState.
inline constexpr char kOrderOpen = '0';
inline constexpr char kOrderPartFilled = '1';
inline constexpr char kOrderFilled = '2';
inline constexpr char kOrderCancelled = '3';
inline constexpr char kOrderRefused = '4';

}  // namespace ordwin
