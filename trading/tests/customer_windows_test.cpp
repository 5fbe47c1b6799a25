// The customer data window, the fund account opening form and the agreement list against the trading server:
// the accounts offered, the customer's data shown, the change and its answer; the opening modes, the risk check
// and the evaluation page, the opening; the agreements, their addition, modification and deletion through the
// agreement dialog, and the stamps of operations awaited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/WindowRoadTest.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/CustomerData.h"
#include "ordwin/FundPactForm.h"
#include "win/input.h"
#include "windows/ZylList_OpenFundPactWH.h"
#include "windows/ZylWnd_ChanageInfo.h"
#include "windows/ZylWnd_OpenFunAccount.h"
#include "win/shell.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/BuildFolder.h"

namespace {

using namespace tradectrl;
using kestrotest::TradingRoad;

constexpr int kWndTypeCustomerData = 10;
constexpr int kWndTypeFundAccountOpening = 67;
constexpr int kWndTypePacts = 65;

// Each case logs its customer in.
class CustomerWndTest : public kestrotest::WindowRoadTest {
 protected:
  // With kByCase a test calls LogIn itself, so it can choose another customer.
  CustomerWndTest()
      : WindowRoadTest("kestro-customer-windows", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES), LogIn::kByCase) {}

  // The customer data window with the first account's data shown.
  CZylWnd_ChanageInfo& ShowCustomerData() {
    // No query is sent from here: the window asks for the first account's data on its own when it
    // is shown, and the helper just waits for the answer.
    auto& wnd = Shown<CZylWnd_ChanageInfo>(kWndTypeCustomerData);
    EXPECT_TRUE(Answered(kCustomerDataQuery));
    return wnd;
  }
  // Handles what has arrived even after a failed wait. True means that an answer came, not that it
  // was a success: a refused request counts as answered too.
  bool Answered(int requestCode) {
    const bool answered = road_->AwaitAnswer(requestCode);
    road_->HandleReady();
    return answered;
  }
  // Holds every box since the driver's last Reset, in order. Tests that count boxes per row or per
  // step therefore reset first.
  static std::vector<win::UiRecord> MessageBoxes() {
    return win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  }
  // Puts the text straight into the item instead of sending keys. The focus stays on the item,
  // which decides what a following PressKey acts on.
  static void Type(CZylCtrlGroup& form, ZylCtrlGroup_Item* item, const std::string& text) {
    form.SetFocusItem(item, 0);
    item->text = text;
    form.RefreshItem(item);
  }
  // The fund account opening form with the customer's data and the companies shown.
  CZylWnd_OpenFunAccount& ShowOpening() {
    road_->Session().m_nFunctionCode = 1700;
    auto& wnd = Shown<CZylWnd_OpenFunAccount>(kWndTypeFundAccountOpening);
    // The window sends both queries itself when shown. Tests that script an answer to either must
    // do so before calling this.
    EXPECT_TRUE(Answered(kCustomerDataQuery));
    EXPECT_TRUE(Answered(kFundInfoQuery));
    return wnd;
  }
  // The agreement list with the first account's agreements shown.
  CZylList_OpenFundPactWH& ShowPacts() {
    // The list sits inside a host window, so the host is what gets shown and the list is taken
    // from it.
    auto& host = Shown<CZylList_OpenFundPactWHHost>(kWndTypePacts);
    EXPECT_TRUE(Answered(kFundPactQuery));
    return *host.GetPactList();
  }
  // Steps of the agreement dialog while the list runs it: typing into an item of its form, pressing a button.
  static win::UiStep TypeIntoPact(CZylList_OpenFundPactWH& list, UINT item, std::string text) {
    return win::ui::Call([&list, item, text] {
      CZylWnd_OpenFundPactWH& form = list.ActiveDialog()->Form();
      form.GetCtrlGroup().SetFocusItem(form.GetCtrlGroup().FindItem(item), 1);
      // Looked up after the focus has moved, as the edit control serves the focused item. It is
      // emptied first, so the typed text replaces what the row or a default had put there.
      HWND edit = ::GetDlgItem(form.GetSafeHwnd(), kZylCtrlGroupEditId);
      ::SetWindowTextA(edit, "");
      win::TypeText(edit, text);
    });
  }
  static win::UiStep PressInPact(CZylList_OpenFundPactWH& list, UINT button) {
    return win::ui::Call([&list, button] {
      CZylWnd_OpenFundPactWH& form = list.ActiveDialog()->Form();
      // Clicks the middle of the button as a user would, so the form's own mouse handling is
      // tested rather than a direct call.
      win::ClickAt(form.GetSafeHwnd(), form.GetCtrlGroup().FindItem(button)->rect.CenterPoint());
    });
  }
  // One text for each agreement in the server's order, such as "F10086:PACT0001", so a whole
  // vector can be compared at once.
  static std::vector<std::string> PactCodes(const tradesvc::FundOffice& funds) {
    std::vector<std::string> codes;
    for (const auto& [account, pact] : funds.pacts) codes.push_back(account + ":" + win::FieldText(pact.szPact));
    return codes;
  }
  // Offers the key to the window's PreTranslateMessage without using the queue. A true result
  // means that the window consumed it; the key is not dispatched afterwards.
  static BOOL PressKey(CWnd& wnd, WPARAM key) {
    MSG msg{};
    msg.hwnd = wnd.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return wnd.PreTranslateMessage(&msg);
  }
};

