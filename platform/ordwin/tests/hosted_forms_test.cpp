// The hosted forms of the trading library against the trading control's stand-in: what each request record
// carries, what is refused before sending, the answers shown, the component list and the calculator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ordwin/AccountForms.h"
#include "ordwin/BasketForms.h"
#include "ordwin/OrderForms.h"
#include "vandcore/ZylVandData.h"
#include "win/dialog_items.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zyltest/TradeCtrlStandIn.h"

#include "support/ControlHostTest.h"

namespace {

using zyltest::CTradeCtrlStandIn;
using zyltest::ScriptedAnswerSet;
using vandcore::CZylVandData;

// Scripted answers are filed under this connection number, so SetAnswer has to name the same one
// the account carries.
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
  // The records' memory is laid end to end; recordSize in the answer set is what lets the reader
  // split it again, so the two must be set for the same type.
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
}

template <class Record>
Record RecordOf(const zyltest::SentRequest& sent) {
  Record record{};
  // This check does not stop the helper, so the copy below is limited to the shorter size. A short
  // request leaves the rest of the record zero, and a long one is cut.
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
  // The last price is the middle of bid and ask: 9.9 and 10 give 9.95, which the component list
  // test expects. Price types not set here stay zero.
  component.dPrices[tradectrl::kMusterLast] = (bid + ask) / 2;
  component.dPrices[tradectrl::kMusterBid1] = bid;
  component.dPrices[tradectrl::kMusterAsk1] = ask;
  return component;
}

// The forms run against a scripted control: a form's request lands in control_.sent, the test
// scripts the answer with SetAnswer, and Answer announces it to the form. The owner window records
// the codes the form reports to its parent.
class HostedFormsTest : public ordwin::testing::ControlHostTest {
 protected:
  template <class Form>
  void Make(Form& form, bool withAccount = true) {
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with a form
    // that was not created.
    ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
    form.SetOwnerWnd(owner_.GetSafeHwnd());
    const tagAns_Fun1020_Ext account = Account();
    if (withAccount) form.OnSetStockHoldInfo(&account, 1);
  }
  // Sets the text of a real child window, which notifies the form as typing does; a fund code
  // entered this way can therefore send a query at once. SetItem is for items the control group
  // holds itself.
  static void Type(CWnd& form, UINT id, const char* text) { ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(id), text); }
  static std::string Text(CWnd& form, UINT id) {
    // Starts empty, so a control that does not exist also reads as "".
    char text[64] = "";
    ::GetWindowText(::GetDlgItem(form.GetSafeHwnd(), static_cast<int>(id)), text, sizeof text);
    return text;
  }
  static void SetItem(CZylWnd_TradeForm& form, UINT id, const char* text) {
    form.GetCtrlGroup().FindItem(id)->text = text;
  }
  // The answer of the latest request of the code for account index 0 reaches the form.
  LRESULT Answer(CWnd& form, int requestCode) {
    // SendMessage returns after the form has handled the answer, so its effects can be checked on
    // the next line. The tests read 1 as taken and 0 as not waited for.
    return form.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorAnswer),
                            control_.Announcement(0, requestCode));
  }
  static std::string LastBox() {
    // Only the newest box is looked at. In a loop, a case that shows no box would therefore read
    // the text of the case before it.
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return boxes.empty() ? "" : boxes.back().text;
  }
};

// ---- Bank transfers and the bank balance -------------------------------------------------------------------

class BankTest : public HostedFormsTest {
 protected:
  // A bank form in mode with the banks of its account read (bankCount of them).
  void MakeBank(CZylWnd_BankZZ& form, int mode, int bankCount = 1, bool withAccount = true) {
    // Emptied first because the tests call this once per case, and the count below must cover only
    // this form's query.
    control_.sent.clear();
    std::vector<tagAns_Fun1040> banks(static_cast<std::size_t>(bankCount));
    for (tagAns_Fun1040& bank : banks) {
      win::CopyToField(bank.szBank, "B01");
      win::CopyToField(bank.szBankName, "工商银行");
    }
    ScriptedAnswerSet set;
    set.recordSize = sizeof(tagAns_Fun1040);
    set.records = Bytes(banks);
    control_.SetAnswer(kConnectId, tradectrl::kBanksQuery, 0, set);
    Make(form, withAccount);
    if (withAccount) {
      // Giving the form its account is enough to make it ask for the banks; no other call is
      // needed.
      ASSERT_EQ(control_.sent.size(), 1u);
      EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kBanksQuery);
      EXPECT_EQ(Answer(form, tradectrl::kBanksQuery), 1);
      EXPECT_EQ(form.BankCount(), bankCount);
    }
    // The mode is set after the banks are read, and sent is then emptied, so the test sees nothing
    // but the requests it causes itself.
    form.CreateControl(mode);
    control_.sent.clear();
  }
};

