// The windows around the trading library's account and basket forms: the form's mode per function, the
// accounts each hands over, the way back to the panels and the basket windows' layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/OrderWndTest.h"
#include "windows/ZylWndVip_HostedForms.h"
#include "windows/ZylWndVip_MarginWnds.h"
#include "windows/ZylWndVip_SPBuySale.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

// Shows each window by its window type and function code, then looks at the form inside it and at
// the session fields the windows write. Accounts, and any session field a case reads back, are set
// before the step under test, because the session outlives the window and an earlier case's value
// could pass for a new one. User actions come in as processor codes, key messages or a sent quote
// message, and results are read from the form, the session or the processors posted.
class HostedWndTest : public OrderWndTest {
 protected:
  template <class Window>
  Window& ShowHosted(int wndType, int function) {
    // The cast also checks that the window type leads to the expected class. EXPECT is used
    // because gtest's ASSERT macros need a function that returns void.
    auto* wnd = dynamic_cast<Window*>(Show(wndType, function));
    EXPECT_NE(wnd, nullptr) << wndType;
    return *wnd;
  }
  // The accounts the window's form holds.
  int FormAccounts(int wndType, int function) {
    CWnd* wnd = Show(wndType, function);
    // Form() belongs to the concrete window class, so each class is tried in turn until one cast
    // fits.
    if (auto* bank = dynamic_cast<CZylWndVip_BankZZ*>(wnd)) return bank->Form().Holders().Count();
    if (auto* password = dynamic_cast<CZylWndVip_ChangePassWord*>(wnd)) return password->Form().Holders().Count();
    if (auto* comb = dynamic_cast<CZylWndVip_CombBS*>(wnd)) return comb->Form().Holders().Count();
    if (auto* etf = dynamic_cast<CZylWndVip_ETFBS*>(wnd)) return etf->Form().Holders().Count();
    if (auto* sgsh = dynamic_cast<CZylWndVip_SGSH*>(wnd)) return sgsh->Form().Holders().Count();
    if (auto* sweep = dynamic_cast<CZylWndVip_SPBuySale*>(wnd)) return sweep->Form().Holders().Count();
    if (auto* margin = dynamic_cast<CZylWndVip_RZRQ_BS*>(wnd)) return margin->Form().Holders().Count();
    if (auto* repay = dynamic_cast<CZylWndVip_RZRQ_BackFun*>(wnd)) return repay->Form().Holders().Count();
    // A window type that fits no cast fails here, and the -1 then matches no expected count
    // either.
    ADD_FAILURE() << "no hosted window of type " << wndType;
    return -1;
  }
};

TEST_F(HostedWndTest, TheFunctionPicksTheFormsMode) {
  SetFourAccounts();
  struct BankCase {
    int function;
    int mode;
  };
  const BankCase bank[] = {{1300, CZylWnd_BankZZ::kTransferIn},
                           {1301, CZylWnd_BankZZ::kTransferOut},
                           {1303, CZylWnd_BankZZ::kBalance}};
  for (const BankCase& c : bank)
    EXPECT_EQ(ShowHosted<CZylWndVip_BankZZ>(40, c.function).Form().GetMode(), c.mode) << c.function;
  // ModeOf answers -1 for a function that sets no mode, so 1302 is asked of the static method and
  // no window is shown.
  EXPECT_EQ(CZylWndVip_BankZZ::ModeOf(1302), -1) << "the transfer list's function keeps the form";

  EXPECT_EQ(ShowHosted<CZylWndVip_ETFBS>(73, 2500).Form().GetSide(), 'B');
  EXPECT_EQ(ShowHosted<CZylWndVip_ETFBS>(73, 2501).Form().GetSide(), 'S');
  EXPECT_EQ(ShowHosted<CZylWndVip_CombBS>(70, 2300).Form().m_nMode, 0);
  EXPECT_EQ(ShowHosted<CZylWndVip_CombBS>(70, 2401).Form().m_nMode, 1);
  // The combination sell sets two things, mode 1 and side 'S', and both are checked.
  EXPECT_EQ(ShowHosted<CZylWndVip_CombBS>(70, 2401).Form().GetSide(), 'S');
  EXPECT_EQ(ShowHosted<CZylWndVip_SGSH>(74, 2505).Form().GetKind(), 'G');
  EXPECT_EQ(ShowHosted<CZylWndVip_SGSH>(74, 2506).Form().GetKind(), 'H') << "any other function redeems";
  // The credit type can't be counted up from the function code: 1803 gives '4' and 1804 gives '3'.
  const std::pair<int, char> margin[] = {{1800, '0'}, {1801, '1'}, {1802, '2'}, {1803, '4'}, {1804, '3'}};
  for (const auto& [function, type] : margin)
    EXPECT_EQ(ShowHosted<CZylWndVip_RZRQ_BS>(80, function).Form().GetCreditType(), type) << function;
}

