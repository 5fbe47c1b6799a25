// The single-account batch and ladder windows against the trading server: one order per answer, refusals
// before sending, time-outs on the manual clock and answers that still continue the run, the ladder's prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/QuotedRoadTest.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylWnd_SuperBathBS.h"
#include "windows/ZylWnd_SuperBathExBS.h"
#include "windows/ZylWnd_SuperResourceBS.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zylfclng/ZylFCLng.h"
#include "zyltest/BuildFolder.h"

namespace {

using namespace tradectrl;

// The window types as the view's docking takes them. They are separate from the function code,
// which picks the mode within a window.
constexpr int kWndTypeSingleBatch = 15;
constexpr int kWndTypeLadder = 24;
constexpr int kWndTypeMultiBatch = 27;

// Sets three values of a window's form and confirms with Yes.
template <class Wnd>
void SetAndConfirm(Wnd& wnd, std::initializer_list<std::pair<double Wnd::*, double>> values) {
  // The values go into the window's members first, and UpdateData(FALSE) then copies them into the
  // form. The Yes is arranged before Confirm, since the question comes up inside that call.
  for (const auto& [member, value] : values) wnd.*member = value;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.Confirm();
}
// The values A and B and the price of a batch window (single- or multi-account), confirmed with Yes.
template <class Wnd>
void Confirm(Wnd& wnd, double valueA, double valueB, double price) {
  SetAndConfirm<Wnd>(wnd, {{&Wnd::m_dValueA, valueA}, {&Wnd::m_dValueB, valueB}, {&Wnd::m_dPrice, price}});
}
// The ladder's values, confirmed with Yes.
void ConfirmLadder(CZylWnd_SuperResourceBS& wnd, double quantity, double startPrice, double step) {
  using W = CZylWnd_SuperResourceBS;
  SetAndConfirm<W>(wnd, {{&W::m_dQuantity, quantity}, {&W::m_dStartPrice, startPrice}, {&W::m_dStep, step}});
}

class BatchWndTest : public kestrotest::QuotedRoadTest {
 protected:
  BatchWndTest() : QuotedRoadTest("kestro-super-bath", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES)) {}

  // The window of the type for the function, the stock entered and its available amount answered.
  template <class Wnd = CZylWnd_SuperBathBS>
  Wnd& Show(int function, const char* stock, int wndType = kWndTypeSingleBatch) {
    // The function and the stock are put in the session before docking, because the window takes
    // both from there as it opens.
    road_->Session().m_nFunctionCode = function;
    road_->Session().m_strStockCode = stock;
    auto* wnd = Docked<Wnd>(wndType);
    EXPECT_NE(wnd, nullptr);
    // Waits for one available amount. A multi-account window asks for one per row, so tests with
    // more rows wait for the others themselves.
    EXPECT_TRUE(road_->AwaitAnswer(kAvailable));
    road_->HandleReady();
    return *wnd;
  }
  CZylWnd_SuperResourceBS& ShowLadder(int function, const char* stock) {
    return Show<CZylWnd_SuperResourceBS>(function, stock, kWndTypeLadder);
  }
  std::vector<int> OrdersAtServer() const {
    std::vector<int> quantities;
    // `int{}` makes a plain int of the record's field, so push_back refers to that copy and not to
    // the field inside the record.
    for (const tagReq_Fun1010& order : SentOrders()) quantities.push_back(int{order.nQuantity});
    return quantities;
  }
  std::vector<int> PricesAtServer() const {
    std::vector<int> prices;
    // In ten-thousandths, as the order record holds them: 10.00 is 100000.
    for (const tagReq_Fun1010& order : SentOrders()) prices.push_back(int{order.nPrice});
    return prices;
  }
  // The window's own holdings list filled from the server.  Not the next holdings answer at the view: that can
  // be the answer to a window shown before, still on its way.
  void AwaitHoldings(CKestro_BatchOrderWnd& wnd) {
    ASSERT_TRUE(road_->PumpUntil([&] { return wnd.Lists()->Holdings().GetItemCount() > 0; }));
  }
  // A key pressed on a window of wnd.
  static BOOL Press(CKestro_BatchOrderWnd& wnd, HWND at, UINT key) {
    // Hands the key straight to the window's own PreTranslateMessage, without the message loop.
    // `at` is the window that had the key, which can be a child such as the form's edit or a list.
    MSG msg{};
    msg.hwnd = at;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return wnd.PreTranslateMessage(&msg);
  }
};

TEST_F(BatchWndTest, ATotalBuyGoesOutOneOrderPerAnswerAndEndsWithItsSummary) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  EXPECT_NE(dynamic_cast<CZylDataChannelCtrl*>(&wnd.CodeEntry()), nullptr) << "the host's stock code entry";
  Confirm(wnd, 1000, 300, 10.01);
  // The next order waits for the answer to this one, so right after Confirm a batch of four has
  // sent one. The multi-account round, by contrast, sends all of its orders here.
  EXPECT_EQ(wnd.Run().Sent(), 1) << "one order in flight";
  AwaitOrders(4);
  EXPECT_EQ(OrdersAtServer(), (std::vector<int>{300, 300, 300, 100}));
  const std::vector<std::string> boxes = MessageBoxTexts();
  // The confirmation and the summary, with no box for the single orders. 1000 by 300 is announced
  // as 4 requests, the last one for 100 shares.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("共需发送4次请求"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "本次批量委托完成\n共请求:  4\n  成功:  4\n");
  EXPECT_FALSE(wnd.Run().IsActive());
}

TEST_F(BatchWndTest, ARejectedOrderDoesNotStopTheBatch) {
  CZylWnd_SuperBathBS& wnd = Show(1501, "600036");
  // For this function value A is the shares per order and value B the number of orders.
  Confirm(wnd, 1000, 3, 35.52);  // 35,520 a time: the money (100,000) holds two
  AwaitOrders(3);
  EXPECT_EQ(OrdersAtServer(), (std::vector<int>{1000, 1000, 1000}));
  // A rejection is an outcome like any other. The run still comes to 3 answers, which is what
  // brings up the summary.
  EXPECT_EQ(wnd.Run().Accepted(), 2);
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  3\n  成功:  2\n");
}

