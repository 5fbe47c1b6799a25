// The account service windows: the default shareholder accounts per market, and transfers between the fund
// accounts of one customer (the records, the checks before sending, and the trading server's answers).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/KestroSettings.h"
#include "support/OrderWndTest.h"
#include "support/WindowRoadTest.h"
#include "views/FrameLink.h"
#include "win/input.h"
#include "windows/ZylWndVip_DefHold.h"
#include "windows/ZylWnd_MoneyTrans.h"
#include "zyltest/BuildFolder.h"

namespace {

using kestrotest::OrderWndTest;
using kestrotest::SentRequest;
using namespace kestro;

constexpr int kDefHoldWndType = 82;
constexpr int kDefHoldFunction = 1901;

// Each test sets its accounts first and shows the window after, since the choices are filled from
// the accounts. Entries reads what the window offers, Defaults what the session holds, so a test
// can tell a changed selection from a changed default.
class DefHoldTest : public OrderWndTest {
 protected:
  // The market and board together decide which of the window's rows an account belongs to; Account
  // supplies the rest of the record.
  static tagAns_Fun1020_Ext Record(char market, char board, const char* holder, const char* fund, bool credit = false) {
    tagAns_Fun1020_Ext record = Account(holder, fund, credit);
    record.cMarket = market;
    record.cBoard = board;
    return record;
  }
  CZylWndVip_DefHold& ShowDefHold() {
    auto* wnd = dynamic_cast<CZylWndVip_DefHold*>(Show(kDefHoldWndType, kDefHoldFunction));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  std::vector<std::string> Entries(const CZylWndVip_DefHold& wnd) const {
    std::vector<std::string> entries;
    for (int row = 0; row < defhold::kMarketCount; ++row) entries.push_back(wnd.Choices().Entries(row));
    return entries;
  }
  // The session's defaults as "market/board holder" texts.
  std::vector<std::string> Defaults() const {
    std::vector<std::string> texts;
    for (int i = 0; i < session_->m_nDefHolderCount; ++i) {
      const tagAns_Fun1020_Ext& d = session_->m_pDefHolders[i];
      // to_string takes the char members as integers, so market 11 prints as "11" and not as a
      // control character.
      texts.push_back(std::to_string(d.cMarket) + "/" + std::to_string(d.cBoard) + " " +
                      win::FieldText(d.szHolder));
    }
    return texts;
  }
};

TEST_F(DefHoldTest, EachMarketOffersItsOwnNonCreditAccounts) {
  // The records are mixed on purpose. The rows expected below stand for market/board 11/0, 11/1,
  // 11/2, 12/0, 13/1 and 12/2, and S2, the last record, must still join S1 in the first row.
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "SC", "F9", true), Record(11, 1, "H1", "F2"),
               Record(13, 0, "X1", "F3"), Record(12, 0, "B1", "F4"), Record(13, 1, "HB", "F5"),
               Record(12, 2, "TB", "F6"), Record(11, 2, "TA", "F7"), Record(11, 0, "S2", "F8")});
  CZylWndVip_DefHold& wnd = ShowDefHold();
  const std::vector<std::string> expected = {"S1 F1;S2 F8;", "H1 F2;", "TA F7;", "B1 F4;", "HB F5;", "TB F6;"};
  EXPECT_EQ(Entries(wnd), expected) << "a credit account and market 13 on board 0 are in no choice";
  EXPECT_EQ(wnd.Form().FindItem(47039)->text, "S1 F1;S2 F8;");
  EXPECT_EQ(wnd.Form().FindItem(47039 - 7)->text, "深圳Α股东:");
}

TEST_F(DefHoldTest, TheChoiceSelectsTheLastAccountThatIsADefault) {
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "S2", "F2"), Record(11, 0, "S3", "F3"),
               Record(11, 1, "H1", "F4")});
  session_->SetDefaultHolder(Record(11, 0, "S2", "F2"));
  // Written straight into the array because SetDefaultHolder replaces the entry of the same market
  // and board, and so can't leave two defaults for 11/0.
  session_->m_pDefHolders[session_->m_nDefHolderCount] = Record(11, 0, "S3", "F3");
  ++session_->m_nDefHolderCount;
  CZylWndVip_DefHold& wnd = ShowDefHold();
  // Both S2 (index 1) and S3 (index 2) are defaults now, so a search that stopped at the first
  // match would give 1.
  EXPECT_EQ(wnd.Choices().Selection(0), 2);
  EXPECT_EQ(wnd.m_nSelections[0], 2);
  EXPECT_EQ(wnd.Choices().Selection(1), 0) << "the market's first account";
  EXPECT_EQ(wnd.Choices().Selection(3), 0) << "an empty market";
}

