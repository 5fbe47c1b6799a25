// The user details dialog as a user meets it through the UI driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/UserInfoDlg.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

namespace ui = win::ui;
using namespace user_info_dlg;

// Made afresh at each call, so a test can let the dialog change one copy and compare it with
// another. The values are positional and must follow the order of the fields in USER_INFO_FIELDS.
USER_INFO_FIELDS SampleUser() {
  return {"张三", "zhangsan@server", "001001000002", "男", "1980-02-03", "分析师",
          "大家好", "再见", "C:\\Sounds\\on.wav", "C:\\Sounds\\off.wav", "C:\\Sounds\\msg.wav"};
}

// The edits with what SampleUser() shows in them, and whether the user may change them.
const struct {
  // Must agree with SampleUser(): a text changed there has to be changed here too.
  int id;
  const char* text;
  bool editable;
} kShown[] = {
    {kNicknameEdit, "张三", false},
    {kAccountEdit, "zhangsan@server", false},
    {kUserIdEdit, "001001000002", false},
    {kSexEdit, "男", false},
    {kBirthdayEdit, "1980-02-03", false},
    {kJobEdit, "分析师", false},
    {kOnlineGreetingEdit, "大家好", true},
    {kOfflineGreetingEdit, "再见", true},
    {kOnlineSoundEdit, "C:\\Sounds\\on.wav", true},
    {kOfflineSoundEdit, "C:\\Sounds\\off.wav", true},
    {kMessageSoundEdit, "C:\\Sounds\\msg.wav", true},
};

class UserInfoDialogTest : public testing::Test {
 protected:
  void SetUp() override { driver_.Reset(); }
  // Finish answers the driver's complaints as texts, so an empty list means that the script ran as
  // expected.
  void TearDown() override { EXPECT_EQ(driver_.Finish(), std::vector<std::string>{}); }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(UserInfoDialogTest, ShowsTheDetailsAndOnlyTheGreetingsAndSoundsCanBeEdited) {
  driver_.ExpectDialog(kTemplateId, {ui::Call([] {
                                       // ShowUserInfoDlg hands out no window handle, so the step
                                       // finds the dialog as the active window while it is open.
                                       const HWND dialog = GetActiveWindow();
                                       for (const auto& shown : kShown) {
                                         // Cleared for each control, so a missing one reads as
                                         // empty instead of repeating the previous text.
                                         char text[256] = {};
                                         GetDlgItemTextA(dialog, shown.id, text, sizeof text);
                                         EXPECT_STREQ(text, shown.text) << shown.id;
                                         const auto style = GetWindowLongA(GetDlgItem(dialog, shown.id), GWL_STYLE);
                                         // A clear ES_READONLY bit means the user may type, which
                                         // is what editable states.
                                         EXPECT_EQ((style & ES_READONLY) == 0, shown.editable) << shown.id;
                                       }
                                     }),
                                     ui::Press(IDCANCEL)});
  USER_INFO_FIELDS fields = SampleUser();
  EXPECT_EQ(CZylQorQQBaseFunction::ShowUserInfoDlg(fields), IDCANCEL);

  const std::vector<win::UiRecord> dialogs = driver_.Records(win::UiKind::Dialog);
  // An assertion rather than an expectation, because dialogs[0] is read next.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "用户资料");
  EXPECT_TRUE(dialogs[0].scripted);
}

// The nickname is typed into as well, although its edit is read-only: that text must not come
// back. Emptying the offline greeting must come back as an empty text, not as the old one.
TEST_F(UserInfoDialogTest, OkWritesTheEditedTextsBack) {
  driver_.ExpectDialog(kTemplateId, {ui::Type(kOnlineGreetingEdit, "早上好"), ui::Type(kOfflineGreetingEdit, ""),
                                     ui::Type(kOnlineSoundEdit, "D:\\a.wav"), ui::Type(kOfflineSoundEdit, "D:\\b.wav"),
                                     ui::Type(kMessageSoundEdit, "D:\\c.wav"), ui::Type(kNicknameEdit, "改名"),
                                     ui::Press(IDOK)});
  USER_INFO_FIELDS fields = SampleUser();
  EXPECT_EQ(CZylQorQQBaseFunction::ShowUserInfoDlg(fields), IDOK);

  // Starting from the sample keeps the six fields that can't be edited in the comparison, so a
  // change to one of them fails the test too.
  USER_INFO_FIELDS expected = SampleUser();
  expected.strOnlineGreeting = "早上好";
  expected.strOfflineGreeting = "";
  expected.strOnlineSound = "D:\\a.wav";
  expected.strOfflineSound = "D:\\b.wav";
  expected.strMessageSound = "D:\\c.wav";
  // Turns the structure into a list so that one comparison covers all eleven fields and a failure
  // prints their texts.
  const auto asTexts = [](const USER_INFO_FIELDS& f) {
    return std::vector<CString>{f.strNickname,       f.strAccount,         f.strUserID,      f.strSex,
                                f.strBirthday,       f.strJob,             f.strOnlineGreeting, f.strOfflineGreeting,
                                f.strOnlineSound,    f.strOfflineSound,    f.strMessageSound};
  };
  EXPECT_EQ(asTexts(fields), asTexts(expected));
}

TEST_F(UserInfoDialogTest, CancelAndAnUnscriptedDialogChangeNothing) {
  // The text is typed before Cancel, so the test shows that edits reach the fields only through
  // OK.
  driver_.ExpectDialog(kTemplateId, {ui::Type(kOnlineGreetingEdit, "不要"), ui::Press(IDCANCEL)});
  USER_INFO_FIELDS fields = SampleUser();
  EXPECT_EQ(CZylQorQQBaseFunction::ShowUserInfoDlg(fields), IDCANCEL);
  EXPECT_EQ(fields.strOnlineGreeting, "大家好");

  // No script is waiting for this second dialog; the driver then answers it with IDCANCEL, and
  // TearDown still expects no complaint about it.
  EXPECT_EQ(CZylQorQQBaseFunction::ShowUserInfoDlg(fields), IDCANCEL) << "a user who backs out";
  EXPECT_EQ(fields.strOnlineGreeting, "大家好");
}

}  // namespace