TEST_F(BatchWndTest, RefusedValuesSendNothing) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  // Set by hand instead of through Confirm, because no question is expected: the values are
  // refused before one is asked.
  wnd.m_dValueA = 1050;
  wnd.m_dValueB = 300;
  wnd.m_dPrice = 10.01;
  wnd.Form().UpdateData(FALSE);
  wnd.Confirm();
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"委托总量不规则！"});
  EXPECT_TRUE(OrdersAtServer().empty());
  EXPECT_FALSE(wnd.Run().IsActive());
}

TEST_F(BatchWndTest, StepKeysReachTheFormAndMinusKeepsAPriceOfOneStep) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  AwaitHoldings(wnd);
  wnd.m_dValueA = 0;
  wnd.m_dPrice = 0.01;
  wnd.Form().UpdateData(FALSE);
  // The form shares one edit control, which belongs to the item with the focus. The price must
  // have the focus before the edit is looked up, or the keys would step another value.
  wnd.Form().SetFocusItem(wnd.Form().FindItem(CZylWnd_SuperBathBS::kPriceId), 1);
  CWnd* edit = wnd.GetDlgItem(kZylCtrlGroupEditId);
  ASSERT_NE(edit, nullptr);
  // From 0.01 the first minus changes nothing, plus gives 0.02, the next minus gives 0.01 and the
  // last one again changes nothing. Without the floor the price would reach 0 and the division
  // below would have no result.
  for (const char key : {'-', '+', '-', '-'}) {
    MSG typed{};
    typed.hwnd = edit->GetSafeHwnd();
    typed.message = WM_CHAR;
    typed.wParam = static_cast<WPARAM>(key);
    // True means that the key was used up as a step. Otherwise the character would also be typed
    // into the price.
    EXPECT_TRUE(wnd.PreTranslateMessage(&typed)) << key;
  }
  // Reads the entry back into the members, so that the checks see what the form shows.
  wnd.Form().UpdateData(TRUE);
  EXPECT_DOUBLE_EQ(wnd.m_dPrice, 0.01);
  EXPECT_DOUBLE_EQ(wnd.m_dValueA, std::trunc(wnd.Lists()->AvailableMoney() / 0.01)) << "what the money buys";
  EXPECT_GT(wnd.m_dValueA, 0);
}

TEST_F(BatchWndTest, AnUnansweredOrderTimesOutOnceAndALateAnswerStillContinues) {
  CZylWnd_SuperBathBS& wnd = Show(1504, "600000");
  // Held lets the order reach the server but keeps back its answer, so the run stays with one
  // order in flight.
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, "", ""});
  Confirm(wnd, 100, 2, 10.00);
  ASSERT_TRUE(road_->Server().WaitForCalls(road_->Server().Calls().size(), std::chrono::seconds(5)));
  // Moves the manual clock 21 seconds on, past the time allowed for an answer, without any real
  // waiting.
  clock_->Advance(21000);
  wnd.CheckTimeOuts();
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText), "请求响应超时...");
  // Cleared so that a second report would show. If the text were left in place, writing it again
  // could not be told from writing it once.
  road_->Session().m_Status.szText[0] = '\0';
  wnd.CheckTimeOuts();
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText), "") << "once";
  // Back to normal answers before the release. If the script stayed, the second order's answer
  // would be held too and the run would never end.
  road_->Server().Script(kOrder, {});
  road_->Server().ReleaseHeld();
  AwaitOrders(2);
  // The time-out is a notice and does not end the run: the late answer to the first order still
  // sends the second.
  EXPECT_EQ(OrdersAtServer(), (std::vector<int>{100, 100}));
}

// A run confirmed for one stock and account, the form changed while its first answer is held: every order of
// the run still goes out for what was confirmed.
TEST_F(BatchWndTest, ARunOrdersWhatWasConfirmedWhateverIsTypedOrChosenMeanwhile) {
  constexpr int kOtherSzAccount = 2;  // F10087's Shenzhen record among the kept accounts
  const struct {
    const char* name;
    int function;
    int wndType;
    const char* stock;
    int orders;
    // A lambda without captures converts to this plain function pointer, and the base window type
    // lets one table serve both kinds of window.
    void (*change)(CKestro_BatchOrderWnd&);
  } cases[] = {
      {"a batch, a new code typed", 1504, kWndTypeSingleBatch, "600000", 3,
       [](CKestro_BatchOrderWnd& wnd) {
         wnd.CodeEntry().SetWindowText("600036");
         wnd.EnterStock();
       }},
      {"a batch, another account chosen", 1504, kWndTypeSingleBatch, "000001", 3,
       [](CKestro_BatchOrderWnd& wnd) { wnd.m_nAccount = kOtherSzAccount; }},
      {"a ladder, a new code typed", 1603, kWndTypeLadder, "600000", 5,
       [](CKestro_BatchOrderWnd& wnd) {
         wnd.CodeEntry().SetWindowText("600036");
         wnd.EnterStock();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& wnd = Show<CKestro_BatchOrderWnd>(c.function, c.stock, c.wndType);
    // The account is remembered before the change. Asking the window afterwards would give the
    // newly chosen one, and the check would compare with the wrong account.
    const std::string fundAccount = win::FieldText(wnd.ChosenAccount()->szFundAccount);
    const std::string holder = win::FieldText(wnd.ChosenAccount()->szHolder);
    // The server keeps the orders of the earlier rows, so this row's orders start at this index.
    const std::size_t before = SentOrders().size();
    road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, "", ""});
    if (auto* single = dynamic_cast<CZylWnd_SuperBathBS*>(&wnd)) {
      // 100 shares, three times. The ladder needs no count, as it goes out in five orders.
      Confirm(*single, 100, 3, 10.00);
    } else {
      ConfirmLadder(dynamic_cast<CZylWnd_SuperResourceBS&>(wnd), 100, 10.00, 1);
    }
    ASSERT_TRUE(road_->Server().WaitForCalls(road_->Server().Calls().size(), std::chrono::seconds(5)));
    // The first order is already at the server, so this changes the form between the first order
    // and the later ones. Orders built from the form instead of the confirmed values would show
    // the new code or account.
    c.change(wnd);
    road_->HandleReady();
    road_->Server().Script(kOrder, {});
    road_->Server().ReleaseHeld();
    AwaitOrders(c.orders);
    road_->HandleReady();
    const std::vector<tagReq_Fun1010> orders = SentOrders();
    ASSERT_EQ(orders.size(), before + static_cast<std::size_t>(c.orders));
    for (std::size_t i = before; i < orders.size(); ++i) {
      EXPECT_EQ(win::FieldText(orders[i].szStock), c.stock) << i;
      EXPECT_EQ(win::FieldText(orders[i].account.szFundAccount), fundAccount) << i;
      EXPECT_EQ(win::FieldText(orders[i].szHolder), holder) << i;
    }
    // Drops the boxes recorded so far, so that the next row starts without those of this one.
    win::UiDriver::Instance().Reset();
  }
}

