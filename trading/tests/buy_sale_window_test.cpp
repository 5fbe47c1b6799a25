// The buy/sell window: the form's contents per function, the pre-filled sell order, the accounts of the form
// and the lists, quote picks, the layout and the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/KestroResource.h"
#include "support/OrderWndTest.h"
#include "support/QuotedRoadTest.h"
#include "windows/ZylWnd_BuySale.h"
#include "zyltest/BuildFolder.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

// Each test goes through ShowBuySale with a function number and then works on the real form, tabs
// and lists. Forms kept between functions live in the session's slots, so a test can leave a
// function and return to it to see what was saved.
class BuySaleWndTest : public OrderWndTest {
 protected:
  void TearDown() override {
    // The settings test points this global at a CKestro_Resource on its own stack, which no longer
    // exists once TearDown runs. Clearing it first keeps the base's teardown from reaching a dead
    // object.
    g_pKestroResource = nullptr;
    OrderWndTest::TearDown();
  }
  // The cast checks that window type 20 really yields this class. Tests take the reference anew
  // after each call and do not go on using the one from before, because showing another function
  // may replace the window.
  CZylWnd_BuySale& ShowBuySale(int function) {
    auto* wnd = dynamic_cast<CZylWnd_BuySale*>(Show(20, function));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // The buffer holds 63 characters and the NUL, so a longer text comes back cut.
  static std::string Text(const CWnd& window) {
    char text[64] = "";
    window.GetWindowText(text, sizeof text);
    return text;
  }
  // Reads the window's own style bit, so the answer does not depend on whether its parents are
  // visible.
  static bool Shown(const CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
  // Types into the form as a user does.
  static void Fill(CZylWnd_BuySale& wnd, const char* code, int account, const char* price, const char* quantity) {
    // Price and quantity go in as window text only. The numbers checked later in m_dPrice and
    // m_nQuantity, such as 10.07 and 500, therefore have to come from the form parsing its own
    // entries. The account is an index into the accounts the form keeps, counted from 0.
    CZylWnd_CreateBS& form = wnd.Form();
    form.SetCode(code);
    form.m_nAccountIndex = account;
    form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText(price);
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText(quantity);
  }
};

// Visits functions 4, 5, 6, 4 and 5 in that order. Function 6 comes between the filled forms to
// show that it takes over neither of them, and the return visits show that 4 and 5 do not
// overwrite each other.
TEST_F(BuySaleWndTest, EachOfTheFourFunctionsGetsItsFormBackAndOtherFunctionsKeepNone) {
  SetFourAccounts();
  CZylWnd_BuySale* wnd = &ShowBuySale(4);
  Fill(*wnd, "600000", 1, "10.07", "500");
  // 119 is VK_F8, which selects tab 2. Moving off the default tab before leaving function 4 lets
  // the later check tell a restored tab from a fresh one, which starts at 0.
  wnd->Tabs().OnRepondKey(119, 1);
  wnd = &ShowBuySale(5);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "") << "function 5 was never used";
  EXPECT_EQ(wnd->Form().m_cSide, 'S');
  Fill(*wnd, "000001", 2, "8.50", "200");
  wnd = &ShowBuySale(6);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "") << "function 6 keeps nothing";
  // Function 4 was left on tab 2, so 0 here shows that the tab belongs to the saved form and is
  // not carried over from the window before.
  EXPECT_EQ(wnd->Tabs().GetCurTab(), 0);
  EXPECT_TRUE(Shown(wnd->Holdings()));
  wnd = &ShowBuySale(4);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "600000");
  EXPECT_EQ(wnd->Form().m_nAccountIndex, 1);
  EXPECT_DOUBLE_EQ(wnd->Form().m_dPrice, 10.07);
  EXPECT_EQ(wnd->Form().m_nQuantity, 500);
  EXPECT_EQ(Text(*wnd->Form().GetDlgItem(CZylWnd_CreateBS::kQuantityId)), "500");
  EXPECT_EQ(wnd->Tabs().GetCurTab(), 2) << "the orders tab that function 4 had";
  EXPECT_TRUE(Shown(wnd->Orders()));
  EXPECT_EQ(wnd->Holdings().Accounts().At(0)->szHolder, std::string("A2")) << "the lists show the form's account";
  wnd = &ShowBuySale(5);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "000001");
  EXPECT_EQ(wnd->Form().m_nQuantity, 200);
}

