// The customer data window and the fund account opening form against the trading server: the accounts offered,
// the customer's data shown, the change and its answer, the opening modes, the risk check and the evaluation
// page, the opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "support/TradingRoad.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/CustomerData.h"
#include "windows/ZylWnd_ChanageInfo.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using namespace tradectrl;
using kestrotest::TradingRoad;

constexpr int kWndTypeCustomerData = 10;
constexpr int kTimeOutSeconds = 20;

class CustomerWndTest : public zyltest::ClientHomeRootTest {
 protected:
  CustomerWndTest() : ClientHomeRootTest("kestro-customer-windows") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    win::UiDriver::Instance().Reset();
    resource_.m_nTimeOut = kTimeOutSeconds;
    g_pKestroResource = &resource_;
    road_ = std::make_unique<TradingRoad>(KESTRO_HOST_FIXTURES);
    ASSERT_TRUE(road_->IsReady());
  }
  void TearDown() override {
    road_.reset();
    g_pKestroResource = nullptr;
    win::UiDriver::Instance().Reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  template <class Wnd>
  Wnd& Docked(int wndType) {
    EXPECT_TRUE(road_->View().SetZylWndDockMode(wndType));
    POSITION pos = road_->View().GetFirstZylMiniDockPosition();
    auto* wnd = pos ? dynamic_cast<Wnd*>(road_->View().GetNextZylMiniDock(pos)->pWnd) : nullptr;
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // The customer data window with the first account's data shown.
  CZylWnd_ChanageInfo& ShowCustomerData() {
    auto& wnd = Docked<CZylWnd_ChanageInfo>(kWndTypeCustomerData);
    EXPECT_TRUE(Answered(kCustomerDataQuery));
    return wnd;
  }
  bool Answered(int requestCode) {
    const bool answered = road_->AwaitAnswer(requestCode);
    road_->HandleReady();
    return answered;
  }
  int CallsOf(int requestCode) const {
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const tradesvc::TradeCall& call) {
      return call.requestCode == requestCode;
    }));
  }
  static std::vector<win::UiRecord> MessageBoxes() {
    return win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  }
  static void Type(CZylCtrlGroup& form, ZylCtrlGroup_Item* item, const std::string& text) {
    form.SetFocusItem(item, 0);
    item->text = text;
    form.RefreshItem(item);
  }
  static BOOL PressKey(CWnd& wnd, WPARAM key) {
    MSG msg{};
    msg.hwnd = wnd.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return wnd.PreTranslateMessage(&msg);
  }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  std::unique_ptr<TradingRoad> road_;
};

TEST_F(CustomerWndTest, OffersEachFundAccountOnceAndShowsTheFirstOnesData) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_TreeGroup& session = road_->Session();
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the same fund account again
  ++session.m_nHolderCount;
  session.m_nFunctionCode = 1902;
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();

  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kAccountId)->Entries(),
            (std::vector<std::string>{"F10086", "F10087", "F10088"}));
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
  road_->Session().m_nHolderCount = 0;
  auto& wnd = Docked<CZylWnd_ChanageInfo>(kWndTypeCustomerData);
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
    EXPECT_EQ(CodeOfChoice(c.method, kContactMethodCount), c.method ? c.code : '0') << c.name;
  }
}

TEST_F(CustomerWndTest, EnterInTheContactAddressSendsTheChange) {
  ASSERT_GT(road_->LogIn(), 0);
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  CZylCtrlGroup& form = wnd.Form();

  Type(form, wnd.Item(CZylWnd_ChanageInfo::kPhoneId), "010-65550002");
  PressKey(wnd, VK_RETURN);
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0) << "Enter elsewhere moves on";

  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  Type(form, wnd.Item(CZylWnd_ChanageInfo::kAddressId), "上海市浦东新区海港路8号");
  EXPECT_TRUE(PressKey(wnd, VK_RETURN));
  road_->HandleReady();
  ASSERT_TRUE(Answered(kCustomerDataChange));

  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "确信吗?");
  EXPECT_NE(boxes[0].text.find("F10086"), std::string::npos);
  EXPECT_EQ(boxes[1].text, "客户资料修改成功");
  EXPECT_EQ(boxes[1].caption, "交易信息");
  EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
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
  wnd.m_nAccountIndex = 1;  // F10087: the back office keeps no data for it
  wnd.Form().UpdateData(FALSE);
  wnd.SendQuery();
  ASSERT_TRUE(Answered(kCustomerDataQuery));
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
  EXPECT_EQ(wnd.Item(CZylWnd_ChanageInfo::kAddressId)->text, shown) << "a failed answer keeps the fields";

  wnd.SendModify();
  road_->HandleReady();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "客户资料尚未查询成功,不能修改");
}

TEST_F(CustomerWndTest, ARefusedChangeShowsItsMessageAsAnError) {
  ASSERT_GT(road_->LogIn(), 0);
  road_->Server().Script(kCustomerDataChange, {tradesvc::ScriptedFate::Refused, "151", "证件信息不符"});
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.SendModify();
  ASSERT_TRUE(Answered(kCustomerDataChange));
  const auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "证件信息不符");
  EXPECT_EQ(boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
}

TEST_F(CustomerWndTest, ANoToTheQuestionOrALostAnswerSendsNothingMore) {
  ASSERT_GT(road_->LogIn(), 0);
  road_->Server().Script(kCustomerDataChange, {tradesvc::ScriptedFate::Unanswered, "", ""});
  CZylWnd_ChanageInfo& wnd = ShowCustomerData();
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  wnd.SendModify();
  EXPECT_EQ(CallsOf(kCustomerDataChange), 0);

  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  wnd.SendModify();
  ASSERT_TRUE(road_->PumpUntil([&] { return CallsOf(kCustomerDataChange) == 1; }));
  clock_->Advance((kTimeOutSeconds + 1) * 1000);
  wnd.CheckTimeOuts();
  wnd.CheckTimeOuts();
  EXPECT_EQ(road_->View().m_Status.nState, kestro::kStatusFailed);
  EXPECT_EQ(win::FieldText(road_->View().m_Status.szText), "请求响应超时...");
}

}  // namespace
