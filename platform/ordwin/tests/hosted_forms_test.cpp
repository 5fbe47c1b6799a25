// The hosted forms of the trading library against the trading control's stand-in: what each request record
// carries, what is refused before sending, the answers shown, the component list and the calculator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ordwin/AccountForms.h"
#include "ordwin/BasketForms.h"
#include "ordwin/OrderForms.h"
#include "win/dialog_items.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace {

using zyltest::CTradeCtrlStandIn;
using zyltest::ScriptedAnswerSet;

constexpr int kConnectId = 7;
constexpr char kStoredPassword[] = "secret";

tagAns_Fun1020_Ext Account() {
  tagAns_Fun1020_Ext record{};
  record.nConnectID = kConnectId;
  record.cMarket = 11;
  win::CopyToField(record.szFundAccount, "F1");
  win::CopyToField(record.szPassword, kStoredPassword);
  win::CopyToField(record.szRoute, "R1");
  win::CopyToField(record.szHolder, "A123");
  return record;
}

template <class Record>
std::string Bytes(const std::vector<Record>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
}

template <class Record>
Record RecordOf(const zyltest::SentRequest& sent) {
  Record record{};
  EXPECT_EQ(sent.record.size(), sizeof record);
  std::memcpy(&record, sent.record.data(), std::min(sent.record.size(), sizeof record));
  return record;
}

tag_ETFMuster Component(const char* code, int quantity, double bid, double ask, char cashFlag = '1',
                        double cash = 0) {
  tag_ETFMuster component{};
  win::CopyToField(component.szCode, code);
  component.nQuantity = quantity;
  component.cCashFlag = cashFlag;
  component.dCashAmount = cash;
  component.dPrices[tradectrl::kMusterLast] = (bid + ask) / 2;
  component.dPrices[tradectrl::kMusterBid1] = bid;
  component.dPrices[tradectrl::kMusterAsk1] = ask;
  return component;
}

// A window that notes the processor codes it is sent.
class CNotedParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ordwin::kProcessorMessage) codes.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> codes;
};

class HostedFormsTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4591, CTradeCtrlStandIn::kResourceName, "",
                                                          RUNTIME_CLASS(CZylResource)));
    ASSERT_TRUE(zylfc::AttachResourceObject(CTradeCtrlStandIn::kResourceName, &control_));
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
  }
  void TearDown() override {
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    owner_.DestroyWindow();
    zylfc::UnregisterResource(CTradeCtrlStandIn::kResourceName);
  }
  template <class Form>
  void Make(Form& form, bool withAccount = true) {
    ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
    form.SetOwnerWnd(owner_.GetSafeHwnd());
    const tagAns_Fun1020_Ext account = Account();
    if (withAccount) form.OnSetStockHoldInfo(&account, 1);
  }
  static void Type(CWnd& form, UINT id, const char* text) { ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(id), text); }
  static std::string Text(CWnd& form, UINT id) {
    char text[64] = "";
    ::GetWindowText(::GetDlgItem(form.GetSafeHwnd(), static_cast<int>(id)), text, sizeof text);
    return text;
  }
  static void SetItem(CZylWnd_TradeForm& form, UINT id, const char* text) {
    form.GetCtrlGroup().FindItem(id)->text = text;
  }
  static LRESULT Answer(CWnd& form, int requestCode) {
    return form.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorAnswer),
                            MAKELPARAM(0, requestCode));
  }
  static std::string LastBox() {
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }

  CTradeCtrlStandIn control_;
  CNotedParent owner_;
};

// ---- Bank transfers and the bank balance -------------------------------------------------------------------