TEST_F(BatchWndTest, EveryAccountOfTheBoardGetsItsOwnAvailableAmount) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2200, "000001", kWndTypeMultiBatch);
  // Show waited for the first of the three amounts. These are the other two, each answering its
  // own account's request.
  for (int later = 0; later < 2; ++later) ASSERT_TRUE(road_->AwaitAnswer(kAvailable)) << later;
  road_->HandleReady();
  std::vector<double> money;
  for (const tagUserInfoRow& row : wnd.List().Rows()) money.push_back(row.dMoney);
  EXPECT_EQ(money, (std::vector<double>{100000.0, 50000.0, 30000.0})) << "the three Shenzhen accounts";
}

// The available amount of a stock entered before, answered after another stock was entered (and before that
// one's answer), is not the new stock's: the account's row shows its own request's answer.
TEST_F(BatchWndTest, AnEarlierStocksAvailableAmountIsNotTheNewOnes) {
  // Scripted before the window opens, because opening it already asks for the available amount.
  road_->Server().Script(kAvailable, {tradesvc::ScriptedFate::Held, "", ""});
  road_->Session().m_nFunctionCode = 2200;
  road_->Session().m_strStockCode = "600000";
  // Docked directly instead of with Show, which would wait for an answer that is being held.
  auto* wnd = Docked<CZylWnd_SuperBathExBS>(kWndTypeMultiBatch);
  ASSERT_NE(wnd, nullptr);
  const auto asked = [&] {
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    return std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.requestCode == kAvailable; });
  };
  // The first request must have reached the server before the second stock is entered. Otherwise
  // there might be just one request, and no late answer to tell apart.
  ASSERT_TRUE(road_->PumpUntil([&] { return asked() == 1; }));
  wnd->CodeEntry().SetWindowText("600036");
  wnd->EnterStock();
  ASSERT_TRUE(road_->PumpUntil([&] { return asked() == 2; }));
  road_->Server().ReleaseHeld();  // 600000's first, of which the account holds 1000, then 600036's
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(road_->AwaitAnswer(kAvailable)) << i;
  road_->HandleReady();
  ASSERT_EQ(wnd->List().Rows().size(), 1u) << "the Shanghai account only";
  // 1000 here would mean that 600000's answer was put into the row of 600036.
  EXPECT_EQ(wnd->List().Rows()[0].nHeld, 0) << "600036 is not held";
}

TEST_F(BatchWndTest, AMultiAccountRoundSendsEveryOrderAtOnceAndSummarisesWhenAllAreAnswered) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2200, "600000", kWndTypeMultiBatch);
  ASSERT_EQ(wnd.List().Rows().size(), 1u) << "the Shanghai account only";
  EXPECT_EQ(wnd.List().Rows()[0].dMoney, 100000.0);
  EXPECT_EQ(wnd.List().Rows()[0].nHeld, 1000);
  wnd.m_dValueA = 1000;
  wnd.m_dValueB = 300;
  wnd.m_dPrice = 10.01;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.Confirm();
  // Four orders are out before any answer is read. The run therefore has to tell the answers apart
  // by their numbers and not by their order of arrival.
  EXPECT_EQ(wnd.Run().Sent(), 4) << "all at once";
  EXPECT_NE(MessageBoxTexts()[0].find("共需发送4次请求"), std::string::npos) << MessageBoxTexts()[0];
  AwaitOrders(4);
  road_->HandleReady();
  // rfind from position 0 tests whether the text starts with these words. The rest of the contract
  // number is up to the server.
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText).rfind("委托请求已发，合同号:C", 0), 0u)
      << win::FieldText(road_->Session().m_Status.szText);
  EXPECT_EQ(OrdersAtServer(), (std::vector<int>{300, 300, 300, 100}));
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  4\n  成功:  4\n");
  EXPECT_FALSE(wnd.Run().IsActive());
}

TEST_F(BatchWndTest, AccountsSharingAShareholderCodeEachOrderTheirOwnRowOnce) {
  CZylWnd_TreeGroup& session = road_->Session();
  // Added before the window opens, since the window makes its rows from the session's records. Two
  // rows with the same shareholder code result, each asking for its own amount.
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the Shanghai account once more
  ++session.m_nHolderCount;
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2206, "600000", kWndTypeMultiBatch);
  ASSERT_TRUE(road_->AwaitAnswer(kAvailable)) << "the second row's available amount";
  road_->HandleReady();
  ASSERT_EQ(wnd.List().Rows().size(), 2u);
  // This strategy gives each ticked row value B, so value A can stay 0. Two rows of 100 shares
  // make the 2 requests.
  Confirm(wnd, 0, 100, 10.00);
  AwaitOrders(2);
  road_->HandleReady();
  EXPECT_NE(MessageBoxTexts()[0].find("共需发送2次请求"), std::string::npos) << MessageBoxTexts()[0];
  EXPECT_EQ(OrdersAtServer(), (std::vector<int>{100, 100}));
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  2\n  成功:  2\n");
}

