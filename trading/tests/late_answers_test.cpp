// Answers that come late, against the trading server, for the windows of the fund, transfer and customer
// services: a request A held past its time-out, a request B sent after it, then A's answer, then B's.  Each
// window shows its own request's result or a clear time-out, never A's result as B's; a window that takes one
// request at a time sends nothing more while B is unanswered; and the request numbers may round on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ordwin/FundPactForm.h"
#include "road/KestroFunView.h"
#include "support/WindowRoadTest.h"
#include "win/input.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylList_OpenFundPactWH.h"
#include "windows/ZylWndVip_HostedForms.h"
#include "windows/ZylWnd_ChanageInfo.h"
#include "windows/ZylWnd_MoneyTrans.h"
#include "windows/ZylWnd_OpenFunAccount.h"
#include "windows/ZylWnd_OpenFundBS.h"
#include "zyltest/BuildFolder.h"

namespace {
namespace late {  // beside the other window tests in one unit

using namespace tradectrl;
using kestrotest::TradingRoad;

constexpr int kWndTypeFundForm = 64;
constexpr int kWndTypeTransfers = 28;
constexpr int kWndTypeCustomerData = 10;
constexpr int kWndTypeFundAccountOpening = 67;
constexpr int kWndTypePacts = 65;
constexpr int kWndTypeBank = 40;
constexpr int kWndTypePassword = 4;

// One window of the table: how it is shown, how the user sends a request of the code (attempt 0 is A, 1 is B,
// 2 a third while B is unanswered), and what it shows of B.
struct FormCase {
  const char* name;
  int requestCode;
  bool oneAtATime;  // a third request is refused while B is unanswered
  std::function<void()> show;
  std::function<void(int attempt)> send;
  std::function<void()> checkTimeOuts;
  std::function<bool()> showsBUnanswered;
  std::function<bool()> showsBsResult;
};

class LateAnswerTest : public kestrotest::WindowRoadTest {
 protected:
  LateAnswerTest()
      : WindowRoadTest("kestro-late-answers", zyltest::InBuildFolder(KESTRO_HOST_FIXTURES), LogIn::kByCase) {}

  void FreshRoad() {
    road_.reset();
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    win::UiDriver::Instance().Reset();
    resource_.m_bShowAnswerBox = 0;
  }
  std::string Status() const { return win::FieldText(road_->Session().m_Status.szText); }
  std::size_t Boxes() const { return win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(); }
  std::string LastBox() const {
    const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return boxes.empty() ? std::string() : boxes.back().text;
  }
  std::size_t Calls() const { return road_->Server().Calls().size(); }
  // How many answers of the code the control announced to the view.
  std::size_t Announced(int requestCode) const {
    std::size_t count = 0;
    for (const kestrotest::HeardAtView& heard : road_->Heard())
      count += heard.message == kAnswerMessage && HIWORD(heard.lParam) == requestCode ? 1 : 0;
    return count;
  }
  bool Answered(int requestCode) {
    const bool answered = road_->AwaitAnswer(requestCode);
    road_->HandleReady();
    return answered;
  }
  static void Type(CZylCtrlGroup& form, ZylCtrlGroup_Item* item, HWND edit, const char* text) {
    form.SetFocusItem(item, 1);
    ::SetWindowTextA(edit, "");
    win::TypeText(edit, text);
  }
  template <class Wnd>
  static HWND EditOf(Wnd& wnd) {
    return ::GetDlgItem(wnd.GetSafeHwnd(), kZylCtrlGroupEditId);
  }

