// The recipient picker over the resource object's copies of the contact and group tables: the group chooser,
// the contacts of a group, adding contacts to the three boxes, the boxes' own menu, OK and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/UserDlg.h"
#include "core/ModuleResources.h"
#include "postwick_test_support.h"
#include "win/combobox.h"
#include "win/listview.h"
#include "win/uidriver.h"

namespace {

using namespace postwick_test;
namespace ui = win::ui;
using win::UiItem;
using Picker = CUserDlg;
using Lists = std::vector<std::vector<std::string>>;

constexpr char kOnline[] = "10.0.0.9:4000";

// Every row carries the same "001G", so the tests tell groups apart by name and position. The flag
// goes into nLayer: in SetUp it is 1 for the group listed as all contacts and 2 for an ordinary
// parent.
GROUP_INFO GroupRow(std::string_view name, int childNum = 0, int allContactsFlag = 0) {
  GROUP_INFO row = Group("001G", name);
  row.nChildNum = childNum;
  row.nLayer = allContactsFlag;
  return row;
}

// group is the zero-based position of a row in the group table: with the groups of SetUp, 0 is 同事
// and 3 is 朋友.
FRIEND_INFO ContactIn(int group, std::string_view userId, std::string_view nickname, std::string_view net = "") {
  FRIEND_INFO row = Contact(userId, nickname, net);
  row.nGroup = group;
  return row;
}

// "nickname id image" of each row of the contact list.
std::vector<std::string> ContactRows(const CWnd& dialog) {
  // The list control exists only while the dialog is up, so this helper has to be called from a
  // ui::Call step.
  auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(Picker::kContactListId));
  std::vector<std::string> rows;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list->GetItem(&item);
    rows.push_back(std::string(list->GetItemText(row, 0).GetString()) + " " +
                   list->GetItemText(row, 1).GetString() + " " + std::to_string(item.iImage));
  }
  return rows;
}

// "name data" of each entry of the group chooser, "*" after the selected one.
std::vector<std::string> GroupEntries(const CWnd& dialog) {
  auto* chooser = static_cast<CComboBox*>(dialog.GetDlgItem(Picker::kGroupChooserId));
  std::vector<std::string> entries;
  for (int entry = 0; entry < chooser->GetCount(); ++entry) {
    CString name;
    chooser->GetLBText(entry, name);
    // Item data is unsigned and pointer-sized; the cast to int is what makes the all-contacts
    // entry read as -1 in the text.
    entries.push_back(std::string(name.GetString()) + " " +
                      std::to_string(static_cast<int>(chooser->GetItemData(entry))) +
                      (chooser->GetCurSel() == entry ? "*" : ""));
  }
  return entries;
}

std::vector<std::string> AsStrings(const std::vector<CString>& list) {
  std::vector<std::string> texts;
  for (const CString& text : list) texts.emplace_back(text.GetString());
  return texts;
}

