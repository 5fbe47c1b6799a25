// The other-orders window: the request it hands the trading control per mode, its refusals, the answer it
// shows, the Enter key on a typed code and the way back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/OrderWndTest.h"
#include "windows/ZylWndVip_OtherBS.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

// Drives the other-orders window against a scripted control that keeps each request it is handed.
// A test sets the accounts, shows the window for a function code, fills the form, queues the
// replies to the message boxes and then sends, because the boxes open inside the send call. The
// request is then checked byte by byte in control_.sent. For answers, a scripted answer set is
// stored first and the window is then sent the announcement message 0x5013, as the control would
// do.
constexpr int kOtherOrdersWndType = 22;

class OtherOrdersWndTest : public OrderWndTest {
 protected:
  // The function code picks the mode: 1400 to 1403 give modes 0 to 3.
  CZylWndVip_OtherBS& ShowOtherBS(int function) {
    auto* wnd = dynamic_cast<CZylWndVip_OtherBS*>(Show(kOtherOrdersWndType, function));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // An account whose record holds a text at byte 233, a credit account before it.
  void SetTwoAccounts() {
    tagAns_Fun1020_Ext account = Account("A1", "F1");
    // Copies eight bytes without a NUL, "T233abcd". The record's field must end in a NUL, so the
    // order is expected to carry only "T233abc".
    std::memcpy(reinterpret_cast<char*>(&account) + kHolderTextOffset, "T233abcdef", 8);
    // The credit account stands first, so a window that failed to leave it out would show and send
    // C1 in place of A1.
    SetAccounts({Account("C1", "F2", true), account});
  }
  // The form holds a known stock; price and quantity as typed.
  static void Fill(CZylWndVip_OtherBS& wnd, const char* price, const char* quantity) {
    CZylWnd_CreateBS& form = wnd.Form();
    form.SetCode("160105");
    win::CopyToField(form.m_Quote.szCode, "160105");
    win::CopyToField(form.m_Quote.szName, "南方积配");
    // The board is kept in the upper 16 bits, so 1 << 16 is board 1, which the sent record must
    // show at byte 157.
    form.m_Quote.nBoardWord = 1 << 16;
    form.m_bQuoteValid = 1;
    form.GetDlgItem(CZylWnd_CreateBS::kPriceId)->SetWindowText(price);
    form.GetDlgItem(CZylWnd_CreateBS::kQuantityId)->SetWindowText(quantity);
  }
  static std::string Text(const CWnd* window) {
    char text[64] = "";
    window->GetWindowText(text, sizeof text);
    return text;
  }
  // Reads the window's own style bit; IsWindowVisible would also depend on its parents being
  // shown.
  static bool Shown(const CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
  // With no box recorded this gives an empty record, so a test can compare the text with "" to
  // show that nothing was asked.
  static win::UiRecord LastBox() {
    const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
    return boxes.empty() ? win::UiRecord{} : boxes.back();
  }
  static bool ButtonEnabled(CZylWndVip_OtherBS& wnd) {
    return wnd.Form().GetDlgItem(CZylWnd_CreateBS::kOrderButtonId)->IsWindowEnabled() != FALSE;
  }
  // Hands the key to the pre-translate step alone, without dispatching it; true means it was taken
  // there and the control would not get it.
  static bool KeyTaken(CWnd& target, UINT key) {
    MSG msg{};
    msg.hwnd = target.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return win::PreTranslate(msg);
  }
};

// One row per mode. The two price inputs differ on purpose, so that the expected price shows which
// one the mode reads.
struct ModeCase {
  const char* name;
  int function;
  const char* typedPrice;
  double formPrice;  // the hidden price of the LOF modes
  const char* title;
  const char* button;
  bool priceShown;
  char side;
  std::int32_t price;
  char fundKind;
  char orderKind;
  const char* question;
};

// The price sent is in ten-thousandths: 2.5 gives 25000 and 10.01 gives 100100. A subscription
// sends 10000 although 7.77 is typed and the form holds 3.2, while a redemption sends the form's
// 1.2345 as 12345.
TEST_F(OtherOrdersWndTest, EachModeShowsItsFormAndSendsItsRecordStraightToTheControl) {
  const ModeCase cases[] = {
      {"warrant exercise", 1400, "2.5", 0, "权证行权", "行权", true, 'B', 25000, 0, '1',
       "股东代码: A1 F1\n行权品种: 160105 南方积配\n行权数量: 300\n行权价格: 2.500"},
      {"bond conversion sells", 1401, "10.01", 0, "债转股", "转债", true, 'S', 100100, 0, '4',
       "股东代码: A1 F1\n转债品种: 160105 南方积配\n转股数量: 300\n转股价格: 10.010"},
      {"subscription at 1.0000 whatever the form holds", 1402, "7.77", 3.2, "LOF申购", "申购", false, 'B', 10000,
       'G', '2', "股东代码: A1 F1\n申购品种: 160105 南方积配\n申购数量:300"},
      {"redemption at the form's price", 1403, "", 1.2345, "LOF赎回", "赎回", false, 'B', 12345, 'H', '2',
       "股东代码: A1 F1\n赎回品种: 160105 南方积配\n赎回数量: 300"},
  };
  SetTwoAccounts();
  for (const ModeCase& c : cases) {
    CZylWndVip_OtherBS& wnd = ShowOtherBS(c.function);
    EXPECT_EQ(wnd.Mode(), c.function - 1400) << c.name;
    EXPECT_EQ(Text(&wnd.Form()), c.title) << c.name;
    EXPECT_EQ(Text(wnd.Form().GetDlgItem(CZylWnd_CreateBS::kOrderButtonId)), c.button) << c.name;
    EXPECT_EQ(Shown(*wnd.Form().GetDlgItem(CZylWnd_CreateBS::kPriceId)), c.priceShown) << c.name;
    EXPECT_EQ(Shown(wnd.OwnItem()), c.priceShown) << c.name;
    EXPECT_EQ(wnd.Form().m_cSide, c.side) << c.name;
    ASSERT_EQ(wnd.Form().Holders().Count(), 1) << c.name << ": the credit account is left out";

    Fill(wnd, c.typedPrice, "300");
    // Set after Fill, so that it is the last price written before the send.
    wnd.Form().m_dPrice = c.formPrice;
    // The control keeps requests over the whole loop; without this the count of 1 and the use of
    // sent[0] below would hold for the first mode only.
    control_.sent.clear();
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    EXPECT_TRUE(wnd.SendOtherOrder()) << c.name;
    EXPECT_EQ(LastBox().text, c.question) << c.name;
    EXPECT_EQ(LastBox().caption, "确认") << c.name;

    ASSERT_EQ(control_.sent.size(), 1u) << c.name;
    const zyltest::SentRequest& sent = control_.sent[0];
    EXPECT_EQ(sent.block.nRequestCode, 1013) << c.name;
    EXPECT_EQ(sent.block.nConnectID, kConnectId) << c.name;
    EXPECT_EQ(sent.block.nAccountIndex, 0) << c.name;
    EXPECT_EQ(sent.block.nDataSize, 238) << c.name;
    EXPECT_EQ(sent.block.nReplyMsg, 0x5013) << c.name;
    ASSERT_NE(wnd.GetFunView(), nullptr);
    EXPECT_EQ(sent.block.nReplyWnd, static_cast<int>(HandleToUlong(wnd.GetFunView()->GetSafeHwnd())))
        << c.name << ": announced through the view, which outlives the window";
    EXPECT_EQ(std::string(sent.block.szRoute, 2), "R1") << c.name;
    // Asserted before the raw reads below, which go as far as byte 201.
    ASSERT_EQ(sent.record.size(), 238u) << c.name;
    const std::string& record = sent.record;
    std::int32_t price = 0;
    std::int32_t quantity = 0;
    std::memcpy(&quantity, record.data() + 182, 4);
    std::memcpy(&price, record.data() + 186, 4);
    EXPECT_EQ(quantity, 300) << c.name;
    EXPECT_EQ(price, c.price) << c.name;
    EXPECT_EQ(record[190], c.fundKind) << c.name;
    EXPECT_EQ(record[191], c.orderKind) << c.name;
    EXPECT_EQ(record[157], 1) << c.name << ": the board";
    // Built from a pointer, the text ends at the first NUL, so this also needs the field to be
    // ended.
    EXPECT_EQ(std::string(record.data() + 158), "A1") << c.name;
    EXPECT_EQ(std::string(record.data() + 174), "160105") << c.name;
    EXPECT_EQ(std::string(record.data() + 194, 8), std::string("T233abc\0", 8)) << c.name;
    EXPECT_EQ(std::string(record.data() + 1 + 16), "F1") << c.name << ": the account block";
    EXPECT_EQ(std::string(record.data() + 121), "pw") << c.name;
    // The rest of the record is zero: 202 + 36 = 238 bytes.
    EXPECT_EQ(record.substr(202), std::string(36, '\0')) << c.name;
    EXPECT_EQ(wnd.Form().m_nQuantity, 0) << c.name << ": ready for the next order";
    EXPECT_TRUE(ButtonEnabled(wnd)) << c.name;
  }
}

// A refusal shows one box with its reason and no question. The quantity must be a plain whole
// number, so "1e3" is refused and not read as 1000. The price 214748.3648 would scale to
// 2147483648, one more than a 32-bit int holds.
TEST_F(OtherOrdersWndTest, EntriesThatMakeNoOrderAreRefusedAndNothingIsSent) {
  struct Refusal {
    const char* name;
    int function;
    const char* price;
    const char* quantity;
    const char* text;
  };
  const Refusal cases[] = {
      {"quantity 0", 1400, "2.5", "0", "数量不能小于零"},
      {"negative quantity", 1400, "2.5", "-100", "数量不能小于零"},
      {"no quantity", 1402, "", "", "数量不能小于零"},
      {"letters for a quantity", 1402, "", "1e3", "委托数量无效"},
      {"letters for a price", 1400, "abc", "100", "委托价格无效"},
      {"a price beyond the record", 1401, "214748.3648", "100", "委托价格无效"},
  };
  SetTwoAccounts();
  for (const Refusal& c : cases) {
    CZylWndVip_OtherBS& wnd = ShowOtherBS(c.function);
    Fill(wnd, c.price, c.quantity);
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    EXPECT_FALSE(wnd.SendOtherOrder()) << c.name;
    EXPECT_EQ(LastBox().text, c.text) << c.name;
    // The list is not cleared between the cases, so this covers all the cases run so far as well.
    EXPECT_TRUE(control_.sent.empty()) << c.name;
  }
  EXPECT_EQ(ScaleOtherOrderPrice(214748.3647), 2147483647);
  // 0.12344 scales to 1234.4 and is cut to 1234, while 0.12345 scales to 1234.5 and goes up to
  // 1235.
  EXPECT_EQ(ScaleOtherOrderPrice(0.12344), 1234) << "the addend rounds half a unit of the fifth decimal";
  EXPECT_EQ(ScaleOtherOrderPrice(0.12345), 1235);
}

TEST_F(OtherOrdersWndTest, ARefusedHandOverIsReportedAndTheFormIsReadyAgain) {
  SetTwoAccounts();
  CZylWndVip_OtherBS& wnd = ShowOtherBS(1400);
  Fill(wnd, "2.5", "300");
  // The control reports that it did not take the request, yet still records it, which is why the
  // count at the end is 1.
  control_.sendResult = 0;
  // Two replies are queued in the order the boxes open: the question first, then the notice that
  // the order failed.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_FALSE(wnd.SendOtherOrder());
  EXPECT_EQ(LastBox().text, "买卖委托失败");
  EXPECT_EQ(LastBox().caption, "失败");
  EXPECT_EQ(wnd.Form().m_nQuantity, 0);
  EXPECT_EQ(Text(wnd.Form().GetDlgItem(CZylWnd_CreateBS::kQuantityId)), "");
  EXPECT_TRUE(ButtonEnabled(wnd));

  control_.sendResult = 1;
  Fill(wnd, "2.5", "300");
  // Answering no stops the order before the hand-over, so the count of sent requests must not
  // grow.
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  EXPECT_FALSE(wnd.SendOtherOrder()) << "not confirmed";
  EXPECT_EQ(control_.sent.size(), 1u) << "only the refused one";
}

// Both conditions are needed for the contract number: the code "000" and at least one record.
// Otherwise the answer's message is shown under the failure caption.
TEST_F(OtherOrdersWndTest, OnlyAnAnswerCodeOfExactlyThreeZerosShowsTheContractNumber) {
  struct AnswerCase {
    const char* name;
    const char* code;
    int records;
    const char* shown;
    const char* caption;
  };
  const AnswerCase cases[] = {
      {"accepted", "000", 1, "委托合同号：H0815", "提示"},
      {"accepted without a record", "000", 0, "额度不足", "失败"},
      {"refused", "001", 1, "额度不足", "失败"},
      {"a longer code", "0000", 1, "额度不足", "失败"},
  };
  SetTwoAccounts();
  CZylWndVip_OtherBS& wnd = ShowOtherBS(1402);
  for (const AnswerCase& c : cases) {
    zyltest::ScriptedAnswerSet set;
    set.code = c.code;
    set.message = "额度不足";
    set.recordSize = sizeof(tagAns_Fun1010);
    // Zeroed records of the right size; the contract number is then written over the first five
    // bytes of the first one.
    set.records.assign(static_cast<std::size_t>(c.records) * sizeof(tagAns_Fun1010), '\0');
    if (c.records) set.records.replace(0, 5, "H0815");
    control_.SetAnswer(kConnectId, 1013, 0, set);
    Fill(wnd, "2.5", "300");
    win::UiDriver::Instance().ExpectMessageBox(IDYES);
    ASSERT_TRUE(wnd.SendOtherOrder()) << c.name;
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    // The high word carries the connection number and the low word the account index 0.
    wnd.SendMessage(0x5013, MAKEWPARAM(0, kConnectId), control_.Announcement(0, 1013));
    EXPECT_EQ(LastBox().text, c.shown) << c.name;
    EXPECT_EQ(LastBox().caption, c.caption) << c.name;
  }
  // From here the number of boxes must stay the same. The first message has 0 for its connection;
  // the second is well formed, but the last order's answer was already shown.
  const std::size_t boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox).size();
  wnd.SendMessage(0x5013, 0, control_.Announcement(0, 1013));
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), boxes) << "no connection: nothing";
  wnd.SendMessage(0x5013, MAKEWPARAM(0, kConnectId), control_.Announcement(0, 1013));
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), boxes) << "answered already: nothing";
}