TEST_F(HostedFormsTest, BankRequestsCarryOnlyWhatWasTypedAndThePasswordEditsAreEmptiedOnceSent) {
  struct Case {
    const char* name;
    int mode;
    const char* bankPassword;
    const char* fundPassword;
    const char* amount;
    int requestCode;
    char direction;
    const char* bankField;
    const char* blockPassword;
    double sentAmount;
  };
  const Case cases[] = {
      {"bank to securities", 0, "9999", "", "500.00", tradectrl::kBankTransfer, '1', "9999", kStoredPassword, 500},
      {"securities to bank", 1, "", "7777", "200.5", tradectrl::kBankTransfer, '2', "", "7777", 200.5},
      {"bank balance", 2, "9999", "", "", tradectrl::kBankBalance, '0', "9999", kStoredPassword, 0},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    Make(form);
    form.CreateControl(c.mode);
    control_.sent.clear();
    Type(form, CZylWnd_BankZZ::kBankPasswordId, c.bankPassword);
    Type(form, CZylWnd_BankZZ::kFundPasswordId, c.fundPassword);
    SetItem(form, CZylWnd_BankZZ::kAmountId, c.amount);
    EXPECT_TRUE(form.SendBankRequest()) << c.name;
    ASSERT_EQ(control_.sent.size(), 1u) << c.name;
    EXPECT_EQ(control_.sent[0].block.nRequestCode, c.requestCode) << c.name;
    const auto request = RecordOf<tagReq_Fun1042>(control_.sent[0]);
    EXPECT_EQ(request.cDirection, c.direction) << c.name;
    EXPECT_EQ(win::FieldText(request.szBankPassword), c.bankField) << c.name;
    EXPECT_EQ(win::FieldText(request.account.szPassword), c.blockPassword) << c.name;
    EXPECT_EQ(static_cast<double>(request.dAmount), c.sentAmount) << c.name;
    for (const UINT id : {CZylWnd_BankZZ::kBankPasswordId, CZylWnd_BankZZ::kFundPasswordId}) {
      EXPECT_EQ(Text(form, id), "") << c.name;
      EXPECT_EQ(static_cast<CEdit*>(CWnd::FromHandle(::GetDlgItem(form.GetSafeHwnd(), static_cast<int>(id))))
                    ->GetPasswordChar(),
                '*')
          << c.name << ": drawn masked";
    }
    form.DestroyWindow();
  }
}

TEST_F(HostedFormsTest, BankEntriesThatMakeNoRequestAreRefusedAndNothingIsSent) {
  struct Case {
    const char* name;
    bool account;
    int mode;
    const char* amount;
    const char* password;
    const char* refusal;
  };
  const Case cases[] = {
      {"no bank password", true, 0, "1.00", "", "密码输入不能为空"},
      {"amount not a number", true, 0, "abc", "9999", "转账金额无效"},
      {"amount zero", true, 1, "0", "7777", "转账金额无效"},
      {"amount with three decimals", true, 1, "1.001", "7777", "转账金额无效"},
      {"no account", false, 2, "", "9999", "没有可用的股东账号"},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    Make(form, c.account);
    form.CreateControl(c.mode);
    Type(form, c.mode == 1 ? CZylWnd_BankZZ::kFundPasswordId : CZylWnd_BankZZ::kBankPasswordId, c.password);
    SetItem(form, CZylWnd_BankZZ::kAmountId, c.amount);
    EXPECT_FALSE(form.SendBankRequest()) << c.name;
    EXPECT_TRUE(control_.sent.empty()) << c.name;
    EXPECT_EQ(LastBox(), c.refusal) << c.name;
    EXPECT_EQ(Text(form, c.mode == 1 ? CZylWnd_BankZZ::kFundPasswordId : CZylWnd_BankZZ::kBankPasswordId), "")
        << c.name << ": a refused password is not kept either";
    form.DestroyWindow();
  }
}

TEST_F(HostedFormsTest, OnlyTheThreeModesChangeTheBankForm) {
  CZylWnd_BankZZ form;
  Make(form);
  form.CreateControl(CZylWnd_BankZZ::kBalance);
  form.CreateControl(3);
  form.CreateControl(-1);
  EXPECT_EQ(form.GetMode(), CZylWnd_BankZZ::kBalance);
  EXPECT_EQ(form.GetTitle(), "银行余额查询");
}

