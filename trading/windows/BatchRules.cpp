/*
 * Turns what a user enters in the batch forms into order quantities, prices and preview texts. A
 * single-account batch goes through PlanSingleBatch, which gives a refusal or a plan; a
 * SingleBatchRun made from that plan then hands out one quantity per Next call and holds the
 * progress between calls. For several accounts AllocationTotal picks the total, Allocate writes
 * quantities into the caller's rows, and SplitRowOrders and CountRoundOrders cut and count those
 * rows by the same limit rule. The ladder functions step prices from a start price and lay out the
 * matching panel lines.
 */
#include "windows/BatchRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ordwin/ServerFigures.h"
#include "road/OrderSteps.h"

namespace kestro::batch {

namespace {

constexpr double kPresetCeiling = 9999999900.0;
constexpr double kPresetPriceAddend = 1.001;

// The cast cuts toward zero, so with a lot of 100 a value of 1250 gives 1200 and 99 gives 0. The
// quotient must fit 64 bits, because casting a larger double is undefined.
std::int64_t Lots(double value) { return static_cast<std::int64_t>(value / kLot) * kLot; }
std::int64_t LotsUp(double value) { return static_cast<std::int64_t>(std::ceil(value / kLot)) * kLot; }
// Zero passes as whole lots, which is why CheckValues tests for a value above 0 as well.
bool IsWholeLots(double value) { return std::fmod(value, kLot) == 0; }

Refusal LimitRefusal(const char* what, int limit, FormItem focus) {
  char text[160];
  std::snprintf(text, sizeof text, "%s:%d\n━━━━━━━━━━━━━━━━━\n%s", what, limit, "请重新设置...");
  return {text, focus};
}

// The checks of each mode on its two values; fills target and quantity.
std::optional<Refusal> CheckValues(SingleBatchPlan& plan, double valueA, double valueB, double price,
                                   const BatchLimits& limits) {
  // Target and quantity are written before the tests, so a refused plan is left partly filled and
  // PlanSingleBatch drops it. The order of the tests decides which refusal the user sees when
  // several apply.
  switch (plan.mode) {
    case kTotalBuy:
      plan.target = LotsUp(valueA);
      plan.quantity = static_cast<int>(Lots(valueB));
      // The comparison uses the total already rounded up: 950 with orders of 1000 becomes 1000,
      // passes here, and is refused by the next test because 950 is not whole lots.
      if (plan.target < valueB) return Refusal{"委托总量应大于单笔数量", FormItem::ValueA};
      if (!IsWholeLots(valueA) || plan.target <= 0) return Refusal{"委托总量不规则！", FormItem::ValueA};
      if (!IsWholeLots(valueB) || valueB <= 0) return Refusal{"单笔数量不规则！", FormItem::ValueA};
      return std::nullopt;
    case kTotalSell:
      // A sale's total may contain an odd lot, such as 1050 shares, so it is neither rounded nor
      // tested for whole lots. The quantity per order still has to be whole lots.
      plan.target = static_cast<std::int64_t>(valueA);
      plan.quantity = static_cast<int>(valueB);
      if (plan.target < valueB) return Refusal{"委托总量应大于单笔数量", FormItem::ValueA};
      if (!IsWholeLots(valueB) || valueB <= 0) return Refusal{"单笔数量不规则！", FormItem::ValueA};
      return std::nullopt;
    case kCountBuy:
    case kCountSell:
      // The two values swap roles in the count modes: value B is the number of orders, cut to a
      // whole number, so 0.5 becomes 0 and is refused, and value A is the quantity of each.
      plan.target = static_cast<std::int64_t>(valueB);
      plan.quantity = static_cast<int>(LotsUp(valueA));
      if (plan.target <= 0) return Refusal{"委托笔数应大于零", FormItem::ValueB};
      if (!IsWholeLots(valueA) || valueA <= 0) return Refusal{"单笔数量不规则！", FormItem::ValueA};
      if (plan.target > limits.batchMaxCount)
        return LimitRefusal("委托笔数超过上限", limits.batchMaxCount, FormItem::ValueA);
      return std::nullopt;
    case kAmountBuy:
      plan.target = static_cast<std::int64_t>(valueA);
      plan.quantity = static_cast<int>(Lots(valueB));
      if (valueA <= 0) return Refusal{"委托金额应大于零", FormItem::ValueA};
      if (!IsWholeLots(valueB) || valueB <= 0) return Refusal{"单笔数量不规则！", FormItem::ValueA};
      if (valueB < limits.batchMin) return LimitRefusal("单笔数量小于下限", limits.batchMin, FormItem::ValueA);
      if (valueB > limits.batchMax) return LimitRefusal("单笔数量超过上限", limits.batchMax, FormItem::ValueA);
      // The price has not been checked yet. With value A above 0, a price of 0 makes the quotient
      // infinite and passes this test; the price check in PlanSingleBatch has to catch it.
      if (valueA / price < valueB) return LimitRefusal("委托数量小于单笔数量", limits.batchMin, FormItem::ValueA);
      return std::nullopt;
  }
  return Refusal{"委托总量不规则！", FormItem::ValueA};
}

int ConfirmedOrderCount(const SingleBatchPlan& plan, double valueA) {
  switch (plan.mode) {
    case kCountBuy:
    case kCountSell: return static_cast<int>(plan.target);
    // Cutting the quotient after adding 1 counts a last partial order, but also adds one when the
    // money divides evenly: 25000 at 10.00 in orders of 1000 gives 3, and 20000 gives 3 as well.
    case kAmountBuy: return static_cast<int>(valueA / (plan.quantity * (plan.scaledPrice / double(kPriceScale))) + 1);
    // Adding quantity - 1 rounds the division up, so 1050 shares in orders of 100 count as 11.
    // CheckValues has already ensured that the quantity is above 0.
    default: return static_cast<int>((plan.target + plan.quantity - 1) / plan.quantity);
  }
}

}  // namespace

std::variant<SingleBatchPlan, Refusal> PlanSingleBatch(int mode, double valueA, double valueB, double price,
                                                       const BatchLimits& limits) {
  SingleBatchPlan plan;
  plan.mode = mode;
  // The checks and the scaled price must both come before ConfirmedOrderCount, which divides by
  // the quantity and, for mode 1502, by the price.
  if (auto refusal = CheckValues(plan, valueA, valueB, price, limits)) return *std::move(refusal);
  const std::optional<int> scaled = ScaledPrice(price);
  if (!scaled || *scaled <= 0) return Refusal{"委托价格不能小于零", FormItem::Price};
  plan.scaledPrice = *scaled;
  plan.orderCount = ConfirmedOrderCount(plan, valueA);
  // The count modes are left out because CheckValues already refuses them above the limit. The
  // other modes are only flagged, and SingleBatchRun::Next stops them at its own maximum.
  plan.overLimit = mode != kCountBuy && mode != kCountSell && plan.orderCount > limits.batchMaxCount;
  return plan;
}

SingleBatchRun::SingleBatchRun(const SingleBatchPlan& plan, int batchMaxCount)
    : m_plan(plan), m_nMaxCount(batchMaxCount) {}

// Progress is advanced first and compared with the target afterwards. Once it has passed the
// target it stays past it, so a batch that has ended keeps returning nothing on later calls.
std::optional<int> SingleBatchRun::Next() {
  if (m_nSent >= m_nMaxCount) return std::nullopt;
  const double before = m_dProgress;
  const auto target = static_cast<double>(m_plan.target);
  int quantity = m_plan.quantity;
  switch (m_plan.mode) {
    case kTotalBuy:
    case kTotalSell:
      m_dProgress += quantity;
      if (m_dProgress > target) {
        // The rest is measured from the progress before this order. A total of 1000 in orders of
        // 300 gives 300, 300, 300 and then 1000 - 900 = 100; the following call finds a negative
        // rest and ends. A buy cuts the rest to whole lots, while a sale sends an odd rest as it
        // is.
        std::int64_t rest = m_plan.target - static_cast<std::int64_t>(before);
        if (m_plan.mode == kTotalBuy) rest = rest / kLot * kLot;
        if (rest <= 0 || (m_plan.mode == kTotalBuy && rest < kLot)) return std::nullopt;
        quantity = static_cast<int>(rest);
      }
      break;
    case kCountBuy:
    case kCountSell:
      m_dProgress += 1;
      if (m_dProgress > target) return std::nullopt;
      break;
    case kAmountBuy:
      // Progress is in currency here, not shares, and uses the scaled price so that it agrees with
      // the price stored in the plan.
      m_dProgress += quantity * (m_plan.scaledPrice / double(kPriceScale));
      if (m_dProgress > target) {
        const double rest = target - before;
        if (rest <= 0) return std::nullopt;
        // The money left is turned back into whole lots: with 25000 at 10.00 and orders of 1000,
        // two orders leave 5000, and 5000 * 10000 / 100000 gives a last order of 500. Less than
        // one lot ends the batch.
        quantity = static_cast<int>(Lots(std::trunc(rest * kPriceScale / m_plan.scaledPrice)));
        if (quantity < kLot) return std::nullopt;
        m_plan.quantity = quantity;
      }
      break;
    default: return std::nullopt;
  }
  ++m_nSent;
  return quantity;
}

double PresetTotalQuantity(double availableMoney, double price) {
  const double quantity = availableMoney / (price + kPresetPriceAddend);
  // Written as a negated comparison so that a NaN quotient also gives 0 instead of reaching the
  // cast in Lots.
  if (!(quantity > 0)) return 0;
  // With 100000 of money and a price of 10, the quotient 9090.08 becomes 9000. Of the two ceilings
  // kItemMaximum is the lower, so it is the one that takes effect.
  return static_cast<double>(Lots(std::min({quantity, kPresetCeiling, kItemMaximum})));
}

std::optional<SingleBatchValues> PresetOnStock(int mode, double price, double availableMoney,
                                               std::optional<int> sharesHeld, int batchMin, SingleBatchValues current) {
  constexpr double kLeastPresetPrice = 0.01;
  // A value A already above 0 is kept, so a quantity the user has typed is not overwritten when a
  // stock is entered. A NaN price fails the comparison and presets nothing.
  if (!(price > kLeastPresetPrice) || current.valueA > 0) return std::nullopt;
  switch (mode) {
    case kTotalBuy: return SingleBatchValues{PresetTotalQuantity(availableMoney, price), double(batchMin)};
    case kAmountBuy: return SingleBatchValues{std::min(availableMoney, kItemMaximum), double(batchMin)};
    case kCountBuy:
    case kCountSell: return SingleBatchValues{double(batchMin), current.valueB};
    case kTotalSell:
      if (!sharesHeld) return std::nullopt;
      return SingleBatchValues{double(*sharesHeld), current.valueB};
    default: return std::nullopt;
  }
}

std::optional<double> PickedPrice(const VandQuote& quote, int item) {
  const bool priced = item == tradectrl::kQuoteReference || item == tradectrl::kQuoteLast ||
                      (item >= tradectrl::kQuoteBid1 && item < tradectrl::kQuoteAsk1 + tradectrl::kQuoteLevels) ||
                      item == tradectrl::kQuoteLimitUp || item == tradectrl::kQuoteLimitDown ||
                      (item >= 440 && item <= 449);
  // The price is read by its byte offset and checked against the end of the whole record, then
  // copied with memcpy. A negative item would wrap around in the cast to size_t; the list of
  // permitted items above is what refuses it.
  const std::size_t offset = offsetof(VandQuote, dPrices) + 8 * static_cast<std::size_t>(item);
  if (!priced || offset + sizeof(double) > sizeof quote) return std::nullopt;
  double price = 0;
  std::memcpy(&price, reinterpret_cast<const char*>(&quote) + offset, sizeof price);
  return price;
}

double EnteredPrice(const VandQuote& quote) {
  const double last = quote.dPrices[tradectrl::kQuoteLast];
  return last > 0 ? last : quote.dPrices[tradectrl::kQuoteReference];
}

double PushedStartPrice(const VandQuote& quote) {
  const double last = quote.dPrices[tradectrl::kQuoteTickLast];
  return last > 0 ? last : quote.dPrices[tradectrl::kQuoteTickReference];
}

std::optional<MarketBoard> AccountMarket(int stockKind, int boardWord, const std::string& code) {
  constexpr int kMarketA = 11, kMarketB = 12, kMarketC = 13, kBoardKindBits = 0x16;
  if (code.size() < 6) return std::nullopt;
  // The board is in the upper 16 bits of the word: 0x00010000 gives board 1, whatever the lower
  // half holds.
  const int board = boardWord >> 16;
  if (stockKind == 0) {
    switch (code[0]) {
      case '0': return MarketBoard{kMarketA, 0};
      case '2': return MarketBoard{kMarketB, 0};
      case '6': return MarketBoard{kMarketA, 1};
      case '9': return MarketBoard{kMarketC, 1};
      default: return std::nullopt;
    }
  }
  // All the bits of the mask must be set, not just one: kind 0x36 matches and kind 0x12 does not.
  if ((stockKind & kBoardKindBits) == kBoardKindBits) return MarketBoard{board == 0 ? kMarketB : kMarketC, board};
  return MarketBoard{kMarketA, board};
}

// --- The multi-account allocation ---

namespace {

bool IsBuyStrategy(int strategy) { return strategy <= kLastBuyStrategy; }
bool NeedsPrice(int strategy) { return strategy == 2201 || IsMoneyStrategy(strategy) || strategy == 2208; }

// Rows in order, each taking what is left of the total up to its room; a row whose room holds the rest takes
// it all. room and share are in the total's unit; share turns what a row takes into shares.
template <class Room, class Share, class Used>
void FillInOrder(double total, std::span<AllocationRow> rows, Room room, Share share, Used used) {
  double rest = total;
  for (AllocationRow& row : rows) {
    row.quantity = 0;
    if (!row.ticked) continue;
    const double space = room(row);
    // The two branches leave out a rest of 0, so rows after the total is used up keep the 0 set
    // above. Because used can differ from the room, strategy 2201 subtracts only whole lots: a
    // total of 1000 with rooms of 350.5 and 900 gives 300 and then 700.
    if (rest > 0 && rest <= space) {
      row.quantity = share(rest);
      rest = 0;
    } else if (rest > space) {
      row.quantity = share(space);
      rest -= used(space);
    }
  }
}

// Each ticked row by its weight among the ticked rows; false (nothing changed) when the weights add to nothing.
template <class Weight, class Share>
bool FillByWeight(std::span<AllocationRow> rows, Weight weight, Share share) {
  // The sum is finished before any row is written, so returning false leaves the rows untouched,
  // and the division below cannot be by 0.
  double sum = 0;
  for (const AllocationRow& row : rows)
    if (row.ticked) sum += weight(row);
  if (!(sum > 0)) return false;
  for (AllocationRow& row : rows) row.quantity = row.ticked ? share(weight(row) / sum) : 0;
  return true;
}

void FillEach(std::span<AllocationRow> rows, std::int64_t quantity) {
  for (AllocationRow& row : rows) row.quantity = row.ticked ? quantity : 0;
}

// Whole lots, half a lot or more rounded up within the row's money (buy) or holding (sell).  With a total of
// shares the rows never add up to more: where rounding up would pass it, the last rows rounded up are rounded
// down instead.
void FinalPass(bool buy, double price, std::optional<double> totalShares, std::span<AllocationRow> rows) {
  std::vector<std::size_t> roundedUp;
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    AllocationRow& row = rows[i];
    std::int64_t q = row.quantity;
    // With lots of 100, 350 rounds up to 400 and 349 down to 300. If the row holds only 350
    // shares, the 400 is cut back to 300.
    if (q % kLot >= kLot / 2) {
      q = (q / kLot + 1) * kLot;
      if (buy && q * price > row.money) q = Lots(row.money / price);
      if (!buy && q > row.held) q = row.held / kLot * kLot;
    } else {
      q = q / kLot * kLot;
    }
    // Only rows that really grew are remembered; one cut back by its money or holding is not, so
    // the loop below does not take a second lot from it.
    if (q > row.quantity) roundedUp.push_back(i);
    row.quantity = q;
    sum += q;
  }
  // Selling 500 over three accounts with enough shares starts at 166 each and rounds to 200 each,
  // 600 in all. Walking back from the last row takes one lot off it, leaving 200, 200 and 100.
  for (auto last = roundedUp.rbegin(); totalShares && sum > *totalShares && last != roundedUp.rend(); ++last) {
    rows[*last].quantity -= kLot;
    sum -= kLot;
  }
  for (AllocationRow& row : rows) row.moneyUsed = row.quantity * price;
}

}  // namespace

