/*
 * Drives a report-style CListCtrl through messages, clicks and key presses, and checks its states,
 * geometry, notifications and painted pixels. Make builds a parent and a list of known size; the
 * parent hands notifications to Record, which logs them as Notice values and returns the answer
 * the test has set, so a test can both watch a change and refuse it. The check box and selection
 * tables rebuild the list for each case, while the table of out-of-range calls runs on one shared
 * list. Where setup steps would blur the result, notices_ is cleared just before the step under
 * test.
 */
#include "win/listview.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "view_test_parent.h"
#include "win/input.h"

namespace {

using view_test::TestParent;

// Layout with the default font (12 pixels, 6 per character): a 20-pixel header, then rows 18 high.
// Columns "Name" 60, "Value" 80, "Note" 50 wide.
constexpr int kHeader = 20;
constexpr int kRow = 18;
// State image indices sit in bits 12 to 15 of an item's state, so index 1 is 0x1000 and index 2 is
// 0x2000; 0 there means the item has no box.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

// Guards the cast in Record: a code listed here is read as NMLISTVIEW, another is logged by its
// code alone. A code added to the tests must be listed here before its item and states can be
// compared.
bool CarriesListRecord(UINT code) {
  for (UINT listCode : {LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_BEGINDRAG,
                        LVN_COLUMNCLICK, LVN_ITEMACTIVATE, NM_CLICK, NM_DBLCLK, NM_RCLICK})
    if (code == listCode) return true;
  return false;
}

// What a notification told.  NMITEMACTIVATE begins as NMLISTVIEW does.
struct Notice {
  // Notification codes are small negative numbers wrapped to unsigned; printing casts them back,
  // so LVN_ITEMCHANGED shows as -101.
  UINT code;
  int item = -1;
  int subItem = 0;
  UINT oldState = 0;
  UINT newState = 0;
  // Compares all five fields, so an expected {LVN_INSERTITEM, 0} also demands sub-item 0 and both
  // states 0.
  bool operator==(const Notice&) const = default;
};

// Lets a failed comparison print readable notices. std::hex stays set on a stream, hence the
// std::dec at the end, without which the next notice's item would print in hex.
std::ostream& operator<<(std::ostream& out, const Notice& notice) {
  return out << "{code " << static_cast<int>(notice.code) << ", item " << notice.item << ", sub-item " << notice.subItem
             << ", old 0x" << std::hex << notice.oldState << ", new 0x" << notice.newState << std::dec << "}";
}

// A point in the middle of a row, at x.
POINT AtRow(int row, int x) { return POINT{x, kHeader + row * kRow + kRow / 2}; }

class ListViewTest : public testing::Test {
 protected:
  void TearDown() override { Destroy(); }

  // A report list of 300 x 200 with the three columns and `rows` items "item0", "item1", ... with data 100 +
  // the index and sub-item texts "v<index>" and "n<index>".
  void Make(DWORD style = 0, DWORD extendedStyle = 0, int rows = 0) {
    // Tests call Make repeatedly, so the former windows have to go before parent_ and list_ are
    // reused.
    Destroy();
    parent_ = std::make_unique<TestParent>();
    // Set before the list exists, because creating and filling it may already notify. Record reads
    // parent_, which is therefore assigned first.
    parent_->onNotify = [this](const NMHDR& header) { return Record(header); };
    // A fatal assertion in a helper leaves only the helper: after a failure here the calling test
    // still runs on, without a filled list.
    ASSERT_TRUE(
        list_.Create(LVS_REPORT | WS_VISIBLE | style, RECT{0, 0, 300, 200}, CWnd::FromHandle(parent_->hwnd()), 100));
    // Comes before the items, so that with LVS_EX_CHECKBOXES they get their unchecked box on
    // insertion.
    list_.SetExtendedStyle(extendedStyle);
    list_.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    list_.InsertColumn(1, "Value", LVCFMT_RIGHT, 80);
    list_.InsertColumn(2, "Note", LVCFMT_LEFT, 50);
    for (int i = 0; i < rows; ++i) {
      const std::string index = std::to_string(i);
      list_.InsertItem(LVIF_TEXT | LVIF_PARAM, i, ("item" + index).c_str(), 0, 0, 0, 100 + i);
      list_.SetItemText(i, 1, ("v" + index).c_str());
      list_.SetItemText(i, 2, ("n" + index).c_str());
    }
    // Drops what the setup told. deletedData_ and keyFlags_ are not reset here, so a test that
    // calls Make again keeps their former values.
    notices_.clear();
  }
  // Detaching the handler first keeps the LVN_DELETEITEM of the remaining items out of the log. A
  // test that wants those calls list_.DestroyWindow() itself. The list, being the child, goes
  // before its parent.
  void Destroy() {
    if (parent_) parent_->onNotify = nullptr;
    list_.DestroyWindow();
    parent_.reset();
  }