TEST_F(HostedWndTest, OnlyThePasswordChangeGetsTheCreditAccounts) {
  struct FilterCase {
    const char* name;
    int wndType;
    int function;
    int creditOnly;  // accounts in a session of two credit accounts
    int mixed;       // in a session of three plain accounts and one credit account
  };
  // Three filters show in the counts. Plain accounts only gives 0 and 3, no filter gives 2 and 4,
  // and credit accounts only gives 2 and 1.
  const FilterCase cases[] = {
      {"bank transfers", 40, 1300, 0, 3}, {"password change", 4, 1900, 2, 4}, {"combinations", 70, 2300, 0, 3},
      {"ETF baskets", 73, 2500, 0, 3},    {"ETF creation", 74, 2505, 0, 3},
      {"sweep orders", 79, 1604, 0, 3},
      {"margin orders: credit only", 80, 1800, 2, 1}, {"direct repayment: credit only", 81, 1805, 2, 1},
  };
  for (const FilterCase& c : cases) {
    // The accounts change before the window is shown again, so the count is the one the form took
    // for this session.
    SetAccounts({Account("C1", "F1", true), Account("C2", "F2", true)});
    EXPECT_EQ(FormAccounts(c.wndType, c.function), c.creditOnly) << c.name;
    SetFourAccounts();
    EXPECT_EQ(FormAccounts(c.wndType, c.function), c.mixed) << c.name;
  }
}