TEST_F(BatchWndTest, AFormResetToNoTotalSendsNoRoundAgain) {
  const struct {
    int strategy;
    double valueA, valueB;
    const char* refusal;
  } cases[] = {
      {2207, 100, 1000000, "请重设委托数量"},
      {2210, 0, 100, "请重设委托数量"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strategy);
    auto& wnd = Show<CZylWnd_SuperBathExBS>(c.strategy, "600000", kWndTypeMultiBatch);
    // The server's orders add up over the rows of the table, so the test compares with the count
    // before this row.
    const std::size_t before = SentOrders().size();
    Confirm(wnd, c.valueA, c.valueB, 10.00);
    AwaitOrders(1);
    road_->HandleReady();
    ASSERT_EQ(SentOrders().size(), before + 1);
    win::UiDriver::Instance().Reset();
    // Reset empties the form, but the list may still hold the quantities of the round just sent.
    // Confirming now must not send them a second time.
    wnd.OnZylProcessor(CKestro_BatchOrderWnd::kResetId, 0);  // "重置": values and price 0
    // The price is given again, so that the refusal can only be about the missing quantity.
    Confirm(wnd, 0, 0, 10.00);
    road_->HandleReady();
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(SentOrders().size(), before + 1) << "nothing more";
    win::UiDriver::Instance().Reset();
  }
}

TEST_F(BatchWndTest, ASellRoundSendsNoMoreThanItsTotalAndTheConfirmationSaysWhatGoesOut) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2208, "600000", kWndTypeMultiBatch);
  // The limit of 1000000 keeps the round in one order. 150 shares are a lot and a half; rounding
  // up to 200 would sell more than asked, so 100 go out.
  Confirm(wnd, 150, 1000000, 10.00);
  AwaitOrders(1);
  EXPECT_EQ(OrdersAtServer(), std::vector<int>{100}) << "half a lot rounded down within the total";
  // The confirmation must show the 100 that goes out and not the 150 typed, as this is what the
  // user agrees to.
  EXPECT_NE(MessageBoxTexts()[0].find("委托数: 100\n"), std::string::npos) << MessageBoxTexts()[0];
}

TEST_F(BatchWndTest, AMultiAccountRoundWithEverySendRefusedSaysSo) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2206, "600000", kWndTypeMultiBatch);
  // Changed after Show, so the window could still ask for its available amount over the real
  // connection. From here on the sends are refused.
  road_->Session().m_pHolders[0].nConnectID += 100;  // no connection of the control
  wnd.m_dValueB = 200;
  wnd.m_dPrice = 10.01;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.Confirm();
  EXPECT_EQ(MessageBoxTexts().back(), "不能发送委托请求\n所设批量条件不合");
  EXPECT_FALSE(wnd.Run().IsActive());
  // 0 says that the window did not handle the answer. After a round with nothing sent it awaits
  // nothing, so an order answer must belong to another window.
  EXPECT_EQ(wnd.OnZylProcessor(kestro::kProcessorAnswer, MAKELPARAM(0, kOrder)), 0) << "not awaited: another's";
}

TEST_F(BatchWndTest, ALadderBuysFiveTimesAtRisingPricesOneAfterAnother) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "600000");
  ConfirmLadder(wnd, 100, 10.00, 2);
  EXPECT_EQ(wnd.Run().Sent(), 1);
  AwaitOrders(5);
  // Two ticks of 0.01 are 200 ten-thousandths, so the fifth order is at 10.08. The start price
  // itself is the first order's price.
  EXPECT_EQ(PricesAtServer(), (std::vector<int>{100000, 100200, 100400, 100600, 100800}));
  EXPECT_EQ(MessageBoxTexts().back(), "本次追价委托完成\n共请求:  5\n  成功:  5\n");
}

TEST_F(BatchWndTest, ASellLadderThatReachesZeroEndsEarly) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1603, "600000");
  ConfirmLadder(wnd, 100, 0.03, 1);
  // 0.03, 0.02 and 0.01 are sent, and the next step would be 0, which is no price. The run must
  // then count as complete with 3 orders, or it would wait for two more.
  AwaitOrders(3);
  EXPECT_EQ(PricesAtServer(), (std::vector<int>{300, 200, 100}));
  EXPECT_FALSE(wnd.Run().IsActive());
}

TEST_F(BatchWndTest, EscStopsALadderWithoutItsReport) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "600000");
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, "", ""});
  ConfirmLadder(wnd, 100, 10.00, 1);
  MSG esc{};
  esc.hwnd = wnd.GetSafeHwnd();
  esc.message = WM_KEYDOWN;
  esc.wParam = VK_ESCAPE;
  // Set to 0 so that a request to change windows would show. The first Esc is used to stop the run
  // and must leave this alone.
  road_->Session().m_nNextWndType = 0;
  EXPECT_TRUE(wnd.PreTranslateMessage(&esc));
  EXPECT_EQ(road_->Session().m_nNextWndType, 0) << "the window stays";
  road_->Server().Script(kOrder, {});
  road_->Server().ReleaseHeld();
  AwaitOrders(1);
  road_->HandleReady();
  // The released answer belongs to a stopped run: it is read and shown, but it sends no second
  // order and brings up no summary.
  EXPECT_EQ(SentOrders().size(), 1u);
  EXPECT_EQ(MessageBoxTexts().size(), 1u) << "the confirmation only";
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText).rfind("委托请求已发，合同号:C", 0), 0u)
      << "the answer of the order in flight shows its contract";
  EXPECT_TRUE(wnd.PreTranslateMessage(&esc));
  EXPECT_EQ(road_->Session().m_nNextWndType, 55) << "without a run Esc goes back";
}

TEST_F(BatchWndTest, LadderQuantitiesAreWholeLotsAndThePanelPreviewsTheOrders) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1603, "600000");
  // Both quantities are refused before the question, so each call leaves its refusal as the
  // recorded box.
  ConfirmLadder(wnd, 150, 10.00, 1);
  ConfirmLadder(wnd, 50, 10.00, 1);
  const std::vector<std::string> boxes = MessageBoxTexts();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "委托数量不规则！");
  EXPECT_EQ(boxes[1], "委托数量不正确");
  EXPECT_TRUE(SentOrders().empty());
  win::UiDriver::Instance().Reset();

  wnd.m_dQuantity = 300;
  wnd.m_dStartPrice = 10.00;
  // Called directly after setting the members, so the panel has to be made from them without any
  // typing in the form.
  wnd.FillInfoPanel();
  EXPECT_EQ(wnd.Info().m_nLineCount, 8);  // money, shares, the limit prices and the five orders of a sell
}