class UserDialogTest : public PostwickRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    // The order matters, as a contact's nGroup is an index into it. 部门 has subgroups and its flag
    // is 2, not 1, so the picker leaves it out.
    tables_.groups = {GroupRow("同事"), GroupRow("部门", 2, 2), GroupRow("本单位", 3, 1), GroupRow("朋友")};
    // Seven rows for six users, as 001001000002 stands in groups 0 and 3. The all-contacts list
    // therefore has rows 0 to 5: Lisa, Li, 王五, the two 张三 and the contact without a nickname. The
    // tests click by these numbers.
    tables_.contacts = {
        ContactIn(0, "001001000002", "Lisa", kOnline),
        ContactIn(0, "001001000003", "Li"),
        ContactIn(3, "001001000004", "王五", kOnline),
        ContactIn(3, "001001000002", "Lisa", kOnline),  // the same user in a second group
        ContactIn(3, "001001000005", "张三"),
        ContactIn(0, "001001000006", "张三"),           // another user of the same nickname
        ContactIn(3, "001001000007", ""),
    };
    module_ = std::make_unique<PostwickUnderHost>(&tables_);
    ASSERT_TRUE(module_->LogIn());
    // The resource object takes its copies of the tables here, so a test that changes tables_ has
    // to call this again before it opens the picker.
    module_->Resource()->InitMailFolders();
    driver_.Reset();
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    module_.reset();
    PostwickRootTest::TearDown();
  }

  // Runs the picker with the script; the dialog's answer.
  INT_PTR Run(Picker& picker, std::vector<win::UiStep> steps) {
    // The script has to be queued first, because DoModal returns only when the dialog has ended
    // and the steps run inside it.
    driver_.ExpectDialog(Picker::kTemplateId, std::move(steps));
    const postwick::ModuleResourceScope resources;
    return picker.DoModal();
  }

  // The To, Cc and Bcc lists after OK with the steps before it.
  Lists Picked(std::vector<win::UiStep> steps, Picker::StartList start = Picker::kStartTo,
               std::vector<CString> presetTo = {}) {
    Picker picker(start);
    picker.m_lstTo = std::move(presetTo);
    steps.push_back(ui::Press(IDOK));
    EXPECT_EQ(Run(picker, std::move(steps)), IDOK);
    return {AsStrings(picker.m_lstTo), AsStrings(picker.m_lstCc), AsStrings(picker.m_lstBcc)};
  }

  // A step that scripts the next pop-up menu (queued once the dialog has taken its own script).
  win::UiStep ChooseFromMenu(std::string item) {
    // item is captured by value because the step runs after this function has returned, when a
    // reference would dangle.
    return ui::Call([this, item] { driver_.ExpectMenu(ui::MenuItem(item)); });
  }

  // Declared before module_, which is given its address, so it is also destroyed after it.
  MessagingTables tables_;
  std::unique_ptr<PostwickUnderHost> module_;
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(UserDialogTest, AllContactsAreListedOnceAndGroupsShowTheirOwn) {
  Picker picker;
  std::vector<std::string> groups;
  std::vector<std::string> all;
  std::vector<std::string> friends;
  Run(picker, {ui::Call([&] { groups = GroupEntries(picker); }), ui::Call([&] { all = ContactRows(picker); }),
               ui::Select(Picker::kGroupChooserId, UiItem::Named("朋友")),
               ui::Call([&] { friends = ContactRows(picker); })});

  EXPECT_EQ(groups, (std::vector<std::string>{"本单位 -1*", "同事 0", "朋友 3"}))
      << "groups without subgroups by row; the all-contacts group on top, selected; other parents left out";
  EXPECT_EQ(all, (std::vector<std::string>{"Lisa 001001000002 0", "Li 001001000003 1", "王五 001001000004 0",
                                           "张三 001001000005 1", "张三 001001000006 1", " 001001000007 1"}))
      << "a user listed in two groups shows once; online contacts have image 0";
  // These are the four contacts with nGroup 3 in table order; Lisa appears again here because her
  // second row belongs to this group.
  EXPECT_EQ(friends, (std::vector<std::string>{"王五 001001000004 0", "Lisa 001001000002 0", "张三 001001000005 1",
                                               " 001001000007 1"}));
}

// 部门 is dropped as a parent whose flag is not 1, and 同事 stays without the "*" mark. The contacts
// are still those of SetUp: seven rows with one user twice give 6, including those of group 3,
// which no longer names a row.
TEST_F(UserDialogTest, WithoutAnAllContactsGroupNothingIsSelectedAndAllContactsShow) {
  tables_.groups = {GroupRow("同事"), GroupRow("部门", 2, 0)};
  module_->Resource()->InitMailFolders();
  Picker picker;
  std::vector<std::string> groups;
  std::size_t contacts = 0;
  Run(picker, {ui::Call([&] {
        groups = GroupEntries(picker);
        contacts = ContactRows(picker).size();
      })});
  EXPECT_EQ(groups, std::vector<std::string>{"同事 0"});
  EXPECT_EQ(contacts, 6u);
}

// Row numbers refer to the all-contacts list, which each new picker starts with. "Li" is refused
// after "Lisa" because an entry that begins with the text counts as holding it. Two users are
// called 张三, so each goes in by id.
TEST_F(UserDialogTest, ContactsAreAddedAsTheTextThatNamesThem) {
  const auto row = [](int index) { return ui::Click(Picker::kContactListId, UiItem::Row(index)); };
  const struct {
    const char* name;
    std::vector<win::UiStep> steps;
    Lists picked;
  } cases[] = {
      {"each button to its box",
       {row(0), ui::Press(Picker::kAddToId), row(2), ui::Press(Picker::kAddCcId), row(1), ui::Press(Picker::kAddBccId)},
       {{"Lisa"}, {"王五"}, {"Li"}}},
      {"no Li beside Lisa: an entry begins with it",
       {row(0), ui::Press(Picker::kAddToId), row(1), ui::Press(Picker::kAddToId)},
       {{"Lisa"}, {}, {}}},
      {"the same contact twice: once", {row(0), ui::Press(Picker::kAddToId), ui::Press(Picker::kAddToId)},
       {{"Lisa"}, {}, {}}},
      {"no contact selected: nothing", {ui::Press(Picker::kAddToId), ui::Press(Picker::kAddCcId)}, {{}, {}, {}}},
      {"a nickname two users share: their ids",
       {row(3), ui::Press(Picker::kAddToId), row(4), ui::Press(Picker::kAddToId)},
       {{"001001000005", "001001000006"}, {}, {}}},
      {"no nickname: the id", {row(5), ui::Press(Picker::kAddCcId)}, {{}, {"001001000007"}, {}}},
      {"a double click adds to the start box", {ui::DoubleClick(Picker::kContactListId, UiItem::Row(2))},
       {{"王五"}, {}, {}}},
  };
  // Picked takes the steps by value and adds the OK press to its copy, so the table stays
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(Picked(c.steps), c.picked) << c.name;
}

