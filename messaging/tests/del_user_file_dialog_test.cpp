// The clean-up dialog of a contact's files: what it offers when opened and what it hands back.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "conversation/DelUserFileDlg.h"
#include "panel/PanelSupport.h"
#include "win/clock.h"
#include "win/datetime.h"
#include "win/dialog.h"
#include "win/uidriver.h"

namespace {

namespace ui = win::ui;
using win::UiKind;

// Repeats the dialog's own warning, so a change of the wording there must be made here too.
constexpr char kDefaultWarning[] =
    "此项功能在清理文件中如果包含*.GIF;*.JPG;*.BMP等图形文件后缀名时，会造成聊天记录中相应的图像不能显示，但文本内容不会被"
    "影响";

class DelUserFileDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // With the clock held by the test, the end time that the dialog sets can be compared exactly.
    clock_ = &win::UseManualClock();
    driver_.Reset();
  }
  void TearDown() override {
    // Anything the driver still reports at the end fails the test.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    win::UseRealClock();
  }
  // Reads from the active window, so it works while the dialog is open, from within a ui::Call
  // step. Text beyond 511 bytes would be cut.
  static std::string ControlText(int id) {
    char text[512] = {};
    ::GetDlgItemTextA(::GetActiveWindow(), id, text, sizeof text);
    return text;
  }

  win::ManualClock* clock_ = nullptr;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  const murmelo::panel::ModuleResourceScope resources_;
};

TEST_F(DelUserFileDialogTest, OpenedUntouchedOffersEverythingUpToNow) {
  CDelUserFileDlg dialog;
  dialog.m_strContactName = "李四";
  // An arbitrary end time, which the dialog must replace with the current one.
  dialog.m_timeEnd = 12345;
  driver_.ExpectDialog(CDelUserFileDlg::kTemplateId, {ui::Press(IDOK)});

  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_bScreenshots, 1);
  EXPECT_EQ(dialog.m_bReceivedFiles, 1);
  EXPECT_EQ(dialog.m_strFilter, "*.*");
  EXPECT_EQ(dialog.m_timeStart, 0);
  EXPECT_EQ(dialog.m_timeEnd, clock_->TimeOfDay());
  ASSERT_EQ(driver_.Records(UiKind::Dialog).size(), 1u);
  // The contact's name set before DoModal becomes part of the caption.
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "李四的历史文件清理");
}

TEST_F(DelUserFileDialogTest, AWarningOverrideReplacesTheWarning) {
  const struct {
    const char* name;
    const char* warning;
    const char* shown;
  } cases[] = {
      {"none", "", kDefaultWarning},
      {"given", "只清理截图。", "只清理截图。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDelUserFileDlg dialog;
    dialog.m_strWarning = c.warning;
    std::string shown;
    // The text is copied while the dialog is up, since its controls are gone once DoModal returns.
    driver_.ExpectDialog(CDelUserFileDlg::kTemplateId,
                         {ui::Call([&] { shown = ControlText(CDelUserFileDlg::kWarningText); })});
    dialog.DoModal();
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(DelUserFileDialogTest, HandsBackTheUsersChoice) {
  // The third value is the day of the week and the fourth the day, so this is 1 June 2025, 10:30.
  // The picker step gets its address, so it must live until DoModal returns.
  SYSTEMTIME picked{2025, 6, 0, 1, 10, 30, 0, 0};
  CDelUserFileDlg dialog;
  // The steps run in this order inside DoModal. IDOK comes last, so that the choices made before
  // it are handed back.
  driver_.ExpectDialog(CDelUserFileDlg::kTemplateId,
                       {ui::Uncheck(CDelUserFileDlg::kScreenshotsCheck),
                        ui::Type(CDelUserFileDlg::kFilterEdit, "*.GIF;*.JPG"), ui::Call([&] {
                          ::SendDlgItemMessageA(::GetActiveWindow(), CDelUserFileDlg::kStartPicker, DTM_SETSYSTEMTIME,
                                                GDT_VALID, reinterpret_cast<LPARAM>(&picked));
                        }),
                        ui::Press(IDOK)});

  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_bScreenshots, 0);
  EXPECT_EQ(dialog.m_bReceivedFiles, 1);
  EXPECT_EQ(dialog.m_strFilter, "*.GIF;*.JPG");
  // Compared down to the minute; the seconds are left out.
  const SYSTEMTIME start = dialog.StartDate();
  EXPECT_EQ((std::vector<int>{start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute}),
            (std::vector<int>{2025, 6, 1, 10, 30}));
}

}  // namespace