TEST_F(HostedWndTest, EscAndTheBackCodeLeadToEachWindowsPanel) {
  struct BackCase {
    const char* name;
    int wndType;
    int function;
    bool esc;
    int nextWndType;  // 0: left as it was
    int selected;     // the function code after the back path: the group selected, or the function kept
  };
  // Where a group is selected it is the function code divided by 100, so 1801 selects 18. The
  // exception is 2302, which selects 24 as the combination sell does. The back code mostly keeps
  // the function; the password and sweep windows select their group on it too.
  const BackCase cases[] = {
      {"bank, Esc", 40, 1300, true, 51, 13},
      {"bank, back code", 40, 1301, false, 51, 1301},
      {"password, Esc", 4, 1900, true, 50, 19},
      {"password, back code selects too", 4, 1900, false, 50, 19},
      {"combination buy, Esc", 70, 2300, true, 57, 23},
      {"combination sell, Esc", 70, 2401, true, 58, 24},
      {"combination, other function, Esc", 70, 2302, true, 58, 24},
      {"combination buy, back code", 70, 2300, false, 57, 2300},
      {"combination sell, back code", 70, 2401, false, 58, 2401},
      {"combination, other function, back code", 70, 2302, false, 0, 2302},
      {"ETF basket, Esc", 73, 2500, true, 59, 25},
      {"ETF creation, back code", 74, 2505, false, 59, 2505},
      {"margin orders, Esc", 80, 1801, true, 63, 18},
      {"sweep orders, back code selects too", 79, 1605, false, 55, 16},
      {"direct repayment, back code", 81, 1805, false, 63, 1805},
  };
  SetFourAccounts();
  for (const BackCase& c : cases) {
    CWnd* wnd = Show(c.wndType, c.function);
    ASSERT_NE(wnd, nullptr) << c.name;
    // Zeroed so that an expected 0 means the window left the field alone, and so that the panel of
    // the case before can't satisfy this one.
    session_->m_nNextWndType = 0;
    // Takes away what showing the window posted, so that the list read below holds only what the
    // back code caused.
    TakeProcessors();
    if (c.esc) {
      // The key goes to a child, where the focus would be, so the window has to catch Esc on its
      // way to another window. Without a child it goes to the window itself.
      CWnd* focusable = wnd->GetWindow(GW_CHILD);
      MSG msg{focusable ? focusable->GetSafeHwnd() : wnd->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
      EXPECT_TRUE(win::PreTranslate(msg)) << c.name;
    } else {
      EXPECT_EQ(dynamic_cast<CKestro_TradeWnd*>(wnd)->OnZylProcessor(32212, 0), 1) << c.name;
      const auto posted = TakeProcessors();
      // The post of 20995 is expected even for function 2302, whose next window type stays 0.
      EXPECT_TRUE(!posted.empty() && posted.back().first == WPARAM{20995}) << c.name;
    }
    EXPECT_EQ(session_->m_nNextWndType, c.nextWndType) << c.name;
    EXPECT_EQ(session_->m_nFunctionCode, c.selected) << c.name;
  }
}

TEST_F(HostedWndTest, TheComponentListMovesBesideTheFormExactlyWhereTheWidthAllows) {
  struct LayoutCase {
    int width;
    int height;
    bool stacked;
    CRect list;
  };
  // At width 640 one pixel of height decides: 470 stacks the list from y 265 down, 469 puts it at
  // x 253 over the full height. At 400 x 350 the list is stacked although the window is lower than
  // 469, so the height alone doesn't decide.
  const LayoutCase cases[] = {
      {640, 470, true, CRect(0, 265, 640, 470)},
      {640, 469, false, CRect(253, 0, 640, 469)},
      {641, 469, false, CRect(253, 0, 641, 469)},
      {400, 350, true, CRect(0, 265, 400, 350)},
  };
  SetFourAccounts();
  CZylWndVip_ETFBS& wnd = ShowHosted<CZylWndVip_ETFBS>(73, 2500);
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(CKestro_BasketHostWnd::Stacks(c.width, c.height), c.stacked) << c.width << "x" << c.height;
    // One window goes through all the sizes, so it has to change from stacked to beside and back
    // again.
    wnd.MoveWindow(0, 0, c.width, c.height);
    CRect list;
    wnd.List().GetWindowRect(&list);
    // GetWindowRect answers in screen coordinates, while the expected rectangles are in the
    // window's own.
    wnd.ScreenToClient(&list);
    EXPECT_EQ(list, c.list) << c.width << "x" << c.height;
  }
}

TEST_F(HostedWndTest, ASweepOrderHoldingsDoubleClickFillsTheFormOnlyInTheSellFunction) {
  SetFourAccounts();
  tagAns_Fun1023 row{};
  win::CopyToField(row.szStock, "600036");
  win::CopyToField(row.szFundAccount, "F3");
  row.nShares = 700;
  struct ClickCase {
    const char* name;
    int function;
    const char* formCode;
    int formQuantity;
    int functionAfter;
    const char* handedOver;
  };
  const ClickCase cases[] = {
      {"sweep sell fills its form", 1605, "600036", 700, 1605, ""},
      {"sweep buy opens a sell order", 1604, "", 0, 5, "600036"},
  };
  for (const ClickCase& c : cases) {
    // Cleared for each case, so that a code found afterwards was handed over by this double-click.
    std::memset(session_->m_szStockCode, 0, sizeof session_->m_szStockCode);
    CZylWndVip_SPBuySale& wnd = ShowHosted<CZylWndVip_SPBuySale>(79, c.function);
    EXPECT_EQ(wnd.Form().m_cSide, c.function == 1604 ? 'B' : 'S') << c.name;
    wnd.Holdings().SetListData(&row, 1);
    // The code is handled, with result 1, in both functions. Only the effect differs: selling
    // fills the form with 600036 and 700, buying leaves it empty and moves the session to function
    // 5 with the stock code.
    EXPECT_EQ(wnd.OnZylProcessor(47026, 0), 1) << c.name;
    EXPECT_EQ(win::FieldText(wnd.Form().m_szCode), c.formCode) << c.name;
    EXPECT_EQ(wnd.Form().m_nQuantity, c.formQuantity) << c.name;
    EXPECT_EQ(session_->m_nFunctionCode, c.functionAfter) << c.name;
    EXPECT_EQ(win::FieldText(session_->m_szStockCode), c.handedOver) << c.name;
  }
}

