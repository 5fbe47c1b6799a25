// The windows that send a run of orders on one confirmation, against the trading server: the multi-stock window,
// the three basket windows (ETF basket, combination, ETF calculator) and split orders of the buy window.  What
// the user changes while the run's first order is held never changes what goes out; a run stopped with its
// order held keeps that order's answer for its own row and lets no second order go before it; and a give-up
// that finds the answer already in reads it rather than dropping it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/VandIndexStandIn.h"
#include "ordwin/AwaitedRequests.h"
#include "support/QuotedRoadTest.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylWndVip_ETFCal.h"
#include "windows/ZylWndVip_HostedForms.h"
#include "windows/ZylWnd_BuySale.h"
#include "windows/ZylWnd_SuperResource0BS.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/WaitUntil.h"

namespace {
namespace runs {  // beside the other window tests in one unit

using namespace tradectrl;
using kestro::multistock::kAverageQuantity;

constexpr int kWndTypeMultiStock = 25;
constexpr int kWndTypeBuySale = 20;
constexpr int kWndTypeComb = 70;
constexpr int kWndTypeEtfBasket = 73;
constexpr int kWndTypeEtfCalculator = 75;
constexpr int kTimeOutSeconds = 30;  // the settings' default
constexpr char kShanghaiHolder[] = "A123456789";  // F10086's Shanghai record, the first of the session's
constexpr int kOtherFundRecord = 2;               // F10087's Shenzhen record among the session's

// An order the server must get: its shareholder code, stock, quantity and (when not 0) price.
struct Expected {
  std::string holder;
  std::string stock;
  int quantity;
  int price = 0;
};

class OrderRunTest : public kestrotest::QuotedRoadTest {
 protected:
  OrderRunTest() : QuotedRoadTest("kestro-order-runs", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES)) {}

  void AddStandIns() override {
    QuotedRoadTest::AddStandIns();
    zylhost::AddVandIndexStandIn(road_->Host(), zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
  }

  // The next case of a table on a road of its own, logged in again.
  void FreshRoad() {
    road_.reset();
    win::UiDriver::Instance().Reset();
    road_ = std::make_unique<kestrotest::TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    AddStandIns();
    ASSERT_GT(road_->LogIn(), 0);
  }

  template <class Wnd>
  Wnd& Show(int wndType, int function) {
    road_->Session().m_nFunctionCode = function;
    Wnd* wnd = Docked<Wnd>(wndType);
    EXPECT_NE(wnd, nullptr) << wndType;
    road_->HandleReady();
    return *wnd;
  }

  // ---- The multi-stock window ----
  CZylWnd_SuperResource0BS& ShowMultiStock(int function) {
    auto& wnd = Show<CZylWnd_SuperResource0BS>(kWndTypeMultiStock, function);
    EXPECT_TRUE(road_->AwaitAnswer(kHoldingsQuery));
    road_->HandleReady();
    return wnd;
  }
  tagMultiStockRow& Row(int index) {
    return reinterpret_cast<tagMultiStockRow*>(road_->Session().m_pMultiStockRows)[index];
  }
  // A buy of 900 shares spread over the three rows of the category, confirmed.
  static void ConfirmBuy(CZylWnd_SuperResource0BS& wnd) {
    wnd.m_nBuyType = kAverageQuantity;
    wnd.m_dTotal = 900;
    wnd.Form().UpdateData(FALSE);
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    wnd.Confirm();
  }
  static void Esc(CWnd& wnd) {
    MSG esc{};
    esc.hwnd = wnd.GetSafeHwnd();
    esc.message = WM_KEYDOWN;
    esc.wParam = VK_ESCAPE;
    wnd.PreTranslateMessage(&esc);
  }
  // The user picks entry choice of the form's choice item, as the choice control tells the window.
  static void Choose(CWnd& wnd, CZylCtrlGroup& form, UINT itemId, int choice) {
    form.SetFocusItem(form.FindItem(itemId), 0);
    form.FindItem(itemId)->selection = choice;
    if (CWnd* combo = wnd.GetDlgItem(kZylCtrlGroupChoiceId)) combo->SendMessage(CB_SETCURSEL, choice, 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
  }

  // ---- The basket windows ----
  // The form's basket of 510050 (600000 and 600036; 601166 is cash only) read from the server.
  void AskBasket(CZylWnd_ETFBS& form) {
    form.SetCode("510050");
    ASSERT_TRUE(road_->AwaitAnswer(kEtfQuery));
    ASSERT_TRUE(road_->AwaitAnswer(kEtfComponents));
    road_->HandleReady();
    ASSERT_TRUE(form.HasComponents());
  }

  // ---- Split orders ----
  // The buy form splitting into parts of 1000, the stock's quote and available amount in.
  CZylWnd_CreateBS& ShowSplitBuy() {
    auto& form = Show<CZylWnd_BuySale>(kWndTypeBuySale, 4).Form();
    form.m_nSplitMode = 1;
    form.m_nSplitQuantity = 1000;
    return form;
  }
  void TypeOrder(CZylWnd_CreateBS& form, const char* code, const char* quantity) {
    form.GetDlgItem(CZylWnd_CreateBS::kCodeId)->SetWindowText(code);
    ASSERT_TRUE(road_->AwaitAnswer(kAvailable));
    road_->HandleReady();
    form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText("10.00");
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText(quantity);
  }
  void ConfirmOrder(CZylWnd_CreateBS& form) {
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    form.OnOrderCommand();
  }

  // ---- What reached the server ----
  // Every request sent before now has reached the server: a request sent now, on the same connection, has.
  void AllRequestsReachedTheServer() {
    const std::size_t calls = road_->Server().Calls().size();
    tagTradeSendReq block = kestro::MakeSendBlock(road_->Session().GetConnectID(), 0, kAfterLogin, "", 0, 0,
                                                  kAnswerMessage, nullptr);
    ASSERT_EQ(road_->Control().Send(&block, nullptr), 1);
    ASSERT_TRUE(road_->Server().WaitForCalls(calls + 1, std::chrono::seconds(30)));
  }
  void ExpectOrders(const std::vector<Expected>& expected, std::size_t from = 0) {
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    const std::vector<tagReq_Fun1010> orders = SentOrders();
    ASSERT_EQ(orders.size(), from + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const tagReq_Fun1010& order = orders[from + i];
      EXPECT_EQ(win::FieldText(order.szHolder), expected[i].holder) << i;
      EXPECT_EQ(win::FieldText(order.szStock), expected[i].stock) << i;
      EXPECT_EQ(int{order.nQuantity}, expected[i].quantity) << i;
      if (expected[i].price) {
        EXPECT_EQ(int{order.nPrice}, expected[i].price) << i;
      }
    }
  }
  // The run's first order held at the server; then every answer released, the run let finish.
  void HoldOrders() { road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, "", ""}); }
  void AwaitFirstOrder() { ASSERT_TRUE(road_->PumpUntil([&] { return SentOrders().size() == 1; })); }
  void ReleaseAll(std::size_t orders) {
    road_->Server().Script(kOrder, {});
    road_->Server().ReleaseHeld();
    for (std::size_t answered = 1; answered < orders; ++answered) {
      ASSERT_TRUE(road_->AwaitAnswer(kOrder)) << answered;
      road_->HandleReady();
    }
    ASSERT_TRUE(road_->AwaitAnswer(kOrder));
    road_->HandleReady();
  }
  std::string Status() const { return win::FieldText(road_->Session().m_Status.szText); }
};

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