// The code and fund account are what the session hands over; the remaining fields are what the
// form and the holdings list must show afterwards.
struct PreFillCase {
  const char* name;
  const char* code;
  const char* fundAccount;
  std::string formCode;
  int formAccount;
  const char* listHolder;
  int preFilled;
};

// The hand-over names a fund account, which the form turns into an index: F3 is first found at
// index 1, holder A2, while F9 matches nothing and falls back to index 0, holder A1. A code of
// five characters leaves the form empty and the pre-filled flag at 0.
TEST_F(BuySaleWndTest, ASellOrderIsPreFilledFromTheSessionsHandOver) {
  const PreFillCase cases[] = {
      {"matching account", "600000", "F3", "600000", 1, "A2", 1},
      {"unmatched account takes the first kept", "600000", "F9", "600000", 0, "A1", 1},
      {"five characters are ignored", "60000", "F3", "", 0, "A1", 0},
  };
  for (const PreFillCase& c : cases) {
    SetFourAccounts();
    // Function 5 gets its saved form back when shown, so a form left by the case before could pass
    // for a pre-filled one. Zeroed slots leave the hand-over as the only source.
    std::memset(session_->m_arrFormState, 0, sizeof session_->m_arrFormState);
    win::CopyToField(session_->m_szStockCode, c.code);
    win::CopyToField(session_->m_szFundAccount, c.fundAccount);
    CZylWnd_BuySale& wnd = ShowBuySale(5);
    EXPECT_EQ(win::FieldText(wnd.Form().m_szCode), c.formCode) << c.name;
    EXPECT_EQ(wnd.Form().m_nAccountIndex, c.formAccount) << c.name;
    EXPECT_EQ(wnd.Holdings().Accounts().At(0)->szHolder, std::string(c.listHolder)) << c.name;
    EXPECT_EQ(wnd.Form().m_bPreFilled, c.preFilled) << c.name;
    if (c.preFilled) {
      // A hand-over is used up: all eight bytes of the code must be zero, not just the first, so
      // that showing the window again does not fill it a second time.
      EXPECT_EQ(std::string(session_->m_szStockCode, 8), std::string(8, '\0')) << c.name;
    }
    // Moves off function 5 so that its form is stored now, before the next round clears the slots,
    // and not during the next ShowBuySale(5).
    ShowBuySale(6);
  }
}

TEST_F(BuySaleWndTest, TheFormsAccountStaysWithinTheKeptAccountsAndNoneLeavesTheListsWithout) {
  SetFourAccounts();
  tagFormState state{};
  state.nAccountIndex = 7;  // from a session with more accounts
  // Slot 0 is the one function 4 reads its form from, so the state is planted before the window is
  // shown.
  WriteFormState(*session_, 0, state);
  CZylWnd_BuySale* wnd = &ShowBuySale(4);
  // An index past the end is brought back to the last kept account, here 7 to 2, holder A3. This
  // differs from an unmatched fund account, which takes the first.
  EXPECT_EQ(wnd->Form().m_nAccountIndex, 2);
  EXPECT_EQ(wnd->Holdings().Accounts().At(0)->szHolder, std::string("A3"));

  // The form keeps neither of these accounts. With nothing to point at, the index becomes -1 and
  // not 0, and each of the three lists must report that it has no account.
  SetAccounts({Account("C1", "F1", true), Account("C2", "F2", true)});
  wnd = &ShowBuySale(6);
  EXPECT_EQ(wnd->Form().Holders().Count(), 0);
  EXPECT_EQ(wnd->Form().m_nAccountIndex, -1);
  EXPECT_FALSE(wnd->Holdings().HasAccount());
  EXPECT_FALSE(wnd->Orders().HasAccount());
  EXPECT_FALSE(wnd->Made().HasAccount());
}

