// The multi-stock window and its list against the trading server and the analysis stand-ins: rows from a
// category or the holdings, the list's lines bound to their rows, the live price column, the money panel, the
// pre-set orders, the context menu, and batches of one order per answer with their summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/VandIndexStandIn.h"
#include "support/QuotedRoadTest.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylWnd_SuperResource0BS.h"
#include "zyltest/BuildFolder.h"

namespace {

using namespace tradectrl;

constexpr int kWndTypeMultiStock = 25;
// Counts from 0 and serves both the cell text and the saved column table.
constexpr int kPriceColumn = 5;
constexpr UINT kSecondCategoryCommand = 0x101001;  // "地产板块": a stock the quotes lack

// Runs the window against the scripted trading server. Tests read and change the rows through the
// session's memory, which the window works on too, and compare the orders the server received and
// the message boxes that were shown.
class MultiStockTest : public kestrotest::QuotedRoadTest {
 protected:
  MultiStockTest() : QuotedRoadTest("kestro-multi-stock", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES)) {}

  // The categories come from the index stand-in.
  void AddStandIns() override {
    QuotedRoadTest::AddStandIns();
    zylhost::AddVandIndexStandIn(road_->Host(), zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
  }

  // The window for the function, the holdings answered and the list reloaded.
  CZylWnd_SuperResource0BS& Show(int function) {
    // The function code decides between buying (1600) and selling (1601), so it has to stand in
    // the session before the window is docked.
    road_->Session().m_nFunctionCode = function;
    auto* wnd = Docked<CZylWnd_SuperResource0BS>(kWndTypeMultiStock);
    EXPECT_NE(wnd, nullptr);
    // Hearing the answer is not enough: HandleReady lets the window process it, and the rows,
    // holdings and money are looked at only after that.
    EXPECT_TRUE(road_->AwaitAnswer(kHoldingsQuery));
    road_->HandleReady();
    return *wnd;
  }
  // A copy of the rows as they are now, empty when the session has none. Later changes by the
  // window don't show in it; use Row for those.
  std::vector<tagMultiStockRow> Rows() {
    const auto* rows = reinterpret_cast<const tagMultiStockRow*>(road_->Session().m_pMultiStockRows);
    return rows ? std::vector<tagMultiStockRow>(rows, rows + road_->Session().m_nMultiStockRowCount)
                : std::vector<tagMultiStockRow>{};
  }
  // The live row, so writing to it changes what the window and its list work with. The index is
  // not checked, and the array's address is read anew on each call.
  tagMultiStockRow& Row(int index) {
    return reinterpret_cast<tagMultiStockRow*>(road_->Session().m_pMultiStockRows)[index];
  }
  // Total and buy type set, confirmed with Yes.
  void ConfirmBuy(CZylWnd_SuperResource0BS& wnd, int type, double total) {
    wnd.m_nBuyType = type;
    wnd.m_dTotal = total;
    // FALSE copies the members into the controls. Without it the form would still show the old
    // total and type, and reading it back would overwrite the members.
    wnd.Form().UpdateData(FALSE);
    // The answer has to be lined up first, since the question appears inside Confirm.
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    wnd.Confirm();
  }
  // The answers of count orders heard, and what they brought about handled.
  void AwaitOrdersHandled(int count) {
    // A fatal failure in a helper only leaves that helper, so it is checked here before anything
    // is handled.
    ASSERT_NO_FATAL_FAILURE(AwaitOrders(count));
    road_->HandleReady();
  }
};

TEST_F(MultiStockTest, BuyRowsComeFromTheCategoryWithTheAccountOfTheirMarket) {
  Show(1600);
  const std::vector<tagMultiStockRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u) << "银行板块";
  EXPECT_EQ(win::FieldText(rows[0].szStock), "600000");
  EXPECT_EQ(win::FieldText(rows[0].szHolder), "A123456789");
  EXPECT_EQ(rows[0].cBoard, 1);
  EXPECT_EQ(int{rows[0].nHeld}, 1000) << "the holding of the account";
  // The third stock trades on another market than the first, hence the other holder account.
  EXPECT_EQ(win::FieldText(rows[2].szHolder), "0123456789");
  EXPECT_FLOAT_EQ(float{rows[0].fPrice}, 10.01f) << "the first ask";
}

