// The bid/ask board and the price chart over the market-data stand-in's quotes: what they show and what a click
// picks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glancel/Glancel.h"
#include "vandcore/ZylVandData.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "zylfc/ResourceRegistry.h"

namespace {

using namespace tradectrl;
using vandcore::CZylVandData;

// Code and price are copied out of the record, since its pointer is good only while the message is
// being handled.
struct HeardPick {
  UINT message;
  std::string code;
  double price;  // of the item, read while the record was handed over
  LPARAM item;
};

// The window picks are sent to.
class PickListener : public CWnd {
 public:
  std::vector<HeardPick> heard;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Every message from WM_USER up is taken for a pick and its wParam read as a quote record, so
    // nothing else in that range may be sent to this window.
    if (message >= WM_USER) {
      const auto* quote = reinterpret_cast<const VandQuote*>(wParam);
      heard.push_back({message, win::FieldText(quote->szCode), quote->dPrices[lParam], lParam});
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class GlancelTest : public testing::Test {
 protected:
  // The data source is registered, attached and filled before a window asks it for a quote.
  void SetUp() override {
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4592, glancel::kVandDataName, "",
                                                           RUNTIME_CLASS(CZylVandData)));
    ASSERT_TRUE(zylfc::AttachResourceObject(glancel::kVandDataName, &data_));
    // Only 10.00 and 10.01 are given. The tests expect the other prices around them: asks up to
    // 10.05, bids down to 9.96, and limits of 9.00 and 11.00.
    ASSERT_EQ(data_.LoadQuoteText(win::GbkToUtf8("quote 600000 SH 10.00 10.01 浦江银行\n")), 1);
    ASSERT_TRUE(listener_.CreateEx(0, nullptr, "listener", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    ASSERT_TRUE(board_.CreateEx(0, nullptr, "board", WS_POPUP, RECT{0, 0, 160, 300}, nullptr, 0));
    ASSERT_TRUE(chart_.CreateEx(0, nullptr, "chart", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
  }
  void TearDown() override {
    // The windows go in the reverse order of their creation, the listener after the two that send
    // to it, and the data source is unregistered last.
    chart_.DestroyWindow();
    board_.DestroyWindow();
    listener_.DestroyWindow();
    zylfc::UnregisterResource(glancel::kVandDataName);
  }
  static CPoint RowPoint(int item) {
    // Aims at the middle of the row: the first bid is row 5, so y is 5 * 18 + 9 = 99. The item
    // must be on the board, since a row of -1 would give a point above the window.
    return {80, CZylWnd_MiniBSKiv::RowOf(item) * CZylWnd_MiniBSKiv::kRowHeight + CZylWnd_MiniBSKiv::kRowHeight / 2};
  }

  vandcore::CZylVandData data_;
  PickListener listener_;
  CZylWnd_MiniBSKiv board_;
  CZylWnd_MiniMap chart_;
};

TEST_F(GlancelTest, AClickOnTheBoardPicksTheItemOfItsRowWithTheQuoteRecord) {
  ASSERT_TRUE(board_.SetStockCode("600000", "SH", &listener_, glancel::kQuotePickMessage));
  const struct {
    const char* name;
    int item;
    double price;
  } rows[] = {
      {"ask 1", kQuoteAsk1, 10.01},          {"ask 5", kQuoteAsk1 + 4, 10.05}, {"bid 1", kQuoteBid1, 10.00},
      {"bid 5", kQuoteBid1 + 4, 9.96},       {"last", kQuoteLast, 10.00},      {"reference", kQuoteReference, 10.00},
      {"upper limit", kQuoteLimitUp, 11.00}, {"lower limit", kQuoteLimitDown, 9.00},
  };
  for (const auto& row : rows) {
    // Emptied for each row, so that a size of 1 proves that this one click made exactly one pick.
    listener_.heard.clear();
    const CPoint point = RowPoint(row.item);
    board_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ASSERT_EQ(listener_.heard.size(), 1u) << row.name;
    EXPECT_EQ(listener_.heard[0].message, glancel::kQuotePickMessage);
    EXPECT_EQ(listener_.heard[0].code, "600000") << row.name;
    EXPECT_EQ(listener_.heard[0].item, row.item) << row.name;
    EXPECT_DOUBLE_EQ(listener_.heard[0].price, row.price) << row.name;
  }
  listener_.heard.clear();
  // 290 / 18 is row 16, past the 14 rows but still inside the window of height 300. The
  // double-click takes the same path as the single one.
  board_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80, 290));
  EXPECT_TRUE(listener_.heard.empty()) << "below the rows nothing is picked";
}

TEST_F(GlancelTest, AnUnknownStockShowsNoQuoteAndPicksNothing) {
  const struct {
    const char* name;
    const char* code;
    const char* market;
  } unknown[] = {{"unknown code", "600036", "SH"}, {"another market", "600000", "SZ"}, {"no code", nullptr, "SH"}};
  for (const auto& stock : unknown) {
    // A known stock is shown first in each round, so the checks below would notice a quote left
    // over from it.
    ASSERT_TRUE(board_.SetStockCode("600000", "SH", &listener_, glancel::kQuotePickMessage));
    EXPECT_FALSE(board_.SetStockCode(stock.code, stock.market, &listener_, glancel::kQuotePickMessage)) << stock.name;
    EXPECT_EQ(board_.GetQuote(), nullptr) << stock.name << ": the earlier stock's quote is gone";
    listener_.heard.clear();
    // y 5 lies in row 0, which would pick the fifth ask if a quote were still held.
    board_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 5));
    EXPECT_TRUE(listener_.heard.empty()) << stock.name;
    board_.UpdateWindow();  // draws without a quote
  }
}

TEST_F(GlancelTest, TheChartPlacesPricesBetweenTheLimitsAndPicksTheLastPrice) {
  // With a null market the stock is asked for by its code alone.
  ASSERT_TRUE(chart_.SetStockCode("600000", nullptr, &listener_, glancel::kQuotePickMessage));
  chart_.ShowWindow(SW_SHOW);
  chart_.UpdateWindow();
  // y grows downwards, so the lower price has the greater y.
  EXPECT_GT(chart_.PriceY(9.00), chart_.PriceY(10.00)) << "lower prices lower down";
  EXPECT_GT(chart_.PriceY(10.00), chart_.PriceY(11.00));
  EXPECT_EQ(chart_.PriceY(20.00), chart_.PriceY(11.00)) << "kept within the window";

  // The point has no bearing on the price: a click anywhere in the chart picks the last one.
  chart_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 60));
  ASSERT_EQ(listener_.heard.size(), 1u);
  EXPECT_EQ(listener_.heard[0].item, kQuoteLast);
  EXPECT_DOUBLE_EQ(listener_.heard[0].price, 10.00);
}

}  // namespace
