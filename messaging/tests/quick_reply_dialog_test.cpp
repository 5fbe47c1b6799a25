// The quick-phrase library as a user meets it through the UI driver, on a real quick.mdb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/InsertRecordDlg.h"
#include "db_test_support.h"
#include "dialogs/QuickReplyDlg.h"
#include "dialogs/RecordDlg.h"
#include "panel/PanelSupport.h"
#include "ticklon/DisplayHtml.h"
#include "win/combobox.h"
#include "win/listview.h"
#include "win/msgbox.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;
using win::UiKind;
namespace ui = win::ui;
using ReplyDlg = CQuickReplyDlg;

constexpr char kLimitNotice[] = "Kiv提示：\n  最多只可以添加10条";
constexpr char kSaveFailedNotice[] = "Kiv提示：\n  无法保存到快捷短语库";

// Names follow the ids, so Categories({0, 2}) gives 类0 and 类2, and a test can tell from a name
// which id it is looking at.
std::vector<QUICK_TYPE> Categories(const std::vector<int>& ids) {
  std::vector<QUICK_TYPE> categories;
  for (int id : ids) categories.push_back({id, ("类" + std::to_string(id)).c_str()});
  return categories;
}

std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> entries;
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXTLEN leaves out the terminating null, hence the extra character. CB_GETLBTEXT
    // returns the length without it, and the resize trims the string to that: a text of 4 needs a
    // buffer of 5 and ends at 4 again.
    std::string entry(static_cast<std::size_t>(::SendMessageA(combo, CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
    entry.resize(static_cast<std::size_t>(::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
    entries.push_back(entry);
  }
  return entries;
}

class QuickReplyDialogTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The driver is a single shared instance, so each test starts by clearing what an earlier one
    // may have left in it.
    driver_.Reset();
    store_.CreateDatabases();
    categories_ = Categories({0, 1, 2});
    // The same three categories are in memory and in the database at the start. Tests that replace
    // categories_ afterwards change only the memory side.
    ASSERT_EQ(store_.SaveQuickTypes(categories_, true), 1);
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    DbTest::TearDown();
  }

  // Stores the phrases, all of category 1, one second apart.
  void StorePhrases(std::initializer_list<const char*> texts) {
    std::vector<QUICK_INFO> phrases;
    // Starting 100 seconds before kNow gives the phrases distinct times in the past: kNow - 100,
    // kNow - 99 and so on, in the order of the arguments.
    int time = static_cast<int>(kNow) - 100;
    for (const char* text : texts) phrases.push_back({1, 0, time++, text});
    ASSERT_EQ(store_.SaveQuickInfos(phrases, true), 1);
  }
  // Reads from the database and not from the dialog, so it shows what was really saved.
  std::vector<QUICK_INFO> StoredPhrases(int typeId) {
    std::vector<QUICK_INFO> phrases;
    store_.ReadQuickInfos(phrases, typeId);
    return phrases;
  }
  std::vector<QUICK_TYPE> StoredCategories() {
    std::vector<QUICK_TYPE> types;
    store_.ReadQuickTypes(types);
    return types;
  }

  // Queues the library's steps; the forms it opens are queued after them.
  void Expect(std::vector<win::UiStep> steps) { driver_.ExpectDialog(ReplyDlg::kTemplateId, std::move(steps)); }
  // Runs the library on its second category, as the panel does.
  INT_PTR Run() {
    dialog_.m_nInitialCategory = 1;
    const murmelo::panel::ModuleResourceScope resources;
    return dialog_.DoModal();
  }
  INT_PTR Run(std::vector<win::UiStep> steps) {
    Expect(std::move(steps));
    return Run();
  }
  // The id is captured by value because the step runs later, inside DoModal. SendMessage returns
  // only when the command has been handled, including a modal form it opens, so the following step
  // already sees the outcome.
  win::UiStep Command(UINT id) {
    return ui::Call([this, id] { dialog_.SendMessage(WM_COMMAND, id, 0); });
  }
  // Usable only from within a step, while the dialog's window and its controls exist.
  CListCtrl& List() { return *static_cast<CListCtrl*>(dialog_.GetDlgItem(ReplyDlg::kListId)); }
  std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    for (int row = 0; row < List().GetItemCount(); ++row) texts.emplace_back(List().GetItemText(row, 0).GetString());
    return texts;
  }
  // Rows have to be copied during the run, since the list control is gone once Run returns. The
  // vector is captured by reference and must outlive the run.
  win::UiStep NoteRows(std::vector<std::string>& rows) {
    return ui::Call([this, &rows] { rows = RowTexts(); });
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  CKivDBManager store_;
  std::vector<QUICK_TYPE> categories_;
  int split_ = 0;
  RECT saved_{};
  // Declared last because it is built from the members above. The dialog works on these very
  // objects: the tests read added categories, the divider position and the window rectangle back
  // from them.
  ReplyDlg dialog_{{categories_, store_, split_, saved_}};
};

TEST_F(QuickReplyDialogTest, OpensOnTheInitialCategoryWithBothHistoryButtonsDisabled) {
  StorePhrases({"<b>早上好</b>", "<img src=\"C:\\a.gif\">"});
  std::vector<std::string> rows;
  // Both flags start as true, so the test fails if the step that reads the buttons does not run.
  bool back = true;
  bool forward = true;
  Run({NoteRows(rows), ui::Call([&] {
         back = dialog_.MainBar()->IsButtonEnabled(ReplyDlg::kCmdBack);
         forward = dialog_.MainBar()->IsButtonEnabled(ReplyDlg::kCmdForward);
       })});
  // Markup is stripped for the list. A phrase that is only an image leaves no text, so its row
  // shows a placeholder that points to the preview.
  EXPECT_EQ(rows, (std::vector<std::string>{"早上好", "无法显示提要，请看下面预览..."}));
  EXPECT_FALSE(back);
  EXPECT_FALSE(forward);
  const auto dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "引用对话框");
}

