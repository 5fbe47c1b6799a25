// The record editor as a user meets it through the UI driver, and the picture files it finds in a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/InsertRecordDlg.h"
#include "win/bitmap.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

namespace ui = win::ui;

// The zeroed buffer makes a window without text come back as an empty string; a text of more than
// 255 bytes is cut.
std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The driver is one instance shared by the tests, so each test starts from a Reset, and anything
// Finish still reports at the end fails the test that left it.
class InsertRecordDialogTest : public testing::Test {
 protected:
  void SetUp() override { driver_.Reset(); }
  void TearDown() override { EXPECT_EQ(driver_.Finish(), std::vector<std::string>{}); }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// The cancel path: the dialog shows what its members held before DoModal and leaves the text as it
// was. Mode 7 stands for a value outside the named modes and expects the same title and button as
// kAddRecord.
TEST_F(InsertRecordDialogTest, EachModeHasItsTitleAndOkButtonAndShowsTheRecord) {
  const struct {
    const char* name;
    int mode;
    const char* title;
    const char* okText;
  } kCases[] = {
      {"add", CInsertRecordDlg::kAddRecord, "添加记录", "确定"},
      {"edit", CInsertRecordDlg::kEditRecord, "修改记录", "确定"},
      {"send", CInsertRecordDlg::kSendMessage, "向张三发送消息", "发送"},
      {"unknown mode adds", 7, "添加记录", "确定"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own Reset, because the check below expects exactly one dialog among the
    // driver's records.
    driver_.Reset();
    std::string okText;
    std::string shown;
    // The control texts are read in a step of the script, while the dialog is the active window.
    // DoModal returns only after the Press step has ended the dialog, too late to ask its
    // controls.
    driver_.ExpectDialog(CInsertRecordDlg::kTemplateId, {ui::Call([&] {
                                                           const HWND dialog = GetActiveWindow();
                                                           okText = WindowText(GetDlgItem(dialog, IDOK));
                                                           shown = WindowText(
                                                               GetDlgItem(dialog, CInsertRecordDlg::kRecordEditId));
                                                         }),
                                                         ui::Press(IDCANCEL)});
    CInsertRecordDlg dialog;
    dialog.m_nMode = c.mode;
    // Set in every case, but only the title of the send case contains the name.
    dialog.m_strTargetName = "张三";
    dialog.m_strRecord = "<b>你好</b>";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    const std::vector<win::UiRecord> dialogs = driver_.Records(win::UiKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, c.title);
    EXPECT_TRUE(dialogs[0].scripted);
    EXPECT_EQ(okText, c.okText);
    EXPECT_EQ(shown, "<b>你好</b>");
    EXPECT_EQ(dialog.m_strRecord, "<b>你好</b>") << "cancel keeps the text";
  }
}

// Both cases type the same text with two pictures, so the mode alone decides whether the list is
// filled. The two tags differ in letter case and in quotes, and their files are expected in text
// order.
TEST_F(InsertRecordDialogTest, OkReturnsTheEditedTextAndOnlyASendListsItsPictures) {
  const std::string typed = "看<img src=\"C:\\pic\\a.png\">和<IMG SRC='D:\\b.gif'>";
  const struct {
    const char* name;
    int mode;
    std::vector<CString> pictures;
  } kCases[] = {
      {"add", CInsertRecordDlg::kAddRecord, {}},
      {"send", CInsertRecordDlg::kSendMessage, {"C:\\pic\\a.png", "D:\\b.gif"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    driver_.ExpectDialog(CInsertRecordDlg::kTemplateId,
                         {ui::Type(CInsertRecordDlg::kRecordEditId, typed), ui::Press(IDOK)});
    CInsertRecordDlg dialog;
    dialog.m_nMode = c.mode;
    // Older text goes in first, so the comparison after OK also shows that typing replaces the
    // text instead of adding to it.
    dialog.m_strRecord = "旧的";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strRecord, typed.c_str());
    EXPECT_EQ(dialog.m_lstPictures, c.pictures);
    EXPECT_EQ(dialog.m_bHasPictures, c.pictures.empty() ? FALSE : TRUE);
  }
}

TEST_F(InsertRecordDialogTest, TextPastTheLimitCannotBeTyped) {
  driver_.ExpectDialog(CInsertRecordDlg::kTemplateId,
                       {ui::Type(CInsertRecordDlg::kRecordEditId, "一二三"), ui::Press(IDOK)});
  CInsertRecordDlg dialog;
  // The limit counts bytes, with two for each of these characters: 一二 takes 4 of the 5, and the
  // third would make 6. The byte left over stays unused rather than holding half a character.
  dialog.m_nMaxTextBytes = 5;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_strRecord, "一二") << "a character that would pass the limit is refused whole";
}

TEST_F(InsertRecordDialogTest, RunsUnderTheLibrarysResourcesAndGivesTheCallersBack) {
  // The address of a static char gives a handle unlike that of any loaded module. The test only
  // compares it and never reads through it.
  static char callerModule;
  const HINSTANCE caller = reinterpret_cast<HINSTANCE>(&callerModule);
  AfxSetResourceHandle(caller);
  driver_.ExpectDialog(CInsertRecordDlg::kTemplateId, {ui::Press(IDOK)});
  CInsertRecordDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(AfxGetResourceHandle(), caller);
  // The handle outlives the test, so it is cleared for those that follow. The checks above are
  // EXPECT and not ASSERT, so this line is reached even when one fails.
  AfxSetResourceHandle(nullptr);
}

// Only the src of an img tag counts, and only when it starts with a drive or a network path. Null,
// unfinished or picture-free text gives an empty list.
TEST(PictureFilesOfHtml, FindsTheLocalPicturesInTextOrder) {
  const struct {
    const char* name;
    const char* html;
    std::vector<CString> files;
  } kCases[] = {
      {"none", "纯文字<b>粗</b>", {}},
      {"null text", nullptr, {}},
      {"quotes of both kinds and none", "<img src=\"C:\\a.png\"><img alt=x src='C:\\b.png'><img src=C:\\c.png>",
       {"C:\\a.png", "C:\\b.png", "C:\\c.png"}},
      {"names in any case, blanks around =", "<IMG\n  SRC = \"E:/d.jpg\" />", {"E:/d.jpg"}},
      {"network path", "<img src=\"\\\\server\\share\\e.bmp\">", {"\\\\server\\share\\e.bmp"}},
      {"entities decoded", "<img src=\"C:\\a&amp;b.png\">", {"C:\\a&b.png"}},
      {"web, relative and empty sources left out",
       "<img src=\"http://x/y.png\"><img src=\"face/1.gif\"><img src=\"\"><img>", {}},
      {"a src of another tag or a lookalike tag", "<a src=\"C:\\no.png\"><imgx src=\"C:\\no.png\">", {}},
      {"the first src of a tag counts", "<img src=\"C:\\one.png\" src=\"C:\\two.png\">", {"C:\\one.png"}},
      {"an unclosed quote runs to the end", "<img src=\"C:\\open.png", {"C:\\open.png"}},
      {"an unfinished tag", "<img src", {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PictureFilesOfHtml(c.html), c.files) << c.name;
  }
}

}  // namespace