  // Logs before it answers, so a change the parent refuses still leaves its LVN_ITEMCHANGING in
  // notices_.
  LRESULT Record(const NMHDR& header) {
    Notice notice{header.code};
    if (CarriesListRecord(header.code)) {
      const auto& record = reinterpret_cast<const NMLISTVIEW&>(header);
      notice = {header.code, record.iItem, record.iSubItem, record.uOldState, record.uNewState};
      // uKeyFlags lies beyond the end of NMLISTVIEW and exists only in the larger NMITEMACTIVATE,
      // so it is read for a click and not for codes that carry the shorter record.
      if (header.code == NM_CLICK) keyFlags_ = reinterpret_cast<const NMITEMACTIVATE&>(header).uKeyFlags;
      if (header.code == LVN_DELETEITEM) deletedData_.push_back(record.lParam);
    }
    notices_.push_back(notice);
    return parent_->AnswerFor(header.code);
  }

  // The map lives in the parent, and Make replaces the parent: answers have to be set after Make,
  // and a reference kept across it would dangle.
  std::map<UINT, LRESULT>& answers() { return parent_->answers; }

  std::vector<Notice> NoticesOf(std::initializer_list<UINT> codes) const {
    return view_test::NoticesOf(notices_, codes);
  }

  // The changes of check boxes told so far.
  std::vector<Notice> CheckChanges() const {
    // The XOR leaves the bits that changed. Checking gives 0x1000 ^ 0x2000 = 0x3000, which meets
    // the state image mask; gaining selection or focus alters low bits only and is passed over. A
    // new item's step from 0 to 0x1000 counts as a change too.
    std::vector<Notice> found;
    for (const Notice& notice : NoticesOf({LVN_ITEMCHANGING, LVN_ITEMCHANGED}))
      if ((notice.oldState ^ notice.newState) & LVIS_STATEIMAGEMASK) found.push_back(notice);
    return found;
  }

  // GetNextSelectedItem moves the position on by reference and sets it to null after the last
  // selected item, which ends the loop. With no selection the position starts null and the set
  // stays empty.
  std::set<int> Selected() const {
    std::set<int> selected;
    POSITION position = list_.GetFirstSelectedItemPosition();
    while (position) selected.insert(list_.GetNextSelectedItem(position));
    return selected;
  }

