// The combined buy and sell window: the code linkage, the active form and F10, quote picks, refresh, the
// accounts, the holdings double-click and the forms kept in the session's slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/OrderWndTest.h"
#include "windows/ZylWnd_SynBS.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

constexpr int kCombinedWndType = 60;
constexpr int kCombinedFunction = 26;

// Shows the window that holds a buy and a sell form at once. Both forms are kept in the session,
// so a window shown again within a test may start with what the one before left.
class CombinedWndTest : public OrderWndTest {
 protected:
  CZylWnd_SynBS& ShowSynBS() {
    auto* wnd = dynamic_cast<CZylWnd_SynBS*>(Show(kCombinedWndType, kCombinedFunction));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // The three prices all differ, so the price that reaches a form shows which item was picked.
  static VandQuote Quote(const char* code) {
    VandQuote quote{};
    win::CopyToField(quote.szCode, code);
    win::CopyToField(quote.szMarket, "SH");
    quote.cDecimals = 2;
    quote.dPrices[17] = 10.5;
    quote.dPrices[40] = 10.49;
    quote.dPrices[45] = 10.52;
    return quote;
  }
  // The flags become the key message's lParam, through which a test can mark a press as a repeat.
  static void Press(CWnd& target, UINT key, LPARAM flags = 0) {
    MSG msg{target.GetSafeHwnd(), WM_KEYDOWN, key, flags, 0, {}};
    win::HandleMessage(msg);
    Pump();
  }
};

TEST_F(CombinedWndTest, WithTheLinkageOnAStockTypedIntoOneFormReachesTheOther) {
  struct LinkageCase {
    const char* name;
    bool linked;
    const char* otherCode;
    int otherAccount;
  };
  const LinkageCase cases[] = {
      {"linkage off leaves the other form alone", false, "", 0},
      {"linkage on gives it the stock and the account index", true, "600000", 2},
  };
  SetFourAccounts();
  for (const LinkageCase& c : cases) {
    CZylWnd_SynBS& wnd = ShowSynBS();
    // The second case starts after the first has switched the linkage off, so this also shows that
    // the setting does not pass to a new window.
    EXPECT_EQ(wnd.CodeLinkage(), 1) << "on in a new window";
    // SetCheck changes only the look of the box. The window learns of a click through BN_CLICKED,
    // so that is sent by hand.
    wnd.Linkage().SetCheck(c.linked ? BST_CHECKED : BST_UNCHECKED);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CZylWnd_SynBS::kLinkageId, BN_CLICKED),
                    reinterpret_cast<LPARAM>(wnd.Linkage().GetSafeHwnd()));
    EXPECT_EQ(wnd.CodeLinkage(), c.linked ? 1 : 0) << c.name;
    CZylWnd_CreateBS& buy = wnd.BuyForm();
    buy.m_Quote = Quote("600000");
    buy.m_bQuoteValid = 1;
    buy.SetCode("600000");
    buy.m_nAccountIndex = 2;
    // The sell form is emptied first, so a stock or account index found there afterwards can only
    // have come through the linkage.
    wnd.SellForm().SetCode("");
    wnd.SellForm().m_nAccountIndex = 0;
    EXPECT_EQ(wnd.OnZylProcessor(47015, 0), 1);
    EXPECT_EQ(win::FieldText(wnd.SellForm().m_szCode), c.otherCode) << c.name;
    EXPECT_EQ(wnd.SellForm().m_nAccountIndex, c.otherAccount) << c.name;
    EXPECT_EQ(wnd.ActiveSide(), CZylWnd_SynBS::kBuy) << c.name;
  }
}

TEST_F(CombinedWndTest, FTenSwitchesTheActiveFormAndItsRepeatDoesNot) {
  SetFourAccounts();
  CZylWnd_SynBS& wnd = ShowSynBS();
  CWnd& entry = *wnd.BuyForm().GetDlgItem(CZylWnd_CreateBS::kQuantityId);
  Press(entry, VK_F10);
  EXPECT_EQ(wnd.ActiveSide(), CZylWnd_SynBS::kSell);
  // Bit 30 of lParam says that the key was already down, which is how Windows marks the repeats of
  // a held key.
  Press(entry, VK_F10, 0x40000000);
  EXPECT_EQ(wnd.ActiveSide(), CZylWnd_SynBS::kSell) << "a held key repeats nothing";
  Press(entry, VK_F10);
  EXPECT_EQ(wnd.ActiveSide(), CZylWnd_SynBS::kBuy);
}

