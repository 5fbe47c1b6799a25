// The order and query list windows: the accounts each hands its lists, the field sets by function, the ways
// back, the holdings double-click, the order list's button row and the saved columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/OrderWndTest.h"
#include "windows/OrderWndSupport.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

// The accounts the window of the type handed its (shown) list for the function.
class OrderListWndsTest : public OrderWndTest {
 protected:
  // Reads the window's own style bit. IsWindowVisible would also ask whether every parent is
  // visible, which is not the question here.
  static bool Shown(const CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
  // Shows the window and counts the accounts its list received. Each kind of window reaches its
  // list in its own way, so the type is tried cast by cast. An unknown type fails the test and
  // returns -1, which no case expects.
  int HandedAccounts(int wndType, int function) {
    CWnd* wnd = Show(wndType, function);
    if (auto* host = dynamic_cast<CKestro_ListHostWnd*>(wnd)) return host->GetList()->Accounts().Count();
    if (auto* comb = dynamic_cast<CZylListVip_Comb*>(wnd)) return comb->OrderList().Accounts().Count();
    if (auto* bank = dynamic_cast<CZylListVip_BankZZ*>(wnd)) return bank->List().Accounts().Count();
    if (auto* credit = dynamic_cast<CZylListVIP_CreditOrdBarg*>(wnd)) return credit->List().Accounts().Count();
    ADD_FAILURE() << "no list window of type " << wndType;
    return -1;
  }
};

// Each window is tried with two sets of accounts, to tell filters apart that agree on one of them.
// Of the four records three are not credit accounts, and these three have two fund accounts: hence
// 3 for orders, 2 for holdings and 1 for credit contracts.
struct HandOverCase {
  const char* name;
  int wndType;
  int function;
  int withFour;        // four records: one credit, two sharing a fund account
  int withCreditOnly;  // two credit records
};

TEST_F(OrderListWndsTest, EachWindowHandsItsListTheAccountsItsFilterAdmits) {
  const HandOverCase cases[] = {
      {"orders", 6, 11, 3, 0},      {"trades", 7, 9, 3, 0},        {"history", 8, 1200, 3, 0},
      {"holdings", 5, 10, 2, 0},    {"combinations", 71, 2301, 2, 0}, {"credit contracts", 83, 1808, 1, 2},
      {"bank transfers", 41, 1302, 3, 0},
  };
  for (const HandOverCase& c : cases) {
    // The accounts have to be set before the window is shown, because showing it is what hands
    // them to the list.
    SetFourAccounts();
    EXPECT_EQ(HandedAccounts(c.wndType, c.function), c.withFour) << c.name;
    SetAccounts({Account("C1", "F1", true), Account("C2", "F2", true)});
    EXPECT_EQ(HandedAccounts(c.wndType, c.function), c.withCreditOnly) << c.name << ", credit accounts only";
  }
}

TEST_F(OrderListWndsTest, TheHoldingsWindowHandsAccountsForItsTwoFunctionsOnly) {
  SetFourAccounts();
  auto* holdings = ShownList<CZylListVip_HoldStock>(5, 10);
  ASSERT_NE(holdings, nullptr);
  EXPECT_EQ(holdings->Accounts().Count(), 2);
  EXPECT_EQ(holdings->GetCurTable(), 0);
  holdings = ShownList<CZylListVip_HoldStock>(5, 1707);
  EXPECT_EQ(holdings->Accounts().Count(), 2);
  EXPECT_EQ(holdings->GetCurTable(), 1) << "fund shares";
  EXPECT_EQ(holdings->GetHeadCount(), ordwin::kHoldColumnsFunds);
  // Any other function gets no accounts at all, although the session still has four.
  holdings = ShownList<CZylListVip_HoldStock>(5, 4);
  EXPECT_EQ(holdings->Accounts().Count(), 0);
}

TEST_F(OrderListWndsTest, TheFunctionChoosesTheFieldSetOfTheOrderAndHistoryLists) {
  SetFourAccounts();
  const std::pair<int, int> orders[] = {{11, 1024}, {6, 1025}, {1708, 1075}, {1706, 1076}};
  for (const auto& [function, fieldSet] : orders)
    EXPECT_EQ(ShownList<CZylList_OrderQue>(6, function)->GetFieldSet(), fieldSet) << function;
  // The loop above ended on 1076, so the 1024 seen here is not left over from it.
  EXPECT_EQ(ShownList<CZylList_OrderQue>(6, 12)->GetFieldSet(), 1024) << "another function keeps the list's set";
  const std::pair<int, int> history[] = {{1200, 1031}, {1201, 1030}, {1202, 1032}, {1203, 1035},
                                         {1204, 1036}, {1709, 1077}, {1710, 1078}};
  for (const auto& [function, fieldSet] : history)
    EXPECT_EQ(ShownList<CZylListVip_Normal>(8, function)->GetFieldSet(), fieldSet) << function;
}

TEST_F(OrderListWndsTest, TheCombinationWindowShowsOneListByFunctionAndLeavesOthersAlone) {
  SetFourAccounts();
  auto* comb = dynamic_cast<CZylListVip_Comb*>(Show(71, 2502));
  ASSERT_NE(comb, nullptr);
  EXPECT_TRUE(Shown(comb->OrderList()));
  EXPECT_FALSE(Shown(comb->MadeList()));
  EXPECT_EQ(comb->OrderList().m_nCombKind, 2);
  EXPECT_EQ(comb->OrderList().GetFieldSet(), 1024) << "field set 3, the order query";
  // The number of sends so far. It must not grow below, where the function changes under the open
  // window and two functions it has no list for are tried.
  const std::size_t sent = control_.sent.size();
  for (const int function : {2304, 2401}) {
    session_->m_nFunctionCode = function;
    // Called directly, so the same window has to cope with the new function; showing it again
    // would not prove that it leaves its list alone.
    comb->ResetFromSession();
    EXPECT_EQ(comb->OrderList().GetFieldSet(), 1024) << function;
    EXPECT_TRUE(Shown(comb->OrderList())) << function;
    EXPECT_EQ(control_.sent.size(), sent) << function << " hands no accounts";
  }
}

// There are two ways back. Most windows post 20995 with the session to the view; the history cases
// post nothing and select another function. For example, 1709 leads to window type 61 and function
// 17.
struct BackCase {
  int wndType;
  int function;
  int nextType;
  bool posted;        // 20995 posted to the view
  int selected = 0;   // the function selected instead
};

TEST_F(OrderListWndsTest, EscapeGoesBackToThePanelOfTheFunctionsGroup) {
  SetFourAccounts();
  const BackCase cases[] = {
      {6, 11, 3, true},  {6, 6, 3, true},    {6, 1706, 61, true}, {6, 1708, 61, true}, {7, 9, 3, true},
      {5, 10, 3, true},  {5, 1707, 61, true}, {41, 1302, 51, true}, {71, 2402, 58, true}, {71, 2503, 59, true},
      {71, 2302, 57, true}, {8, 1709, 61, false, 17}, {8, 1203, 52, false, 12},
  };
  for (const BackCase& c : cases) {
    CWnd* wnd = Show(c.wndType, c.function);
    // Throws away what showing the window posted, so only the messages of the way back are left to
    // look at.
    TakeProcessors();
    static_cast<CKestro_TradeWnd*>(wnd)->OnZylProcessor(32212, 0);
    EXPECT_EQ(session_->m_nNextWndType, c.nextType) << c.function;
    const auto posted = TakeProcessors();
    const bool shown = std::find(posted.begin(), posted.end(),
                                 std::make_pair(WPARAM{20995}, reinterpret_cast<LPARAM>(session_.get()))) !=
                       posted.end();
    EXPECT_EQ(shown, c.posted) << c.function;
    // 0 means that the case expects no particular function, so nothing is compared.
    if (c.selected) {
      EXPECT_EQ(session_->m_nFunctionCode, c.selected) << c.function;
    }
  }
}

TEST_F(OrderListWndsTest, AHoldingsDoubleClickOpensASellOrderOfTheRowOrJustTheSellFunction) {
  SetFourAccounts();
  tagFormState sell{};
  // A quantity left in the sell form from earlier. It shows whether the double-click touched the
  // form: 900 stays without a row, 0 follows with one.
  sell.nQuantity = 900;
  WriteFormState(*session_, kSellFormSlot, sell);
  auto* holdings = ShownList<CZylListVip_HoldStock>(5, 10);
  ASSERT_NE(holdings, nullptr);
  holdings->SetListData(nullptr, 0);
  EXPECT_EQ(holdings->OnZylProcessor(47026, 0), 1);
  EXPECT_EQ(session_->m_nFunctionCode, 5);
  EXPECT_EQ(win::FieldText(session_->m_szStockCode), "") << "no cursor line, nothing pre-filled";
  EXPECT_EQ(ReadFormState(*session_, kSellFormSlot).nQuantity, 900);

  // The first double-click changed the function to 5, so it is set back; otherwise the second
  // check would pass without any effect.
  session_->m_nFunctionCode = 10;
  tagAns_Fun1023 rows[2]{};
  // Seven characters, of which only the first six may arrive. The check below compares eight bytes
  // to see that the rest of the field is zero.
  win::CopyToField(rows[1].szStock, "6000001");
  // Fills all 16 bytes and leaves no terminator, so it is copied and compared by length and not as
  // a C string.
  std::memcpy(rows[1].szFundAccount, "F3FUNDACCOUNT-16", 16);
  holdings->SetListData(rows, 2);
  // Row 0 is empty, so the values can only come from the cursor's row.
  holdings->SetCursorLine(1);
  holdings->OnZylProcessor(47026, 0);
  EXPECT_EQ(session_->m_nFunctionCode, 5);
  EXPECT_EQ(std::string(session_->m_szStockCode, 8), std::string("600000\0\0", 8)) << "six characters";
  EXPECT_EQ(std::string(session_->m_szFundAccount, 16), "F3FUNDACCOUNT-16");
  EXPECT_EQ(ReadFormState(*session_, kSellFormSlot).nQuantity, 0);
}

TEST_F(OrderListWndsTest, TheOrderListsButtonRowIsAtLeast800Wide) {
  SetFourAccounts();
  auto* orders = ShownList<CZylList_OrderQue>(6, 6);
  ASSERT_NE(orders, nullptr);
  CRect client;
  orders->GetClientRect(&client);
  // The minimum shows only in a narrower window; in a wide one the row could reach 800 without it.
  ASSERT_LT(client.Width(), 800);
  EXPECT_EQ(orders->GetButtonRowRect().right, 800);
  EXPECT_EQ(orders->GetButtonRowRect().Height(), orders->GetListFonts().font[0].nHeight + 5);
}

TEST_F(OrderListWndsTest, SavedColumnsComeBackAfterARestartAndADamagedTableGivesTheDefaults) {
  SetFourAccounts();
  auto* comb = dynamic_cast<CZylListVip_Comb*>(Show(71, 2301));
  ASSERT_NE(comb, nullptr);
  EXPECT_EQ(comb->OrderList().GetHeadDef(3)->nWidth, 80) << "a new window shows the default columns";
  // Width and order are changed the way the list reports a user's drag: column 3 becomes 155 wide
  // and column 2 moves to display position 1.
  comb->OrderList().OnSetListHeadColumeWidth(3, 155);
  comb->OrderList().OnAdjustHeadOrder(2, 1);
  // Showing the type again stands for the restart. The pointer is fetched anew, and the changes
  // must come back from the saved tables.
  comb = dynamic_cast<CZylListVip_Comb*>(Show(71, 2301));
  EXPECT_EQ(comb->SavedTables().Valid(), 1);
  EXPECT_EQ(comb->OrderList().GetDisplayColumnHead(1), 2);
  EXPECT_EQ(comb->OrderList().GetHeadDef(3)->nWidth, 155);

  auto* holdings = ShownList<CZylListVip_HoldStock>(5, 10);
  holdings->OnSetListHeadColumeWidth(2, 140);
  holdings = ShownList<CZylListVip_HoldStock>(5, 10);
  EXPECT_EQ(holdings->GetHeadDef(2)->nWidth, 140);
  // Damages only the entry of column 4. Column 2 loses its saved 140 as well, because a table with
  // one bad entry is dropped as a whole and all columns take their defaults.
  holdings->HeadTable(0)[4].nOffset = 9999;
  holdings->ApplyTable(0);
  EXPECT_EQ(holdings->GetHeadDef(2)->nWidth, ordwin::HoldColumns(0)[2].nWidth) << "a damaged table: defaults";
}

}  // namespace
