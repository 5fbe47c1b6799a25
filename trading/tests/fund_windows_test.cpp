// The fund trading form and the fund list against the trading server: the form's rows by function, the fund
// information cache, company and fund choices with their quotes, the amount's keys and checks, the risk
// question, the confirmation, the order and what it leaves stale, time-outs; the list's rows, code texts,
// refresh and count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "support/TradingRoad.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylList_OpenFundInfo.h"
#include "windows/ZylWnd_OpenFundBS.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using namespace tradectrl;
using kestro::fund::Row;
using kestrotest::TradingRoad;

constexpr int kWndTypeFundForm = 64;
constexpr int kWndTypeFundList = 66;
constexpr int kTimeOutSeconds = 20;

class FundWndTest : public zyltest::ClientHomeRootTest {
 protected:
  FundWndTest() : ClientHomeRootTest("kestro-fund-windows") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    win::UiDriver::Instance().Reset();
    resource_.m_nTimeOut = kTimeOutSeconds;
    g_pKestroResource = &resource_;
    road_ = std::make_unique<TradingRoad>(KESTRO_HOST_FIXTURES);
    ASSERT_TRUE(road_->IsReady());
    ASSERT_GT(road_->LogIn(), 0);
  }
  void TearDown() override {
    road_.reset();
    g_pKestroResource = nullptr;
    win::UiDriver::Instance().Reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  template <class Wnd>
  Wnd* Docked(int wndType) {
    EXPECT_TRUE(road_->View().SetZylWndDockMode(wndType));
    POSITION pos = road_->View().GetFirstZylMiniDockPosition();
    return pos ? dynamic_cast<Wnd*>(road_->View().GetNextZylMiniDock(pos)->pWnd) : nullptr;
  }
  // The form of the function, shown; its fund information answered when awaitAnswer.
  CZylWnd_OpenFundBS& ShowForm(int function, bool awaitAnswer = true) {
    road_->Session().m_nFunctionCode = function;
    auto* wnd = Docked<CZylWnd_OpenFundBS>(kWndTypeFundForm);
    EXPECT_NE(wnd, nullptr);
    if (awaitAnswer) {
      EXPECT_TRUE(road_->AwaitAnswer(kFundInfoQuery));
      road_->HandleReady();
    }
    return *wnd;
  }
  int CallsOf(int requestCode) const {
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const tradesvc::TradeCall& call) {
      return call.requestCode == requestCode;
    }));
  }
  std::vector<std::string> MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(record.text);
    return texts;
  }
  static BOOL Press(CWnd& wnd, UINT message, WPARAM key) {
    MSG msg{};
    msg.hwnd = wnd.GetSafeHwnd();
    msg.message = message;
    msg.wParam = key;
    return wnd.PreTranslateMessage(&msg);
  }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  std::unique_ptr<TradingRoad> road_;
};

TEST_F(FundWndTest, EachFunctionShowsItsRowsAndLabels) {
  struct Case {
    int function;
    const char* title;
    std::vector<int> hidden;
    const char* fundLabel;
    const char* limitLabel;
    const char* amountLabel;
    const char* modeLabel;
  };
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
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the same fund account again
  win::CopyToField(session.m_pHolders[session.m_nHolderCount].szHolder, "B999999999");
  ++session.m_nHolderCount;
  std::vector<std::string> distinct;
  for (int i = 0; i < session.m_nHolderCount; ++i) {
    const std::string account = win::FieldText(session.m_pHolders[i].szFundAccount);
    if (session.m_pHolders[i].cAccountKind != '2' && std::find(distinct.begin(), distinct.end(), account) == distinct.end())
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
    road_->Server().Script(kFundInfoQuery, c.fate);
    const int before = CallsOf(kFundInfoQuery);
    road_->ForgetHeard();
    CZylWnd_OpenFundBS& wnd = ShowForm(1702, c.fate.fate == tradesvc::ScriptedFate::Refused);
    ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == before + 1; })) << c.name;
    if (c.fate.fate == tradesvc::ScriptedFate::Unanswered) {
      EXPECT_TRUE(wnd.IsFundInfoPending()) << c.name;
      road_->HandleReady();
      road_->ForgetHeard();
      clock_->Advance((kTimeOutSeconds + 1) * 1000);
      wnd.CheckTimeOuts();
      wnd.CheckTimeOuts();
      road_->HandleReady();
      EXPECT_EQ(road_->ProcessorCodes(kestro::kProcessorStatusChanged).size(), 1u) << c.name << ": reported once";
      EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...") << c.name;
    }
    EXPECT_FALSE(wnd.IsFundInfoPending()) << c.name;
    road_->Server().Script(kFundInfoQuery, {});
    wnd.ResetFromSession();
    EXPECT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundInfoQuery) == before + 2; })) << c.name;
    road_->AwaitAnswer(kFundInfoQuery);
  }
}

class FundListTest : public FundWndTest {
 protected:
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

}  // namespace