TEST_F(CustomerWndTest, OffersEachFundAccountOnceAndShowsTheFirstOnesData) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_TreeGroup& session = road_->Session();
  // Copies the first record to the slot just past the last one and then raises the count, so the
  // array must have room for one more.
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the same fund account again
  ++session.m_nHolderCount;
  session.m_nFunctionCode = 1902;
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();

  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kAccountId)->Entries(),
            (std::vector<std::string>{"F10086", "F10087", "F10088"}));
  // One query, though the first account stands in two records.
  EXPECT_EQ(CallsOf(kCustomerDataQuery), 1);
  EXPECT_EQ(wnd.TitleItem()->text, "3.客户资料");
  EXPECT_EQ(wnd.IdKindItem()->text, "'0'-身份证");
  EXPECT_EQ(wnd.IdNumberItem()->text, "110101199001011234");
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kAddressId)->text, "北京市东城区江海路1号");
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kMobileId)->text, "1380001");
  EXPECT_EQ(wnd.m_nContactMethod, 3);
  EXPECT_EQ(wnd.m_nContactFrequency, 1);
  EXPECT_TRUE(wnd.ModifyButton()->visible) << "the login offers 1006";
}

TEST_F(CustomerWndTest, WithoutAccountsNothingIsAskedAndAChangeIsRefused) {
  ASSERT_GT(road_->LogIn(), 0);
  // Login has filled the records, so the count is cleared after it and before the window reads
  // them.
  road_->Session().m_nHolderCount = 0;
  auto& wnd = Shown<CZylWnd_ChanageInfo>(kWndTypeCustomerData);
  road_->HandleReady();
  wnd.SendModify();
  EXPECT_EQ(CallsOf(kCustomerDataQuery), 0);
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "没有可选择的资金账号");
}

TEST_F(CustomerWndTest, CodesOfTheCustomerRecordShowAsTextsAndEntries) {
  using namespace kestro::customer;
  struct Case {
    const char* name;
    char code;
    const char* idKind;
    int method;
    int frequency;
  };
  // The same code is read against three lists of different length. '6' is a contact method but no
  // frequency, so it gives 6 and 0; '7' is past both; a letter or a zero byte is no digit of any
  // list. Codes without a document kind show three blanks.
  const Case cases[] = {
      {"identity card, no contact", '0', "'0'-身份证", 0, 0},
      {"passport, home phone, three a month", '1', "'1'-护照", 1, 1},
      {"other document, fax, once a year", '3', "'3'-其他证件", 3, 3},
      {"method beyond the frequencies", '6', "   ", 6, 0},
      {"past every list", '7', "   ", 0, 0},
      {"a letter", 'A', "   ", 0, 0},
      {"a zero byte", '\0', "   ", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdKindText(c.code), c.idKind) << c.name;
    EXPECT_EQ(ChoiceOfCode(c.code, kContactMethodCount), c.method) << c.name;
    EXPECT_EQ(ChoiceOfCode(c.code, kContactFrequencyCount), c.frequency) << c.name;
    // The way back keeps a valid choice, so 3 becomes '3'. A choice of 0 always becomes '0', which
    // means that an unknown code such as 'A' is not restored.
    EXPECT_EQ(CodeOfChoice(c.method, kContactMethodCount), c.method ? c.code : '0') << c.name;
  }
}