TEST_F(QuickReplyDialogTest, TheTenthCategoryIsAddedAndAnEleventhRefused) {
  // Nine categories in memory, while the database keeps the three from SetUp. The first command
  // makes ten, and the second meets the limit.
  categories_ = Categories({0, 1, 2, 3, 4, 5, 6, 7, 8});
  Expect({Command(ReplyDlg::kCmdAddCategory), Command(ReplyDlg::kCmdAddCategory)});
  // One form is queued for two commands, because the refused one must show a notice instead of a
  // form.
  driver_.ExpectDialog(CRecordDlg::kTemplateId, {ui::Type(CRecordDlg::kNameEditId, "新类"), ui::Press(IDOK)});
  Run();
  ASSERT_EQ(categories_.size(), 10u);
  EXPECT_EQ(categories_.back().nTypeId, 9);
  EXPECT_STREQ(categories_.back().strName, "新类");
  EXPECT_EQ(StoredCategories().size(), 4u) << "the three stored and the new one";
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{kLimitNotice});
  EXPECT_EQ(driver_.Records(UiKind::Dialog).size(), 2u) << "no form for the eleventh";
}

TEST_F(QuickReplyDialogTest, ANewCategoryTakesTheSmallestUnusedIdAndShowsItsButton) {
  const struct {
    const char* name;
    std::vector<int> ids;
    int id;
  } cases[] = {
      {"gap", {0, 1, 3}, 2},
      {"zero free", {1, 2}, 0},
      {"no gap", {0, 1, 2}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    categories_ = Categories(c.ids);
    // Buttons go by position and not by id: with ids 0, 1 and 3 the new category gets id 2, but
    // its button is the fourth, at offset 3.
    const UINT button = ReplyDlg::kFirstCategoryButton + static_cast<UINT>(c.ids.size());
    bool shown = false;
    Expect({Command(ReplyDlg::kCmdAddCategory),
            ui::Call([&] { shown = dialog_.CategoryBar()->IsButtonVisible(button); })});
    driver_.ExpectDialog(CRecordDlg::kTemplateId, {ui::Type(CRecordDlg::kNameEditId, "新类"), ui::Press(IDOK)});
    Run();
    ASSERT_EQ(categories_.size(), c.ids.size() + 1);
    EXPECT_EQ(categories_.back().nTypeId, c.id);
    EXPECT_TRUE(shown);
    const auto stored = StoredCategories();
    // The database is not emptied between the cases, so the test looks for one matching row
    // instead of comparing the whole list.
    EXPECT_TRUE(std::ranges::any_of(stored, [&](const QUICK_TYPE& type) { return type.nTypeId == c.id && type.strName == "新类"; }));
  }
}

TEST_F(QuickReplyDialogTest, TheFirstCategoryIsNeverOfferedForDeletion) {
  StorePhrases({"a"});
  std::vector<std::string> offered;
  Expect({Command(ReplyDlg::kCmdDeleteCategory)});
  driver_.ExpectDialog(CRecordDlg::kTemplateId,
                       {ui::Call([&] { offered = ComboEntries(::GetDlgItem(::GetActiveWindow(), CRecordDlg::kNamesComboId)); }),
                        ui::Select(CRecordDlg::kNamesComboId, win::UiItem::Row(0)), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(Run(), IDCANCEL) << "deleting a category closes the dialog";
  EXPECT_EQ(offered, (std::vector<std::string>{"类1", "类2"}));
  EXPECT_EQ(categories_.size(), 2u);
  // Ids 0 and 2 remain; the later category moves up a place but keeps its id.
  EXPECT_EQ(categories_[1].nTypeId, 2);
  EXPECT_EQ(StoredCategories().size(), 2u);
  EXPECT_TRUE(StoredPhrases(1).empty()) << "the category's phrases went with it";
  const auto boxes = driver_.Records(UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "此操作将把该组中的记录全部删除");
}

TEST_F(QuickReplyDialogTest, TheOverviewMenuOffersDeletionOnlyBelowTheFirstCategory) {
  const struct {
    int row;
    std::vector<std::string> items;
  } cases[] = {
      {0, {"添加分类"}},
      {1, {"添加分类", "删除分类", "修改分类"}},
  };
  for (const auto& c : cases) {
    // Clears the records of the previous case, so the count of menus below covers this case alone.
    driver_.Reset();
    Expect({Command(ReplyDlg::kCmdOverview), ui::RightClick(ReplyDlg::kListId, win::UiItem::Row(c.row))});
    driver_.ExpectMenu(ui::MenuDismissed());
    Run();
    const auto menus = driver_.Records(UiKind::Menu);
    ASSERT_EQ(menus.size(), 1u) << "row " << c.row;
    std::vector<std::string> items;
    for (const auto& item : menus[0].items) items.push_back(item.text);
    EXPECT_EQ(items, c.items) << "row " << c.row;
  }
}

TEST_F(QuickReplyDialogTest, HistoryKeepsTheNewestTwentyAndBackStopsAtTheOldest) {
  std::vector<CString> history;
  bool backAtOldest = true;
  int positionAtOldest = 0;
  std::vector<win::UiStep> steps;
  // Click number i + 1 shows category i % 3. Neighbouring clicks always differ, so no click merely
  // repeats the category before it.
  for (int i = 0; i < 25; ++i) steps.push_back(Command(ReplyDlg::kFirstCategoryButton + i % 3));
  for (int i = 0; i < 20; ++i) steps.push_back(Command(ReplyDlg::kCmdBack));  // the twentieth changes nothing
  steps.push_back(ui::Call([&] {
    history = dialog_.HistoryEntries();
    positionAtOldest = dialog_.HistoryPosition();
    backAtOldest = dialog_.MainBar()->IsButtonEnabled(ReplyDlg::kCmdBack);
  }));
  Run(steps);
  // Of 25 clicks the newest twenty are numbers 6 to 25, newest first. Nineteen steps back
  // therefore lead from position 0 to position 19, the last one.
  ASSERT_EQ(history.size(), 20u);
  EXPECT_STREQ(history.front(), "C:61000") << "click 25 showed category 0";
  EXPECT_STREQ(history.back(), "C:61002") << "click 6 is the oldest kept";
  EXPECT_EQ(positionAtOldest, 19);
  EXPECT_FALSE(backAtOldest);
}

TEST_F(QuickReplyDialogTest, BackAfterOneClickLeadsToTheInitialCategory) {
  StorePhrases({"一"});
  std::vector<std::string> rows;
  bool forward = false;
  Run({Command(ReplyDlg::kFirstCategoryButton + 2), Command(ReplyDlg::kCmdBack), NoteRows(rows),
       ui::Call([&] { forward = dialog_.MainBar()->IsButtonEnabled(ReplyDlg::kCmdForward); })});
  // The phrase belongs to category 1 alone. Seeing it after a click on the third button and one
  // step back shows that the category opened at the start is part of the history.
  EXPECT_EQ(rows, std::vector<std::string>{"一"});
  EXPECT_TRUE(forward);
}

TEST_F(QuickReplyDialogTest, OkInTheOverviewLeavesTheDialogOpen) {
  bool open = false;
  EXPECT_EQ(Run({Command(ReplyDlg::kCmdOverview), ui::Press(IDOK),
                 ui::Call([&] { open = ::IsWindowVisible(dialog_.GetSafeHwnd()); })}),
            IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_STREQ(dialog_.m_strResult, "");
}

class QuickReplyChoiceTest : public QuickReplyDialogTest, public testing::WithParamInterface<const char*> {};

TEST_P(QuickReplyChoiceTest, ChoosingAPhraseReturnsItAndCountsOneUseInQuickMdb) {
  StorePhrases({"<i>甲</i>", "乙"});
  // Copied into a std::string so that the comparisons below test the text and not the pointers.
  const std::string way = GetParam();
  std::vector<win::UiStep> steps{ui::Click(ReplyDlg::kListId, win::UiItem::Row(0))};
  if (way == "OK") steps.push_back(ui::Press(IDOK));
  if (way == "Enter") steps.push_back(ui::Key(VK_RETURN, ReplyDlg::kListId));
  if (way == "double click") steps.push_back(ui::DoubleClick(ReplyDlg::kListId, win::UiItem::Row(0)));
  EXPECT_EQ(Run(steps), IDOK);
  // The result keeps its markup, unlike the stripped text in the list.
  EXPECT_STREQ(dialog_.m_strResult, "<i>甲</i>");
  const auto stored = StoredPhrases(1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].nCount, 1);
  EXPECT_EQ(stored[1].nCount, 0);
  // The phrase was stored under category 1 and had no uses before. One use is enough for a read of
  // category 0 to return it, while the unused phrase stays out.
  EXPECT_EQ(StoredPhrases(0).size(), 1u) << "category 0 now lists it";
}

INSTANTIATE_TEST_SUITE_P(Ways, QuickReplyChoiceTest, testing::Values("OK", "Enter", "double click"));

TEST_F(QuickReplyDialogTest, AfterDeletingTheSecondPhraseTheThirdRowPreviewsTheThird) {
  StorePhrases({"一", "二", "三"});
  std::vector<std::string> rows;
  CString previewed;
  Run({ui::Click(ReplyDlg::kListId, win::UiItem::Row(1)), Command(ReplyDlg::kCmdDeletePhrase),
       ui::Click(ReplyDlg::kListId, win::UiItem::Row(1)), NoteRows(rows),
       ui::Call([&] { previewed = dialog_.Preview()->GetHtmlText(); })});
  EXPECT_EQ(rows, (std::vector<std::string>{"一", "三"}));
  EXPECT_STREQ(previewed, "三");
  const auto stored = StoredPhrases(1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_STREQ(stored[1].strText, "三");
}

TEST_F(QuickReplyDialogTest, AddedAndEditedPhrasesAreStoredAndShown) {
  StorePhrases({"旧"});
  std::vector<std::string> rows;
  // Starts as a mark no row shows, so the empty time expected later must have been read from the
  // new row.
  std::string addedTime = "?";
  std::string storedTime;
  Expect({Command(ReplyDlg::kCmdAddPhrase), ui::Call([&] {
            addedTime = List().GetItemText(0, 3).GetString();
            storedTime = List().GetItemText(1, 3).GetString();
          }),
          ui::Click(ReplyDlg::kListId, win::UiItem::Row(1)), Command(ReplyDlg::kCmdEditPhrase), NoteRows(rows)});
  // Both forms share one template, so their order matters: the first serves the added phrase, the
  // second the edited one.
  driver_.ExpectDialog(CInsertRecordDlg::kTemplateId,
                       {ui::Type(CInsertRecordDlg::kRecordEditId, "新"), ui::Press(IDOK)});
  driver_.ExpectDialog(CInsertRecordDlg::kTemplateId,
                       {ui::Type(CInsertRecordDlg::kRecordEditId, "改"), ui::Press(IDOK)});
  Run();
  EXPECT_EQ(rows, (std::vector<std::string>{"新", "改"}));
  EXPECT_EQ(addedTime, "") << "a new row shows no time";
  EXPECT_FALSE(storedTime.empty());
  std::vector<std::string> stored;
  for (const QUICK_INFO& phrase : StoredPhrases(1)) stored.emplace_back(phrase.strText.GetString());
  // Both sides are sorted because only the set of stored phrases matters here, not the order in
  // which the database returns them.
  std::ranges::sort(stored);
  std::vector<std::string> expected{"新", "改"};
  std::ranges::sort(expected);
  EXPECT_EQ(stored, expected);
}

TEST_F(QuickReplyDialogTest, WithoutQuickMdbTheListsStayEmptyAndSavesGiveNotices) {
  // The file is removed after SetUp has filled it, so the three categories are still in memory
  // while each later read or save finds no database.
  ASSERT_EQ(DeleteFile(store_.DatabasePath("quick.mdb")), TRUE);
  // Filled beforehand, so an empty list at the end proves that the rows were read and that there
  // were none.
  std::vector<std::string> rows{"not noted"};
  Expect({Command(ReplyDlg::kCmdAddPhrase), Command(ReplyDlg::kCmdAddCategory), NoteRows(rows),
          ui::Click(ReplyDlg::kListId), ui::Press(IDOK)});
  driver_.ExpectDialog(CInsertRecordDlg::kTemplateId, {ui::Type(CInsertRecordDlg::kRecordEditId, "x"), ui::Press(IDOK)});
  driver_.ExpectDialog(CRecordDlg::kTemplateId, {ui::Type(CRecordDlg::kNameEditId, "新类"), ui::Press(IDOK)});
  Run();
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(categories_.size(), 3u) << "the category list is kept as it was";
  // One notice for the phrase and one for the category. A failed save also leaves no new entry in
  // the list or in categories_.
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{kSaveFailedNotice, kSaveFailedNotice}));
  EXPECT_STREQ(dialog_.m_strResult, "");
}

TEST_F(QuickReplyDialogTest, LayoutIsSavedAndTheDividerDragIsBounded) {
  Run({ui::Call([this] {
    CRect preview;
    dialog_.Preview()->GetWindowRect(&preview);
    dialog_.ScreenToClient(&preview);
    // Three pixels above the preview lies on the divider. Mouse messages carry client coordinates,
    // which is why the rectangle was converted from screen coordinates first.
    const int y = preview.top - 3;
    dialog_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(preview.left + 5, y));
    // Drags to the very top of the client area, well past the limit, so that the bound and not the
    // mouse decides where the divider ends up.
    dialog_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(preview.left + 5, 0));
    dialog_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(preview.left + 5, 0));
  })});
  // The rectangle starts as all zeros, so a positive width means the dialog wrote its placement
  // back.
  EXPECT_GT(saved_.right - saved_.left, 0);
  EXPECT_EQ(split_, ReplyDlg::kMinPaneHeight - 5 - 6) << "the divider stops 120 pixels from the top";
}

}  // namespace
