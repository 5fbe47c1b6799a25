// The select list: fields by column kind, sorting and the record behind a line, the cursor, selection and
// check marks with their hooks, records in and out, the clipboard text, the header's mouse work, the UI
// driver's steps and a picture of a progress column.
#include "zylfc/ZylSelectList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/uidriver.h"

namespace {

// A row of the test lists.
struct Row {
  // The progress column starts here and spans 4 + 12 bytes, so note must stay right behind
  // progress. The other columns find their fields by offsetof and don't depend on the order.
  float progress = 0;      // with note: a progress column of 16 bytes
  char note[12] = {};
  char name[16] = {};
  double price = 0;
  std::int32_t count = 0;
  std::int32_t date = 0;
  std::int32_t dateTime[2] = {};
  std::uint16_t stamp[8] = {};
};

Row MakeRow(const char* name, double price, std::int32_t count = 0, float progress = 0) {
  Row row;
  // Copies at most 15 characters; the last byte stays 0 from the initializer and ends the text
  // even when a name is too long.
  std::strncpy(row.name, name, sizeof(row.name) - 1);
  row.price = price;
  row.count = count;
  row.progress = progress;
  return row;
}

ZylLISTCTRL_HEAD Head(int kind, const char* title, int offset, int size, int width, int decimals = 0) {
  ZylLISTCTRL_HEAD head;
  head.nKind = kind;
  std::strncpy(head.szTitle, title, sizeof(head.szTitle) - 1);
  head.nOffset = offset;
  head.nSize = size;
  head.nWidth = width;
  head.nDecimals = decimals;
  return head;
}

// Display columns of the standard table.
enum Column { kCheck, kNumber, kName, kPrice, kCount, kProgress, kDate, kDateTime, kStamp, kProvided, kColumns };

// The order must match enum Column, because the tests use its names both as index of a definition
// and as display column. The widths add up to 390, which the header hit test relies on. The last
// column points at count only to have a field; its text comes from CTestList.
std::vector<ZylLISTCTRL_HEAD> StandardHeads() {
  return {Head(kZylColCheck, "", 0, 0, 20),
          Head(kZylColRowNumber, "#", 0, 0, 30),
          Head(kZylColText, "name", offsetof(Row, name), sizeof(Row::name), 60),
          Head(kZylColDouble, "price", offsetof(Row, price), sizeof(double), 60, 2),
          Head(kZylColNumber, "count", offsetof(Row, count), 4, 40),
          Head(kZylColProgress, "progress", offsetof(Row, progress), 16, 100),
          Head(kZylColDate, "date", offsetof(Row, date), 4, 20),
          Head(kZylColDateTime, "when", offsetof(Row, dateTime), 8, 20),
          Head(kZylColStamp, "stamp", offsetof(Row, stamp), 16, 20),
          Head(kZylColProvided, "state", offsetof(Row, count), 4, 20)};
}

// A list that records its hooks and names the state column's text.
class CTestList : public CZylSelectList {
 public:
  // Pairs of old and new cursor line, in the order the hook was called.
  std::vector<std::pair<int, int>> selectChanges;
  // Pairs of line and new state. Only real changes should arrive here.
  std::vector<std::pair<int, int>> checks;
  std::vector<int> doubleClicks;
  std::vector<std::pair<int, int>> widths;
  std::vector<std::pair<int, int>> moves;
  // Moves the top of the row area down by this many pixels through OnGetListRectPos.
  int rowsTopShift = 0;
  bool iconsOnNames = false;  // name cells: the list's icons 30, 31, 32 by line, in red; line 0 highlighted

  // The base fills in the cell first and this override then changes what it wants. Called the
  // other way round, the base could write over the texts, icons and colours set here.
  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override {
    const int answer =
        CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
    // col is a place on the screen, not a definition. It has to go through GetDisplayColumnHead,
    // or the state text would appear in the wrong column once columns are moved or hidden.
    const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
    if (text && head && head->nKind == kZylColProvided) std::strcpy(text, GetCheck(line) ? "on" : "off");
    if (iconsOnNames && col == kName) {
      *icon = kZylListIconRising + line % 3;
      *iconColor = RGB(255, 0, 0);
      // Adds to the flags instead of replacing them. They count for one cell only and are cleared
      // after it, so they must be set again each time the cell is asked for.
      if (line == 0) SetCellDrawFlags(GetCellDrawFlags() | kZylListCellHighlight);
    }
    return answer;
  }
  void OnChangedSelectItem(int oldLine, int newLine) override { selectChanges.emplace_back(oldLine, newLine); }
  void OnCheckSelectItem(int line, int checked) override { checks.emplace_back(line, checked); }
  // This hook and the two below record the call and then let the base act, so the tests see both
  // the call and its effect.
  int OnLButtonDblClkOnListRecord(int line) override {
    doubleClicks.push_back(line);
    return CZylSelectList::OnLButtonDblClkOnListRecord(line);
  }
  int OnSetListHeadColumeWidth(int col, int width) override {
    widths.emplace_back(col, width);
    return CZylSelectList::OnSetListHeadColumeWidth(col, width);
  }
  int OnAdjustHeadOrder(int from, int to) override {
    moves.emplace_back(from, to);
    return CZylSelectList::OnAdjustHeadOrder(from, to);
  }
  // rect comes in with the area the list has worked out and goes back changed; only its top is
  // moved.
  void OnGetListRectPos(CDC*, RECT& rect) override { rect.top += rowsTopShift; }
};

class SelectListTest : public testing::Test {
 protected:
  void SetUp() override {
    // The driver is shared by the whole process, so what an earlier test left in it is dropped
    // before this one starts.
    win::UiDriver::Instance().Reset();
    const std::vector<ZylLISTCTRL_HEAD> heads = StandardHeads();
    ASSERT_TRUE(list_.SetHeadDef(heads.data(), static_cast<int>(heads.size()), sizeof(Row)));
  }
  // Finish() must come back empty, so anything the driver still has to report fails the test that
  // caused it.
  void TearDown() override { EXPECT_TRUE(win::UiDriver::Instance().Finish().empty()); }