// Both forms start at 1.0, so a price that reaches the wrong form shows at once. Item 50 changes
// neither form, although the message still returns 1.
TEST_F(CombinedWndTest, AQuotePickPricesOnlyTheActiveForm) {
  struct PickCase {
    const char* name;
    int active;
    int item;
    double buyPrice;
    double sellPrice;
  };
  const PickCase cases[] = {
      {"buy form, ask 1", CZylWnd_SynBS::kBuy, 45, 10.52, 1.0},
      {"sell form, bid 1", CZylWnd_SynBS::kSell, 40, 1.0, 10.49},
      {"an item not listed", CZylWnd_SynBS::kSell, 50, 1.0, 1.0},
  };
  SetFourAccounts();
  const VandQuote quote = Quote("600000");
  for (const PickCase& c : cases) {
    CZylWnd_SynBS& wnd = ShowSynBS();
    wnd.Activate(c.active);
    for (CZylWnd_CreateBS* form : {&wnd.BuyForm(), &wnd.SellForm()}) {
      form->m_dPrice = 1.0;
      form->UpdateData(FALSE);
    }
    EXPECT_EQ(wnd.SendMessage(0x4F01, reinterpret_cast<WPARAM>(&quote), c.item), 1);
    EXPECT_DOUBLE_EQ(wnd.BuyForm().m_dPrice, c.buyPrice) << c.name;
    EXPECT_DOUBLE_EQ(wnd.SellForm().m_dPrice, c.sellPrice) << c.name;
  }
}

// Refreshing with the sell form active sends no holdings query while the lists already show that
// form's account; with the buy form active the query goes out.
TEST_F(CombinedWndTest, FFiveWithTheSellFormOnTheListsAccountLeavesTheLists) {
  struct RefreshCase {
    const char* name;
    int active;
    bool listsAsked;
  };
  const RefreshCase cases[] = {
      {"sell form active, same account", CZylWnd_SynBS::kSell, false},
      {"buy form active", CZylWnd_SynBS::kBuy, true},
  };
  SetFourAccounts();
  for (const RefreshCase& c : cases) {
    CZylWnd_SynBS& wnd = ShowSynBS();
    Pump();
    wnd.Activate(c.active);
    // Taken after Pump, so the queries sent when the window opened are not counted as part of the
    // refresh.
    const std::size_t sent = control_.sent.size();
    EXPECT_EQ(wnd.OnZylProcessor(32773, 0), 1);
    Pump();
    bool asked = false;
    for (std::size_t index = sent; index < control_.sent.size(); ++index)
      asked = asked || control_.sent[index].block.nRequestCode == tradectrl::kHoldingsQuery;
    EXPECT_EQ(asked, c.listsAsked) << c.name;
  }
}

TEST_F(CombinedWndTest, OnlyNonCreditAccountsReachTheFormsAndTheLists) {
  SetAccounts({Account("C1", "F1", true), Account("C2", "F2", true)});
  CZylWnd_SynBS* wnd = &ShowSynBS();
  EXPECT_TRUE(wnd->BuyForm().Holders().Empty());
  EXPECT_TRUE(wnd->SellForm().Holders().Empty());
  EXPECT_FALSE(wnd->Holdings().HasAccount());
  EXPECT_FALSE(wnd->Orders().HasAccount());
  EXPECT_FALSE(wnd->Made().HasAccount());

  SetFourAccounts();
  wnd = &ShowSynBS();
  // Of the four accounts three are kept, and the lists start with the first of them, A1.
  EXPECT_EQ(wnd->BuyForm().Holders().Count(), 3);
  EXPECT_EQ(wnd->SellForm().Holders().Count(), 3);
  EXPECT_EQ(wnd->Holdings().Accounts().At(0)->szHolder, std::string("A1"));
}