TEST_F(CustomerWndTest, EnterInTheContactAddressSendsTheChange) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  CZylCtrlGroup& form = wnd.Form();

  // This text is kept in the form, so it also goes out with the change sent from the address
  // further down.
  Type(form, wnd.Item(CZylWnd_ChanageInfo::kPhoneId), "010-65550002");
  PressKey(wnd, VK_RETURN);
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0) << "Enter elsewhere moves on";

  // Queued before the key is pressed, as the question appears while Enter is still being handled.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  Type(form, wnd.Item(CZylWnd_ChanageInfo::kAddressId), "上海市浦东新区海港路8号");
  EXPECT_TRUE(PressKey(wnd, VK_RETURN));
  road_->HandleReady();
  ASSERT_TRUE(Answered(kCustomerDataChange));

  const auto boxes = MessageBoxes();
  // The question and then the result. Only the question had an answer scripted; the result box is
  // recorded all the same.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "确信吗?");
  EXPECT_NE(boxes[0].text.find("F10086"), std::string::npos);
  EXPECT_EQ(boxes[1].text, "客户资料修改成功");
  EXPECT_EQ(boxes[1].caption, "交易信息");
  // The type also carries the button bits, so the icon has to be masked out before comparing.
  EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  // Read from the server's stored profile, so this proves what was sent and kept, not just what
  // the form shows.
  const tagAns_Fun1005 kept = road_->Server().Funds().profiles.at("F10086");
  EXPECT_EQ(win::FieldText(kept.szAddress), "上海市浦东新区海港路8号");
  EXPECT_EQ(win::FieldText(kept.szPhone), "010-65550002");
  EXPECT_EQ(win::FieldText(kept.szIdNumber), "110101199001011234") << "the document is handed back";
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusDone);
}

TEST_F(CustomerWndTest, AChangeWaitsForTheChosenAccountsData) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  const std::string shown = wnd.Item(CZylWnd_ChanageInfo::kAddressId)->text;
  // Choosing an account takes the member, then UpdateData(FALSE) to bring it into the form, then
  // the query.
  wnd.m_nAccountIndex = 1;  // F10087: the back office keeps no data for it
  wnd.Form().UpdateData(FALSE);
  wnd.SendQuery();
  ASSERT_TRUE(Answered(kCustomerDataQuery));
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kAddressId)->text, shown) << "a failed answer keeps the fields";

  // The form now names F10087 but still shows the data of F10086. Sending it would store one
  // customer's data under the other account, so the change is refused until a query for the chosen
  // account succeeds.
  wnd.SendModify();
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "客户资料尚未查询成功,不能修改");
}

