/*
 * Checks the batch rules as plain calculations, with no window and no server. Form values go into
 * PlanSingleBatch, which answers with either a plan or a Refusal, and a plan is then played
 * through SingleBatchRun to get the quantities of its orders. Allocate spreads a total over
 * account rows in place, and SplitRowOrders and CountRoundOrders must agree on how many orders
 * come of it. The ladder functions turn a start price and a step into five or fewer prices and
 * into panel lines. The tests are tables of named rows, so a new rule is mostly a new row.
 */
#include "windows/BatchRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kestro::batch;
using Quantities = std::vector<std::int64_t>;

// --- The single-account batch ---

std::vector<int> RunBatch(const SingleBatchPlan& plan, int maxCount) {
  // An empty result from Next ends the loop, not a quantity of 0. maxCount is given to the run
  // apart from the plan, because the plan may announce more orders than the run sends.
  SingleBatchRun run(plan, maxCount);
  std::vector<int> orders;
  while (auto quantity = run.Next()) orders.push_back(*quantity);
  return orders;
}

// Values A and B change meaning with the mode. A total mode reads A as the shares in all and B as
// the shares per order, the amount mode reads A as money, and a count mode reads A as the shares
// per order and B as the number of orders.
struct SingleBatchCase {
  const char* name;
  int mode;
  double valueA, valueB, price;
  // In order: the smallest quantity per order, the largest, and the most orders of one batch. `{}`
  // leaves them at their defaults.
  BatchLimits limits;
  std::vector<int> orders;  // the orders sent, one per answer
  // Can be more than the orders sent. 10000 at 9.99 buys 1001 shares, which by 1000 is announced
  // as 2 orders, but the 1 share left is below a lot and is not sent.
  int announced;            // the confirmation's count
  bool limitLine;
};