TEST_F(HostedFormsTest, AnAccountServiceAnswerShowsTheFormsTextOnlyForCode000) {
  struct Case {
    const char* name;
    int mode;
    const char* code;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"transfer placed", 0, "000", "", "转账成功，流水号: S1"},
      {"transfer refused", 0, "201", "银行密码错误", "银行密码错误"},
      {"code 00 is no success", 0, "00", "失败", "失败"},
      {"balance", 2, "000", "", "银行余额: 1234.50"},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    Make(form);
    form.CreateControl(c.mode);
    Type(form, CZylWnd_BankZZ::kBankPasswordId, "9999");
    SetItem(form, CZylWnd_BankZZ::kAmountId, "10");
    ASSERT_TRUE(form.SendBankRequest()) << c.name;
    tagAns_Fun1042 answer{};
    win::CopyToField(answer.szSerial, "S1");
    answer.dBalance = 1234.5;
    ScriptedAnswerSet set;
    set.code = c.code;
    set.message = c.message;
    set.recordSize = sizeof answer;
    set.records = Bytes(std::vector<tagAns_Fun1042>{answer});
    const int code = c.mode == 2 ? tradectrl::kBankBalance : tradectrl::kBankTransfer;
    control_.SetAnswer(kConnectId, code, 0, set);
    EXPECT_EQ(Answer(form, code), 1) << c.name;
    EXPECT_EQ(LastBox(), c.shown) << c.name;
    EXPECT_EQ(Answer(form, code), 0) << c.name << ": answered already";
    form.DestroyWindow();
  }
}

// ---- The password change -----------------------------------------------------------------------------------

TEST_F(HostedFormsTest, APasswordChangeCarriesOldAndNewInItsRecordAndNeverKeepsThem) {
  struct Case {
    const char* name;
    const char* old;
    const char* fresh;
    const char* repeated;
    const char* refusal;  // null: sent
  };
  const Case cases[] = {
      {"sent", "111111", "222222", "222222", nullptr},
      {"repetition differs", "111111", "222222", "222223", "你输入的新密码和确认密码不一样"},
      {"old one empty", "", "222222", "222222", "密码输入不能为空"},
      {"new one empty", "111111", "", "", "密码输入不能为空"},
  };
  for (const Case& c : cases) {
    CZylWnd_ChangePassword form;
    Make(form);
    control_.sent.clear();
    Type(form, CZylWnd_ChangePassword::kOldPasswordId, c.old);
    Type(form, CZylWnd_ChangePassword::kNewPasswordId, c.fresh);
    Type(form, CZylWnd_ChangePassword::kRepeatPasswordId, c.repeated);
    EXPECT_EQ(form.SendPasswordChange(), c.refusal == nullptr) << c.name;
    for (const UINT id : {CZylWnd_ChangePassword::kOldPasswordId, CZylWnd_ChangePassword::kNewPasswordId,
                          CZylWnd_ChangePassword::kRepeatPasswordId})
      EXPECT_EQ(Text(form, id), "") << c.name;
    if (c.refusal) {
      EXPECT_TRUE(control_.sent.empty()) << c.name;
      EXPECT_EQ(LastBox(), c.refusal) << c.name;
    } else {
      ASSERT_EQ(control_.sent.size(), 1u);
      EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kPasswordChange);
      const auto request = RecordOf<tagReq_Fun1003>(control_.sent[0]);
      EXPECT_EQ(win::FieldText(request.account.szPassword), c.old);
      EXPECT_EQ(win::FieldText(request.szNewPassword), c.fresh);
      EXPECT_EQ(std::string(form.LastMessage()).find(c.fresh), std::string::npos);
    }
    form.DestroyWindow();
  }
}

// ---- Direct repayment and the asset panel ------------------------------------------------------------------

TEST_F(HostedFormsTest, ARepaymentSendsTheTypedAmountAndRefusesWhatIsNoAmount) {
  CZylWnd_DirectFun form;
  Make(form);
  form.Init();
  for (const char* refused : {"", "0", "-5", "12x"}) {
    SetItem(form, CZylWnd_DirectFun::kAmountId, refused);
    EXPECT_FALSE(form.SendRepayment()) << refused;
  }
  EXPECT_TRUE(control_.sent.empty());
  SetItem(form, CZylWnd_DirectFun::kAmountId, "3000.25");
  ASSERT_TRUE(form.SendRepayment());
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kCreditRepay);
  EXPECT_EQ(static_cast<double>(RecordOf<tagReq_Fun1811>(control_.sent[0]).dAmount), 3000.25);
}