// The same row is used twice. In function 8 the open form takes the stock and the 700 shares
// itself; in function 4 the session is prepared for function 5 and a new window is asked for.
TEST_F(BuySaleWndTest, AHoldingsDoubleClickFillsTheFormInFunctionEightAndOpensASellOrderElsewhere) {
  SetFourAccounts();
  tagAns_Fun1023 row{};
  win::CopyToField(row.szStock, "600036");
  win::CopyToField(row.szFundAccount, "F3");
  row.nShares = 700;
  CZylWnd_BuySale* wnd = &ShowBuySale(8);
  wnd->Holdings().SetListData(&row, 1);
  // Drops what showing the window has queued, so that the loop below sees only what the
  // double-click posts.
  TakeProcessors();
  wnd->OnZylProcessor(47026, 0);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "600036");
  EXPECT_EQ(wnd->Form().m_nQuantity, 700);
  EXPECT_EQ(session_->m_nFunctionCode, 8) << "the window stays";
  for (const auto& [code, value] : TakeProcessors()) EXPECT_NE(code, WPARAM{20995}) << "no other window shown";

  wnd = &ShowBuySale(4);
  wnd->Holdings().SetListData(&row, 1);
  wnd->OnZylProcessor(47026, 0);
  // The handler only writes the next function and window type into the session and posts 20995
  // with the session as its value. It does not show the window, so the test plays the host's part
  // with ShowBuySale(5) below.
  EXPECT_EQ(session_->m_nFunctionCode, 5);
  EXPECT_EQ(session_->m_nNextWndType, 20);
  const auto posted = TakeProcessors();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), std::make_pair(WPARAM{20995}, reinterpret_cast<LPARAM>(session_.get())));
  wnd = &ShowBuySale(5);
  EXPECT_EQ(win::FieldText(wnd->Form().m_szCode), "600036");
  EXPECT_EQ(wnd->Form().m_nAccountIndex, 1) << "the row's fund account";
  // The hand-over carries the stock code and the fund account but no share count, so the 700 of
  // the row do not arrive here, unlike in function 8.
  EXPECT_EQ(wnd->Form().m_nQuantity, 0);
}

TEST_F(BuySaleWndTest, NoPasswordReachesTheSavedData) {
  tagAns_Fun1020_Ext account = Account("A1", "F1");
  win::CopyToField(account.szPassword, "pw-7Hq2-secret");
  SetAccounts({account});
  ShowBuySale(4).Form().SetCode("600000");
  // Moving on to other windows makes the earlier ones store their data, so the files exist before
  // the folder is searched.
  ShowBuySale(5);
  Show(5, 10);
  Show(3, 0);
  int files = 0;
  const auto folder = win::MapPath(CZylDataChannelCtrl::GetUserDocumentPath());
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode and a search through the raw bytes find the text even inside a record that holds
    // NULs.
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("pw-7Hq2-secret"), std::string::npos) << entry.path().filename();
    ++files;
  }
  // Without a lower limit the test would also pass on an empty folder, where nothing has been
  // searched.
  EXPECT_GE(files, 2) << "the buy/sell window's and the holdings list's";
}