  // The fund form of a purchase (1702): A of 500, B of 700.
  FormCase FundPurchase(CZylWnd_OpenFundBS*& wnd) {
    return {"fund purchase", kFundBuy, true,
            [this, &wnd] {
              road_->Session().m_nFunctionCode = 1702;
              wnd = &Shown<CZylWnd_OpenFundBS>(kWndTypeFundForm);
              ASSERT_TRUE(road_->PumpUntil([&] { return wnd->HasQuote(); }));
            },
            [&wnd](int attempt) {
              Type(wnd->Form(), wnd->Value(kestro::fund::kRowAmount), EditOf(*wnd), attempt == 0 ? "500" : "700");
              wnd->PlaceOrder();
            },
            [&wnd] { wnd->CheckTimeOuts(); },
            [this, &wnd] { return wnd->m_dAmount == 700 && Status().find("C0000000") == std::string::npos; },
            [this, &wnd] { return wnd->m_dAmount == 0 && Status().find(":C00000002") != std::string::npos; }};
  }
  // A transfer between the customer's fund accounts (1304): A of 100, B of 200.
  FormCase Transfer(CZylWnd_MoneyTrans*& wnd) {
    return {"transfer", kLedgerTransfer, true,
            [this, &wnd] {
              road_->Session().m_nFunctionCode = 1304;
              wnd = &Shown<CZylWnd_MoneyTrans>(kWndTypeTransfers);
              wnd->m_nReceiver = 1;
              wnd->Form().UpdateData(FALSE);
            },
            [&wnd](int attempt) {
              CZylCtrlGroup& form = wnd->Form();
              Type(form, wnd->Item(CZylWnd_MoneyTrans::kPayerPasswordId), EditOf(*wnd), kestrotest::kRoadPassword);
              Type(form, wnd->Item(CZylWnd_MoneyTrans::kAmountId), EditOf(*wnd), attempt == 0 ? "100.00" : "200.00");
              if (attempt < 2) win::UiDriver::Instance().ExpectMessageBox(IDYES);  // the confirmation
              wnd->OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);
            },
            [&wnd] { wnd->CheckTimeOuts(); },
            [this, &wnd] { return wnd->IsPending() && Status().find("L0000000") == std::string::npos; },
            [this, &wnd] { return !wnd->IsPending() && Status().find(":L00000002") != std::string::npos; }};
  }
  // A change of the customer's data (1006); its answer shows in a box.
  FormCase CustomerChange(CZylWnd_ChanageInfo*& wnd, std::size_t& boxesBeforeB) {
    return {"customer data change", kCustomerDataChange, false,
            [this, &wnd] {
              wnd = &Shown<CZylWnd_ChanageInfo>(kWndTypeCustomerData);
              ASSERT_TRUE(Answered(kCustomerDataQuery));
            },
            [&wnd](int) {
              win::UiDriver::Instance().ExpectMessageBox(IDYES);  // the confirmation
              wnd->SendModify();
            },
            [&wnd] { wnd->CheckTimeOuts(); },
            [this, &boxesBeforeB] { return Boxes() == boxesBeforeB; },
            [this, &boxesBeforeB] { return Boxes() == boxesBeforeB + 1 && LastBox() == "客户资料修改成功"; }};
  }
  // The risk check (1087) of "开户"; its answer asks to confirm the opening.
  FormCase RiskCheck(CZylWnd_OpenFunAccount*& wnd, std::size_t& boxesBeforeB) {
    return {"fund account opening's risk check", kFundRiskCheck, true,
            [this, &wnd] {
              road_->Session().m_nFunctionCode = 1700;
              wnd = &Shown<CZylWnd_OpenFunAccount>(kWndTypeFundAccountOpening);
              ASSERT_TRUE(Answered(kCustomerDataQuery));
              ASSERT_TRUE(Answered(kFundInfoQuery));
            },
            [&wnd](int) { wnd->PlaceOpening(); },
            [&wnd] { wnd->CheckTimeOuts(); },
            [this, &wnd, &boxesBeforeB] { return wnd->IsRiskCheckPending() && Boxes() == boxesBeforeB; },
            [this, &wnd, &boxesBeforeB] {
              return !wnd->IsRiskCheckPending() && Boxes() == boxesBeforeB + 1 &&
                     LastBox().find("开户") != std::string::npos;
            }};
  }
  // A modification of an agreement (1085 under index 1); its answer shows the contract in a box.
  FormCase PactChange(CZylList_OpenFundPactWH*& list, std::size_t& boxesBeforeB) {
    return {"agreement modification", kFundPactEdit, false,
            [this, &list] {
              list = Shown<CZylList_OpenFundPactWHHost>(kWndTypePacts).GetPactList();
              ASSERT_TRUE(Answered(kFundPactQuery));
            },
            [&list](int) {
              win::UiDriver::Instance().ExpectDialog(
                  CDialog_FundPactWH::kTemplateId, {win::ui::Call([&list] {
                    CZylWnd_OpenFundPactWH& form = list->ActiveDialog()->Form();
                    const ZylCtrlGroup_Item* ok = form.GetCtrlGroup().FindItem(CZylWnd_OpenFundPactWH::kOkButtonId);
                    win::ClickAt(form.GetSafeHwnd(), ok->rect.CenterPoint());
                  })});
              list->Modify();
            },
            [&list] { list->CheckTimeOuts(); },
            [this, &boxesBeforeB] { return Boxes() == boxesBeforeB; },
            [this, &boxesBeforeB] {
              return Boxes() == boxesBeforeB + 1 && LastBox().find("合同号为:C00000002") != std::string::npos;
            }};
  }