TEST_F(BankTest, BankRequestsCarryOnlyWhatWasTypedAndThePasswordEditIsEmptiedOnceSent) {
  struct Case {
    const char* name;
    int mode;
    const char* amount;
    int requestCode;
    char direction;
    // Amounts travel as whole ten-thousandths: 500.00 is sent as 5000000 and 200.5 as 2005000. The
    // balance query carries neither an amount nor a direction.
    long long sentAmount;
  };
  const Case cases[] = {
      {"bank to securities", 0, "500.00", tradectrl::kBankTransfer, tradectrl::kTransferIn, 5000000},
      {"securities to bank", 1, "200.5", tradectrl::kBankTransfer, tradectrl::kTransferOut, 2005000},
      {"bank balance", 2, "", tradectrl::kBankBalance, 0, 0},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    MakeBank(form, c.mode);
    Type(form, CZylWnd_BankZZ::kBankPasswordId, "9999");
    SetItem(form, CZylWnd_BankZZ::kAmountId, c.amount);
    EXPECT_TRUE(form.SendBankRequest()) << c.name;
    ASSERT_EQ(control_.sent.size(), 1u) << c.name;
    EXPECT_EQ(control_.sent[0].block.nRequestCode, c.requestCode) << c.name;
    const auto request = RecordOf<tagReq_Fun1042>(control_.sent[0]);
    EXPECT_EQ(win::FieldText(request.szBank), "B01") << c.name;
    EXPECT_EQ(win::FieldText(request.szBankPassword), "9999") << c.name;
    EXPECT_EQ(request.cDirection, c.direction) << c.name;
    EXPECT_EQ(static_cast<long long>(request.llAmount), c.sentAmount) << c.name;
    // The request already holds its copy of the password at this point, so emptying the edit does
    // not disturb what was sent.
    EXPECT_EQ(Text(form, CZylWnd_BankZZ::kBankPasswordId), "") << c.name;
    EXPECT_EQ(static_cast<CEdit*>(CWnd::FromHandle(::GetDlgItem(form.GetSafeHwnd(), CZylWnd_BankZZ::kBankPasswordId)))
                  ->GetPasswordChar(),
              '*')
        << c.name << ": drawn masked";
    // Every case creates its form under the same owner and the same id, so the window is removed
    // before the next one.
    form.DestroyWindow();
  }
}

TEST_F(BankTest, BankEntriesThatMakeNoRequestAreRefusedAndNothingIsSent) {
  struct Case {
    const char* name;
    bool account;
    int banks;
    int mode;
    const char* amount;
    const char* password;
    const char* refusal;
  };
  // The order of the checks shows in the last case: without an account no banks were read either,
  // yet the account is what the refusal names. 1.001 would fit in ten-thousandths as 10010 but is
  // refused, as money has two decimals.
  const Case cases[] = {
      {"no bank password", true, 1, 0, "1.00", "", "密码输入不能为空"},
      {"amount not a number", true, 1, 0, "abc", "9999", "转账金额无效"},
      {"amount zero", true, 1, 1, "0", "9999", "转账金额无效"},
      {"amount with three decimals", true, 1, 1, "1.001", "9999", "转账金额无效"},
      {"no bank of the account", true, 0, 2, "", "9999", "没有可用的银行账户"},
      {"no account", false, 1, 2, "", "9999", "没有可用的股东账号"},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    MakeBank(form, c.mode, c.banks, c.account);
    Type(form, CZylWnd_BankZZ::kBankPasswordId, c.password);
    SetItem(form, CZylWnd_BankZZ::kAmountId, c.amount);
    EXPECT_FALSE(form.SendBankRequest()) << c.name;
    EXPECT_TRUE(control_.sent.empty()) << c.name;
    EXPECT_EQ(LastBox(), c.refusal) << c.name;
    EXPECT_EQ(Text(form, CZylWnd_BankZZ::kBankPasswordId), "") << c.name << ": a refused password is not kept either";
    form.DestroyWindow();
  }
}