  // Declared before list_, so it is destroyed after it.
  std::unique_ptr<TestParent> parent_;
  CListCtrl list_;
  std::vector<Notice> notices_;
  // Item data from LVN_DELETEITEM, in the order told; it grows until a test clears it.
  std::vector<LPARAM> deletedData_;
  // Keys held at the latest NM_CLICK; other notifications leave it alone.
  UINT keyFlags_ = 0;
};

// What an accepted change tells: the question that may be refused, then the report, both with the
// same old and new state.
std::vector<Notice> CheckPair(int item, UINT oldState, UINT newState) {
  return {{LVN_ITEMCHANGING, item, 0, oldState, newState}, {LVN_ITEMCHANGED, item, 0, oldState, newState}};
}

TEST_F(ListViewTest, NewItemsOfACheckBoxListStartUncheckedAndSayIt) {
  Make(0, LVS_EX_CHECKBOXES);
  list_.InsertItem(0, "first");
  // The box is given while the item is being inserted, so both change notices come ahead of
  // LVN_INSERTITEM.
  EXPECT_EQ(NoticesOf({LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_INSERTITEM}),
            (std::vector<Notice>{
                {LVN_ITEMCHANGING, 0, 0, 0, kUnchecked}, {LVN_ITEMCHANGED, 0, 0, 0, kUnchecked}, {LVN_INSERTITEM, 0}}));
  // The macro shifts the state right by 12 bits and subtracts 1: 0x1000 gives 0, 0x2000 gives 1,
  // and a state of 0, from an item without a box or an index out of range, gives -1.
  EXPECT_EQ(ListView_GetCheckState(list_, 0), FALSE);
  EXPECT_EQ(ListView_GetCheckState(list_, 5), -1) << "out of range";

  Make(0, 0, 2);
  EXPECT_EQ(ListView_GetCheckState(list_, 0), -1) << "no check boxes";
  list_.SetExtendedStyle(LVS_EX_CHECKBOXES);
  // Two items with an LVN_ITEMCHANGING and an LVN_ITEMCHANGED each make 4. Make has cleared the
  // log, so nothing older is counted.
  EXPECT_EQ(CheckChanges().size(), 4u) << "turning check boxes on gives each item an empty box";
  EXPECT_EQ(ListView_GetCheckState(list_, 1), FALSE);
  EXPECT_NE(list_.SendMessage(LVM_GETIMAGELIST, LVSIL_STATE), 0);
}

TEST_F(ListViewTest, CheckChangesAreToldWithOldAndNewState) {
  // The actions capture the fixture and run after Make, so each finds three unchecked items and a
  // fresh parent.
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<Notice> told;
    std::vector<BOOL> checks;  // of items 0 to 2 afterwards
  } cases[] = {
      {"click on the check box",
       [this] { win::ClickAt(list_, AtRow(1, 5)); },
       CheckPair(1, kUnchecked, kChecked),
       {FALSE, TRUE, FALSE}},
      {"SetCheck", [this] { list_.SetCheck(2); }, CheckPair(2, kUnchecked, kChecked), {FALSE, FALSE, TRUE}},
      {"ListView_SetCheckState",
       [this] { ListView_SetCheckState(list_, 0, TRUE); },
       CheckPair(0, kUnchecked, kChecked),
       {TRUE, FALSE, FALSE}},
      {"the same state again tells nothing", [this] { list_.SetCheck(0, FALSE); }, {}, {FALSE, FALSE, FALSE}},
      {"a second click unchecks",
       [this] {
         win::ClickAt(list_, AtRow(1, 5));
         // Leaves only the second click's pair to compare; the first click's would otherwise stand
         // in front of it.
         notices_.clear();
         win::ClickAt(list_, AtRow(1, 5));
       },
       CheckPair(1, kChecked, kUnchecked),
       {FALSE, FALSE, FALSE}},
      {"space toggles the focused item",
       [this] {
         // Space acts on the focused item. Setting the focus notifies too, but CheckChanges skips
         // it; the bit shows up instead in both states of the toggle, 0x1001 to 0x2001.
         list_.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
         win::PressKey(list_, VK_SPACE);
       },
       CheckPair(2, kUnchecked | LVIS_FOCUSED, kChecked | LVIS_FOCUSED),
       {FALSE, FALSE, TRUE}},
      {"a click on the label selects without checking",
       [this] { win::ClickAt(list_, AtRow(1, 30)); },
       {},
       {FALSE, FALSE, FALSE}},
      {"the parent refuses",
       [this] {
         // TRUE refuses the change, so LVN_ITEMCHANGED does not follow and the box stays
         // unchecked. The other cases leave this unanswered.
         answers()[LVN_ITEMCHANGING] = TRUE;
         win::ClickAt(list_, AtRow(0, 5));
         answers().clear();
       },
       {{LVN_ITEMCHANGING, 0, 0, kUnchecked, kChecked}},
       {FALSE, FALSE, FALSE}},
  };
  for (const auto& c : cases) {
    Make(0, LVS_EX_CHECKBOXES, 3);
    c.act();
    EXPECT_EQ(CheckChanges(), c.told) << c.name;
    EXPECT_EQ((std::vector<BOOL>{list_.GetCheck(0), list_.GetCheck(1), list_.GetCheck(2)}), c.checks) << c.name;
  }
}

TEST_F(ListViewTest, SingleAndMultipleSelection) {
  struct Click {
    // A negative row is turned into the point 30,190: five rows end at 20 + 5 * 18 = 110 and the
    // list is 200 high, so that point is inside the list but under the items.
    int row;  // -1: below the items
    unsigned modifiers = win::kNoModifier;
  };
  const struct {
    const char* name;
    DWORD style;
    std::vector<Click> clicks;
    std::set<int> selected;
  } cases[] = {
      {"a click selects one", 0, {{1}}, {1}},
      {"control adds", 0, {{1}, {3, win::kControl}}, {1, 3}},
      {"control toggles", 0, {{1}, {3, win::kControl}, {1, win::kControl}}, {3}},
      {"shift takes the range from the mark", 0, {{1}, {4, win::kShift}}, {1, 2, 3, 4}},
      {"a plain click narrows a group", 0, {{1}, {2, win::kControl}, {1}}, {1}},
      {"a click below the items clears", 0, {{1}, {3, win::kControl}, {-1}}, {}},
      {"single selection replaces", LVS_SINGLESEL, {{1}, {3, win::kControl}}, {3}},
      {"single selection ignores shift", LVS_SINGLESEL, {{1}, {4, win::kShift}}, {4}},
  };
  for (const auto& c : cases) {
    Make(c.style, 0, 5);
    // The clicks of a case build on each other: the first plain click sets the mark from which a
    // later shift click takes its range, as in 1 then shift 4 giving 1 to 4.
    for (const Click& click : c.clicks)
      win::ClickAt(list_, click.row < 0 ? POINT{30, 190} : AtRow(click.row, 30), win::MouseButton::Left, false,
                   click.modifiers);
    EXPECT_EQ(Selected(), c.selected) << c.name;
    // Checks the list's own count against the items found by walking the selection, which could
    // drift apart.
    EXPECT_EQ(list_.GetSelectedCount(), c.selected.size()) << c.name;
  }

  Make(LVS_SINGLESEL, 0, 3);
  // No mouse here: selecting item 2 by message must deselect item 0, just as a click would.
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), (std::set<int>{2})) << "single selection holds for messages too";
  Make(0, 0, 3);
  list_.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2})) << "-1 is every item";
  list_.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  list_.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
  // The search from -1 starts at item 0 and goes up, so finding 2 proves that item 1 lost the
  // focus. Starting at 2 looks only behind it and finds none.
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 2) << "one item has the focus";
  EXPECT_EQ(list_.GetNextItem(2, LVNI_FOCUSED), -1);
}

