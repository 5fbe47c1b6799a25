// The quantities of the multi-stock window: the five buy types over rows with and without prices, the sell
// fractions with their lot rounding and cap, the single-order limit, the price levels with the tick fallback
// and the prices as the order carries them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "road/OrderSteps.h"
#include "windows/MultiStockRules.h"

namespace {

using namespace kestro::multistock;

// The price is a double so that a case can name values such as 1e-30 and 1e300, which no order
// price can hold.
struct RowSpec {
  bool selected;
  double price;
};

// Runs ComputeBuyQuantities on rows built from the specs and returns one number per row. A row
// whose nOrdered was not set back to 0 comes out 1,000,000 too high, so each expected list checks
// that reset as well.
std::vector<int> Buy(int type, double total, std::vector<RowSpec> specs) {
  std::vector<tagMultiStockRow> rows(specs.size());
  int priced = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    rows[i].bSelected = specs[i].selected ? 1 : 0;
    rows[i].fPrice = static_cast<float>(specs[i].price);
    // Any value but 0 will do: it has to be gone after the computation.
    rows[i].nOrdered = 77;
    // Counts rows with a price whether or not they are selected, because the average divides by
    // this number.
    if (specs[i].price != 0) ++priced;
  }
  ComputeBuyQuantities(type, total, priced, rows);
  std::vector<int> quantities;
  for (const tagMultiStockRow& row : rows) quantities.push_back(row.nOrderQuantity + (row.nOrdered ? 1000000 : 0));
  return quantities;
}

// Only the first bid and the first ask are filled, with the same price. Deeper levels and the last
// price stay 0, so LevelPrice has to work them out from the first price and the tick.
VandQuote EvenQuote(double price, int decimals) {
  VandQuote quote{};
  quote.cDecimals = static_cast<signed char>(decimals);
  quote.dPrices[tradectrl::kQuoteBid1] = quote.dPrices[tradectrl::kQuoteAsk1] = price;
  return quote;
}

// Prices in 1/10000 as the order carries them.
int Scaled(double price) { return kestro::ScaledPrice(price, kestro::kMultiStockPriceAddend).value_or(-1); }

// The next order for a row is what is still open, cut to batchMax: 5,000 less 4,500 gives 500,
// while 5,000 less 0 is cut to 1,000.
int Slice(int quantity, int ordered, int batchMax) {
  tagMultiStockRow row{};
  row.nOrderQuantity = quantity;
  row.nOrdered = ordered;
  return OrderSlice(row, batchMax);
}

// Holds the call rather than its result, so each computation runs inside the loop at the end and a
// mismatch is reported under the case's name.
struct QuantityCase {
  const char* name;
  std::function<std::vector<int>()> run;
  std::vector<int> expected;
};