TEST_F(BankTest, TheBanksOfAnAccountChosenBeforeAreNotTaken) {
  tagAns_Fun1040 bank{};
  win::CopyToField(bank.szBank, "B01");
  ScriptedAnswerSet set;
  set.recordSize = sizeof bank;
  set.records = Bytes(std::vector<tagAns_Fun1040>{bank});
  control_.SetAnswer(kConnectId, tradectrl::kBanksQuery, 0, set);
  CZylWnd_BankZZ form;
  ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
  form.SetOwnerWnd(owner_.GetSafeHwnd());
  // Both accounts use the same connection and differ in the fund account only, so the form can
  // tell their answers apart just by the account index in the announcement.
  tagAns_Fun1020_Ext accounts[] = {Account(), Account()};
  win::CopyToField(accounts[1].szFundAccount, "F2");
  form.OnSetStockHoldInfo(accounts, 2);  // the first account's banks asked
  form.SelectAccount(1);                 // the second's asked before the first's came
  const auto answer = [&](int accountIndex) {
    return form.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorAnswer),
                            control_.Announcement(accountIndex, tradectrl::kBanksQuery));
  };
  // The late answer still counts as taken, which ends its request, but its banks are dropped
  // because account 1 is the chosen one by now.
  EXPECT_EQ(answer(0), 1);
  EXPECT_EQ(form.BankCount(), 0) << "the first account's banks";
  EXPECT_EQ(answer(1), 1);
  EXPECT_EQ(form.BankCount(), 1);
}

TEST_F(BankTest, OnlyTheThreeModesChangeTheBankForm) {
  CZylWnd_BankZZ form;
  // Starting from the balance mode shows that the two values outside the modes leave both the mode
  // and the title as they were.
  MakeBank(form, CZylWnd_BankZZ::kBalance);
  form.CreateControl(3);
  form.CreateControl(-1);
  EXPECT_EQ(form.GetMode(), CZylWnd_BankZZ::kBalance);
  EXPECT_EQ(form.GetTitle(), "银行余额查询");
}

TEST_F(BankTest, ABankAnswerShowsTheFormsTextOnlyForCode000) {
  struct Case {
    const char* name;
    int mode;
    const char* code;
    const char* message;
    const char* shown;
  };
  // The code is compared as text, so "00" is a failure although it is zero as a number. For any
  // code but 000 the answer's own message is shown unchanged.
  const Case cases[] = {
      {"transfer placed", 0, "000", "转账成功", "转账成功，流水号: T00000001"},
      {"transfer refused", 0, "121", "银行密码错误", "银行密码错误"},
      {"code 00 is no success", 0, "00", "失败", "失败"},
      {"balance", 2, "000", "查询成功", "银行余额: 1234.50"},
  };
  for (const Case& c : cases) {
    CZylWnd_BankZZ form;
    MakeBank(form, c.mode);
    Type(form, CZylWnd_BankZZ::kBankPasswordId, "9999");
    SetItem(form, CZylWnd_BankZZ::kAmountId, "10");
    // An answer is taken only while a request is waiting, so the form has to send first. That is
    // also why the second announcement below returns 0.
    ASSERT_TRUE(form.SendBankRequest()) << c.name;
    // One record carries both the serial and the balance; the form's mode decides which of them is
    // shown.
    tagAns_Fun1042 answer{};
    win::CopyToField(answer.szSerial, "T00000001");
    answer.dBankBalance = 1234.5;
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
  // In the last case the new password and its repetition are equal, both empty, so comparing the
  // two is not enough and the check for empty text has to catch it.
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
    // All three edits must be empty after a refusal as well as after sending.
    for (const UINT id : {CZylWnd_ChangePassword::kOldPasswordId, CZylWnd_ChangePassword::kNewPasswordId,
                          CZylWnd_ChangePassword::kRepeatPasswordId})
      EXPECT_EQ(Text(form, id), "") << c.name;
    if (c.refusal) {
      EXPECT_TRUE(control_.sent.empty()) << c.name;
      EXPECT_EQ(LastBox(), c.refusal) << c.name;
    } else {
      ASSERT_EQ(control_.sent.size(), 1u);
      EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kChangePassword);
      const auto request = RecordOf<tagReq_ChangePassword>(control_.sent[0]);
      // The old password in the account block is the one typed, not the stored one the account was
      // set up with.
      EXPECT_EQ(win::FieldText(request.account.szPassword), c.old);
      EXPECT_EQ(win::FieldText(request.szNewPassword), c.fresh);
      // The form's own message must not repeat the new password.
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
  // Nothing typed, zero, a negative amount and a number with text after it: each must be refused
  // as a whole, so "12x" is not read as 12.
  for (const char* refused : {"", "0", "-5", "12x"}) {
    SetItem(form, CZylWnd_DirectFun::kAmountId, refused);
    EXPECT_FALSE(form.SendRepayment()) << refused;
  }
  // sent was not emptied after Make, so this also shows that giving this form its account sends
  // nothing.
  EXPECT_TRUE(control_.sent.empty());
  SetItem(form, CZylWnd_DirectFun::kAmountId, "3000.25");
  ASSERT_TRUE(form.SendRepayment());
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kMarginRepay);
  // 3000.25 in ten-thousandths is 30002500.
  EXPECT_EQ(static_cast<long long>(RecordOf<tagReq_Fun1821>(control_.sent[0]).llAmount), 30002500);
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

  // The set still holds the money record with 5000, so only the code 301 makes this answer a bad
  // one.
  set.code = "301";
  control_.SetAnswer(kConnectId, tradectrl::kHoldingsQuery, 0, set);
  // The first answer ended its request; the refresh sends a new one, without which the next answer
  // would not be taken.
  panel.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  EXPECT_EQ(Answer(panel, tradectrl::kHoldingsQuery), 1);
  // A failed answer also removes the money shown before, so an old amount does not pass for the
  // current one.
  EXPECT_FALSE(panel.HasMoney());
}

