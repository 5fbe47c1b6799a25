// The local user picker: the preset's names, the group's contacts with their check boxes, the chosen names
// kept across groups, and the recipients text other modules get back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ResourceData.h"
#include "dialogs/UserFindDlg.h"
#include "faces/FaceNumbering.h"
#include "panel/PanelSupport.h"
#include "panel_test_support.h"
#include "session_test_support.h"
#include "win/combobox.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/uidriver.h"

namespace {

using murmelo::panel::ModuleResourceScope;
using win::UiItem;
namespace ui = win::ui;
using Names = std::vector<std::string>;

using FindDlg = CUserFindDlg;

GROUP_INFO Group(const char* name) {
  GROUP_INFO group;
  group.strName = name;
  return group;
}

// The default address is not empty on purpose: the picker marks a contact without an address as
// offline.
FRIEND_INFO FoundContact(const char* userId, int group, const char* account, const char* netAddress = "10.0.0.9:1") {
  FRIEND_INFO row = ContactRow(userId, group, netAddress);
  row.strAccount = account;
  row.strSex = "男";
  return row;
}

// Works only while the dialog is open, which is why the readers below run as steps inside DoModal.
// The control must be attached to an object of type T; otherwise the pointer being dereferenced is
// null.
template <class T>
T& ControlOf(const CUserFindDlg& picker, int id) {
  return *dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetDlgItem(picker.GetSafeHwnd(), id)));
}

// What the chosen-names list shows, top to bottom.
Names ChosenOf(const CUserFindDlg& picker) {
  Names names;
  const CListBox& list = ControlOf<CListBox>(picker, FindDlg::kChosenListId);
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    names.push_back(text.GetString());
  }
  return names;
}

// The user list's rows: the shown name, with " [x]" when checked.
Names UsersOf(const CUserFindDlg& picker) {
  Names rows;
  // Row order is the order of the contacts in the shown group. The check mark is written into the
  // text so that one comparison covers both the names and their state.
  const CListCtrl& list = ControlOf<CListCtrl>(picker, FindDlg::kUserListId);
  for (int i = 0; i < list.GetItemCount(); ++i)
    rows.push_back(std::string(list.GetItemText(i, 0).GetString()) + (list.GetCheck(i) ? " [x]" : ""));
  return rows;
}

Names NamesOf(const std::vector<CString>& texts) {
  Names names;
  for (const CString& text : texts) names.push_back(text.GetString());
  return names;
}

