// The fund trading form and the fund list against the trading server: the form's rows by function, the fund
// information cache, company and fund choices with their quotes, the amount's keys and checks, the risk
// question, the confirmation, the order and what it leaves stale, time-outs; the list's rows, code texts,
// refresh and count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/WindowRoadTest.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/OrderWndSupport.h"
#include "windows/ZylList_OpenFundInfo.h"
#include "windows/ZylWnd_OpenFundBS.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace tradectrl;
using kestro::fund::Row;

constexpr int kWndTypeFundForm = 64;
constexpr int kWndTypeFundList = 66;

// Drives the form against a scripted server. A test sets the form's members, pushes them into the
// controls and sends the message a user's choice would send, then pumps until the answer has been
// handled.
class FundWndTest : public kestrotest::WindowRoadTest {
 protected:
  FundWndTest()
      : WindowRoadTest("kestro-fund-windows", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES), LogIn::kAtSetUp) {}

  // The form of the function, shown; its fund information query, when it sent one, answered when awaitAnswer.
  CZylWnd_OpenFundBS& ShowForm(int function, bool awaitAnswer = true) {
    // Set before the window is shown, because the form takes its title, rows and labels from the
    // session's function code.
    road_->Session().m_nFunctionCode = function;
    auto& wnd = Shown<CZylWnd_OpenFundBS>(kWndTypeFundForm);
    // The pending flag is also false when a cached answer spared the query, so this wait ends at
    // once in that case.
    if (awaitAnswer) {
      EXPECT_TRUE(road_->PumpUntil([&] { return !wnd.IsFundInfoPending(); }));
    }
    return wnd;
  }
  // The texts come in the order the boxes were raised. Tests reset the driver just before the step
  // they examine, so that boxes from earlier steps are not counted.
  std::vector<std::string> MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(record.text);
    return texts;
  }
  // Hands the key straight to PreTranslateMessage and dispatches nothing afterwards. The result
  // therefore tells whether the window swallowed the key, and a key that passes on does not reach
  // the edit.
  static BOOL Press(CWnd& wnd, UINT message, WPARAM key) {
    MSG msg{};
    msg.hwnd = wnd.GetSafeHwnd();
    msg.message = message;
    msg.wParam = key;
    return wnd.PreTranslateMessage(&msg);
  }

  // The fund account of that name chosen in the account row, wherever the session lists it.
  static void ChooseAccount(CZylWnd_OpenFundBS& wnd, const std::string& fundAccount) {
    // The position is looked up in the row's own entries, not in the session's holders, because
    // repeated accounts are merged there and the two orders can differ.
    const std::vector<std::string> accounts = wnd.Value(Row::kRowAccount)->Entries();
    const auto found = std::find(accounts.begin(), accounts.end(), fundAccount);
    // An assertion in a helper leaves just the helper, so the calling test goes on after a failure
    // here.
    ASSERT_NE(found, accounts.end()) << fundAccount;
    // The account and company rows send their change through the same control id, so the focused
    // row tells the form which choice has changed.
    wnd.Form().SetFocusItem(wnd.Value(Row::kRowAccount), 0);
    wnd.m_nAccountIndex = static_cast<int>(found - accounts.begin());
    // Copies the member into the control before the change is announced; otherwise the control
    // would still hold the earlier choice.
    wnd.Form().UpdateData(FALSE);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
  }
  // text typed into the amount entry, as its edit holds it.
  static void TypeAmount(CZylWnd_OpenFundBS& wnd, const char* text) {
    wnd.Form().SetFocusItem(wnd.Value(Row::kRowAmount), 1);
    wnd.GetDlgItem(kZylCtrlGroupEditId)->SetWindowText(text);
  }
};