TEST_F(CustomerWndTest, StoredDataWiderThanTheChangeIsCutOnlyWhenTheUserAgrees) {
  ASSERT_GT(road_->LogIn(), 0);
  // Cut to 35 bytes this ends in "@examp", so the loss is easy to see in the stored address.
  constexpr char kStoredEmail[] = "zhangsan.customer.of.jianghai@example.com";  // 41 bytes, the change holds 35
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kEmailId)->limit, 35) << "typing stops at the change's field";
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kIdAddressId)->limit, 95);
  wnd.m_nAccountIndex = 2;  // F10088
  wnd.Form().UpdateData(FALSE);
  wnd.SendQuery();
  ASSERT_TRUE(Answered(kCustomerDataQuery));
  // The limit holds for typing alone: an answer wider than the field is shown in full, not cut
  // silently on the way in.
  ASSERT_EQ(wnd.Item(CZylWnd_ChanageInfo::kEmailId)->text, kStoredEmail);
  Type(wnd.Form(), wnd.Item(CZylWnd_ChanageInfo::kPhoneId), "010-65550003");  // only the phone changes

  // Forgets the earlier records, so the box counted below is the one this attempt shows.
  win::UiDriver::Instance().Reset();
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  wnd.SendModify();
  road_->HandleReady();
  ASSERT_EQ(MessageBoxes().size(), 1u);
  // The warning lists the fields that would lose text; just the e-mail is too wide here, although
  // the phone is what the user changed.
  EXPECT_EQ(MessageBoxes()[0].text, "以下资料超出可修改的长度，修改后将被截断:\n  E-Mail:\n是否继续修改？");
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0) << "no: nothing is cut";

  // Two questions need a Yes: the first agrees to the cutting, the second is the usual one before
  // a change is sent.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.SendModify();
  ASSERT_TRUE(Answered(kCustomerDataChange));
  const tagAns_Fun1005 kept = road_->Server().Funds().profiles.at("F10088");
  EXPECT_EQ(win::FieldText(kept.szPhone), "010-65550003");
  EXPECT_EQ(win::FieldText(kept.szEmail), std::string(kStoredEmail, 35)) << "cut as agreed";
}

TEST_F(CustomerWndTest, ARefusedChangeShowsItsMessageAsAnError) {
  ASSERT_GT(road_->LogIn(), 0);
  // Scripts the change alone; the data query still succeeds, otherwise the change would be refused
  // before it reached the server.
  road_->Server().Script(kCustomerDataChange, {tradesvc::ScriptedFate::Refused, "151", "证件信息不符"});
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.SendModify();
  ASSERT_TRUE(Answered(kCustomerDataChange));
  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The server's message is shown as it stands, without its code 151.
  EXPECT_EQ(boxes[1].text, "证件信息不符");
  EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
}

TEST_F(CustomerWndTest, ANoToTheQuestionOrALostAnswerSendsNothingMore) {
  ASSERT_GT(road_->LogIn(), 0);
  // The server receives the change but sends no answer, which leaves the time-out as the one way
  // for the wait to end.
  road_->Server().Script(kCustomerDataChange, {tradesvc::ScriptedFate::Unanswered, "", ""});
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  wnd.SendModify();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0);

  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.SendModify();
  // Answered cannot be used as no answer will come; the test waits until the server has seen the
  // request.
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kCustomerDataChange) == 1; }));
  // One second past the limit, in milliseconds, on the test's own clock, so no real time is spent.
  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  wnd.CheckTimeOuts();
  // A second check must find nothing left to expire and leave the failed state as it is.
  wnd.CheckTimeOuts();
  EXPECT_EQ(road_->View().m_Status.nState, kestro::kStatusFailed);
  EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...");
}