// The value of the info panel's line with the label, or "(none)".
std::string InfoValue(CWnd_BSInfo& info, const std::string& label) {
  for (int line = 0; line < info.m_nLineCount; ++line)
    if (label == info.GetItemText(0, line).GetString()) return info.GetItemText(1, line).GetString();
  // Differs from an empty text on purpose: an order line without a quantity exists and has an
  // empty value, while this means that no line has the label.
  return "(none)";
}

TEST_F(BatchWndTest, TheLaddersPreviewFollowsTheTypedEntries) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "600000");
  // The steps go on in one window, each changing a single entry. The fifth price is four steps
  // above the first: 10.040 with one tick, 10.080 with two, and 9.580 from a start of 9.5.
  const struct {
    const char* name;
    UINT item;
    const char* typed;
    const char* first;  // 买单1
    const char* last;   // 买单5
  } steps[] = {
      {"a start price without a quantity: no orders", CZylWnd_SuperResourceBS::kStartPriceId, "10.00", "", ""},
      {"a quantity", CZylWnd_SuperResourceBS::kQuantityId, "300", "10.000     300", "10.040     300"},
      {"a step of two ticks", CZylWnd_SuperResourceBS::kStepId, "2", "10.000     300", "10.080     300"},
      {"an odd quantity: whole lots", CZylWnd_SuperResourceBS::kQuantityId, "250", "10.000     200", "10.080     200"},
      {"a refused quantity keeps the last", CZylWnd_SuperResourceBS::kQuantityId, "2x", "10.000     200",
       "10.080     200"},
      {"another start price", CZylWnd_SuperResourceBS::kStartPriceId, "9.5", "9.500     200", "9.580     200"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Moves the shared edit to the item of this step. SetWindowText would otherwise change the
    // item edited before.
    wnd.Form().SetFocusItem(wnd.Form().FindItem(step.item), 1);
    CWnd* edit = wnd.GetDlgItem(kZylCtrlGroupEditId);
    ASSERT_NE(edit, nullptr);
    // Changing the edit's text notifies its parent as typing does. The panel is read after the
    // waiting messages are handled.
    edit->SetWindowText(step.typed);
    road_->HandleReady();
    EXPECT_EQ(InfoValue(wnd.Info(), "买单1:"), step.first);
    EXPECT_EQ(InfoValue(wnd.Info(), "买单5:"), step.last);
  }
}

TEST_F(BatchWndTest, AnUnknownCodeOfNoMarketSendsNoAvailableAmount) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "600000");
  // The five-digit code stands for one that is still being typed. The comparison covers all calls
  // to the server, so a request of another kind would fail it too.
  for (const char* code : {"100000", "300000", "700000", "800000", "60000"}) {
    const std::size_t calls = road_->Server().Calls().size();
    wnd.CodeEntry().SetWindowText(code);
    wnd.EnterStock();
    road_->HandleReady();
    EXPECT_EQ(road_->Server().Calls().size(), calls) << code;
  }
}

// --- Lists, quotes and keys ---

TEST_F(BatchWndTest, TheListsShowTheAccountAndTheBoardTheStockEntered) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  kestro::BatchLists& lists = *wnd.Lists();
  AwaitHoldings(wnd);
  EXPECT_TRUE(lists.Holdings().HasAccount());
  // FindHolding searches the list's own records, so the holdings must have arrived first. Without
  // the wait, null could just mean that the answer was still on its way.
  EXPECT_NE(lists.FindHolding("600000"), nullptr) << "the fixture account holds it";
  ASSERT_NE(lists.Board().GetQuote(), nullptr);
  EXPECT_EQ(win::FieldText(lists.Board().GetQuote()->szCode), "600000");
  EXPECT_GE(wnd.Subscription(), 0);
  EXPECT_EQ(lists.Holdings().GetOwnerWnd(), road_->View().GetSafeHwnd()) << "the lists ask through the view";
}

TEST_F(BatchWndTest, ListKeysPickTabsAndMoveTheFocus) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "600000");
  kestro::BatchLists& lists = *wnd.Lists();
  const struct {
    const char* name;
    UINT key;
    int tab;
    bool onList;
  } keys[] = {
      {"F7: the fills", VK_F7, 1, false},
      {"Tab: to the list shown", VK_TAB, 1, true},
      {"F8 on a list: the orders, the fills hidden with the focus", VK_F8, 2, false},
      {"Tab: to the orders", VK_TAB, 2, true},
      {"Tab on a list: back to the form", VK_TAB, 2, false},
      {"F6: the holdings", VK_F6, 0, false},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    // Sent to whatever has the focus now, as the same key means different things there: Tab on the
    // form goes to the list, and Tab on the list goes back.
    EXPECT_TRUE(Press(wnd, ::GetFocus(), k.key));
    road_->HandleReady();
    EXPECT_EQ(lists.Tab(), k.tab);
    EXPECT_EQ(lists.HasFocus(), k.onList);
  }
  EXPECT_TRUE(Press(wnd, ::GetFocus(), VK_INSERT));
  EXPECT_EQ(::GetFocus(), wnd.CodeEntry().GetSafeHwnd());
}