// ---- Baskets -----------------------------------------------------------------------------------------------

class BasketTest : public HostedFormsTest {
 protected:
  static constexpr char kVandData[] = "ZylVandData";
  void TearDown() override {
    // The registry was given the address of data_, a member of this fixture, so the entry has to
    // go before the fixture does. This runs after every basket test, including those that
    // registered nothing.
    zylfc::UnregisterResource(kVandData);
    HostedFormsTest::TearDown();
  }
  // The funds' answer (the fund 510050 among two) and its count components, one of them cash only.
  void ScriptFund(int count) {
    std::vector<tagAns_Fun2510> funds(2);
    win::CopyToField(funds[0].szEtf, "510180");
    // The wanted fund is the second record, so a form that took the first one instead of searching
    // for the code would fail.
    win::CopyToField(funds[1].szEtf, "510050");
    win::CopyToField(funds[1].szEtfName, "50ETF");
    funds[1].nUnit = 900000;
    funds[1].dCash = 1500;
    ScriptedAnswerSet list;
    list.recordSize = sizeof(tagAns_Fun2510);
    list.records = Bytes(funds);
    control_.SetAnswer(kConnectId, tradectrl::kEtfQuery, 0, list);
    std::vector<tagAns_Fun2511> rows(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      win::CopyToField(rows[i].szStock, i == 0 ? "600000" : "600001");
      rows[i].nShares = 100;
      // Only the third component is cash only, so a fund scripted with two components has none.
      rows[i].cCashFlag = i == 2 ? '2' : '1';
      rows[i].dPrice = 10;
    }
    ScriptedAnswerSet components;
    components.recordSize = sizeof(tagAns_Fun2511);
    components.records = Bytes(rows);
    control_.SetAnswer(kConnectId, tradectrl::kEtfComponents, 0, components);
  }
  // Types the code and answers the funds and the components.
  void LoadFund(CZylWnd_ETFBS& form, int count) {
    ScriptFund(count);
    // The sixth character makes the form ask for the fund, and the fund's answer makes it ask for
    // the components. The two answers below must therefore come in this order.
    Type(form, CZylWnd_ETFBS::kCodeId, "510050");
    EXPECT_EQ(Answer(form, tradectrl::kEtfQuery), 1);
    EXPECT_EQ(Answer(form, tradectrl::kEtfComponents), 1);
    control_.sent.clear();
  }

  // The quotes of the analysis data module, when a test attaches it.
  CZylVandData data_;
};

