// The agreement edit form in a modal dialog on its numbered template, as the trading plug-in runs it: OK
// writes the items into the dialog's record and ends the dialog, a refused item keeps it open, and leaving
// (the cancel button, Esc) ends it without touching the record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ordwin/FundPactForm.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ZylResourceApp.h"

namespace {

using win::UiStep;

constexpr UINT kPactTemplate = 26000;
constexpr UINT kFormId = 1000;
// Only the address of this variable is used: it gives a distinct, non-null module handle without
// loading a module. The template is registered under that handle and Run opens its resource scope
// with it, so both must use the same one.
int moduleMark;
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(&moduleMark);

// The dialog as the plug-in makes it: its record, the hosted form over its client area, and 47010 to leave.
class PactDialog : public CDialog {
 public:
  PactDialog() : CDialog(kPactTemplate) {}
  // Declared before form, so it outlives it on destruction; the form works on this record through
  // the pointer given in OnInitDialog.
  tagReq_Fun1085 record{};
  CZylWnd_OpenFundPactWH form;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    form.Create("基金定投", this, kFormId, client);
    form.SetRecord(&record);
    // By the MFC convention FALSE tells the dialog manager not to set the focus to the first
    // control itself.
    return FALSE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // The whole wParam is compared, so a WM_COMMAND with a notification code in its high word does
    // not match. Other messages go on to CDialog.
    if (msg->message == WM_COMMAND && msg->wParam == CZylWnd_OpenFundPactWH::kLeaveCommand) {
      OnCancel();
      return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
  }
};

// Each test queues its user steps first and then runs the modal dialog, which plays them. The
// dialog is held by pointer so that Fresh can replace it between the cases of one test.
class FundPactFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A new dialog with a modify record of agreement PACT0001.
  void Fresh() {
    win::DialogTemplate pact;
    pact.caption = "基金协议编辑";
    pact.cx = 340;
    pact.cy = 156;
    win::RegisterDialogTemplate(kModule, kPactTemplate, pact);
    win::UiDriver::Instance().Reset();
    dialog_ = std::make_unique<PactDialog>();
    win::CopyToField(dialog_->record.head.account.szFundAccount, "F10086");
    win::CopyToField(dialog_->record.head.account.szPassword, "246810");
    win::CopyToField(dialog_->record.head.szCompany, "8001");
    win::CopyToField(dialog_->record.head.szTaAccount, "TA0010086");
    win::CopyToField(dialog_->record.head.szFund, "050001");
    win::CopyToField(dialog_->record.szPact, "PACT0001");
    dialog_->record.cOperation = tradectrl::kPactModify;
    dialog_->record.cPeriodType = '1';
    dialog_->record.cCharge = '2';
    dialog_->record.nPeriodCount = 1;
    dialog_->record.nNextDebitDate = 20270105;
    dialog_->record.dAmount = 500;
    // A marker in bytes the form has no item for. It shows whether OK changes single fields or
    // rebuilds the record, which would lose the 7.
    dialog_->record.reserved349[0] = 7;
  }
  void TearDown() override { EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{}); }

  CZylCtrlGroup& Group() { return dialog_->form.GetCtrlGroup(); }

 public:
  // Types text into the form's item as a user does: the item takes the focus, the text goes into its edit.
  UiStep TypeInto(UINT item, const char* text) {
    // The lookups stay inside the step because the form and its items exist only once OnInitDialog
    // has run. The step keeps just the pointer to text, so the caller's string must live until the
    // dialog has ended; the literals used here do.
    return win::ui::Call([this, item, text] {
      // The focus has to come first: the edit is found under one id shared by the group's items,
      // and it belongs to the item that has the focus.
      Group().SetFocusItem(Group().FindItem(item), 1);
      HWND edit = ::GetDlgItem(dialog_->form.GetSafeHwnd(), kZylCtrlGroupEditId);
      ::SetWindowTextA(edit, "");
      win::TypeText(edit, text);
    });
  }
  UiStep Press(UINT button) {
    return win::ui::Call([this, button] {
      // The item is found by its rectangle, not by a window of its own, so the click goes to the
      // form's window at the rectangle's centre.
      const CRect rect = Group().FindItem(button)->rect;
      win::ClickAt(dialog_->form.GetSafeHwnd(), rect.CenterPoint());
    });
  }

 protected:
  // Runs the dialog with the steps; a refusal's message box, when one is expected, is answered with OK.
  INT_PTR Run(std::vector<UiStep> steps, bool refusal = false) {
    // DoModal returns only when the dialog has ended, so the steps and the answer to the message
    // box must be queued before it.
    win::UiDriver::Instance().ExpectDialog(kPactTemplate, std::move(steps));
    if (refusal) win::UiDriver::Instance().ExpectMessageBox(IDOK);
    // The scope must last through DoModal, as the template is registered under this module.
    const CZylResourceApp scope(kModule);
    return dialog_->DoModal();
  }

  std::unique_ptr<PactDialog> dialog_;
};