TEST_F(MultiStockTest, AHiddenRowKeepsEachLineOnItsOwnRow) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  Row(1).szHolder[0] = 0;  // 600036 without an account: not shown
  CZylList_SuperResourceS& list = wnd.List();
  list.Reload();
  ASSERT_EQ(list.GetLineCount(), 2);
  EXPECT_EQ(list.LineRow(1), 2);
  Row(2).bSelected = 0;
  list.Reload();
  EXPECT_FALSE(list.GetCheck(1)) << "a reload shows the row's own selected byte";
  list.SetCheck(1, TRUE);
  EXPECT_EQ(Row(2).bSelected, 1);
  EXPECT_EQ(Row(1).bSelected, 1) << "the hidden row is left alone";
  list.SetCheck(0, FALSE);
  EXPECT_EQ(Row(0).bSelected, 0);
}

TEST_F(MultiStockTest, ThePriceColumnShowsAsksWhenBuyingAndBidsWhenSelling) {
  struct Case {
    const char* name;
    int function;
    const char* price;
  };
  for (const Case& c : {Case{"buy: ask 1", 1600, "10.01"}, Case{"sell: bid 1", 1601, "10.00"}}) {
    CZylWnd_SuperResource0BS& wnd = Show(c.function);
    CZylList_SuperResourceS& list = wnd.List();
    list.Reload();
    // The buying rows follow the category and the selling rows the holdings, so the stock's line
    // is searched for instead of assumed. LineRow turns each line into its row on the way.
    int line = 0;
    while (line < list.GetLineCount() && win::FieldText(Row(list.LineRow(line)).szStock) != "600000") ++line;
    ASSERT_LT(line, list.GetLineCount()) << c.name;
    EXPECT_EQ(list.GetCellText(kPriceColumn, line), c.price) << c.name;
  }
}

TEST_F(MultiStockTest, AWidthSetByTheUserGoesIntoTheSavedColumns) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  wnd.List().Reload();
  wnd.List().OnSetListHeadColumeWidth(kPriceColumn, 123);
  // The width reaches the saved columns when the window is told that its data is about to be
  // saved, so this call has to come before they are read.
  wnd.OnBeforeSaveRegistSaveData();
  EXPECT_EQ(int{wnd.SavedRowColumns()[kPriceColumn].nWidth}, 123);
  EXPECT_EQ(int{wnd.SavedRowColumns()[kPriceColumn].nSize}, 4) << "the price is the row's float";
}

TEST_F(MultiStockTest, TheMoneyPanelTakesOneToFiveRecords) {
  CZylWnd_SuperResource0BS& wnd = Show(1601);
  CZylList_SuperResourceS& list = wnd.List();
  // The panel lies between the column heads and the first line, so its height shows as this gap:
  // 21 for each record, 63 for three.
  const auto gap = [&] { return list.GetListRect().top - list.GetHeadRect().bottom; };
  EXPECT_EQ(list.MoneyCount(), 1) << "the holdings answer's money";
  // Six elements, so that the refused call below also points at as many records as it names.
  tagAns_Fun1023_Money money[6]{};
  list.SetMoney(money, 3);
  EXPECT_EQ(gap(), 63);
  list.SetMoney(money, 6);
  EXPECT_EQ(list.MoneyCount(), 3) << "six records leave the panel";
  CZylList_SuperResourceS bare;
  EXPECT_EQ(bare.MoneyCount(), 0);
  list.SetMoney(money, 1);
  EXPECT_EQ(gap(), 21);
}

