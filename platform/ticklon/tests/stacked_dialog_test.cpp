// The stacked dialog: pages made when first shown, one shown at a time over the placeholder, and what the
// dialog hears of the switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/StackedDialog.h"
#include "win/dialog.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

namespace ui = win::ui;
namespace dlg = win::dlg;

constexpr UINT kDialogId = 6101;
constexpr UINT kFirstPage = 6102;
constexpr UINT kSecondPage = 6103;
constexpr UINT kPageWithoutObject = 6104;
constexpr int kPlaceholder = 610;
constexpr int kPageEdit = 611;

// An invented handle value that only names the module the templates are filed under.
// RegisterTemplates and AfxSetResourceHandle must be given the same one, or the dialog would look
// for its templates elsewhere.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7D61);

// kPageWithoutObject gets no template on purpose: CreatePage answers null for it, so there is
// never a page window to build.
void RegisterTemplates() {
  win::RegisterDialogTemplate(
      kModule, kDialogId,
      {.caption = "设置",
       .cx = 200,
       .cy = 120,
       .items = {dlg::LText("", kPlaceholder, 60, 10, 130, 80, WS_DISABLED),
                 dlg::DefPushButton("确定", IDOK, 90, 100, 50, 14),
                 dlg::PushButton("关闭", IDCANCEL, 145, 100, 50, 14)}});
  // Both pages carry an edit with the same id, so a step that types into kPageEdit is unambiguous
  // only while a single page has been made.
  for (const UINT page : {kFirstPage, kSecondPage})
    win::RegisterDialogTemplate(
        kModule, page, {.style = WS_CHILD, .cx = 130, .cy = 80, .items = {dlg::EditText(kPageEdit, 5, 5, 100, 12)}});
}

class TestDialog : public TStackedDialog {
 public:
  TestDialog() : TStackedDialog(kPlaceholder, kDialogId) {}

  std::vector<std::string> heard;
  std::vector<UINT> created;

  // The base class initialises first, then the pages are announced, and only SetPage makes one.
  // The first page is therefore already shown, and recorded in both lists, before a test's first
  // step runs.
  BOOL OnInitDialog() override {
    TStackedDialog::OnInitDialog();
    AddPage(kFirstPage);
    AddPage(kSecondPage);
    AddPage(kPageWithoutObject);
    return SetPage(kFirstPage);
  }

 protected:
  TStackedPage* CreatePage(UINT pageId) override {
    // Recorded before the null answer, so the list holds attempts to make a page, not just
    // successes.
    created.push_back(pageId);
    return pageId == kPageWithoutObject ? nullptr : new TStackedPage(pageId);
  }
  void OnPageChanged(UINT pageId, BOOL activated) override {
    heard.push_back(std::to_string(pageId) + (activated ? " shown" : " hidden"));
  }
};

class StackedDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    driver_.Reset();
    RegisterTemplates();
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(kModule);
  }
  // The resource handle is process-wide, so it is put back before the driver's complaints are
  // checked; a leftover kModule would reach later tests.
  void TearDown() override {
    AfxSetResourceHandle(previous_);
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
  }
  // Runs the dialog with steps, answering its result.
  INT_PTR Run(std::vector<win::UiStep> steps) {
    // The closing OK is added here, so a test's steps must leave the dialog open.
    steps.push_back(ui::Press(IDOK));
    driver_.ExpectDialog(kDialogId, std::move(steps));
    return dialog_.DoModal();
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  HINSTANCE previous_ = nullptr;
  // A member rather than a local of Run, so that its lists and page entries can still be examined
  // after DoModal has returned.
  TestDialog dialog_;
};

TEST_F(StackedDialogTest, APageIsMadeWhenFirstShownAndThenOnlyShownAndHidden) {
  // Starts as true so that the later check also fails if the step never runs.
  bool secondMadeAtFirst = true;
  EXPECT_EQ(Run({ui::Call([&] { secondMadeAtFirst = dialog_.GetPage(kSecondPage)->GetPage() != nullptr; }),
                 ui::Call([&] { EXPECT_TRUE(dialog_.SetPage(kSecondPage)); }),
                 ui::Call([&] { EXPECT_TRUE(dialog_.SetPage(kFirstPage)); }),
                 ui::Call([&] { EXPECT_TRUE(dialog_.SetPage(kFirstPage)); }),
                 ui::Call([&] {
                   EXPECT_TRUE(dialog_.GetPage(kFirstPage)->GetPage()->IsWindowVisible());
                   EXPECT_FALSE(dialog_.GetPage(kSecondPage)->GetPage()->IsWindowVisible());
                 })}),
            IDOK);
  EXPECT_FALSE(secondMadeAtFirst);
  EXPECT_EQ(dialog_.created, (std::vector<UINT>{kFirstPage, kSecondPage}));
  // 6102 is shown during initialisation, each of the two real switches hides the old page before
  // showing the new one, and the repeated SetPage(kFirstPage) succeeds without adding an entry.
  // Closing the dialog adds none either.
  EXPECT_EQ(dialog_.heard, (std::vector<std::string>{"6102 shown", "6102 hidden", "6103 shown", "6103 hidden",
                                                     "6102 shown"}))
      << "showing the page already shown tells nothing";
}

TEST_F(StackedDialogTest, APageCoversThePlaceholder) {
  RECT placeholder{};
  RECT page{};
  // Measured while the dialog runs, because the windows are gone afterwards. Both rectangles are
  // in screen coordinates, so they compare directly whatever the windows' parents are.
  Run({ui::Call([&] {
    ::GetWindowRect(dialog_.GetDlgItem(kPlaceholder)->m_hWnd, &placeholder);
    ::GetWindowRect(dialog_.GetPage(kFirstPage)->GetPage()->m_hWnd, &page);
  })});
  EXPECT_EQ(page.left, placeholder.left);
  EXPECT_EQ(page.top, placeholder.top);
  EXPECT_EQ(page.right, placeholder.right);
  EXPECT_EQ(page.bottom, placeholder.bottom);
}

TEST_F(StackedDialogTest, UnknownPagesAndPagesWithoutAnObjectAreRefusedAndTheShownPageStays) {
  Run({ui::Call([&] {
    // Two different refusals: 9999 was never announced, while kPageWithoutObject was announced but
    // CreatePage has no object for it.
    EXPECT_FALSE(dialog_.SetPage(9999));
    EXPECT_FALSE(dialog_.SetPage(kPageWithoutObject));
    EXPECT_EQ(dialog_.GetActivePageId(), kFirstPage);
  })});
  EXPECT_EQ(dialog_.GetPage(9999), nullptr);
  // An announced page has an entry even when no object could be made, unlike 9999, which has none.
  EXPECT_EQ(dialog_.GetPage(kPageWithoutObject)->GetPage(), nullptr);
  EXPECT_EQ(&dialog_.AddPage(kFirstPage), dialog_.GetPage(kFirstPage)) << "announced once";
}

TEST_F(StackedDialogTest, ThePagesControlsAreTheUsersToTypeInto) {
  CString typed;
  Run({ui::Type(kPageEdit, "页面文字"),
       ui::Call([&] { dialog_.GetPage(kFirstPage)->GetPage()->GetDlgItemText(kPageEdit, typed); })});
  EXPECT_EQ(typed, "页面文字");
}

}  // namespace
