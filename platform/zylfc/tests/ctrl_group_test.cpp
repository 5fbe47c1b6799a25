// The control group's buttons: a press reported to the owner as 0x418 with the button's id, the focus and
// hot items, the group's offset, and the drawing of the focus frame.  Its form items: choices, numeric entries
// and dates bound to members, edits, their strict reading, the step keys, focus moves and the notifications;
// password entries typed masked, read only through the group and wiped.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/gdi.h"
#include "win/input.h"
#include "win/window.h"
#include "zylfc/ZylCtrlGroup.h"

namespace {

constexpr UINT kOkId = 47009;
constexpr UINT kCancelId = 47010;

// An owner that paints its group and notes the group's reports.
class GroupOwner : public CWnd {
 public:
  CZylCtrlGroup group{this};
  std::vector<WPARAM> reports;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kZylCtrlGroupCommand) {
      reports.push_back(wParam);
      // The report is answered here and goes no further. The vector keeps the order and number of
      // presses, so a double report would be noticed.
      return 1;
    }
    if (message == WM_PAINT) {
      CPaintDC dc(this);
      // The white ground gives the pixel checks a known colour wherever the group draws nothing.
      dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
      group.OnDraw(&dc);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CtrlGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    // Cancel is added before OK although it stands to the right, so the order of adding and the
    // places on screen differ. AddCtrl gets no place here; the rectangles are filled in afterwards
    // through the returned pointers.
    cancel_ = owner_.group.AddCtrl("取消", nullptr, kCancelId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, nullptr, 0);
    ok_ = owner_.group.AddCtrl("确定", nullptr, kOkId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, nullptr, 0);
    ok_->rect = CRect(65, 60, 165, 84);
    cancel_->rect = CRect(205, 60, 305, 84);
  }
  void TearDown() override { owner_.DestroyWindow(); }

  GroupOwner owner_;
  // These point at items held by the group. The fixture goes on using an item after others have
  // been added, so the group must not move its items when it grows.
  ZylCtrlGroup_Item* ok_ = nullptr;
  ZylCtrlGroup_Item* cancel_ = nullptr;
};

