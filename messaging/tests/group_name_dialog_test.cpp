// The group-name form and the category form, driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AddGroupDlg.h"
#include "dialogs/RecordDlg.h"
#include "murmelo_test_support.h"
#include "panel/PanelSupport.h"
#include "win/combobox.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;
using win::UiKind;
namespace ui = win::ui;

// Of use only inside a scripted step, while DoModal runs and the form under test is the active
// window.
HWND ActiveDialog() { return ::GetActiveWindow(); }

// Also false when the active window has no such control or there is no dialog, because a null
// handle counts as not visible.
bool ControlShown(int id) { return ::IsWindowVisible(::GetDlgItem(ActiveDialog(), id)) != FALSE; }

class GroupNameDialogTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp would only leave that function; the macro makes this one
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(MurmeloRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
  }
  void TearDown() override {
    // Whatever the driver still has to report at the end of a test makes that test fail.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    MurmeloRootTest::TearDown();
  }
  template <class Dialog>
  static INT_PTR Run(Dialog& dialog) {
    // Held until DoModal has returned, so the dialog template can be found while the form is being
    // created and shown.
    const murmelo::panel::ModuleResourceScope resources;
    return dialog.DoModal();
  }

  // One instance is shared by all tests, which is why SetUp resets it.
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// ---- The group-name form ------------------------------------------------------------------------------------

TEST_F(GroupNameDialogTest, NamesWithMarkupCharactersOrNothingAreRefusedAndTheFormStaysOpen) {
  const std::string refusedMarkup = "Kiv提示：\n名称中不能带有< 、> 、& 、\" ";
  const struct {
    const char* typed;
    bool accepted;
    std::string notice;
  } cases[] = {
      {"a&b", false, refusedMarkup},
      {"<组", false, refusedMarkup},
      {"组>", false, refusedMarkup},
      {"a\"b", false, refusedMarkup},
      {"", false, "Kiv提示：\n组名称未填！"},
      {"a b", true, ""},
      {"   ", true, ""},
      {"同事", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    zylfc::ClearNotices();
    bool stillOpen = false;
    std::vector<win::UiStep> steps{ui::Type(CAddGroupDlg::kNameEditId, c.typed), ui::Press(IDOK)};
    // Runs after OK was pressed, so it can only see the edit field if the form refused the name.
    // An accepted name closes the form, and the step is left out.
    if (!c.accepted) steps.push_back(ui::Call([&stillOpen] { stillOpen = ControlShown(CAddGroupDlg::kNameEditId); }));
    // The script has to be in place before Run, because DoModal does not return until the form is
    // closed.
    driver_.ExpectDialog(CAddGroupDlg::kTemplateId, steps);
    CAddGroupDlg naming;
    const INT_PTR answer = Run(naming);
    if (c.accepted) {
      EXPECT_EQ(answer, IDOK);
      EXPECT_EQ(naming.m_strGroupName, c.typed) << "blanks are kept";
      EXPECT_TRUE(NoticeTexts().empty());
    } else {
      EXPECT_EQ(answer, IDCANCEL) << "the form stayed open until the user backed out";
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(NoticeTexts(), std::vector<std::string>{c.notice});
    }
  }
}

TEST_F(GroupNameDialogTest, ShowsTheGivenNameUnderItsCaption) {
  std::string shown;
  const auto noteShownName = [&shown] {
    char text[64] = {};
    ::GetDlgItemTextA(ActiveDialog(), CAddGroupDlg::kNameEditId, text, sizeof text);
    shown = text;
  };
  // Nothing is typed, so the name that comes back after OK must be the one set before the form
  // opened.
  driver_.ExpectDialog(CAddGroupDlg::kTemplateId, {ui::Call(noteShownName), ui::Press(IDOK)});
  CAddGroupDlg naming;
  naming.m_strGroupName = "我的好友";
  EXPECT_EQ(Run(naming), IDOK);
  EXPECT_EQ(shown, "我的好友");
  EXPECT_EQ(naming.m_strGroupName, "我的好友");
  const auto dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "添加一个新组");
}

// ---- The category form ---------------------------------------------------------------------------------------