TEST_F(FundWndTest, EachFunctionShowsItsRowsAndLabels) {
  struct Case {
    int function;
    const char* title;
    // Rows not listed here must be visible, so a row added to the form has to be entered for each
    // function that hides it.
    std::vector<int> hidden;
    const char* fundLabel;
    const char* limitLabel;
    const char* amountLabel;
    const char* modeLabel;
  };
  // Labels are checked on hidden rows as well: 1704 hides the amount, yet its label must still
  // read as the subscription's.
  const Case cases[] = {
      {1701, "2.认购", {Row::kRowTarget, Row::kRowBookDate, Row::kRowRedeemable, Row::kRowMode}, "基金代码:",
       "可赎份额:", "认购金额:", "巨额赎回:"},
      {1702, "3.申购", {Row::kRowTarget, Row::kRowBookDate, Row::kRowRedeemable, Row::kRowMode}, "基金代码:",
       "可赎份额:", "申购金额:", "巨额赎回:"},
      {1703, "4.赎回", {Row::kRowTarget, Row::kRowBookDate, Row::kRowAvailable, Row::kRowMode}, "基金代码:",
       "可赎份额:", "赎回份额:", "巨额赎回:"},
      {1704, "5.分红方式",
       {Row::kRowTarget, Row::kRowBookDate, Row::kRowAvailable, Row::kRowRedeemable, Row::kRowAmount},
       "基金代码:", "可赎份额:", "认购金额:", "分红方式:"},
      {1705, "6.基金转换", {Row::kRowNetValue, Row::kRowBookDate, Row::kRowAvailable}, "转出代码", "最大可转",
       "转换份额:", "巨额赎回:"},
      {171100, "1.预约认购", {Row::kRowTarget, Row::kRowRedeemable, Row::kRowMode}, "基金代码:", "可赎份额:",
       "认购金额:", "巨额赎回:"},
      {171101, "2.预约申购", {Row::kRowTarget, Row::kRowRedeemable, Row::kRowMode}, "基金代码:", "可赎份额:",
       "申购金额:", "巨额赎回:"},
      {171102, "3.预约赎回", {Row::kRowTarget, Row::kRowAvailable, Row::kRowMode}, "基金代码:", "可赎份额:",
       "赎回份额:", "巨额赎回:"},
  };
  for (const Case& c : cases) {
    CZylWnd_OpenFundBS& wnd = ShowForm(c.function);
    EXPECT_EQ(wnd.Title()->text, c.title) << c.function;
    // Value and label are checked separately, since a row hidden by half would leave a label
    // without its entry.
    for (int row = 0; row < Row::kRowCount; ++row) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), row) != c.hidden.end();
      EXPECT_EQ(wnd.Value(row)->visible, !hidden) << c.function << " row " << row;
      EXPECT_EQ(wnd.Label(row)->visible, !hidden) << c.function << " row " << row;
    }
    EXPECT_EQ(wnd.Label(Row::kRowFund)->text, c.fundLabel) << c.function;
    EXPECT_EQ(wnd.Label(Row::kRowRedeemable)->text, c.limitLabel) << c.function;
    EXPECT_EQ(wnd.Label(Row::kRowAmount)->text, c.amountLabel) << c.function;
    EXPECT_EQ(wnd.Label(Row::kRowMode)->text, c.modeLabel) << c.function;
    EXPECT_EQ(wnd.Label(Row::kRowAccount)->text, "资金账号:") << c.function;
  }
}

TEST_F(FundWndTest, ARepeatedFundAccountIsOfferedOnce) {
  CZylWnd_TreeGroup& session = road_->Session();
  ASSERT_GE(session.m_nHolderCount, 1);
  // Writes into the slot behind the last holder and raises the count afterwards. The changed
  // szHolder makes it another holder with the same fund account, which is the case the row has to
  // merge.
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the same fund account again
  win::CopyToField(session.m_pHolders[session.m_nHolderCount].szHolder, "B999999999");
  ++session.m_nHolderCount;
  // The expected entries keep the order in which the accounts first appear in the session.
  std::vector<std::string> distinct;
  for (int i = 0; i < session.m_nHolderCount; ++i) {
    const std::string account = win::FieldText(session.m_pHolders[i].szFundAccount);
    if (std::find(distinct.begin(), distinct.end(), account) == distinct.end())
      distinct.push_back(account);
  }
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  EXPECT_EQ(wnd.Value(Row::kRowAccount)->Entries(), distinct);
}

TEST_F(FundWndTest, TheAmountTakesStepKeysAndIgnoresLetters) {
  struct Case {
    const char* name;
    double before;
    UINT message;
    WPARAM key;
    double after;
    BOOL swallowed;
  };
  // The steps arrive as WM_CHAR and letters are stopped at WM_KEYDOWN. Taking 100 from 50 would
  // give -50, so the result is held at 0.
  const Case cases[] = {
      {"'+' adds 100", 250, WM_CHAR, '+', 350, TRUE},
      {"'=' adds 100", 250, WM_CHAR, '=', 350, TRUE},
      {"'-' takes 100", 250, WM_CHAR, '-', 150, TRUE},
      {"'_' stops at 0", 50, WM_CHAR, '_', 0, TRUE},
      {"a letter's key is ignored", 250, WM_KEYDOWN, 'A', 250, TRUE},
      {"a digit's key passes on", 250, WM_KEYDOWN, '5', 250, FALSE},
      {"a point passes on", 250, WM_CHAR, '.', 250, FALSE},
  };
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  for (const Case& c : cases) {
    wnd.Form().SetFocusItem(wnd.Value(Row::kRowAmount), 0);
    wnd.m_dAmount = c.before;
    // Puts the starting amount into the entry, so that each step counts from this case's number
    // and not from the result of the case before.
    wnd.Form().UpdateData(FALSE);
    EXPECT_EQ(Press(wnd, c.message, c.key), c.swallowed) << c.name;
    EXPECT_DOUBLE_EQ(wnd.m_dAmount, c.after) << c.name;
  }
}

