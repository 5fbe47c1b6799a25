// The reply editor in both modes, as the user drives it: the panel's quick replies and the option store's
// automatic replies, edited through the buttons, the context menu and the record editor.
#include <string>
#include <vector>

#include "conversation/InsertRecordDlg.h"
#include "dialogs/SetupReplyDlg.h"
#include "panel/PanelSupport.h"
#include "panel_test_support.h"
#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/button.h"
#include "win/edit.h"

namespace {

namespace ui = win::ui;
using win::UiDriver;
using win::UiItem;
using win::UiKind;
using SetupDlg = CSetupReplyDlg;

// Drives the reply editor as a scripted modal dialog and compares what the panel or the option
// store holds afterwards. A test fills the quick replies or saves automatic ones, queues the
// editor's steps together with the record editors and menus they will open, and then runs the
// dialog. The queue has to be complete before the dialog starts, because the call returns once the
// dialog has closed. Tests with several cases reset the driver between them, so that one case's
// records and expectations don't reach the next.
constexpr char kReplyOptionFolder[] = "C:\\ZylQor\\options";

// The record editor confirmed with text typed into it.
void ExpectRecordEditor(const char* text) {
  UiDriver::Instance().ExpectDialog(CInsertRecordDlg::kTemplateId,
                                    {ui::Type(CInsertRecordDlg::kRecordEditId, text), ui::Press(IDOK)});
}

// Meant for script steps, which run while the dialog is the active window; once the dialog has
// closed it would look in another window.
HWND ActiveControl(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }

class SetupReplyDialogTest : public PanelTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base set-up returns from that function alone; the macro makes
    // this SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    CZylQorQQBaseFunction::KivDB_setDir(kReplyOptionFolder);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the store lets go of its folder before the base
    // fixture is taken down.
    CZylQorQQBaseFunction::KivDB_setDir(nullptr);
    PanelTest::TearDown();
  }

  // Numbers the records from 1, since the size is read before the push: "一", "二" become {1, "一"},
  // {2, "二"}. OK writes the number 0, so the numbers tell an untouched list from a rewritten one.
  void SetQuickReplies(const std::vector<const char*>& texts) {
    panel_->m_quickReplies.clear();
    for (const char* text : texts)
      panel_->m_quickReplies.push_back({static_cast<int>(panel_->m_quickReplies.size()) + 1, text});
  }
  // The list as the editor's OK leaves it, with the number 0 in each record. Don't use it for a
  // list the editor should have left alone, which keeps its numbers from 1.
  std::vector<QQ_REPLY_RECORD> QuickReplies(const std::vector<const char*>& texts) const {
    std::vector<QQ_REPLY_RECORD> replies;
    for (const char* text : texts) replies.push_back({0, text});
    return replies;
  }
  static std::vector<CString> StoredAutoReplies() {
    std::vector<CString> texts;
    CZylQorQQBaseFunction::KivDB_loadAutoReply(texts);
    return texts;
  }
  // Changes the one option bit and leaves the others as they are. It sets the panel's copy, not
  // the stored record.
  void SetAwayReply(bool on) {
    if (on) {
      panel_->m_option.dwOptions |= CKivCtrlView::kOptionAutoReply;
    } else {
      panel_->m_option.dwOptions &= ~CKivCtrlView::kOptionAutoReply;
    }
  }

  // The reply editor's script, and the record editors it opens confirmed with the texts.  Queue them before
  // the pop-up menus the script opens: the driver hands out expectations in order.
  static void ExpectEditor(std::vector<win::UiStep> steps, const std::vector<const char*>& editorTexts = {}) {
    UiDriver::Instance().ExpectDialog(SetupDlg::kTemplateId, std::move(steps));
    // The record editors are queued behind the reply editor because it opens first; their texts
    // follow the order of the steps that open them.
    for (const char* text : editorTexts) ExpectRecordEditor(text);
  }
  // Runs the reply editor in the mode, as the panel does; its answer.
  static INT_PTR OpenEditor(int mode) {
    CSetupReplyDlg dialog;
    // The mode has to be set before DoModal, which returns only when the dialog is closed.
    dialog.m_nMode = mode;
    const murmelo::panel::ModuleResourceScope resources;
    return dialog.DoModal();
  }
};