TEST_F(DefHoldTest, AConfirmedChoiceBecomesTheDefaultOfItsMarketAndBoard) {
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "S2", "F2"), Record(11, 1, "H1", "F3")});
  // Setting the accounts alone already makes the first account of each market and board its
  // default. The cases below start from this.
  ASSERT_EQ(Defaults(), (std::vector<std::string>{"11/0 S1", "11/1 H1"}));
  struct Case {
    const char* name;
    int answer;
    std::vector<std::string> defaults;
  };
  // The order counts, as both cases share one session: "No" must leave S1 in place for "Yes" to
  // replace.
  const Case cases[] = {
      {"No changes nothing", IDNO, {"11/0 S1", "11/1 H1"}},
      {"Yes replaces the market's default", IDYES, {"11/0 S2", "11/1 H1"}},
  };
  for (const Case& c : cases) {
    CZylWndVip_DefHold& wnd = ShowDefHold();
    wnd.m_nSelections[0] = 1;
    // Copies the selection from the member into the form; FALSE is the direction from the window's
    // members to its items.
    wnd.Form().UpdateData(FALSE);
    // The answer is queued before the command, because the box opens and is answered while the
    // command runs.
    win::UiDriver::Instance().ExpectMessageBox(c.answer);
    wnd.OnZylProcessor(CZylWndVip_DefHold::kConfirmId, 0);
    EXPECT_EQ(Defaults(), c.defaults) << c.name;
  }
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "确认要修改默认股东？");
  EXPECT_EQ(boxes[0].caption, "设置缺省股东");
  EXPECT_EQ(ShowDefHold().Choices().Selection(0), 1) << "the next set-up finds the new default";
}

TEST_F(DefHoldTest, ADefaultOfANewMarketAndBoardIsAppended) {
  SetAccounts({Record(11, 0, "S1", "F1")});
  // Neither the pair 12/2 nor the holder TB is among the accounts set above, so there is no entry
  // to replace and the new one goes to the end.
  session_->SetDefaultHolder(Record(12, 2, "TB", "F6"));
  EXPECT_EQ(Defaults(), (std::vector<std::string>{"11/0 S1", "12/2 TB"}));
}

TEST_F(DefHoldTest, EnterOnTheLastChoiceConfirmsAndEscGoesBack) {
  SetAccounts({Record(11, 0, "S1", "F1")});
  CZylWndVip_DefHold& wnd = ShowDefHold();
  // The six choices have consecutive ids from 47039, so the last is 47039 + 5 = 47044.
  wnd.Form().SetFocusItem(wnd.Form().FindItem(47044), 0);
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  MSG enter{};
  enter.hwnd = wnd.GetSafeHwnd();
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  // The key is offered to the window's message filter as the message loop would do it. The box is
  // counted only after Pump has let the messages posted meanwhile run.
  EXPECT_TRUE(wnd.PreTranslateMessage(&enter));
  Pump();
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 1u);

  // Cleared first, so that the 50 found below can only come from this command.
  session_->m_nNextWndType = 0;
  EXPECT_EQ(wnd.OnZylProcessor(32212, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 50);
}

constexpr int kTransferWndType = 28;

// Typing into the window's form: the group's edit takes the keys through the window's own filter.
class TransferForm {
 public:
  explicit TransferForm(CZylWnd_MoneyTrans& wnd) : m_wnd(wnd) {}
  void Type(UINT id, const char* text) {
    // The focus moves first, because Edit finds the group's edit by one fixed id whichever item it
    // is serving. The text is then emptied so that the keys replace what stood there.
    m_wnd.Form().SetFocusItem(m_wnd.Item(id), 1);
    ::SetWindowTextA(Edit(), "");
    win::TypeText(Edit(), text);
  }
  HWND Edit() const { return ::GetDlgItem(m_wnd.GetSafeHwnd(), kZylCtrlGroupEditId); }

