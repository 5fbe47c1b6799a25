// The settings dialogs: an item's edits kept across the selection, the first last date, the months mode, the
// ranges, and the special-times dialog's pickers by mode and its re-armed extra runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "dialogs/ZylDialog_SetTrans.h"
#include "dialogs/ZylDialog_ExtraTimes.h"
#include "win/clock.h"
#include "win/dialog_items.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

using sifterra::SifterraItem;
using SetTrans = CZylDialog_SetTrans;
using SpecSet = CZylDialog_SpecSet;
namespace ui = win::ui;

// Fields not named here stay zero, so a test sets only what it is about. The defaults give an
// enabled item with a last date, and the test of a missing date passes 0 instead.
SifterraItem SetTransItem(const char* name, int mode, int interval, int lastDate = 20260301) {
  SifterraItem item{};
  win::CopyToField(item.name, name);
  item.mode = mode;
  item.interval = interval;
  item.lastDate = lastDate;
  item.lastTime = 92500;
  item.enabled = 1;
  return item;
}

class SifterraDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseManualClock(1773655200);
    // The driver is one shared instance, so whatever an earlier test left in it has to go before
    // new dialogs are announced.
    driver_.Reset();
    resource_.OnCreate();
  }
  void TearDown() override {
    // An empty list means the announced dialogs and steps went as planned. Checking it here covers
    // every test, even one that returned early.
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    win::UseRealClock();
  }

  // Runs the settings dialog over items with the steps; its answer and items.
  std::pair<INT_PTR, std::vector<SifterraItem>> RunSetTrans(const std::vector<SifterraItem>& items,
                                                            std::vector<win::UiStep> steps) {
    // The scope is opened before the dialog is built and outlives it, so the module's resources
    // are in force while the dialog runs.
    sifterra::ModuleResourceScope resources;
    SetTrans dialog;
    dialog.SetItems(items.data(), static_cast<int>(items.size()));
    // The steps must be handed over before DoModal, because that call returns only once the dialog
    // has been closed.
    driver_.ExpectDialog(sifterra::kDialogSetTrans, std::move(steps));
    const INT_PTR answer = dialog.DoModal();
    return {answer, dialog.Items()};
  }
  // Looks in the active window, so it gives a meaningful answer only from a step that runs while
  // the dialog is open.
  static bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(::GetActiveWindow(), id)) != FALSE; }

  CZylResource_Sifterra resource_;
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(SifterraDialogsTest, ASelectionChangeKeepsTheEditsOfTheItemLeft) {
  // The first two values are typed while the first item is selected, and the click on row 1 has to
  // store them before the controls show the second item. The 3 typed afterwards must reach only
  // the second item, so 9 and 3 in the results show that the edits were not mixed.
  const auto [answer, items] = RunSetTrans({SetTransItem("甲", 0, 6), SetTransItem("乙", 1, 4)},
                                           {ui::Type(SetTrans::kInterval, "9"), ui::Type(SetTrans::kUpdatePoint, "77"),
                                            ui::Click(SetTrans::kItemList, win::UiItem::Row(1)),
                                            ui::Type(SetTrans::kInterval, "3"), ui::Press(IDOK)});
  ASSERT_EQ(answer, IDOK);
  EXPECT_EQ(items[0].interval, 9);
  EXPECT_EQ(items[0].updatePoint, 77);
  EXPECT_EQ(items[1].interval, 3);
}

TEST_F(SifterraDialogsTest, NoLastDateBecomesTheFirstOf1990AndMonthsAreKept) {
  // A last date of 0 stands for none. Only the date is filled in: the time stays 92500, and mode 4
  // survives OK without being touched.
  const auto [answer, items] = RunSetTrans({SetTransItem("甲", 4, 1, 0)}, {ui::Press(IDOK)});
  ASSERT_EQ(answer, IDOK);
  EXPECT_EQ(items[0].lastDate, SetTrans::kFirstLastDate);
  EXPECT_EQ(items[0].lastTime, 92500);
  EXPECT_EQ(items[0].mode, 4);
}