// Gives the panel three groups. Bob and ann are in group 1, cy and dee in group 2, and group 0 is
// empty. The picker opens on group 1, so the tests see bob in row 0 and ann in row 1 unless they
// replace the contacts.
class UserFindDialogTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    panel_->m_groups.Replace({Group("总部"), Group("销售部"), Group("研发部")});
    SetContacts({FoundContact("1", 1, "bob@zylqor"), FoundContact("2", 1, "ann@zylqor", ""),
                 FoundContact("3", 2, "cy@zylqor"), FoundContact("4", 2, "dee@zylqor")});
  }

  // Runs the picker with the preset and the steps; answers how it ended.
  INT_PTR Run(CUserFindDlg& picker, const char* preset, std::vector<win::UiStep> steps) {
    // The preset and the expected steps must be in place before DoModal, which does not return
    // until the dialog has closed.
    picker.m_strPreset = preset;
    driver_.ExpectDialog(FindDlg::kTemplateId, std::move(steps));
    // Held until DoModal has returned, so that the module's resources stay selected for the whole
    // life of the dialog.
    const ModuleResourceScope resources;
    return picker.DoModal();
  }
  // A step that notes into *seen what the picker's chosen-names list or user list shows.
  static win::UiStep Note(Names* seen, const CUserFindDlg& picker, Names (*what)(const CUserFindDlg&)) {
    // The step keeps a pointer and a reference and uses them later, while the dialog runs, so both
    // the list and the picker must outlive the call to Run.
    return ui::Call([seen, &picker, what] { *seen = what(picker); });
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// Each name is put on top of the list, so the last one of the preset comes first: "a,b,,c" is
// shown as c, an empty name, b, a. An empty piece counts unless it is what follows the last comma,
// so "a," gives one name and ",a" gives two.
TEST_F(UserFindDialogTest, PresetNamesShowLastFirstAndComeBackInListOrder) {
  struct Case {
    const char* name;
    const char* preset;
    Names shown;
  };
  const Case cases[] = {
      {"empty piece kept", "a,b,,c", {"c", "", "b", "a"}},
      {"trailing comma adds nothing", "a,", {"a"}},
      {"one name", "solo", {"solo"}},
      {"leading comma is an empty first piece", ",a", {"a", ""}},
      {"nothing preset", "", {}},
  };
  for (const Case& c : cases) {
    CUserFindDlg picker(*panel_);
    Names shown;
    // The list is noted before OK is pressed because its control is gone after that. What OK
    // leaves in m_lstNames is then checked against the same order.
    EXPECT_EQ(Run(picker, c.preset, {Note(&shown, picker, ChosenOf), ui::Press(IDOK)}), IDOK) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(NamesOf(picker.m_lstNames), c.shown) << c.name;
    EXPECT_TRUE(picker.m_lstGroupNames.empty() && picker.m_lstGroupIDs.empty()) << c.name;
  }
}

TEST_F(UserFindDialogTest, StartsOnTheSecondGroupWithPresetAccountsChecked) {
  CUserFindDlg picker(*panel_);
  Names users;
  Names groups;
  // The chooser has to be read while the dialog is open, so this too runs as a step.
  const auto noteGroups = ui::Call([&] {
    const CComboBox& chooser = ControlOf<CComboBox>(picker, FindDlg::kGroupChooserId);
    for (int i = 0; i < chooser.GetCount(); ++i) {
      CString text;
      chooser.GetLBText(i, text);
      groups.push_back(text.GetString());
    }
  });
  // No step closes the dialog, and the picker then ends with IDCANCEL. The preset differs from
  // bob's account only in case, yet his row is checked.
  ASSERT_EQ(Run(picker, "BOB@zylqor", {noteGroups, Note(&users, picker, UsersOf)}), IDCANCEL);
  EXPECT_EQ(groups, (Names{"本地：总部", "本地：销售部", "本地：研发部"}));
  EXPECT_EQ(users, (Names{"bob [x]", "ann"})) << "server part left out; the account found ignoring case";
  EXPECT_TRUE(picker.m_lstNames.empty()) << "cancelled";
}

// The picker starts on the second group row. With a single row there is none, so nothing is listed
// until row 0 is chosen by hand.
TEST_F(UserFindDialogTest, OneGroupRowLeavesTheListEmptyUntilAGroupIsChosen) {
  panel_->m_groups.Replace({Group("总部")});
  SetContacts({FoundContact("9", 0, "zed@zylqor")});
  CUserFindDlg picker(*panel_);
  Names before;
  Names after;
  Run(picker, "",
      {Note(&before, picker, UsersOf), ui::Select(FindDlg::kGroupChooserId, UiItem::Row(0)),
       Note(&after, picker, UsersOf)});
  EXPECT_EQ(before, Names{});
  EXPECT_EQ(after, Names{"zed"});
}

TEST_F(UserFindDialogTest, UncheckingRemovesOnlyThatAccountAndOtherGroupsNamesStay) {
  CUserFindDlg picker(*panel_);
  Names chosenMidway;
  // Checking bob puts him above keep@else. In the third group, checking cy and then dee puts each
  // on top, which gives dee, cy, bob, keep@else. Unchecking row 0 then takes out cy alone.
  ASSERT_EQ(Run(picker, "keep@else",
                {ui::Check(FindDlg::kUserListId, UiItem::Row(0)), ui::Select(FindDlg::kGroupChooserId, UiItem::Row(2)),
                 ui::Check(FindDlg::kUserListId, UiItem::Row(0)), ui::Check(FindDlg::kUserListId, UiItem::Row(1)),
                 Note(&chosenMidway, picker, ChosenOf), ui::Uncheck(FindDlg::kUserListId, UiItem::Row(0)),
                 ui::Press(IDOK)}),
            IDOK);
  EXPECT_EQ(chosenMidway, (Names{"dee@zylqor", "cy@zylqor", "bob@zylqor", "keep@else"}));
  EXPECT_EQ(NamesOf(picker.m_lstNames), (Names{"dee@zylqor", "bob@zylqor", "keep@else"}))
      << "bob's group is no longer shown, yet bob stays chosen";
}

TEST_F(UserFindDialogTest, ButtonsAndDoubleClickCheckAndUncheck) {
  struct Case {
    const char* name;
    std::vector<win::UiStep> steps;
    Names users;
    Names chosen;
  };
  // Every case starts with the preset name "x" chosen. After "add all" the chosen list is ann,
  // bob, x. In the fourth case the selected user row is bob and the selected name in row 2 is "x",
  // so a single press removes both and leaves ann. "Remove all" keeps "x", as it belongs to no row
  // of the shown group.
  const Case cases[] = {
      {"add all", {ui::Press(FindDlg::kAddAllId)}, {"bob [x]", "ann [x]"}, {"ann@zylqor", "bob@zylqor", "x"}},
      {"add the selected row", {ui::Click(FindDlg::kUserListId, UiItem::Row(1)), ui::Press(FindDlg::kAddSelectedId)},
       {"bob", "ann [x]"}, {"ann@zylqor", "x"}},
      {"remove all unchecks the shown group only",
       {ui::Press(FindDlg::kAddAllId), ui::Press(FindDlg::kRemoveAllId)}, {"bob", "ann"}, {"x"}},
      {"remove the selected row and the selected name",
       {ui::Press(FindDlg::kAddAllId), ui::Click(FindDlg::kUserListId, UiItem::Row(0)),
        ui::Select(FindDlg::kChosenListId, UiItem::Row(2)), ui::Press(FindDlg::kRemoveSelectedId)},
       {"bob", "ann [x]"}, {"ann@zylqor"}},
      {"double click toggles", {ui::DoubleClick(FindDlg::kUserListId, UiItem::Row(0))}, {"bob [x]", "ann"},
       {"bob@zylqor", "x"}},
  };
  for (const Case& c : cases) {
    CUserFindDlg picker(*panel_);
    Names users;
    // Copied because the cases are const and two steps are added: noting the rows has to come
    // before OK closes the dialog.
    std::vector<win::UiStep> steps = c.steps;
    steps.push_back(Note(&users, picker, UsersOf));
    steps.push_back(ui::Press(IDOK));
    EXPECT_EQ(Run(picker, "x", steps), IDOK) << c.name;
    EXPECT_EQ(users, c.users) << c.name;
    EXPECT_EQ(NamesOf(picker.m_lstNames), c.chosen) << c.name;
  }
}

TEST_F(UserFindDialogTest, ContactsShowTheirFaceInTheirStateAndWithoutAddressGoOffline) {
  FRIEND_INFO online = FoundContact("1", 1, "bob@zylqor");
  online.nStatus = kFriendOnline;
  online.nFace = 7;
  // Its state says online but it has no address, so the picker is expected to change it to
  // offline.
  FRIEND_INFO noAddress = FoundContact("2", 1, "ann@zylqor", "");
  noAddress.nStatus = kFriendOnline;
  noAddress.nFace = 7;
  FRIEND_INFO customWithoutPicture = FoundContact("3", 1, "cy@zylqor");
  customWithoutPicture.nStatus = kFriendOnline;
  // The face number says custom, but no picture was loaded for this user, so face 0 is shown
  // instead, in the contact's own state.
  customWithoutPicture.nFace = murmelo::kCustomFaceNumber;
  SetContacts({online, noAddress, customWithoutPicture});
  CUserFindDlg picker(*panel_);
  std::vector<int> images;
  Run(picker, "", {ui::Call([&] {
        const CListCtrl& list = ControlOf<CListCtrl>(picker, FindDlg::kUserListId);
        for (int i = 0; i < list.GetItemCount(); ++i) {
          LVITEM item{};
          // The mask limits the query to the image index, the only field read afterwards.
          item.mask = LVIF_IMAGE;
          item.iItem = i;
          list.GetItem(&item);
          images.push_back(item.iImage);
        }
      })});
  // The picker changes the panel's own contact row, not just what it displays, so the change
  // outlasts the dialog.
  EXPECT_EQ(panel_->GetUser(1)->nStatus, kFriendOffline) << "marked in the contact table";
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
  EXPECT_EQ(images, (std::vector<int>{murmelo::FaceListIndex(7, kFriendOnline), murmelo::FaceListIndex(7, kFriendOffline),
                                      murmelo::FaceListIndex(0, kFriendOnline)}));
}

// ---- The picker for other modules ----

TEST_F(UserFindDialogTest, OtherModulesGetTheChosenNamesAsRecipientsText) {
  struct Case {
    const char* name;
    std::vector<win::UiStep> steps;
    const char* result;
  };
  // The text goes in separated by commas and comes back with a semicolon after each name, in list
  // order. "a,b" is shown as b, a, so OK alone turns it into "b;a;", and checking ann puts her in
  // front. Cancel leaves the text as it was.
  const Case cases[] = {
      {"OK", {ui::Check(FindDlg::kUserListId, UiItem::Row(1)), ui::Press(IDOK)}, "ann@zylqor;b;a;"},
      {"OK with nothing changed still replaces", {ui::Press(IDOK)}, "b;a;"},
      {"cancel", {ui::Check(FindDlg::kUserListId, UiItem::Row(1)), ui::Press(IDCANCEL)}, "a,b"},
  };
  for (const Case& c : cases) {
    CString recipients = "a,b";
    // The steps are queued directly, since here ResourceData opens the picker itself and Run is
    // not involved.
    driver_.ExpectDialog(FindDlg::kTemplateId, c.steps);
    // The string object's address travels in the WPARAM and the object is changed in place, so it
    // must be a CString that lives through the call. The result is 1 even after a cancel, so
    // callers can't tell from it whether the text changed.
    EXPECT_EQ(resource_->ResourceData(murmelo::kDataPickRecipients, reinterpret_cast<WPARAM>(&recipients), 0,
                                      nullptr, 0, nullptr),
              1);
    EXPECT_STREQ(recipients.GetString(), c.result) << c.name;
  }
  // The driver keeps its records across dialogs, so the count is taken before the call and must be
  // the same after it.
  const auto shown = driver_.Records(win::UiKind::Dialog).size();
  EXPECT_EQ(resource_->ResourceData(murmelo::kDataPickRecipients, 0, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(driver_.Records(win::UiKind::Dialog).size(), shown) << "no string object: no picker";
}

}  // namespace