  // The bank form's transfer from the bank (1042), with the bank's password; sent only.
  FormCase BankTransfer(CZylWndVip_BankZZ*& wnd) {
    return {"bank transfer", kBankTransfer, false,
            [this, &wnd] {
              road_->Session().m_nFunctionCode = 1300;
              wnd = &Shown<CZylWndVip_BankZZ>(kWndTypeBank);
              ASSERT_TRUE(Answered(kBanksQuery));
            },
            [&wnd](int) {
              CZylWnd_BankZZ& form = wnd->Form();
              ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(CZylWnd_BankZZ::kBankPasswordId), "135246");
              form.GetCtrlGroup().FindItem(CZylWnd_BankZZ::kAmountId)->text = "100.00";
              form.SendBankRequest();
            },
            nullptr, nullptr, nullptr};
  }
  // The password change (the trading password, changed to the one it was); sent only.
  FormCase PasswordChange(CZylWndVip_ChangePassWord*& wnd) {
    return {"password change", kChangePassword, false,
            [this, &wnd] { wnd = &Shown<CZylWndVip_ChangePassWord>(kWndTypePassword); },
            [&wnd](int) {
              CZylWnd_ChangePassword& form = wnd->Form();
              for (const UINT id : {CZylWnd_ChangePassword::kOldPasswordId, CZylWnd_ChangePassword::kNewPasswordId,
                                    CZylWnd_ChangePassword::kRepeatPasswordId})
                ::SetDlgItemText(form.GetSafeHwnd(), static_cast<int>(id), kestrotest::kRoadPassword);
              form.SendPasswordChange();
            },
            nullptr, nullptr, nullptr};
  }

  // A held past its time-out, B sent, A's answer, then B's, as the case's window (shown) sees them.
  void RunLateAnswer(const FormCase& c, std::size_t& boxesBeforeB) {
    road_->Server().Script(c.requestCode, {tradesvc::ScriptedFate::Held, "", ""});
    c.send(0);
    ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(c.requestCode) == 1; }));
    clock_->Advance((kTimeOutSeconds + 1) * 1000);
    c.checkTimeOuts();
    road_->HandleReady();
    EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...");

    c.send(1);
    ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(c.requestCode) == 2; }));
    road_->HandleReady();
    boxesBeforeB = Boxes();
    const std::size_t callsBefore = Calls();
    road_->Server().ReleaseHeld(1);  // A's answer
    ASSERT_TRUE(road_->PumpUntil([&] { return Announced(c.requestCode) == 1; }));
    road_->HandleReady();
    EXPECT_EQ(Status(), kestro::LateAnswerText(c.requestCode)) << "A's answer is told as a late one";
    EXPECT_TRUE(c.showsBUnanswered()) << "A's result is not B's";
    if (c.oneAtATime) {
      c.send(2);
      road_->HandleReady();
    }
    EXPECT_EQ(Calls(), callsBefore) << "nothing more goes out while B is unanswered";

    if (c.requestCode == kFundRiskCheck) win::UiDriver::Instance().ExpectMessageBox(IDNO);  // no opening
    road_->Server().Script(c.requestCode, {});
    road_->Server().ReleaseHeld();  // B's answer
    ASSERT_TRUE(road_->PumpUntil([&] { return Announced(c.requestCode) == 2; }));
    road_->HandleReady();
    EXPECT_TRUE(c.showsBsResult()) << "B shows its own result: " << Status() << " | " << LastBox();
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
  }
};