TEST_F(ListViewTest, DraggingAGroupKeepsItSelected) {
  Make(0, 0, 4);
  win::ClickAt(list_, AtRow(1, 30));
  win::ClickAt(list_, AtRow(2, 30), win::MouseButton::Left, false, win::kControl);
  // The two clicks that selected the group left NM_CLICK notices, which would spoil the check that
  // the drag tells no click.
  notices_.clear();
  // The press lands on item 1, already selected. Narrowing to it at once, as a finished plain
  // click does, would break up the group before the drag begins.
  ASSERT_TRUE(win::DragTo(list_, AtRow(1, 30), AtRow(3, 30)));
  EXPECT_EQ(NoticesOf({LVN_BEGINDRAG, NM_CLICK}), (std::vector<Notice>{{LVN_BEGINDRAG, 1}}));
  EXPECT_EQ(Selected(), (std::set<int>{1, 2}));
}

TEST_F(ListViewTest, HitTestsTellTheItemSubItemAndPart) {
  Make(0, LVS_EX_CHECKBOXES, 3);
  HIMAGELIST images = view_test::SolidImages({RGB(255, 0, 0)});
  // Puts a 16-pixel image between check box and label; without it the image case would have
  // nothing to hit.
  list_.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  // Column 0: check box 0-15, image 16-31, label 32-59; column 1: 60-139; column 2: 140-189.
  const struct {
    const char* name;
    POINT point;
    int item;
    int subItem;
    UINT flags;
  } cases[] = {
      {"check box", AtRow(0, 5), 0, 0, LVHT_ONITEMSTATEICON},
      {"image", AtRow(0, 20), 0, 0, LVHT_ONITEMICON},
      {"label", AtRow(0, 40), 0, 0, LVHT_ONITEMLABEL},
      {"sub-item 1", AtRow(1, 100), 1, 1, LVHT_ONITEMLABEL},
      {"first pixel of sub-item 2", AtRow(2, 140), 2, 2, LVHT_ONITEMLABEL},
      {"right of the columns", AtRow(0, 250), -1, 0, LVHT_NOWHERE},
      {"the header", POINT{30, 10}, -1, 0, LVHT_NOWHERE},
      {"below the items", AtRow(5, 30), -1, 0, LVHT_NOWHERE},
      {"left of the view", POINT{-5, 30}, -1, 0, LVHT_TOLEFT},
  };
  for (const auto& c : cases) {
    // The item starts at -1 and the flags at 0, and the call writes its findings into the same
    // record. Over a sub-item it answers item and column; a miss leaves item -1 and sub-item 0.
    LVHITTESTINFO info{c.point, 0, -1, 0};
    EXPECT_EQ(list_.SubItemHitTest(&info), c.item) << c.name;
    EXPECT_EQ(info.iSubItem, c.subItem) << c.name;
    EXPECT_EQ(info.flags, c.flags) << c.name;
  }
  UINT flags = 0;
  // HitTest has no column to report, so x = 100, in column 1, counts as part of item 1 only with
  // full-row selection.
  EXPECT_EQ(list_.HitTest(AtRow(1, 100), &flags), -1) << "without full-row selection a sub-item is no hit";
  // SetExtendedStyle replaces the whole set of extended styles, so the check boxes are named again
  // to keep them.
  list_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list_.HitTest(AtRow(1, 100), &flags), 1);
  EXPECT_EQ(flags, LVHT_ONITEMLABEL);
  ImageList_Destroy(images);
}

TEST_F(ListViewTest, OtherModesShowColumnZeroWithoutAHeaderUntilTheStyleChanges) {
  Make(0, 0, 3);
  // The mode is a number in the low two bits, not a set of flags: LVS_LIST is 3 and LVS_REPORT 1,
  // so adding report without clearing the old value would leave list mode.
  const auto setMode = [this](DWORD mode) {
    SetWindowLongA(list_, GWL_STYLE, (GetWindowLongA(list_, GWL_STYLE) & ~static_cast<LONG>(LVS_TYPEMASK)) | mode);
  };
  setMode(LVS_LIST);
  // With rows from the top, y = 23 falls in row 23 / 18 = 1. In report mode the header is taken
  // off first, (23 - 20) / 18 = 0, and x = 250 lies beyond the columns' 190 pixels.
  EXPECT_EQ(list_.HitTest(POINT{250, kRow + 5}), 1) << "no header; column 0 spans the view";
  setMode(LVS_REPORT);
  EXPECT_EQ(list_.HitTest(POINT{30, kRow + 5}), 0) << "report mode: the header takes the first 20 pixels";
  EXPECT_EQ(list_.HitTest(POINT{250, kRow + 5}), -1);
}