TEST_F(BasketTest, ASixCharacterCodeAsksTheFundThenItsComponentsWhichAreReportedToTheParent) {
  CZylWnd_ETFBS form;
  Make(form);
  Type(form, CZylWnd_ETFBS::kCodeId, "51005");
  // Five characters are not a full code yet, so nothing is asked.
  EXPECT_TRUE(control_.sent.empty());
  ScriptFund(3);
  Type(form, CZylWnd_ETFBS::kCodeId, "510050");
  ASSERT_EQ(control_.sent.size(), 1u);
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kEtfQuery);
  EXPECT_EQ(Answer(form, tradectrl::kEtfQuery), 1);
  // The form sent the second request itself while handling the fund's answer.
  ASSERT_EQ(control_.sent.size(), 2u);
  EXPECT_EQ(control_.sent[1].block.nRequestCode, tradectrl::kEtfComponents);
  EXPECT_EQ(win::FieldText(RecordOf<tagReq_Fun2511>(control_.sent[1]).szEtf), "510050");
  EXPECT_EQ(form.FundName(), "50ETF");
  EXPECT_EQ(static_cast<int>(form.CreationRedemption().nUnit), 900000);
  EXPECT_EQ(static_cast<double>(form.CreationRedemption().dEstimatedCash), 1500);

  struct Case {
    const char* name;
    int held;
    int kept;
  };
  // The second case answers with five components more than the form has room for; the surplus is
  // dropped and the first component stays in place.
  const Case cases[] = {{"a basket", 3, 3}, {"more than the room", ordwin::kMaxComponents + 5, ordwin::kMaxComponents}};
  for (const Case& c : cases) {
    ScriptFund(c.held);
    owner_.codes.clear();
    // A refresh starts again from the fund query, so both answers are needed once more.
    ASSERT_TRUE(form.SendMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0));
    EXPECT_EQ(Answer(form, tradectrl::kEtfQuery), 1) << c.name;
    EXPECT_EQ(Answer(form, tradectrl::kEtfComponents), 1) << c.name;
    EXPECT_EQ(form.ComponentCount(), c.kept) << c.name;
    EXPECT_EQ(win::FieldText(form.Components()[0].szCode), "600000") << c.name;
    EXPECT_EQ(form.Components()[0].dPrices[tradectrl::kMusterLast], 10) << c.name << ": no quote, the answer's price";
    // The order matters to the parent: it hears of the new components before it is told to
    // recalculate.
    EXPECT_EQ(owner_.codes, (std::vector<int>{ordwin::kProcessorComponents, ordwin::kProcessorRecalculate})) << c.name;
  }
}

TEST_F(BasketTest, ComponentPricesComeFromTheQuotesAndTheAnswersPriceOnlyWithoutOne) {
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4592, kVandData, "", RUNTIME_CLASS(CZylVandData)));
  // The name must be registered before an object can be attached to it, and the quotes must be
  // there before LoadFund, since the prices are filled in when the components arrive.
  ASSERT_TRUE(zylfc::AttachResourceObject(kVandData, &data_));
  // Quotes for the first component and the fund itself; 600001 is left out on purpose to take the
  // other path.
  ASSERT_EQ(data_.LoadQuoteText(win::GbkToUtf8("quote 600000 SH 9.98 10.02 浦江银行\nquote 510050 SH 2.50 2.51 50ETF\n")), 2);
  CZylWnd_ETFBS form;
  Make(form);
  LoadFund(form, 2);
  ASSERT_EQ(form.ComponentCount(), 2);
  const tag_ETFMuster& quoted = form.Components()[0];
  EXPECT_EQ(quoted.dPrices[tradectrl::kMusterBid1], 9.98);
  EXPECT_EQ(quoted.dPrices[tradectrl::kMusterAsk1], 10.02);
  const tag_ETFMuster& unquoted = form.Components()[1];
  EXPECT_EQ(unquoted.dPrices[tradectrl::kMusterLast], 10);
  // The answer has one price per share, which serves as the last price only; the ask stays zero
  // instead of being made up from it.
  EXPECT_EQ(unquoted.dPrices[tradectrl::kMusterAsk1], 0);
  EXPECT_GT(form.FundPrice(), 0) << "the fund's own quote";
}

TEST_F(BasketTest, ACodeThatNamesNoFundReportsNoComponents) {
  CZylWnd_ETFBS form;
  Make(form);
  ScriptFund(3);
  // Neither of the two scripted funds has this code, so the fund query is answered well but holds
  // no match.
  form.SetCode("159999");
  owner_.codes.clear();
  EXPECT_EQ(Answer(form, tradectrl::kEtfQuery), 1);
  EXPECT_EQ(control_.sent.size(), 1u) << "no components asked";
  EXPECT_FALSE(form.HasComponents());
  // The parent is told even though there are none, so it can drop the components it had, but no
  // recalculation is reported.
  EXPECT_EQ(owner_.codes, std::vector<int>{ordwin::kProcessorComponents});
}