TEST_F(CombinedWndTest, AHoldingsDoubleClickFillsAndActivatesTheSellForm) {
  SetFourAccounts();
  CZylWnd_SynBS& wnd = ShowSynBS();
  tagAns_Fun1023 row{};
  win::CopyToField(row.szStock, "600036");
  win::CopyToField(row.szFundAccount, "F3");
  // Fund account F3 alone would lead to A2, the first holder under it. The row's holder is needed
  // to reach A3.
  win::CopyToField(row.szHolder, "A3");
  wnd.Holdings().SetListData(&row, 1);
  EXPECT_EQ(wnd.OnZylProcessor(47026, 0), 1);
  EXPECT_EQ(wnd.ActiveSide(), CZylWnd_SynBS::kSell);
  EXPECT_EQ(win::FieldText(wnd.SellForm().m_szCode), "600036");
  EXPECT_EQ(wnd.SellForm().CurrentAccount()->szHolder, std::string("A3"));
  EXPECT_EQ(wnd.SellForm().m_bListPick, 1);
  EXPECT_EQ(wnd.SellForm().GetFocusItem(), CZylWnd_CreateBS::kItemPrice) << "laid out price first";
  EXPECT_EQ(win::FieldText(wnd.BuyForm().m_szCode), "") << "the buy form stays as it was";
}

TEST_F(CombinedWndTest, BothFormsComeBackFromTheirSlots) {
  SetFourAccounts();
  CZylWnd_SynBS* wnd = &ShowSynBS();
  wnd->BuyForm().SetCode("600000");
  wnd->BuyForm().m_nAccountIndex = 1;
  wnd->SellForm().SetCode("000001");
  wnd->SellForm().GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("300");
  // Showing the buy/sell window in between makes the combined window store both forms, and must
  // not disturb what they left in their slots.
  Show(20, 4);
  wnd = &ShowSynBS();
  EXPECT_EQ(win::FieldText(wnd->BuyForm().m_szCode), "600000");
  EXPECT_EQ(wnd->BuyForm().m_nAccountIndex, 1);
  EXPECT_EQ(win::FieldText(wnd->SellForm().m_szCode), "000001");
  // The quantity was only typed as text, so the form must have read its entry before it was
  // stored.
  EXPECT_EQ(wnd->SellForm().m_nQuantity, 300);
  EXPECT_EQ(wnd->SellForm().m_cSide, 'S');
}

// Both forms have an order under way for the same stock, price and quantity, so only the request
// number can tell the answers apart.
TEST_F(CombinedWndTest, EachFormTakesOnlyTheAnswerToItsOwnOrder) {
  SetFourAccounts();
  CZylWnd_SynBS& wnd = ShowSynBS();
  zyltest::ScriptedAnswerSet accepted;
  accepted.recordSize = sizeof(tagAns_Fun1010);
  accepted.records.assign(sizeof(tagAns_Fun1010), '\0');
  control_.SetAnswer(kConnectId, tradectrl::kOrder, 0, accepted);
  std::vector<short> numbers;  // of the buy form's order, then the sell form's
  for (CZylWnd_CreateBS* form : {&wnd.BuyForm(), &wnd.SellForm()}) {
    form->SetCode("600000");
    win::CopyToField(form->m_Quote.szCode, "600000");
    form->m_Quote.nBoardWord = 1 << 16;
    form->m_bQuoteValid = 1;
    form->GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText("10.07");
    form->GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText("100");
    Pump();
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    ASSERT_EQ(form->OnOrderCommand(), 1);
    // Read straight after each command, because the next request replaces lastNumber.
    numbers.push_back(control_.lastNumber);
  }
  // The later order is answered first. A form that took whichever answer came next would count the
  // wrong one here.
  wnd.OnZylProcessor(20993, tradectrl::AnswerAnnouncement(0, tradectrl::kOrder, numbers[1], false, kConnectId));
  EXPECT_EQ(wnd.SellForm().m_nAccepted, 1);
  EXPECT_EQ(wnd.BuyForm().m_nAccepted, 0) << "the sell form's answer is not the buy form's";
  wnd.OnZylProcessor(20993, tradectrl::AnswerAnnouncement(0, tradectrl::kOrder, numbers[0], false, kConnectId));
  EXPECT_EQ(wnd.BuyForm().m_nAccepted, 1);
  EXPECT_EQ(wnd.SellForm().m_nAccepted, 1);
}

}  // namespace