  // Only tests that click, paint or measure need a window; data, sorting and cell texts work
  // without one. The size of 400 by 300 is used in some of the expected numbers.
  void Open() {
    ASSERT_TRUE(list_.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  // SetListData copies the records, so callers can pass a temporary vector.
  void SetRows(const std::vector<Row>& rows) {
    ASSERT_TRUE(list_.SetListData(rows.data(), static_cast<int>(rows.size())));
  }
  // Returns the new record's index, not its line. An index of -1 appends.
  int Insert(const Row& row, int index = -1) { return list_.InsertItem(&row, index); }
  std::vector<std::string> NamesInDisplayOrder() {
    std::vector<std::string> names;
    for (int line = 0; line < list_.GetLineCount(); ++line) names.push_back(list_.GetCellText(kName, line));
    return names;
  }
  // Adds up the widths of the display columns to the left, then half of its own. For the name
  // column in its first place this is 20 + 30 + 60 / 2 = 80, the x that some tests write directly.
  CPoint CellCentre(int col, int line) {
    const CRect row = list_.GetLineRect(line);
    const ZylLISTCTRL_HEAD* head = list_.GetHeadDef(list_.GetDisplayColumnHead(col));
    int left = 0;
    for (int before = 0; before < col; ++before) left += list_.GetHeadDef(list_.GetDisplayColumnHead(before))->nWidth;
    return CPoint(row.left + left + head->nWidth / 2, row.CenterPoint().y);
  }
  CPoint TitleCentre(int col) { return CPoint(CellCentre(col, 0).x, list_.GetHeadRect().CenterPoint().y); }
  // Right edge of a column's title, in the header.
  CPoint TitleBorder(int col) {
    const ZylLISTCTRL_HEAD* head = list_.GetHeadDef(list_.GetDisplayColumnHead(col));
    // The centre lies nWidth / 2 from the left edge, rounded down, so the rest of the width is
    // added to land exactly on the right edge. For a width of 85 that is 42 + 43.
    return CPoint(CellCentre(col, 0).x + head->nWidth - head->nWidth / 2, list_.GetHeadRect().CenterPoint().y);
  }

  CTestList list_;
};

// ---- Fields by kind ------------------------------------------------------------------------------------------

TEST_F(SelectListTest, EachKindShowsItsFieldFromTheRow) {
  Row row = MakeRow("Beta", 3.14159, 42, 40.0f);
  row.date = 20261215;
  row.dateTime[0] = 20261215;
  // The time is packed as hours, minutes and seconds in decimal digits, so 09:30:05 becomes 93005
  // without its leading zero.
  row.dateTime[1] = 93005;
  // Year, month, day, hour, minute and second fill six of the stamp's eight words; the last two
  // stay 0 and are not shown.
  const std::uint16_t stamp[6] = {2026, 12, 15, 9, 30, 5};
  std::memcpy(row.stamp, stamp, sizeof(stamp));
  Row noted = row;
  std::strcpy(noted.note, "fast");
  Row empty;
  ASSERT_NO_FATAL_FAILURE(SetRows({row, noted, empty}));

  struct Case {
    const char* name;
    int col;
    int line;
    std::string text;
  };
  const Case cases[] = {
      {"text", kName, 0, "Beta"},
      {"double with two decimals", kPrice, 0, "3.14"},
      {"integer", kCount, 0, "42"},
      {"row number counts lines from 1", kNumber, 1, "2"},
      {"progress without text shows the percent", kProgress, 0, "40%"},
      {"progress with text shows the text", kProgress, 1, "fast"},
      {"packed date", kDate, 0, "2026-12-15"},
      {"date and time pair", kDateTime, 0, "2026-12-15 09:30:05"},
      {"16-byte stamp", kStamp, 0, "2026-12-15 09:30:05"},
      {"zero date is empty", kDate, 2, ""},
      {"zero stamp is empty", kStamp, 2, ""},
      {"zero date and time is empty", kDateTime, 2, ""},
      {"check column has no text", kCheck, 0, ""},
      {"provider text", kProvided, 0, "off"},
      {"no such line", kName, 3, ""},
      {"no such column", kColumns, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(list_.GetCellText(c.col, c.line), c.text) << c.name;
}

TEST_F(SelectListTest, FieldsOfOtherSizesAndDefinitionsOutsideTheRowAreSafe) {
  struct Small {
    float value;
    char text[4];
  };
  // A row is 8 bytes here: the float at 0-3 and the text at 4-7. The third field would span 6-9
  // and the fourth starts before the row, so neither may be read. The text has no terminator and
  // ends with its field.
  const ZylLISTCTRL_HEAD heads[] = {Head(kZylColFloat, "f", 0, 4, 40, 1),
                                    Head(kZylColText, "unterminated", 4, 4, 40),
                                    Head(kZylColNumber, "outside", 6, 4, 40),
                                    Head(kZylColText, "negative", -2, 4, 40)};
  ASSERT_TRUE(list_.SetHeadDef(heads, 4, sizeof(Small)));
  const Small small{2.25f, {'a', 'b', 'c', 'd'}};
  ASSERT_TRUE(list_.SetListData(&small, 1));
  EXPECT_EQ(list_.GetCellText(0, 0), "2.2");  // a float field, one decimal (round half to even)
  EXPECT_EQ(list_.GetCellText(1, 0), "abcd") << "a text filling its field ends with the field";
  EXPECT_EQ(list_.GetCellText(2, 0), "") << "a field reaching past the row";
  EXPECT_EQ(list_.GetCellText(3, 0), "");
}

// ---- Sorting and the cursor ----------------------------------------------------------------------------------

TEST_F(SelectListTest, SortingChangesTheDisplayOrderOnlyAndTheCursorStaysOnItsRecord) {
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("Carol", 2.5), MakeRow("Alice", -10), MakeRow("Bob", 1)}));
  ASSERT_EQ(list_.GetCursorLine(), 0);

  list_.SortByColumn(kName, TRUE);
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Alice", "Bob", "Carol"}));
  EXPECT_EQ(list_.GetDataBufferRecord(0), 1);
  EXPECT_EQ(list_.GetCursorRecord(), 0) << "the cursor follows Carol";
  EXPECT_EQ(list_.GetCursorLine(), 2);
  EXPECT_STREQ(reinterpret_cast<const Row*>(list_.GetItemData(0))->name, "Carol") << "records keep their index";

  // Compared as numbers: 2.5, 1, -10 from the top. The direction is kept as -1 for falling order.
  list_.SortByColumn(kPrice, FALSE);  // numbers, a negative one among them
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Carol", "Bob", "Alice"}));
  EXPECT_EQ(list_.GetSortColumn(), kPrice);
  EXPECT_EQ(list_.GetSortDirection(), -1);

  EXPECT_EQ(Insert(MakeRow("Dan", 2)), 3);
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Carol", "Dan", "Bob", "Alice"})) << "a new record is sorted in";

  // Sorting by the row number brings back the order of the records, which is the way to undo a
  // sort.
  list_.SortByColumn(kNumber, TRUE);
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Carol", "Alice", "Bob", "Dan"})) << "record order";
  EXPECT_EQ(list_.GetDataBufferRecord(4), -1);
  EXPECT_EQ(list_.GetDataBufferRecord(-1), -1);
}

TEST_F(SelectListTest, ATitleClickSortsWhenSortingIsOnAndAgainReversed) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("Carol", 0), MakeRow("Alice", 0), MakeRow("Bob", 0)}));
  ASSERT_TRUE(win::ClickAt(list_, TitleCentre(kName)));
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Carol", "Alice", "Bob"})) << "sorting is off";

  list_.EnableSort(TRUE);
  ASSERT_TRUE(win::ClickAt(list_, TitleCentre(kName)));
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Alice", "Bob", "Carol"}));
  ASSERT_TRUE(win::ClickAt(list_, TitleCentre(kName)));
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"Carol", "Bob", "Alice"}));
  char title[kZylListHeadTextSize];
  int sortMark = 0;
  // Returns the length of the title, 4 for "name", and -1 when there is no such column. Outputs
  // that the caller doesn't want may be null.
  EXPECT_EQ(list_.OnGetListHeadColumeInfo(kName, title, nullptr, nullptr, &sortMark), 4);
  EXPECT_STREQ(title, "name");
  EXPECT_EQ(sortMark, -1);
  EXPECT_EQ(list_.OnGetListHeadColumeInfo(kColumns, title, nullptr, nullptr, nullptr), -1);
}

