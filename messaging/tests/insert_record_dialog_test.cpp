// The record editor as a user meets it through the UI driver: its modes, the phrase list, what OK hands
// back, the byte limit, and its layout and minimum size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/InsertRecordDlg.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylToolBar.h"

namespace {

namespace ui = win::ui;
using InsertDlg = CInsertRecordDlg;

constexpr char kPicture[] = "C:\\pic\\a.png";
constexpr char kRecordWithPicture[] = "看<IMG src=\"file:///C:\\pic\\a.png\">";

// Text past 255 bytes is cut off by the buffer, which is enough for the short button texts read
// here. The buffer starts zeroed, so a window without text gives an empty string.
std::string WindowText(const CWnd* window) {
  char text[256] = {};
  ::GetWindowTextA(window->GetSafeHwnd(), text, sizeof text);
  return text;
}

// GetWindowRect answers in screen coordinates; turning them into the dialog's client coordinates
// keeps the result independent of where the dialog opens.
CRect RectInDialog(const CWnd& dialog, const CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  return rect;
}

// The UI driver and the notice list both outlive a test, so the fixture clears them around each
// one; otherwise a script or notice left by one test would show up in the next.
class InsertRecordDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    driver_.Reset();
    zylfc::ClearNotices();
  }
  void TearDown() override {
    // Whatever Finish still reports fails the test, so a test has to leave the driver with nothing
    // open.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    zylfc::ClearNotices();
  }

  // The steps must be handed over before DoModal, which does not return until the dialog ends. For
  // the same reason each script has to finish with a button that closes the dialog.
  INT_PTR Run(InsertDlg& dialog, std::vector<win::UiStep> steps) {
    driver_.ExpectDialog(InsertDlg::kTemplateId, std::move(steps));
    return dialog.DoModal();
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(InsertRecordDialogTest, EachModeHasItsTitleAndOkButtonAndShowsTheRecord) {
  const struct {
    const char* name;
    int mode;
    const char* title;
    const char* okText;
    bool sendFileShown;
  } kCases[] = {
      {"add", InsertDlg::kAddRecord, "加入记录", "确定", true},
      {"edit", InsertDlg::kEditRecord, "修改记录", "确定", true},
      {"send", InsertDlg::kSendMessage, "向张三发送消息", "发送", false},
      {"unknown mode adds", 7, "加入记录", "确定", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The count of dialogs below must be 1 for each case; without this reset the second case would
    // still see the first one's record.
    driver_.Reset();
    InsertDlg dialog;
    dialog.m_nMode = c.mode;
    dialog.m_strTargetName = "张三";
    dialog.m_strRecord = "<b>你好</b>";
    std::string okText;
    std::string shown;
    // Starting from the opposite of the expected value makes the check fail if the step that reads
    // the button never runs.
    bool sendFileShown = !c.sendFileShown;
    // The controls are read from inside the script because their windows exist just while DoModal
    // runs; afterwards there is nothing left to ask.
    EXPECT_EQ(Run(dialog, {ui::Call([&] {
                             okText = WindowText(dialog.GetDlgItem(IDOK));
                             shown = dialog.GetComposePane().GetEditor()->GetSrcMsg().GetString();
                             sendFileShown = dialog.GetComposePane().GetMainToolBar()->IsButtonVisible(
                                                 CZylWndSendMsg::kSendFileButton) != FALSE;
                           }),
                           ui::Press(IDCANCEL)}),
              IDCANCEL);
    const std::vector<win::UiRecord> dialogs = driver_.Records(win::UiKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, c.title);
    EXPECT_EQ(okText, c.okText);
    EXPECT_EQ(sendFileShown, c.sendFileShown);
    EXPECT_EQ(shown, "<b>你好</b>");
    EXPECT_EQ(dialog.m_strRecord, "<b>你好</b>") << "cancel keeps the text";
  }
}

TEST_F(InsertRecordDialogTest, ThePhraseListOffersTheEntriesAndOkTellsTheChoice) {
  const struct {
    const char* name;
    std::vector<CString> phrases;
    std::vector<win::UiStep> choice;
    bool listShown;
    int selected;
  } kCases[] = {
      {"no phrases: hidden, nothing chosen", {}, {}, false, -1},
      {"the first is chosen when opened", {"常用语", "问候语"}, {}, true, 0},
      {"the user's choice", {"常用语", "问候语"}, {ui::Select(InsertDlg::kPhraseListId, win::UiItem::Named("问候语"))}, true, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InsertDlg dialog;
    dialog.m_lstPhrases = c.phrases;
    bool listShown = !c.listShown;
    // The user's choice has to come before the look at the list and before OK, so the common steps
    // are appended to a copy of the case's own.
    std::vector<win::UiStep> steps = c.choice;
    steps.push_back(ui::Call([&] {
      const CComboBox* list = dialog.GetComposePane().GetComboSlot(0);
      // A missing combo box counts as a hidden one.
      listShown = list && list->IsWindowVisible();
    }));
    steps.push_back(ui::Press(IDOK));
    ASSERT_EQ(Run(dialog, std::move(steps)), IDOK);
    EXPECT_EQ(listShown, c.listShown);
    EXPECT_EQ(dialog.m_nSelectedIndex, c.selected);
    EXPECT_EQ(dialog.m_lstPhrases, c.phrases) << "only a message hands back its pictures";
  }
}

// The send-ready HTML carries the format the user chose; the source HTML is the text as written.
TEST_F(InsertRecordDialogTest, OkGivesTheSourceHtmlOrInSendModeTheSendHtmlAndItsPictures) {
  // A colour that the source HTML does not carry makes the two kinds of HTML differ, so the test
  // can tell which one OK returned.
  HtmlFontFormat red;
  red.crText = RGB(255, 0, 0);
  // All cases go in with the one phrase "常用语". Adding and editing leave it alone, while sending
  // replaces the list with the path of the picture in the text.
  const struct {
    const char* name;
    int mode;
    bool sendHtml;
    std::vector<CString> phrases;
  } kCases[] = {
      {"add", InsertDlg::kAddRecord, false, {"常用语"}},
      {"edit", InsertDlg::kEditRecord, false, {"常用语"}},
      {"send", InsertDlg::kSendMessage, true, {kPicture}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InsertDlg dialog;
    dialog.m_nMode = c.mode;
    dialog.m_strRecord = kRecordWithPicture;
    dialog.m_lstPhrases = {"常用语"};
    CString sendHtml;
    ASSERT_EQ(Run(dialog, {ui::Call([&] {
                             CZylWndSendMsg& pane = dialog.GetComposePane();
                             pane.GetEditor()->SetFontFormat(red);
                             // Taken after the format is set and before OK, this is the reference
                             // for what send mode must put into m_strRecord.
                             pane.GetSendMsg(sendHtml);
                           }),
                           ui::Press(IDOK)}),
              IDOK);
    ASSERT_NE(sendHtml, kRecordWithPicture) << "the format shows in the send-ready HTML";
    EXPECT_EQ(dialog.m_strRecord, c.sendHtml ? sendHtml : CString(kRecordWithPicture));
    EXPECT_EQ(dialog.m_lstPhrases, c.phrases);
  }
}

TEST_F(InsertRecordDialogTest, OkRefusesATextPastTheLimitAndKeepsItForTheUser) {
  InsertDlg dialog;
  // Chinese characters count two bytes each here, as in GBK: "一二三" makes 6 and is refused, "一二"
  // makes exactly 4 and passes, so the limit itself is still allowed.
  dialog.m_nMaxTextBytes = 4;
  std::string kept;
  // The refused OK leaves the dialog open, which is why the remaining steps can play within the
  // same DoModal. The text is read between the two attempts to show that the refusal did not clear
  // or shorten it.
  ASSERT_EQ(Run(dialog, {ui::Type(InsertDlg::kRecordEditId, "一二三"), ui::Press(IDOK), ui::Call([&] {
                           kept = dialog.GetComposePane().GetEditor()->GetSrcMsg().GetString();
                         }),
                         ui::Type(InsertDlg::kRecordEditId, "一二"), ui::Press(IDOK)}),
            IDOK);
  EXPECT_EQ(kept, "一二三");
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  // One notice for two presses of OK: the accepted text adds none.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "Kiv提示：\n记录最多4字节，请删减后再确定!");
  EXPECT_EQ(dialog.m_strRecord, "一二");
}

TEST_F(InsertRecordDialogTest, ThePaneFillsTheDialogAboveTheButtonsAndItNeverShrinksBelowItsFirstSize) {
  InsertDlg dialog;
  CRect opened;
  CRect grown;
  CRect shrunk;
  CRect pane;
  CRect buttons[2];
  CRect buttonsAtFirst[2];
  ASSERT_EQ(Run(dialog, {ui::Call([&] {
                           dialog.GetWindowRect(&opened);
                           // IDOK is 1 and IDCANCEL is 2, so adding i reaches the two buttons in
                           // turn.
                           for (int i : {0, 1}) buttonsAtFirst[i] = RectInDialog(dialog, *dialog.GetDlgItem(IDOK + i));
                           dialog.SetWindowPos(nullptr, 0, 0, opened.Width() + 100, opened.Height() + 60,
                                               SWP_NOMOVE | SWP_NOZORDER);
                           dialog.GetWindowRect(&grown);
                           pane = RectInDialog(dialog, dialog.GetComposePane());
                           for (int i : {0, 1}) buttons[i] = RectInDialog(dialog, *dialog.GetDlgItem(IDOK + i));
                           // Far below the opening size on purpose; the rectangle read back next
                           // shows what the dialog made of the request.
                           dialog.SetWindowPos(nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
                           dialog.GetWindowRect(&shrunk);
                         }),
                         ui::Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(dialog.GetMinTrackSize(), opened.Size());
  EXPECT_EQ(shrunk.Size(), opened.Size());
  ASSERT_EQ(grown.Size(), CSize(opened.Width() + 100, opened.Height() + 60));
  // For a grown window of 500 by 360 the pane runs from (8, 28) to (492, 312) and the buttons from
  // 325 to 355, which leaves 13 pixels between them.
  EXPECT_EQ(pane, CRect(8, 28, grown.Width() - 8, grown.Height() - 48));
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    // Buttons keep their horizontal place and width and follow the bottom edge alone, with a
    // height of 30.
    EXPECT_EQ(buttons[i].left, buttonsAtFirst[i].left);
    EXPECT_EQ(buttons[i].Width(), buttonsAtFirst[i].Width());
    EXPECT_EQ(buttons[i].top, grown.Height() - 35);
    EXPECT_EQ(buttons[i].bottom, grown.Height() - 5);
  }
}

TEST_F(InsertRecordDialogTest, RunsUnderTheModulesResourcesAndGivesTheCallersBack) {
  // The address of a static object gives a non-null handle that belongs to no loaded module, so
  // the check after the dialog cannot match by chance.
  static char callerModule;
  const HINSTANCE caller = reinterpret_cast<HINSTANCE>(&callerModule);
  AfxSetResourceHandle(caller);
  InsertDlg dialog;
  EXPECT_EQ(Run(dialog, {ui::Press(IDOK)}), IDOK);
  EXPECT_EQ(AfxGetResourceHandle(), caller);
  // The resource handle is process-wide state; the made-up one must not reach the tests that
  // follow.
  AfxSetResourceHandle(nullptr);
}

}  // namespace
