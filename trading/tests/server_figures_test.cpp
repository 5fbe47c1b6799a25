// Money from the trading server that a window computes with, when the server lies: a NaN, an infinity or a
// figure beyond any account's money is shown as unknown ("--"), and so is what the window would have worked out
// from it, never what a cast of it to a whole number makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "ordwin/ServerFigures.h"
#include "support/OrderRunTest.h"
#include "windows/ZylWnd_SuperResourceBS.h"

namespace {
namespace figures {  // beside the other window tests in one unit

using namespace kestrotest;

constexpr int kWndTypeLadder = 24;
constexpr int kLadderBuy = 1602;

class ServerFigureTest : public OrderRunTest {
 protected:
  // Every answer of the available amount (1015) names funds as the money available.
  void AnswerMoneyAvailable(double funds) {
    road_->Server().Alter(kAvailable, [funds](tradesvc::AnswerSet& set) {
      constexpr std::size_t kAt = offsetof(tagAns_Fun1015, dAvailable);
      for (std::size_t record = 0; record < set.count && set.recordSize >= kAt + sizeof funds; ++record)
        std::memcpy(set.records.data() + record * set.recordSize + kAt, &funds, sizeof funds);
    });
  }
  // The value of the ladder's info panel line with the label.
  static std::string InfoValue(CZylWnd_SuperResourceBS& ladder, const std::string& label) {
    CWnd_BSInfo& info = ladder.Info();
    for (int line = 0; line < info.m_nLineCount; ++line)
      if (label == info.GetItemText(0, line).GetString()) return info.GetItemText(1, line).GetString();
    return "(none)";
  }
};

TEST_F(ServerFigureTest, MoneyThatIsNoFigureShowsAsUnknownWhereverAWindowComputesWithIt) {
  const struct {
    const char* name;
    double funds;
    const char* shownFunds;  // the ladder's "可用资金:"
    const char* buyable;     // the ladder's "可以购买:" at 10.00
    std::optional<int> formBuyable;  // the buy form's "最大可买" at 10.00
  } cases[] = {
      {"a true figure", 10000, " 10000.00", "997", 1000},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), ordwin::kUnknownFigure, ordwin::kUnknownFigure, std::nullopt},
      {"infinity", std::numeric_limits<double>::infinity(), ordwin::kUnknownFigure, ordwin::kUnknownFigure,
       std::nullopt},
      {"1e300", 1e300, ordwin::kUnknownFigure, ordwin::kUnknownFigure, std::nullopt},
      {"-1e300", -1e300, ordwin::kUnknownFigure, ordwin::kUnknownFigure, std::nullopt},
      {"beyond any account", 2 * ordwin::kLargestFigure, ordwin::kUnknownFigure, ordwin::kUnknownFigure,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerMoneyAvailable(c.funds);
    road_->Session().m_strStockCode = "600000";
    auto& ladder = Show<CZylWnd_SuperResourceBS>(kWndTypeLadder, kLadderBuy);
    ASSERT_TRUE(road_->AwaitAnswer(kAvailable));
    road_->HandleReady();
    ladder.m_dStartPrice = 10.00;
    ladder.m_dQuantity = 100;
    ladder.FillInfoPanel();
    EXPECT_EQ(InfoValue(ladder, "可用资金:"), c.shownFunds);
    EXPECT_EQ(InfoValue(ladder, "可以购买:"), c.buyable);

    CZylWnd_CreateBS& form = Show<CZylWnd_BuySale>(kWndTypeBuySale, 4).Form();
    ASSERT_NO_FATAL_FAILURE(TypeOrder(form, "600000", "100"));
    form.m_dPrice = 10.00;
    EXPECT_EQ(form.AvailableQuantity(), c.formBuyable);
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

}  // namespace figures
}  // namespace