TEST_F(FundWndTest, ALostOrFailedFundInformationAnswerLetsTheFormAskAgain) {
  struct Case {
    const char* name;
    tradesvc::ScriptedAnswer fate;
  };
  const Case cases[] = {
      {"refused", {tradesvc::ScriptedFate::Refused, "501", "无基金信息"}},
      {"never answered", {tradesvc::ScriptedFate::Unanswered, "", ""}},
  };
  for (const Case& c : cases) {
    // The script stays in force for later queries until it is replaced, so the second query of a
    // case meets the same fate as its first.
    road_->Server().Script(kFundInfoQuery, c.fate);
    const int before = CallsOf(kFundInfoQuery);
    road_->ForgetHeard();
    // An unanswered query would keep the form pending until the wait gave up, so only the refused
    // case waits here.
    CZylWnd_OpenFundBS& wnd = ShowForm(1702, c.fate.fate == tradesvc::ScriptedFate::Refused);
    ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == before + 1; })) << c.name;
    if (c.fate.fate == tradesvc::ScriptedFate::Unanswered) {
      EXPECT_TRUE(wnd.IsFundInfoPending()) << c.name;
      // What showing the form has announced is handled and forgotten first, so the count below
      // holds the time-out's report alone.
      road_->HandleReady();
      road_->ForgetHeard();
      // One second past the limit, in milliseconds. The test's clock is moved by hand, so no real
      // time passes.
      clock_->Advance((kTimeOutSeconds + 1) * 1000);
      wnd.CheckTimeOuts();
      // The second check finds the query already given up and must not report it again.
      wnd.CheckTimeOuts();
      road_->HandleReady();
      EXPECT_EQ(road_->ProcessorCodes(kestro::kProcessorStatusChanged).size(), 1u) << c.name << ": reported once";
      EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...") << c.name;
    }
    EXPECT_FALSE(wnd.IsFundInfoPending()) << c.name;
    // With nothing pending and nothing cached the reset has to send a second query. A form that
    // still believed itself pending would stay silent here.
    wnd.ResetFromSession();
    EXPECT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == before + 2; })) << c.name;
    if (c.fate.fate == tradesvc::ScriptedFate::Refused) {
      // Waits for the second refusal, so that the next case starts with no query out and, as
      // nothing was cached, asks again.
      EXPECT_TRUE(road_->PumpUntil([&] { return !wnd.IsFundInfoPending(); })) << c.name << ": nothing cached";
    }
  }
}

TEST_F(FundWndTest, ACachedAnswerFillsAtOnceAndAnAccountWithoutOneAsksOnce) {
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  // Kept by name because the position may change once another account joins the list.
  const std::string cached = wnd.Value(Row::kRowAccount)->Entries().at(wnd.m_nAccountIndex);
  const int asked = CallsOf(kFundInfoQuery);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(wnd.Companies().size(), 3u);
  wnd.ResetFromSession();
  EXPECT_EQ(CallsOf(kFundInfoQuery), asked) << "cached: nothing sent";
  EXPECT_EQ(wnd.Companies().size(), 3u) << "cached: filled at once";

  CZylWnd_TreeGroup& session = road_->Session();
  // The copied holder differs in its fund account alone. The cache has no answer for that account,
  // so choosing it has to send a query.
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];
  win::CopyToField(session.m_pHolders[session.m_nHolderCount].szFundAccount, "F99999");
  ++session.m_nHolderCount;
  wnd.ResetFromSession();
  ChooseAccount(wnd, "F99999");
  // The companies of the account before must not stay on offer, or an order could pair them with
  // the new account.
  EXPECT_EQ(wnd.Value(Row::kRowCompany)->text, "") << "emptied until the answer";
  EXPECT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == asked + 1; }));
  EXPECT_TRUE(road_->PumpUntil([&] { return !wnd.IsFundInfoPending(); }));
  ChooseAccount(wnd, cached);
  // Checked without pumping: going back to the first account fills the rows from the cache within
  // the message itself.
  EXPECT_EQ(wnd.Companies().size(), 3u);
  // Lets a query sent by mistake show itself before the calls are counted.
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kFundInfoQuery), asked + 1) << "exactly one query for the new account";
}