TEST_F(BasketTest, ABasketIsOrderedComponentByComponentAndStopsAtTheFirstRefusal) {
  struct Case {
    const char* name;
    const char* secondCode;
    int orders;
    const char* shown;
  };
  // Two orders go out in both cases, since the second is sent once the first is accepted. The
  // difference is in the second answer: its code decides between the form's count and the answer's
  // message.
  const Case cases[] = {
      {"all placed", "000", 2, "篮子委托已发 2 笔"},
      {"the second refused", "111", 2, "可用股份不足"},
  };
  for (const Case& c : cases) {
    CZylWnd_ETFBS form;
    Make(form);
    form.CreateControl('S');
    // A side the form does not know is ignored, so 'S' stays.
    form.CreateControl('X');
    EXPECT_EQ(form.GetSide(), 'S');
    Type(form, CZylWnd_ETFBS::kCodeId, "510050");
    // The typed code has asked for the fund, but nothing was answered, so there are no components
    // to order.
    control_.sent.clear();
    EXPECT_FALSE(form.SendBasketOrder()) << "no components yet";
    LoadFund(form, 3);
    for (const char* refused : {"0", "abc", "1.5"}) {
      SetItem(form, CZylWnd_ETFBS::kUnitsId, refused);
      EXPECT_FALSE(form.SendBasketOrder()) << refused;
    }
    SetItem(form, CZylWnd_ETFBS::kUnitsId, "3");
    // This sends the first component's order only; each accepted answer leads to the next one.
    ASSERT_TRUE(form.SendBasketOrder()) << c.name;
    ScriptedAnswerSet placed;
    placed.recordSize = sizeof(tagAns_Fun1010);
    placed.records = std::string(sizeof(tagAns_Fun1010), '\0');
    control_.SetAnswer(kConnectId, tradectrl::kOrder, 0, placed);
    EXPECT_EQ(Answer(form, tradectrl::kOrder), 1) << c.name;
    placed.code = c.secondCode;
    // Set in both cases; with code 000 the form shows its own text and this one is not used.
    placed.message = "可用股份不足";
    control_.SetAnswer(kConnectId, tradectrl::kOrder, 0, placed);
    EXPECT_EQ(Answer(form, tradectrl::kOrder), 1) << c.name;
    ASSERT_EQ(static_cast<int>(control_.sent.size()), c.orders) << c.name << ": the cash-only component is not ordered";
    const auto order = RecordOf<tagReq_Fun1010>(control_.sent[0]);
    EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kOrder);
    EXPECT_EQ(order.cSide, 'S');
    EXPECT_EQ(win::FieldText(order.szStock), "600000");
    // 100 shares per unit times 3 units make 300, and the answer's price of 10 is sent in
    // ten-thousandths as 100000.
    EXPECT_EQ(static_cast<int>(order.nQuantity), 300);
    EXPECT_EQ(static_cast<int>(order.nPrice), 100000);
    EXPECT_EQ(LastBox(), c.shown) << c.name;
    // The third component is cash only, so no order is waiting after the second answer, whether
    // that one was accepted or refused.
    EXPECT_EQ(Answer(form, tradectrl::kOrder), 0) << c.name << ": nothing more sent";
    form.DestroyWindow();
  }
}

TEST_F(BasketTest, TheArbitrageChoiceGivesTheTextOfItsEntry) {
  CZylWnd_ETFBS form;
  Make(form);
  EXPECT_EQ(form.GetArbitrageText(), "") << "no choice set";
  // Entries are separated by semicolons, and the first is chosen until the index says otherwise.
  form.SetArbitrageChoices("溢价套利过程;折价套利过程;");
  EXPECT_EQ(form.GetArbitrageText(), "溢价套利过程");
  form.m_nArbitrage = 1;
  // FALSE carries the member's value to the control; setting m_nArbitrage alone would leave the
  // control on the old entry.
  form.GetCtrlGroup().UpdateData(FALSE);
  EXPECT_EQ(form.GetArbitrageText(), "折价套利过程");
}

TEST_F(BasketTest, TheCombinationNeedsTheComponentsAtItsPriceTypeTimesTheBaskets) {
  CZylWnd_CombBS form;
  Make(form);
  form.m_nMode = 1;
  form.CreateControl();
  EXPECT_EQ(form.GetSide(), 'S');
  // The third component has no shares and a fixed cash amount, so it adds 150.5 whatever the price
  // type.
  const tag_ETFMuster components[] = {Component("600000", 100, 9.9, 10), Component("600001", 200, 4.9, 5),
                                      Component("600002", 0, 0, 0, '2', 150.5)};
  form.m_nPriceType = tradectrl::kMusterAsk1;
  form.m_dUnits = 2;
  form.GetCtrlGroup().UpdateData(FALSE);
  // At the ask prices 100 x 10 and 200 x 5 with 150.5 in cash make 2150.5 for one basket, 4301 for
  // two.
  EXPECT_DOUBLE_EQ(form.OnCalculateUseFun(components, 3), 2 * (1000 + 1000 + 150.5));
  // Without components the result is 0 even though the count says 3.
  EXPECT_EQ(form.OnCalculateUseFun(nullptr, 3), 0);
}