TEST_F(MultiStockTest, PreSetOrdersAreColouredByStatusAndAnswer) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  // Status 3 with answer code 000 is expected in blue, status 2 without an answer in red. A
  // COLORREF holds blue in its high byte, so 0xFF0000 is blue and 0x0000FF red.
  std::vector<tagPreShotOrder> orders(2);
  orders[0].nStatus = 3;
  win::CopyToField(orders[0].szAnswerCode, "000");
  orders[1].nStatus = 2;
  CZylWnd_TreeGroup& session = road_->Session();
  // The session is pointed at a local vector for a while. Its own pointer and count are put back
  // before the vector goes, or the session would be left with freed memory.
  tagPreShotOrder* const kept = session.m_pPreOrders;
  const int keptCount = session.m_nPreOrderCount;
  session.m_pPreOrders = orders.data();
  session.m_nPreOrderCount = 2;
  // This function makes the list show the pre-set orders instead of the stock rows, so it has to
  // be set before the reload.
  session.m_nFunctionCode = 1606;
  wnd.List().Reload();
  std::vector<COLORREF> colours;
  for (int line = 0; line < 2; ++line) {
    char text[kZylListCellTextSize]{};
    COLORREF colour = 0, back1 = 0, back2 = 0, iconColour = 0;
    int icon = 0;
    wnd.List().OnGetListItemInfo(2, line, 0, text, &colour, &back1, &back2, &icon, &iconColour);
    colours.push_back(colour);
  }
  // Has to run before the session's own orders are put back, because the cell text is still made
  // from the local ones.
  EXPECT_EQ(wnd.List().GetCellText(2, 0), "手发");
  session.m_pPreOrders = kept;
  session.m_nPreOrderCount = keptCount;
  EXPECT_EQ(colours, (std::vector<COLORREF>{0xFF0000, 0x0000FF}));
}

TEST_F(MultiStockTest, TheMenuNeedsLinesAndAddsTheCursorStock) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  CZylList_SuperResourceS& list = wnd.List();
  list.SetCursorLine(1);
  const std::vector<kestro::multistock::AddedStock> added = list.AddedStocks();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(win::FieldText(added[0].szMarket), "SH");
  EXPECT_EQ(win::FieldText(added[0].szCode), "600036");
  EXPECT_EQ(win::FieldText(added[0].szName), "招远银行");
  // Without lines the right button must open no menu; the driver would have recorded one.
  list.SetListData(nullptr, 0);
  list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(20, 200));
  EXPECT_TRUE(win::UiDriver::Instance().Records(win::UiKind::Menu).empty());
}

TEST_F(MultiStockTest, ABatchSendsOneOrderPerAnswerAndEndsWithItsSummary) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  // 900 over three priced rows gives 300 each, already whole lots.
  ConfirmBuy(wnd, kestro::multistock::kAverageQuantity, 900);
  AwaitOrdersHandled(3);
  std::vector<int> quantities, prices;
  for (const tagReq_Fun1010& order : SentOrders()) {
    quantities.push_back(int{order.nQuantity});
    prices.push_back(int{order.nPrice});
  }
  EXPECT_EQ(quantities, (std::vector<int>{300, 300, 300}));
  // In 1/10000 as the order carries them: 10.01, 35.52 and 12.31.
  EXPECT_EQ(prices, (std::vector<int>{100100, 355200, 123100}));
  // The confirming question is among the texts too, so the summary is looked for as the last one.
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  3\n  成功:  3\n");
  EXPECT_FALSE(wnd.IsSending());
  tagTradeReqItem item{};
  // With the answer marked invalid, holdings from before the orders are not taken for current
  // ones.
  road_->Session().GetRequestItem(0, kHoldingsQuery, &item);
  EXPECT_EQ(item.bAnswerValid, 0) << "the cached holdings are stale";
}

TEST_F(MultiStockTest, EscDuringABatchStopsAfterTheAnswerInFlight) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  ConfirmBuy(wnd, kestro::multistock::kEqualQuantity, 100);
  // Confirm has sent the first order, but its answer is not handled yet. Esc arrives in that gap,
  // so the batch may send nothing more while the answer on its way still counts for row 0.
  MSG esc{};
  esc.hwnd = wnd.GetSafeHwnd();
  esc.message = WM_KEYDOWN;
  esc.wParam = VK_ESCAPE;
  EXPECT_TRUE(wnd.PreTranslateMessage(&esc));
  AwaitOrdersHandled(1);
  EXPECT_EQ(SentOrders().size(), 1u);
  EXPECT_EQ(int{Row(0).nOrdered}, 100);
  EXPECT_EQ(win::FieldText(Row(0).szStatus), "成功") << "the answer still reaches its row";
  // A stopped batch must not report itself complete.
  for (const std::string& text : MessageBoxTexts()) EXPECT_EQ(text.find("本次批量委托完成"), std::string::npos);
}