 private:
  CZylWnd_MoneyTrans& m_wnd;
};

// Four accounts on three fund accounts: A1 and A1b share F1, and C3 is a credit account. The
// window's indexes therefore count fund accounts, with 0 for F1, 1 for F2 and 2 for F3. The
// receiving password is longer than its field in the record, so that the cut can be tested.
class MoneyTransTest : public OrderWndTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up only returns from that function. The macro stops this one
    // too, before it uses what the base should have prepared.
    ASSERT_NO_FATAL_FAILURE(OrderWndTest::SetUp());
    tagAns_Fun1020_Ext second = Account("A2", "F2");
    win::CopyToField(second.szRoute, "ROUTE2");
    win::CopyToField(second.szPassword, "stored-receiving-password-long");
    SetAccounts({Account("A1", "F1"), Account("A1b", "F1"), second, Account("C3", "F3", true)});
  }
  CZylWnd_MoneyTrans& ShowTransfer(int function) {
    auto* wnd = dynamic_cast<CZylWnd_MoneyTrans*>(Show(kTransferWndType, function));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(record.text);
    return texts;
  }
  // Picks the requests of one code, so that others the window or session sends don't disturb the
  // counts.
  std::vector<SentRequest> Sent(int requestCode) const {
    std::vector<SentRequest> sent;
    for (const SentRequest& request : control_.sent)
      if (request.block.nRequestCode == requestCode) sent.push_back(request);
    return sent;
  }
};

TEST_F(MoneyTransTest, TheChecksBeforeATransferIsSent) {
  struct Case {
    const char* name;
    const char* amount;
    int receiver;
    const char* box;
  };
  // The rows also fix the order of the checks. No row types a password, yet only the last one
  // reports that, so the password is checked last. The second row has equal accounts as well as
  // amount 0 and reports the amount, so the amount comes before the accounts.
  const Case cases[] = {
      {"both accounts the first at start", "1000", 0, "转入转出账号相同"},
      {"no amount, before the accounts", "0", 0, "转账金额应大于0"},
      {"half a millionth", "0.0000005", 1, "转账金额无效"},
      {"two points", "1.2.3", 1, "转账金额无效"},
      {"three decimals", "1.005", 1, "转账金额无效"},
      {"no password typed", "1000", 1, "密码输入不能为空"},
  };
  for (const Case& c : cases) {
    // Drops the boxes of the case before, so that Boxes holds this case's box alone.
    win::UiDriver::Instance().Reset();
    CZylWnd_MoneyTrans& wnd = ShowTransfer(1304);
    wnd.m_nReceiver = c.receiver;
    wnd.Form().UpdateData(FALSE);
    TransferForm(wnd).Type(CZylWnd_MoneyTrans::kAmountId, c.amount);
    wnd.OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.name;
  }
  EXPECT_TRUE(Sent(tradectrl::kLedgerTransfer).empty());
}

