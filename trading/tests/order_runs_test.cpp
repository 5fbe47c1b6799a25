// The windows that send a run of orders on one confirmation, against the trading server: the multi-stock window,
// the three basket windows (ETF basket, combination, ETF calculator) and split orders of the buy window.  What
// the user changes while the run's first order is held never changes what goes out; a run stopped with its
// order held keeps that order's answer for its own row and lets no second order go before it; and a give-up
// that finds the answer already in reads it rather than dropping it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ordwin/AwaitedRequests.h"
#include "support/OrderRunTest.h"
#include "zyltest/WaitUntil.h"

namespace {
namespace runs {  // beside the other window tests in one unit

using namespace kestrotest;

// One window of the table: the run it confirms, the change the user makes while its first order is held, and the
// orders the server must get, exactly.
struct RunCase {
  const char* name;
  std::function<void()> confirm;
  std::function<void()> change;
  std::vector<Expected> orders;
};

TEST_F(OrderRunTest, WhatTheUserChangesMidRunNeverChangesWhatGoesOut) {
  CZylWnd_SuperResource0BS* multi = nullptr;
  CZylWnd_ETFBS* basket = nullptr;
  CZylWnd_CreateBS* split = nullptr;
  const std::vector<Expected> boughtRows = {{kShanghaiHolder, "600000", 300, 100100},
                                            {kShanghaiHolder, "600036", 300, 355200},
                                            {"0123456789", "000001", 300, 123100}};
  const std::vector<Expected> soldRows = {{"0123456789", "000001", 500}, {kShanghaiHolder, "600000", 1000}};
  const std::vector<Expected> basketOrders = {{kShanghaiHolder, "600000", 10000}, {kShanghaiHolder, "600036", 2000}};
  const std::vector<Expected> splitParts(3, Expected{kShanghaiHolder, "600000", 1000, 100000});
  const auto multiBuy = [&] {
    multi = &ShowMultiStock(1600);
    HoldOrders();
    ConfirmBuy(*multi);
  };
  const auto multiSell = [&] {
    multi = &ShowMultiStock(1601);
    HoldOrders();
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    multi->Confirm();
  };
  const auto basketOf = [&](CZylWnd_ETFBS& form) {
    basket = &form;
    ASSERT_NO_FATAL_FAILURE(AskBasket(form));
    HoldOrders();
    form.SendBasketOrder();
  };
  const auto etfBasket = [&] { basketOf(Show<CZylWndVip_ETFBS>(kWndTypeEtfBasket, 2500).Form()); };
  const auto combination = [&] { basketOf(Show<CZylWndVip_CombBS>(kWndTypeComb, 2300).Form()); };
  const auto calculator = [&] { basketOf(Show<CZylWndVip_ETFCal>(kWndTypeEtfCalculator, 2507).Form()); };
  const auto splitBuy = [&] {
    split = &ShowSplitBuy();
    ASSERT_NO_FATAL_FAILURE(TypeOrder(*split, "600000", "3000"));
    HoldOrders();
    ConfirmOrder(*split);
  };
  const RunCase cases[] = {
      {"multi-stock buy, total typed", multiBuy,
       [&] {
         multi->m_dTotal = 9000;
         multi->ComputeQuantities();
       },
       boughtRows},
      {"multi-stock buy, price level changed", multiBuy, [&] { Choose(*multi, multi->Form(), 40014, 4); },
       boughtRows},
      {"multi-stock buy, rows unticked", multiBuy,
       [&] {
         Row(1).bSelected = 0;
         Row(2).bSelected = 0;
       },
       boughtRows},
      {"multi-stock sell, another fund account chosen", multiSell,
       [&] {
         Choose(*multi, multi->Form(), CZylWnd_SuperResource0BS::kAccountId, 1);
         ASSERT_TRUE(road_->AwaitAnswer(kHoldingsQuery));
         road_->HandleReady();
       },
       soldRows},
      {"ETF basket, another account chosen", etfBasket, [&] { basket->SelectAccount(kOtherFundRecord); },
       basketOrders},
      {"combination, another account chosen", combination, [&] { basket->SelectAccount(kOtherFundRecord); },
       basketOrders},
      {"ETF calculator, another account chosen", calculator, [&] { basket->SelectAccount(kOtherFundRecord); },
       basketOrders},
      {"ETF basket, refreshed", etfBasket,
       [&] {
         basket->OnZylProcessor(ordwin::kProcessorRefresh, 0);
         ASSERT_TRUE(road_->AwaitAnswer(kEtfComponents));
         road_->HandleReady();
       },
       basketOrders},
      {"split buy, another account and stock typed", splitBuy,
       [&] {
         split->m_nAccountIndex = kOtherFundRecord;
         split->UpdateData(FALSE);
         ASSERT_NO_FATAL_FAILURE(TypeOrder(*split, "000001", "100"));
       },
       splitParts},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.confirm());
    ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
    ASSERT_NO_FATAL_FAILURE(c.change());
    road_->HandleReady();
    ASSERT_NO_FATAL_FAILURE(ReleaseAll(c.orders.size()));
    ExpectOrders(c.orders);
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// Typing the basket's code again stops it: its order in flight keeps its own answer, and no new basket goes
// out before that answer came.
TEST_F(OrderRunTest, AStoppedBasketsOrderInFlightHoldsBackTheNextBasket) {
  CZylWnd_ETFBS& form = Show<CZylWndVip_ETFBS>(kWndTypeEtfBasket, 2500).Form();
  ASSERT_NO_FATAL_FAILURE(AskBasket(form));
  HoldOrders();
  form.SendBasketOrder();
  ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
  form.SetCode("");
  ASSERT_NO_FATAL_FAILURE(AskBasket(form));  // the code typed again
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_FALSE(form.SendBasketOrder()) << "the stopped basket's order is unanswered";
  ReleaseAll(1);
  ExpectOrders({{kShanghaiHolder, "600000", 10000}});
  EXPECT_EQ(form.LastMessage(), "篮子委托已发 1 笔") << "the stopped basket's own answer";

  ASSERT_TRUE(form.SendBasketOrder()) << "a new basket, once the last one is answered";
  ASSERT_TRUE(road_->AwaitAnswer(kOrder));
  road_->HandleReady();
  ExpectOrders({{kShanghaiHolder, "600000", 10000}}, 1);
}

// A basket whose order is unanswered past the time-out is given up: the status says so, and the next basket may
// go.
TEST_F(OrderRunTest, ABasketGivenUpAtItsTimeOutLetsTheNextOneGo) {
  CZylWnd_ETFBS& form = Show<CZylWndVip_ETFBS>(kWndTypeEtfBasket, 2500).Form();
  ASSERT_NO_FATAL_FAILURE(AskBasket(form));
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Unanswered, "", ""});
  form.SendBasketOrder();
  ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
  clock_->Advance((form.GetRoad().TimeOut() + 1) * 1000);
  form.SendMessage(WM_TIMER, CZylWnd_ETFBS::kRunTimer, 0);
  EXPECT_EQ(Status(), "请求响应超时...");
  road_->Server().Script(kOrder, {});
  EXPECT_TRUE(form.SendBasketOrder()) << "no basket is sending any more";
  ASSERT_TRUE(road_->AwaitAnswer(kOrder));
}

// A batch stopped with its first order A held, confirmed again: nothing goes out until A is answered, A's answer
// reaches A's row, and the next batch's rows each show their own order's answer.
TEST_F(OrderRunTest, AStoppedBatchKeepsItsAnswerAndTheNextBatchWaitsForIt) {
  CZylWnd_SuperResource0BS& wnd = ShowMultiStock(1600);
  HoldOrders();
  ConfirmBuy(wnd);
  ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
  Esc(wnd);
  EXPECT_FALSE(wnd.IsSending());
  ConfirmBuy(wnd);
  win::UiDriver::Instance().Reset();  // no question while A is unanswered
  ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
  EXPECT_EQ(SentOrders().size(), 1u) << "one order in flight";
  EXPECT_EQ(Status(), "上一笔委托尚未应答,请稍候...");

  ASSERT_NO_FATAL_FAILURE(ReleaseAll(1));
  EXPECT_EQ(win::FieldText(Row(0).szStatus), "成功") << "A's answer on A's row";
  const std::string contractOfA = win::FieldText(Row(0).szContract);
  EXPECT_FALSE(contractOfA.empty());
  ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
  EXPECT_EQ(SentOrders().size(), 1u) << "the stopped batch sends nothing more";

  // The holdings asked at the batch's end stay unanswered: their answer would compute the rows afresh.
  road_->Server().Script(kHoldingsQuery, {tradesvc::ScriptedFate::Unanswered, "", ""});
  ConfirmBuy(wnd);
  for (int answered = 0; answered < 3; ++answered) {
    ASSERT_TRUE(road_->AwaitAnswer(kOrder)) << answered;
    road_->HandleReady();
  }
  ExpectOrders({{kShanghaiHolder, "600000", 300}, {kShanghaiHolder, "600036", 300}, {"0123456789", "000001", 300}},
               1);
  std::vector<std::string> contracts;
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(win::FieldText(Row(row).szStatus), "成功") << row;
    contracts.push_back(win::FieldText(Row(row).szContract));
  }
  EXPECT_NE(contracts[0], contractOfA) << "row 0 shows the new batch's own order";
  EXPECT_NE(contracts[0], contracts[1]);
  EXPECT_NE(contracts[1], contracts[2]);
}