TEST_F(BatchWndTest, TheFormFollowsTheMouseAndTheFocusAndRightClicksOnTheListsPlaceReachThem) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  CZylCtrlGroup& form = wnd.Form();
  kestro::BatchLists& lists = *wnd.Lists();
  const auto at = [](CPoint point) { return MAKELPARAM(point.x, point.y); };

  const ZylCtrlGroup_Item* price = form.FindItem(CZylWnd_SuperBathBS::kPriceId);
  // While another window has the mouse captured, a move over the form must not light up its items.
  // After the release, the same move does.
  lists.Holdings().SetCapture();
  wnd.SendMessage(WM_MOUSEMOVE, 0, at(price->rect.CenterPoint()));
  EXPECT_NE(form.GetHotItem(), price) << "another window holds the mouse";
  ::ReleaseCapture();
  wnd.SendMessage(WM_MOUSEMOVE, 0, at(price->rect.CenterPoint()));
  EXPECT_EQ(form.GetHotItem(), price);

  form.SetFocusItem(form.FindItem(CZylWnd_SuperBathBS::kValueAId), 0);
  // Takes the focus away from the form first, so that the next line really moves it. The window
  // keeps no focus itself and passes it to the edit of the item set before.
  wnd.CodeEntry().SetFocus();
  wnd.SetFocus();
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(wnd.GetSafeHwnd(), kZylCtrlGroupEditId)) << "on to value A's entry";

  // Gives the window a size, so that the lists have a place in it to click on.
  wnd.MoveWindow(0, 0, 900, 500);
  lists.ShowTab(2);
  CRect orders;
  lists.Orders().GetWindowRect(&orders);
  // GetWindowRect gives screen coordinates, while the mouse messages below carry positions within
  // the window.
  wnd.ScreenToClient(&orders);
  wnd.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at(CPoint(10, 10)));
  EXPECT_NE(::GetFocus(), lists.Orders().GetSafeHwnd()) << "a right-click on the form";
  wnd.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at(orders.TopLeft() + CSize(5, 5)));
  EXPECT_EQ(::GetFocus(), lists.Orders().GetSafeHwnd()) << "the orders list shown took the right-click";
}

TEST_F(BatchWndTest, TheTabAndColumnsAreSavedWhenTheWindowGoes) {
  // The layout is kept in the user's folder, so the user must be set and the folder made before
  // the first window opens.
  ASSERT_TRUE(zylfc::SetUserFolders("route", "u1"));
  std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  CZylWnd_SuperBathBS& first = Show(1500, "600000");
  first.OnZylProcessor(ordwin::kProcessorFirstTab + 2, 0);
  road_->Session().m_nFunctionCode = 1602;
  // Docking another type destroys the batch window, which is when it saves. `first` must not be
  // used after this line.
  ASSERT_TRUE(road_->View().SetZylWndDockMode(kWndTypeLadder));  // the batch window goes
  road_->HandleReady();
  CZylWnd_SuperBathBS& second = Show(1500, "600000");
  EXPECT_EQ(second.Lists()->Tab(), 2);
  EXPECT_EQ(second.Lists()->SavedTables().Valid(), 1);
}

TEST_F(BatchWndTest, TheAllocationListKeepsItsColumnWidths) {
  ASSERT_TRUE(zylfc::SetUserFolders("route", "u1"));
  std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  constexpr int kFundAccountColumn = 2;
  auto& first = Show<CZylWnd_SuperBathExBS>(2200, "600000", kWndTypeMultiBatch);
  // The column is set through the list's own handler for a width changed by the user, since the
  // saving has to pick up such a change.
  first.List().OnSetListHeadColumeWidth(kFundAccountColumn, 123);
  road_->Session().m_nFunctionCode = 1500;
  ASSERT_TRUE(road_->View().SetZylWndDockMode(kWndTypeSingleBatch));  // the list goes with its window
  road_->HandleReady();
  auto& second = Show<CZylWnd_SuperBathExBS>(2200, "600000", kWndTypeMultiBatch);
  // The width is looked up by column and not by position on the screen, because
  // GetDisplayColumnHead turns the one into the other.
  EXPECT_EQ(second.List().GetHeadDef(second.List().GetDisplayColumnHead(kFundAccountColumn))->nWidth, 123);
}

TEST_F(BatchWndTest, QuotePushesOfTheSubscribedStockTakeThePrice) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "601166");
  AwaitHoldings(wnd);
  ASSERT_GE(wnd.Subscription(), 0);
  EXPECT_DOUBLE_EQ(wnd.m_dPrice, 18.00);
  // Emptied so that a push has a price to fill. The wait below looks for a price above 0, which
  // would already be true with 18.00 still there.
  wnd.m_dPrice = 0;
  wnd.Form().UpdateData(FALSE);
  clock_->Advance(3000);  // the tick fixture's first move: bid 18.01
  ASSERT_TRUE(road_->PumpUntil([&] { return wnd.m_dPrice > 0; }));
  EXPECT_DOUBLE_EQ(wnd.m_dPrice, 18.01);
  // The pushed price also presets the total, so value A has to match the same rule worked out for
  // 18.01.
  EXPECT_DOUBLE_EQ(wnd.m_dValueA, kestro::batch::PresetTotalQuantity(wnd.Lists()->AvailableMoney(), 18.01));
  EXPECT_GT(wnd.m_dValueA, 0);

  wnd.m_dPrice = 0;
  // A push carries the number of its subscription. One that doesn't match is left unhandled, so a
  // late push for an earlier stock can't price the new one.
  EXPECT_EQ(wnd.OnZylProcessor(0xF666FFFA, wnd.Subscription() + 1), 0) << "an ended subscription's push";
  EXPECT_DOUBLE_EQ(wnd.m_dPrice, 0);
}

TEST_F(BatchWndTest, TheLadderStartsFromThePushedQuote) {
  CZylWnd_SuperResourceBS& wnd = ShowLadder(1602, "601166");
  ASSERT_GE(wnd.Subscription(), 0);
  clock_->Advance(3000);
  road_->HandleReady();
  EXPECT_DOUBLE_EQ(wnd.m_dStartPrice, 18.00) << "filled once: later pushes leave it";
  // At 0 the start price counts as unset, so the next push fills it. The clock has already moved
  // on 3 seconds, so the quote in hand is at 18.01.
  wnd.m_dStartPrice = 0;
  EXPECT_EQ(wnd.OnZylProcessor(0xF666FFFE, wnd.Subscription()), 1);
  EXPECT_DOUBLE_EQ(wnd.m_dStartPrice, 18.01);
}