// ---- The header's mouse work ---------------------------------------------------------------------------------

TEST_F(SelectListTest, DraggingATitleBorderSetsTheWidthAndATitleOntoAnotherMovesTheColumn) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("Alice", 1)}));
  const CPoint border = TitleBorder(kName);
  ASSERT_TRUE(win::DragTo(list_, border, CPoint(border.x + 25, border.y)));
  // The hook is called once for the whole drag with the final width, 60 + 25 = 85, and not for
  // each move of the mouse.
  EXPECT_EQ(list_.widths, (std::vector<std::pair<int, int>>{{kName, 85}}));
  EXPECT_EQ(list_.GetHeadDef(kName)->nWidth, 85);

  // The column is taken out and put in at the target, not swapped. Name, price, count becomes
  // price, count, name, so both columns in between move one place to the left.
  ASSERT_TRUE(win::DragTo(list_, TitleCentre(kName), TitleCentre(kCount)));
  EXPECT_EQ(list_.moves, (std::vector<std::pair<int, int>>{{kName, kCount}}));
  EXPECT_EQ(list_.GetDisplayColumnHead(kCount), kName) << "the name column now stands where count stood";
  EXPECT_EQ(list_.GetDisplayColumnHead(kName), kPrice);
  // GetHeadOrder fills one entry per defined column, so the array needs room for all of them.
  int order[kColumns];
  list_.GetHeadOrder(order);
  EXPECT_EQ(order[kName], kPrice);

  ASSERT_TRUE(win::ClickAt(list_, TitleBorder(kNumber), win::MouseButton::Left, true));
  // The first entry is the drag above, so the double click adds exactly one. A second one would
  // mean that its presses were also taken for a drag.
  ASSERT_EQ(list_.widths.size(), 2u) << "a double click on a border fits the column, once";
  EXPECT_EQ(list_.widths.back().first, kNumber);
  EXPECT_GT(list_.widths.back().second, 0);
}