// Buys and sells treat the remainder differently. A total sell of 1050 by 300 ends with an order
// of 150, odd shares included, while the amount buy drops a rest smaller than a lot.
TEST(SingleBatchTest, ConfirmedBatchesSendTheirOrdersOneAfterAnother) {
  const SingleBatchCase cases[] = {
      {"total buy with a remainder", kTotalBuy, 1000, 300, 10, {}, {300, 300, 300, 100}, 4, false},
      {"total buy of a large first order", kTotalBuy, 1000, 700, 10, {}, {700, 300}, 2, false},
      {"total sell keeps odd shares", kTotalSell, 1050, 300, 10, {}, {300, 300, 300, 150}, 4, false},
      {"amount buy stops below a lot", kAmountBuy, 10000, 1000, 9.99, {1000, 100000, 100}, {1000}, 2, false},
      {"count buy", kCountBuy, 200, 5, 10, {}, {200, 200, 200, 200, 200}, 5, false},
      {"count sell", kCountSell, 300, 2, 10, {}, {300, 300}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto planned = PlanSingleBatch(c.mode, c.valueA, c.valueB, c.price, c.limits);
    // The streamed message is evaluated only when the assertion fails, so std::get<Refusal> does
    // not throw for a row that did give a plan.
    ASSERT_TRUE(std::holds_alternative<SingleBatchPlan>(planned)) << std::get<Refusal>(planned).text;
    const auto& plan = std::get<SingleBatchPlan>(planned);
    EXPECT_EQ(plan.orderCount, c.announced);
    EXPECT_EQ(plan.overLimit, c.limitLine);
    EXPECT_EQ(RunBatch(plan, c.limits.batchMaxCount), c.orders);
  }
}

// 15000 shares by 100 make 150 orders against a limit of 100. The plan keeps the full 150 for the
// confirmation and sets overLimit, and the cut to 100 happens in the run.
TEST(SingleBatchTest, ABatchOverTheCountLimitSaysSoAndStopsThere) {
  const BatchLimits limits{100, 100000, 100};
  const auto plan = std::get<SingleBatchPlan>(PlanSingleBatch(kTotalBuy, 15000, 100, 10, limits));
  EXPECT_EQ(plan.orderCount, 150);
  EXPECT_TRUE(plan.overLimit);
  EXPECT_EQ(RunBatch(plan, limits.batchMaxCount).size(), 100u);
}

// Each row is meant to break one rule. With at least 1000 and at most 5000 shares per order, 50000
// of money at 10 would pay for 5000 shares, so an order of 500 fails on the minimum alone. 5000 of
// money pays for 500 shares, less than one order of 1000. A count of 101 is refused outright,
// unlike a total that comes to too many orders.
TEST(SingleBatchTest, ValuesThatMakeNoBatchAreRefusedWithTheirItem) {
  const BatchLimits limits{1000, 5000, 100};
  const struct {
    const char* name;
    int mode;
    // Orders carry the price as a whole number of ten-thousandths. 300000 would become
    // 3,000,000,000, above the 2,147,483,647 a signed 32-bit field holds, so it is refused with
    // the same text as a price of 0.
    double valueA, valueB, price;
    std::string text;
    FormItem focus;
  } cases[] = {
      {"total not in lots", kTotalBuy, 1050, 300, 10, "委托总量不规则！", FormItem::ValueA},
      {"total below one order", kTotalBuy, 200, 300, 10, "委托总量应大于单笔数量", FormItem::ValueA},
      {"order not in lots", kTotalSell, 1000, 150, 10, "单笔数量不规则！", FormItem::ValueA},
      {"no orders", kCountBuy, 200, 0, 10, "委托笔数应大于零", FormItem::ValueB},
      {"too many orders", kCountBuy, 200, 101, 10,
       "委托笔数超过上限:100\n━━━━━━━━━━━━━━━━━\n请重新设置...", FormItem::ValueA},
      {"no money", kAmountBuy, 0, 1000, 10, "委托金额应大于零", FormItem::ValueA},
      {"order below the minimum", kAmountBuy, 50000, 500, 10,
       "单笔数量小于下限:1000\n━━━━━━━━━━━━━━━━━\n请重新设置...", FormItem::ValueA},
      {"order above the maximum", kAmountBuy, 500000, 6000, 10,
       "单笔数量超过上限:5000\n━━━━━━━━━━━━━━━━━\n请重新设置...", FormItem::ValueA},
      {"money for less than one order", kAmountBuy, 5000, 1000, 10,
       "委托数量小于单笔数量:1000\n━━━━━━━━━━━━━━━━━\n请重新设置...", FormItem::ValueA},
      {"price 0", kTotalBuy, 1000, 300, 0, "委托价格不能小于零", FormItem::Price},
      {"price beyond the record", kTotalBuy, 1000, 300, 300000, "委托价格不能小于零", FormItem::Price},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto planned = PlanSingleBatch(c.mode, c.valueA, c.valueB, c.price, limits);
    ASSERT_TRUE(std::holds_alternative<Refusal>(planned));
    EXPECT_EQ(std::get<Refusal>(planned).text, c.text);
    EXPECT_EQ(std::get<Refusal>(planned).focus, c.focus);
  }
}

TEST(SingleBatchTest, ThePresetTotalStaysWithinTheItem) {
  // 100000 at 8.999 would pay for about 11112 shares. The expected preset is 10000, so it is not
  // the plain quotient.
  EXPECT_EQ(PresetTotalQuantity(100000, 8.999), 10000);
  EXPECT_EQ(PresetTotalQuantity(0, 10), 0);
  // Money for more than the item can hold: the item's maximum, never a wrapped or negative quantity.
  EXPECT_EQ(PresetTotalQuantity(1e13, 0.01), kItemMaximum);
}

TEST(SingleBatchTest, AStockEnteredPresetsTheValuesOfItsMode) {
  constexpr int kMin = 300;
  const struct {
    const char* name;
    int mode;
    double price;
    // Empty when the account does not hold the stock. A total sell then has nothing to preset,
    // while the other modes here don't need it.
    std::optional<int> held;
    SingleBatchValues current;
    // An empty preset leaves the form as it is. Otherwise both values are given, with a value B
    // already in the form kept: {0, 7} becomes {300, 7} for a count buy, but {0, 0} gets the
    // minimum 300 as B for a total buy.
    std::optional<SingleBatchValues> preset;
  } cases[] = {
      {"total buy: what the money buys", kTotalBuy, 9.999, std::nullopt, {0, 0}, SingleBatchValues{9000, kMin}},
      {"amount buy: the money", kAmountBuy, 10, std::nullopt, {0, 0}, SingleBatchValues{100000, kMin}},
      {"count buy: the minimum per order", kCountBuy, 10, std::nullopt, {0, 7}, SingleBatchValues{kMin, 7}},
      {"count sell", kCountSell, 10, std::nullopt, {0, 7}, SingleBatchValues{kMin, 7}},
      {"total sell: the shares held", kTotalSell, 10, 1200, {0, 7}, SingleBatchValues{1200, 7}},
      {"total sell of a stock not held", kTotalSell, 10, std::nullopt, {0, 7}, std::nullopt},
      {"a value A typed already", kTotalBuy, 10, std::nullopt, {500, 0}, std::nullopt},
      {"a price of one cent", kTotalBuy, 0.01, std::nullopt, {0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto preset = PresetOnStock(c.mode, c.price, 100000, c.held, kMin, c.current);
    // Compared before either side is read, since reading an empty optional is undefined. After
    // this line an empty preset means that both are empty, and the row is done.
    ASSERT_EQ(preset.has_value(), c.preset.has_value());
    if (!preset) continue;
    EXPECT_DOUBLE_EQ(preset->valueA, c.preset->valueA);
    EXPECT_DOUBLE_EQ(preset->valueB, c.preset->valueB);
  }
}

// --- Quotes ---

TEST(QuoteTest, PicksOfPricedItemsAndPushesGiveThePrice) {
  auto quote = std::make_unique<VandQuote>();
  // Each price names its own slot, so 13.5 can only have come from item 13. Slots from 100 up are
  // left alone, which is why item 449 is expected to pick a price of 0.0, unlike item 439, which
  // gives no price at all.
  for (int item = 0; item < 100; ++item) quote->dPrices[item] = item + 0.5;
  const struct {
    const char* name;
    int item;
    std::optional<double> price;
  } picks[] = {
      {"reference", 13, 13.5}, {"last", 17, 17.5},       {"bid 1", 40, 40.5},       {"ask 5", 49, 49.5},
      {"limit up", 91, 91.5},  {"limit down", 92, 92.5}, {"a further level", 449, 0.0},
      {"volume", 18, std::nullopt}, {"between the levels", 439, std::nullopt}, {"negative", -1, std::nullopt},
  };
  for (const auto& pick : picks) EXPECT_EQ(PickedPrice(*quote, pick.item), pick.price) << pick.name;

  EXPECT_DOUBLE_EQ(PushedStartPrice(*quote), 6.5) << "the pushed last price";
  // A price of 0 counts as absent. Pushes and entered stocks read different slots: 6.5 then 2.5
  // for a push, 17.5 then 13.5 for a stock entered.
  quote->dPrices[tradectrl::kQuoteTickLast] = 0;
  EXPECT_DOUBLE_EQ(PushedStartPrice(*quote), 2.5) << "else the pushed reference price";
  EXPECT_DOUBLE_EQ(EnteredPrice(*quote), 17.5);
  quote->dPrices[tradectrl::kQuoteLast] = 0;
  EXPECT_DOUBLE_EQ(EnteredPrice(*quote), 13.5);
}

// --- The allocation ---

struct GivenRow {
  bool ticked;
  double money;
  std::int64_t held;
};

// Allocate writes its results into the rows it is given. The quantity and the money used start at
// 0 here, so a row that Allocate leaves alone comes back as 0.
Quantities AllocateRows(int strategy, double total, double price, const std::vector<GivenRow>& given) {
  std::vector<AllocationRow> rows;
  for (const GivenRow& r : given) rows.push_back({r.ticked, r.money, r.held, 0, 0});
  Allocate(strategy, total, price, rows);
  Quantities quantities;
  for (const AllocationRow& row : rows) quantities.push_back(row.quantity);
  return quantities;
}

TEST(AllocationTest, EveryStrategySpreadsItsTotal) {
  const std::vector<GivenRow> rich3{{true, 1e6, 5000}, {true, 1e6, 5000}, {true, 1e6, 5000}};
  const struct {
    const char* name;
    int strategy;
    // The total means different things by strategy: shares to spread (2200 to 2202 and 2207 to
    // 2209), money to spread (2203 to 2205), or the shares for each ticked row (2206 and 2210).
    double total, price;
    std::vector<GivenRow> rows;
    // Shares come out in lots of 100. 2205 splits 10000 of money 3 to 1 into 7500 and 2500, so 750
    // and 250 shares, cut to 700 and 200. 2207 splits 1650 into three parts of 550: the first goes
    // up to 600, and a second 600 would bring the sum to 1700, over the total, so the others go
    // down to 500.
    Quantities expected;
  } cases[] = {
      {"2200 equal parts in lots", 2200, 1000, 10, rich3, {300, 300, 300}},
      {"2200 money cap only for a rounded-up part", 2200, 1000, 10, {{true, 2000, 0}, {true, 1e6, 0}}, {500, 500}},
      {"2201 in order, the rest going on", 2201, 1200, 10, {{true, 5000, 0}, {true, 20000, 0}}, {500, 700}},
      {"2201 a room equal to the rest takes it", 2201, 500, 10, {{true, 5000, 0}, {true, 20000, 0}}, {500, 0}},
      {"2202 by money", 2202, 1000, 10, {{true, 6000, 0}, {true, 3000, 0}, {true, 1000, 0}}, {600, 300, 100}},
      {"2203 money in equal parts", 2203, 10000, 10, {{true, 1e6, 0}, {true, 1e6, 0}}, {500, 500}},
      {"2204 money in order", 2204, 12000, 10, {{true, 5000, 0}, {true, 20000, 0}}, {500, 700}},
      {"2204 money equal to the rest takes it", 2204, 5000, 10, {{true, 5000, 0}, {true, 20000, 0}}, {500, 0}},
      {"2205 money by money", 2205, 10000, 10, {{true, 30000, 0}, {true, 10000, 0}}, {700, 200}},
      {"2206 the same for each", 2206, 1000, 10, {{true, 1e6, 0}, {false, 1e6, 0}, {true, 1e6, 0}}, {1000, 0, 1000}},
      {"2207 equal parts then lots", 2207, 1000, 10, rich3, {300, 300, 300}},
      {"2207 rounded up within the holding", 2207, 1100, 10, {{true, 0, 500}, {true, 0, 5000}}, {500, 600}},
      {"2207 rounded up within the total", 2207, 1100, 10, {{true, 0, 5000}, {true, 0, 5000}}, {600, 500}},
      {"2207 only as many rounded up as the total holds", 2207, 1650, 10, rich3, {600, 500, 500}},
      {"2208 a half lot rounded down within the total", 2208, 150, 10, {{true, 0, 5000}}, {100}},
      {"2208 in order", 2208, 1200, 10, {{true, 0, 500}, {true, 0, 5000}}, {500, 700}},
      {"2208 a holding equal to the rest takes it", 2208, 500, 10, {{true, 0, 500}, {true, 0, 5000}}, {500, 0}},
      {"2209 by holding", 2209, 1000, 10, {{true, 0, 3000}, {true, 0, 1000}}, {700, 200}},
      {"2210 the same for each", 2210, 400, 10, {{true, 0, 500}, {true, 0, 500}}, {400, 400}},
      {"2203 rounded up and cut to whole lots of money", 2203, 11000, 10, {{true, 5990, 0}, {true, 1e6, 0}},
       {500, 500}},
      {"no price leaves the rows", 2201, 1000, 0, {{true, 5000, 0}}, {0}},
      {"no total leaves the rows", 2200, 0, 10, rich3, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllocateRows(c.strategy, c.total, c.price, c.rows), c.expected);
  }
}

TEST(AllocationTest, TheMoneyUsedFollowsTheQuantity) {
  // The unticked row starts with 700 shares on purpose. Allocate must clear what an earlier
  // allocation left there, or that row would still look as if it had an order.
  std::vector<AllocationRow> rows{{true, 1e6, 0, 0, 0}, {false, 1e6, 0, 700, 0}};
  Allocate(2206, 1000, 10.5, rows);
  EXPECT_EQ(rows[0].moneyUsed, 10500);
  EXPECT_EQ(rows[1].quantity, 0);
  EXPECT_EQ(rows[1].moneyUsed, 0);
}

// A limit of 250 is used as it is, though it is no whole number of lots. A limit of 50 is below
// one lot and does not split at all, so 1000 shares stay one order.
TEST(AllocationTest, TheConfirmationCountsTheOrdersTheRoundSends) {
  const struct {
    const char* name;
    std::int64_t quantity, limit;
    Quantities orders;
  } cases[] = {
      {"limit 300", 1000, 300, {300, 300, 300, 100}},
      {"limit 250 not in lots", 1000, 250, {250, 250, 250, 250}},
      {"limit below a lot: the whole quantity", 1000, 50, {1000}},
      {"nothing allocated", 0, 300, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitRowOrders(c.quantity, c.limit), c.orders);
    // The unticked row's 900 shares must add nothing. At a limit of 300 they would raise the count
    // from 4 to 7.
    const AllocationRow rows[] = {{true, 0, 0, c.quantity, 0}, {false, 0, 0, 900, 0}};
    EXPECT_EQ(CountRoundOrders(rows, c.limit), static_cast<int>(c.orders.size()));
  }
}

// --- The ladder ---

TEST(LadderTest, PricesStepFromTheStartPrice) {
  const struct {
    const char* name;
    // The start price is in ten-thousandths, and a step is one unit of the last decimal. With 2
    // decimals a step of 2 adds 200 to 100000, and with 3 decimals a step of 1 adds 10. With none,
    // 500 steps add 5,000,000, and 2,152,000,000 no longer fits the record, so one price is left.
    int function, start, step, decimals;
    std::vector<int> prices;
  } cases[] = {
      {"buy step 2", kLadderBuy, 100000, 2, 2, {100000, 100200, 100400, 100600, 100800}},
      {"sell step 1", kLadderSell, 100000, 1, 2, {100000, 99900, 99800, 99700, 99600}},
      {"three decimals", kLadderBuy, 10000, 1, 3, {10000, 10010, 10020, 10030, 10040}},
      {"a sell reaching 0 ends early", kLadderSell, 300, 1, 2, {300, 200, 100}},
      {"a buy beyond the record ends early", kLadderBuy, 2147000000, 500, 0, {2147000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LadderPrices(c.function, c.start, c.step, c.decimals), c.prices);
  }
}

// Two refusals for two faults: 150 holds a lot but is no whole number of lots, while 50 is less
// than one lot.
TEST(LadderTest, QuantitiesAreWholeLots) {
  EXPECT_EQ(LadderQuantityRefusal(150), "委托数量不规则！");
  EXPECT_EQ(LadderQuantityRefusal(50), "委托数量不正确");
  EXPECT_EQ(LadderQuantityRefusal(300), std::nullopt);
}

TEST(LadderTest, ThePreviewShowsTheFiveOrders) {
  // The preview cuts 350 to 300 instead of refusing it. The fifth sell price is four steps of 0.02
  // below 10.00, which is 9.920.
  const auto lines = LadderPreview(kLadderSell, 10.0, 2, 2, 350);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].label, "卖单1:");
  EXPECT_EQ(lines[0].value, "10.000     300");
  EXPECT_EQ(lines[4].label, "卖单5:");
  EXPECT_EQ(lines[4].value, "9.920     300");
  // Without a quantity the order lines keep their labels and have empty values, so the panel keeps
  // its number of lines.
  const auto empty = LadderPreview(kLadderBuy, 10.0, 1, 2, 0);
  EXPECT_EQ(empty[2].label, "买单3:");
  EXPECT_EQ(empty[2].value, "");
}

TEST(LadderTest, TheInfoPanelShowsMoneyBondsLimitsAndTheOrders) {
  auto stock = std::make_unique<VandQuote>();
  stock->cDecimals = 2;
  stock->dPrices[tradectrl::kQuoteLimitUp] = 11.0;
  stock->dPrices[tradectrl::kQuoteLimitDown] = 9.0;
  // A copy of the stock's quote, so it keeps 2 decimals and the limit down of 9.0. With limit up
  // at 0, the bond's panel is expected to have no limits line.
  auto bond = std::make_unique<VandQuote>(*stock);
  bond->nKind = 0x31;
  bond->dPrices[tradectrl::kQuoteLimitUp] = 0;
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    int function;
    // Null stands for a stock without a quote. The pointers borrow from stock and bond, which must
    // outlive the table.
    const VandQuote* quote;
    Lines labels;  // before the five orders
    Lines values;
  } cases[] = {
      {"a buy of a stock", kLadderBuy, stock.get(), {"可用资金:", "持股数量:", "以委托价:", "可以购买:", "涨跌停价:"},
       {" 10000.00", "200", "10.0000", "997", "11.000/9.000"}},
      {"a sell of a bond without limits", kLadderSell, bond.get(), {"可用资金:", "持股数量:", "债券利息:"},
       {" 10000.00", "200", "1.234"}},
      {"a stock the quotes don't know", kLadderSell, nullptr, {"可用资金:", "持股数量:"}, {" 10000.00", "200"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The interest of 12340 is in ten-thousandths and shows as 1.234. The first order goes at the
    // start price whichever the function, so one expected order line fits all the rows.
    const auto lines = LadderInfoLines({c.function, 10000, 200, 12340, 10.0, 1, 300, c.quote});
    ASSERT_EQ(lines.size(), c.labels.size() + kLadderOrders);
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(lines[i].label, c.labels[i]);
      EXPECT_EQ(lines[i].value, c.values[i]);
    }
    EXPECT_EQ(lines[c.labels.size()].value, "10.000     300");
  }
}

}  // namespace