TEST_F(FundWndTest, ACompanyChangeRefillsTheFundAndTargetRowsAndAsksAQuote) {
  CZylWnd_OpenFundBS& wnd = ShowForm(1705);
  // The quote for the form's first choice is finished before the calls are counted, so that the
  // extra one below belongs to the company change.
  ASSERT_TRUE(road_->AwaitAnswer(kFundQuote));
  road_->HandleReady();
  EXPECT_EQ(wnd.Value(Row::kRowCompany)->Entries(),
            (std::vector<std::string>{"8001 江海基金", "8002 平海基金", "8003 浦江基金"}));
  EXPECT_EQ(wnd.Value(Row::kRowFund)->Entries(),
            (std::vector<std::string>{"050001 江海成长 正常交易", "050002 江海债券 正常交易", "050003 江海新锐 发行期"}));
  const int quotes = CallsOf(kFundQuote);
  wnd.Form().SetFocusItem(wnd.Value(Row::kRowCompany), 0);
  wnd.m_nCompanyIndex = 1;
  // Index 2 is valid for the first company with its three funds, but the second has two, at 0 and
  // 1.
  wnd.m_nFundIndex = 2;  // beyond the new company's funds: back to 0
  wnd.Form().UpdateData(FALSE);
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
  const std::vector<std::string> funds{"160101 平海股票 正常交易", "160102 平海货币 正常交易"};
  EXPECT_EQ(wnd.Value(Row::kRowFund)->Entries(), funds);
  EXPECT_EQ(wnd.Value(Row::kRowTarget)->Entries(), funds) << "a conversion stays within the company";
  EXPECT_EQ(wnd.m_nFundIndex, 0);
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundQuote) == quotes + 1; }));
  tagReq_Fun1082 quote{};
  // The last call the server heard is the quote just counted. Its record must name the first fund
  // and the account of the new company, not those chosen before.
  std::memcpy(&quote, road_->Server().Calls().back().record.data(), sizeof quote);
  EXPECT_EQ(win::FieldText(quote.szFund), "160101");
  EXPECT_EQ(win::FieldText(quote.szTaAccount), "TA0020086");
}

TEST_F(FundWndTest, OrdersAreCheckedAskedAboutAndConfirmedBeforeTheyGo) {
  // A case gives the answers to the expected boxes in order and how each box's text must begin.
  // The list also fixes the order of the checks: amount first, then the risk question, then the
  // confirmation.
  struct Case {
    const char* name;
    int function;
    int company;
    const char* amount;  // typed into the amount entry
    bool showAnswerBox;
    std::vector<int> answers;  // of the boxes, in order
    std::vector<std::string> boxStarts;
    bool sent;
  };
  const std::string confirm = "请确信您的委托";
  // A confirmed order raises two boxes, the question and then the notice with the contract number.
  // With the answer box off neither appears and the order goes at once.
  const Case cases[] = {
      {"an amount of 0", 1702, 0, "0", true, {IDOK}, {"金额/份额不可为0"}, false},
      {"an amount with three decimals", 1702, 0, "12.345", true, {IDOK}, {"金额/份额或预约日期输入有误"}, false},
      {"the dividend mode needs no amount", 1704, 0, "0", true, {IDNO}, {confirm}, false},
      {"the risk does not match: No", 1702, 1, "1000", true, {IDNO}, {"您的风险承受能力与基金品种风险等级不匹配"}, false},
      {"the risk does not match: Yes", 1702, 1, "1000", true, {IDYES, IDNO}, {"您的风险", confirm}, false},
      {"confirmed", 1702, 0, "1000", true, {IDYES, IDOK}, {confirm, "委托请求已发，合同号:"}, true},
      {"without the answer box", 1702, 0, "1000", false, {}, {}, true},
  };
  for (const Case& c : cases) {
    resource_.m_bShowAnswerBox = c.showAnswerBox ? 1 : 0;
    CZylWnd_OpenFundBS& wnd = ShowForm(c.function);
    wnd.Form().SetFocusItem(wnd.Value(Row::kRowCompany), 0);
    wnd.m_nCompanyIndex = c.company;
    wnd.Form().UpdateData(FALSE);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
    const char risk = c.company == 1 ? '1' : '2';  // 平海股票 lies above the customer's risk tolerance
    // HasQuote alone could be satisfied by the quote of the company before, so the wait also looks
    // for the risk byte that this case's company must have.
    ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote() && wnd.RiskMatch() == risk; }))
        << c.name << ": the quote read";
    // The dividend function hides the amount row, so nothing is typed for it and its "0" is not
    // used.
    if (wnd.Value(Row::kRowAmount)->visible) TypeAmount(wnd, c.amount);
    win::UiDriver::Instance().Reset();
    for (const int answer : c.answers) win::UiDriver::Instance().ExpectMessageBox(answer);
    // Both kinds of order are counted, because the dividend function sends kFundDividendMode
    // instead of kFundBuy.
    const int orders = CallsOf(kFundBuy) + CallsOf(kFundDividendMode);
    wnd.PlaceOrder();
    if (c.sent) {
      ASSERT_TRUE(road_->AwaitAnswer(kFundBuy)) << c.name;
      road_->HandleReady();
    }
    EXPECT_EQ(CallsOf(kFundBuy) + CallsOf(kFundDividendMode), orders + (c.sent ? 1 : 0)) << c.name;
    const std::vector<std::string> boxes = MessageBoxTexts();
    // Stops the test on a wrong number of boxes, since the loop below uses the same index into
    // boxStarts.
    ASSERT_EQ(boxes.size(), c.boxStarts.size()) << c.name;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i].rfind(c.boxStarts[i], 0), 0u) << c.name << ": " << boxes[i];
    if (c.sent) {
      // The status line carries the notice whether or not the answer box was shown.
      EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText).rfind("委托请求已发，合同号:", 0), 0u) << c.name;
    }
  }
}