// While the batch's order is unanswered, another window's order answered on the same account is not the
// batch's: the batch goes on only with its own order's answer.
TEST_F(MultiStockTest, AnotherWindowsOrderAnswerIsNotTheBatchs) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  // The server keeps back its answer to the batch's first order, which leaves the batch waiting
  // for as long as the test needs.
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, "", ""});
  ConfirmBuy(wnd, kestro::multistock::kAverageQuantity, 900);
  ASSERT_TRUE(road_->PumpUntil([&] { return SentOrders().size() == 1; }));
  // Back to normal answers before the other order goes out. Only the order already held stays
  // unanswered.
  road_->Server().Script(kOrder, {});
  // The same stock as row 0 on the same connection, so neither of them can tell this order from
  // the batch's own.
  const tagReq_Fun1010 other = road_->Order(0, "600000", 'B', 100, 100000);
  ASSERT_NE(road_->SendOrder(road_->Session().GetConnectID(), 0, other), 0);
  ASSERT_TRUE(road_->AwaitAnswer(kOrder));
  road_->HandleReady();
  // The batch's held order and the other window's. A third would mean that the batch had taken the
  // wrong answer for its own.
  EXPECT_EQ(SentOrders().size(), 2u) << "no next order of the batch";
  EXPECT_TRUE(wnd.IsSending());
  EXPECT_EQ(win::FieldText(Row(0).szStatus), "正在发送...") << "the row's order is still unanswered";

  road_->Server().ReleaseHeld();
  AwaitOrdersHandled(3);
  // Three orders of the batch and one of the other window; the summary below counts only the
  // three.
  EXPECT_EQ(SentOrders().size(), 4u);
  EXPECT_EQ(MessageBoxTexts().back(), "本次批量委托完成\n共请求:  3\n  成功:  3\n");
}

// Each of the three rows fails for a different reason. No order goes out, so there is no answer to
// wait for: the batch passes over all rows and ends inside Confirm, and the results can be checked
// right after it.
TEST_F(MultiStockTest, RowsPassedOverSayWhyAndOrderNothing) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  Row(0).nConnectID += 100;                    // the control refuses the send: no such connection
  Row(1).szHolder[0] = 0;                      // no account trades it
  win::CopyToField(Row(2).szStock, "999999");  // the quotes don't know it
  ConfirmBuy(wnd, kestro::multistock::kEqualQuantity, 100);
  EXPECT_EQ(MessageBoxTexts().back(), "不能发送委托请求\n请设置合适的股票");
  EXPECT_FALSE(wnd.IsSending());
  EXPECT_TRUE(SentOrders().empty());
  EXPECT_EQ(win::FieldText(Row(0).szStatus), "发送失败...");
  EXPECT_EQ(int{Row(0).nOrdered}, 0) << "grows only by an order the control took";
  EXPECT_EQ(int{Row(1).nSendCount}, 0);
  EXPECT_EQ(win::FieldText(Row(2).szStatus), "价格不符...");
  EXPECT_EQ(int{Row(2).nOrdered}, 0);
}

TEST_F(MultiStockTest, ACategoryOfStocksTheQuotesLackGivesNoRows) {
  CZylWnd_SuperResource0BS& wnd = Show(1600);
  wnd.OnZylProcessor(kSecondCategoryCommand, 0);
  EXPECT_EQ(wnd.CategoryText(), " 地产板块");
  EXPECT_TRUE(Rows().empty());
  wnd.m_dTotal = 100;
  wnd.Form().UpdateData(FALSE);
  // Called directly and not through ConfirmBuy, because without rows the window refuses before it
  // asks for a Yes.
  wnd.Confirm();
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"没有可买的股票!"});
  EXPECT_TRUE(SentOrders().empty());
}

TEST_F(MultiStockTest, SellRowsAreTheHoldingsWithTheirFraction) {
  CZylWnd_SuperResource0BS& wnd = Show(1601);
  ASSERT_EQ(Rows().size(), 2u);
  // The command is the first fraction code plus the index of the fraction, here 1 for a half, the
  // same index that SellQuantity takes.
  wnd.OnZylProcessor(CZylWnd_SuperResource0BS::kFirstFractionCode + 1, 0);
  EXPECT_EQ(wnd.CategoryText(), " 1/2仓位");
  EXPECT_EQ(win::FieldText(Row(0).szStock), "000001");
  EXPECT_EQ(int{Row(0).nOrderQuantity}, 300) << "250 rounds up";
  EXPECT_EQ(int{Row(1).nOrderQuantity}, 500);
}

}  // namespace
