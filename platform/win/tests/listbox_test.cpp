/*
 * Drives list boxes, and the text and search messages they share with combo boxes, through window
 * messages and the class-library wrappers. Controls are made under a ControlParent, which records
 * the notification codes they send; Take hands those over for comparison. The first tests run one
 * table of cases against both kinds of control, and the later ones cover list box editing, refused
 * arguments, mouse and keyboard input, owner drawing and check boxes. Results are read back
 * through messages, wrapper calls, recorded notifications or the pixels of a rendered picture.
 */
#include "win/listbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/gdi.h"

namespace {

using classic_test::ControlParent;
using classic_test::Text;

const RECT kListRect{10, 10, 210, 150};

// An item's text as the class library reads it into a CString (which held other text before).
template <typename Wrapper, void (Wrapper::*read)(int, CString&) const>
std::string ReadThroughWrapper(HWND list, int index) {
  // The wrapper borrows a window it did not create. It has to be detached before it goes out of
  // scope, or its destructor would destroy the control. The stale text shows whether a failed read
  // really empties the string.
  Wrapper wrapper;
  wrapper.Attach(list);
  CString text("stale");
  (wrapper.*read)(index, text);
  wrapper.Detach();
  return text.GetString();
}

// The messages of the one list that list boxes and combo boxes share, and their class-library reader.
struct ListKind {
  const char* name;
  LPCSTR className;
  DWORD style;
  UINT add;
  UINT find;
  UINT findExact;
  // A plain function pointer can serve both kinds because the wrapper class and its read method
  // are template arguments of ReadThroughWrapper.
  std::string (*readText)(HWND list, int index);
};
constexpr ListKind kListKinds[] = {
    {"list box", WC_LISTBOXA, 0, LB_ADDSTRING, LB_FINDSTRING, LB_FINDSTRINGEXACT,
     ReadThroughWrapper<CListBox, &CListBox::GetText>},
    {"combo box", WC_COMBOBOXA, CBS_DROPDOWNLIST, CB_ADDSTRING, CB_FINDSTRING, CB_FINDSTRINGEXACT,
     ReadThroughWrapper<CComboBox, &CComboBox::GetLBText>},
};

TEST(ListText, TheClassLibraryReadsAnItemIntoACStringAndEmptiesItForNoItem) {
  const struct {
    const char* name;
    int index;
    const char* expected;
  } cases[] = {
      {"an item's text", 0, "张三 and more"},
      {"an empty item", 1, ""},
      {"an index past the end", 2, ""},
      {"a negative index", -1, ""},
  };
  for (const ListKind& kind : kListKinds) {
    ControlParent parent;
    HWND list = parent.Make(kind.className, kind.style, kListRect);
    // Two items are added, so index 2 in the cases is the first one past the end.
    SendMessageA(list, kind.add, 0, Text("张三 and more"));
    SendMessageA(list, kind.add, 0, Text(""));
    for (const auto& c : cases) EXPECT_EQ(kind.readText(list, c.index), c.expected) << kind.name << ": " << c.name;
  }
}

TEST(ListSearch, PrefixAndExactSearchesFoldAsciiOnlyAndGoRoundFromTheStartIndex) {
  // "\x81\x41" and "\x81\x61" are two double-byte characters whose second bytes are 'A' and 'a'.
  const std::vector<std::string> items = {"apple", "Banana", "张三", "banner", "\x81\x41-upper", "\x81\x61-lower"};
  // The search begins after start and looks at start itself last; -1 begins at item 0. From 3,
  // "ban" passes 4, 5 and 0 and stops at 1. From 1, "bana" passes 2 to 5 and 0, then comes back to
  // 1, since "banner" does not begin with it. Folding byte by byte would take 0x61 for 0x41 and
  // find item 4 instead of 5.
  const struct {
    const char* name;
    int start;
    const char* text;
    bool exact;
    LRESULT expected;
  } cases[] = {
      {"a prefix folds ASCII letters", -1, "BAN", false, 1},
      {"the search starts after the given index", 1, "ban", false, 3},
      {"it goes round past the end", 3, "ban", false, 1},
      {"the given index itself comes last", 1, "bana", false, 1},
      {"an index past the end searches from the first", 99, "apple", false, 0},
      {"a Chinese prefix", -1, "张", false, 2},
      {"a double-byte character never folds", -1, "\x81\x61", false, 5},
      {"the other one of the pair", -1, "\x81\x41", false, 4},
      {"a prefix ending inside a character finds nothing", -1, "\xD5", false, -1},
      {"no item begins with it", -1, "cherry", false, -1},
      {"an exact search folds ASCII letters", -1, "APPLE", true, 0},
      {"an exact search needs the whole text", -1, "app", true, -1},
      {"an exact search goes round too", 2, "banana", true, 1},
  };
  for (const ListKind& kind : kListKinds) {
    ControlParent parent;
    HWND list = parent.Make(kind.className, kind.style, kListRect);
    for (const std::string& item : items) SendMessageA(list, kind.add, 0, Text(item.c_str()));
    for (const auto& c : cases) {
      const LRESULT found =
          SendMessageA(list, c.exact ? kind.findExact : kind.find, static_cast<WPARAM>(c.start), Text(c.text));
      EXPECT_EQ(found, c.expected) << kind.name << ": " << c.name;
    }
  }
}

class ListBoxTest : public ::testing::Test {
 protected:
  HWND MakeList(DWORD style = LBS_NOTIFY) { return m_parent.Make(WC_LISTBOXA, style, kListRect); }
  static std::vector<std::string> Texts(HWND list) {
    CListBox box;
    box.Attach(list);
    std::vector<std::string> texts(static_cast<std::size_t>(box.GetCount()));
    for (std::size_t index = 0; index < texts.size(); ++index) {
      CString text;
      box.GetText(static_cast<int>(index), text);
      texts[index] = text.GetString();
    }
    box.Detach();
    return texts;
  }