// The chosen fund changed to one whose quote has not come (held) or came refused: the order asks as for a
// tolerance never evaluated, the money and shares of the fund before no longer shown.
TEST_F(FundWndTest, AnOrderWithoutTheChosenFundsQuoteAsksAboutTheRiskFirst) {
  const struct {
    const char* name;
    tradesvc::ScriptedAnswer quote;
  } cases[] = {
      {"the quote not come yet", {tradesvc::ScriptedFate::Held, "", ""}},
      {"the quote refused", {tradesvc::ScriptedFate::Refused, "201", "行情查询失败"}},
  };
  // With the confirmation off, the risk question is the one box that can appear, so the comparison
  // below can demand exactly that text.
  resource_.m_bShowAnswerBox = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZylWnd_OpenFundBS& wnd = ShowForm(1702);
    // The first fund's quote has to be in place, since the test is about the form dropping it when
    // the choice changes.
    ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote(); })) << "the first company's fund, no risk";
    road_->Server().Script(kFundQuote, c.quote);
    wnd.Form().SetFocusItem(wnd.Value(Row::kRowCompany), 0);
    wnd.m_nCompanyIndex = 1;  // 平海股票 lies above the customer's risk tolerance
    wnd.Form().UpdateData(FALSE);
    road_->ForgetHeard();
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
    // A refusal is an answer and can be awaited, while a held quote does not come until it is
    // released.
    if (c.quote.fate == tradesvc::ScriptedFate::Refused) {
      ASSERT_TRUE(road_->AwaitAnswer(kFundQuote));
    }
    road_->HandleReady();
    // The first fund's money must be gone from the row, or it would be read as belonging to the
    // fund now chosen.
    EXPECT_EQ(wnd.Value(Row::kRowAvailable)->text, "");
    TypeAmount(wnd, "1000");
    win::UiDriver::Instance().Reset();
    win::UiDriver::Instance().ExpectMessageBox(IDNO);
    const int orders = CallsOf(kFundBuy);
    wnd.PlaceOrder();
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{"您的风险承受能力未做评估，是否继续委托？"});
    EXPECT_EQ(CallsOf(kFundBuy), orders);
    // Normal answers are restored before the held one is released, so the next case starts with a
    // quote that arrives.
    road_->Server().Script(kFundQuote, {});
    road_->Server().ReleaseHeld();
  }
}

TEST_F(FundWndTest, TheQuoteOfAFundNoLongerChosenIsNotTaken) {
  road_->Server().Script(kFundQuote, {tradesvc::ScriptedFate::Held, "", ""});
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);  // 江海成长's quote held: no risk question for it
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundQuote) == 1; }));
  // Lifts the script for later quotes while the first stays held, so the two answers come in
  // reverse order.
  road_->Server().Script(kFundQuote, {});
  wnd.Form().SetFocusItem(wnd.Value(Row::kRowCompany), 0);
  wnd.m_nCompanyIndex = 1;  // 平海股票 lies above the customer's risk tolerance
  wnd.Form().UpdateData(FALSE);
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kZylCtrlGroupChoiceId, CBN_SELCHANGE), 0);
  ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote(); }));
  ASSERT_EQ(wnd.RiskMatch(), '1');
  // The second fund's answer has already been heard. Without forgetting it, the wait below could
  // end before the late one arrives.
  road_->ForgetHeard();
  road_->Server().ReleaseHeld();  // the first fund's answer, late
  ASSERT_TRUE(road_->AwaitAnswer(kFundQuote));
  road_->HandleReady();
  EXPECT_EQ(wnd.RiskMatch(), '1') << "still the chosen fund's";
}