TEST_F(FundPactFormTest, TheRecordIsShownAndOkWritesTheItemsBack) {
  std::string shown;
  // The first step reads the items before any typing, so shown holds what SetRecord put there: the
  // amount 500 as 500.00 and charge '2' as its combo entry.
  const INT_PTR result = Run({win::ui::Call([&] {
                                shown = Group().FindItem(CZylWnd_OpenFundPactWH::kPactId)->text + "|" +
                                        Group().FindItem(CZylWnd_OpenFundPactWH::kAmountId)->text + "|" +
                                        Group().FindItem(CZylWnd_OpenFundPactWH::kNextDebitDateId)->text + "|" +
                                        Group().GetComboText(Group().FindItem(CZylWnd_OpenFundPactWH::kChargeId));
                              }),
                              TypeInto(CZylWnd_OpenFundPactWH::kAmountId, "300.50"),
                              TypeInto(CZylWnd_OpenFundPactWH::kNextDebitDateId, "2027-02-10"),
                              TypeInto(CZylWnd_OpenFundPactWH::kRemarkId, "每月定投"),
                              win::ui::Picture(),
                              Press(CZylWnd_OpenFundPactWH::kOkButtonId)});
  EXPECT_EQ(shown, "PACT0001|500.00|20270105|2-C类收费");
  EXPECT_EQ(result, IDOK);
  const tagReq_Fun1085& record = dialog_->record;
  EXPECT_DOUBLE_EQ(double{record.dAmount}, 300.5);
  // The date was typed with dashes, 2027-02-10, and is stored as the number 20270210.
  EXPECT_EQ(int{record.nNextDebitDate}, 20270210);
  EXPECT_EQ(win::FieldText(record.szRemark), "每月定投");
  EXPECT_EQ(win::FieldText(record.szPact), "PACT0001");
  EXPECT_EQ(record.cCharge, '2');
  // Fresh leaves this field zero, so the 1 comes from the form's OK.
  EXPECT_EQ(record.cOne, 1);
  EXPECT_EQ(record.cOperation, tradectrl::kPactModify) << "the operation is the list's";
  EXPECT_EQ(win::FieldText(record.head.account.szPassword), "246810") << "the account block is left alone";
  EXPECT_EQ(record.reserved349[0], 7) << "so are the bytes no item shows";
}

TEST_F(FundPactFormTest, ARefusedItemKeepsTheDialogOpenAndLeavingWritesNothing) {
  struct Case {
    const char* name;
    UINT item;
    const char* typed;
    std::string message;  // the refusal before leaving, empty for none
    std::function<UiStep(FundPactFormTest&)> leave;
  };
  const auto byButton = [](FundPactFormTest& test) { return test.Press(CZylWnd_OpenFundPactWH::kCancelButtonId); };
  const auto byEsc = [](FundPactFormTest&) { return win::ui::Key(VK_ESCAPE); };
  // The first four cases press OK, are refused and then leave; the last leaves with a good amount
  // typed but never confirmed. In the fund case the empty text matters because TypeInto clears the
  // 050001 shown from the record.
  const Case cases[] = {
      {"no such day", CZylWnd_OpenFundPactWH::kNextDebitDateId, "20270230", "请输入正确的金额、数量或日期", byButton},
      {"a zero amount", CZylWnd_OpenFundPactWH::kAmountId, "0", "金额不可为0", byButton},
      {"three decimals", CZylWnd_OpenFundPactWH::kAmountId, "1.005", "请输入正确的金额、数量或日期", byEsc},
      {"no fund", CZylWnd_OpenFundPactWH::kFundId, "", "请输入基金代码", byEsc},
      {"left at once", CZylWnd_OpenFundPactWH::kAmountId, "800", "", byEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp prepares one dialog only, so each case makes its own, with the full record and a reset
    // driver.
    Fresh();
    const tagReq_Fun1085 before = dialog_->record;
    std::vector<UiStep> steps = {TypeInto(c.item, c.typed)};
    // An empty message stands for no OK press, and Run is then told to expect no message box.
    if (!c.message.empty()) steps.push_back(Press(CZylWnd_OpenFundPactWH::kOkButtonId));
    steps.push_back(c.leave(*this));
    EXPECT_EQ(Run(std::move(steps), !c.message.empty()), IDCANCEL);
    EXPECT_EQ(dialog_->form.LastMessage(), c.message);
    // Comparing the whole memory also catches a change in the password block or the reserved
    // bytes, which a check of the shown fields would miss.
    EXPECT_EQ(std::memcmp(&before, &dialog_->record, sizeof before), 0) << "the record as it was";
    // Checked per case because the next Fresh resets the driver; TearDown sees only the last case.
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
  }
}

}  // namespace
