/*
 * Runs property sheets and stacked dialog pages under a scripted driver and checks when pages are
 * made, shown, applied and reset. A test queues its user actions first and then calls DoModal,
 * which plays them while the modal loop runs; results are gathered in local variables and compared
 * after it returns. Pages count the calls the sheet makes on them, so a page that was never shown
 * can be told from one that was shown and left alone.
 */
#include "win/propsheet.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "win/static.h"

namespace {

using namespace dialog_test;
using win::UiKind;

constexpr UINT kBasePage = 3186;
constexpr UINT kContactPage = 3187;
constexpr int kBaseText = 301;
constexpr int kContactText = 302;

// Builds a page with one label and one edit field. The caption is what the sheet shows on the
// page's tab, and the edit field is the page's only stop for the Tab key.
win::DialogTemplate PageTemplate(const char* caption, int text, int cy) {
  return {.caption = caption, .style = WS_CHILD | WS_CAPTION | DS_CONTROL, .cx = 150, .cy = cy,
          .items = {dlg::LText("内容：", -1, 5, 7, 30, 8), dlg::EditText(text, 40, 5, 100, 12)}};
}

// A page with one text of at most four bytes, counting what the sheet asks of it.
class TextPage : public CPropertyPage {
 public:
  TextPage(UINT id, int control) : CPropertyPage(id), m_control(control) {}

  CString text;
  int activations = 0;
  int applied = 0;
  int resets = 0;

  // Counts the call before handing it on, so the number covers attempts to activate the page,
  // whatever the base class answers.
  BOOL OnSetActive() override {
    ++activations;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++resets; }

 protected:
  // Runs in both directions, filling the control from the text and the text from the control. The
  // length check belongs right after the exchange of the same control, so that a refusal concerns
  // that field. The limit is in bytes: two double-byte characters fill it.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, m_control, text);
    DDV_MaxChars(pDX, text, 4);
  }

 private:
  int m_control;
};

class PropertySheetTest : public DialogTest {
 protected:
  // Templates are registered before any sheet runs, as DoModal fails on a page without one. The
  // order of the AddPage calls gives the tab order: base is page 0 and contact page 1.
  void SetUp() override {
    DialogTest::SetUp();
    win::RegisterDialogTemplate(kModule, kBasePage, PageTemplate("基本资料", kBaseText, 40));
    win::RegisterDialogTemplate(kModule, kContactPage, PageTemplate("联系方式", kContactText, 60));
    sheet.AddPage(&base);
    sheet.AddPage(&contact);
  }

  // The sheet is given pointers to these pages. Declared ahead of it, they are destroyed after it.
  TextPage base{kBasePage, kBaseText};
  TextPage contact{kContactPage, kContactText};
  CPropertySheet sheet{"个人设置"};
};

TEST_F(PropertySheetTest, OkExchangesTheDataOfEveryPageMadeAndAPageIsMadeWhenFirstShown) {
  // The flags start with the opposite of what is expected, so a script that never runs fails the
  // test.
  bool contactMadeAtFirst = true;
  bool baseHiddenLater = false;
  std::vector<std::string> tabs;
  int firstFocus = 0;
  // The sheet has no dialog template of its own, so the driver knows it by id 0. The windows exist
  // only while DoModal runs, which is why they are inspected from inside the script.
  driver.ExpectDialog(0, {ui::Call([&] {
                            contactMadeAtFirst = contact.m_hWnd != nullptr;
                            firstFocus = FocusId();
                            CTabCtrl* strip = sheet.GetTabControl();
                            for (int i = 0; i < strip->GetItemCount(); ++i) {
                              char text[32]{};
                              TCITEM item{};
                              item.mask = TCIF_TEXT;
                              item.pszText = text;
                              item.cchTextMax = sizeof text;
                              strip->GetItem(i, &item);
                              tabs.emplace_back(text);
                            }
                          }),
                          ui::Type(kBaseText, "甲"), ui::Key(VK_RIGHT, AFX_IDC_TAB_CONTROL),
                          ui::Call([&] { baseHiddenLater = !base.IsWindowVisible(); }), ui::Type(kContactText, "乙"),
                          ui::Press(IDOK)});

  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_FALSE(contactMadeAtFirst);
  EXPECT_EQ(firstFocus, kBaseText) << "the focus starts on the first page's first tab stop";
  EXPECT_EQ(tabs, (std::vector<std::string>{"基本资料", "联系方式"}));
  EXPECT_TRUE(baseHiddenLater);
  EXPECT_EQ(base.text, "甲");
  EXPECT_EQ(contact.text, "乙");
  EXPECT_EQ(base.applied, 1);
  EXPECT_EQ(contact.applied, 1);
  EXPECT_EQ(contact.activations, 1);
  const auto records = driver.Records(UiKind::Dialog);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, 0u);
  EXPECT_EQ(records[0].caption, "个人设置");
  EXPECT_TRUE(driver.Finish().empty());
}

