// Every window that starts a run of orders, against the trading server: while the run's first order is held, the
// user changes the form and confirms, then confirms the same once more; both are refused, and when the answers
// come exactly the accepted confirmation's orders have gone out, each once.  Beside it, what the screen says of
// a run: a stopped multi-stock order given up at its time-out, and the answer of an order whose window went (Esc
// in the batch window); one request number on two connections; and the forms that send on one press, asking
// nothing, sending no second request while the first is at the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/OrderRunTest.h"
#include "win/input.h"
#include "windows/ZylListWnds.h"
#include "windows/ZylWndVip_OtherBS.h"
#include "windows/ZylWnd_SuperBathBS.h"
#include "windows/ZylWnd_SuperBathExBS.h"
#include "windows/ZylWnd_SuperResourceBS.h"

namespace {
namespace refused {  // beside the other window tests in one unit

using namespace kestrotest;

constexpr int kWndTypeSingleBatch = 15;
constexpr int kWndTypeLadder = 24;
constexpr int kWndTypeMultiBatch = 27;
constexpr int kCountBuy = 1501;  // value A the quantity of each order, value B the number of orders
constexpr int kLadderBuy = 1602;
constexpr int kEqualSplit = 2200;
constexpr char kPendingText[] = "上一笔委托尚未应答,请稍候...";

class RefusedConfirmationTest : public OrderRunTest {
 protected:
  // The function whose panel, shown, makes the window of any other function go.
  static constexpr int kMainPanel = 3;