// In both outcomes the focus ends on the quantity, so the focus alone proves little. The box tells
// them apart: a six-character code in a LOF mode moves on silently, while other entries run the
// form's order command, which complains of the missing quantity.
TEST_F(OtherOrdersWndTest, EnterOnASixCharacterCodeInTheLofModesMovesToTheQuantity) {
  struct EnterCase {
    const char* name;
    int function;
    const char* code;
    bool toQuantity;
  };
  const EnterCase cases[] = {
      {"subscription", 1402, "160105", true},
      {"redemption", 1403, "160105", true},
      {"five characters go to the form", 1402, "16010", false},
      {"exercise goes to the form", 1400, "580001", false},
  };
  SetTwoAccounts();
  for (const EnterCase& c : cases) {
    CZylWndVip_OtherBS& wnd = ShowOtherBS(c.function);
    wnd.Form().SetFocusItem(CZylWnd_CreateBS::kItemCode);
    wnd.Form().m_editCode.SetWindowText(c.code);
    if (!c.toQuantity) win::UiDriver::Instance().ExpectMessageBox(IDOK);  // the form's order command: no quantity
    EXPECT_TRUE(KeyTaken(wnd.Form().m_editCode, VK_RETURN)) << c.name;
    EXPECT_EQ(wnd.Form().GetFocusItem(), CZylWnd_CreateBS::kItemQuantity) << c.name;
    EXPECT_EQ(LastBox().text, c.toQuantity ? "" : "数量不能小于零") << c.name;
    // Clears the recorded boxes, so that LastBox is empty again when the next case expects no box.
    win::UiDriver::Instance().Reset();
  }
  // The list may hold other requests, so only the last one's code is checked; testing for empty
  // first keeps back() off an empty list.
  EXPECT_TRUE(control_.sent.empty() || control_.sent.back().block.nRequestCode != 1013);
}

TEST_F(OtherOrdersWndTest, EscAndTheBackCodeLeadToTheOtherOrdersPanel) {
  SetTwoAccounts();
  CZylWndVip_OtherBS& wnd = ShowOtherBS(1401);
  // Takes away what was posted while the window was being shown, so that the count of 1 below
  // belongs to the back code alone.
  TakeProcessors();
  session_->m_nNextWndType = 0;
  EXPECT_EQ(wnd.OnZylProcessor(32212, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 53);
  const auto posted = TakeProcessors();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, WPARAM{20995});

  // Set back to 0, so that the 53 expected next can only come from the Esc key and not from the
  // back code before it.
  session_->m_nNextWndType = 0;
  EXPECT_TRUE(KeyTaken(wnd.Form().m_editCode, VK_ESCAPE));
  EXPECT_EQ(session_->m_nNextWndType, 53);
  EXPECT_EQ(session_->m_nFunctionCode, 14) << "the group is selected in the session's tree";
}

}  // namespace