TEST_F(HostedFormsTest, TheAssetPanelAsksTheMoneyOfItsAccountAndShowsAGoodAnswerOnly) {
  CZylWnd_ACCCodeInfo panel;
  ASSERT_TRUE(panel.Create("资产信息", &owner_, 1002, RECT{0, 0, 300, 200}));
  panel.SetOwnerWnd(owner_.GetSafeHwnd());
  panel.OnSetStockHoldInfo(nullptr);
  EXPECT_TRUE(control_.sent.empty()) << "no account, no query";
  const tagAns_Fun1020_Ext account = Account();
  panel.OnSetStockHoldInfo(&account);
  ASSERT_EQ(control_.sent.size(), 1u);
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kHoldingsQuery);
  tagAns_Fun1023_Money money{};
  money.dAvailable = 5000;
  ScriptedAnswerSet set;
  set.recordSize = sizeof money;
  set.records = Bytes(std::vector<tagAns_Fun1023_Money>{money});
  control_.SetAnswer(kConnectId, tradectrl::kHoldingsQuery, 0, set);
  EXPECT_EQ(Answer(panel, tradectrl::kHoldingsQuery), 1);
  EXPECT_TRUE(panel.HasMoney());
  EXPECT_EQ(static_cast<double>(panel.Money().dAvailable), 5000);

  set.code = "301";
  control_.SetAnswer(kConnectId, tradectrl::kHoldingsQuery, 0, set);
  panel.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  EXPECT_EQ(Answer(panel, tradectrl::kHoldingsQuery), 1);
  EXPECT_FALSE(panel.HasMoney());
}

// ---- Baskets -----------------------------------------------------------------------------------------------

class BasketTest : public HostedFormsTest {
 protected:
  // The fund's answer: its list and count components.
  void AnswerFund(int count) {
    tagAns_Fun2510 info{};
    win::CopyToField(info.list.szCode, "510050");
    info.list.nUnit = 900000;
    win::CopyToField(info.szFundName, "50ETF");
    ScriptedAnswerSet list;
    list.recordSize = sizeof info;
    list.records = Bytes(std::vector<tagAns_Fun2510>{info});
    control_.SetAnswer(kConnectId, tradectrl::kEtfQuery, 0, list);
    ScriptedAnswerSet components;
    components.recordSize = sizeof(tag_ETFMuster);
    components.records = Bytes(std::vector<tag_ETFMuster>(static_cast<std::size_t>(count), Component("600000", 100, 9.9, 10)));
    control_.SetAnswer(kConnectId, tradectrl::kEtfQuery, 1, components);
  }
};

TEST_F(BasketTest, ASixCharacterCodeAsksTheFundAndItsComponentsAreReportedToTheParent) {
  CZylWnd_ETFBS form;
  Make(form);
  Type(form, CZylWnd_ETFBS::kCodeId, "51005");
  EXPECT_TRUE(control_.sent.empty());
  Type(form, CZylWnd_ETFBS::kCodeId, "510050");
  ASSERT_EQ(control_.sent.size(), 1u);
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kEtfQuery);
  EXPECT_EQ(win::FieldText(RecordOf<tagReq_Fun2510>(control_.sent[0]).szCode), "510050");

  struct Case {
    const char* name;
    int held;
    int kept;
  };
  const Case cases[] = {{"a basket", 3, 3}, {"more than the room", ordwin::kMaxComponents + 5, ordwin::kMaxComponents}};
  for (const Case& c : cases) {
    owner_.codes.clear();
    AnswerFund(c.held);
    form.RequestComponents();
    EXPECT_EQ(Answer(form, tradectrl::kEtfQuery), 1) << c.name;
    EXPECT_EQ(form.ComponentCount(), c.kept) << c.name;
    EXPECT_EQ(form.FundName(), "50ETF") << c.name;
    EXPECT_EQ(owner_.codes, (std::vector<int>{ordwin::kProcessorComponents, ordwin::kProcessorRecalculate})) << c.name;
  }
}