TEST(MultiStockRules, EveryQuantityEdgeCase) {
  const QuantityCase cases[] = {
      {"equal quantity: each priced selected row the total",
       [] {
         return Buy(kEqualQuantity, 1000, {{true, 10}, {true, 12}, {false, 9}});
       },
       {1000, 1000, 0}},
      {"equal quantity cut to whole lots",
       [] {
         return Buy(kEqualQuantity, 1050, {{true, 10}});
       },
       {1000}},
      {"average: the total over every priced row, selected or not",
       [] {
         // 1,000 over three priced rows is 333, cut to 300. The unselected third row counts in the
         // divisor but gets nothing.
         return Buy(kAverageQuantity, 1000, {{true, 10}, {true, 12}, {false, 9}});
       },
       {300, 300, 0}},
      {"equal amount: 10,000.00 at 10.50 is 952 shares, 900 in lots",
       [] {
         return Buy(kEqualAmount, 10000, {{true, 10.5}});
       },
       {900}},
      {"equal amount: a price below 0.01 gets nothing",
       [] {
         return Buy(kEqualAmount, 10000, {{true, 0.005}, {true, 10}});
       },
       {0, 1000}},
      {"amount, equal quantity: 10,000 over 10.00 and 15.00",
       [] {
         // One quantity for both rows: 10,000 / (10 + 15) = 400 shares.
         return Buy(kAmountEqualQuantity, 10000, {{true, 10}, {true, 15}});
       },
       {400, 400}},
      {"amount, equal quantity: no selected row leaves all 0",
       [] {
         return Buy(kAmountEqualQuantity, 10000, {{false, 10}, {false, 15}});
       },
       {0, 0}},
      {"amount, equal share: the rest shared by the count before each row",
       [] {
         // Equal prices still give falling quantities, since each row's share comes from what the
         // rows before it left. The three orders cost 23,000, within the total of 30,000.
         return Buy(kAmountEqualShare, 30000, {{true, 10}, {true, 10}, {true, 10}});
       },
       {1000, 700, 600}},
      {"amount, equal share: a quote price no order can carry (tiny, or beyond a float) is no price",
       [] {
         // The two unusable rows take no money but stay in the count: 30,000 / 3 = 10,000, which
         // buys 1,000 shares at 10.00.
         return Buy(kAmountEqualShare, 30000, {{true, 1e-30}, {true, 1e300}, {true, 10}});
       },
       {0, 0, 1000}},
      {"a row without a price is deselected and gets nothing",
       [] {
         return Buy(kEqualQuantity, 500, {{true, 0}, {true, 10}});
       },
       {0, 500}},
      {"no total: nothing, ordered quantities back to 0",
       [] {
         return Buy(kEqualQuantity, 0, {{true, 10}});
       },
       {0}},
      {"sell 1/3 of 1,000: 333 to 300", [] { return std::vector<int>{SellQuantity(1000, 2)}; }, {300}},
      {"sell 1/2 of 1,150: 575 to 600", [] { return std::vector<int>{SellQuantity(1150, 1)}; }, {600}},
      {"sell 2/3 of 150: 100", [] { return std::vector<int>{SellQuantity(150, 5)}; }, {100}},
      {"sell all of 1,050: 1,100 capped to the holding",
       [] { return std::vector<int>{SellQuantity(1050, 0)}; },
       {1050}},
      {"sell 1/4 and 1/5 of 1,000",
       [] {
         // The second argument is an index, not a divisor: 0 all, 1 a half, 2 a third, 3 a
         // quarter, 4 a fifth, 5 two thirds. A quarter of 1,000 is 250, and the half lot rounds up
         // to 300.
         return std::vector<int>{SellQuantity(1000, 3), SellQuantity(1000, 4)};
       },
       {300, 200}},
      {"5,000 to order with a limit of 1,000: one order of 1,000",
       [] { return std::vector<int>{Slice(5000, 0, 1000)}; },
       {1000}},
      {"what is left after an order", [] { return std::vector<int>{Slice(5000, 4500, 1000)}; }, {500}},
      {"10.07 is sent as 100700, 9.999 as 99990",
       [] {
         // Neither price has an exact binary form, so cutting the product to an integer could lose
         // one unit. The addend prevents that.
         return std::vector<int>{Scaled(10.07), Scaled(9.999)};
       },
       {100700, 99990}},
      {"even quote at 10.00: buy level 3, sell level 4, the last price",
       [] {
         // Levels count from 0. Index 2 when buying is 10.00 + 2 * 0.01 = 10.02, index 3 when
         // selling is 10.00 - 3 * 0.01 = 9.97. The last price is 0 in this quote, yet the result
         // is still 10.00.
         const VandQuote quote = EvenQuote(10.0, 2);
         return std::vector<int>{Scaled(LevelPrice(quote, 2, true)), Scaled(LevelPrice(quote, 3, false)),
                                 Scaled(LevelPrice(quote, kLastPriceLevel, true))};
       },
       {100200, 99700, 100000}},
      {"ticks by decimals: three, four and five",
       [] {
         // One tick at three decimals is 0.001, at four 0.0001. At five decimals even index 4
         // leaves 10000, as four steps of 0.00001 are less than one unit of the order's price.
         return std::vector<int>{Scaled(LevelPrice(EvenQuote(1.0, 3), 1, true)),
                                 Scaled(LevelPrice(EvenQuote(1.0, 4), 1, true)),
                                 Scaled(LevelPrice(EvenQuote(1.0, 5), 4, true))};
       },
       {10010, 10001, 10000}},
  };
  for (const QuantityCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(MultiStockRules, ListedLevelsComeFromTheirSide) {
  VandQuote quote{};
  quote.cDecimals = 2;
  // Bids run down from 10.00 to 9.96 and asks up from 10.01 to 10.05, so index 2 is 10.03 for a
  // buyer and 9.98 for a seller.
  for (int rank = 0; rank < 5; ++rank) {
    quote.dPrices[tradectrl::kQuoteBid1 + rank] = 10.0 - rank * 0.01;
    quote.dPrices[tradectrl::kQuoteAsk1 + rank] = 10.01 + rank * 0.01;
  }
  quote.dPrices[tradectrl::kQuoteLast] = 10.0;
  EXPECT_DOUBLE_EQ(LevelPrice(quote, 2, true), 10.03);
  EXPECT_DOUBLE_EQ(LevelPrice(quote, 2, false), 9.98);
  EXPECT_DOUBLE_EQ(LevelPrice(quote, kLastPriceLevel, false), 10.0);
}

}  // namespace