// The form reset while its fund information query is out and the answer has come but not yet been announced:
// the answer is read once announced, and the chosen fund's quote asked once.
TEST_F(FundWndTest, FundInformationComeButNotAnnouncedWaitsForItsAnnouncement) {
  CZylWnd_OpenFundBS& wnd = ShowForm(1702, false);
  ASSERT_TRUE(wnd.IsFundInfoPending());
  const std::unique_ptr<kestro::HolderHandOver> accounts = kestro::fund::FundAccounts(road_->Session());
  // Waits without pumping messages: the answer reaches the cache, but the form has not been told.
  // PumpUntil would deliver the announcement and lose the moment under test.
  ASSERT_TRUE(zyltest::WaitUntil(
      [&] { return kestro::fund::CachedCompanyCount(road_->View(), *accounts->At(0), 0) > 0; }));
  wnd.OnZylProcessor(CZylWnd_OpenFundBS::kResetId, 0);
  ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote(); }));
  // Filling the rows at the reset and once more at the announcement would have asked for two
  // quotes.
  EXPECT_EQ(CallsOf(kFundQuote), 1);
}

TEST_F(FundWndTest, ASecondOrderWaitsForTheFirstsAnswer) {
  resource_.m_bShowAnswerBox = 0;
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote(); }));
  // Holding the answer keeps the first order open while the second is tried.
  road_->Server().Script(kFundBuy, {tradesvc::ScriptedFate::Held, "", ""});
  TypeAmount(wnd, "500");
  wnd.PlaceOrder();
  wnd.PlaceOrder();  // Enter twice
  EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText), "上一笔委托尚未应答,请稍候...");
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundBuy) == 1; }));
  // Set before the release, so that the order placed at the end gets its answer without being
  // held.
  road_->Server().Script(kFundBuy, {});
  road_->Server().ReleaseHeld();
  ASSERT_TRUE(road_->AwaitAnswer(kFundBuy));
  road_->HandleReady();
  // The refused second order was dropped, not queued: the first one's answer does not send it.
  EXPECT_EQ(CallsOf(kFundBuy), 1);
  // Typed again because an accepted order clears the amount.
  TypeAmount(wnd, "500");
  wnd.PlaceOrder();
  ASSERT_TRUE(road_->AwaitAnswer(kFundBuy));
  EXPECT_EQ(CallsOf(kFundBuy), 2) << "answered: the next goes";
}

TEST(FundFormTest, RiskBytesAskTheirQuestions) {
  EXPECT_STREQ(kestro::fund::RiskQuestion('1'), "您的风险承受能力与基金品种风险等级不匹配，是否继续委托？");
  EXPECT_STREQ(kestro::fund::RiskQuestion('3'), "您的风险承受能力未做评估，是否继续委托？");
  EXPECT_EQ(kestro::fund::RiskQuestion('2'), nullptr);
  // A zero byte brings no question of its own. An order without a quote nevertheless asks, with
  // the text of '3', as the test of the missing quote shows.
  EXPECT_EQ(kestro::fund::RiskQuestion('\0'), nullptr);
}

TEST_F(FundWndTest, AnAcceptedOrderClearsTheAmountAndMarksTheFundQueriesStale) {
  CZylWnd_TreeGroup& session = road_->Session();
  const int cached[] = {kFundCancellableQuery, kFundOrdersQuery, kFundFillHistory};  // no entry for 1083
  for (const int code : cached) {
    // Each query gets an entry whose answer counts as valid, so that the accepted order has
    // something to mark stale.
    tagTradeReqItem item{};
    item.nRequestCode = code;
    item.bAnswerValid = 1;
    session.SetRequestItem(item);
  }
  resource_.m_bShowAnswerBox = 0;
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  ASSERT_TRUE(road_->PumpUntil([&] { return wnd.HasQuote(); }));
  TypeAmount(wnd, "1000");
  wnd.PlaceOrder();
  ASSERT_TRUE(road_->AwaitAnswer(kFundBuy));
  road_->HandleReady();
  EXPECT_EQ(wnd.m_dAmount, 0);
  for (const int code : cached) {
    tagTradeReqItem item{};
    // The fresh item already holds 0 in bAnswerValid, so the next check means something only
    // because this one requires the entry to be found.
    ASSERT_TRUE(session.GetRequestItem(0, code, &item)) << code;
    EXPECT_EQ(item.bAnswerValid, 0) << code;
  }
  // With null for the item the call tells just whether an entry exists. Marking stale must not
  // create one.
  EXPECT_FALSE(session.GetRequestItem(0, kFundSharesQuery, nullptr)) << "a query without an entry gets none";
  tagReq_Fun1070 order{};
  // The order is still the last call heard, because marking the queries stale does not send them
  // again.
  std::memcpy(&order, road_->Server().Calls().back().record.data(), sizeof order);
  // Kind 2 is the purchase, the number that function 1702 also writes in the record tests.
  EXPECT_EQ(int{order.nKind}, 2);
  EXPECT_EQ(double{order.dAmount}, 1000.0);
  EXPECT_EQ(win::FieldText(order.head.szFund), "050001");
}