TEST_F(LateAnswerTest, AnAnswerAfterItsTimeOutIsToldAsLateAndNeverShownAsTheNextRequests) {
  CZylWnd_OpenFundBS* fund = nullptr;
  CZylWnd_MoneyTrans* transfer = nullptr;
  CZylWnd_ChanageInfo* customer = nullptr;
  CZylWnd_OpenFunAccount* opening = nullptr;
  CZylList_OpenFundPactWH* pacts = nullptr;
  std::size_t boxesBeforeB = 0;
  const FormCase cases[] = {
      FundPurchase(fund),
      Transfer(transfer),
      CustomerChange(customer, boxesBeforeB),
      RiskCheck(opening, boxesBeforeB),
      PactChange(pacts, boxesBeforeB),
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRoad();
    ASSERT_GT(road_->LogIn(), 0);
    ASSERT_NO_FATAL_FAILURE(c.show());
    RunLateAnswer(c, boxesBeforeB);
  }
}

// Enter pressed twice on a form that takes one request at a time: the request is confirmed again while its own
// question is up.  That asks no second question, and one request goes out, on the question's Yes.
TEST_F(LateAnswerTest, AFormConfirmedAgainWhileItsQuestionIsUpSendsOnce) {
  CZylWnd_OpenFundBS* fund = nullptr;
  CZylWnd_MoneyTrans* transfer = nullptr;
  const struct {
    FormCase form;
    std::function<void()> fill;  // as the user types, before the question (the question disables the form)
    std::function<void()> send;  // the form sent, its question still to be answered
  } cases[] = {
      {FundPurchase(fund), [&] { Type(fund->Form(), fund->Value(kestro::fund::kRowAmount), EditOf(*fund), "500"); },
       [&] { fund->PlaceOrder(); }},
      {Transfer(transfer),
       [&] {
         CZylCtrlGroup& form = transfer->Form();
         Type(form, transfer->Item(CZylWnd_MoneyTrans::kPayerPasswordId), EditOf(*transfer), kestrotest::kRoadPassword);
         Type(form, transfer->Item(CZylWnd_MoneyTrans::kAmountId), EditOf(*transfer), "100.00");
       },
       [&] { transfer->OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.name);
    FreshRoad();
    ASSERT_GT(road_->LogIn(), 0);
    ASSERT_NO_FATAL_FAILURE(c.form.show());
    resource_.m_bShowAnswerBox = 1;
    road_->Server().Script(c.form.requestCode, {tradesvc::ScriptedFate::Held, "", ""});
    win::UiDriver::Instance().ExpectMessageBox({ui::Call(c.send), ui::Press(IDYES)});
    c.fill();
    c.send();
    ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(c.form.requestCode) >= 1; }));
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    EXPECT_EQ(std::ranges::count_if(boxes, [](const win::UiRecord& box) { return (box.type & MB_TYPEMASK) == MB_YESNO; }),
              1);
    road_->Server().Script(c.form.requestCode, {});
    road_->Server().ReleaseHeld();
    ASSERT_TRUE(Answered(c.form.requestCode));
    EXPECT_EQ(CallsOf(c.form.requestCode), 1);
    resource_.m_bShowAnswerBox = 0;
  }
}