// With a split quantity of 100, an order for 250 becomes parts of 100, 100 and 50. OnOrderCommand
// returns the number of parts but sends only the first; each further part waits for the
// announcement of the answer before it.
TEST_F(BuySaleWndTest, ALargeOrderGoesOutInPartsOfTheSplitQuantityEachAfterTheAnswerBefore) {
  SetFourAccounts();
  CZylWnd_BuySale& wnd = ShowBuySale(4);
  CZylWnd_CreateBS& form = wnd.Form();
  form.m_nSplitMode = 1;
  form.m_nSplitQuantity = 100;
  form.SetCode("600000");
  // The quote is planted by hand, with the same code as the form and marked valid. The upper half
  // of nBoardWord holds 1, and the order is expected to go out with cBoard 1.
  win::CopyToField(form.m_Quote.szCode, "600000");
  form.m_Quote.nBoardWord = 1 << 16;
  form.m_bQuoteValid = 1;
  form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText("10.07");
  form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("250");
  // One answer record of zero bytes is enough for the form to count a part as accepted.
  zyltest::ScriptedAnswerSet accepted;
  accepted.recordSize = sizeof(tagAns_Fun1010);
  accepted.records.assign(sizeof(tagAns_Fun1010), '\0');
  control_.SetAnswer(kConnectId, tradectrl::kOrder, 0, accepted);
  Pump();
  // control_.sent is not limited to orders, since the lists' queries land there too, so the orders
  // are picked out by request code.
  const auto orders = [&] {
    std::vector<zyltest::SentRequest> found;
    for (const zyltest::SentRequest& sent : control_.sent)
      if (sent.block.nRequestCode == tradectrl::kOrder) found.push_back(sent);
    return found;
  };
  // The box opens inside OnOrderCommand, so its answer has to be set up first. One confirmation
  // covers all three parts.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  EXPECT_EQ(form.OnOrderCommand(), 3);
  std::vector<int> quantities;
  for (int answer = 0; answer < 3; ++answer) {
    // Sending everything at once would give three orders in the first round, where exactly one is
    // allowed.
    ASSERT_EQ(orders().size(), static_cast<std::size_t>(answer + 1)) << "one part at a time";
    const zyltest::SentRequest sent = orders().back();
    ASSERT_EQ(sent.record.size(), sizeof(tagReq_Fun1010));
    tagReq_Fun1010 order{};
    std::memcpy(&order, sent.record.data(), sizeof order);
    quantities.push_back(int{order.nQuantity});
    // Prices travel as whole ten-thousandths: 10.07 becomes 100700.
    EXPECT_EQ(int{order.nPrice}, 100700);
    EXPECT_EQ(order.cBoard, 1);
    EXPECT_EQ(sent.record[180], '\0') << "the six-character code's NUL";
    // The time changes from run to run, so only its form is checked: six digits.
    EXPECT_EQ(std::string(order.szOrderTime, 6).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(order.cSide, 'B');
    EXPECT_EQ(order.cSideCopy, 'B');
    // This announcement sets off the next part. After the third one nothing is left, which is why
    // the total below must still be 3.
    wnd.OnZylProcessor(20993, control_.Announcement(0, tradectrl::kOrder));
  }
  EXPECT_EQ(quantities, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(orders().size(), 3u);
  EXPECT_EQ(form.m_nAccepted, 3);
}

// Every key is addressed to the quantity entry, even once the focus has moved to a list, so the
// window has to act on keys meant for a control inside it.
TEST_F(BuySaleWndTest, KeysPickTabsRefreshAndGoBack) {
  SetFourAccounts();
  CZylWnd_BuySale& wnd = ShowBuySale(4);
  const HWND entry = wnd.Form().GetDlgItem(CZylWnd_CreateBS::kQuantityId)->GetSafeHwnd();
  const auto press = [&](WPARAM key) {
    MSG msg{entry, WM_KEYDOWN, key, 0, 0, {}};
    win::HandleMessage(msg);
  };
  press(VK_F7);
  EXPECT_EQ(wnd.Tabs().GetCurTab(), 1);
  EXPECT_TRUE(Shown(wnd.Made()));
  press(VK_F8);
  EXPECT_EQ(wnd.Tabs().GetCurTab(), 2);
  ::SetFocus(entry);
  // F8 has just brought up the orders tab, so Tab must lead to the orders list and not to the
  // holdings.
  press(VK_TAB);
  EXPECT_EQ(::GetFocus(), wnd.Orders().GetSafeHwnd()) << "Tab goes to the list shown";
  press(VK_INSERT);
  EXPECT_EQ(::GetFocus(), entry) << "Insert goes back to the form's entry";
  TakeProcessors();
  press(VK_ESCAPE);
  Pump();
  EXPECT_EQ(session_->m_nNextWndType, 3);
}

struct PickCase {
  int function;
  int item;
  double price;  // the form's price afterwards
  int source;
};

// Functions 4 and 5 take both price and source, while 7 and 8 take the source only. Item 441 shows
// that a pick can set the price and still give source 0. Item 50 changes neither the price nor the
// list-pick flag, yet it also sets the source to 0.
TEST_F(BuySaleWndTest, AQuotePickSetsThePriceInFunctionsFourAndFiveAndAlwaysThePriceSource) {
  SetFourAccounts();
  VandQuote quote{};
  quote.cDecimals = 2;
  quote.dPrices[17] = 10.5;
  quote.dPrices[45] = 10.52;
  quote.dPrices[42] = 10.47;
  quote.dPrices[92] = 9.45;
  const double level441 = 10.61;
  // An item's price is looked up at byte 192 + 8 × item, which is 3720 for item 441, so the value
  // is written there directly.
  std::memcpy(reinterpret_cast<char*>(&quote) + 192 + 8 * 441, &level441, sizeof level441);
  const PickCase cases[] = {
      {4, 17, 10.5, 1},  {4, 45, 10.52, 2}, {5, 42, 10.47, 9}, {5, 92, 9.45, 13}, {4, 441, 10.61, 0},
      {4, 50, 1.0, 0},   {7, 45, 1.0, 2},   {8, 17, 1.0, 1},
  };
  for (const PickCase& c : cases) {
    CZylWnd_BuySale& wnd = ShowBuySale(c.function);
    wnd.Form().m_dPrice = 1.0;
    // No case expects 99, so a source that was never written would show.
    wnd.Form().m_nPriceSource = 99;
    wnd.Form().m_bListPick = 1;
    // Writes the 1.0 into the price entry as well; otherwise the form could read an older text
    // back over the member.
    wnd.Form().UpdateData(FALSE);
    // The quote is passed as a bare pointer, which is sound because SendMessage returns only after
    // the window has dealt with it. The result is 1 even for an item that sets no price.
    EXPECT_EQ(wnd.SendMessage(0x4F01, reinterpret_cast<WPARAM>(&quote), c.item), 1);
    EXPECT_DOUBLE_EQ(wnd.Form().m_dPrice, c.price) << c.function << " item " << c.item;
    EXPECT_EQ(wnd.Form().m_nPriceSource, c.source) << c.function << " item " << c.item;
    EXPECT_EQ(wnd.Form().m_bListPick, c.item == 50 ? 1 : 0) << c.function << " item " << c.item;
  }
}

// The limit depends on both measures: at height 370 a width of 660 still stacks and 662 does not,
// while a width of 1200 stacks at height 900 but not at 500.
TEST_F(BuySaleWndTest, TheListsStandBesideTheFormWhenTheWindowIsWideEnough) {
  const std::tuple<int, int, bool> cases[] = {
      {660, 370, true}, {662, 370, false}, {460, 270, true}, {461, 269, false}, {1200, 900, true}, {1200, 500, false},
  };
  for (const auto& [width, height, stacked] : cases)
    EXPECT_EQ(CZylWnd_BuySale::Stacks(width, height), stacked) << width << "x" << height;
  SetFourAccounts();
  CZylWnd_BuySale& wnd = ShowBuySale(4);
  wnd.MoveWindow(0, 0, 900, 300);
  EXPECT_EQ(wnd.Tabs().GetArrangement(), CZylDockViewTab::kSideBySide);
  CRect tab;
  wnd.Tabs().GetWindowRect(&tab);
  // GetWindowRect gives screen coordinates, so they are converted before the comparison. The tab
  // strip must start at 463, to the right of the form, and reach the window's right edge at 900.
  wnd.ScreenToClient(&tab);
  EXPECT_EQ(tab, CRect(463, 2, 900, 24));
  wnd.MoveWindow(0, 0, 500, 700);
  EXPECT_EQ(wnd.Tabs().GetArrangement(), CZylDockViewTab::kStacked);
  // The form's account list, a drop-down, stays one field high above the entries below it.
  CRect account;
  CRect price;
  wnd.Form().GetDlgItem(CZylWnd_CreateBS::kAccountId)->GetWindowRect(&account);
  wnd.Form().GetDlgItem(CZylWnd_CreateBS::kPriceId)->GetWindowRect(&price);
  EXPECT_LE(account.bottom, price.top);
}

TEST_F(BuySaleWndTest, ChangedSettingsRelabelTheEntriesWhenTheEntryOrderChanged) {
  CKestro_Resource resource;
  // The settings are in place before the window is shown, because the form takes its first labels
  // from them.
  g_pKestroResource = &resource;
  resource.m_nEntryOrder = 1;
  SetFourAccounts();
  CZylWnd_BuySale& wnd = ShowBuySale(5);
  EXPECT_EQ(wnd.Form().GetEntryLabel(0), "卖出价格:");
  EXPECT_EQ(wnd.OnZylProcessor(21029, 0), 0);
  EXPECT_EQ(wnd.Form().GetEntryLabel(0), "卖出价格:") << "unchanged order";
  // Entry order 1 puts the price first and 0 the quantity. The change shows only after 21029 is
  // handled, and the same window then takes the new labels and the split quantity together.
  resource.m_nEntryOrder = 0;
  resource.m_nSplitQuantity = 300;
  wnd.OnZylProcessor(21029, 0);
  EXPECT_EQ(wnd.Form().GetEntryLabel(0), "卖出数量:");
  EXPECT_EQ(wnd.Form().GetEntryLabel(1), "卖出价格:");
  EXPECT_EQ(wnd.Form().m_nSplitQuantity, 300);
}

}  // namespace

// The buy/sell window against the trading server, through the host's trading control.
namespace {

// Here answers come from a trading server loaded with the fixtures, not from a script, so a test
// waits for each answer with AwaitAnswer before it looks at the result.
class BuySaleRoadTest : public kestrotest::QuotedRoadTest {
 protected:
  BuySaleRoadTest() : QuotedRoadTest("kestro-buy-sale-road", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES)) {}

  CZylWnd_BuySale& Show(int function) {
    road_->Session().m_nFunctionCode = function;
    auto* wnd = Docked<CZylWnd_BuySale>(20);
    EXPECT_NE(wnd, nullptr);
    road_->HandleReady();
    return *wnd;
  }
  // Types the order into the form and gives its order command, confirmed.
  void Order(CZylWnd_BuySale& wnd, const char* code, const char* price, const char* quantity) {
    CZylWnd_CreateBS& form = wnd.Form();
    // Setting the entry's text, unlike calling SetCode alone, makes the form ask for the available
    // quantity, and that answer is awaited before the rest is typed. ASSERT_TRUE needs a function
    // returning void and leaves only this helper, not the test that called it.
    form.GetDlgItem(CZylWnd_CreateBS::kCodeId)->SetWindowText(code);
    ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kAvailable));
    form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText(price);
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText(quantity);
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    form.OnOrderCommand();
  }
  // The rows of a list of the window once it has asked again, as stock codes.
  std::vector<std::string> Rows(CZylList_Query& list, int requestCode, std::size_t stockOffset) {
    EXPECT_TRUE(road_->AwaitAnswer(requestCode)) << requestCode;
    std::vector<std::string> stocks;
    // Each row's item data points to its answer record. The caller gives the offset of the stock
    // code, so one helper reads holdings, fills and orders although their records differ.
    for (int i = 0; i < list.GetItemCount(); ++i)
      stocks.push_back(win::FieldText(reinterpret_cast<const char*>(list.GetItemData(i)) + stockOffset, 8));
    return stocks;
  }
  const tagTradeStatus& Status() const { return road_->Session().m_Status; }
};