TEST_F(HostedWndTest, TheMarginTabsShowOnePartAndTheListsGetTheFirstCreditAccount) {
  struct TabCase {
    int code;
    bool orders;
    bool chart;
    bool assets;
    bool holdings;
  };
  const TabCase cases[] = {
      {47003, true, false, false, false},
      {47004, false, true, false, false},
      {47037, false, false, true, false},
      {47038, false, false, false, true},
  };
  // The plain account stands first, so a list that simply took the first account would show A1 and
  // not C1.
  SetAccounts({Account("A1", "F1"), Account("C1", "F2", true), Account("C2", "F3", true)});
  CZylWndVip_RZRQ_BS& wnd = ShowHosted<CZylWndVip_RZRQ_BS>(80, 1800);
  EXPECT_EQ(wnd.Holdings().Accounts().At(0)->szHolder, std::string("C1"));
  EXPECT_EQ(wnd.Orders().Accounts().At(0)->szHolder, std::string("C1"));
  // Reads the window's own style bit. IsWindowVisible would also depend on whether the parents are
  // visible.
  const auto shown = [](CWnd* window) { return (window->GetStyle() & WS_VISIBLE) != 0; };
  for (const TabCase& c : cases) {
    // The tabs are switched on one window, so each case also proves that the part shown before is
    // hidden again.
    EXPECT_EQ(wnd.OnZylProcessor(c.code, 0), 1) << c.code;
    EXPECT_EQ(shown(&wnd.Orders()), c.orders) << c.code;
    EXPECT_EQ(shown(wnd.GetDlgItem(CZylWndVip_RZRQ_BS::kChartId)), c.chart) << c.code;
    EXPECT_EQ(shown(&wnd.Assets()), c.assets) << c.code;
    EXPECT_EQ(shown(&wnd.Holdings()), c.holdings) << c.code;
  }
  EXPECT_EQ(wnd.OnZylProcessor(47026, 0), 0) << "a holdings double-click is not the margin window's";
}

TEST_F(HostedWndTest, AQuotePickPricesTheMarginFormOnlyForTheListedItems) {
  SetAccounts({Account("C1", "F1", true)});
  VandQuote quote{};
  win::CopyToField(quote.szCode, "600000");
  quote.cDecimals = 2;
  quote.dPrices[45] = 10.52;
  // Item 50 gets a price of its own, so that a form price left at 1.0 shows the item was refused
  // and not merely empty. Item -1 must be refused before it is used as an index.
  quote.dPrices[50] = 77;
  const std::pair<int, double> cases[] = {{45, 10.52}, {50, 1.0}, {-1, 1.0}};
  for (const auto& [item, price] : cases) {
    CZylWndVip_RZRQ_BS& wnd = ShowHosted<CZylWndVip_RZRQ_BS>(80, 1800);
    wnd.Form().m_dPrice = 1.0;
    // SendMessage returns only after the window has handled the quote, so a pointer to a local is
    // enough. The result is 1 even when the item is refused.
    EXPECT_EQ(wnd.SendMessage(0x4F01, reinterpret_cast<WPARAM>(&quote), item), 1);
    EXPECT_DOUBLE_EQ(wnd.Form().m_dPrice, price) << item;
  }
}

}  // namespace