TEST_F(BasketTest, CreationAndRedemptionSendTheirKindCodeAndUnits) {
  for (const char kind : {'G', 'H'}) {
    CZylWnd_ETFSGSH form;
    Make(form);
    form.CreateControl(kind);
    // 'B' is neither of the two kinds, so the form keeps the one it has.
    form.CreateControl('B');
    EXPECT_EQ(form.GetKind(), kind);
    form.Init();
    Type(form, CZylWnd_ETFSGSH::kCodeId, "510051");
    // 101 is a proper number but over the allowed quantity; the other two are zero and no number.
    for (const char* refused : {"0", "101", "x"}) {
      SetItem(form, CZylWnd_ETFSGSH::kQuantityId, refused);
      EXPECT_FALSE(form.SendCreationRedemption()) << kind << refused;
    }
    SetItem(form, CZylWnd_ETFSGSH::kQuantityId, "2");
    ASSERT_TRUE(form.SendCreationRedemption()) << kind;
    // The first request is already the creation or redemption, so neither typing the code nor the
    // refused quantities sent anything.
    const auto request = RecordOf<tagReq_Fun2511>(control_.sent.at(0));
    EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kEtfCreation);
    EXPECT_EQ(request.cKind, kind);
    EXPECT_EQ(win::FieldText(request.szEtf), "510051");
    EXPECT_EQ(static_cast<int>(request.nUnits), 2);
    control_.sent.clear();
    form.DestroyWindow();
  }
}