TEST_F(FundWndTest, AnUnansweredOrderIsReportedOnce) {
  road_->Server().Script(kFundBuy, {tradesvc::ScriptedFate::Unanswered, "", ""});
  resource_.m_bShowAnswerBox = 0;
  CZylWnd_OpenFundBS& wnd = ShowForm(1702);
  // A quote still open would run out at the same clock step and could add a report of its own to
  // the count.
  ASSERT_TRUE(road_->AwaitAnswer(kFundQuote)) << "no query left to time out";
  TypeAmount(wnd, "500");
  wnd.PlaceOrder();
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundBuy) == 1; }));
  road_->HandleReady();
  road_->ForgetHeard();
  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  wnd.CheckTimeOuts();
  wnd.CheckTimeOuts();
  road_->HandleReady();
  EXPECT_EQ(road_->ProcessorCodes(kestro::kProcessorStatusChanged).size(), 1u);
  EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...");
  // An order without an answer may not have been accepted, so the entry is kept, unlike after an
  // accepted one.
  EXPECT_EQ(wnd.m_dAmount, 500) << "the amount stays for another try";
}

class FundListTest : public FundWndTest {
 protected:
  // The list belongs to its host window, so the reference holds until the dock mode changes and
  // the list goes.
  CZylList_OpenFundInfo& ShowList() {
    road_->Session().m_nFunctionCode = 1712;
    auto* host = Docked<CZylList_OpenFundInfoHost>(kWndTypeFundList);
    EXPECT_NE(host, nullptr);
    EXPECT_TRUE(road_->AwaitAnswer(kFundInfoQuery));
    road_->HandleReady();
    return *host->GetFundList();
  }
  // The display column titled title, or -1.
  static int ColumnTitled(CZylList_OpenFundInfo& list, const char* title) {
    // The search goes by display position and maps each to its heading, so the result is out of
    // date once a column has been moved.
    for (int col = 0; col < list.GetDisplayColumnCount(); ++col)
      if (win::FieldText(list.GetHeadDef(list.GetDisplayColumnHead(col))->szTitle) == title) return col;
    return -1;
  }
};

TEST_F(FundListTest, CodeColumnsShowTheirTextsAndOtherBytesRaw) {
  struct Case {
    const char* column;
    char code;
    const char* text;
  };
  // A byte without a text of its own is shown as it stands: currency '7' gives "7" and dividend
  // 'x' gives "x".
  const Case cases[] = {
      {"币种", '0', "人民币"},          {"币种", '1', "港币"},           {"币种", '7', "7"},
      {"收费方式", '0', "前端收费"},    {"收费方式", '1', "后端收费"},   {"收费方式", '2', "C类收费"},
      {"收费方式", '3', "3"},           {"分红方式", '0', "红利转投"},   {"分红方式", '1', "现金分红"},
      {"分红方式", '2', "开户时设置"},  {"分红方式", 'x', "x"},          {"认购申购方式", '0', "金额认购"},
      {"认购申购方式", '1', "份额认购"}, {"认购申购方式", '2', "2"},
  };
  CZylList_OpenFundInfo& list = ShowList();
  for (const Case& c : cases) {
    tagOpenFundRow row{};
    row.fund.cCurrency = row.fund.cCharge = row.fund.cDividend = row.fund.cSubscribeMode = c.code;
    // Prices are held in ten-thousandths and shown rounded to three decimals: 12346 is 1.2346 and
    // appears as 1.235, 10000 as 1.000.
    row.fund.nNetValue = 12346;
    row.fund.nIssuePrice = 10000;
    list.SetListData(&row, 1);
    const int col = ColumnTitled(list, c.column);
    ASSERT_GE(col, 0) << c.column;
    EXPECT_EQ(list.GetCellText(col, 0), c.text) << c.column << " " << c.code;
    EXPECT_EQ(list.GetCellText(ColumnTitled(list, "净值"), 0), "1.235");
    EXPECT_EQ(list.GetCellText(ColumnTitled(list, "发行价格"), 0), "1.000");
  }
}