TEST_F(BuySaleRoadTest, AFilledBuyShowsInHoldingsAndFillsAfterARefresh) {
  CZylWnd_BuySale& wnd = Show(4);
  Order(wnd, "600036", "35.60", "100");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kOrder));
  EXPECT_EQ(Status().nState, kStatusDone);
  // rfind from position 0 tests for a prefix; the contract number after it is left open.
  EXPECT_EQ(win::FieldText(Status().szText).rfind("委托请求已发，合同号:", 0), 0u) << win::FieldText(Status().szText);
  // Copied before the refresh below, which adds further calls to the server's list.
  const tradesvc::TradeCall order = road_->Server().Calls().back();
  tagReq_Fun1010 sent{};
  std::memcpy(&sent, order.record.data(), sizeof sent);
  EXPECT_EQ(int{sent.nPrice}, 356000);
  EXPECT_EQ(sent.cSide, 'B');

  wnd.OnZylProcessor(47012, 0);
  const auto holdings = Rows(wnd.Holdings(), tradectrl::kHoldingsQuery, offsetof(tagAns_Fun1023, szStock));
  // The account holds other stocks as well, so the holdings are searched for the code, while the
  // fills must consist of this one order.
  EXPECT_NE(std::find(holdings.begin(), holdings.end(), "600036"), holdings.end());
  wnd.Tabs().OnRepondKey(118, 1);
  const auto fills = Rows(wnd.Made(), tradectrl::kFillsQuery, offsetof(tagOrdwinFillRow, szStock));
  EXPECT_EQ(fills, std::vector<std::string>{"600036"});
}