TEST_F(BasketTest, TheComponentListShowsThePriceOfItsPriceTypeAndOnlyItsRoom) {
  CZylList_ElemStock list;
  ASSERT_TRUE(list.Create("成分股列表", &owner_, 1002, RECT{0, 0, 700, 300}));
  ASSERT_TRUE(list.SetFieldAndDataBuff());
  EXPECT_EQ(list.GetHeadCount(), ordwin::kElemColumns);
  // One row more than the list has room for, all alike, so any row shown can be checked by its
  // first.
  const std::vector<tag_ETFMuster> rows(ordwin::kMaxComponents + 1, Component("600000", 100, 9.9, 10, '2'));
  struct Case {
    const char* name;
    int priceType;
    const char* price;
    const char* amount;
  };
  // The amount is the price times 100 shares. Component sets only last, bid and ask, so the
  // limit-up price is zero and the list falls back to the last price, 9.95, giving 995.00. The
  // index 99 must be brought into range before it is used on the price array.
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
  // A null array empties the list although the count is 5.
  list.OnSetListDataAndPrcType(nullptr, 5, 0);
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(BasketTest, TheCalculatorWorksOutEachArbitrageWithItsFees) {
  CZylWnd_ShowCalInfo calculator;
  ASSERT_TRUE(calculator.Create("计算提示信息", &owner_, 1002, RECT{265, 0, 600, 265}));
  // The defaults: 1.0 per mille everywhere, least fee 5, transfer fee 1.
  const int slots[] = {10, 10, 5, 10, 10, 1, 10, 10};
  // Slots are numbered from 1 and the array from 0.
  for (int slot = 1; slot <= CZylWnd_ShowCalInfo::kSlotCount; ++slot) calculator.SetFeeSlot(slot, slots[slot - 1]);
  // Slots 0 and 9 lie just outside the range; writing them must change nothing, and reading 9
  // gives 0.
  calculator.SetFeeSlot(0, 99);
  calculator.SetFeeSlot(9, 99);
  EXPECT_EQ(calculator.GetFeeSlot(9), 0);
  // With the unit of 10000 below, one creation unit of the fund is worth 25000.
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
  // The premium comes to 4699.8 and the discount to -5099.8, so a loss is shown as a negative
  // profit. The estimated cash is paid when creating and received when redeeming, hence its
  // opposite signs. Each fee is above the least fee of 5, which plays no part here.
  const Case cases[] = {
      // 25000 - 25 (fund fee) - 20100 - 50.2 - 100 - 25 (creation)
      {"premium", "溢价套利过程", 25000 - 25 - 20100 - 50.2 - 100 - 25},
      // 19900 - 49.8 + 100 - 25000 - 25 - 25 (redemption)
      {"discount", "折价套利过程", 19900 - 49.8 + 100 - 25000 - 25 - 25},
  };
  for (const Case& c : cases) {
    calculator.OnSetData(components, 1, list, c.choice);
    calculator.OnSetCalETFInfo();
    // The fees have no exact binary form, so the sums are compared within a small tolerance.
    EXPECT_NEAR(calculator.Profit(), c.profit, 1e-6) << c.name;
    ASSERT_FALSE(calculator.Lines().empty()) << c.name;
    EXPECT_EQ(calculator.Lines().front(), c.choice) << c.name;
  }
  calculator.OnSetData(nullptr, 0, list, "溢价套利过程");
  calculator.OnSetCalETFInfo();
  // The lines of the last case must be gone, not left standing for a basket without components.
  EXPECT_TRUE(calculator.Lines().empty());
}

// ---- Margin and sweep orders on the order form -------------------------------------------------------------

VandQuote Quote(const char* code) {
  VandQuote quote{};
  win::CopyToField(quote.szCode, code);
  quote.cDecimals = 2;
  for (int level = 0; level < tradectrl::kQuoteLevels; ++level) {
    // The levels step away from the middle by 0.01: bids fall from 10.00 to 9.96 and asks rise
    // from 10.01 to 10.05.
    quote.dPrices[tradectrl::kQuoteBid1 + level] = 10.00 - 0.01 * level;
    quote.dPrices[tradectrl::kQuoteAsk1 + level] = 10.01 + 0.01 * level;
  }
  return quote;
}

TEST_F(HostedFormsTest, AMarginOrderGoesAs1820WithItsTypeAndTheTypesSide) {
  struct Case {
    char type;
    char side;
  };
  // The form derives the buy or sell side from the credit type; the test never sets a side itself.
  const Case cases[] = {{'0', 'B'}, {'1', 'S'}, {'2', 'B'}, {'3', 'S'}, {'4', 'S'}};
  for (const Case& c : cases) {
    CZylWnd_RZRQ_BS form;
    ASSERT_TRUE(form.Create("form", &owner_, 1001, RECT{0, 0, 265, 265}));
    form.SetOwnerWnd(owner_.GetSafeHwnd());
    const tagAns_Fun1020_Ext account = Account();
    form.OnSetStockHoldInfo(&account, 1);
    form.CreateControl(c.type, 1);
    // '5' is past the last type and is ignored, so the form stays on the type set before.
    form.CreateControl('5', 1);
    EXPECT_EQ(form.GetCreditType(), c.type);
    const VandQuote quote = Quote("600000");
    form.OnSetCode(&quote, 0);
    Type(form, CZylWnd_CreateBS::kQuantityId, "300");
    // Drops what setting the account and the code asked for, so the count below is the order
    // alone.
    control_.sent.clear();
    // The confirmation appears inside OnOrderCommand, so its answer must be queued before the
    // call.
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    ASSERT_EQ(form.OnOrderCommand(), 1) << c.type;
    ASSERT_EQ(control_.sent.size(), 1u) << c.type;
    EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kMarginOrder) << c.type;
    const auto order = RecordOf<tagReq_Fun1010>(control_.sent[0]);
    EXPECT_EQ(order.cCreditKind, c.type);
    EXPECT_EQ(order.cSide, c.side) << c.type;
    // A buy takes the first ask, 10.01, and a sale the first bid, 10.00, both sent in
    // ten-thousandths.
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
    // Clears the deepest levels from the end: with two of the five empty, indexes 3 and 4 become
    // zero and index 2 is the deepest with a price, the ask 10.03. With four empty only the first
    // bid, 10.00, is left.
    for (int level = tradectrl::kQuoteLevels - c.emptyLevels; level < tradectrl::kQuoteLevels; ++level)
      quote.dPrices[first + level] = 0;
    form.OnSetCode(&quote, -1);
    EXPECT_DOUBLE_EQ(form.m_dPrice, c.price) << c.name;
    // The price must reach both the member and the edit, as the user sees one and the form
    // computes with the other.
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
  const LPARAM answer = control_.Announcement(0, tradectrl::kAvailable);
  // The same announcement is refused with connection 0 and accepted further down with the real
  // one, so a refusal must leave the request waiting.
  EXPECT_EQ(form.OnMsgUserDataRespone(0, answer), 0);
  EXPECT_EQ(form.SendMessage(tradectrl::kAnswerMessage, kConnectId, MAKELPARAM(0, tradectrl::kAvailable)), 0)
      << "an answer that names no request of the form";
  // The form never asked for 1099, so a valid connection is not enough for the answer to be taken.
  EXPECT_EQ(form.OnMsgUserDataRespone(kConnectId, MAKELPARAM(0, 1099)), 0);
  EXPECT_EQ(form.SendMessage(tradectrl::kAnswerMessage, kConnectId, answer), 1);
  // The accepted answer ends the available-amount request, the only one still open.
  EXPECT_FALSE(form.GetRoad().IsWaitingForAny());
}

}  // namespace