TEST_F(CustomerWndTest, OpensAFundAccountAtTheChosenCompanyAfterTheRiskCheck) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_OpenFunAccount& wnd = ShowOpening();
  EXPECT_EQ(wnd.CustomerCodeItem()->text, "10086");
  EXPECT_EQ(wnd.CustomerNameItem()->text, "张三");
  EXPECT_EQ(wnd.IdNumberItem()->text, "110101199001011234");
  EXPECT_EQ(wnd.Item(CZylWnd_OpenFunAccount::kAddressId)->text, "北京市东城区江海路1号");
  EXPECT_EQ(wnd.Item(CZylWnd_OpenFunAccount::kCompanyId)->Entries(),
            (std::vector<std::string>{"8001  江海基金", "8002  平海基金", "8003  浦江基金"}));

  // Index 2 is the third entry, 8003, so the test would notice if the first company were always
  // taken.
  wnd.m_nCompanyIndex = 2;
  wnd.Form().UpdateData(FALSE);
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  // Sends the risk check first. The opening follows from handling that answer, so the question's
  // reply is queued beforehand and the two answers are awaited in this order.
  wnd.PlaceOpening();
  ASSERT_TRUE(Answered(kFundRiskCheck));
  ASSERT_TRUE(Answered(kFundAccountOpen));

  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The question writes code and name with one blank, while the list entries have two.
  EXPECT_NE(boxes[0].text.find("8003 浦江基金"), std::string::npos);
  EXPECT_EQ(boxes[1].text, "基金开户成功");
  EXPECT_EQ(boxes[1].caption, "交易信息");
  const tradesvc::FundOffice funds = road_->Server().Funds();
  EXPECT_NE(funds.FindAccount("F10086", "8003"), nullptr);
  const auto calls = road_->Server().Calls();
  // Looks at the bytes the server received, since the stored account does not show every field of
  // the request.
  const auto opening = std::find_if(calls.begin(), calls.end(), [](const tradesvc::TradeCall& call) {
    return call.requestCode == kFundAccountOpen;
  });
  ASSERT_NE(opening, calls.end());
  // The size must match before the copy below, or memcpy could read past the received bytes.
  ASSERT_EQ(opening->record.size(), sizeof(tagReq_Fun1086));
  tagReq_Fun1086 sent;
  std::memcpy(&sent, opening->record.data(), sizeof sent);
  // The customer has several records: each board's code is taken on its own, and the block's
  // record does not decide it.
  EXPECT_EQ(win::FieldText(sent.szShanghaiHolder), "A123456789");
  EXPECT_EQ(win::FieldText(sent.szShenzhenHolder), "0123456791") << "the last Shenzhen record's";
  EXPECT_EQ(win::FieldText(sent.szTaAccount), "") << "a first account at the company";
}

TEST_F(CustomerWndTest, AnOpeningStopsWithoutItsFundAccountOrACompany) {
  struct Case {
    const char* name;
    bool companies;
    int mode;
    const char* taAccount;
    const char* refusal;
  };
  const Case cases[] = {
      {"opened elsewhere without the fund account", true, CZylWnd_OpenFunAccount::kOpenedElsewhere, "",
       "基金账号不能为空！"},
      {"no company answered", false, CZylWnd_OpenFunAccount::kFirstAccount, "", "基金没有对应要开户的基金公司！"},
  };
  ASSERT_GT(road_->LogIn(), 0);
  for (const Case& c : cases) {
    // Keeps the count of one box true for each row, as boxes of the row before would otherwise be
    // added.
    win::UiDriver::Instance().Reset();
    // Set before ShowOpening, which makes the window send the query. The first row passes a
    // default answer, so the companies arrive as usual.
    road_->Server().Script(kFundInfoQuery, c.companies ? tradesvc::ScriptedAnswer{}
                                                       : tradesvc::ScriptedAnswer{tradesvc::ScriptedFate::Refused,
                                                                                  "501", "无基金信息"});
    CZylWnd_OpenFunAccount& wnd = ShowOpening();
    wnd.m_nOpenMode = c.mode;
    wnd.Form().UpdateData(FALSE);
    // Runs before the text is set, because a change to the first-account mode empties the field.
    wnd.OnOpenModeChanged();
    wnd.Item(CZylWnd_OpenFunAccount::kTaAccountId)->text = c.taAccount;
    // Calls Open directly, so the refusals are tested without a risk check having to pass first.
    wnd.Open();
    ASSERT_EQ(MessageBoxes().size(), 1u) << c.name;
    EXPECT_EQ(MessageBoxes()[0].text, c.refusal) << c.name;
  }
  EXPECT_EQ(CallsOf(kFundAccountOpen), 0);
}

TEST_F(CustomerWndTest, TheFirstOpeningModeEmptiesAndDisablesTheFundAccount) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_OpenFunAccount& wnd = ShowOpening();
  ZylCtrlGroup_Item* taAccount = wnd.Item(CZylWnd_OpenFunAccount::kTaAccountId);
  EXPECT_FALSE(taAccount->enabled);
  wnd.m_nOpenMode = CZylWnd_OpenFunAccount::kOpenedElsewhere;
  wnd.OnOpenModeChanged();
  EXPECT_TRUE(taAccount->enabled);
  // Filled on purpose, so that the empty text at the end can only come from going back to the
  // first mode.
  taAccount->text = "TA0090086";
  wnd.m_nOpenMode = CZylWnd_OpenFunAccount::kFirstAccount;
  wnd.OnOpenModeChanged();
  EXPECT_FALSE(taAccount->enabled);
  EXPECT_EQ(taAccount->text, "");
}