TEST_F(CtrlGroupTest, APressOnAButtonIsReportedWithItsIdAndTakesTheFocus) {
  struct Case {
    const char* name;
    CPoint point;
    std::vector<WPARAM> reports;
    bool taken;
  };
  const Case cases[] = {
      {"on OK", {100, 70}, {kOkId}, true},
      {"on Cancel", {210, 70}, {kCancelId}, true},
      {"between the buttons", {180, 70}, {}, false},
      {"above them", {100, 50}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.reports.clear();
    // Clearing the focus first makes the later check speak for this press alone. Otherwise a press
    // between the buttons would find the focus left by the case before.
    owner_.group.SetFocusItem(nullptr, 0);
    EXPECT_EQ(owner_.group.OnLButtonDown(MK_LBUTTON, c.point) != FALSE, c.taken);
    EXPECT_EQ(owner_.reports, c.reports);
    EXPECT_EQ(owner_.group.GetFocusItem() != nullptr, c.taken);
  }
}

TEST_F(CtrlGroupTest, HiddenOrDisabledButtonsAndTheOffset) {
  // Both presses land where the buttons reacted in the test above, so a refusal can come only from
  // the enabled and visible settings.
  ok_->enabled = false;
  EXPECT_FALSE(owner_.group.OnLButtonDown(0, CPoint(100, 70)));
  ok_->enabled = true;
  cancel_->visible = false;
  EXPECT_FALSE(owner_.group.OnLButtonDown(0, CPoint(210, 70)));
  EXPECT_EQ(owner_.group.CalcCtrlGroupRect(nullptr), CRect(65, 60, 165, 84)) << "only the visible items";

  // The offset moves OK from (65, 60)-(165, 84) to (75, 40)-(175, 64). The point (80, 45) is then
  // (70, 65) in the group's own measure, inside the button, while (80, 65) becomes (70, 85), just
  // below it.
  owner_.group.SetCtrlGroupPos(10, -20);
  EXPECT_EQ(owner_.group.ItemAt(CPoint(80, 45)), ok_);
  EXPECT_EQ(owner_.group.ItemAt(CPoint(80, 65)), nullptr);
  EXPECT_TRUE(owner_.reports.empty());
}

TEST_F(CtrlGroupTest, TheHotItemFollowsTheMouseAndRepaintsOnlyOnAChange) {
  owner_.group.OnMouseMove(0, CPoint(100, 70));
  EXPECT_EQ(owner_.group.GetHotItem(), ok_);
  // The move onto the button has already asked for a repaint. Validating the window clears that,
  // so GetUpdateRect answers for the next move alone.
  owner_.ValidateRect(nullptr);
  owner_.group.OnMouseMove(0, CPoint(101, 71));
  RECT due{};
  EXPECT_FALSE(::GetUpdateRect(owner_.GetSafeHwnd(), &due, FALSE)) << "still the same item";
  owner_.group.OnMouseMove(0, CPoint(5, 5));
  EXPECT_EQ(owner_.group.GetHotItem(), nullptr);
  EXPECT_TRUE(::GetUpdateRect(owner_.GetSafeHwnd(), &due, FALSE));
}

TEST_F(CtrlGroupTest, TheFocusedButtonIsDrawnWithAFocusFrame) {
  owner_.group.SetFocusItem(ok_, 1);
  EXPECT_EQ(owner_.group.GetFocusItem(), ok_);
  const std::optional<win::Picture> shown = win::RenderWindow(owner_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  // Column 67 is two pixels inside OK's left edge at 65, and column 207 is the same spot on
  // Cancel, whose left edge is at 205.
  EXPECT_EQ(shown->Pixel(67, 70), RGB(0, 0, 0)) << "the focused button's frame";
  EXPECT_NE(shown->Pixel(207, 70), RGB(0, 0, 0)) << "none on the other";
  EXPECT_EQ(shown->Pixel(180, 70), RGB(255, 255, 255)) << "nothing between them";
}

TEST(CtrlGroupNumberTest, EntriesAreReadStrictly) {
  struct Case {
    const char* name;
    const char* text;
    int decimals;
    bool taken;
    double value;
  };
  const Case cases[] = {
      {"a whole number", "300", 0, true, 300},
      {"blanks around it", " 9.99 ", 2, true, 9.99},
      {"empty is zero", "", 2, true, 0},
      {"the maximum", "2000000000", 0, true, 2000000000},
      {"fewer decimals", "10.5", 2, true, 10.5},
      {"a letter after it", "12a", 0, false, 7},
      {"an exponent", "1e3", 0, false, 7},
      {"hexadecimal", "0x10", 0, false, 7},
      {"not a number", "nan", 2, false, 7},
      {"only a point", ".", 2, false, 7},
      {"more decimals than the item", "9.999", 2, false, 7},
      {"a decimal on a whole entry", "100.5", 0, false, 7},
      {"below the minimum", "-1", 0, false, 7},
      {"above the maximum", "2000000000.01", 2, false, 7},
      {"grouped digits", "10,000", 0, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 7 stands for a value from before. Refused entries must leave it as it is, which is why
    // the table expects 7 in those rows, while an empty text is taken and gives 0.
    double value = 7;
    EXPECT_EQ(ZylParseCtrlNumber(c.text, c.decimals, 0, 2000000000.0, value), c.taken);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST(CtrlGroupDateTest, DatesAreReadStrictly) {
  struct Case {
    const char* name;
    const char* text;
    bool taken;
    // A date is held as one number, year * 10000 + month * 100 + day, so 28 February 2026 is
    // 20260228. Refused texts leave the 7 from before.
    int date;
  };
  const Case cases[] = {
      {"eight digits", "20261216", true, 20261216},
      {"with dashes and blanks", " 2026-02-28 ", true, 20260228},
      {"a leap day", "20240229", true, 20240229},
      {"a leap day of a century divisible by 400", "20000229", true, 20000229},
      {"no leap day in a common year", "20260229", false, 7},
      {"no leap day in 1900", "19000229", false, 7},
      {"the 31st of a 30-day month", "20260431", false, 7},
      {"month 13", "20261301", false, 7},
      {"day 0", "20261200", false, 7},
      {"before 1900", "18991231", false, 7},
      {"empty", "", false, 7},
      {"seven digits", "2026121", false, 7},
      {"a sign", "+20261216", false, 7},
      {"dashes misplaced", "202-61-216", false, 7},
      {"slashes", "2026/12/16", false, 7},
      {"a letter", "2026121a", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int date = 7;
    EXPECT_EQ(ZylParseCtrlDate(c.text, date), c.taken);
    EXPECT_EQ(date, c.date);
  }
}

// An owner with a form: a label, a choice, two numeric entries, a hidden entry and a button; it hands the
// group its messages to translate and notes the notifications it gets.
class FormOwner : public CWnd {
 public:
  CZylCtrlGroup group{this};
  std::vector<std::pair<UINT, UINT>> commands;  // (control id, notification)
  std::vector<WPARAM> presses;
  CPoint offset{0, 0};  // where each paint places the group

  BOOL PreTranslateMessage(MSG* msg) override {
    // The group sees a message before the window's ordinary handling does. Its step keys and focus
    // keys depend on that, as otherwise they would go straight to the edit or the choice.
    return group.PreTranslateMessage(msg) || CWnd::PreTranslateMessage(msg);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the control's id and the high word the notification. Other
    // commands are left out, so the list holds what the group's two shared controls send.
    if (message == WM_COMMAND && (LOWORD(wParam) == kZylCtrlGroupEditId || LOWORD(wParam) == kZylCtrlGroupChoiceId))
      commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    if (message == kZylCtrlGroupCommand) presses.push_back(wParam);
    if (message == WM_PAINT) {
      CPaintDC dc(this);
      dc.FillSolidRect(0, 0, 300, 200, RGB(255, 255, 255));
      // The place is set before drawing, so a changed offset takes effect with the next paint and
      // not at once.
      group.SetCtrlGroupPos(offset.x, offset.y);
      group.OnDraw(&dc);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CtrlGroupFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "form", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    CZylCtrlGroup& group = owner_.group;
    Place(group.AddCtrl("批量方式:", nullptr, 0, 0, 0, kZylCtrlGroupLabel), 0);
    // The entries are one text with a semicolon after each. The bound member holds the chosen
    // index, so 2 stands for the third, "金额买入".
    mode_ = Place(group.AddCtrl("总量买入;单笔买入;金额买入;", nullptr, 43011, 0, 0, kZylCtrlGroupChoice, 0, &modeIndex_), 1);
    quantity_ = Place(group.AddCtrl("", nullptr, 43013, 0, 0, kZylCtrlGroupNumber, 0, &quantity), 2);
    quantity_->step = 100;
    hidden_ = Place(group.AddCtrl("", nullptr, 41206, 0, 0, kZylCtrlGroupNumber, 0, &hidden), 3);
    // The hidden entry sits between the quantity and the price, so moving the focus from one to
    // the other has something to skip.
    hidden_->visible = false;
    // The 2 before the bound member is the number of decimals: 9.99 is shown as "9.99", while the
    // quantity, with 0, is shown as "1000".
    price_ = Place(group.AddCtrl("", nullptr, 41205, 0, 0, kZylCtrlGroupNumber, 2, &price), 4);
    order_ = Place(group.AddCtrl("买入", nullptr, 40010, 0, 0, kZylCtrlGroupButton), 5);
  }
  void TearDown() override { owner_.DestroyWindow(); }

  ZylCtrlGroup_Item* Place(ZylCtrlGroup_Item* item, int row) {
    // Rows are 30 pixels apart and 22 high. Row 4, the price, lies from 5 + 4 * 30 = 125 to 147.
    item->rect = CRect(100, 5 + row * 30, 250, 27 + row * 30);
    return item;
  }
  // All typed entries share one edit window, and the choices share one list in the same way. Both
  // are looked up among the owner's children by their fixed ids.
  HWND Edit() const { return ::GetDlgItem(owner_.GetSafeHwnd(), kZylCtrlGroupEditId); }
  HWND Choice() const { return ::GetDlgItem(owner_.GetSafeHwnd(), kZylCtrlGroupChoiceId); }
  void TypeInto(ZylCtrlGroup_Item* item, const char* text) {
    // The focus has to come first, because it decides which item the shared edit stands for. The
    // old text is then cleared, and the new one arrives as key presses so that the group's key
    // handling takes part.
    owner_.group.SetFocusItem(item, 1);
    ::SetWindowTextA(Edit(), "");
    win::TypeText(Edit(), text);
  }

  FormOwner owner_;
  int modeIndex_ = 2;
  double quantity = 1000;
  double hidden = 0;
  double price = 9.99;
  ZylCtrlGroup_Item* mode_ = nullptr;
  ZylCtrlGroup_Item* quantity_ = nullptr;
  ZylCtrlGroup_Item* hidden_ = nullptr;
  ZylCtrlGroup_Item* price_ = nullptr;
  ZylCtrlGroup_Item* order_ = nullptr;
};

TEST_F(CtrlGroupFormTest, MembersAreShownAndTypedValuesTakenBack) {
  // FALSE carries the members into the items' texts, and TRUE carries what was typed back into the
  // members.
  owner_.group.UpdateData(FALSE);
  EXPECT_EQ(quantity_->text, "1000");
  EXPECT_EQ(price_->text, "9.99");
  EXPECT_EQ(owner_.group.GetComboText(mode_), "金额买入");

  TypeInto(price_, "10.05");
  EXPECT_FALSE(owner_.commands.empty());
  EXPECT_EQ(owner_.commands.back(), std::make_pair(kZylCtrlGroupEditId, static_cast<UINT>(EN_CHANGE)));
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the group gets no notice of the change and has to ask
  // the control for its selection when UpdateData reads it.
  owner_.group.SetFocusItem(mode_, 1);
  ::SendMessageA(Choice(), CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(owner_.group.UpdateData(TRUE));
  EXPECT_DOUBLE_EQ(price, 10.05);
  EXPECT_EQ(modeIndex_, 0);
  EXPECT_EQ(owner_.group.GetComboText(mode_), "总量买入");
}

TEST_F(CtrlGroupFormTest, ARefusedEntryLeavesItsMemberAndTheOthersAreTaken) {
  owner_.group.UpdateData(FALSE);
  TypeInto(quantity_, "12a");
  TypeInto(price_, "8.5");
  // One refused entry makes the result FALSE but does not end the reading: the price comes after
  // the quantity and is still taken. A caller that gets FALSE may therefore find some members
  // changed.
  EXPECT_FALSE(owner_.group.UpdateData(TRUE));
  EXPECT_DOUBLE_EQ(quantity, 1000) << "refused";
  EXPECT_DOUBLE_EQ(price, 8.5);
  EXPECT_EQ(quantity_->text, "12a") << "what was typed stays to be mended";
}

TEST_F(CtrlGroupFormTest, ChoosingAnEntryNotifiesTheOwner) {
  owner_.group.UpdateData(FALSE);
  owner_.group.SetFocusItem(mode_, 1);
  // Taking the focus may itself have caused notifications. Clearing the list makes sure the last
  // one comes from the key press.
  owner_.commands.clear();
  // Up goes from index 2 to index 1, "单笔买入".
  win::PressKey(Choice(), VK_UP);
  ASSERT_FALSE(owner_.commands.empty());
  EXPECT_EQ(owner_.commands.back(), std::make_pair(kZylCtrlGroupChoiceId, static_cast<UINT>(CBN_SELCHANGE)));
  EXPECT_EQ(owner_.group.GetFocusItem(), mode_) << "Up chose an entry, it did not move the focus";
  EXPECT_EQ(owner_.group.GetComboText(mode_), "单笔买入");
}

TEST_F(CtrlGroupFormTest, TheStepKeys) {
  struct Case {
    const char* name;
    ZylCtrlGroup_Item* item;
    const char* before;
    const char* keys;
    const char* after;
  };
  // By default a step that would reach the minimum is not made: 0.01 less a cent would be zero, so
  // the text stays. One that would pass the maximum is dropped, not cut: 1999999950 + 100 is above
  // 2000000000.
  const Case cases[] = {
      {"'+' on the price adds a cent", price_, "0.01", "+", "0.02"},
      {"'=' also adds", price_, "9.99", "=", "10.00"},
      {"'-' keeps the last cent", price_, "0.01", "-", "0.01"},
      {"'_' takes a cent away", price_, "0.05", "_", "0.04"},
      {"quantities step by the hundred", quantity_, "300", "+-+", "400"},
      {"'-' keeps the last hundred", quantity_, "100", "-", "100"},
      {"never past the maximum", quantity_, "1999999950", "+", "1999999950"},
      {"a refused entry is not stepped", quantity_, "abc", "+", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeInto(c.item, c.before);
    win::TypeText(Edit(), c.keys);
    EXPECT_EQ(owner_.group.GetFocusItem()->text, c.after);
    // The length of the edit's text shows that the key was used up by the step. Had the sign been
    // typed as well, "0.02" would be "0.02+", five characters and not four.
    EXPECT_EQ(CWnd::FromHandle(Edit())->GetWindowTextLength(), static_cast<int>(std::string(c.after).size()));
  }
}

TEST_F(CtrlGroupFormTest, AnAmountThatStepsToItsMinimumAndTakesDigitsOnly) {
  price_->stepToMinimum = true;
  price_->digitsOnly = true;
  // The step counts units of the last decimal, so 10000 on an entry with two decimals is 100.00,
  // just as 100 on the whole-numbered quantity is a hundred.
  price_->step = 10000;  // 100.00
  struct Case {
    const char* name;
    const char* before;
    const char* keys;
    const char* after;
  };
  // With stepToMinimum a step down is made as far as it can go: 50.00 less 100.00 gives 0.00,
  // where the ordinary rule would keep 50.00. A step also writes the value out in full, so "0"
  // becomes "0.00". The decimal point passes the digits-only filter, and "aZ.5" after "12" leaves
  // "12.5".
  const Case cases[] = {
      {"'+' adds a hundred", "50.00", "+", "150.00"},
      {"'-' below zero stops at zero", "50.00", "-", "0.00"},
      {"'-' onto zero gives zero", "100.00", "-", "0.00"},
      {"'-' at zero stays", "0", "-", "0.00"},
      {"letters are dropped", "12", "aZ.5", "12.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeInto(price_, c.before);
    win::TypeText(Edit(), c.keys);
    owner_.group.UpdateData(TRUE);
    EXPECT_EQ(price_->text, c.after);
  }
}

TEST_F(CtrlGroupFormTest, DatesAndEditsAreTypedIntoTheGroupsEdit) {
  int bookDate = 20261216;
  ZylCtrlGroup_Item* date = Place(owner_.group.AddCtrl("", nullptr, 41209, 0, 0, kZylCtrlGroupDate, 0, &bookDate), 6);
  ZylCtrlGroup_Item* postcode = Place(owner_.group.AddCtrl("", nullptr, 41219, 0, 0, kZylCtrlGroupEdit), 7);
  // Ten characters are typed and the first seven stay. This item has no bound member, so its text
  // is the place to read the result from.
  postcode->limit = 7;
  owner_.group.UpdateData(FALSE);
  EXPECT_EQ(date->text, "20261216");

  TypeInto(date, "2026-12-31");
  TypeInto(postcode, "3100001234");
  EXPECT_TRUE(owner_.group.UpdateData(TRUE));
  EXPECT_EQ(bookDate, 20261231);
  EXPECT_EQ(postcode->text, "3100001") << "cut to the limit";
  EXPECT_EQ(postcode->data, nullptr);

  // 30 February has the right form but is no real date. The entry is refused, and the member keeps
  // the date taken before.
  TypeInto(date, "20260230");
  EXPECT_FALSE(owner_.group.UpdateData(TRUE));
  EXPECT_EQ(bookDate, 20261231) << "refused";
  postcode->enabled = false;
  EXPECT_FALSE(postcode->CanFocus());
}

TEST_F(CtrlGroupFormTest, TabEnterAndTheArrowsMoveTheFocusOverTheItemsThatTakeIt) {
  owner_.group.SetFocusItem(quantity_, 1);
  struct Case {
    const char* name;
    int key;
    unsigned modifiers;
    ZylCtrlGroup_Item* focus;
  };
  // The cases form one walk, each starting where the one before ended, so their order matters. Up
  // is pressed on the button and not on the choice, where it would choose another entry.
  const Case cases[] = {
      {"Tab skips the hidden entry", VK_TAB, win::kNoModifier, price_},
      {"Enter goes on to the button", VK_RETURN, win::kNoModifier, order_},
      {"Down wraps over the label", VK_DOWN, win::kNoModifier, mode_},
      {"Shift+Tab goes back", VK_TAB, win::kShift, order_},
      {"Up goes back", VK_UP, win::kNoModifier, price_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZylCtrlGroup_Item* focus = owner_.group.GetFocusItem();
    // Keys have to go to the window that stands for the focused item: the shared edit for a
    // number, the shared list for a choice, and the owner for a button, which has no window of its
    // own.
    HWND target = focus->IsNumber() ? Edit() : focus->IsChoice() ? Choice() : owner_.GetSafeHwnd();
    win::PressKey(target, c.key, c.modifiers);
    EXPECT_EQ(owner_.group.GetFocusItem(), c.focus);
  }
  // Enter moved the focus onto the button during the walk without pressing it. Pressing takes a
  // second Enter, with the button already focused.
  EXPECT_TRUE(owner_.presses.empty());
  owner_.group.SetFocusItem(order_, 1);
  win::PressKey(owner_.GetSafeHwnd(), VK_RETURN);
  EXPECT_EQ(owner_.presses, std::vector<WPARAM>{40010}) << "Enter on the button presses it";
}

TEST_F(CtrlGroupFormTest, LabelsAndValuesAreDrawnAndTheEditCoversTheFocusedEntry) {
  owner_.group.UpdateData(FALSE);
  owner_.group.SetFocusItem(price_, 1);
  CRect edit;
  ::GetWindowRect(Edit(), &edit);
  // GetWindowRect answers in screen coordinates, while the item's rectangle is in the owner's
  // client area, so the two can be compared only after this.
  owner_.ScreenToClient(&edit);
  EXPECT_EQ(edit, price_->rect);
  EXPECT_TRUE(::IsWindowVisible(Edit()));
  EXPECT_FALSE(::IsWindowVisible(Choice()));
  const std::optional<win::Picture> shown = win::RenderWindow(owner_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  // The quantity does not have the focus, so the group itself draws it. This is its top left
  // corner, in row 2.
  EXPECT_EQ(shown->Pixel(100, 5 + 2 * 30), RGB(128, 128, 128)) << "the quantity's frame";
  owner_.group.KillFocusItem();
  EXPECT_FALSE(::IsWindowVisible(Edit()));
}

TEST_F(CtrlGroupFormTest, WhatIsTypedOutlivesARepaintAndTheEditFollowsTheOffset) {
  owner_.group.UpdateData(FALSE);
  TypeInto(price_, "10.05");
  owner_.offset = CPoint(10, 0);
  // Rendering makes the owner paint, and that paint hands the new offset to the group. The text
  // has not been read by UpdateData yet, so it would be lost if the paint filled the edit from the
  // member.
  ASSERT_TRUE(win::RenderWindow(owner_.GetSafeHwnd()).has_value());
  CRect edit;
  ::GetWindowRect(Edit(), &edit);
  owner_.ScreenToClient(&edit);
  EXPECT_EQ(edit, CRect(110, 125, 260, 147)) << "the price's place moved with the group";
  char shown[16] = {};
  ::GetWindowTextA(Edit(), shown, sizeof shown);
  EXPECT_STREQ(shown, "10.05") << "the paint kept what was typed";
  EXPECT_TRUE(owner_.group.UpdateData(TRUE));
  EXPECT_DOUBLE_EQ(price, 10.05);
}

TEST_F(CtrlGroupFormTest, PasswordEntriesAreTypedMaskedReadOnlyThroughTheGroupAndWiped) {
  CZylCtrlGroup& group = owner_.group;
  ZylCtrlGroup_Item* paying = group.AddCtrl("", nullptr, 40030, 0, 0, kZylCtrlGroupPassword);
  // The password entries stand in the free strip left of the form, whose items begin at column
  // 100, so neither overlaps the other when pixels are compared.
  paying->rect = CRect(5, 5, 95, 27);
  ZylCtrlGroup_Item* receiving = group.AddCtrl("", nullptr, 40031, 0, 0, kZylCtrlGroupPassword);
  receiving->rect = CRect(5, 35, 95, 57);
  const auto typed = [&](ZylCtrlGroup_Item* item, int room = kZylCtrlGroupPasswordRoom) {
    char buffer[kZylCtrlGroupPasswordRoom] = {};
    // The room includes the closing NUL: a room of 4 returns 3 characters, "246". The string is
    // built from the returned length, so a wrong count would show.
    const int length = group.GetPasswordText(item, buffer, room);
    return std::string(buffer, static_cast<std::size_t>(length));
  };

  TypeInto(paying, "246810");
  EXPECT_EQ(::SendMessageA(Edit(), EM_GETPASSWORDCHAR, 0, 0), '*') << "typed masked";
  EXPECT_EQ(typed(paying), "246810") << "read while it has the focus";
  TypeInto(receiving, "abcdefghijklmnopqrstuvwxyz");
  // The shared edit now serves the other entry, so the first password must have been stored with
  // its item when the focus moved on.
  EXPECT_EQ(typed(paying), "246810") << "kept when the focus left";
  TypeInto(price_, "8.5");
  EXPECT_EQ(::SendMessageA(Edit(), EM_GETPASSWORDCHAR, 0, 0), 0) << "a number is shown plain";
  // Both directions are run while passwords are held. The reads that follow show that exchanging
  // the other items' values leaves the passwords alone.
  EXPECT_TRUE(group.UpdateData(TRUE));
  group.UpdateData(FALSE);

  struct Case {
    const char* name;
    ZylCtrlGroup_Item* item;
    int room;
    std::string read;
  };
  const Case cases[] = {
      {"as typed", paying, kZylCtrlGroupPasswordRoom, "246810"},
      {"cut to the room of the entry", receiving, kZylCtrlGroupPasswordRoom, "abcdefghijklmnopqrstuvw"},
      {"cut to the caller's buffer", paying, 4, "246"},
      {"not a password entry", price_, kZylCtrlGroupPasswordRoom, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typed(c.item, c.room), c.read) << c.name;
  EXPECT_TRUE(paying->text.empty()) << "never kept as the item's text";

  // Drawn as an entry showing as many '*' as characters, never as the characters.
  const auto shownAs = [&](const char* text, int row) {
    ZylCtrlGroup_Item* shown = group.AddCtrl(text, nullptr, 0, 0, 0, kZylCtrlGroupNumber);
    shown->rect = CRect(5, 5 + row * 30, 95, 27 + row * 30);
    return row * 30;
  };
  // The comparison entries have the same size and columns as the paying entry and lie 60 and 90
  // pixels below it, so their pictures can be compared pixel by pixel. The price has the focus, so
  // no edit covers the paying entry.
  const int masked = shownAs("******", 2);
  const int plain = shownAs("246810", 3);
  const std::optional<win::Picture> picture = win::RenderWindow(owner_.GetSafeHwnd());
  ASSERT_TRUE(picture.has_value());
  const auto sameAs = [&](int offset) {
    for (int y = 5; y < 27; ++y)
      for (int x = 5; x < 95; ++x)
        if (picture->Pixel(x, y) != picture->Pixel(x, y + offset)) return false;
    return true;
  };
  EXPECT_TRUE(sameAs(masked));
  // The plain digits must look different. Without this check, a group that drew no text at all
  // would pass the one above.
  EXPECT_FALSE(sameAs(plain));

  // The paying entry is wiped while the shared edit is showing it, and the receiving one while it
  // is stored with its item. Both places have to be cleared.
  group.SetFocusItem(paying, 1);
  group.WipePassword(paying);
  group.WipePassword(receiving);
  EXPECT_EQ(typed(paying), "");
  EXPECT_EQ(::GetWindowTextLengthA(Edit()), 0) << "the edit let go of it too";
  // The whole array is compared, not just its first byte. Ending the string early would leave the
  // other characters in memory.
  EXPECT_EQ(receiving->secret, (std::array<char, kZylCtrlGroupPasswordRoom>{}));
  TypeInto(receiving, "135790");
  // Leaving a password for a number has to replace the edit's text as well as its mask. The price
  // reads "8.50" because UpdateData(FALSE) wrote 8.5 out with two decimals.
  group.SetFocusItem(price_, 1);
  char shown[32] = "";
  ::GetWindowTextA(Edit(), shown, sizeof shown);
  EXPECT_STREQ(shown, "8.50") << "the shared edit shows the price only";
}

}  // namespace