// Enter pressed twice on a form whose Enter posts its confirmation, both keys queued before the form reads the
// first: the second is read before the question comes up and posts the confirmation again, which then comes
// while the question is up.  One question, one request, against a server that answers at once.
TEST_F(LateAnswerTest, TwoEnterKeysQueuedOnAFormAskOneQuestionAndSendOneRequest) {
  CZylWnd_OpenFundBS* fund = nullptr;
  CZylWnd_MoneyTrans* transfer = nullptr;
  CZylWnd_ChanageInfo* customer = nullptr;
  std::size_t boxesBeforeB = 0;
  const struct {
    FormCase form;
    std::function<void()> fill;  // the focus left where Enter confirms
  } cases[] = {
      {FundPurchase(fund), [&] { Type(fund->Form(), fund->Value(kestro::fund::kRowAmount), EditOf(*fund), "500"); }},
      {Transfer(transfer),
       [&] {
         CZylCtrlGroup& form = transfer->Form();
         Type(form, transfer->Item(CZylWnd_MoneyTrans::kPayerPasswordId), EditOf(*transfer), kestrotest::kRoadPassword);
         Type(form, transfer->Item(CZylWnd_MoneyTrans::kAmountId), EditOf(*transfer), "100.00");
       }},
      {CustomerChange(customer, boxesBeforeB),
       [&] {
         CZylCtrlGroup& form = customer->Form();
         form.SetFocusItem(form.FindItem(CZylWnd_ChanageInfo::kAddressId), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.name);
    FreshRoad();
    ASSERT_GT(road_->LogIn(), 0);
    ASSERT_NO_FATAL_FAILURE(c.form.show());
    resource_.m_bShowAnswerBox = 1;
    c.fill();
    ASSERT_TRUE(win::QueueKeyPress(VK_RETURN));
    ASSERT_TRUE(win::QueueKeyPress(VK_RETURN));
    road_->HandleReady();
    ASSERT_TRUE(Answered(c.form.requestCode));
    EXPECT_EQ(CallsOf(c.form.requestCode), 1);
    const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    EXPECT_EQ(std::ranges::count_if(boxes, [](const win::UiRecord& box) { return (box.type & MB_TYPEMASK) == MB_YESNO; }),
              1);
    resource_.m_bShowAnswerBox = 0;
  }
}

// The control numbers a connection's requests from 1 to 32767 and rounds: A is the last number, B the first
// again, and each still reads its own answer.
TEST_F(LateAnswerTest, RequestNumbersThatRoundOnTheConnectionKeepEachAnswerItsOwn) {
  FreshRoad();
  const int connectId = road_->LogIn();
  ASSERT_GT(connectId, 0);
  CZylWnd_OpenFundBS* fund = nullptr;
  std::size_t boxesBeforeB = 0;
  const FormCase c = FundPurchase(fund);
  ASSERT_NO_FATAL_FAILURE(c.show());

  // Requests that nobody reads, answered, until the next number is the last before the round.
  const std::size_t callsBefore = Calls();
  short number = 0;
  std::size_t spent = 0;
  while (number != kMostRequestNumber - 1) {
    tagTradeSendReq block = kestro::MakeSendBlock(connectId, 0, kAfterLogin, "", 0, 0, kAnswerMessage, nullptr);
    ASSERT_EQ(road_->Control().Send(&block, nullptr), 1);
    number = block.nOut;
    ++spent;
  }
  ASSERT_TRUE(road_->Server().WaitForCalls(callsBefore + spent, std::chrono::minutes(5)));
  RunLateAnswer(c, boxesBeforeB);

  std::vector<short> numbers;  // of A and B, as announced
  for (const kestrotest::HeardAtView& heard : road_->Heard())
    if (heard.message == kAnswerMessage && HIWORD(heard.lParam) == kFundBuy)
      numbers.push_back(AnnouncedNumber(heard.lParam));
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], kMostRequestNumber);
  EXPECT_LT(numbers[1], numbers[0]) << "B's number came round";
}