TEST_F(CustomerWndTest, AnUnevaluatedCustomerIsOfferedOnlyAPlainEvaluationAddress) {
  struct Case {
    const char* name;
    const char* setting;
    int answer;
    bool opened;
  };
  // The address becomes a command line parameter of the browser, where a blank would start another
  // parameter and a quote would change the grouping. It must also be a web address. Whatever fails
  // this is treated like no address at all, even after Yes.
  const Case cases[] = {
      {"No leaves it", "https://risk.example.com/eval?id=20010", IDNO, false},
      {"Yes opens the page", "https://risk.example.com/eval?id=20010", IDYES, true},
      {"an address with a blank", "https://risk.example.com/a b", IDYES, false},
      {"an address with a quote", "http://risk.example.com/\"x", IDYES, false},
      {"not a web address", "file:///etc/passwd", IDYES, false},
      {"no address set", "", IDYES, false},
  };
  // This customer has no risk evaluation, so every attempt in the loop ends at the question
  // instead of the opening.
  ASSERT_GT(road_->LogIn("20010", "135790"), 0);
  CZylWnd_OpenFunAccount& wnd = ShowOpening();
  for (const Case& c : cases) {
    win::UiDriver::Instance().Reset();
    win::ClearShellRequests();
    // The same window serves all rows, so the setting has to be read anew at each attempt: after a
    // good address the next row's bad one must already count.
    ASSERT_TRUE(CZylDataChannelCtrl::WritePrivateProfileString_UserDef("FUNEVALUATEADDR", c.setting));
    win::UiDriver::Instance().ExpectMessageBox(c.answer);
    wnd.PlaceOpening();
    ASSERT_TRUE(Answered(kFundRiskCheck)) << c.name;
    const auto boxes = MessageBoxes();
    ASSERT_GE(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, "当前账号还没有进行风险承受能力，不允许进行开户操作,是否进行评估？") << c.name;
    const auto opened = win::ShellRequests();
    ASSERT_EQ(opened.size(), c.opened ? 1u : 0u) << c.name;
    if (c.opened) {
      EXPECT_EQ(opened[0].target, "iexplore.exe");
      EXPECT_EQ(opened[0].parameters, c.setting);
    }
    // A second box appears only when the user said Yes and the address could not be used. No ends
    // with the question alone, and a page that opens needs no message.
    const bool refused = c.answer == IDYES && !c.opened;
    ASSERT_EQ(boxes.size(), refused ? 2u : 1u) << c.name;
    if (refused) {
      EXPECT_EQ(boxes[1].text, "没有设置风险评估网页地址") << c.name;
    }
  }
  EXPECT_EQ(CallsOf(kFundAccountOpen), 0);
}

TEST_F(CustomerWndTest, OneRiskCheckAtATimeUntilItsAnswerOrTimeOut) {
  ASSERT_GT(road_->LogIn(), 0);
  road_->Server().Script(kFundRiskCheck, {tradesvc::ScriptedFate::Unanswered, "", ""});
  CZylWnd_OpenFunAccount& wnd = ShowOpening();
  wnd.PlaceOpening();
  // Pressed again while the first check has no answer; it must not send another one.
  wnd.PlaceOpening();
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundRiskCheck) == 1; }));
  // Handles whatever else is ready before counting again, so that a second request arriving late
  // would be noticed.
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kFundRiskCheck), 1);
  EXPECT_TRUE(wnd.IsRiskCheckPending());
  for (const tradesvc::TradeCall& call : road_->Server().Calls()) {
    if (call.requestCode != kFundRiskCheck) continue;
    const std::string bytes(call.record.begin(), call.record.end());
    EXPECT_EQ(bytes.size(), sizeof(tagReq_Fun1087));
    // The length 7 is given because the text contains a zero: the six characters and the closing
    // zero are both compared.
    EXPECT_EQ(bytes.substr(offsetof(tagTradeAccount, szFundAccount), 7), std::string("F10086\0", 7))
        << "the first record's account block";
    // Nothing but 17 zero bytes follows the account block in the risk check.
    EXPECT_EQ(bytes.substr(sizeof(tagTradeAccount)), std::string(17, '\0'));
  }

  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  wnd.CheckTimeOuts();
  EXPECT_FALSE(wnd.IsRiskCheckPending());
  EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...");
  // The time-out has ended the wait, so a new check may go out. The server's count runs on from
  // the first, hence 2.
  wnd.PlaceOpening();
  EXPECT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundRiskCheck) == 2; }));
}