// The second tab is never opened, so its window is never created, and OK passes over the page: it
// is neither activated nor applied.
TEST_F(PropertySheetTest, APageNeverShownIsNeverMadeNorApplied) {
  bool contactMade = true;
  driver.ExpectDialog(0, {ui::Type(kBaseText, "甲"), ui::Call([&] { contactMade = contact.m_hWnd != nullptr; }),
                          ui::Key(VK_RETURN, kBaseText)});
  EXPECT_EQ(sheet.DoModal(), IDOK) << "Enter in a page presses the sheet's default button";
  EXPECT_FALSE(contactMade);
  EXPECT_EQ(base.text, "甲");
  EXPECT_EQ(base.applied, 1);
  EXPECT_EQ(contact.applied, 0);
  EXPECT_EQ(contact.activations, 0);
}

TEST_F(PropertySheetTest, APageWhoseDataIsRefusedKeepsItsTabAndCancelResetsThePagesMade) {
  int activeAfterRefusal = -1;
  int tabAfterRefusal = -1;
  // Five double-byte characters make 10 bytes, well over the limit of 4. The text is set directly
  // instead of typed, so a limit on typing would not cut it short.
  driver.ExpectDialog(0, {ui::Call([&] { SetDlgItemTextA(base.m_hWnd, kBaseText, "太长的文字"); }),
                          ui::Key(VK_RIGHT, AFX_IDC_TAB_CONTROL), ui::Call([&] {
                            activeAfterRefusal = sheet.GetActiveIndex();
                            tabAfterRefusal = sheet.GetTabControl()->GetCurSel();
                          }),
                          ui::Key(VK_ESCAPE, kBaseText)});
  // The box opens while the sheet is still handling the Right key, so its script must be queued
  // before DoModal starts. Only once it is dismissed does the sheet's script go on to look at the
  // active tab.
  driver.ExpectMessageBox({ui::Press(IDOK)});
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(activeAfterRefusal, 0);
  EXPECT_EQ(tabAfterRefusal, 0);
  EXPECT_EQ(contact.m_hWnd, nullptr);
  EXPECT_EQ(base.resets, 1);
  EXPECT_EQ(contact.resets, 0) << "a page never made has nothing to reset";
  const auto boxes = driver.Records(UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "请输入不超过 4 个字符。");
  EXPECT_TRUE(driver.Finish().empty());
}

// Apply runs the page's OnApply and disables the button again, but the sheet stays open.
// Cancelling afterwards still returns IDCANCEL and does not undo the count of one apply.
TEST_F(PropertySheetTest, ApplyIsEnabledWhileAPageIsModified) {
  bool enabledBefore = true;
  bool enabledModified = false;
  bool enabledApplied = true;
  const auto applyEnabled = [&] { return IsWindowEnabled(GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)) != FALSE; };
  driver.ExpectDialog(0, {ui::Call([&] {
                            enabledBefore = applyEnabled();
                            base.SetModified();
                            enabledModified = applyEnabled();
                          }),
                          ui::Press(ID_APPLY_NOW), ui::Call([&] { enabledApplied = applyEnabled(); }), ui::Press(IDCANCEL)});
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledModified);
  EXPECT_FALSE(enabledApplied);
  EXPECT_EQ(base.applied, 1);
}

TEST_F(PropertySheetTest, ASheetThatCannotBeMadeIsAnErrorNamingWhy) {
  CPropertySheet empty("空");
  EXPECT_EQ(empty.DoModal(), -1);
  TextPage unregistered(9998, kBaseText);
  // The page without a template comes third and would not be shown at first, yet DoModal fails
  // before any dialog appears: templates are needed up front even though page windows are made
  // late.
  sheet.AddPage(&unregistered);
  EXPECT_EQ(sheet.DoModal(), -1);
  const auto errors = driver.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(Mentions(errors[0], "property sheet \"空\" has no pages")) << errors[0];
  EXPECT_TRUE(Mentions(errors[1], "dialog template 9998 is not registered")) << errors[1];
  EXPECT_TRUE(driver.Records().empty());
}