TEST_F(MoneyTransTest, TheTransferRecordCarriesBothAccountsAndTheTypedPasswordOnly) {
  CZylWnd_MoneyTrans& wnd = ShowTransfer(1304);
  EXPECT_EQ(wnd.Item(CZylWnd_MoneyTrans::kPayerId)->text, "F1;F2;F3;") << "each fund account once, credit too";
  EXPECT_FALSE(wnd.Item(CZylWnd_MoneyTrans::kReceiverPasswordId)->visible);
  // Index 1 is F2 in the list of fund accounts, although it is A1b in the list of accounts.
  wnd.m_nReceiver = 1;
  wnd.m_nCurrency = 2;
  wnd.Form().UpdateData(FALSE);
  TransferForm form(wnd);
  form.Type(CZylWnd_MoneyTrans::kPayerPasswordId, "typed-password-of-30-characters");
  form.Type(CZylWnd_MoneyTrans::kAmountId, "1234.56");
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);

  const std::vector<SentRequest> sent = Sent(tradectrl::kLedgerTransfer);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(int{sent[0].block.nAccountIndex}, 0);
  const std::string& r = sent[0].record;
  // Stops the test on a wrong size, because the checks below read at fixed offsets up to the last
  // byte: the amount takes the eight bytes from 261 to 268.
  ASSERT_EQ(r.size(), 269u);
  struct Field {
    const char* name;
    std::size_t offset;
    // A std::string, because the expected bytes contain zeros at which a C string would end.
    std::string bytes;
  };
  // From the typed password on, the fields join without gaps: 149 + 24 = 173, + 16 = 189, + 8 =
  // 197, + 24 = 221, + 24 = 245, + 16 = 261, where the amount starts. Most texts are compared with
  // their terminating zero, which shows that nothing follows them; both passwords are cut to 23
  // bytes to leave room for it.
  const Field fields[] = {
      {"fund account", 21 - 4, std::string("F1") + '\0'},
      {"kind and currency", 145, "O2"},
      {"typed password, 23", 149, std::string("typed-password-of-30-ch") + '\0'},
      {"receiving fund account", 173, std::string("F2") + '\0'},
      {"receiving route", 189, std::string("ROUTE2") + '\0'},
      {"stored password, 23", 197, std::string("stored-receiving-passwo") + '\0'},
      {"no typed receiving password", 221, std::string(24, '\0')},
      {"memo", 245, std::string("Zylmar台账转账") + '\0'},
  };
  for (const Field& f : fields) EXPECT_EQ(r.substr(f.offset, f.bytes.size()), f.bytes) << f.name;
  double amount = 0;
  // The amount starts at the odd offset 261, so it is copied out and not read through a double
  // pointer, which would be misaligned.
  std::memcpy(&amount, r.data() + 261, sizeof amount);
  EXPECT_EQ(amount, 1234.56);

  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("金额: 1234.56"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("币种: 美元"), std::string::npos) << boxes[0];
  char left[24] = "x";
  EXPECT_EQ(wnd.Form().GetPasswordText(wnd.Item(CZylWnd_MoneyTrans::kPayerPasswordId), left, sizeof left), 0)
      << "the typed password is wiped after the send";

  EXPECT_TRUE(wnd.IsPending());
  // One second beyond the limit: with the default of 20 that is 21 * 1000 = 21000 milliseconds.
  clock_->Advance((CurrentSettings().m_nTimeOut + 1) * 1000);
  wnd.CheckTimeOuts();
  // The second call must find nothing left to report; the history count of 2 below would otherwise
  // be 3.
  wnd.CheckTimeOuts();
  EXPECT_FALSE(wnd.IsPending());
  EXPECT_EQ(win::FieldText(view_->m_Status.szText), "请求响应超时...");
  EXPECT_EQ(session_->m_nStatusHistoryCount, 1 + 1) << "the banner, then the time-out once";
}

TEST_F(MoneyTransTest, TheCollectionSendsNoReceivingAccountAndNoAmount) {
  CZylWnd_MoneyTrans& wnd = ShowTransfer(1305);
  EXPECT_FALSE(wnd.Item(CZylWnd_MoneyTrans::kReceiverId)->visible);
  EXPECT_FALSE(wnd.Item(CZylWnd_MoneyTrans::kAmountId)->visible);
  TransferForm(wnd).Type(CZylWnd_MoneyTrans::kPayerPasswordId, "246810");
  wnd.m_nPayer = 1;
  wnd.m_nCurrency = 1;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);

  const std::vector<SentRequest> sent = Sent(tradectrl::kLedgerCollection);
  ASSERT_EQ(sent.size(), 1u);
  const std::string& r = sent[0].record;
  // The memo is the last field here: 197 + 16 = 213, with no amount behind it.
  ASSERT_EQ(r.size(), 213u);
  EXPECT_EQ(r.substr(21 - 4, 3), std::string("F2") + '\0');
  // The currency digit stands at 145 itself, where the transfer's record has the letter O before
  // it.
  EXPECT_EQ(r.substr(145, 4), std::string("1") + std::string(3, '\0'));
  EXPECT_EQ(r.substr(149, 7), std::string("246810") + '\0');
  EXPECT_EQ(r.substr(173, 24), std::string(24, '\0'));
  // Six letters and four Chinese characters of two bytes each make 14 bytes; the other two of the
  // field's 16 must be zero.
  EXPECT_EQ(r.substr(197), std::string("Zylmar台账归集") + std::string(16 - 14, '\0'));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("币种: 港币"), std::string::npos);
  EXPECT_EQ(Boxes()[0].find("金额"), std::string::npos);
}