TEST_F(CustomerWndTest, EachAgreementOperationReloadsTheListAfterItsBox) {
  using Pact = CZylWnd_OpenFundPactWH;
  struct Case {
    const char* name;
    std::function<void(CZylList_OpenFundPactWH&)> run;
    const char* word;
    std::vector<std::string> pactsAfter;
    double firstAmount;
  };
  // Types a complete agreement into an empty dialog. The steps are queued first and run in order
  // inside list.Add, which returns after the OK button has closed the dialog.
  const auto add = [this](CZylList_OpenFundPactWH& list) {
    win::UiDriver::Instance().ExpectDialog(
        CDialog_FundPactWH::kTemplateId,
        {TypeIntoPact(list, Pact::kCompanyId, "8001"), TypeIntoPact(list, Pact::kTaAccountId, "TA0010086"),
         TypeIntoPact(list, Pact::kFundId, "050002"), TypeIntoPact(list, Pact::kFundInnerId, "JH050002"),
         TypeIntoPact(list, Pact::kPeriodTypeId, "1"),
         TypeIntoPact(list, Pact::kPeriodCountId, "1"), TypeIntoPact(list, Pact::kAmountId, "200.00"),
         TypeIntoPact(list, Pact::kNextDebitDateId, "20270201"), PressInPact(list, Pact::kOkButtonId)});
    list.Add();
  };
  // Types the amount alone; the remaining fields come from the selected row, so the agreement
  // keeps its code PACT0001.
  const auto modify = [this](CZylList_OpenFundPactWH& list) {
    win::UiDriver::Instance().ExpectDialog(
        CDialog_FundPactWH::kTemplateId,
        {TypeIntoPact(list, Pact::kAmountId, "800.00"), PressInPact(list, Pact::kOkButtonId)});
    list.Modify();
  };
  // Deleting opens no dialog, just a question, which needs its Yes queued.
  const auto remove = [](CZylList_OpenFundPactWH& list) {
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    list.Delete();
  };
  // Adding leaves PACT0001 first with its 500 and puts the new agreement, numbered P000001 by the
  // server, behind it. Modifying changes that 500 to 800. After the deletion nothing is left, so
  // the 0 is not compared.
  const Case cases[] = {
      {"add", add, "增加", {"F10086:PACT0001", "F10086:P000001"}, 500},
      {"modify", modify, "修改", {"F10086:PACT0001"}, 800},
      {"delete", remove, "删除", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning the new road directly would build it while the old one still exists; the reset
    // makes sure the old one is gone first.
    road_.reset();  // a fresh back office for each operation
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_GT(road_->LogIn(), 0);
    win::UiDriver::Instance().Reset();
    CZylList_OpenFundPactWH& list = ShowPacts();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.CountText(), "共1条");
    c.run(list);
    ASSERT_TRUE(Answered(kFundPactEdit));
    // Deleting has shown its question as well, so the result is always the last box, not the only
    // one.
    const auto boxes = MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "提示信息") << boxes.back().text;
    // rfind from position 0 tests the beginning of the text; the contract number that follows is
    // left open.
    EXPECT_EQ(boxes.back().text.rfind(std::string(c.word) + "协议请求指令已发\r\n合同号为:", 0), 0u) << boxes.back().text;
    // The test does not ask for this query: the list sends it by itself once the result box has
    // closed.
    ASSERT_TRUE(Answered(kFundPactQuery)) << "the list is asked again";
    EXPECT_EQ(PactCodes(road_->Server().Funds()), c.pactsAfter);
    EXPECT_EQ(list.GetItemCount(), static_cast<int>(c.pactsAfter.size()));
    EXPECT_EQ(list.CountText(), "共" + std::to_string(c.pactsAfter.size()) + "条");
    if (!c.pactsAfter.empty()) {
      EXPECT_DOUBLE_EQ(road_->Server().Funds().pacts.front().second.dAmount, c.firstAmount);
    }
    // Checked inside the loop, because the Reset of the next row would wipe out an unused dialog
    // or question unnoticed.
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
  }
}