  ControlParent m_parent;
};

TEST_F(ListBoxTest, InsertAppendsAtMinusOneSortedListsSortAndTheSelectionFollowsItsItem) {
  HWND list = MakeList();
  SendMessageA(list, LB_ADDSTRING, 0, Text("second"));
  SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), Text("third"));
  // Selects "third". The insertion at 0 moves it to index 2, and deleting item 0 brings it back to
  // 1. LB_DELETESTRING answers the number of items left, here 2.
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, Text("first")), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "the selected item moved down";
  EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  SendMessageA(list, LB_DELETESTRING, 1, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "the selected item went";

  HWND sorted = MakeList(LBS_SORT);
  for (const char* text : {"pear", "Apple", "banana", "apple"}) SendMessageA(sorted, LB_ADDSTRING, 0, Text(text));
  EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
  // By order "zebra" belongs at the end, but LB_INSERTSTRING puts it at the index given even in a
  // sorted list.
  EXPECT_EQ(SendMessageA(sorted, LB_INSERTSTRING, 1, Text("zebra")), 1) << "insertion never sorts";
}

TEST_F(ListBoxTest, IndexesOutsideTheListAndMissingBuffersGetLbErr) {
  HWND list = MakeList();
  SendMessageA(list, LB_ADDSTRING, 0, Text("one"));
  SendMessageA(list, LB_ADDSTRING, 0, Text("two"));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  RECT rect{};
  // Also stands in as the text buffer in the case past the end, where the index is refused before
  // any text is copied.
  const auto rectangle = reinterpret_cast<LPARAM>(&rect);
  // The list holds items 0 and 1, so 2 is the first bad index. Insertion alone accepts 2, which
  // appends, and is therefore tried with 3.
  const classic_test::MessageCase cases[] = {
      {"text length", LB_GETTEXTLEN, 2, 0, LB_ERR},
      {"text without a buffer", LB_GETTEXT, 0, 0, LB_ERR},
      {"text past the end", LB_GETTEXT, 5, rectangle, LB_ERR},
      {"delete", LB_DELETESTRING, 2, 0, LB_ERR},
      {"insert past the end", LB_INSERTSTRING, 3, Text("x"), LB_ERR},
      {"item data", LB_GETITEMDATA, static_cast<WPARAM>(-2), 0, LB_ERR},
      {"set item data", LB_SETITEMDATA, 2, 7, LB_ERR},
      {"select", LB_SETCURSEL, 2, 0, LB_ERR},
      {"is selected", LB_GETSEL, 2, 0, LB_ERR},
      {"top index", LB_SETTOPINDEX, 2, 0, LB_ERR},
      {"item rectangle", LB_GETITEMRECT, 2, rectangle, LB_ERR},
      {"item rectangle without a record", LB_GETITEMRECT, 0, 0, LB_ERR},
      {"a row higher than 255", LB_SETITEMHEIGHT, 0, 256, LB_ERR},
      {"select a string no item begins with", LB_SELECTSTRING, static_cast<WPARAM>(-1), Text("three"), LB_ERR},
  };
  classic_test::ExpectAnswers(list, cases);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the failed calls left the selection";
  // LB_ERR is the answer here although the call does its work, so the selection has to be read
  // back to tell.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "-1 clears the selection";
}