TEST_F(ListViewTest, ItemRectanglesAndScrolling) {
  Make(0, 0, 30);
  RECT rect{};
  ASSERT_TRUE(list_.GetItemRect(2, &rect, LVIR_BOUNDS));
  EXPECT_EQ(rect.top, kHeader + 2 * kRow);
  // The bounds span the columns, 60 + 80 + 50 = 190, and stop short of the 300-pixel width; the
  // label is column 0 alone.
  EXPECT_EQ(rect.right, 190);
  ASSERT_TRUE(list_.GetItemRect(2, &rect, LVIR_LABEL));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, 60);
  ASSERT_TRUE(list_.GetSubItemRect(2, 1, LVIR_BOUNDS, rect));
  EXPECT_EQ(rect.left, 60);
  EXPECT_EQ(rect.right, 140);
  EXPECT_FALSE(list_.GetSubItemRect(2, 3, LVIR_BOUNDS, rect)) << "no column 3";

  EXPECT_EQ(list_.GetCountPerPage(), 10);  // (200 - 20) / 18
  EXPECT_EQ(list_.GetTopIndex(), 0);
  list_.EnsureVisible(25, FALSE);
  // Scrolls just far enough to make item 25 the last of the ten rows shown: 25 - 10 + 1 = 16.
  EXPECT_EQ(list_.GetTopIndex(), 16);
  EXPECT_EQ(list_.HitTest(AtRow(0, 30)), 16);
  // Deletes from the end, so the indices still to come do not shift. Twenty items stay and ten
  // fit, so the top index, 16 before, can be at most 10.
  for (int i = 29; i >= 20; --i) list_.DeleteItem(i);
  EXPECT_EQ(list_.GetTopIndex(), 10) << "no empty rows below the last item";
  list_.EnsureVisible(3, FALSE);
  // Scrolling upwards puts the item wanted in the first row, not the last.
  EXPECT_EQ(list_.GetTopIndex(), 3);
}

// Compares the data by tens, so 31 and 32 count as equal and show whether the sort is stable. A
// sortParam other than 0 turns the order round.
int ByDataTens(LPARAM a, LPARAM b, LPARAM sortParam) {
  const int order = static_cast<int>(a / 10 - b / 10);
  return sortParam ? -order : order;
}

TEST_F(ListViewTest, SortsByCallbackStablyWithItemsInPlaceMeanwhile) {
  Make(0, 0, 0);
  // The first element is spelled as a std::pair so the type of the whole list can be deduced; the
  // bare braces after it convert to that type.
  for (const auto& [text, data] : {std::pair{"x", 31}, {"y", 10}, {"z", 20}, {"w", 32}}) {
    const int index = list_.InsertItem(LVIF_TEXT | LVIF_PARAM, list_.GetItemCount(), text, 0, 0, 0, data);
    list_.SetItemText(index, 1, text);
  }
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // "x"
  const auto texts = [this] {
    std::vector<std::string> all;
    for (int i = 0; i < list_.GetItemCount(); ++i) all.emplace_back(list_.GetItemText(i, 0));
    return all;
  };

  ASSERT_TRUE(list_.SortItems(&ByDataTens, 0));
  // The tens are x 3, y 1, z 2, w 3. The tie between x and w keeps the order of insertion.
  EXPECT_EQ(texts(), (std::vector<std::string>{"y", "z", "x", "w"}));
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_SELECTED), 2) << "the selection moves with its item";
  EXPECT_EQ(list_.GetItemText(2, 1), "x") << "sub-items move with their item";

  // By index: the callback reads the items, which stay where they were until the sort ends.
  static CListCtrl* sorted = nullptr;
  // The list takes a plain function pointer, and a lambda converts to one only if it captures
  // nothing; a static variable can be used without capture.
  sorted = &list_;
  // SortItemsEx passes indices where SortItems passes item data. Comparing b's text with a's gives
  // descending order.
  const auto byTextDescending = [](LPARAM a, LPARAM b, LPARAM) -> int {
    return std::string(sorted->GetItemText(static_cast<int>(b), 0))
        .compare(sorted->GetItemText(static_cast<int>(a), 0));
  };
  ASSERT_TRUE(list_.SortItemsEx(byTextDescending, 0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"z", "y", "x", "w"}));

  EXPECT_FALSE(list_.SortItems(nullptr, 0));
  const auto deleting = [](LPARAM, LPARAM, LPARAM) -> int {
    sorted->DeleteItem(0);
    return 0;
  };
  EXPECT_FALSE(list_.SortItems(deleting, 0)) << "items went away during the sort";
  // The callback deletes an item each time it is asked. One item gone out of four therefore shows
  // that it was asked once.
  EXPECT_EQ(list_.GetItemCount(), 3) << "the sort stopped asking at the first deletion";
}

