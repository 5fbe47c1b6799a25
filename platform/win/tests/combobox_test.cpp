/*
 * Checks combo boxes by message: their height closed and dropped, the selection, typing in the
 * edit field, and the order of the codes sent to the parent. The fixture's MakeCombo fills a
 * control under the shared ControlParent, whose Take returns the codes heard and empties the list.
 * Changes made by the program must leave that list empty, while keys, clicks and CB_SHOWDROPDOWN
 * fill it, so the expected sequences depend on the exact order of the steps in a test.
 */
#include "win/combobox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"

namespace {

using classic_test::Caption;
using classic_test::ControlParent;
using classic_test::Text;

class ComboBoxTest : public ::testing::Test {
 protected:
  // The rectangle gives a width of 150 and a height of 200; for a drop-down kind that height
  // includes the list, not just the field.
  HWND MakeCombo(DWORD kind, std::initializer_list<const char*> items) {
    HWND combo = m_parent.Make(WC_COMBOBOXA, kind, RECT{10, 10, 160, 210});
    for (const char* item : items) SendMessageA(combo, CB_ADDSTRING, 0, Text(item));
    return combo;
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  ControlParent m_parent;
};

TEST_F(ComboBoxTest, ADropDownListIsAsHighAsItsFieldAndShowsTheSelectedItem) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {"red", "green", "blue"});
  RECT window{};
  GetWindowRect(combo, &window);
  // Index -1 asks for the height of the field, while 0 and up ask for that of a row.
  const LRESULT field = SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(window.bottom - window.top, field);
  RECT dropped{};
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 200) << "the list keeps the height it was made with";
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Caption(combo), "green");
  EXPECT_EQ(SendMessageA(combo, WM_SETTEXT, 0, Text("blue")), CB_ERR) << "a drop-down list has no edit field";
  EXPECT_TRUE(m_parent.Take().empty()) << "programmatic changes send nothing";
}

TEST_F(ComboBoxTest, ADropDownSizedAgainStaysAsHighAsItsFieldUntilItsListDrops) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {"red", "green", "blue"});
  const LRESULT field = SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  const auto height = [&] {
    RECT window{};
    GetWindowRect(combo, &window);
    return window.bottom - window.top;
  };
  MoveWindow(combo, 10, 10, 150, 100, FALSE);
  EXPECT_EQ(height(), field) << "closed, it covers nothing below its field";
  // The new height of 100 is kept for the list although the closed window shrinks back to its
  // field.
  RECT dropped{};
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 100) << "the new height is the field's and the list's";
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(height(), 100) << "dropped, it holds its list";
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(height(), field);
}

TEST_F(ComboBoxTest, TheUsersChoicesNotifyTheParentInTheWindowsOrder) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {"red", "green", "blue"});
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  const LRESULT field = SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  const LRESULT row = SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);

  // Moves from item 1 to item 2 with the list closed, which sends CBN_SELCHANGE alone.
  SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Caption(combo), "blue");
  // A click on the field takes the focus and drops the list, in that order.
  SendMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The list starts right below the field, so half a row further down is the middle of the first
  // row.
  SendMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, At(20, static_cast<int>(field + row / 2)));
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "the first row was picked";
  EXPECT_EQ(Caption(combo), "red");
  SendMessageA(combo, WM_KEYDOWN, 0x73 /* F4 */, 0);
  SendMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageA(combo, WM_KEYDOWN, VK_UP, 0);

  // The down key gives the first code, the click on the field the next two, and the pick
  // CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE. F4 and Escape give the last three: the cancel
  // reports no change.
  const std::vector<UINT> expected = {CBN_SELCHANGE, CBN_SETFOCUS, CBN_DROPDOWN,     CBN_SELENDOK, CBN_CLOSEUP,
                                      CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP};
  EXPECT_EQ(m_parent.Take(), expected) << "Up on the first item changes nothing and sends nothing";
}

TEST_F(ComboBoxTest, TypingInTheEditFieldKeepsToTheLimitAndMovesTheSelection) {
  HWND combo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, {"apple", "apricot", "banana"});
  SendMessageA(combo, CB_SETCURSEL, 2, 0);
  DWORD start = 9;
  DWORD end = 9;
  SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 6u) << "the chosen item's text is selected";

  // The whole text "banana" is selected, from 0 to 6, so the typed letter replaces it.
  SendMessageA(combo, WM_CHAR, 'a', 0);
  EXPECT_EQ(Caption(combo), "a");
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "with the list closed, typing leaves no selection";
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageA(combo, WM_CHAR, 'p', 0);
  SendMessageA(combo, WM_CHAR, 'r', 0);
  // The text is now "apr", which begins "apricot" (index 1) but not "apple".
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1) << "with the list dropped, the item the text begins";
  SendMessageA(combo, CB_LIMITTEXT, 4, 0);
  SendMessageA(combo, WM_CHAR, 'i', 0);
  // The text already has its four characters, so this one is dropped and sends no code.
  SendMessageA(combo, WM_CHAR, 'c', 0);
  EXPECT_EQ(Caption(combo), "apri");

  // Four pairs for the four letters accepted, with CBN_DROPDOWN after the first.
  const std::vector<UINT> expected = {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_DROPDOWN,   CBN_EDITUPDATE, CBN_EDITCHANGE,
                                      CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE};
  EXPECT_EQ(m_parent.Take(), expected);
  EXPECT_EQ(SendMessageA(combo, WM_SETTEXT, 0, Text("banana")), TRUE);
  // A text equal to an item selects that item.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(m_parent.Take().empty()) << "WM_SETTEXT sends nothing";
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Caption(combo), "");
}

TEST_F(ComboBoxTest, IndexesOutsideTheListGetCbErr) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {"one", "two"});
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  char buffer[16] = {};
  // With two items, 2 is the first index outside the list. Inserting is tried at 3, because 2 is
  // still a valid place to append.
  const classic_test::MessageCase cases[] = {
      {"item text", CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer), CB_ERR},
      {"item text without a buffer", CB_GETLBTEXT, 0, 0, CB_ERR},
      {"item text length", CB_GETLBTEXTLEN, static_cast<WPARAM>(-1), 0, CB_ERR},
      {"delete", CB_DELETESTRING, 2, 0, CB_ERR},
      {"insert past the end", CB_INSERTSTRING, 3, Text("x"), CB_ERR},
      {"item data", CB_GETITEMDATA, 2, 0, CB_ERR},
      {"set item data", CB_SETITEMDATA, 2, 1, CB_ERR},
      {"select a string no item begins with", CB_SELECTSTRING, static_cast<WPARAM>(-1), Text("three"), CB_ERR},
      {"the edit field's limit of a drop-down list", CB_LIMITTEXT, 5, 0, CB_ERR},
      {"the edit field's selection of a drop-down list", CB_GETEDITSEL, 0, 0, CB_ERR},
  };
  classic_test::ExpectAnswers(combo, cases);
  // None of the refused requests may have moved the selection.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "an index past the end clears the selection";
  EXPECT_EQ(Caption(combo), "");
}

}  // namespace