TEST_F(BuySaleRoadTest, APreFilledSellShowsTheStocksQuoteAndTheSharesTheAccountHolds) {
  // The session is filled before Show, because the window takes the hand-over while it opens.
  win::CopyToField(road_->Session().m_szStockCode, "600000");
  win::CopyToField(road_->Session().m_szFundAccount, "F10086");
  CZylWnd_BuySale& wnd = Show(5);
  ASSERT_NE(wnd.Board().GetQuote(), nullptr);
  EXPECT_EQ(win::FieldText(wnd.Board().GetQuote()->szCode), "600000");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kAvailable));
  EXPECT_EQ(wnd.Form().AvailableQuantity(), 1000);
}

// One fund account has a shareholder code for each board. The form opens on 000001, sells 600000
// and returns to 000001, so the code has to follow the stock in both directions for the server to
// accept both orders.
TEST_F(BuySaleRoadTest, ASellOfAHoldingGoesWithTheShareholderCodeOfItsBoard) {
  win::CopyToField(road_->Session().m_szStockCode, "000001");
  win::CopyToField(road_->Session().m_szFundAccount, "F10086");
  CZylWnd_BuySale& wnd = Show(5);
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kAvailable));
  ASSERT_NE(wnd.Form().CurrentAccount(), nullptr);
  EXPECT_EQ(win::FieldText(wnd.Form().CurrentAccount()->szHolder), "0123456789") << "the Shenzhen code";
  EXPECT_EQ(wnd.Form().AvailableQuantity(), 500);
  Order(wnd, "600000", "10.00", "100");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kOrder));
  EXPECT_EQ(win::FieldText(wnd.Form().CurrentAccount()->szHolder), "A123456789") << "a new code, its board's";
  EXPECT_EQ(win::FieldText(Status().szText).rfind("委托请求已发，合同号:", 0), 0u) << win::FieldText(Status().szText);
  Order(wnd, "000001", "12.30", "100");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kOrder));
  EXPECT_EQ(win::FieldText(Status().szText).rfind("委托请求已发，合同号:", 0), 0u) << win::FieldText(Status().szText);
}