TEST_F(SelectListTest, HiddenColumnsAreLeftOutOfTheDisplayColumns) {
  std::vector<ZylLISTCTRL_HEAD> heads = StandardHeads();
  heads[kNumber].bHidden = 1;
  ASSERT_TRUE(list_.SetHeadDef(heads.data(), static_cast<int>(heads.size()), sizeof(Row)));
  EXPECT_EQ(list_.GetDisplayColumnCount(), kColumns - 1);
  // With the row number hidden, the columns behind it move up: display column 1 is now the name.
  EXPECT_EQ(list_.GetDisplayColumnHead(kNumber), kName);
  // An order lists all ten definitions, the hidden one included.
  const int reversed[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  list_.SetHeadOrder(reversed);
  EXPECT_EQ(list_.GetDisplayColumnHead(0), kProvided);
  // 0 appears twice and 9 is missing. Taking such an order would show one column twice and lose
  // another.
  const int notAPermutation[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  list_.SetHeadOrder(notAPermutation);
  EXPECT_EQ(list_.GetDisplayColumnHead(0), kProvided) << "a bad order is ignored";
}

// ---- Cursor, selection and check marks -----------------------------------------------------------------------

TEST_F(SelectListTest, ClicksMoveTheCursorAndSelectWithCtrlAndShift) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0), MakeRow("B", 0), MakeRow("C", 0), MakeRow("D", 0)}));
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kName, 1)));
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kName, 3), win::MouseButton::Left, false, win::kControl));
  EXPECT_EQ(list_.GetSelectedRecords(), (std::vector<int>{1, 3}));
  EXPECT_EQ(list_.GetCursorLine(), 3);
  // Shift selects from the line that was last clicked without Shift, here 3, up to the clicked
  // one, and replaces the selection.
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kName, 0), win::MouseButton::Left, false, win::kShift));
  EXPECT_EQ(list_.GetSelectedRecords(), (std::vector<int>{0, 1, 2, 3})) << "from the last Ctrl click to line 0";
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kName, 2)));
  EXPECT_EQ(list_.GetSelectedRecords(), (std::vector<int>{2}));
  EXPECT_EQ(list_.selectChanges,
            (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 0}, {0, 2}}));

  ASSERT_TRUE(win::PressKey(list_, VK_UP));
  ASSERT_TRUE(win::PressKey(list_, VK_END));
  EXPECT_EQ(list_.GetCursorLine(), 3);
  EXPECT_EQ(list_.selectChanges.back(), std::make_pair(1, 3));

  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kName, 1), win::MouseButton::Left, true));
  EXPECT_EQ(list_.doubleClicks, std::vector<int>{1});
  const CRect below = list_.GetLineRect(3);
  // The point is inside the window but 30 pixels below the last line. Such a click must also leave
  // the cursor where it is.
  ASSERT_TRUE(win::ClickAt(list_, CPoint(below.left + 80, below.bottom + 30), win::MouseButton::Left, true));
  EXPECT_EQ(list_.doubleClicks, std::vector<int>{1}) << "a double click below the last line is no record's";
  EXPECT_EQ(list_.GetCursorLine(), 1);
}

TEST_F(SelectListTest, CheckMarksToggleByClickAndSpaceAndTellTheLine) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("B", 0), MakeRow("A", 0)}));
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kCheck, 1)));
  EXPECT_FALSE(list_.GetCheck(1)) << "check boxes are off";

  list_.EnableCheck(TRUE);
  ASSERT_TRUE(win::ClickAt(list_, CellCentre(kCheck, 1)));
  EXPECT_TRUE(list_.GetCheck(1));
  ASSERT_TRUE(win::PressKey(list_, VK_SPACE));
  EXPECT_FALSE(list_.GetCheck(1)) << "Space toggles the cursor line";
  // A result of 1 says that the list took the code itself; codes it doesn't know go to its parent.
  EXPECT_EQ(list_.SendMessage(kZylListProcessorMessage, kZylListSelectCode), 1);
  EXPECT_TRUE(list_.GetCheck(1)) << "the select code toggles the cursor line";
  EXPECT_TRUE(list_.SetCheck(0, TRUE));
  EXPECT_TRUE(list_.SetCheck(0, TRUE)) << "no change, no hook";
  EXPECT_TRUE(list_.SetCheck(1, FALSE));
  EXPECT_EQ(list_.checks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {1, 1}, {0, 1}, {1, 0}}));

  list_.SortByColumn(kName, TRUE);
  EXPECT_TRUE(list_.GetCheck(1)) << "the mark follows record 0 (B) to line 1";
  EXPECT_EQ(list_.GetCellText(kProvided, 1), "on");
  EXPECT_FALSE(list_.GetCheck(0)) << "and record 1 (A), unchecked, to line 0";
}

// A parent that answers the processor codes its list hands on.
class CCodeParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> codes;

 protected:
  LRESULT OnProcessor(WPARAM code, LPARAM value) {
    codes.emplace_back(code, value);
    // An answer that differs from the list's own 1, so the test can see that the parent's result
    // is passed back to the sender.
    return 7;
  }
  DECLARE_MESSAGE_MAP()
};
// The map links the message number to OnProcessor. Without the entry the message would go to the
// default handling and codes would stay empty.
BEGIN_MESSAGE_MAP(CCodeParent, CWnd)
ON_MESSAGE(kZylListProcessorMessage, &CCodeParent::OnProcessor)
END_MESSAGE_MAP()

TEST_F(SelectListTest, ProcessorCodesTheListDoesNotTakeGoToItsParent) {
  CCodeParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  ASSERT_TRUE(list_.Create("list", &parent, 1000, CRect(0, 0, 200, 200)));
  EXPECT_EQ(list_.SendMessage(kZylListProcessorMessage, 21002, 5), 7);
  EXPECT_EQ(parent.codes, (std::vector<std::pair<WPARAM, LPARAM>>{{21002, 5}}));
  EXPECT_EQ(list_.SendMessage(kZylListProcessorMessage, kZylListSelectCode), 1);
  EXPECT_EQ(parent.codes.size(), 1u);
  // parent is a local variable and goes away before list_, a member of the fixture. The child
  // window is therefore destroyed here, while its parent still exists.
  list_.DestroyWindow();
}