TEST_F(SetupReplyDialogTest, QuickRepliesAreEditedAndOkGivesThePanelTheRowsNumberedZero) {
  // The editor texts go with the steps, not with the rows: in the edit case row 1 is edited first
  // and takes "改二", then the double click on row 0 takes "改一". An add goes in before the selected
  // row, or first without a selection, so "甲" then "乙" gives "乙", "甲", and "新" added at row 2 of
  // four comes third.
  const struct {
    const char* name;
    std::vector<const char*> before;
    std::vector<win::UiStep> steps;
    std::vector<const char*> editorTexts;
    std::vector<const char*> after;
  } kCases[] = {
      {"two added to an empty list, each first",
       {},
       {ui::Press(SetupDlg::kAddId), ui::Press(SetupDlg::kAddId)},
       {"甲", "乙"},
       {"乙", "甲"}},
      {"add with the third row selected comes third",
       {"一", "二", "三", "四"},
       {ui::Click(SetupDlg::kReplyListId, UiItem::Row(2)), ui::Press(SetupDlg::kAddId)},
       {"新"},
       {"一", "二", "新", "三", "四"}},
      {"deleting every row leaves none",
       {"一", "二", "三"},
       {ui::Click(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(SetupDlg::kDeleteId),
        ui::Click(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(SetupDlg::kDeleteId),
        ui::Click(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(SetupDlg::kDeleteId)},
       {},
       {}},
      {"置顶 on the last row keeps the others' order",
       {"一", "二", "三", "四"},
       {ui::Click(SetupDlg::kReplyListId, UiItem::Row(3)), ui::Press(SetupDlg::kMoveToTopId)},
       {},
       {"四", "一", "二", "三"}},
      {"edit and double click change the selected row",
       {"一", "二"},
       {ui::Click(SetupDlg::kReplyListId, UiItem::Row(1)), ui::Press(SetupDlg::kEditId),
        ui::DoubleClick(SetupDlg::kReplyListId, UiItem::Row(0))},
       {"改二", "改一"},
       {"改一", "改二"}},
      {"buttons without a selection do nothing",
       {"一", "二"},
       {ui::Press(SetupDlg::kDeleteId), ui::Press(SetupDlg::kEditId), ui::Press(SetupDlg::kMoveToTopId)},
       {},
       {"一", "二"}},
      {"an empty text is an entry", {"一"}, {ui::Press(SetupDlg::kAddId)}, {""}, {"", "一"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetQuickReplies(c.before);
    // A copy, because the case table is const and the closing OK has to follow the case's own
    // steps.
    std::vector<win::UiStep> steps = c.steps;
    steps.push_back(ui::Press(IDOK));
    ExpectEditor(steps, c.editorTexts);
    // An ASSERT, since without an OK the panel's list would say nothing about the edits.
    ASSERT_EQ(OpenEditor(SetupDlg::kQuickReplies), IDOK);
    EXPECT_EQ(panel_->m_quickReplies, QuickReplies(c.after));
    EXPECT_EQ(UiDriver::Instance().Finish(), std::vector<std::string>{});
    // Clears this case's dialogs and anything left in the queue, so that the next case starts from
    // an empty script.
    UiDriver::Instance().Reset();
  }
}

// Past these the stores refuse the whole list, so the editor never makes such a list.
TEST_F(SetupReplyDialogTest, EntriesAndTextsStayWithinWhatTheStoresTake) {
  const struct {
    const char* name;
    int mode;
    UINT textLimit;
  } kCases[] = {
      {"quick replies", SetupDlg::kQuickReplies, static_cast<UINT>(CZylQQReplyRecord::kMaxTextBytes)},
      {"automatic replies", SetupDlg::kAutoReplies, static_cast<UINT>(CZylQorQQBaseFunction::kMaxAutoReplyBytes)},
  };
  // The automatic replies can be edited while the away switch is on, and this option makes the
  // dialog open with it on. With it off, the add command in the second case would not reach a
  // record editor.
  SetAwayReply(true);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT limit = 0;
    // The right click opens the menu, the menu's add command opens the record editor, and that one
    // is cancelled before the reply editor is. The three expectations are queued in that order.
    ExpectEditor({ui::RightClick(SetupDlg::kReplyListId), ui::Press(IDCANCEL)});
    UiDriver::Instance().ExpectMenu(ui::MenuCommand(SetupDlg::kAddId));
    UiDriver::Instance().ExpectDialog(CInsertRecordDlg::kTemplateId,
                                      {ui::Call([&] {
                                         // The limit can be read only while the record editor is
                                         // open and active. If another window is active the cast
                                         // gives null, the limit stays 0 and the comparison below
                                         // fails.
                                         if (const auto* editor =
                                                 dynamic_cast<CInsertRecordDlg*>(CWnd::FromHandle(::GetActiveWindow())))
                                           limit = static_cast<UINT>(editor->m_nMaxTextBytes);
                                       }),
                                       ui::Press(IDCANCEL)});
    OpenEditor(c.mode);
    EXPECT_EQ(limit, c.textLimit);
    EXPECT_EQ(UiDriver::Instance().Finish(), std::vector<std::string>{});
    UiDriver::Instance().Reset();
  }

  // Fills the list to exactly the maximum count. No record editor is queued, as the add must be
  // refused before one opens; the single dialog counted below is the reply editor itself.
  panel_->m_quickReplies.assign(CZylQQReplyRecord::kMaxRecords, {0, "满"});
  ExpectEditor({ui::Press(SetupDlg::kAddId), ui::Press(IDOK)});
  EXPECT_EQ(OpenEditor(SetupDlg::kQuickReplies), IDOK);
  EXPECT_TRUE(UiDriver::Instance().Records(UiKind::Dialog).size() == 1) << "a full list opens no record editor";
  EXPECT_EQ(panel_->m_quickReplies.size(), static_cast<std::size_t>(CZylQQReplyRecord::kMaxRecords));
}

TEST_F(SetupReplyDialogTest, QuickRepliesShowTheNoteAndTheirTitleAndCancelWritesNothing) {
  SetQuickReplies({"一", "二"});
  // Both flags start as the opposite of what is expected, so the test also fails if the script
  // step that sets them doesn't run.
  bool noteShown = false;
  bool switchShown = true;
  // Visibility is read inside the script because the controls are gone once DoModal has returned.
  ExpectEditor({ui::Call([&] {
                  noteShown = ::IsWindowVisible(ActiveControl(SetupDlg::kQuickNoteId));
                  switchShown = ::IsWindowVisible(ActiveControl(SetupDlg::kAwaySwitchId));
                }),
                ui::Click(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(SetupDlg::kDeleteId),
                ui::Press(IDCANCEL)});
  EXPECT_EQ(OpenEditor(SetupDlg::kQuickReplies), IDCANCEL);
  EXPECT_TRUE(noteShown);
  EXPECT_FALSE(switchShown);
  EXPECT_EQ(UiDriver::Instance().Records(UiKind::Dialog).at(0).caption, "快捷回复");
  // The numbers 1 and 2 are still there, which shows the list was not written back at all; an OK
  // would have left a single record with the number 0.
  EXPECT_EQ(panel_->m_quickReplies, (std::vector<QQ_REPLY_RECORD>{{1, "一"}, {2, "二"}}));
}

TEST_F(SetupReplyDialogTest, WithoutThePanelQuickRepliesShowNothingAndOkWritesNothing) {
  SetQuickReplies({"一"});
  // Takes the panel away from the editor for this one run. The add still opens its record editor
  // and takes "新", but there is no panel to receive the list on OK.
  resource_->m_pQQDisplay = nullptr;
  ExpectEditor({ui::Press(SetupDlg::kAddId), ui::Press(IDOK)}, {"新"});
  // An EXPECT, because an ASSERT would leave the test before the panel pointer is put back.
  EXPECT_EQ(OpenEditor(SetupDlg::kQuickReplies), IDOK);
  resource_->m_pQQDisplay = panel_;
  EXPECT_EQ(panel_->m_quickReplies, (std::vector<QQ_REPLY_RECORD>{{1, "一"}}));
}

TEST_F(SetupReplyDialogTest, TheContextMenuOffersWhatTheSelectionAndModeAllow) {
  // Delete and edit need a selected row. Move to top is offered in the quick mode even without a
  // selection, and not in the automatic mode even with one.
  const struct {
    const char* name;
    int mode;
    int row;  // -1: a click beside the rows
    std::vector<std::string> items;
  } kCases[] = {
      {"quick, no selection", SetupDlg::kQuickReplies, -1, {"3319 添加回复", "3564 回复置顶"}},
      {"quick, a row", SetupDlg::kQuickReplies, 0, {"3319 添加回复", "3324 删除回复", "3549 修改回复", "3564 回复置顶"}},
      {"automatic, a row", SetupDlg::kAutoReplies, 1, {"3319 添加回复", "3324 删除回复", "3549 修改回复"}},
  };
  SetQuickReplies({"一", "二"});
  SetAwayReply(true);
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"甲", "乙"}, 0), QikFileResult::Ok);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectEditor({ui::RightClick(SetupDlg::kReplyListId, c.row >= 0 ? UiItem::Row(c.row) : UiItem{}),
                  ui::Press(IDCANCEL)});
    // The menu is closed without a choice, so no command changes the lists that the next case
    // uses.
    UiDriver::Instance().ExpectMenu(ui::MenuDismissed());
    OpenEditor(c.mode);
    const std::vector<win::UiRecord> menus = UiDriver::Instance().Records(UiKind::Menu);
    // Stops here unless exactly one menu was shown, since menus[0] is read next.
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::string> items;
    for (const win::MenuItemShown& item : menus[0].items) items.push_back(std::to_string(item.id) + " " + item.text);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(UiDriver::Instance().Finish(), std::vector<std::string>{});
    UiDriver::Instance().Reset();
  }
}

TEST_F(SetupReplyDialogTest, TheContextMenuCommandsActAsTheButtons) {
  SetQuickReplies({"一", "二", "三"});
  // The second click acts on the list the first command left. Moving row 2 to the top turns "一",
  // "二", "三" into "三", "一", "二"; deleting row 1 then removes "一" and leaves "三", "二".
  ExpectEditor({ui::RightClick(SetupDlg::kReplyListId, UiItem::Row(2)),
                ui::RightClick(SetupDlg::kReplyListId, UiItem::Row(1)), ui::Press(IDOK)});
  UiDriver::Instance().ExpectMenu(ui::MenuCommand(SetupDlg::kMoveToTopId));
  UiDriver::Instance().ExpectMenu(ui::MenuCommand(SetupDlg::kDeleteId));
  ASSERT_EQ(OpenEditor(SetupDlg::kQuickReplies), IDOK);
  EXPECT_EQ(panel_->m_quickReplies, QuickReplies({"三", "二"}));
}

TEST_F(SetupReplyDialogTest, AutomaticRepliesAreEditableOnlyWhileTheAwaySwitchIsOnWhichIsNotStored) {
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"甲", "乙"}, 0), QikFileResult::Ok);
  QQOption stored{};
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveOptions(stored, 0), QikFileResult::Ok);
  // Sets the option off in the panel, so the dialog opens with its switch clear and its list
  // disabled.
  SetAwayReply(false);
  bool enabledAtFirst = true;
  bool switchedAtFirst = true;
  std::vector<bool> buttonsShown;
  // The first step records the state before anything is switched; the flags are listed in the
  // order note, add, edit, delete, move to top, switch, so just the last is expected to be true.
  // Then the switch is checked, which enables the list, and the double click on row 1 replaces "乙"
  // with "丙".
  ExpectEditor({ui::Call([&] {
                  enabledAtFirst = ::IsWindowEnabled(ActiveControl(SetupDlg::kReplyListId));
                  switchedAtFirst =
                      ::SendMessageA(ActiveControl(SetupDlg::kAwaySwitchId), BM_GETCHECK, 0, 0) == BST_CHECKED;
                  for (const int id : {SetupDlg::kQuickNoteId, SetupDlg::kAddId, SetupDlg::kEditId, SetupDlg::kDeleteId,
                                       SetupDlg::kMoveToTopId, SetupDlg::kAwaySwitchId})
                    buttonsShown.push_back(::IsWindowVisible(ActiveControl(id)));
                }),
                ui::Check(SetupDlg::kAwaySwitchId), ui::DoubleClick(SetupDlg::kReplyListId, UiItem::Row(1)),
                ui::Press(IDOK)},
               {"丙"});
  EXPECT_EQ(OpenEditor(SetupDlg::kAutoReplies), IDOK);
  EXPECT_FALSE(enabledAtFirst);
  EXPECT_FALSE(switchedAtFirst);
  EXPECT_EQ(buttonsShown, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(UiDriver::Instance().Records(UiKind::Dialog).at(0).caption, "自动回复");
  EXPECT_EQ(StoredAutoReplies(), (std::vector<CString>{"甲", "丙"}));
  EXPECT_EQ(panel_->m_option.dwOptions & CKivCtrlView::kOptionAutoReply, 0u) << "the switch is not the option";
  QQOption reloaded{};
  // A value unlike the stored one, so that a load which leaves the field alone is noticed.
  reloaded.dwOptions = 0xFFFF;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(reloaded), QikFileResult::Ok);
  EXPECT_EQ(reloaded.dwOptions, stored.dwOptions);
}