TEST_F(BuySaleRoadTest, AnOrderRefusedForMoneyShowsItsMessageAndIsNotListed) {
  CZylWnd_BuySale& wnd = Show(4);
  // 100000 shares at 35.60 come to 3,560,000, against 3,560 in the buy that goes through.
  Order(wnd, "600036", "35.60", "100000");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kOrder));
  // A refusal is an answer too, so the state is kStatusDone as for an accepted order; only the
  // text tells them apart.
  EXPECT_EQ(Status().nState, kStatusDone);
  EXPECT_FALSE(win::FieldText(Status().szText).empty());
  EXPECT_EQ(win::FieldText(Status().szText).find("委托请求已发"), std::string::npos);
  wnd.Tabs().OnRepondKey(119, 1);
  EXPECT_EQ(Rows(wnd.Orders(), tradectrl::kOrdersQuery, offsetof(tagOrdwinOrderRow, szStock)),
            std::vector<std::string>{});
}

TEST_F(BuySaleRoadTest, AnOrderTheControlRefusesShowsSendFailed) {
  // Changed before the window is shown, so that the form works with an account whose connection
  // the control does not know.
  road_->Session().m_pHolders[0].nConnectID += 100;  // no connection of the control
  CZylWnd_BuySale& wnd = Show(4);
  const std::size_t calls = road_->Server().Calls().size();
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  // Order() does not fit here: it waits for the available quantity, which cannot be answered over
  // this connection. The code is set and the stock looked up directly instead.
  wnd.Form().SetCode("600000");
  wnd.Form().RequestStockKiv();
  wnd.Form().GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText("10.01");
  wnd.Form().GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("100");
  wnd.Form().OnOrderCommand();
  EXPECT_EQ(Status().nState, kStatusFailed);
  EXPECT_EQ(win::FieldText(Status().szText), kSendFailedText);
  EXPECT_EQ(road_->Server().Calls().size(), calls);
}