// ---- Records in and out, bad indexes -------------------------------------------------------------------------

TEST_F(SelectListTest, RecordsAreInsertedReplacedAndRemovedByIndex) {
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0), MakeRow("B", 0), MakeRow("C", 0)}));
  ASSERT_TRUE(list_.SetCursorLine(2));
  // Inserting at the front moves the later records up by one, so C goes from index 2 to 3 and the
  // cursor has to be adjusted with it.
  EXPECT_EQ(Insert(MakeRow("first", 0), 0), 0);
  EXPECT_EQ(list_.GetCursorRecord(), 3) << "the cursor keeps record C";
  const Row replaced = MakeRow("B2", 0);
  EXPECT_EQ(list_.SetItemData(2, &replaced), 1);
  EXPECT_TRUE(list_.DeleteItem(3));
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"first", "A", "B2"}));
  EXPECT_EQ(list_.GetCursorLine(), 2) << "the cursor stays on its line when its record goes";
  EXPECT_TRUE(list_.DeleteItem(0));
  EXPECT_EQ(list_.GetItemCount(), 2);

  struct BadCall {
    const char* name;
    bool refused;
  };
  const Row row;
  // The list holds two records now, so index 2 is the first bad one. The calls run while the table
  // is built, and the names are compared afterwards to show that none of them changed anything.
  const BadCall calls[] = {
      {"replace below 0", list_.SetItemData(-1, &row) == 0},
      {"replace past the end", list_.SetItemData(2, &row) == 0},
      {"replace with null", list_.SetItemData(0, nullptr) == 0},
      {"delete past the end", !list_.DeleteItem(2)},
      {"record past the end", list_.GetItemData(2) == nullptr},
      {"record below 0", list_.GetItemData(-1) == nullptr},
      {"cursor past the end", !list_.SetCursorLine(5)},
      {"check below 0", !list_.SetCheck(-1, TRUE)},
      {"insert null", list_.InsertItem(nullptr) == -1},
      {"move a column to nowhere", list_.OnAdjustHeadOrder(0, 99) == 0},
      {"width of no column", list_.OnSetListHeadColumeWidth(-1, 10) == 0},
      {"fit no column", list_.OnSetListColWidthToMaxItemWidth(99) == -1},
      {"definitions without a table", !list_.SetHeadDef(nullptr, 2, sizeof(Row))},
      {"definitions of rows of no size", !list_.SetHeadDef(StandardHeads().data(), 2, 0)},
  };
  for (const BadCall& call : calls) EXPECT_TRUE(call.refused) << call.name;
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"A", "B2"})) << "nothing changed";
  // An unknown column leaves the list with no sort column, shown as -1.
  list_.SortByColumn(99, TRUE);
  EXPECT_EQ(list_.GetSortColumn(), -1);

  // The call is refused but still empties the list, so the old records are gone and the cursor is
  // -1. Null with a count of 0 is the accepted way to clear it.
  EXPECT_FALSE(list_.SetListData(nullptr, 3)) << "null records with a count";
  EXPECT_EQ(list_.GetItemCount(), 0) << "empty the list";
  EXPECT_EQ(list_.GetCursorLine(), -1);
  EXPECT_TRUE(list_.SetListData(nullptr, 0));
}

// After every change the lines show the records by price, highest first, and records of one price by index.
TEST_F(SelectListTest, ASortedListKeepsItsOrderThroughInsertsUpdatesAndRemovals) {
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 5), MakeRow("B", 3)}));
  list_.SortByColumn(kPrice, FALSE);
  // Replaces the whole record, name included. The index is that of the record and not its line.
  const auto update = [this](int index, const char* name, double price) {
    const Row row = MakeRow(name, price);
    ASSERT_EQ(list_.SetItemData(index, &row), 1);
  };
  // The steps share one list, so each index counts on the steps before it. Ahead of the first
  // update the records are G 3, A 5, B 3, H 4, C 4, D 9, E 3, F 1. Updating index 6 therefore
  // turns E at 3 into F at 8, and the later removal of index 5 takes D at 9.
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"a batch of inserts",
       [&] {
         for (const Row& row : {MakeRow("C", 4), MakeRow("D", 9), MakeRow("E", 3), MakeRow("F", 1)}) Insert(row);
       }},
      {"an insert at the front", [&] { Insert(MakeRow("G", 3), 0); }},
      {"an insert in the middle", [&] { Insert(MakeRow("H", 4), 3); }},
      {"an update moving up", [&] { update(6, "F", 8); }},
      {"an update moving down past equal prices", [&] { update(0, "G", 0); }},
      {"an update to the price of others", [&] { update(4, "D", 3); }},
      {"an update keeping its place", [&] { update(2, "B2", 3); }},
      {"a removal", [&] { list_.DeleteItem(5); }},
      {"an update of the last line", [&] { update(0, "G", 10); }},
  };
  for (const auto& step : steps) {
    step.change();
    std::vector<int> expected(static_cast<std::size_t>(list_.GetItemCount()));
    // Works out the expected order independently: the indexes in rising order, sorted stably by
    // falling price, so that equal prices keep the order of their indexes.
    std::iota(expected.begin(), expected.end(), 0);
    const auto price = [this](int index) { return reinterpret_cast<const Row*>(list_.GetItemData(index))->price; };
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return price(a) > price(b); });
    std::vector<int> shown;
    for (int line = 0; line < list_.GetLineCount(); ++line) shown.push_back(list_.GetDataBufferRecord(line));
    EXPECT_EQ(shown, expected) << step.name;
    // The way from record to line must be the exact reverse of the way from line to record, or the
    // cursor would land on the wrong row after a change.
    for (int line = 0; line < list_.GetLineCount(); ++line) {
      EXPECT_EQ(list_.GetRecordLine(list_.GetDataBufferRecord(line)), line) << step.name;
    }
  }
}