double AllocationTotal(int strategy, double valueA, double valueB) {
  return IsEqualStrategy(strategy) ? valueB : valueA;
}

void Allocate(int strategy, double total, double price, std::span<AllocationRow> rows) {
  const auto ticked = std::count_if(rows.begin(), rows.end(), [](const AllocationRow& r) { return r.ticked; });
  // The ticked count is a divisor below, so no ticked row must leave before the switch, as must a
  // total that is NaN or not above 0.
  if (!(total > 0) || ticked == 0 || strategy < kFirstStrategy || strategy > kLastStrategy) return;
  if (NeedsPrice(strategy) && !(price > 0)) return;
  const auto money = [](const AllocationRow& r) { return r.money; };
  const auto held = [](const AllocationRow& r) { return static_cast<double>(r.held); };
  const auto lots = [](double shares) { return Lots(shares); };
  const auto whole = [](double shares) { return static_cast<std::int64_t>(shares); };
  switch (strategy) {
    case 2200: FillEach(rows, Lots(total / ticked)); break;
    case 2201:
      // Rows are filled in shares here: the room is what each account's money buys at the price,
      // and only the whole lots taken are subtracted from the total.
      FillInOrder(
          total, rows, [price](const AllocationRow& r) { return r.money / price; }, lots,
          [](double room) { return static_cast<double>(Lots(room)); });
      break;
    case 2202: FillByWeight(rows, money, [total](double part) { return Lots(part * total); }); break;
    case 2203: FillEach(rows, Lots(total / ticked / price)); break;
    // Rows are filled in money here, and a row's whole balance counts as used even where part of
    // it is too small to buy a lot.
    case 2204:
      FillInOrder(
          total, rows, money, [price](double amount) { return Lots(amount / price); },
          [](double amount) { return amount; });
      break;
    case 2205: FillByWeight(rows, money, [total, price](double part) { return Lots(part / price * total); }); break;
    // Shares are not cut to lots at this point, so that FinalPass can see the odd part and round
    // it up or down; the same holds for 2208.
    case 2207: FillEach(rows, static_cast<std::int64_t>(total / ticked)); break;
    case 2208: FillInOrder(total, rows, held, whole, [](double shares) { return shares; }); break;
    case 2209: FillByWeight(rows, held, [total](double part) { return Lots(part * total); }); break;
    default: FillEach(rows, Lots(total)); break;  // 2206, 2210: the same quantity for every account
  }
  // Only a total of shares may limit the sum of the rows. For the equal strategies total is one
  // account's quantity, and for the money strategies it is currency, so comparing either with
  // summed shares would wrongly take lots away.
  const bool sharesTotal = !IsMoneyStrategy(strategy) && !IsEqualStrategy(strategy);
  FinalPass(IsBuyStrategy(strategy), price, sharesTotal ? std::optional<double>(total) : std::nullopt, rows);
}