TEST_F(ListViewTest, FindsItemsByTextAndData) {
  Make(0, 0, 0);
  // Gives Alpha 0, beta 1, Alphabet 2 and gamma 3, the indices the table below expects.
  for (const char* text : {"Alpha", "beta", "Alphabet", "gamma"}) list_.InsertItem(list_.GetItemCount(), text);
  list_.SetItemData(3, 42);
  const struct {
    const char* name;
    UINT flags;
    LPCSTR text;
    LPARAM data;
    // The search begins behind this index, so -1 includes item 0. From 0, "alph" finds Alphabet at
    // 2, and Alpha itself is reached again only by wrapping round.
    int start;
    int found;
  } cases[] = {
      {"exact, case ignored", LVFI_STRING, "BETA", 0, -1, 1},
      {"exact is whole", LVFI_STRING, "alph", 0, -1, -1},
      {"partial", LVFI_PARTIAL | LVFI_STRING, "alph", 0, -1, 0},
      {"after the start", LVFI_PARTIAL | LVFI_STRING, "alph", 0, 0, 2},
      {"not before the start", LVFI_STRING, "Alpha", 0, 0, -1},
      {"wrapping round", LVFI_STRING | LVFI_WRAP, "Alpha", 0, 0, 0},
      {"by data", LVFI_PARAM, nullptr, 42, -1, 3},
      {"no text given", LVFI_STRING, nullptr, 0, -1, -1},
      {"start past the end", LVFI_STRING, "beta", 0, 4, -1},
  };
  for (const auto& c : cases) {
    // In order: flags, text, data, point and direction key; the last two stay zero because no case
    // searches by position.
    LVFINDINFO find{c.flags, c.text, c.data, {}, 0};
    EXPECT_EQ(list_.FindItem(&find, c.start), c.found) << c.name;
  }
  EXPECT_EQ(list_.FindItem(nullptr), -1);
}

TEST_F(ListViewTest, ColumnsHoldTheirSubItems) {
  Make(0, 0, 2);
  LVCOLUMN column{};
  char text[16] = {};
  column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  // The caller lends the buffer, and cchTextMax tells how much may be written, the NUL included.
  column.pszText = text;
  column.cchTextMax = sizeof(text);
  ASSERT_TRUE(list_.GetColumn(1, &column));
  EXPECT_STREQ(text, "Value");
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(column.cx, 80);

  EXPECT_FALSE(list_.SetItemText(0, 3, "no column")) << "a sub-item needs its column";
  list_.SetItemText(1, 2, "a much longer note");
  ASSERT_TRUE(list_.SetColumnWidth(2, LVSCW_AUTOSIZE));
  // The longest text in the column has 18 characters of 6 pixels, plus 4 pixels of margin: 112.
  EXPECT_EQ(list_.GetColumnWidth(2), 18 * 6 + 4);
  list_.SetColumnWidth(0, 75);
  EXPECT_EQ(list_.GetColumnWidth(0), 75) << "widths are kept for the caller to save";

  ASSERT_TRUE(list_.DeleteColumn(1));
  EXPECT_EQ(list_.GetItemText(1, 1), "a much longer note") << "the next column's sub-item moves up";
  EXPECT_FALSE(list_.DeleteColumn(0)) << "column 0 goes only as the last one";
  // Two columns are left after the deletion, 0 and 1, so index 2 is out of range.
  EXPECT_FALSE(list_.DeleteColumn(2));
}

TEST_F(ListViewTest, DeletionTellsTheItems) {
  Make(0, 0, 3);
  ASSERT_TRUE(list_.DeleteItem(1));
  // Make gives item 1 the data 100 + 1; the item behind it then moves up to index 1.
  EXPECT_EQ(deletedData_, (std::vector<LPARAM>{101}));
  EXPECT_EQ(list_.GetItemText(1, 0), "item2");

  deletedData_.clear();
  // The parent's TRUE stops the notices per item while the items are still deleted.
  answers()[LVN_DELETEALLITEMS] = TRUE;
  list_.InsertItem(LVIF_TEXT | LVIF_PARAM, 2, "extra", 0, 0, 0, 7);
  ASSERT_TRUE(list_.DeleteAllItems());
  EXPECT_TRUE(deletedData_.empty()) << "LVN_DELETEALLITEMS answered TRUE spares the rest";
  EXPECT_EQ(list_.GetItemCount(), 0);

  answers().clear();
  list_.InsertItem(LVIF_TEXT | LVIF_PARAM, 0, "last", 0, 0, 0, 9);
  // Called directly and not through Destroy, which would detach the handler before the list could
  // tell of its last item.
  list_.DestroyWindow();
  EXPECT_EQ(deletedData_, (std::vector<LPARAM>{9})) << "a list being destroyed tells its items";
}