// Marks sorted by stay where the user set them; another row's update moves that row alone.
TEST_F(SelectListTest, AnUpdateMovesOnlyItsRow) {
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0), MakeRow("B", 0), MakeRow("C", 0), MakeRow("D", 0)}));
  list_.SortByColumn(kCheck, TRUE);
  // Setting a mark does not sort again, even though the list is sorted by marks. If it did, a row
  // could jump away under the user's click.
  ASSERT_TRUE(list_.SetCheck(0, TRUE));
  const Row row = MakeRow("D2", 0);
  // Replacing record 3 finds a new place for that record only. Sorting everything here would also
  // move A, whose mark has changed since the sort.
  ASSERT_EQ(list_.SetItemData(3, &row), 1);
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"A", "B", "C", "D2"}));
  EXPECT_EQ(list_.GetRecordLine(3), 3);
}

TEST_F(SelectListTest, HeldRecordsAreReadInPlaceUntilTheListChangesThem) {
  std::vector<Row> owned = {MakeRow("A", 0), MakeRow("B", 0)};
  // The list keeps the pointer and copies nothing, so a change in owned is visible at once. owned
  // must live as long as the list reads from it.
  ASSERT_TRUE(list_.SetListDataPointer(owned.data(), 2));
  std::strcpy(owned[1].name, "B!");
  EXPECT_EQ(list_.GetCellText(kName, 1), "B!");

  // Inserting needs room that the caller's array doesn't have, so the list first makes its own
  // copy. After that, changes in owned no longer show, and the list doesn't write to owned.
  EXPECT_EQ(Insert(MakeRow("C", 0)), 2);
  std::strcpy(owned[0].name, "changed");
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"A", "B!", "C"})) << "the list copied them";
  EXPECT_STREQ(owned[1].name, "B!");

  // The source lies in the list's own buffer, which may move when it grows, so the record must be
  // secured before that happens.
  EXPECT_EQ(list_.InsertItem(list_.GetItemData(2), 0), 0) << "a copy of one of the list's own records";
  // The same danger with the whole buffer as source. The records are C, A, B!, C at this point,
  // and the first two remain.
  ASSERT_TRUE(list_.SetListData(list_.GetDataBuffer(), 2));
  EXPECT_EQ(NamesInDisplayOrder(), (std::vector<std::string>{"C", "A"}));

  Row copied = MakeRow("copy", 0);
  ASSERT_TRUE(list_.SetListData(&copied, 1));
  std::strcpy(copied.name, "later");
  EXPECT_EQ(list_.GetCellText(kName, 0), "copy");
}

// ---- Clipboard -----------------------------------------------------------------------------------------------

TEST_F(SelectListTest, CopyPutsTheLinesCellTextsOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("Bob", 1.5, 7, 50), MakeRow("Amy", 2, 3)}));
  list_.SortByColumn(kName, TRUE);
  EXPECT_EQ(list_.CopyDataToClipboard(0, 5), 2) << "the end is clamped to the lines";

  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE block = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(block, nullptr);
  // Copied into a string before the unlock, because the block belongs to the clipboard and must
  // not be read after it is closed.
  const std::string text = static_cast<const char*>(::GlobalLock(block));
  ::GlobalUnlock(block);
  ::CloseClipboard();
  // Cells are joined by tabs and each line ends with a carriage return and line feed. The check
  // column is left out entirely, while the three empty date cells keep their places as empty
  // fields. The row numbers follow the sorted lines, so Amy gets 1.
  EXPECT_EQ(text,
            "1\tAmy\t2.00\t3\t0%\t\t\t\toff\r\n"
            "2\tBob\t1.50\t7\t50%\t\t\t\toff\r\n");

  EXPECT_EQ(list_.CopyDataToClipboard(5, 9), 0);
  list_.DeleteAllItems();
  // On an empty list the last line is -1; this range copies nothing and is no error.
  EXPECT_EQ(list_.CopyDataToClipboard(0, -1), 0);
}

// ---- Scrolling and the row area ------------------------------------------------------------------------------

TEST_F(SelectListTest, KeysAndTheWheelScrollALongList) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // 60 rows don't fit into a window 300 pixels high, so End has to scroll.
  std::vector<Row> rows(60, MakeRow("row", 0));
  ASSERT_NO_FATAL_FAILURE(SetRows(rows));
  ASSERT_TRUE(win::PressKey(list_, VK_END));
  EXPECT_EQ(list_.GetCursorLine(), 59);
  EXPECT_GT(list_.GetTopLine(), 0);
  EXPECT_FALSE(list_.GetLineRect(59).IsRectEmpty()) << "the cursor line is shown";
  EXPECT_LE(list_.GetLineRect(59).bottom, list_.GetListRect().bottom);

  const int top = list_.GetTopLine();
  // The wheel's distance travels in the high word. One notch forward moves the view up by three
  // lines.
  list_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 100));
  EXPECT_EQ(list_.GetTopLine(), top - 3);
  ASSERT_TRUE(win::PressKey(list_, VK_HOME));
  EXPECT_EQ(list_.GetTopLine(), 0);
}

