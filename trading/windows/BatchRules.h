// The rules of the batch windows that need no window: the single-account batch (function codes 1500-1504) with
// its checks, confirmation count and one order per answer; the allocation of a total over the accounts of the
// multi-account batch (2200-2210) and how an allocated quantity is split into orders; the prices and preview of
// a ladder (1602 buy, 1603 sell).
//
// Prices here are in the order record's 1/10000 units (ScaledPrice) unless named as currency.
//
// Owner thread: none; plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tradectrl/TradeRecords.h"
#include "windows/WindowKeys.h"

namespace kestro::batch {

// Function codes of the single-account batch.
inline constexpr int kTotalBuy = 1500;   // a total quantity, orders of value B
inline constexpr int kCountBuy = 1501;   // value B orders of value A
inline constexpr int kAmountBuy = 1502;  // a total amount of money, orders of value B
inline constexpr int kTotalSell = 1503;
inline constexpr int kCountSell = 1504;

// Every numeric item of the batch forms stops here; a preset value is kept within it.
inline constexpr double kItemMaximum = 2000000000.0;

// The batch settings (KestroSettings: m_nBatchMin, m_nBatchMax, m_nBatchMaxCount).
struct BatchLimits {
  int batchMin = 100;
  int batchMax = 100000;
  int batchMaxCount = 100;
};

// The form item a refusal puts the focus on.
enum class FormItem { ValueA, ValueB, Price };

struct Refusal {
  std::string text;
  FormItem focus;
};

// What the user confirms for a single-account batch.
struct SingleBatchPlan {
  int mode = kTotalBuy;
  std::int64_t target = 0;  // total quantity, number of orders or whole currency units, by mode
  int quantity = 0;         // per order
  int scaledPrice = 0;
  int orderCount = 0;      // the count the confirmation announces (about, for 1502)
  bool overLimit = false;  // more orders than batchMaxCount: the confirmation says only that many go out
};

// The checks of the confirmation, in their order; the plan or the first refusal.
std::variant<SingleBatchPlan, Refusal> PlanSingleBatch(int mode, double valueA, double valueB, double price,
                                                       const BatchLimits& limits);

// The orders of a confirmed single-account batch, one per call: the quantity of the next order, or nothing
// when the batch is done. Every order handed out counts as sent, taken by the control or not.
class SingleBatchRun {
 public:
  SingleBatchRun(const SingleBatchPlan& plan, int batchMaxCount);
  std::optional<int> Next();
  int sent() const { return m_nSent; }

 private:
  SingleBatchPlan m_plan;
  int m_nMaxCount;
  double m_dProgress = 0;
  int m_nSent = 0;
};

// Value A of mode 1500 preset from a quote: the available money / (price + 1.001), at most 9,999,999,900,
// in whole lots, and never beyond what the item holds.
double PresetTotalQuantity(double availableMoney, double price);

// The values a stock entered presets, once its price is above 0.01 and value A is 0 or less (else nothing):
// 1500 the total that money buys (PresetTotalQuantity) and value B the batch minimum, 1502 the money and the
// minimum, 1501 and 1504 value A the minimum, 1503 the shares held of the stock (nothing when none are).
struct SingleBatchValues {
  double valueA;
  double valueB;
};
std::optional<SingleBatchValues> PresetOnStock(int mode, double price, double availableMoney,
                                               std::optional<int> sharesHeld, int batchMin, SingleBatchValues current);

// --- Quotes ---

// The price a quote board or chart pick of item gives (the quote's dPrices[item]): only for the items 13, 17,
// 40-49, 91, 92 and 440-449 of the record, else nothing.
std::optional<double> PickedPrice(const VandQuote& quote, int item);
// The price a stock entered starts from: its last price, else its reference price.
double EnteredPrice(const VandQuote& quote);
// The price a ladder starts from when the quote is pushed: the pushed last price, else its reference price.
double PushedStartPrice(const VandQuote& quote);

// The market and board of the accounts that trade a stock: from the quote's kind and board word, or for a
// stock of kind 0 (every stock the quotes don't know) from the first digit of its code; nothing for a code
// shorter than six characters or whose first digit names no market.
struct MarketBoard {
  int market;
  int board;
};
std::optional<MarketBoard> AccountMarket(int stockKind, int boardWord, const std::string& code);

// --- The multi-account allocation ---

inline constexpr int kFirstStrategy = 2200;
inline constexpr int kLastStrategy = 2210;
inline constexpr int kLastBuyStrategy = 2206;

// The strategies of a total amount of money (2203-2205), and those that give every account the same quantity
// (2206, 2210); the others spread a total of shares.
inline bool IsMoneyStrategy(int strategy) { return strategy >= 2203 && strategy <= 2205; }
inline bool IsEqualStrategy(int strategy) { return strategy == 2206 || strategy == 2210; }

// One account row of the allocation list.
struct AllocationRow {
  bool ticked = false;
  double money = 0;           // available money
  std::int64_t held = 0;      // shares held
  std::int64_t quantity = 0;  // allocated
  double moneyUsed = 0;       // quantity x price
};

// Spreads total (shares or money, by strategy) over the ticked rows at price (currency), then rounds every
// row to whole lots within its money or holding, and the rows of a total of shares to no more than that total.
// Nothing changes when total is 0 or less, no row is ticked, or the strategy needs a price and has none.
void Allocate(int strategy, double total, double price, std::span<AllocationRow> rows);

// The total a strategy spreads: value B for the equal-quantity strategies, value A otherwise.
double AllocationTotal(int strategy, double valueA, double valueB);

// The orders of one row under the per-order limit (value B as a whole number): orders of the limit and the
// remainder when the limit is 100 or more, else one order of the whole quantity; none for nothing allocated.
std::vector<std::int64_t> SplitRowOrders(std::int64_t quantity, std::int64_t limit);
// How many orders the ticked rows make under that limit: what the confirmation announces and the round sends.
int CountRoundOrders(std::span<const AllocationRow> rows, std::int64_t limit);
// The shares the ticked rows are allocated: what the round sends in all.
std::int64_t AllocatedShares(std::span<const AllocationRow> rows);

// --- The ladder ---

inline constexpr int kLadderBuy = 1602;
inline constexpr int kLadderSell = 1603;
inline constexpr int kLadderOrders = 5;

// One price unit of a stock with that many decimals, in 1/10000 units.
int PriceTick(int decimals);

// The prices of a ladder from its start: up to five, each one step of (step x tick) higher for a buy, lower for
// a sell; it ends before a price that is not above 0 or does not fit the record's 32-bit field.
std::vector<int> LadderPrices(int function, int startScaled, int step, int decimals);

// The refusal of a ladder quantity, or nothing when it is whole lots.
std::optional<std::string> LadderQuantityRefusal(double quantity);

// The five preview lines of the info panel (label, value); the values stay empty while the start price
// (currency) or the quantity is 0.
struct PreviewLine {
  std::string label;
  std::string value;
};
std::vector<PreviewLine> LadderPreview(int function, double startPrice, int step, int decimals, double quantity);

// What the ladder's info panel shows: the available amount's money and shares, a bond's interest, for a buy
// the start price and the shares the money buys, the quote's limit prices (of a stock the quotes know, when
// the upper one is above 0), then the five orders of LadderPreview.
struct LadderInfo {
  int function;
  double funds;
  int shares;
  int bondInterest;  // 1/10000
  double startPrice;
  int step;
  double quantity;
  const VandQuote* quote;  // null for a stock the quotes don't know
};
std::vector<PreviewLine> LadderInfoLines(const LadderInfo& info);

}  // namespace kestro::batch