TEST_F(FundListTest, RowsJoinTheAnswerAndTheCountFollowsThem) {
  // Opens the list without ShowList, which waits for the answer, because the count of 0 has to be
  // seen before the answer comes.
  road_->Session().m_nFunctionCode = 1712;
  auto* host = Docked<CZylList_OpenFundInfoHost>(kWndTypeFundList);
  ASSERT_NE(host, nullptr);
  CZylList_OpenFundInfo& list = *host->GetFundList();
  EXPECT_EQ(list.CountText(), "共0条");
  ASSERT_TRUE(road_->AwaitAnswer(kFundInfoQuery));
  road_->HandleReady();
  EXPECT_EQ(list.CountText(), "共6条");
  ASSERT_EQ(list.GetItemCount(), 6);
  struct Case {
    const char* fund;
    const char* company;
    const char* taAccount;
  };
  // The last case has a company whose account is empty: the join still fills in the company's name
  // and leaves the account blank.
  const Case cases[] = {
      {"050001", "江海基金", "TA0010086"},
      {"050002", "江海基金", "TA0010086"},
      {"160101", "平海基金", "TA0020086"},
      {"519001", "浦江基金", ""},  // no fund account at this company yet
  };
  const int fundCol = ColumnTitled(list, "基金代码");
  for (const Case& c : cases) {
    int line = 0;
    while (line < list.GetLineCount() && list.GetCellText(fundCol, line) != c.fund) ++line;
    // Running off the end means the fund was not found, and the cells below must not be read at
    // that line.
    ASSERT_LT(line, list.GetLineCount()) << c.fund;
    EXPECT_EQ(list.GetCellText(ColumnTitled(list, "公司名称"), line), c.company) << c.fund;
    EXPECT_EQ(list.GetCellText(ColumnTitled(list, "基金账号"), line), c.taAccount) << c.fund;
  }
}

TEST_F(FundListTest, RefreshAlwaysAsksAndF5OnlyWithoutACachedAnswer) {
  CZylList_OpenFundInfo& list = ShowList();
  const int asked = CallsOf(kFundInfoQuery);
  auto* host = dynamic_cast<CZylList_OpenFundInfoHost*>(list.GetParent());
  ASSERT_NE(host, nullptr);
  // The host takes F5 as this command number and returns 1 even when the cached answer makes a
  // query unnecessary.
  EXPECT_EQ(host->OnZylProcessor(32773, 0), 1);
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kFundInfoQuery), asked) << "F5 with the answer cached";
  list.SendMessage(kZylCtrlGroupCommand, CZylList_OpenFundInfo::kRefreshId, 0);
  EXPECT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == asked + 1; })) << "the refresh button";
  ASSERT_TRUE(road_->AwaitAnswer(kFundInfoQuery));
  road_->HandleReady();
  // Still six rows, not twelve: the new answer replaces the rows of the old one.
  EXPECT_EQ(list.CountText(), "共6条");
}

TEST_F(FundListTest, MovedAndWidenedColumnsComeBackWithTheList) {
  ASSERT_TRUE(zylfc::SetUserFolders("route", "u1"));
  // The folder has to exist before the list closes, since the columns are saved there.
  std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  CZylList_OpenFundInfo& first = ShowList();
  const int name = ColumnTitled(first, "基金名称");
  // The column must not already be first, or moving it to position 0 would prove nothing.
  ASSERT_GT(name, 0);
  // The width is set before the move, while name is still the column's position.
  first.OnSetListHeadColumeWidth(name, 222);
  first.OnAdjustHeadOrder(name, 0);
  ASSERT_TRUE(road_->View().SetZylWndDockMode(61));  // the list goes, its columns saved
  // The first list is gone by now, so first must no longer be used and the columns are read from
  // the new list.
  CZylList_OpenFundInfo& again = ShowList();
  EXPECT_EQ(ColumnTitled(again, "基金名称"), 0);
  EXPECT_EQ(again.GetHeadDef(again.GetDisplayColumnHead(0))->nWidth, 222);
  // The full count shows that the saved order has neither lost a column nor listed one twice.
  EXPECT_EQ(again.GetDisplayColumnCount(), CZylList_OpenFundInfo::kColumnCount);
}

}  // namespace
