// The rules of the multi-stock window that need no window: the price of a chosen level from a quote, the
// quantities of the five buy types and of the sell fractions, and the slice of a row that one order carries.
//
// Price levels: 0-4 the ask (buying) or bid (selling) of that rank, 5 the last price.  A quote whose level is
// 0 while bid 1 and ask 1 agree and are above 0 (a stock not yet traded) takes that price moved by one tick
// per level: up when buying, down when selling; level 0 and the last price take it unmoved.
//
// Owner thread: none; plain values.
#pragma once

#include <span>

#include "session/TradeRecords.h"
#include "tradectrl/TradeRecords.h"
#include "windows/WindowKeys.h"

namespace kestro::multistock {

inline constexpr int kBuyFunction = 1600;
inline constexpr int kSellFunction = 1601;
inline constexpr int kPresetOrdersFunction = 1606;
inline constexpr int kLastPriceLevel = 5;

enum BuyType : int { kEqualQuantity, kAverageQuantity, kEqualAmount, kAmountEqualQuantity, kAmountEqualShare };
// Sell fractions: the whole holding, 1/2, 1/3, 1/4, 1/5, 2/3.
inline constexpr int kFractionCount = 6;

// One price unit for a quote with that many decimals: 0.01 for two, 0 for more than four.
double Tick(int decimals);
// The price of level (a level outside 0-4 counts as the last price) for a buy or a sell.
double LevelPrice(const VandQuote& quote, int level, bool buy);

// The quantities of the buy type over the rows (order quantity, ordered quantity), total the form's total
// and priced the number of rows whose quote was found with a price above 0.  Rows without a price are
// deselected when the total is above 0.
void ComputeBuyQuantities(int type, double total, int priced, std::span<tagMultiStockRow> rows);
// The quantity of a holding that a sell fraction gives: to the nearest lot (50 up), never above the holding.
int SellQuantity(int held, int fraction);
// The quantity the next order of a row carries: what is left to order, at most batchMax.
int OrderSlice(const tagMultiStockRow& row, int batchMax);

}  // namespace kestro::multistock