TEST_F(ListViewTest, MouseNotificationsCarryItemSubItemAndKeys) {
  Make(0, LVS_EX_FULLROWSELECT, 3);
  // x = 100 is in column 1, and full-row selection makes that a hit on item 2.
  win::ClickAt(list_, AtRow(2, 100), win::MouseButton::Left, false, win::kControl);
  EXPECT_EQ(NoticesOf({NM_CLICK}), (std::vector<Notice>{{NM_CLICK, 2, 1}}));
  EXPECT_EQ(keyFlags_, LVKF_CONTROL);

  notices_.clear();
  win::ClickAt(list_, AtRow(0, 150), win::MouseButton::Left, true);
  EXPECT_EQ(NoticesOf({NM_DBLCLK, LVN_ITEMACTIVATE}),
            (std::vector<Notice>{{NM_DBLCLK, 0, 2}, {LVN_ITEMACTIVATE, 0, 2}}));

  notices_.clear();
  // Three rows end at 20 + 3 * 18 = 74 and this click is at y = 101. The double click is still
  // told, with item -1.
  win::ClickAt(list_, AtRow(4, 30), win::MouseButton::Left, true);
  EXPECT_EQ(NoticesOf({NM_DBLCLK, LVN_ITEMACTIVATE}), (std::vector<Notice>{{NM_DBLCLK, -1, 0}}))
      << "a double click on no item activates nothing";

  notices_.clear();
  win::ClickAt(list_, AtRow(1, 30), win::MouseButton::Right);
  EXPECT_EQ(NoticesOf({NM_RCLICK}), (std::vector<Notice>{{NM_RCLICK, 1, 0}}));
  EXPECT_EQ(Selected(), (std::set<int>{1})) << "a right click selects";
  EXPECT_EQ(parent_->contextMenus, 1);

  notices_.clear();
  // Inside the header, over column 1. A header click belongs to no item, hence item -1 in the
  // notice.
  win::ClickAt(list_, POINT{100, 5});
  EXPECT_EQ(NoticesOf({LVN_COLUMNCLICK}), (std::vector<Notice>{{LVN_COLUMNCLICK, -1, 1}}));
  SetWindowLongA(list_, GWL_STYLE, GetWindowLongA(list_, GWL_STYLE) | static_cast<LONG>(LVS_NOSORTHEADER));
  notices_.clear();
  win::ClickAt(list_, POINT{100, 5});
  EXPECT_TRUE(NoticesOf({LVN_COLUMNCLICK}).empty()) << "LVS_NOSORTHEADER";
}

TEST_F(ListViewTest, LabelEditsTakeTheTextTheParentAccepts) {
  Make(LVS_EDITLABELS, 0, 2);
  answers()[LVN_ENDLABELEDIT] = TRUE;
  HWND edit = list_.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "renamed");
  ASSERT_TRUE(win::PressKey(edit, VK_RETURN));
  EXPECT_EQ(list_.GetItemText(1, 0), "renamed");
  // The expected states are 0: a new text is no change of state.
  EXPECT_EQ(NoticesOf({LVN_ITEMCHANGED}), (std::vector<Notice>{{LVN_ITEMCHANGED, 1}}))
      << "the text changes as by LVM_SETITEM";
  EXPECT_EQ(list_.EditLabel(5), nullptr);
}