// "LIsa" begins with "Li" when case is ignored, so the button adds nothing. The check applies to
// additions: "li" came with the preset list and stays, while the empty text is dropped.
TEST_F(UserDialogTest, AnEntryThatBeginsWithTheTextInAnyCaseHoldsItWhileTheFieldsEntriesAllStay) {
  const Lists picked = Picked({ui::Click(Picker::kContactListId, UiItem::Row(1)), ui::Press(Picker::kAddToId)},
                              Picker::kStartTo, {"LIsa", "", "li"});
  EXPECT_EQ(picked, (Lists{{"LIsa", "li"}, {}, {}}));
}

// 同事 lists Lisa, Li and one 张三. Li is left out beside Lisa, and 张三 goes in by id although the
// other user of that nickname is in another group. The menu is scripted before the right click
// that opens it.
TEST_F(UserDialogTest, SelectAllAddsTheListedContactsToTheStartBox) {
  const Lists picked = Picked({ui::Select(Picker::kGroupChooserId, UiItem::Named("同事")), ChooseFromMenu("全选"),
                               ui::RightClick(Picker::kContactListId, UiItem::Row(0))},
                              Picker::kStartCc);
  EXPECT_EQ(picked, (Lists{{}, {"Lisa", "001001000006"}, {}}));
}

TEST_F(UserDialogTest, TheBoxesMenuDeletesTheSelectedEntryOrAll) {
  const struct {
    const char* name;
    const char* choice;
    bool select;
    std::vector<std::string> menu;
    std::vector<std::string> left;
  } cases[] = {
      {"全删 without a selection", "全删", false, {"全删"}, {}},
      {"删除 the selected", "删除", true, {"属性", "删除", "全删"}, {"a", "c"}},
      {"属性 changes nothing", "属性", true, {"属性", "删除", "全删"}, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    Picker picker;
    // The empty text gets no row in the box, so row 1 is "b" and deleting it leaves "a" and "c".
    picker.m_lstTo = {"a", "", "b", "c"};
    picker.m_lstCc = {"x"};
    std::vector<win::UiStep> steps;
    if (c.select) steps.push_back(ui::Click(Picker::kToBoxId, UiItem::Row(1)));
    steps.push_back(ChooseFromMenu(c.choice));
    steps.push_back(ui::RightClick(Picker::kToBoxId));
    steps.push_back(ui::Press(IDOK));
    EXPECT_EQ(Run(picker, steps), IDOK) << c.name;

    const auto menus = driver_.Records(win::UiKind::Menu);
    ASSERT_EQ(menus.size(), 1u) << c.name;
    std::vector<std::string> shown;
    for (const auto& item : menus[0].items) shown.push_back(item.text);
    EXPECT_EQ(shown, c.menu) << c.name;
    EXPECT_EQ(AsStrings(picker.m_lstTo), c.left) << c.name;
    EXPECT_EQ(AsStrings(picker.m_lstCc), std::vector<std::string>{"x"}) << c.name;
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{}) << c.name;
    // Starts the next case without this one's records, as each case expects exactly one menu.
    driver_.Reset();
  }
}

TEST_F(UserDialogTest, ADoubleClickOnAnEntryDeletesIt) {
  Picker picker;
  picker.m_lstBcc = {"a", "b"};
  Run(picker, {ui::DoubleClick(Picker::kBccBoxId, UiItem::Row(0)), ui::Press(IDOK)});
  EXPECT_EQ(AsStrings(picker.m_lstBcc), std::vector<std::string>{"b"});
}

// Adding Lisa changes the dialog's box, but without OK she does not reach m_lstTo.
TEST_F(UserDialogTest, CancelLeavesTheListsAsTheyWere) {
  Picker picker;
  picker.m_lstTo = {"a"};
  EXPECT_EQ(Run(picker, {ui::Click(Picker::kContactListId, UiItem::Row(0)), ui::Press(Picker::kAddToId),
                         ui::Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(AsStrings(picker.m_lstTo), std::vector<std::string>{"a"});
}

TEST_F(UserDialogTest, WithoutTheMessagingTablesThePickerStillRuns) {
  // Both tables become empty, so there is no row to select and the button has nothing to add.
  tables_ = {};
  module_->Resource()->InitMailFolders();
  EXPECT_EQ(Picked({ui::Press(Picker::kAddToId)}), (Lists{{}, {}, {}}));
}

}  // namespace
