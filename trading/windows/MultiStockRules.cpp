/*
 * Works out prices and quantities for orders over a list of stocks. ComputeBuyQuantities resets
 * the rows, then fills them by the chosen rule; LevelPrice takes a price from a quote and
 * SellQuantity a fraction of a holding. OrderSlice gives the next batch of a row, and advancing
 * nOrdered is left to the caller.
 */
#include "windows/MultiStockRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "road/OrderSteps.h"

namespace kestro::multistock {
namespace {

double Bid(const VandQuote& quote, int rank) { return quote.dPrices[tradectrl::kQuoteBid1 + rank]; }
double Ask(const VandQuote& quote, int rank) { return quote.dPrices[tradectrl::kQuoteAsk1 + rank]; }

// A price a quantity can be worked out from: one an order can carry.  A quote's price may be any double (one
// beyond a float's range arrives as infinity, a tiny one divides a total into more shares than exist).
bool Priced(float price) { return ScaledPrice(price, kMultiStockPriceAddend).value_or(0) > 0; }

// A figure truncated toward zero as a count: 0 for NaN, and no further from 0 than any money or shares can be,
// whatever a tiny price divided it into.
std::int64_t Truncated(double value) {
  // Both bounds fit a 64-bit integer; converting an infinite or far larger double would be
  // undefined.
  constexpr double kMostCount = 1e15;
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(value), -kMostCount, kMostCount));
}

// Lots of a non-negative quantity, truncated.
int WholeLots(double quantity) {
  if (!(quantity > 0)) return 0;
  // The cap of 2.0e7 lots keeps the product within int: with lots of 100 it is 2,000,000,000.
  return static_cast<int>(std::min(std::trunc(quantity / kLot), 2.0e7)) * kLot;
}

void EqualAmountShare(double total, int priced, std::span<tagMultiStockRow> rows) {
  const std::int64_t whole = Truncated(total);
  std::int64_t share = priced > 0 ? whole / priced : 0;
  std::int64_t left = priced;
  double spent = 0;
  for (tagMultiStockRow& row : rows) {
    if (!row.bSelected || !Priced(row.fPrice)) continue;
    const double price = row.fPrice;
    const std::int64_t shares = Truncated(static_cast<double>(share) / price);
    // With lots of 100, a rest of 51 or more rounds up: 150 shares give 100, 151 give 200.
    std::int64_t quantity = (shares + 49) / kLot * kLot;
    spent += static_cast<double>(quantity) * price;
    if (spent > static_cast<double>(whole)) quantity = shares / kLot * kLot;
    row.nOrderQuantity = static_cast<int>(std::clamp<std::int64_t>(quantity, 0, INT32_MAX));
    share = left > 0 ? Truncated((static_cast<double>(whole) - spent) / static_cast<double>(left)) : 0;
    --left;
  }
}

// sum is the cost of one lot of each selected row. With lots of 100, a total of 10000 over prices
// 10 and 15 gives 10000 / 2500 = 4 lots, so 400 shares each.
void AmountEqualQuantity(double total, std::span<tagMultiStockRow> rows) {
  const double whole = std::trunc(total);
  double sum = 0;
  for (const tagMultiStockRow& row : rows)
    if (row.bSelected) sum = std::trunc(sum + row.fPrice * kLot);
  if (!(sum > 0)) return;
  const int quantity = static_cast<int>(std::min(std::trunc(whole / sum), 2.0e7)) * kLot;
  for (tagMultiStockRow& row : rows)
    if (row.bSelected) row.nOrderQuantity = quantity;
}

}  // namespace

double Tick(int decimals) {
  if (decimals > 4) return 0;
  return std::pow(10.0, 4 - decimals) * 0.0001;
}

// When the listed price is 0 and the best bid equals the best ask above 0, the price is counted in
// ticks from there: at 10.00 with two decimals, level 2 is 10.02 to buy and 9.98 to sell.
double LevelPrice(const VandQuote& quote, int level, bool buy) {
  const bool ranked = level >= 0 && level < kLastPriceLevel;
  const double listed = ranked ? (buy ? Ask(quote, level) : Bid(quote, level)) : quote.dPrices[tradectrl::kQuoteLast];
  if (listed != 0 || Bid(quote, 0) != Ask(quote, 0) || !(Bid(quote, 0) > 0)) return listed;
  const int steps = ranked ? level : 0;
  return Ask(quote, 0) + (buy ? steps : -steps) * Tick(quote.cDecimals);
}

void ComputeBuyQuantities(int type, double total, int priced, std::span<tagMultiStockRow> rows) {
  for (tagMultiStockRow& row : rows) {
    row.nOrderQuantity = 0;
    row.nOrdered = 0;
    // Must come before the rules run: AmountEqualQuantity tests only the selection, not the price.
    if (total > 0 && !Priced(row.fPrice)) row.bSelected = 0;
  }
  const auto each = [&](auto quantityOf) {
    for (tagMultiStockRow& row : rows)
      if (row.bSelected && Priced(row.fPrice)) row.nOrderQuantity = quantityOf(row);
  };
  switch (type) {
    case kEqualQuantity:
      if (priced > 0) each([&](const tagMultiStockRow&) { return WholeLots(total); });
      break;
    case kAverageQuantity:
      if (priced > 0) each([&](const tagMultiStockRow&) { return WholeLots(total / priced); });
      break;
    case kEqualAmount:
      for (tagMultiStockRow& row : rows)
        row.nOrderQuantity = row.bSelected && row.fPrice >= 0.01 ? WholeLots(total / row.fPrice) : 0;
      break;
    case kAmountEqualQuantity: AmountEqualQuantity(total, rows); break;
    case kAmountEqualShare: EqualAmountShare(total, priced, rows); break;
    default: break;
  }
}

// With lots of 100, 1000 held at index 5 gives 666, rounded to 700; 150 at index 0 rounds to 200
// and is cut back to the 150 held, while 40 gives 0.
int SellQuantity(int held, int fraction) {
  if (held <= 0) return 0;
  static constexpr int kNumerator[kFractionCount] = {1, 1, 1, 1, 1, 2};
  static constexpr int kDenominator[kFractionCount] = {1, 2, 3, 4, 5, 3};
  const int index = fraction >= 0 && fraction < kFractionCount ? fraction : 0;
  const int quantity = static_cast<int>(std::int64_t{held} * kNumerator[index] / kDenominator[index]);
  const int rest = quantity % kLot;
  const int rounded = rest >= kLot / 2 ? quantity - rest + kLot : quantity - rest;
  return std::min(rounded, held);
}

// A batchMax of 0 or less sets no limit; 1000 wanted, 400 ordered and a limit of 500 give 500.
int OrderSlice(const tagMultiStockRow& row, int batchMax) {
  const int left = row.nOrderQuantity - row.nOrdered;
  return batchMax > 0 ? std::min(left, batchMax) : left;
}

}  // namespace kestro::multistock