TEST_F(BatchWndTest, AQuotePickOfAPricedItemSetsThePrice) {
  CZylWnd_SuperBathBS& single = Show(1500, "600000");
  // A copy of the window's quote with a price of its own, so 10.07 can only come from the picked
  // record.
  auto picked = std::make_unique<VandQuote>(single.Quote());
  picked->dPrices[kQuoteAsk1] = 10.07;
  picked->dPrices[18] = 5;
  const struct {
    const char* name;
    int item;
    double price;
  } picks[] = {{"ask 1", kQuoteAsk1, 10.07}, {"not a price", 18, 10.07}};
  for (const auto& pick : picks) {
    // The message carries a bare pointer. SendMessage returns only after the window has handled
    // it, so the record is still alive when it is read.
    single.SendMessage(glancel::kQuotePickMessage, reinterpret_cast<WPARAM>(picked.get()), pick.item);
    EXPECT_DOUBLE_EQ(single.m_dPrice, pick.price) << pick.name;
  }
  auto& multi = Show<CZylWnd_SuperBathExBS>(2200, "600000", kWndTypeMultiBatch);
  multi.Form().SetFocusItem(multi.Form().FindItem(CZylWnd_SuperBathExBS::kValueAId), 1);  // an entry before it
  multi.SendMessage(glancel::kQuotePickMessage, reinterpret_cast<WPARAM>(picked.get()), kQuoteAsk1);
  EXPECT_DOUBLE_EQ(multi.m_dPrice, 10.07);

  // A double-click on the board's place in the window picks as one on the board.
  CZylWnd_MiniBSKiv& board = multi.Board();
  ASSERT_NE(board.GetQuote(), nullptr);
  CRect place;
  board.GetWindowRect(&place);
  multi.ScreenToClient(&place);
  // The search goes down the middle of the board until a point belongs to ask 1. A y still at -1
  // means that none was found, which the assertion below catches.
  CPoint onAsk1(-1, -1);
  for (int y = 0; y < place.Height() && onAsk1.y < 0; ++y)
    if (board.ItemAt(CPoint(place.Width() / 2, y)) == kQuoteAsk1) onAsk1 = CPoint(place.Width() / 2, y);
  ASSERT_GE(onAsk1.y, 0);
  const CPoint inWindow = place.TopLeft() + onAsk1;
  multi.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(inWindow.x, inWindow.y));
  road_->HandleReady();
  // Expects the board's own ask 1 and not the 10.07 picked before, so the double-click must really
  // have read the board.
  EXPECT_DOUBLE_EQ(multi.m_dPrice, board.GetQuote()->dPrices[kQuoteAsk1]);
}

TEST_F(BatchWndTest, AHoldingsDoubleClickSellsTheHolding) {
  const struct {
    const char* name;
    int function;
    int wndType;
    int functionAfter;  // the sell window's function when the holding goes there
  } cases[] = {
      {"a total sell takes it here", 1503, kWndTypeSingleBatch, 1503},
      {"a sell ladder takes it here", 1603, kWndTypeLadder, 1603},
      {"a buy opens the sell window", 1500, kWndTypeSingleBatch, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& wnd = Show<CKestro_BatchOrderWnd>(c.function, "600036", c.wndType);
    AwaitHoldings(wnd);
    CZylList_HoldStock& holdings = wnd.Lists()->Holdings();
    const auto* held = wnd.Lists()->FindHolding("600000");
    ASSERT_NE(held, nullptr);
    // Finds the list line whose data is the very record FindHolding returned. Lines follow the
    // display order, so each is turned into its record number before the comparison.
    for (int line = 0; line < holdings.GetLineCount(); ++line)
      if (holdings.GetItemData(holdings.GetDataBufferRecord(line)) == reinterpret_cast<const BYTE*>(held))
        holdings.SetCursorLine(line);
    wnd.OnZylProcessor(ordwin::kProcessorHoldingsDoubleClick, 0);
    road_->HandleReady();
    EXPECT_EQ(road_->Session().m_nFunctionCode, c.functionAfter);
    // A buy can't sell the holding itself. It leaves the code in the session for the sell window,
    // so there is nothing more to check in this one.
    if (c.functionAfter == 5) {
      EXPECT_EQ(win::FieldText(road_->Session().m_szStockCode), "600000");
      continue;
    }
    char code[16]{};
    wnd.CodeEntry().GetWindowText(code, sizeof code);
    EXPECT_STREQ(code, "600000");
    const auto* single = dynamic_cast<CZylWnd_SuperBathBS*>(&wnd);
    const auto* ladder = dynamic_cast<CZylWnd_SuperResourceBS*>(&wnd);
    // The holding's 1000 shares go into value A of a batch or into the quantity of a ladder;
    // exactly one of the two casts succeeds.
    EXPECT_DOUBLE_EQ(single ? single->m_dValueA : ladder->m_dQuantity, 1000) << "the shares held";
  }
}

TEST_F(BatchWndTest, EnterOnAValueShowsTheBatchLimits) {
  CZylWnd_SuperBathBS& wnd = Show(1500, "600000");
  wnd.Form().SetFocusItem(wnd.Form().FindItem(CZylWnd_SuperBathBS::kValueBId), 1);
  // Enter is pressed with the focus on value B, where it shows the limits in the status line. On
  // the price, Enter confirms instead.
  Press(wnd, ::GetFocus(), VK_RETURN);
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText), "单笔数量下限为:1000, 每次最多笔数为:100");
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusBanner);
}