TEST_F(SelectListTest, TheRowAreaIsWhereTheOwnerPutsIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0), MakeRow("B", 0)}));
  list_.rowsTopShift = 21;
  const int headBottom = list_.GetHeadRect().bottom;
  // The shift was set after the window and the rows were made, so the row area has to be asked for
  // again and not kept from then.
  EXPECT_EQ(list_.GetLineRect(0).top, headBottom + 21);
  EXPECT_EQ(list_.LineAt(CPoint(80, headBottom + 5)), -1) << "the strip above the rows is no line";
  ASSERT_TRUE(win::ClickAt(list_, CPoint(80, headBottom + 5)));
  EXPECT_TRUE(list_.selectChanges.empty());
}

TEST_F(SelectListTest, TheTopMarginIsLeftToTheOwnerAboveTheTitleTheHeaderAndTheRows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0), MakeRow("B", 0)}));
  list_.SetListTitle("files");
  // No margin is set yet, so the header's top equals the height of the title above it.
  const int titleHeight = list_.GetHeadRect().top;
  const struct {
    int margin;
    int top;
  } cases[] = {{24, 24}, {-5, 0}, {1000, 300}};
  // The margin is limited to the window: -5 counts as 0, and 1000 as the window's height of 300.
  // The header always follows below margin and title.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    list_.SetListTopMargin(c.margin);
    EXPECT_EQ(list_.GetHeadRect().top, c.top + titleHeight);
  }
  list_.SetListTopMargin(24);
  EXPECT_EQ(list_.GetLineRect(0).top, list_.GetHeadRect().bottom);
  EXPECT_EQ(list_.LineAt(CPoint(80, 10)), -1);
  ASSERT_TRUE(win::ClickAt(list_, CPoint(80, 10)));
  EXPECT_TRUE(list_.selectChanges.empty()) << "a click in the margin is no click on the list";
}

// ---- The UI driver -------------------------------------------------------------------------------------------

TEST_F(SelectListTest, DriverStepsNameLinesByNumberOrFirstTextColumn) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The third name is a digit on purpose: a text that looks like a number is compared with the
  // names first.
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("Carol", 0), MakeRow("Alice", 0), MakeRow("7", 0)}));
  list_.EnableCheck(TRUE);
  std::string error;
  EXPECT_TRUE(list_.PerformUserAction(win::ui::Click(1, win::UiItem::Named("Alice")), &error)) << error;
  EXPECT_EQ(list_.GetCursorLine(), 1);
  // No line is called "2", so it is taken as a line number counted from 0 and means the line named
  // "7".
  EXPECT_TRUE(list_.PerformUserAction(win::ui::Click(1, win::UiItem::Named("2")), &error)) << error;
  EXPECT_EQ(list_.GetCursorLine(), 2) << "a number that is no line's text names the line";
  EXPECT_TRUE(list_.PerformUserAction(win::ui::DoubleClick(1, win::UiItem::Row(0)), &error)) << error;
  EXPECT_EQ(list_.doubleClicks, std::vector<int>{0});
  EXPECT_TRUE(list_.PerformUserAction(win::ui::Check(1, win::UiItem::Named("Carol")), &error)) << error;
  // The check step sets a state and does not toggle, so repeating it succeeds and calls no hook.
  EXPECT_TRUE(list_.PerformUserAction(win::ui::Check(1, win::UiItem::Named("Carol")), &error)) << error;
  EXPECT_EQ(list_.checks, (std::vector<std::pair<int, int>>{{0, 1}})) << "checking a checked line changes nothing";
  EXPECT_TRUE(list_.PerformUserAction(win::ui::RightClick(1, win::UiItem::Row(1)), &error)) << error;
  EXPECT_EQ(list_.GetCursorLine(), 1) << "a right click takes the line";

  EXPECT_FALSE(list_.PerformUserAction(win::ui::Click(1, win::UiItem::Named("Zed")), &error));
  EXPECT_NE(error.find("no line"), std::string::npos) << error;
  // Cleared so that the next check means something: false with an empty error says "not mine",
  // while false with a text says that the step was understood but failed.
  error.clear();
  EXPECT_FALSE(list_.PerformUserAction(win::ui::Click(1), &error)) << "no item: the driver's own handling";
  EXPECT_TRUE(error.empty());
  list_.EnableCheck(FALSE);
  // With check boxes off the step has to fail with a reason, or a script would go on believing
  // that the line was checked.
  EXPECT_FALSE(list_.PerformUserAction(win::ui::Check(1, win::UiItem::Row(1)), &error));
  EXPECT_NE(error.find("check"), std::string::npos) << error;
}

// ---- Painting ------------------------------------------------------------------------------------------------