TEST_F(SifterraDialogsTest, ARecordIntervalOutsideItsRangeIsRefused) {
  sifterra::ModuleResourceScope resources;
  SetTrans dialog;
  const SifterraItem item = SetTransItem("甲", 0, 6);
  dialog.SetItems(&item, 1);
  // The first OK is answered with a message box and leaves the dialog open, so the steps can go
  // on. The call between them checks that the refused 30 did not reach the settings, which still
  // hold 50; the second OK stores 2000 and closes the dialog.
  driver_.ExpectDialog(sifterra::kDialogSetTrans,
                       {ui::Type(SetTrans::kRecordInterval, "30"), ui::Press(IDOK),
                        ui::Call([this] { EXPECT_EQ(resource_.m_Settings.m_nRecordInterval, 50); }),
                        ui::Type(SetTrans::kRecordInterval, "2000"), ui::Press(IDOK)});
  // Exactly one box is announced, for the refused 30. It has to be announced before DoModal, as
  // the box appears inside that call.
  driver_.ExpectMessageBox(IDOK);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(resource_.m_Settings.m_nRecordInterval, 2000);
}

TEST_F(SifterraDialogsTest, CancelChangesNothing) {
  // The typed value differs from the stored 50, so a dialog that wrote to the settings while
  // typing would be noticed.
  const auto [answer, items] = RunSetTrans({SetTransItem("甲", 0, 6)}, {ui::Type(SetTrans::kRecordInterval, "70"),
                                                               ui::Press(IDCANCEL)});
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(resource_.m_Settings.m_nRecordInterval, 50);
}

TEST_F(SifterraDialogsTest, ExtraTimesPickersFollowTheMode) {
  const struct {
    int mode;
    bool fixedTime, weekdays;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}};
  // Each mode gets a dialog of its own, since the pickers are checked as they stand on opening.
  // Mode 2 allows a fixed time only, mode 3 a weekday too, and modes 0 and 1 neither.
  for (const auto& c : cases) {
    sifterra::ModuleResourceScope resources;
    SpecSet dialog;
    dialog.m_Item = SetTransItem("甲", c.mode, 1);
    driver_.ExpectDialog(sifterra::kDialogSpecSet, {ui::Call([&c] {
                                                      EXPECT_EQ(Enabled(SpecSet::kFixedTime), c.fixedTime) << c.mode;
                                                      EXPECT_EQ(Enabled(SpecSet::kFixedOn), c.fixedTime) << c.mode;
                                                      EXPECT_EQ(Enabled(SpecSet::kFixedWeekday), c.weekdays);
                                                      EXPECT_EQ(Enabled(SpecSet::kExtra2Weekday), c.weekdays);
                                                    }),
                                                    ui::Press(IDCANCEL)});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

TEST_F(SifterraDialogsTest, ExtraTimesOkReArmsTheExtraRuns) {
  sifterra::ModuleResourceScope resources;
  SpecSet dialog;
  dialog.m_Item = SetTransItem("甲", 3, 1);
  // Both done marks are set although only the first extra run is switched on, so the test shows
  // that OK clears each mark whatever its switch says.
  dialog.m_Item.extra1On = dialog.m_Item.extra1Done = 1;
  dialog.m_Item.extra2Done = 1;
  dialog.m_Item.extra1Time = 91000;
  dialog.m_Item.fixedWeekday = 5;
  dialog.m_Item.lastInfoDate = 20260301;
  dialog.m_Item.lastInfoTime = 123000;
  // OK is pressed without any edit, so every value but the done marks must come back from the
  // controls as it went in.
  driver_.ExpectDialog(sifterra::kDialogSpecSet, {ui::Press(IDOK)});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_Item.extra1Done, 0);
  EXPECT_EQ(dialog.m_Item.extra2Done, 0);
  EXPECT_EQ(dialog.m_Item.extra1On, 1);
  EXPECT_EQ(dialog.m_Item.extra1Time, 91000);
  EXPECT_EQ(dialog.m_Item.fixedWeekday, 5);
  EXPECT_EQ(dialog.m_Item.lastInfoDate, 20260301);
  EXPECT_EQ(dialog.m_Item.lastInfoTime, 123000);
}

}  // namespace