TEST_F(GroupNameDialogTest, CategoryChoiceOffersTheNamesWithTheFirstSelected) {
  // The starting values are the opposite of what is expected, so the checks fail if the noting
  // step never runs.
  int entries = -1;
  int selected = -1;
  bool comboShown = false;
  bool editShown = true;
  const auto noteControls = [&] {
    const HWND dialog = ActiveDialog();
    entries = static_cast<int>(::SendDlgItemMessageA(dialog, CRecordDlg::kNamesComboId, CB_GETCOUNT, 0, 0));
    selected = static_cast<int>(::SendDlgItemMessageA(dialog, CRecordDlg::kNamesComboId, CB_GETCURSEL, 0, 0));
    comboShown = ControlShown(CRecordDlg::kNamesComboId);
    editShown = ControlShown(CRecordDlg::kNameEditId);
  };
  // The controls are noted before the selection is made; a selected index of 0 is therefore the
  // form's own choice.
  driver_.ExpectDialog(
      CRecordDlg::kTemplateId,
      {ui::Call(noteControls), ui::Select(CRecordDlg::kNamesComboId, win::UiItem::Row(2)), ui::Press(IDOK)});
  CRecordDlg choice;
  choice.m_strTitle = "删除分类";
  choice.m_lstNames = {"常用", "问候", "行情", "其他"};
  EXPECT_EQ(Run(choice), IDOK);
  EXPECT_EQ(entries, 4);
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(comboShown);
  EXPECT_FALSE(editShown);
  // Row 2 comes back as 3: the result counts from one, which leaves 0 to mean that nothing was
  // chosen.
  EXPECT_EQ(choice.m_nChosen, 3);
  ASSERT_EQ(driver_.Records(UiKind::Dialog).size(), 1u);
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "删除分类");
}

TEST_F(GroupNameDialogTest, CategoryNameFormsTakeTheTypedNameAndChooseNothing) {
  for (const char* title : {"添加分类", "修改分类"}) {
    SCOPED_TRACE(title);
    bool comboShown = true;
    driver_.ExpectDialog(CRecordDlg::kTemplateId,
                         {ui::Call([&comboShown] { comboShown = ControlShown(CRecordDlg::kNamesComboId); }),
                          ui::Type(CRecordDlg::kNameEditId, "新分类"), ui::Press(IDOK)});
    CRecordDlg naming;
    naming.m_strTitle = title;
    // A name is on offer, yet with these titles the list stays hidden and the choice 0; the title
    // decides which control the form shows.
    naming.m_lstNames = {"常用"};
    EXPECT_EQ(Run(naming), IDOK);
    EXPECT_FALSE(comboShown);
    EXPECT_EQ(naming.m_strName, "新分类");
    EXPECT_EQ(naming.m_nChosen, 0);
  }
}

TEST_F(GroupNameDialogTest, CategoryFormWithoutNamesToOfferChoosesNothingAndCancelLeavesTheResults) {
  // OK is accepted here although there is nothing to select, and the result is 0 as for no choice.
  driver_.ExpectDialog(CRecordDlg::kTemplateId, {ui::Press(IDOK)});
  CRecordDlg empty;
  empty.m_strTitle = "删除分类";
  EXPECT_EQ(Run(empty), IDOK);
  EXPECT_EQ(empty.m_nChosen, 0);
  EXPECT_EQ(empty.m_strName, "") << "an empty name is returned as it is";

  driver_.ExpectDialog(CRecordDlg::kTemplateId, {ui::Type(CRecordDlg::kNameEditId, "x"), ui::Press(IDCANCEL)});
  CRecordDlg cancelled;
  cancelled.m_strTitle = "添加分类";
  // A value the form would not set by itself, so that finding it again shows that cancelling wrote
  // nothing back; the typed "x" is dropped likewise.
  cancelled.m_nChosen = 7;
  EXPECT_EQ(Run(cancelled), IDCANCEL);
  EXPECT_EQ(cancelled.m_strName, "");
  EXPECT_EQ(cancelled.m_nChosen, 7);
}

}  // namespace