TEST_F(BasketTest, ABasketOrderCarriesSideCodeUnitsAndPriceTypeAndNeedsComponents) {
  CZylWnd_ETFBS form;
  Make(form);
  form.CreateControl('S');
  form.CreateControl('X');
  EXPECT_EQ(form.GetSide(), 'S');
  Type(form, CZylWnd_ETFBS::kCodeId, "510050");
  EXPECT_FALSE(form.SendBasketOrder()) << "no components yet";
  AnswerFund(2);
  Answer(form, tradectrl::kEtfQuery);
  control_.sent.clear();
  for (const char* refused : {"0", "abc", "1.5"}) {
    SetItem(form, CZylWnd_ETFBS::kUnitsId, refused);
    EXPECT_FALSE(form.SendBasketOrder()) << refused;
  }
  SetItem(form, CZylWnd_ETFBS::kUnitsId, "3");
  form.m_nPriceType = tradectrl::kMusterAsk1;
  form.GetCtrlGroup().UpdateData(FALSE);
  SetItem(form, CZylWnd_ETFBS::kUnitsId, "3");
  ASSERT_TRUE(form.SendBasketOrder());
  ASSERT_EQ(control_.sent.size(), 1u);
  const auto order = RecordOf<tagReq_Fun2511>(control_.sent[0]);
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kBasketOrder);
  EXPECT_EQ(order.cSide, 'S');
  EXPECT_EQ(win::FieldText(order.szCode), "510050");
  EXPECT_EQ(static_cast<int>(order.nQuantity), 3);
  EXPECT_EQ(order.cPriceType, tradectrl::kMusterAsk1);
}

TEST_F(BasketTest, TheArbitrageChoiceGivesTheTextOfItsEntry) {
  CZylWnd_ETFBS form;
  Make(form);
  EXPECT_EQ(form.GetArbitrageText(), "") << "no choice set";
  form.SetArbitrageChoices("溢价套利过程;折价套利过程;");
  EXPECT_EQ(form.GetArbitrageText(), "溢价套利过程");
  form.m_nArbitrage = 1;
  form.GetCtrlGroup().UpdateData(FALSE);
  EXPECT_EQ(form.GetArbitrageText(), "折价套利过程");
}

TEST_F(BasketTest, TheCombinationNeedsTheComponentsAtItsPriceTypeTimesTheBaskets) {
  CZylWnd_CombBS form;
  Make(form);
  form.m_nMode = 1;
  form.CreateControl();
  EXPECT_EQ(form.GetSide(), 'S');
  const tag_ETFMuster components[] = {Component("600000", 100, 9.9, 10), Component("600001", 200, 4.9, 5),
                                      Component("600002", 0, 0, 0, '2', 150.5)};
  form.m_nPriceType = tradectrl::kMusterAsk1;
  form.m_dUnits = 2;
  form.GetCtrlGroup().UpdateData(FALSE);
  EXPECT_DOUBLE_EQ(form.OnCalculateUseFun(components, 3), 2 * (1000 + 1000 + 150.5));
  EXPECT_EQ(form.OnCalculateUseFun(nullptr, 3), 0);
}

TEST_F(BasketTest, CreationAndRedemptionSendTheirKindCodeAndShares) {
  for (const char kind : {'G', 'H'}) {
    CZylWnd_ETFSGSH form;
    Make(form);
    form.CreateControl(kind);
    form.Init();
    control_.sent.clear();
    Type(form, CZylWnd_ETFSGSH::kCodeId, "510051");
    SetItem(form, CZylWnd_ETFSGSH::kQuantityId, "0");
    EXPECT_FALSE(form.SendCreationRedemption()) << kind;
    SetItem(form, CZylWnd_ETFSGSH::kQuantityId, "900000");
    ASSERT_TRUE(form.SendCreationRedemption()) << kind;
    const auto request = RecordOf<tagReq_Fun2511>(control_.sent.at(0));
    EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kCreationRedemption);
    EXPECT_EQ(request.cSide, kind);
    EXPECT_EQ(win::FieldText(request.szCode), "510051");
    EXPECT_EQ(static_cast<int>(request.nQuantity), 900000);
    form.DestroyWindow();
  }
}

