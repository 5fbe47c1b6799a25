// The order windows' cases on the trading road, with the quote and category stand-ins: the windows that send a
// run of orders shown and confirmed as the user would, the run's orders held at the server and released, and the
// orders the server got.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/VandIndexStandIn.h"
#include "QuotedRoadTest.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylWndVip_ETFCal.h"
#include "windows/ZylWndVip_HostedForms.h"
#include "windows/ZylWnd_BuySale.h"
#include "windows/ZylWnd_SuperResource0BS.h"
#include "zyltest/BuildFolder.h"

namespace kestrotest {

using namespace tradectrl;
using kestro::multistock::kAverageQuantity;

constexpr int kWndTypeMultiStock = 25;
constexpr int kWndTypeBuySale = 20;
constexpr int kWndTypeComb = 70;
constexpr int kWndTypeEtfBasket = 73;
constexpr int kWndTypeEtfCalculator = 75;
constexpr int kTimeOutSeconds = 20;  // the settings' default
constexpr char kShanghaiHolder[] = "A123456789";  // F10086's Shanghai record, the first of the session's
constexpr int kOtherFundRecord = 2;               // F10087's Shenzhen record among the session's

// An order the server must get: its shareholder code, stock, quantity and (when not 0) price.
struct Expected {
  std::string holder;
  std::string stock;
  int quantity;
  int price = 0;
};

class OrderRunTest : public QuotedRoadTest {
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
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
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
  // The requests of the code the server got.
  std::size_t SentOf(int requestCode) const {
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    return static_cast<std::size_t>(
        std::ranges::count_if(calls, [&](const tradesvc::TradeCall& call) { return call.requestCode == requestCode; }));
  }
  // The questions (Yes/No boxes) shown since the driver was reset.
  static std::size_t Questions() {
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return static_cast<std::size_t>(
        std::ranges::count_if(boxes, [](const win::UiRecord& box) { return (box.type & MB_TYPEMASK) == MB_YESNO; }));
  }
};

}  // namespace kestrotest