TEST_F(ListBoxTest, ClicksSelectRowsAndNotifyTheParent) {
  HWND list = MakeList();
  for (const char* text : {"zero", "one", "two"}) SendMessageA(list, LB_ADDSTRING, 0, Text(text));
  RECT row{};
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  // The answer carries the index in its low word and a flag for points outside in its high word,
  // so a plain 2 also means the point is inside.
  EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(row.left + 5, row.top + 1)), 2);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 5, row.top + 1));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(row.left + 5, row.top + 1));
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.left + 5, row.top + 1));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  SendMessageA(list, WM_KEYDOWN, VK_UP, 0);
  SendMessageA(list, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(list, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(list, WM_CHAR, 'T', 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "a typed letter finds the next item it begins";
  const std::vector<UINT> heard = m_parent.Take();
  // The press brings the focus, the release reports the selection and the double click follows. Up
  // moves from 2 to 1 and Home from 1 to 0, each with a change; the second Home stays at 0 and is
  // silent. The typed T then moves from 0 to 2, the last change.
  const std::vector<UINT> expected = {LBN_SETFOCUS,  LBN_SELCHANGE, LBN_DBLCLK,
                                      LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE};
  EXPECT_EQ(heard, expected) << "a key that changes nothing sends nothing";
}

// Owner-drawn list boxes ask their parent for row heights and pictures; the class library hands both to the
// list box's own object.
class CColourList : public CListBox {
 public:
  std::vector<std::pair<UINT, UINT>> drawn;  // item, state

  void MeasureItem(LPMEASUREITEMSTRUCT measure) override { measure->itemHeight = 20; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override {
    // Masked because the state can carry other flags, such as the focus, that the test does not
    // compare.
    drawn.emplace_back(draw->itemID, draw->itemState & ODS_SELECTED);
    // The border takes one pixel and each row 20, so item 1 starts at 21.
    EXPECT_EQ(draw->rcItem.top, 1 + 20 * static_cast<LONG>(draw->itemID));
  }
};

TEST_F(ListBoxTest, OwnerDrawnRowsAreMeasuredAndDrawnThroughTheListBoxObject) {
  CColourList list;
  // With LBS_OWNERDRAWFIXED one height serves all rows and is asked for at creation, so it is 20
  // before any item exists. LBS_HASSTRINGS makes the control keep the texts, which the exact
  // search below needs.
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, kListRect, &m_parent,
                          classic_test::kControlId));
  EXPECT_EQ(list.GetItemHeight(0), 20);
  list.AddString("red");
  list.AddString("green");
  list.SetCurSel(1);
  EXPECT_EQ(list.FindStringExact(-1, "GREEN"), 1);
  // This one rendering must account for both recorded rows; adding items and selecting may not
  // have drawn any before it.
  ASSERT_TRUE(win::RenderWindow(m_parent.m_hWnd));
  EXPECT_EQ(list.drawn, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED}}));
}

TEST_F(ListBoxTest, ASelectedRowIsDrawnOnTheHighlight) {
  HWND list = m_parent.Make(WC_LISTBOXA, WS_BORDER, RECT{0, 0, 100, 60});
  SendMessageA(list, LB_ADDSTRING, 0, Text("a"));
  SendMessageA(list, LB_ADDSTRING, 0, Text("b"));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  const auto picture = win::RenderWindow(list);
  ASSERT_TRUE(picture);
  const int rowHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  // The border adds one pixel above the first row. Column 50 lies well to the right of the
  // one-letter texts, so the samples hit plain background.
  const int secondRowTop = 1 + rowHeight;
  EXPECT_EQ(picture->Pixel(50, secondRowTop + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(picture->Pixel(50, 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(picture->Pixel(0, 0), GetSysColor(COLOR_WINDOWFRAME)) << "the border";
}

TEST_F(ListBoxTest, ACheckListBoxTicksARowWhenItsBoxIsPressed) {
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, kListRect, &m_parent,
                          classic_test::kControlId));
  list.AddString("group one");
  list.AddString("group two");
  list.SetItemData(1, 42);
  // With rows of 20 and no border, y 25 falls in row 1 and y 5 in row 0. At x 5 the press hits the
  // check box, at x 80 the text.
  list.SetItemHeight(0, 20);
  // Drops what creation and filling may have reported, so that the comparison below covers the
  // clicks alone.
  m_parent.Take();
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 25));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 25));
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 5));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 5));
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
  EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED) << "a press on the text selects only";
  EXPECT_EQ(list.GetItemData(1), 42u) << "the check lives beside the item data";
  EXPECT_EQ(list.GetCheck(7), 0);
  // The press on the box reports the check before the release reports the selection; the click on
  // the text adds a selection change alone.
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{LBN_SETFOCUS, CLBN_CHKCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
  // Row 0 is still selected from the last click, so Space turns this check off again.
  list.SetCheck(0, BST_CHECKED);
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED) << "Space ticks the selected row";
}

}  // namespace