TEST_F(BasketTest, TheComponentListShowsThePriceOfItsPriceTypeAndOnlyItsRoom) {
  CZylList_ElemStock list;
  ASSERT_TRUE(list.Create("成分股列表", &owner_, 1002, RECT{0, 0, 700, 300}));
  ASSERT_TRUE(list.SetFieldAndDataBuff());
  EXPECT_EQ(list.GetHeadCount(), ordwin::kElemColumns);
  const std::vector<tag_ETFMuster> rows(ordwin::kMaxComponents + 1, Component("600000", 100, 9.9, 10, '2'));
  struct Case {
    const char* name;
    int priceType;
    const char* price;
    const char* amount;
  };
  const Case cases[] = {
      {"bid", tradectrl::kMusterBid1, "9.900", "990.00"},
      {"ask", tradectrl::kMusterAsk1, "10.000", "1000.00"},
      {"a type without prices shows the last", tradectrl::kMusterLimitUp, "9.950", "995.00"},
      {"out of range is kept within", 99, "9.950", "995.00"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(list.OnSetListDataAndPrcType(rows.data(), static_cast<int>(rows.size()), c.priceType)) << c.name;
    EXPECT_EQ(list.GetItemCount(), ordwin::kMaxComponents) << c.name;
    EXPECT_EQ(list.GetCellText(CZylList_ElemStock::kPriceColumn, 0), c.price) << c.name;
    EXPECT_EQ(list.GetCellText(ordwin::kElemColumns - 1, 0), c.amount) << c.name;
    EXPECT_EQ(list.GetCellText(4, 0), "必须") << c.name;
  }
  list.OnSetListDataAndPrcType(nullptr, 5, 0);
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(BasketTest, TheCalculatorWorksOutEachArbitrageWithItsFees) {
  CZylWnd_ShowCalInfo calculator;
  ASSERT_TRUE(calculator.Create("计算提示信息", &owner_, 1002, RECT{265, 0, 600, 265}));
  // The defaults: 1.0 per mille everywhere, least fee 5, transfer fee 1.
  const int slots[] = {10, 10, 5, 10, 10, 1, 10, 10};
  for (int slot = 1; slot <= CZylWnd_ShowCalInfo::kSlotCount; ++slot) calculator.SetFeeSlot(slot, slots[slot - 1]);
  calculator.SetFeeSlot(0, 99);
  calculator.SetFeeSlot(9, 99);
  EXPECT_EQ(calculator.GetFeeSlot(9), 0);
  calculator.SetFundPrice(2.5);
  ZylETFCreationRedemptionList list{};
  list.nUnit = 10000;
  list.dEstimatedCash = 100;
  // 10000 shares at 1.99/2.01: 20100 to buy, 19900 to sell; fees 20.1 + 20.1 + 10 and 19.9 + 19.9 + 10.
  const tag_ETFMuster components[] = {Component("600000", 10000, 1.99, 2.01)};
  struct Case {
    const char* name;
    const char* choice;
    double profit;
  };
  const Case cases[] = {
      // 25000 - 25 (fund fee) - 20100 - 50.2 - 100 - 25 (creation)
      {"premium", "溢价套利过程", 25000 - 25 - 20100 - 50.2 - 100 - 25},
      // 19900 - 49.8 + 100 - 25000 - 25 - 25 (redemption)
      {"discount", "折价套利过程", 19900 - 49.8 + 100 - 25000 - 25 - 25},
  };
  for (const Case& c : cases) {
    calculator.OnSetData(components, 1, list, c.choice);
    calculator.OnSetCalETFInfo();
    EXPECT_NEAR(calculator.Profit(), c.profit, 1e-6) << c.name;
    ASSERT_FALSE(calculator.Lines().empty()) << c.name;
    EXPECT_EQ(calculator.Lines().front(), c.choice) << c.name;
  }
  calculator.OnSetData(nullptr, 0, list, "溢价套利过程");
  calculator.OnSetCalETFInfo();
  EXPECT_TRUE(calculator.Lines().empty());
}

// ---- Margin and sweep orders on the order form -------------------------------------------------------------

VandQuote Quote(const char* code) {
  VandQuote quote{};
  win::CopyToField(quote.szCode, code);
  quote.cDecimals = 2;
  for (int level = 0; level < tradectrl::kQuoteLevels; ++level) {
    quote.dPrices[tradectrl::kQuoteBid1 + level] = 10.00 - 0.01 * level;
    quote.dPrices[tradectrl::kQuoteAsk1 + level] = 10.01 + 0.01 * level;
  }
  return quote;
}

TEST_F(HostedFormsTest, AMarginOrderGoesAs1810WithItsTypeAndTheTypesSide) {
  struct Case {
    char type;
    char side;
  };
  const Case cases[] = {{'0', 'B'}, {'1', 'S'}, {'2', 'B'}, {'3', 'S'}, {'4', 'S'}};
  for (const Case& c : cases) {
    CZylWnd_RZRQ_BS form;
    ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
    form.SetOwnerWnd(owner_.GetSafeHwnd());
    const tagAns_Fun1020_Ext account = Account();
    form.OnSetStockHoldInfo(&account, 1);
    form.CreateControl(c.type, 1);
    form.CreateControl('5', 1);
    EXPECT_EQ(form.GetCreditType(), c.type);
    const VandQuote quote = Quote("600000");
    form.OnSetCode(&quote, 0);
    Type(form, CZylWnd_CreateBS::kQuantityId, "300");
    control_.sent.clear();
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    ASSERT_EQ(form.OnOrderCommand(), 1) << c.type;
    ASSERT_EQ(control_.sent.size(), 1u) << c.type;
    EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kCreditOrder) << c.type;
    const auto order = RecordOf<tagReq_Fun1010>(control_.sent[0]);
    EXPECT_EQ(order.cCreditType, c.type);
    EXPECT_EQ(order.cSide, c.side) << c.type;
    EXPECT_EQ(static_cast<int>(order.nPrice), c.side == 'B' ? 100100 : 100000) << c.type;
    form.DestroyWindow();
  }
}

TEST_F(HostedFormsTest, ASweepOrderTakesTheDeepestPricedLevelOfTheOtherSide) {
  struct Case {
    const char* name;
    char side;
    int emptyLevels;  // the deepest levels without a price
    double price;
    const char* shown;
  };
  const Case cases[] = {
      {"buy: the fifth ask", 'B', 0, 10.05, "10.05"},
      {"sell: the fifth bid", 'S', 0, 9.96, "9.96"},
      {"buy with two levels empty", 'B', 2, 10.03, "10.03"},
      {"sell with only the first bid", 'S', 4, 10.00, "10.00"},
  };
  for (const Case& c : cases) {
    CZylWnd_SPBS form;
    ASSERT_TRUE(form.Create("form", &owner_, 1000, RECT{0, 0, 260, 260}));
    form.CreateControl(c.side);
    VandQuote quote = Quote("600000");
    const int first = c.side == 'S' ? tradectrl::kQuoteBid1 : tradectrl::kQuoteAsk1;
    for (int level = tradectrl::kQuoteLevels - c.emptyLevels; level < tradectrl::kQuoteLevels; ++level)
      quote.dPrices[first + level] = 0;
    form.OnSetCode(&quote, -1);
    EXPECT_DOUBLE_EQ(form.m_dPrice, c.price) << c.name;
    EXPECT_EQ(Text(form, CZylWnd_CreateBS::kPriceId), c.shown) << c.name;
    form.DestroyWindow();
  }
}

TEST_F(HostedFormsTest, TheOrderFormReadsAnswersSentToItselfAndIgnoresThoseWithoutAConnection) {
  CZylWnd_CreateBS form;
  ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
  form.SetOwnerWnd(owner_.GetSafeHwnd());
  const tagAns_Fun1020_Ext account = Account();
  form.OnSetStockHoldInfo(&account, 1);
  const VandQuote quote = Quote("600000");
  form.OnSetCode(&quote, 0);
  ASSERT_TRUE(form.GetRoad().IsWaiting(tradectrl::kAvailable, 0)) << "a set code asks the available amount";
  const LPARAM answer = MAKELPARAM(0, tradectrl::kAvailable);
  EXPECT_EQ(form.OnMsgUserDataRespone(0, answer), 0);
  EXPECT_EQ(form.OnMsgUserDataRespone(kConnectId, MAKELPARAM(0, 1099)), 0);
  EXPECT_EQ(form.SendMessage(tradectrl::kAnswerMessage, kConnectId, answer), 1);
  EXPECT_FALSE(form.GetRoad().IsWaitingForAny());
}

}  // namespace