TEST_F(BatchWndTest, EditsAndKeysAllocateAgain) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2206, "600000", kWndTypeMultiBatch);
  wnd.m_dPrice = 10.01;
  wnd.Form().UpdateData(FALSE);
  wnd.Form().SetFocusItem(wnd.Form().FindItem(CZylWnd_SuperBathExBS::kValueBId), 1);
  CWnd* edit = wnd.GetDlgItem(kZylCtrlGroupEditId);
  ASSERT_NE(edit, nullptr);
  // Goes through the edit's change notice, so the list is allocated again without any key or
  // button.
  edit->SetWindowText("300");
  road_->HandleReady();
  ASSERT_EQ(wnd.List().Rows().size(), 1u);
  EXPECT_EQ(wnd.List().Rows()[0].nQuantity, 300) << "an edit";
  wnd.m_dValueB = 500;
  wnd.Form().UpdateData(FALSE);
  // The row is read straight after this call, with no messages handled in between, so the key must
  // allocate before PreTranslateMessage returns.
  EXPECT_TRUE(Press(wnd, edit->GetSafeHwnd(), VK_DOWN));
  EXPECT_EQ(wnd.List().Rows()[0].nQuantity, 500) << "a key";
}

TEST_F(BatchWndTest, TheAllocationListShowsMoneyOnlyWhenThereIsSome) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2200, "600000", kWndTypeMultiBatch);
  constexpr int kMoneyColumn = 3;  // after the tick, the row number and the fund account
  constexpr int kUsedColumn = 7;
  const struct {
    const char* name;
    double money;
    double used;
    const char* moneyText;
    const char* usedText;
  } cases[] = {
      {"money and money used", 1234.5, 300.25, "1234.50", "300.25"},
      {"a cent of money, a fraction used", 0.01, 0.000004, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagUserInfoRow row{};
    row.dMoney = c.money;
    row.dMoneyUsed = c.used;
    wnd.List().SetRows({row}, {0});
    // Empty again for each row, so a cell the list leaves unwritten reads as empty and not as the
    // text of the row before.
    char text[kZylListCellTextSize]{};
    COLORREF colour = 0, back1 = 0, back2 = 0, iconColour = 0;
    int icon = 0;
    wnd.List().OnGetListItemInfo(kMoneyColumn, 0, 0, text, &colour, &back1, &back2, &icon, &iconColour);
    EXPECT_STREQ(text, c.moneyText);
    wnd.List().OnGetListItemInfo(kUsedColumn, 0, 0, text, &colour, &back1, &back2, &icon, &iconColour);
    EXPECT_STREQ(text, c.usedText);
  }
}

TEST_F(BatchWndTest, TheAllocationListTakesItsOwnKeysAndItsEscLeadsBack) {
  auto& wnd = Show<CZylWnd_SuperBathExBS>(2200, "000001", kWndTypeMultiBatch);
  CZylList_UserInfo& list = wnd.List();
  ASSERT_EQ(list.Rows().size(), 3u);
  std::vector<std::pair<UINT, UINT>> registered;
  for (const zylfc::ZylAccelerator& accelerator : zylfc::RegisteredAccelerators())
    if (accelerator.owner == &list) registered.emplace_back(accelerator.key, accelerator.code);
  // Letters are registered in both cases with the same code, so the keys work whether or not Caps
  // Lock or Shift is on. The comparison also fixes the order of registration.
  EXPECT_EQ(registered, (std::vector<std::pair<UINT, UINT>>{{VK_SPACE, 32188},
                                                            {VK_RETURN, 32180},
                                                            {VK_ESCAPE, 32212},
                                                            {'A', 32450},
                                                            {'a', 32450},
                                                            {'D', 32462},
                                                            {'d', 32462},
                                                            {'T', 32526},
                                                            {'t', 32526},
                                                            {'H', 32478},
                                                            {'h', 32478},
                                                            {'S', 32522},
                                                            {'s', 32522}}));
  // With the form on the price, an Enter that slipped through from the list would confirm and
  // bring up a box, which the loop below would notice.
  wnd.Form().SetFocusItem(wnd.Form().FindItem(CZylWnd_SuperBathExBS::kPriceId), 1);  // where Enter confirms
  list.SetFocus();
  const struct {
    const char* name;
    UINT key;
    int cursorLine;
    bool firstTicked;
  } keys[] = {
      {"Space unticks the cursor line", VK_SPACE, 0, false},
      {"Down moves the cursor line", VK_DOWN, 1, false},
      {"Up moves it back", VK_UP, 0, false},
      {"Space ticks it again", VK_SPACE, 0, true},
      {"Enter on the list confirms nothing", VK_RETURN, 0, true},
      {"a letter goes no further", 'S', 0, true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    MSG msg{list.GetSafeHwnd(), WM_KEYDOWN, k.key, 0, 0, {}};
    // Goes through the program's whole message handling, unlike Press, because the list's
    // registered keys take effect there and not in the window's own method.
    win::HandleMessage(msg);
    road_->HandleReady();
    EXPECT_EQ(list.GetCursorLine(), k.cursorLine);
    EXPECT_EQ(list.GetCheck(0) != FALSE, k.firstTicked);
    EXPECT_TRUE(MessageBoxTexts().empty());
  }
  MSG esc{list.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(win::PreTranslate(esc));
  EXPECT_EQ(road_->Session().m_nNextWndType, 56) << "the multi-account batch panel";
  road_->HandleReady();
  EXPECT_EQ(road_->ProcessorCodes(20995).size(), 1u) << "the view shows it";
}

TEST_F(BatchWndTest, TheSummaryIsInTheLanguageLoaded) {
  // The word group must be registered before its texts can be loaded from a file.
  ASSERT_TRUE(RegisterLngGroup(kestro::kLngGroup, "Kestro", "words", 1));
  std::filesystem::create_directories(root_ / "c");
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is loaded.
  std::ofstream(root_ / "c" / "batch.lng", std::ios::binary) << "本次批量委托完成=Batch done\n成功=Accepted\n";
  ASSERT_TRUE(LoadLngGroupTexts(kestro::kLngGroup, "C:\\batch.lng"));
  CZylWnd_SuperBathBS& wnd = Show(1504, "600000");
  Confirm(wnd, 100, 1, 10.01);
  AwaitOrders(1);
  // The loaded language is shared by the whole program, so it is put back before the check. The
  // box was recorded earlier and keeps its text.
  zylfclng::ResetLanguage();
  // The word for the requests is not in the file and stays as it was: a missing translation falls
  // back to the original text.
  EXPECT_EQ(MessageBoxTexts().back(), "Batch done\n共请求:  1\n  Accepted:  1\n");
}

}  // namespace