std::vector<std::int64_t> SplitRowOrders(std::int64_t quantity, std::int64_t limit) {
  std::vector<std::int64_t> orders;
  if (quantity <= 0) return orders;
  // Testing for a limit under one lot also keeps a limit of 0 away from the division below. A
  // quantity of 2500 with a limit of 1000 gives 1000, 1000 and 500.
  if (limit < kLot) return {quantity};
  orders.assign(static_cast<std::size_t>(quantity / limit), limit);
  if (quantity % limit > 0) orders.push_back(quantity % limit);
  return orders;
}

int CountRoundOrders(std::span<const AllocationRow> rows, std::int64_t limit) {
  std::int64_t count = 0;
  for (const AllocationRow& row : rows) {
    if (!row.ticked || row.quantity <= 0) continue;
    // This must follow the same rule as SplitRowOrders, or the announced count would differ from
    // the orders sent: (2500 + 999) / 1000 is 3, matching its three orders.
    count += limit < kLot ? 1 : (row.quantity + limit - 1) / limit;
  }
  return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

std::int64_t AllocatedShares(std::span<const AllocationRow> rows) {
  std::int64_t shares = 0;
  for (const AllocationRow& row : rows)
    if (row.ticked && row.quantity > 0) shares += row.quantity;
  return shares;
}

// --- The ladder ---

int PriceTick(int decimals) {
  int tick = 1;
  // Each decimal short of four multiplies by 10: two decimals give 100, which is 0.01, and three
  // give 10. Decimals outside 0 to 4 are clamped first.
  for (int d = std::clamp(decimals, 0, 4); d < 4; ++d) tick *= 10;
  return tick;
}

std::vector<int> LadderPrices(int function, int startScaled, int step, int decimals) {
  std::vector<int> prices;
  // The step is widened to 64 bits before multiplying, so a large step cannot overflow int and the
  // range test below sees the true price.
  const std::int64_t move = std::int64_t{step} * PriceTick(decimals) * (function == kLadderSell ? -1 : 1);
  std::int64_t price = startScaled;
  for (int k = 0; k < kLadderOrders; ++k, price += move) {
    // A sale starting at 300 with step 1 and two decimals gives 300, 200 and 100, then stops at 0,
    // so callers can get fewer than kLadderOrders prices.
    if (price <= 0 || price > std::numeric_limits<int>::max()) break;
    prices.push_back(static_cast<int>(price));
  }
  return prices;
}

std::optional<std::string> LadderQuantityRefusal(double quantity) {
  const auto q = static_cast<std::int64_t>(quantity);
  if (q < kLot) return "委托数量不正确";
  if (q % kLot != 0) return "委托数量不规则！";
  return std::nullopt;
}

std::vector<PreviewLine> LadderPreview(int function, double startPrice, int step, int decimals, double quantity) {
  const bool sell = function == kLadderSell;
  // The leading 1.0 or -1.0 makes the whole product a double, so one tick of 100 becomes 0.01 and
  // is not lost in an integer division.
  const double move = (sell ? -1.0 : 1.0) * step * PriceTick(decimals) / kPriceScale;
  std::vector<PreviewLine> lines(kLadderOrders);
  for (int k = 0; k < kLadderOrders; ++k) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%d:", sell ? "卖单" : "买单", k + 1);
    lines[k].label = text;
    if (startPrice == 0 || quantity == 0) continue;
    std::snprintf(text, sizeof text, "%.3f  %6d", startPrice + k * move, static_cast<int>(Lots(quantity)));
    lines[k].value = text;
  }
  return lines;
}