TEST_F(MoneyTransTest, TheAmountKeysAndResetReloadingTheAccounts) {
  CZylWnd_MoneyTrans& wnd = ShowTransfer(1304);
  TransferForm form(wnd);
  // The letters are dropped and 50 remains. The minus key takes off a step of 100 and stops at 0
  // instead of giving -50; the plus key below adds the same step, 50 + 100 = 150.
  form.Type(CZylWnd_MoneyTrans::kAmountId, "50ab-");
  wnd.Form().UpdateData(TRUE);
  EXPECT_EQ(wnd.m_dAmount, 0.0) << "letters dropped, '-' below the step gives 0";
  form.Type(CZylWnd_MoneyTrans::kAmountId, "50+");
  wnd.Form().UpdateData(TRUE);
  EXPECT_EQ(wnd.m_dAmount, 150.0);

  // Index 2 has no place in the new list of two accounts, so the reset must set the selection back
  // as well as reload the names.
  wnd.m_nPayer = 2;
  SetAccounts({Account("N1", "N1"), Account("N2", "N2")});
  wnd.OnZylProcessor(CZylWnd_MoneyTrans::kResetId, 0);
  EXPECT_EQ(wnd.m_nPayer, 0);
  EXPECT_EQ(wnd.m_dAmount, 0.0);
  EXPECT_EQ(wnd.Item(CZylWnd_MoneyTrans::kReceiverId)->text, "N1;N2;");
}

// Transfers against the trading server.
class MoneyTransRoadTest : public kestrotest::WindowRoadTest {
 protected:
  MoneyTransRoadTest()
      : WindowRoadTest("kestro-transfers", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES), LogIn::kAtSetUp) {}
  CZylWnd_MoneyTrans& Show() {
    // Set before the window is shown, since Shown is given only the window type and the same type
    // also serves function 1305.
    road_->Session().m_nFunctionCode = 1304;
    return Shown<CZylWnd_MoneyTrans>(kTransferWndType);
  }
  std::string Status() const { return win::FieldText(road_->Session().m_Status.szText); }
};

TEST_F(MoneyTransRoadTest, ATransferMovesTheMoneyAndAFailedOneKeepsTheAmount) {
  struct Case {
    const char* name;
    const char* password;
    const char* status;  // its start
    double amountAfter;
  };
  // Both cases transfer the same amount, so only the password decides the outcome: a refusal
  // leaves 1000.0 in the form for another try, a success clears it to 0.
  const Case cases[] = {
      {"a wrong password", "135790", "资金密码错误", 1000.0},
      {"the customer's password", "246810", "委托请求已发，合同号:L", 0.0},
  };
  for (const Case& c : cases) {
    CZylWnd_MoneyTrans& wnd = Show();
    wnd.m_nReceiver = 1;
    wnd.Form().UpdateData(FALSE);
    TransferForm form(wnd);
    form.Type(CZylWnd_MoneyTrans::kPayerPasswordId, c.password);
    form.Type(CZylWnd_MoneyTrans::kAmountId, "1000.00");
    // The answers are queued in the order the boxes come: Yes to the question before sending, then
    // OK.
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    wnd.OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);
    // The answer arrives from the server on its own time, so the test waits for it and then lets
    // HandleReady deliver it. Only after that do the status and the amount show the outcome.
    ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kLedgerTransfer)) << c.name;
    road_->HandleReady();
    // rfind from position 0 matches only at the very start, so this tests a prefix; the rest of
    // the contract number is left open.
    EXPECT_EQ(Status().rfind(c.status, 0), 0u) << c.name << ": " << Status();
    EXPECT_EQ(wnd.m_dAmount, c.amountAfter) << c.name;
    EXPECT_FALSE(wnd.IsPending()) << c.name;
  }
}

}  // namespace