// A form goes (another function is shown) while its request is at the server: the function view reads the
// request's answer as the form would have, and shows it in the status line; one never answered is given up at
// the time-out, and the status line says so.
TEST_F(LateAnswerTest, TheAnswerOfARequestWhoseFormWentIsShownInTheStatusLine) {
  constexpr int kMainPanel = 3;
  CZylWnd_OpenFundBS* fund = nullptr;
  CZylWnd_MoneyTrans* transfer = nullptr;
  CZylWnd_ChanageInfo* customer = nullptr;
  CZylWndVip_BankZZ* bank = nullptr;
  CZylWndVip_ChangePassWord* password = nullptr;
  std::size_t boxesBeforeB = 0;
  const struct {
    FormCase form;
    const char* shown;  // how the status line begins when answered
  } forms[] = {
      {FundPurchase(fund), "委托请求已发，合同号:C00000001"},
      {Transfer(transfer), "委托请求已发，合同号:L00000001"},
      {CustomerChange(customer, boxesBeforeB), "客户资料修改成功"},
      {BankTransfer(bank), "转账成功，流水号: T"},
      {PasswordChange(password), "密码修改成功"},
  };
  for (const auto& f : forms) {
    for (const bool answered : {true, false}) {
      SCOPED_TRACE(std::string(f.form.name) + (answered ? ", answered" : ", never answered"));
      FreshRoad();
      ASSERT_GT(road_->LogIn(), 0);
      ASSERT_NO_FATAL_FAILURE(f.form.show());
      road_->Server().Script(f.form.requestCode,
                             {answered ? tradesvc::ScriptedFate::Held : tradesvc::ScriptedFate::Unanswered, "", ""});
      f.form.send(0);
      ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(f.form.requestCode) == 1; }));
      ASSERT_TRUE(road_->Dock(kMainPanel));
      road_->HandleReady();
      if (answered) {
        road_->Server().Script(f.form.requestCode, {});
        road_->Server().ReleaseHeld();
        EXPECT_TRUE(road_->PumpUntil([&] { return Status().rfind(f.shown, 0) == 0; })) << Status();
      } else {
        clock_->Advance((kTimeOutSeconds + 2) * 1000);
        road_->HandleReady();
        EXPECT_EQ(Status(), "请求响应超时...");
      }
      EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    }
  }
}

// The form goes (here another function is shown; a forced log-off does the same) while its own confirmation is
// up, and the question is then answered Yes: nothing is sent, and nothing touches the window that went.
TEST_F(LateAnswerTest, AFormThatWentWhileItsQuestionWasUpSendsNothingAtTheYes) {
  constexpr int kMainPanel = 3;
  CZylWnd_MoneyTrans* transfer = nullptr;
  const FormCase c = Transfer(transfer);
  FreshRoad();
  ASSERT_GT(road_->LogIn(), 0);
  ASSERT_NO_FATAL_FAILURE(c.show());
  CZylCtrlGroup& form = transfer->Form();
  Type(form, transfer->Item(CZylWnd_MoneyTrans::kPayerPasswordId), EditOf(*transfer), kestrotest::kRoadPassword);
  Type(form, transfer->Item(CZylWnd_MoneyTrans::kAmountId), EditOf(*transfer), "100.00");
  const HWND window = transfer->GetSafeHwnd();
  win::UiDriver::Instance().ExpectMessageBox({ui::Call([&] {
                                                ASSERT_TRUE(road_->Dock(kMainPanel));
                                                EXPECT_FALSE(::IsWindow(window)) << "the form went";
                                              }),
                                              ui::Press(IDYES)});
  transfer->OnZylProcessor(CZylWnd_MoneyTrans::kTransferId, 0);
  road_->HandleReady();
  EXPECT_EQ(CallsOf(c.requestCode), 0);
  EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
}

}  // namespace late
}  // namespace