// An order A held, then an order of three parts confirmed: the parts wait for A's answer, and A's refusal ends
// nothing of theirs.
TEST_F(OrderRunTest, AnEarlierOrdersRefusalNeverEndsTheNextOrdersParts) {
  CZylWnd_CreateBS& form = ShowSplitBuy();
  form.m_nSplitMode = 0;
  ASSERT_NO_FATAL_FAILURE(TypeOrder(form, "600000", "20000"));  // more than the money buys
  HoldOrders();
  ConfirmOrder(form);
  ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
  form.m_nSplitMode = 1;
  form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("3000");
  ConfirmOrder(form);
  win::UiDriver::Instance().Reset();  // no question while A is unanswered
  ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
  EXPECT_EQ(SentOrders().size(), 1u) << "one order in flight";

  ASSERT_NO_FATAL_FAILURE(ReleaseAll(1));
  EXPECT_EQ(Status().rfind("可用资金不足", 0), 0u) << "A's own refusal: " << Status();
  ConfirmOrder(form);
  for (int part = 0; part < 3; ++part) {
    ASSERT_TRUE(road_->AwaitAnswer(kOrder)) << part;
    road_->HandleReady();
  }
  ExpectOrders(std::vector<Expected>(3, Expected{kShanghaiHolder, "600000", 1000, 100000}), 1);
  EXPECT_EQ(Status().rfind("委托请求已发，合同号:", 0), 0u) << Status();
}