constexpr UINT kStacked = 3185;
constexpr int kPlaceholder = 3122;

// A dialog that shows pages in the area of its placeholder control, one at a time.
class StackedDialog : public CDialog {
 public:
  StackedDialog() : CDialog(kStacked) {}

  win::DialogPageHost host;
  CDialog first{kBasePage};
  CDialog second{kContactPage};

  // The order matters: the host needs its area before pages are added, and a page has to be added
  // before it can be shown by its index.
  BOOL OnInitDialog() override {
    host.Place(this, kPlaceholder);
    host.AddPage(&first);
    host.AddPage(&second);
    host.ShowPage(0);
    return CDialog::OnInitDialog();
  }
};

TEST_F(DialogTest, APageHostShowsChildDialogsInItsPlaceholderOneAtATime) {
  win::RegisterDialogTemplate(kModule, kBasePage, PageTemplate("基本资料", kBaseText, 40));
  win::RegisterDialogTemplate(kModule, kContactPage, PageTemplate("联系方式", kContactText, 60));
  win::RegisterDialogTemplate(kModule, kStacked,
                              {.caption = "个人设置", .cx = 200, .cy = 120,
                               .items = {dlg::Control(WC_STATIC, kPlaceholder, "", SS_ETCHEDFRAME, 5, 5, 160, 70),
                                         dlg::DefPushButton("确定", IDOK, 5, 100, 40, 14)}});
  StackedDialog dialog;
  RECT placeholder{};
  RECT page{};
  bool secondMadeAtFirst = true;
  bool firstHiddenLater = false;
  std::vector<int> focus;
  // The focus is recorded three times: on the first page's field at the start, after one Tab step
  // with the second page shown, and after another step. The last step leaves the page for the
  // owner's OK button, so the page's controls and the owner's form a single Tab order.
  driver.ExpectDialog(kStacked, {ui::Call([&] {
                                   GetWindowRect(GetDlgItem(dialog, kPlaceholder), &placeholder);
                                   dialog.first.GetWindowRect(&page);
                                   secondMadeAtFirst = dialog.second.m_hWnd != nullptr;
                                   focus.push_back(FocusId());
                                   dialog.host.ShowPage(1);
                                   firstHiddenLater = !dialog.first.IsWindowVisible();
                                   dialog.NextDlgCtrl();
                                   focus.push_back(FocusId());
                                   dialog.NextDlgCtrl();
                                   focus.push_back(FocusId());
                                 }),
                                 ui::Press(IDOK)});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(EqualRect(&placeholder, &page)) << "the page covers its placeholder";
  EXPECT_FALSE(secondMadeAtFirst);
  EXPECT_TRUE(firstHiddenLater);
  EXPECT_EQ(focus, (std::vector<int>{kBaseText, kContactText, IDOK}))
      << "the shown page's controls take their placeholder's place in Tab order";
  EXPECT_TRUE(driver.Finish().empty());
}

TEST_F(DialogTest, APageHostWithoutItsPlaceholderOrTemplateSaysSo) {
  CDialog owner;
  ASSERT_TRUE(owner.CreateIndirect({.cx = 100, .cy = 50}));
  win::DialogPageHost host;
  EXPECT_FALSE(host.Place(&owner, kPlaceholder));
  // Without a placeholder control the area can be given directly as a rectangle, which lets the
  // rest of the test go on after the failed call.
  host.Place(&owner, nullptr, RECT{0, 0, 50, 50});
  CDialog missing(9997);
  // Adding a page succeeds and returns its index even though its template is missing; the failure
  // shows when the page is to be shown. A null page gets -1 instead of an index.
  EXPECT_EQ(host.AddPage(&missing), 0);
  EXPECT_EQ(host.AddPage(nullptr), -1);
  EXPECT_FALSE(host.ShowPage(0));
  EXPECT_FALSE(host.ShowPage(1));
  EXPECT_EQ(host.GetActiveIndex(), -1);
  owner.DestroyWindow();
  const auto errors = driver.Errors();
  // Only the missing placeholder and the missing template are logged. The null page and the index
  // past the end are reported through return values alone.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(Mentions(errors[0], "no placeholder control 3122")) << errors[0];
  EXPECT_TRUE(Mentions(errors[1], "dialog template 9997 is not registered")) << errors[1];
}

}  // namespace