namespace {

std::string FormattedNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::vector<PreviewLine> LadderInfoLines(const LadderInfo& info) {
  constexpr int kBondKindMask = 0xF0, kBondKind = 0x30;
  constexpr double kBuyableShare = 0.9970089730807579;
  constexpr int kDefaultDecimals = 2;
  std::vector<PreviewLine> lines;
  const std::optional<double> funds = ordwin::KnownFigure(info.funds);
  lines.push_back({"可用资金:", ordwin::FigureText("%9.2f", funds)});
  lines.push_back({"持股数量:", std::to_string(info.shares)});
  if (info.quote && (info.quote->nKind & kBondKindMask) == kBondKind)
    lines.push_back({"债券利息:", FormattedNumber("%5.3f", info.bondInterest * 0.0001)});
  if (info.function == kLadderBuy) {
    lines.push_back({"以委托价:", FormattedNumber("%5.4f", info.startPrice)});
    std::string buyable = "0";
    if (info.startPrice > 0) {
      // Unknown funds become NaN, which the finite test turns into the unknown-figure text rather
      // than a number. Funds of 10000 at 10.00 give 1000 * 0.997..., shown as 997; the clamp turns
      // a negative result into 0.
      const double units = funds ? std::trunc(*funds / info.startPrice * kBuyableShare) : NAN;
      buyable = std::isfinite(units) ? std::to_string(static_cast<long long>(std::clamp(units, 0.0, ordwin::kLargestFigure)))
                                     : ordwin::kUnknownFigure;
    }
    lines.push_back({"可以购买:", buyable});
  }
  if (info.quote && info.quote->dPrices[tradectrl::kQuoteLimitUp] > 0) {
    char limits[64];
    std::snprintf(limits, sizeof limits, "%.3f/%.3f", info.quote->dPrices[tradectrl::kQuoteLimitUp],
                  info.quote->dPrices[tradectrl::kQuoteLimitDown]);
    lines.push_back({"涨跌停价:", limits});
  }
  // Without a quote the ladder is previewed with two decimals, a tick of 0.01.
  const int decimals = info.quote ? info.quote->cDecimals : kDefaultDecimals;
  // The returned vector is a temporary that lives until the loop ends, so its lines can be moved
  // out instead of copied.
  for (PreviewLine& preview : LadderPreview(info.function, info.startPrice, info.step, decimals, info.quantity))
    lines.push_back(std::move(preview));
  return lines;
}

}  // namespace kestro::batch