TEST_F(BuySaleRoadTest, EntriesThatDoNotParseAreRefusedWithAMessageAndSendNothing) {
  CZylWnd_BuySale& wnd = Show(4);
  CZylWnd_CreateBS& form = wnd.Form();
  form.GetDlgItem(CZylWnd_CreateBS::kCodeId)->SetWindowText("600000");
  ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kAvailable));
  const std::size_t calls = road_->Server().Calls().size();
  // 10.011 has one decimal too many. 214748.37 would be 2147483700 in ten-thousandths, above the
  // 32-bit limit of 2147483647, whereas 214748.36 would still fit.
  const std::pair<const char*, const char*> entries[] = {
      {"10.011", "100"}, {"214748.37", "100"}, {"10.01", "0"}, {"10.01", "-100"}, {"abc", "100"}};
  for (const auto& [price, quantity] : entries) {
    form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText(price);
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText(quantity);
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    EXPECT_EQ(form.OnOrderCommand(), 0) << price << " x " << quantity;
    EXPECT_EQ(Status().nState, kStatusFailed) << price << " x " << quantity;
  }
  form.GetDlgItem(CZylWnd_CreateBS::kCodeId)->SetWindowText("999999");
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_EQ(form.OnOrderCommand(), 0) << "an unknown stock";
  // Counted over all attempts, so typing the unknown code must not have sent a query for the
  // available quantity either.
  EXPECT_EQ(road_->Server().Calls().size(), calls);
}

}  // namespace