TEST_F(SelectListTest, AProgressColumnDrawsItsBarOverItsShare) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The bar, its background and the odd stripe get colours that differ clearly, so a single pixel
  // tells which part was drawn there.
  ZylLISTSET_COLOR colors;
  colors.clr[ZylLISTSET_COLOR::kProgressBar] = RGB(0, 0, 200);
  colors.clr[ZylLISTSET_COLOR::kProgressBackground] = RGB(200, 200, 0);
  colors.clr[ZylLISTSET_COLOR::kStripOdd] = RGB(0, 180, 0);
  ZylLISTSET_SET options;
  // Grid lines are off so that none of the tested pixels can fall on one.
  options.bGridLines = 0;
  list_.SetListSet(ZylLISTSET_FONT(), colors, options);
  // A quarter, nothing, and a value that is not a number. The last fails every comparison, so
  // drawing code that only limits the range could let it through.
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 0, 0, 25), MakeRow("B", 0, 0, 0), MakeRow("C", 0, 0, std::nanf(""))}));
  list_.SetCursorLine(1);

  const auto picture = win::RenderWindow(list_);
  ASSERT_TRUE(picture);
  const CRect line = list_.GetLineRect(0);
  // Inside the 2-pixel border the bar has 96 pixels, so 25 percent takes 24 of them, from left + 2
  // up to left + 26. The test points at 20 and 30 lie on either side of that end.
  const int left = CellCentre(kProgress, 0).x - 50;  // the column is 100 wide; the bar sits 2 inside
  const int y = line.top + 3;
  EXPECT_EQ(picture->Pixel(left + 5, y), RGB(0, 0, 200)) << "inside the first quarter";
  EXPECT_EQ(picture->Pixel(left + 20, y), RGB(0, 0, 200));
  EXPECT_EQ(picture->Pixel(left + 30, y), RGB(200, 200, 0)) << "past a quarter";
  EXPECT_EQ(picture->Pixel(left + 90, y), RGB(200, 200, 0));
  EXPECT_EQ(picture->Pixel(CellCentre(kName, 0).x, y), colors.clr[ZylLISTSET_COLOR::kStripEven]);
  const int y1 = list_.GetLineRect(1).top + 3;
  EXPECT_EQ(picture->Pixel(left + 5, y1), RGB(200, 200, 0)) << "0 percent draws no bar";
  EXPECT_EQ(picture->Pixel(left + 5, list_.GetLineRect(2).top + 3), RGB(200, 200, 0)) << "a value that is no number neither";
  EXPECT_EQ(picture->Pixel(CellCentre(kName, 1).x, y1), colors.clr[ZylLISTSET_COLOR::kCursorBackground]);
}

TEST_F(SelectListTest, TheListsIconsAreDrawnInTheIconColourAndAHighlightedCellIsFramed) {
  ASSERT_NO_FATAL_FAILURE(Open());
  list_.iconsOnNames = true;
  // The names are empty so that no letters cover the pixels that are looked at.
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("", 0), MakeRow("", 0), MakeRow("", 0)}));
  list_.SetCursorLine(2);
  const auto picture = win::RenderWindow(list_);
  ASSERT_TRUE(picture);
  // Asks the list for its current frame colour instead of repeating a number, so the test holds
  // when the defaults change.
  const COLORREF frame = list_.GetListColors().clr[ZylLISTSET_COLOR::kCursorFrame];
  const struct {
    const char* name;
    int line;
    bool red;
    bool framed;
  } cases[] = {
      {"rising, highlighted", 0, true, true},
      {"falling", 1, true, false},
      {"level: a place without a mark", 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CPoint centre = CellCentre(kName, c.line);
    const int cellLeft = centre.x - 30;  // the column is 60 wide
    // The icon starts 3 pixels inside the cell and its middle lies 8 further on. The third icon
    // keeps its place but draws nothing there.
    EXPECT_EQ(picture->Pixel(cellLeft + 3 + 8, centre.y) == RGB(255, 0, 0), c.red) << "the icon's middle";
    EXPECT_EQ(picture->Pixel(cellLeft + 1, centre.y) == frame, c.framed) << "inside the cell's left edge";
  }
  EXPECT_EQ(list_.GetCellDrawFlags(), 0) << "cleared after each cell";
}

TEST_F(SelectListTest, TheHeaderHitTestNamesTheColumnUnderATitleOnly) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(SetRows({MakeRow("A", 1)}));
  // The ten widths add up to 390, so x = 390 is the first pixel behind the last title and still
  // inside the window, which is 400 wide. The last point is one pixel above the header.
  const struct {
    const char* name;
    CPoint point;
    int column;
  } cases[] = {
      {"the name's title", TitleCentre(kName), kName},
      {"the count's title", TitleCentre(kCount), kCount},
      {"a row below it", CellCentre(kName, 0), -1},
      {"right of the last title", CPoint(390, TitleCentre(kName).y), -1},
      {"above the header", CPoint(TitleCentre(kName).x, list_.GetHeadRect().top - 1), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(list_.HeadColumnAt(c.point), c.column) << c.name;
}

TEST_F(SelectListTest, TheDefaultColoursAreTheHostsOnes) {
  ZylLISTSET_COLOR colors;
  // Filled with a value that is none of the fixed defaults, so an entry that SetDefault forgets is
  // noticed.
  std::fill(std::begin(colors.clr), std::end(colors.clr), 0x123456u);
  colors.SetDefault();
  // Read from the system because the button-face colour differs between machines. The type is a
  // plain 32-bit number, since the sum may carry out of a colour channel: 0xF0F0F0 + 0x101010
  // gives 0x1010100.
  const std::uint32_t face = ::GetSysColor(COLOR_BTNFACE);
  // The host's 22 defaults in order; the button-face sums and differences are plain 32-bit arithmetic.
  const std::uint32_t expected[ZylLISTSET_COLOR::kCount] = {
      0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x000000, face,     face + 0x101010, 0xA0A0A0, 0x000000,
      0xFFFFFF, 0xE6E6E6, 0x000000, 0xD6BEB5, 0xD6BEB5, face - 0x101010, face - 0x101010,
      0x000000, 0xFEFEFE, 0xFF0000, 0x800000, 0x000000, 0xC0C0C0,        0xA0A0A0};
  for (int i = 0; i < ZylLISTSET_COLOR::kCount; ++i) EXPECT_EQ(colors.clr[i], expected[i]) << "colour " << i;
  // The fonts get their defaults from the constructor alone; no SetDefault call is needed.
  const ZylLISTSET_FONT fonts;
  EXPECT_EQ(fonts.font[0].nHeight, 12);
  EXPECT_EQ(fonts.font[0].bBold, 1);
  EXPECT_EQ(fonts.font[1].bBold, 0);
  EXPECT_STREQ(fonts.font[3].szFace, "宋体");
}

}  // namespace