TEST_F(SetupReplyDialogTest, AutomaticRepliesWithTheOptionOnOpenEnabledAndCancelStoresNothing) {
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"甲"}, 0), QikFileResult::Ok);
  SetAwayReply(true);
  // Deletes the one row in the dialog and cancels, so the store must still hold "甲".
  ExpectEditor({ui::RightClick(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(IDCANCEL)});
  UiDriver::Instance().ExpectMenu(ui::MenuCommand(SetupDlg::kDeleteId));
  EXPECT_EQ(OpenEditor(SetupDlg::kAutoReplies), IDCANCEL);
  EXPECT_EQ(StoredAutoReplies(), (std::vector<CString>{"甲"}));

  // The same deletion closed with OK instead. It relies on the cancelled run having left "甲" in
  // the store, as row 0 has to exist for the click.
  ExpectEditor({ui::RightClick(SetupDlg::kReplyListId, UiItem::Row(0)), ui::Press(IDOK)});
  UiDriver::Instance().ExpectMenu(ui::MenuCommand(SetupDlg::kDeleteId));
  EXPECT_EQ(OpenEditor(SetupDlg::kAutoReplies), IDOK);
  EXPECT_EQ(StoredAutoReplies(), std::vector<CString>{});
}

TEST_F(SetupReplyDialogTest, ThePanelsReplyCommandsOpenTheAutomaticReplies) {
  for (const UINT command : {CKivCtrlView::kCmdAutoReplyEditor, CKivCtrlView::kCmdQuickReplyEditor}) {
    SCOPED_TRACE(command);
    // Records of the previous command would otherwise be counted too, and the check for exactly
    // one dialog would fail on the second pass.
    UiDriver::Instance().Reset();
    UiDriver::Instance().ExpectDialog(SetupDlg::kTemplateId, {ui::Press(IDCANCEL)});
    panel_->SendMessage(WM_COMMAND, command);
    const std::vector<win::UiRecord> dialogs = UiDriver::Instance().Records(UiKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "自动回复");
    EXPECT_TRUE(dialogs[0].scripted);
  }
}

}  // namespace