TEST_F(CustomerWndTest, ACancelledDialogOrANoSendsNoAgreementRequest) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylList_OpenFundPactWH& list = ShowPacts();
  std::string shown;
  win::UiDriver::Instance().ExpectDialog(
      CDialog_FundPactWH::kTemplateId,
      {win::ui::Call([&] {
         // Read while the dialog is open, as its form is no longer reachable after Modify returns;
         // shown is declared outside for that reason.
         CZylCtrlGroup& group = list.ActiveDialog()->Form().GetCtrlGroup();
         shown = group.FindItem(CZylWnd_OpenFundPactWH::kPactId)->text + "|" +
                 group.FindItem(CZylWnd_OpenFundPactWH::kAmountId)->text;
       }),
       TypeIntoPact(list, CZylWnd_OpenFundPactWH::kAmountId, "900.00"),
       PressInPact(list, CZylWnd_OpenFundPactWH::kCancelButtonId)});
  // 900.00 has been typed by the time Cancel is pressed, so an edit that leaked out would reach
  // the server and be counted.
  list.Modify();
  EXPECT_EQ(shown, "PACT0001|500.00") << "the dialog opens with the row";
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  list.Delete();
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kFundPactEdit), 0);
  const auto boxes = MessageBoxes();
  // The one box is the deletion's question: cancelling the dialog shows none, and a No is followed
  // by no result.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "协议代码:PACT0001\n_______________________________\n删除基金协议,请确认?\n");
  EXPECT_EQ(PactCodes(road_->Server().Funds()), std::vector<std::string>{"F10086:PACT0001"});
  EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
}

TEST_F(CustomerWndTest, AgreementOperationsKeepTheirOwnStamps) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylList_OpenFundPactWH& list = ShowPacts();
  // The first edit's answer is kept back by the server until ReleaseHeld, so both operations are
  // outstanding together.
  road_->Server().Script(kFundPactEdit, {tradesvc::ScriptedFate::Held, "", ""});
  win::UiDriver::Instance().ExpectDialog(CDialog_FundPactWH::kTemplateId,
                                         {PressInPact(list, CZylWnd_OpenFundPactWH::kOkButtonId)});
  list.Modify();
  // The first edit must have reached the server before the script changes, or it could be given
  // the fate meant for the deletion.
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundPactEdit) == 1; }));
  road_->Server().Script(kFundPactEdit, {tradesvc::ScriptedFate::Unanswered, "", ""});
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  list.Delete();
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kFundPactEdit) == 2; }));
  std::vector<int> indexes;
  for (const tradesvc::TradeCall& call : road_->Server().Calls())
    if (call.requestCode == kFundPactEdit) indexes.push_back(call.accountIndex);
  // The index sent with a request is what tells the two waits apart, as both use the same request
  // code.
  EXPECT_EQ(indexes, (std::vector<int>{1, 2})) << "each operation under its own index";

  // The modification's answer arrives while the deletion is the latest request; it must still be
  // matched to the modification, as the box text below shows.
  road_->Server().ReleaseHeld();
  ASSERT_TRUE(Answered(kFundPactEdit));
  ASSERT_TRUE(Answered(kFundPactQuery));
  EXPECT_EQ(MessageBoxes().back().text.rfind("修改协议请求指令已发", 0), 0u) << MessageBoxes().back().text;
  // Just the deletion can still expire. Had the first answer cleared both stamps, no time-out text
  // would appear here.
  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  list.CheckTimeOuts();
  EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...") << "the deletion is still awaited";
}

}  // namespace