TEST_F(ListViewTest, OutOfRangeIndicesAndNullPointersGetTheWindowsAnswers) {
  Make(0, 0, 2);
  LVITEM item{};
  item.mask = LVIF_TEXT;
  RECT rect{};
  POINT point{};
  const struct {
    const char* name;
    // Runs in the loop at the end, not while the table is built, so a call sees what the cases
    // before it left in item and in the list.
    std::function<LRESULT()> call;
    LRESULT expected;
  } cases[] = {
      {"get item -1",
       [&] {
         // The record is shared by several cases, so each sets the index it needs right before its
         // call.
         item.iItem = -1;
         return LRESULT{list_.GetItem(&item)};
       },
       FALSE},
      {"get item at the count",
       [&] {
         item.iItem = 2;
         return LRESULT{list_.GetItem(&item)};
       },
       FALSE},
      {"set item at the count",
       [&] {
         item.iItem = 2;
         return LRESULT{list_.SetItem(&item)};
       },
       FALSE},
      {"delete -1", [&] { return LRESULT{list_.DeleteItem(-1)}; }, FALSE},
      {"delete at the count", [&] { return LRESULT{list_.DeleteItem(2)}; }, FALSE},
      {"text of -1", [&] { return LRESULT{list_.GetItemText(-1, 0).GetLength()}; }, 0},
      {"set text at the count", [&] { return LRESULT{list_.SetItemText(2, 0, "x")}; }, FALSE},
      {"state at the count", [&] { return LRESULT{list_.GetItemState(2, 0xFFFF)}; }, 0},
      {"set state at the count", [&] { return LRESULT{list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED)}; }, FALSE},
      {"next after the count", [&] { return LRESULT{list_.GetNextItem(2, LVNI_ALL)}; }, -1},
      {"next after the last", [&] { return LRESULT{list_.GetNextItem(1, LVNI_ALL)}; }, -1},
      {"next before -1", [&] { return LRESULT{list_.GetNextItem(-2, LVNI_ALL)}; }, -1},
      {"ensure visible -1", [&] { return LRESULT{list_.EnsureVisible(-1, FALSE)}; }, FALSE},
      {"rect at the count", [&] { return LRESULT{list_.GetItemRect(2, &rect, LVIR_BOUNDS)}; }, FALSE},
      {"rect of an unknown part", [&] { return LRESULT{list_.GetItemRect(0, &rect, 9)}; }, FALSE},
      {"drag image at the count", [&] { return reinterpret_cast<LRESULT>(list_.CreateDragImage(2, &point)); }, 0},
      {"insert at -1", [&] { return LRESULT{list_.InsertItem(-1, "x")}; }, -1},
      {"insert past the end appends", [&] { return LRESULT{list_.InsertItem(99, "x")}; }, 2},
      {"column 7", [&] { return LRESULT{list_.GetColumnWidth(7)}; }, 0},
      {"set width of column 7", [&] { return LRESULT{list_.SetColumnWidth(7, 10)}; }, FALSE},
      {"insert column -1", [&] { return LRESULT{list_.InsertColumn(-1, "x")}; }, -1},
      {"null item", [&] { return list_.SendMessage(LVM_GETITEM, 0, 0); }, FALSE},
      {"null insert", [&] { return list_.SendMessage(LVM_INSERTITEM, 0, 0); }, -1},
      {"null hit test", [&] { return list_.SendMessage(LVM_HITTEST, 0, 0); }, -1},
      {"null rect", [&] { return list_.SendMessage(LVM_GETITEMRECT, 0, 0); }, FALSE},
      {"null column", [&] { return list_.SendMessage(LVM_INSERTCOLUMN, 0, 0); }, -1},
      {"null state", [&] { return list_.SendMessage(LVM_SETITEMSTATE, 0, 0); }, FALSE},
  };
  // The order of the table matters: insertion past the end answers 2 because the refused calls
  // before it left two items. Cases behind it see three.
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
}

TEST_F(ListViewTest, PaintsHeaderCheckBoxesGridAndSelection) {
  Make(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, 3);
  list_.SetCheck(1);
  list_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  SetFocus(list_);
  const std::optional<win::Picture> picture = win::RenderWindow(list_);
  ASSERT_TRUE(picture);
  // The check box is a 13-pixel square at 1,1 of its 16 x 16 image, which sits 1 pixel below a row's top.
  const int boxTop0 = kHeader + 1 + 1;
  // Gives 22 for row 0 and 40 for row 1; adding 6 reaches the middle line of the 13-pixel box.
  const int boxTop1 = kHeader + kRow + 1 + 1;
  EXPECT_EQ(picture->Pixel(55, 1), GetSysColor(COLOR_BTNFACE)) << "the header";
  EXPECT_EQ(picture->Pixel(59, 5), GetSysColor(COLOR_BTNSHADOW)) << "a column's edge in the header";
  EXPECT_EQ(picture->Pixel(1, boxTop0 + 6), GetSysColor(COLOR_BTNSHADOW)) << "a box's frame";
  EXPECT_EQ(picture->Pixel(5, boxTop0 + 6), GetSysColor(COLOR_WINDOW)) << "unchecked: empty";
  EXPECT_EQ(picture->Pixel(5, boxTop1 + 6), GetSysColor(COLOR_WINDOWTEXT)) << "checked: the tick";
  // Row 1 covers y 38 to 55, so this is its second line, at 39. One pixel above the row, at 37, is
  // row 0's last line, which carries the grid line.
  EXPECT_EQ(picture->Pixel(100, kHeader + kRow + 1), GetSysColor(COLOR_HIGHLIGHT)) << "the selected row";
  EXPECT_EQ(picture->Pixel(100, kHeader + kRow - 1), GetSysColor(COLOR_BTNFACE)) << "a grid line";
  // The items end at y = 74. Below them x = 59, the last pixel of column 0, still shows its
  // vertical line, while x = 100 is plain background.
  EXPECT_EQ(picture->Pixel(59, 150), GetSysColor(COLOR_BTNFACE)) << "grid lines go on below the items";
  EXPECT_EQ(picture->Pixel(100, 150), GetSysColor(COLOR_WINDOW));
}

}  // namespace