  // Once the request of this code reached the server, its window goes (the main panel is shown) and the request
  // ends as the case scripted it (a held one is answered, an unanswered one passes its time-out): the status line
  // then begins with what is shown.
  void ExpectTheGoneWindowsRequestShown(int requestCode, tradesvc::ScriptedFate fate, const char* shown) {
    ASSERT_TRUE(road_->PumpUntil([&] {
      const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
      return std::ranges::any_of(calls, [&](const tradesvc::TradeCall& call) { return call.requestCode == requestCode; });
    }));
    ASSERT_TRUE(road_->Dock(kMainPanel));
    road_->HandleReady();
    if (fate == tradesvc::ScriptedFate::Held) {
      road_->Server().Script(requestCode, {});
      road_->Server().ReleaseHeld();
    } else {
      clock_->Advance((kTimeOutSeconds + 2) * 1000);
      road_->HandleReady();
    }
    EXPECT_TRUE(road_->PumpUntil([&] { return Status().rfind(shown, 0) == 0; })) << Status();
  }
  // A batch window of the type for the function, the stock entered and its available amount answered.
  template <class Wnd>
  Wnd& ShowBatch(int wndType, int function, const char* stock) {
    road_->Session().m_strStockCode = stock;
    Wnd& wnd = Show<Wnd>(wndType, function);
    EXPECT_TRUE(road_->AwaitAnswer(kAvailable));
    road_->HandleReady();
    return wnd;
  }
  // Another stock typed in a batch window's code entry, its available amount answered.
  void TypeStock(CKestro_BatchOrderWnd& wnd, const char* stock) {
    wnd.CodeEntry().SetWindowText(stock);
    wnd.EnterStock();
    ASSERT_TRUE(road_->AwaitAnswer(kAvailable));
    road_->HandleReady();
  }
  // The form's three values set and the place button pressed, Yes to the question.
  template <class Wnd>
  static void Place(Wnd& wnd, double Wnd::*first, double a, double Wnd::*second, double b, double Wnd::*third,
                    double c) {
    wnd.*first = a;
    wnd.*second = b;
    wnd.*third = c;
    wnd.Form().UpdateData(FALSE);
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    wnd.Confirm();
  }
  static void PlaceBatch(CZylWnd_SuperBathBS& wnd, double quantity, double orders, double price) {
    using W = CZylWnd_SuperBathBS;
    Place(wnd, &W::m_dValueA, quantity, &W::m_dValueB, orders, &W::m_dPrice, price);
  }
  static void PlaceLadder(CZylWnd_SuperResourceBS& wnd, double quantity, double startPrice) {
    using W = CZylWnd_SuperResourceBS;
    Place(wnd, &W::m_dQuantity, quantity, &W::m_dStartPrice, startPrice, &W::m_dStep, 1);
  }
  static void PlaceRound(CZylWnd_SuperBathExBS& wnd, double total, double most, double price) {
    using W = CZylWnd_SuperBathExBS;
    Place(wnd, &W::m_dValueA, total, &W::m_dValueB, most, &W::m_dPrice, price);
  }
};

// One window of the table: the confirmation accepted (its first order held), the orders it has in flight then,
// the form changed and confirmed, the status a refused confirmation shows (none: the window says it in a box),
// and the orders the server must get.
struct RefusalCase {
  const char* name;
  std::function<void()> confirm;
  std::size_t inFlight;
  std::function<void()> changeAndConfirm;
  const char* refusal;
  std::vector<Expected> orders;
};

TEST_F(RefusedConfirmationTest, ARefusedConfirmationSendsNothingAndTheAcceptedOneGoesOutOnce) {
  CZylWnd_SuperBathBS* batch = nullptr;
  CZylWnd_SuperResourceBS* ladder = nullptr;
  CZylWnd_SuperBathExBS* round = nullptr;
  CZylWnd_SuperResource0BS* multi = nullptr;
  CZylWnd_ETFBS* basket = nullptr;
  CZylWnd_CreateBS* split = nullptr;
  const auto basketOf = [&](CZylWnd_ETFBS& form) {
    basket = &form;
    ASSERT_NO_FATAL_FAILURE(AskBasket(form));
    HoldOrders();
    form.SendBasketOrder();
  };
  const auto basketAgain = [&] {
    basket->SelectAccount(kOtherFundRecord);
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    basket->SendBasketOrder();
  };
  const std::vector<Expected> basketOrders = {{kShanghaiHolder, "600000", 10000}, {kShanghaiHolder, "600036", 2000}};
  const RefusalCase cases[] = {
      {"single-account batch",
       [&] {
         batch = &ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
         HoldOrders();
         PlaceBatch(*batch, 100, 3, 10.00);
       },
       1,
       [&] {
         ASSERT_NO_FATAL_FAILURE(TypeStock(*batch, "600036"));
         PlaceBatch(*batch, 1000, 2, 35.50);
       },
       kPendingText, std::vector<Expected>(3, Expected{kShanghaiHolder, "600000", 100, 100000})},
      {"ladder",
       [&] {
         ladder = &ShowBatch<CZylWnd_SuperResourceBS>(kWndTypeLadder, kLadderBuy, "600000");
         HoldOrders();
         PlaceLadder(*ladder, 100, 10.00);
       },
       1,
       [&] {
         ASSERT_NO_FATAL_FAILURE(TypeStock(*ladder, "600036"));
         PlaceLadder(*ladder, 1000, 35.00);
       },
       kPendingText, std::vector<Expected>(5, Expected{kShanghaiHolder, "600000", 100})},
      {"multi-account batch",
       [&] {
         round = &ShowBatch<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch, kEqualSplit, "600000");
         HoldOrders();
         PlaceRound(*round, 1000, 300, 10.01);
       },
       4, [&] { PlaceRound(*round, 500, 100, 10.01); }, kPendingText,
       {{kShanghaiHolder, "600000", 300, 100100},
        {kShanghaiHolder, "600000", 300, 100100},
        {kShanghaiHolder, "600000", 300, 100100},
        {kShanghaiHolder, "600000", 100, 100100}}},
      {"multi-stock",
       [&] {
         multi = &ShowMultiStock(1600);
         HoldOrders();
         ConfirmBuy(*multi);
       },
       1,
       [&] {
         win::UiDriver::Instance().ExpectMessageBox(IDYES);
         multi->m_dTotal = 9000;
         multi->Form().UpdateData(FALSE);
         multi->Confirm();
       },
       kPendingText,
       {{kShanghaiHolder, "600000", 300, 100100},
        {kShanghaiHolder, "600036", 300, 355200},
        {"0123456789", "000001", 300, 123100}}},
      {"ETF basket", [&] { basketOf(Show<CZylWndVip_ETFBS>(kWndTypeEtfBasket, 2500).Form()); }, 1, basketAgain,
       nullptr, basketOrders},
      {"combination", [&] { basketOf(Show<CZylWndVip_CombBS>(kWndTypeComb, 2300).Form()); }, 1, basketAgain, nullptr,
       basketOrders},
      {"ETF calculator", [&] { basketOf(Show<CZylWndVip_ETFCal>(kWndTypeEtfCalculator, 2507).Form()); }, 1,
       basketAgain, nullptr, basketOrders},
      {"split order",
       [&] {
         split = &ShowSplitBuy();
         ASSERT_NO_FATAL_FAILURE(TypeOrder(*split, "600000", "3000"));
         HoldOrders();
         ConfirmOrder(*split);
       },
       1,
       [&] {
         ASSERT_NO_FATAL_FAILURE(TypeOrder(*split, "000001", "100"));
         win::UiDriver::Instance().ExpectMessageBox(IDOK);  // "上一笔委托尚未应答,请稍候..."
         split->OnOrderCommand();
       },
       nullptr, std::vector<Expected>(3, Expected{kShanghaiHolder, "600000", 1000, 100000})},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.confirm());
    ASSERT_TRUE(road_->PumpUntil([&] { return SentOrders().size() == c.inFlight; }));
    for (const char* confirmation : {"changed", "the same again"}) {
      SCOPED_TRACE(confirmation);
      ASSERT_NO_FATAL_FAILURE(c.changeAndConfirm());
      road_->HandleReady();
      win::UiDriver::Instance().Reset();  // the questions of refused confirmations are not asked
      ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
      EXPECT_EQ(SentOrders().size(), c.inFlight) << "nothing more while the first is held";
      if (c.refusal) {
        EXPECT_EQ(Status(), c.refusal);
      }
    }
    ASSERT_NO_FATAL_FAILURE(ReleaseAll(c.orders.size() - c.inFlight + 1));
    for (std::size_t answered = 1; answered < c.inFlight; ++answered) {
      ASSERT_TRUE(road_->AwaitAnswer(kOrder)) << answered;
      road_->HandleReady();
    }
    ExpectOrders(c.orders);
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The question of a batch window is answered after what the form holds changed under it (another code entered,
// the ladder's step changed): what goes out is what the question asked, for the stock and account it named.
TEST_F(RefusedConfirmationTest, AQuestionAnsweredAfterTheFormChangedSendsWhatItAsked) {
  CKestro_BatchOrderWnd* wnd = nullptr;
  const auto changeTheForm = [&] {
    wnd->CodeEntry().SetWindowText("000001");
    wnd->EnterStock();
    if (auto* ladder = dynamic_cast<CZylWnd_SuperResourceBS*>(wnd)) ladder->m_dStep = 50;
  };
  const struct {
    const char* name;
    std::function<void()> place;
    std::size_t orders;
    int quantity;
    int priceStep;  // from one order to the next
  } cases[] = {
      {"single-account batch",
       [&] {
         auto& batch = ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
         wnd = &batch;
         PlaceBatch(batch, 100, 3, 10.00);
       },
       3, 100, 0},
      {"ladder",
       [&] {
         auto& ladder = ShowBatch<CZylWnd_SuperResourceBS>(kWndTypeLadder, kLadderBuy, "600000");
         wnd = &ladder;
         PlaceLadder(ladder, 100, 10.00);
       },
       5, 100, 100},
      {"multi-account batch",
       [&] {
         auto& round = ShowBatch<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch, kEqualSplit, "600000");
         wnd = &round;
         PlaceRound(round, 200, 1000000, 10.00);
       },
       1, 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::UiDriver::Instance().ExpectMessageBox({ui::Call(changeTheForm), ui::Press(IDYES)});
    ASSERT_NO_FATAL_FAILURE(c.place());
    ASSERT_TRUE(road_->PumpUntil([&] { return SentOrders().size() == c.orders; })) << SentOrders().size();
    ExpectOrders(std::vector<Expected>(c.orders, Expected{kShanghaiHolder, "600000", c.quantity}));
    const std::vector<tagReq_Fun1010> sent = SentOrders();
    for (std::size_t i = 1; i < sent.size(); ++i)
      EXPECT_EQ(int{sent[i].nPrice}, int{sent[0].nPrice} + c.priceStep * static_cast<int>(i)) << i;
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The multi-stock question is answered after a row was unticked under it: the three orders it counted go out.
TEST_F(RefusedConfirmationTest, AMultiStockQuestionAnsweredAfterARowChangedSendsWhatItCounted) {
  CZylWnd_SuperResource0BS& wnd = ShowMultiStock(1600);
  wnd.m_nBuyType = kAverageQuantity;
  wnd.m_dTotal = 900;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox({ui::Call([&] { Row(1).bSelected = 0; }), ui::Press(IDYES)});
  wnd.Confirm();
  ASSERT_TRUE(road_->PumpUntil([&] { return SentOrders().size() == 3; })) << SentOrders().size();
  ExpectOrders({{kShanghaiHolder, "600000", 300}, {kShanghaiHolder, "600036", 300}, {"0123456789", "000001", 300}});
}

// The confirmation comes again while its own question is up (Enter pressed twice, the second read before the
// question came up): it asks no second question and sends nothing, and the question's Yes sends the run whole,
// one order at a time, whether the server holds the first order or answers at once.
TEST_F(RefusedConfirmationTest, AConfirmationRepeatedWhileItsQuestionIsUpSendsOneRunWhole) {
  const struct {
    const char* name;
    std::function<void()> show;
    std::function<void()> confirm;  // answers the question with the box expected
    std::function<const ordwin::OrderRun&()> run;
    std::vector<Expected> orders;
  } cases[] = {
      {"single-account batch",
       [&] { ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000"); },
       [&] {
         auto* batch = road_->DockedWnd<CZylWnd_SuperBathBS>();
         batch->m_dValueA = 100;
         batch->m_dValueB = 3;
         batch->m_dPrice = 10.00;
         batch->Form().UpdateData(FALSE);
         batch->Confirm();
       },
       [&]() -> const ordwin::OrderRun& { return road_->DockedWnd<CZylWnd_SuperBathBS>()->Run(); },
       std::vector<Expected>(3, Expected{kShanghaiHolder, "600000", 100, 100000})},
      {"ladder",
       [&] { ShowBatch<CZylWnd_SuperResourceBS>(kWndTypeLadder, kLadderBuy, "600000"); },
       [&] {
         auto* ladder = road_->DockedWnd<CZylWnd_SuperResourceBS>();
         ladder->m_dQuantity = 100;
         ladder->m_dStartPrice = 10.00;
         ladder->m_dStep = 1;
         ladder->Form().UpdateData(FALSE);
         ladder->Confirm();
       },
       [&]() -> const ordwin::OrderRun& { return road_->DockedWnd<CZylWnd_SuperResourceBS>()->Run(); },
       std::vector<Expected>(5, Expected{kShanghaiHolder, "600000", 100})},
      {"multi-account batch",
       [&] { ShowBatch<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch, kEqualSplit, "600000"); },
       [&] {
         auto* round = road_->DockedWnd<CZylWnd_SuperBathExBS>();
         round->m_dValueA = 200;
         round->m_dValueB = 1000000;
         round->m_dPrice = 10.00;
         round->Form().UpdateData(FALSE);
         round->Confirm();
       },
       [&]() -> const ordwin::OrderRun& { return road_->DockedWnd<CZylWnd_SuperBathExBS>()->Run(); },
       {{kShanghaiHolder, "600000", 200, 100000}}},
      {"split order", [&] { ASSERT_NO_FATAL_FAILURE(TypeOrder(ShowSplitBuy(), "600000", "3000")); },
       [&] { road_->DockedWnd<CZylWnd_BuySale>()->Form().OnOrderCommand(); },
       [&]() -> const ordwin::OrderRun& { return road_->DockedWnd<CZylWnd_BuySale>()->Form().Run(); },
       std::vector<Expected>(3, Expected{kShanghaiHolder, "600000", 1000, 100000})},
      {"multi-stock", [&] { ShowMultiStock(1600); },
       [&] {
         auto* multi = road_->DockedWnd<CZylWnd_SuperResource0BS>();
         multi->m_nBuyType = kAverageQuantity;
         multi->m_dTotal = 900;
         multi->Form().UpdateData(FALSE);
         multi->Confirm();
       },
       [&]() -> const ordwin::OrderRun& { return road_->DockedWnd<CZylWnd_SuperResource0BS>()->Run(); },
       {{kShanghaiHolder, "600000", 300}, {kShanghaiHolder, "600036", 300}, {"0123456789", "000001", 300}}},
  };
  for (const bool held : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", its first order held" : ", answered at once"));
      ASSERT_NO_FATAL_FAILURE(c.show());
      if (held) HoldOrders();
      win::UiDriver::Instance().ExpectMessageBox({ui::Call(c.confirm), ui::Press(IDYES)});
      c.confirm();
      road_->HandleReady();
      ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
      if (held) {
        EXPECT_EQ(SentOrders().size(), 1u) << "one order at a time";
        ASSERT_NO_FATAL_FAILURE(ReleaseAll(c.orders.size()));
      }
      ASSERT_TRUE(road_->PumpUntil([&] { return !c.run().IsBusy(); }));
      ExpectOrders(c.orders);
      EXPECT_EQ(Questions(), 1u);
      EXPECT_TRUE(win::UiDriver::Instance().Errors().empty());
      ASSERT_NO_FATAL_FAILURE(FreshRoad());
    }
  }
}

// Enter pressed twice, both keys queued before the window reads the first, on every window that asks before it
// sends, against a server that answers at once: one question, one run.  The second key goes to the question (a
// window disabled by its question takes no keys), or, where the first key only posts the window's confirmation,
// comes again while the question is up and asks nothing.
TEST_F(RefusedConfirmationTest, TwoEnterKeysQueuedAskOneQuestionAndSendOneRun) {
  constexpr int kWndTypeOtherOrders = 22;
  constexpr int kLofSubscription = 1402;
  const auto focusItem = [](CZylCtrlGroup& form, UINT id) { form.SetFocusItem(form.FindItem(id), 1); };
  const auto focusQuantity = [](CZylWnd_CreateBS& form) { form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetFocus(); };
  const auto orderForm = [&](const char* quantity) -> CZylWnd_CreateBS& {
    CZylWnd_CreateBS& form = Show<CZylWnd_BuySale>(kWndTypeBuySale, 4).Form();
    TypeOrder(form, "600000", quantity);
    return form;
  };
  const struct {
    const char* name;
    std::function<void()> prepare;       // shown, filled, the focus where Enter confirms
    std::function<bool()> idle;          // what the confirmation sent is answered
    int requestCode;
    std::size_t requests;
  } cases[] = {
      {"buy/sell window's order form", [&] { focusQuantity(orderForm("1000")); },
       [&] { return !road_->DockedWnd<CZylWnd_BuySale>()->Form().Run().IsBusy(); }, kOrder, 1},
      {"split order", [&] {
         CZylWnd_CreateBS& form = ShowSplitBuy();
         TypeOrder(form, "600000", "3000");
         focusQuantity(form);
       },
       [&] { return !road_->DockedWnd<CZylWnd_BuySale>()->Form().Run().IsBusy(); }, kOrder, 3},
      {"single-account batch", [&] {
         auto& batch = ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
         batch.m_dValueA = 100;
         batch.m_dValueB = 3;
         batch.m_dPrice = 10.00;
         batch.Form().UpdateData(FALSE);
         focusItem(batch.Form(), CZylWnd_SuperBathBS::kPriceId);
       },
       [&] { return !road_->DockedWnd<CZylWnd_SuperBathBS>()->Run().IsBusy(); }, kOrder, 3},
      {"ladder", [&] {
         auto& ladder = ShowBatch<CZylWnd_SuperResourceBS>(kWndTypeLadder, kLadderBuy, "600000");
         ladder.m_dQuantity = 100;
         ladder.m_dStartPrice = 10.00;
         ladder.m_dStep = 1;
         ladder.Form().UpdateData(FALSE);
         focusItem(ladder.Form(), CZylWnd_SuperResourceBS::kStepId);
       },
       [&] { return !road_->DockedWnd<CZylWnd_SuperResourceBS>()->Run().IsBusy(); }, kOrder, 5},
      {"multi-account batch (Enter posts the confirmation)", [&] {
         auto& round = ShowBatch<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch, kEqualSplit, "600000");
         round.m_dValueA = 200;
         round.m_dValueB = 1000000;
         round.m_dPrice = 10.00;
         round.Form().UpdateData(FALSE);
         focusItem(round.Form(), CZylWnd_SuperBathExBS::kPriceId);
       },
       [&] { return !road_->DockedWnd<CZylWnd_SuperBathExBS>()->Run().IsBusy(); }, kOrder, 1},
      {"multi-stock (Enter posts the confirmation)", [&] {
         CZylWnd_SuperResource0BS& multi = ShowMultiStock(1600);
         multi.m_nBuyType = kAverageQuantity;
         multi.m_dTotal = 900;
         multi.Form().UpdateData(FALSE);
         focusItem(multi.Form(), CZylWnd_SuperResource0BS::kPriceLevelId);
       },
       [&] { return !road_->DockedWnd<CZylWnd_SuperResource0BS>()->Run().IsBusy(); }, kOrder, 3},
      {"other orders", [&] {
         CZylWnd_CreateBS& form = Show<CZylWndVip_OtherBS>(kWndTypeOtherOrders, kLofSubscription).Form();
         form.SetCode("600000");
         win::CopyToField(form.m_Quote.szCode, "600000");
         win::CopyToField(form.m_Quote.szName, "浦发银行");
         form.m_Quote.nBoardWord = 1 << 16;
         form.m_bQuoteValid = 1;
         form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("300");
         focusQuantity(form);
       },
       [&] { return SentOf(kOtherOrder) >= 1; }, kOtherOrder, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.prepare());
    ASSERT_TRUE(win::QueueKeyPress(VK_RETURN));
    ASSERT_TRUE(win::QueueKeyPress(VK_RETURN));
    road_->HandleReady();
    ASSERT_TRUE(road_->PumpUntil(c.idle));
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    EXPECT_EQ(SentOf(c.requestCode), c.requests);
    EXPECT_EQ(Questions(), 1u);
    EXPECT_TRUE(win::UiDriver::Instance().Errors().empty());
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// A stopped multi-stock batch whose order is given up at its time-out: the order's row says it timed out.
TEST_F(RefusedConfirmationTest, AStoppedMultiStockOrderGivenUpAtItsTimeOutSaysSoInItsRow) {
  CZylWnd_SuperResource0BS& wnd = ShowMultiStock(1600);
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Unanswered, "", ""});
  ConfirmBuy(wnd);
  ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
  Esc(wnd);
  ASSERT_FALSE(wnd.IsSending());
  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  wnd.CheckTimeOuts();
  EXPECT_FALSE(wnd.Run().IsAwaiting()) << "given up";
  EXPECT_EQ(win::FieldText(Row(0).szStatus), "请求响应超时...");
}

// A window leaves while its run's first order is held (Esc in the batch window; another function shown for the
// others): the order's answer, when it comes, is still shown to the user in the status line, and the stopped run
// sends nothing more.
TEST_F(RefusedConfirmationTest, TheAnswerOfAnOrderWhoseWindowWentIsShownInTheStatusLine) {
  const auto showAnotherFunction = [&] { ASSERT_TRUE(road_->Dock(kMainPanel)); };
  CZylWnd_SuperBathBS* batch = nullptr;
  const struct {
    const char* name;
    std::function<void()> confirm;
    std::function<void()> leave;
  } cases[] = {
      {"single-account batch, Esc",
       [&] {
         batch = &ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
         PlaceBatch(*batch, 100, 3, 10.00);
       },
       [&] {
         Esc(*batch);
         road_->HandleReady();
         ASSERT_EQ(road_->DockedWnd<CZylWnd_SuperBathBS>(), nullptr) << "the window went";
       }},
      {"multi-stock", [&] { ConfirmBuy(ShowMultiStock(1600)); }, showAnotherFunction},
      {"ETF basket",
       [&] {
         CZylWnd_ETFBS& form = Show<CZylWndVip_ETFBS>(kWndTypeEtfBasket, 2500).Form();
         ASSERT_NO_FATAL_FAILURE(AskBasket(form));
         form.SendBasketOrder();
       },
       showAnotherFunction},
      {"split order",
       [&] {
         CZylWnd_CreateBS& form = ShowSplitBuy();
         ASSERT_NO_FATAL_FAILURE(TypeOrder(form, "600000", "3000"));
         ConfirmOrder(form);
       },
       showAnotherFunction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoldOrders();
    ASSERT_NO_FATAL_FAILURE(c.confirm());
    ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
    ASSERT_NO_FATAL_FAILURE(c.leave());
    road_->HandleReady();
    road_->Server().Script(kOrder, {});
    road_->Server().ReleaseHeld();
    EXPECT_TRUE(road_->PumpUntil([&] { return Status().rfind("委托请求已发，合同号:C", 0) == 0; })) << Status();
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    EXPECT_EQ(SentOrders().size(), 1u) << "the run sends nothing more";
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The ETF creation window leaves for another function while its request is held: the request's fate (here the
// server's refusal: the customer holds too few of a component) is still shown in the status line when it comes.
TEST_F(RefusedConfirmationTest, TheAnswerOfACreationWhoseWindowWentIsShownInTheStatusLine) {
  constexpr int kWndTypeCreation = 74;
  CZylWnd_ETFSGSH& form = Show<CZylWndVip_SGSH>(kWndTypeCreation, 2505).Form();
  road_->Server().Script(kEtfCreation, {tradesvc::ScriptedFate::Held, "", ""});
  ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(CZylWnd_ETFSGSH::kCodeId), "510050");
  form.GetCtrlGroup().FindItem(CZylWnd_ETFSGSH::kQuantityId)->text = "1";
  ASSERT_TRUE(form.SendCreationRedemption());
  ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
  ASSERT_TRUE(road_->Dock(kMainPanel));
  road_->HandleReady();
  road_->Server().Script(kEtfCreation, {});
  road_->Server().ReleaseHeld();
  EXPECT_TRUE(road_->PumpUntil([&] { return Status() == "成分股不足：600000"; })) << "the server's refusal";
}

// Forms that move money on one press and ask nothing (the ETF creation, the bank transfer): a second press while
// the first request is at the server (a double click, a slow server) sends nothing and says so.
TEST_F(RefusedConfirmationTest, ASecondPressWhileAFormsRequestIsAtTheServerSendsNothing) {
  constexpr int kWndTypeCreation = 74;
  constexpr int kWndTypeBank = 40;
  const struct {
    const char* name;
    int requestCode;
    std::function<std::function<BOOL()>()> show;  // the form shown; its press, entries filled
  } cases[] = {
      {"ETF creation", kEtfCreation,
       [&] {
         CZylWnd_ETFSGSH& form = Show<CZylWndVip_SGSH>(kWndTypeCreation, 2505).Form();
         return [&form] {
           ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(CZylWnd_ETFSGSH::kCodeId), "510050");
           form.GetCtrlGroup().FindItem(CZylWnd_ETFSGSH::kQuantityId)->text = "1";
           return form.SendCreationRedemption();
         };
       }},
      {"bank transfer, the password typed again", kBankTransfer,
       [&] {
         CZylWnd_BankZZ& form = Show<CZylWndVip_BankZZ>(kWndTypeBank, 1300).Form();
         EXPECT_TRUE(road_->AwaitAnswer(kBanksQuery));
         road_->HandleReady();
         return [&form] {
           ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(CZylWnd_BankZZ::kBankPasswordId), "135246");
           form.GetCtrlGroup().FindItem(CZylWnd_BankZZ::kAmountId)->text = "100.00";
           return form.SendBankRequest();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::function<BOOL()> press = c.show();
    road_->Server().Script(c.requestCode, {tradesvc::ScriptedFate::Held, "", ""});
    ASSERT_TRUE(press());
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    EXPECT_FALSE(press());
    EXPECT_EQ(Status(), kPendingText);
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    EXPECT_EQ(SentOf(c.requestCode), 1u);
    road_->Server().Script(c.requestCode, {});
    road_->Server().ReleaseHeld();
    ASSERT_TRUE(road_->AwaitAnswer(c.requestCode));
    road_->HandleReady();
    EXPECT_EQ(SentOf(c.requestCode), 1u);
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The batch window goes (Esc) while its order is at the server.  An order the server never answers is given up at
// the runs' time-out, and the status line says so; one answered after that shows its late answer.
TEST_F(RefusedConfirmationTest, AGoneWindowsOrderUnansweredPastTheTimeOutIsGivenUpAndSaidSo) {
  const struct {
    const char* name;
    tradesvc::ScriptedFate fate;
    const char* afterRelease;  // null: nothing to release
  } cases[] = {
      {"never answered", tradesvc::ScriptedFate::Unanswered, nullptr},
      {"answered after the time-out", tradesvc::ScriptedFate::Held, "[1010]请求超时后才获应答,请查询确认结果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& batch = ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
    road_->Server().Script(kOrder, {c.fate, "", ""});
    PlaceBatch(batch, 100, 3, 10.00);
    ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
    Esc(batch);
    road_->HandleReady();
    clock_->Advance(kTimeOutSeconds * 1000);
    road_->HandleReady();
    EXPECT_NE(Status(), "请求响应超时...") << "not before the time-out";
    clock_->Advance(2000);
    road_->HandleReady();
    EXPECT_EQ(Status(), "请求响应超时...");
    if (c.afterRelease) {
      road_->Server().Script(kOrder, {});
      road_->Server().ReleaseHeld();
      EXPECT_TRUE(road_->PumpUntil([&] { return Status() == c.afterRelease; })) << Status();
    }
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    EXPECT_EQ(SentOrders().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The other-orders window (1013) goes while its order is at the server: the order's answer, announced through
// the view, is shown in the status line; one never answered is given up at the time-out, and that is said.
TEST_F(RefusedConfirmationTest, TheAnswerOfAnOtherOrderWhoseWindowWentIsShownInTheStatusLine) {
  constexpr int kWndTypeOtherOrders = 22;
  constexpr int kLofSubscription = 1402;
  const struct {
    const char* name;
    tradesvc::ScriptedFate fate;
    const char* shown;  // how the status line begins
  } cases[] = {
      {"answered", tradesvc::ScriptedFate::Held, "委托请求已发，合同号:C"},
      {"never answered", tradesvc::ScriptedFate::Unanswered, "请求响应超时..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& wnd = Show<CZylWndVip_OtherBS>(kWndTypeOtherOrders, kLofSubscription);
    CZylWnd_CreateBS& form = wnd.Form();
    form.SetCode("600000");
    win::CopyToField(form.m_Quote.szCode, "600000");
    win::CopyToField(form.m_Quote.szName, "浦发银行");
    form.m_Quote.nBoardWord = 1 << 16;
    form.m_bQuoteValid = 1;
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("300");
    road_->Server().Script(kOtherOrder, {c.fate, "", ""});
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    ASSERT_TRUE(wnd.SendOtherOrder());
    ASSERT_NO_FATAL_FAILURE(ExpectTheGoneWindowsRequestShown(kOtherOrder, c.fate, c.shown));
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// A window goes (another function is shown; a forced log-off or the host's end does the same), or functions are
// shown one after another, while its own confirmation is up, and the question is then answered Yes: no order
// goes out, and nothing touches the window that went.
TEST_F(RefusedConfirmationTest, AWindowThatWentWhileItsQuestionWasUpSendsNothingAtTheYes) {
  constexpr int kWndTypeOtherOrders = 22;
  const struct {
    const char* name;
    int requestCode;
    std::function<CWnd*()> show;  // the window, ready to confirm
    std::function<void()> confirm;
  } cases[] = {
      {"order form", kOrder,
       [&]() -> CWnd* {
         CZylWnd_CreateBS& form = ShowSplitBuy();
         TypeOrder(form, "600000", "300");
         return road_->DockedWnd<CZylWnd_BuySale>();
       },
       [&] { road_->DockedWnd<CZylWnd_BuySale>()->Form().OnOrderCommand(); }},
      {"single-account batch", kOrder,
       [&]() -> CWnd* { return &ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000"); },
       [&] {
         auto* batch = road_->DockedWnd<CZylWnd_SuperBathBS>();
         batch->m_dValueA = 100;
         batch->m_dValueB = 3;
         batch->m_dPrice = 10.00;
         batch->Form().UpdateData(FALSE);
         batch->Confirm();
       }},
      {"other orders", kOtherOrder,
       [&]() -> CWnd* {
         auto& wnd = Show<CZylWndVip_OtherBS>(kWndTypeOtherOrders, 1402);
         CZylWnd_CreateBS& form = wnd.Form();
         form.SetCode("600000");
         win::CopyToField(form.m_Quote.szCode, "600000");
         form.m_Quote.nBoardWord = 1 << 16;
         form.m_bQuoteValid = 1;
         form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("300");
         return &wnd;
       },
       [&] { road_->DockedWnd<CZylWndVip_OtherBS>()->SendOtherOrder(); }},
  };
  for (const auto& c : cases) for (const int shown : {1, 2}) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(shown);
    const HWND window = c.show()->GetSafeHwnd();
    const std::size_t callsBefore = road_->Server().Calls().size();
    win::UiDriver::Instance().ExpectMessageBox({ui::Call([&] {
                                                  for (int i = 0; i < shown; ++i) ASSERT_TRUE(road_->Dock(kMainPanel));
                                                  EXPECT_FALSE(::IsWindow(window)) << "the window went";
                                                }),
                                                ui::Press(IDYES)});
    c.confirm();
    road_->HandleReady();
    ASSERT_NO_FATAL_FAILURE(AllRequestsReachedTheServer());
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end(),
                            [&](const tradesvc::TradeCall& call) { return call.requestCode == c.requestCode; }),
              0);
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The batch window goes (Esc) while its order is held, and the user switches to another session's tab: the
// order's answer is still shown, in the status line the user sees, and so is its time-out and late answer.
TEST_F(RefusedConfirmationTest, AGoneWindowsOrderAnsweredAfterASessionSwitchIsStillShown) {
  const struct {
    const char* name;
    bool late;
    const char* shown;  // how the status line begins
  } cases[] = {
      {"answered", false, "委托请求已发，合同号:C"},
      {"answered after the time-out", true, "[1010]请求超时后才获应答,请查询确认结果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& batch = ShowBatch<CZylWnd_SuperBathBS>(kWndTypeSingleBatch, kCountBuy, "600000");
    HoldOrders();
    PlaceBatch(batch, 100, 3, 10.00);
    ASSERT_NO_FATAL_FAILURE(AwaitFirstOrder());
    Esc(batch);
    road_->HandleReady();
    CZylWnd_TreeGroup other;
    other.SetFunView(&road_->View());
    road_->View().m_pCurSession = &other;
    const auto status = [&] { return win::FieldText(other.m_Status.szText); };
    if (c.late) {
      clock_->Advance((kTimeOutSeconds + 2) * 1000);
      road_->HandleReady();
      EXPECT_EQ(status(), "请求响应超时...");
    }
    road_->Server().Script(kOrder, {});
    road_->Server().ReleaseHeld();
    const bool shown = road_->PumpUntil([&] { return status().rfind(c.shown, 0) == 0; });
    road_->View().m_pCurSession = &road_->Session();
    EXPECT_TRUE(shown) << status();
    ASSERT_NO_FATAL_FAILURE(FreshRoad());
  }
}

// The customer logged in on a second connection beside the first, each holding its own shareholder records, and
// both connections brought to the same next request number: the multi-account round's orders of the two
// Shanghai records get one number on two connections, and each is counted and answered as its own.
TEST_F(RefusedConfirmationTest, OneNumberOnTwoConnectionsIsTwoOrdersEachWithItsOwnAnswer) {
  const int first = road_->Session().GetConnectID();
  const int second = road_->LogIn();
  ASSERT_GT(second, first);
  auto& wnd = ShowBatch<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch, kEqualSplit, "600000");
  ASSERT_TRUE(road_->AwaitAnswer(kAvailable)) << "the second record's available amount";
  road_->HandleReady();
  ASSERT_EQ(wnd.List().Rows().size(), 2u) << "the Shanghai record of each connection";
  // A request without a reply window takes the connection's next number; the one after it is the result.
  const auto nextNumber = [&](int connectId) {
    tagTradeSendReq block = kestro::MakeSendBlock(connectId, 0, kAfterLogin, "", 0, 0, kAnswerMessage, nullptr);
    EXPECT_EQ(road_->Control().Send(&block, nullptr), 1);
    return block.nOut + 1;
  };
  int onFirst = nextNumber(first);
  int onSecond = nextNumber(second);
  while (onFirst != onSecond) {
    if (onFirst < onSecond)
      onFirst = nextNumber(first);
    else
      onSecond = nextNumber(second);
  }
  PlaceRound(wnd, 200, 1000000, 10.00);
  EXPECT_EQ(wnd.Run().Sent(), 2);
  EXPECT_EQ(wnd.Run().Rejected(), 0) << "the second order " << onSecond << " is no repeat of the first";
  AwaitOrders(2);
  road_->HandleReady();
  EXPECT_EQ(wnd.Run().Accepted(), 2);
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  2\n  成功:  2\n");
}

// A cancel sent from an order list is at the server when the window hosting the list goes (another function is
// shown): the function view shows its answer in the status line, or gives it up at the time-out and says so.
TEST_F(RefusedConfirmationTest, TheAnswerOfACancelWhoseListWentIsShownInTheStatusLine) {
  constexpr int kWndTypeOrderList = 6;
  constexpr int kCancellableOrdersFunction = 6;
  const struct {
    const char* name;
    std::function<CZylList_Order*(CZylWnd_BuySale&)> list;  // after an open order was placed in the window
  } windows[] = {
      {"buy/sell window", [](CZylWnd_BuySale& wnd) { return &wnd.Orders(); }},
      {"order list", [&](CZylWnd_BuySale&) {
         auto& host = Show<CKestro_ListHostWnd>(kWndTypeOrderList, kCancellableOrdersFunction);
         return dynamic_cast<CZylList_Order*>(host.GetList());
       }},
  };
  const struct {
    const char* name;
    tradesvc::ScriptedFate fate;
    const char* shown;
  } fates[] = {
      {"answered", tradesvc::ScriptedFate::Held, "撤单请求已发"},
      {"never answered", tradesvc::ScriptedFate::Unanswered, "请求响应超时..."},
  };
  for (const auto& w : windows) {
    for (const auto& c : fates) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.name);
      auto& wnd = Show<CZylWnd_BuySale>(kWndTypeBuySale, 4);
      CZylWnd_CreateBS& form = wnd.Form();
      TypeOrder(form, "600000", "300");
      ConfirmOrder(form);
      ASSERT_TRUE(road_->AwaitAnswer(kOrder));
      road_->HandleReady();
      CZylList_Order* list = w.list(wnd);
      ASSERT_NE(list, nullptr);
      list->QueryAll();
      ASSERT_TRUE(road_->PumpUntil([&] { return list->GetItemCount() > 0; }));
      list->SetCursorLine(0);
      road_->Server().Script(kCancel, {c.fate, "", ""});
      win::UiDriver::Instance().ExpectMessageBox(IDYES);
      ASSERT_EQ(list->CancelSelected(), 1);
      ASSERT_NO_FATAL_FAILURE(ExpectTheGoneWindowsRequestShown(kCancel, c.fate, c.shown));
      ASSERT_NO_FATAL_FAILURE(FreshRoad());
    }
  }
}

}  // namespace refused
}  // namespace