// A time-out check that comes after the answer arrived but before it was announced to the window: the answer is
// read as the request's own, never dropped for a time-out.
TEST_F(OrderRunTest, AGiveUpThatFindsTheAnswerInReadsIt) {
  struct GiveUpCase {
    const char* name;
    std::function<void()> send;
    std::function<void()> checkTimeOuts;
    std::function<bool()> showsTheAnswer;
  };
  CZylWnd_CreateBS* form = nullptr;
  CZylWnd_SuperResource0BS* multi = nullptr;
  const GiveUpCase cases[] = {
      {"a buy order",
       [&] {
         form = &Show<CZylWnd_BuySale>(kWndTypeBuySale, 4).Form();
         ASSERT_NO_FATAL_FAILURE(TypeOrder(*form, "600000", "100"));
         ConfirmOrder(*form);
       },
       [&] { form->SendMessage(WM_TIMER, ordwin::kTimeOutTimer, 0); },
       [&] { return Status().rfind("委托请求已发，合同号:", 0) == 0; }},
      {"a stopped multi-stock batch",
       [&] {
         multi = &ShowMultiStock(1600);
         ConfirmBuy(*multi);
         Esc(*multi);
       },
       [&] { multi->CheckTimeOuts(); },
       [&] { return win::FieldText(Row(0).szStatus) == "成功"; }},
  };
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    HoldOrders();
    ASSERT_NO_FATAL_FAILURE(c.send());
    ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
    road_->Server().Script(kOrder, {});
    road_->Server().ReleaseHeld();
    // The control has the answer (the latest of the account's orders); the window has not heard of it.
    const ordwin::AwaitedRequest latestOrder{0, road_->Session().GetConnectID(), 0, kOrder, 0};
    ASSERT_TRUE(zyltest::WaitUntil([&] { return ordwin::AnswerHeld(road_->View(), latestOrder); }));
    clock_->Advance((kTimeOutSeconds + 1) * 1000);
    c.checkTimeOuts();
    road_->HandleReady();
    EXPECT_TRUE(c.showsTheAnswer()) << Status();
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

}  // namespace runs
}  // namespace
