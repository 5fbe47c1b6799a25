// The sortable report list: columns from their text, rows added whole, sorting by a column and by header
// clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticklon/SortListCtrl.h"
#include "win/window.h"
#include "win/wnd.h"

namespace {

// Used both to create the list and in the click notification, where the two must agree for the
// list to be recognised.
constexpr UINT kSortListId = 3108;

class SortListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 380, 280}, &parent_, kSortListId));
  }
  // Destroying the parent destroys its child list too.
  void TearDown() override { parent_.DestroyWindow(); }

  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (int row = 0; row < list_.GetItemCount(); ++row) texts.emplace_back(list_.GetItemText(row, column).GetString());
    return texts;
  }
  std::string Heading(int column) const {
    // Starts zeroed, so asking for a column that doesn't exist gives "". The check for leftover
    // columns relies on this.
    char text[64] = {};
    LVCOLUMN info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    list_.GetColumn(column, &info);
    return text;
  }
  // The header click a user makes on the column.
  void ClickHeader(int column) {
    NMLISTVIEW click{};
    click.hdr = {list_.GetSafeHwnd(), kSortListId, LVN_COLUMNCLICK};
    click.iItem = -1;
    click.iSubItem = column;
    // The click goes to the parent, as a real list control sends it, so sorting works only if the
    // parent passes the notification back to the list.
    parent_.SendMessage(WM_NOTIFY, kSortListId, reinterpret_cast<LPARAM>(&click));
  }

  CWnd parent_;
  CSortListCtrl list_;
};

TEST_F(SortListTest, ColumnsComeFromTheirText) {
  struct Case {
    const char* label;
    const char* headings;
    std::vector<std::pair<std::string, int>> columns;
  };
  const int fallback = CSortListCtrl::kDefaultColumnWidth;
  // A width that is missing, not a number, negative or too large for an int falls back to the
  // default, and the column is still made. Only an entry with no text at all is skipped and not
  // counted.
  const Case cases[] = {
      {"name and width", "用户名称,90;昵称,95;性别,40", {{"用户名称", 90}, {"昵称", 95}, {"性别", 40}}},
      {"empty entries skipped", ";a,10;;b,20;", {{"a", 10}, {"b", 20}}},
      {"no comma: all name", "plain", {{"plain", fallback}}},
      {"the last comma splits", "x,y,30", {{"x,y", 30}}},
      {"unusable widths", "a,;b,wide;c,-5;d,99999999999", {{"a", fallback}, {"b", fallback}, {"c", fallback},
                                                             {"d", fallback}}},
      {"nothing", "", {}},
  };
  // The same list serves all cases, so each call has to remove the columns of the one before. The
  // heading one past the new last column proves it.
  for (const Case& c : cases) {
    EXPECT_EQ(list_.SetHeadings(c.headings), static_cast<int>(c.columns.size())) << c.label;
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(Heading(static_cast<int>(i)), c.columns[i].first) << c.label;
      EXPECT_EQ(list_.GetColumnWidth(static_cast<int>(i)), c.columns[i].second) << c.label;
    }
    EXPECT_EQ(Heading(static_cast<int>(c.columns.size())), "") << c.label << ": the old columns are gone";
  }
  EXPECT_NE(list_.GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
}

TEST_F(SortListTest, RowsKeepTheirImageDataAndColumnTexts) {
  list_.SetHeadings("a,10;b,10");
  // Two columns exist, so the third text is dropped. A row with too few texts gets empty cells,
  // and a row with none is refused with -1.
  EXPECT_EQ(list_.AddItem({"1", "x", "dropped"}, 7, 42), 0);
  EXPECT_EQ(list_.AddItem({"2"}), 1);
  EXPECT_EQ(list_.AddItem({}), -1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(list_.GetItemData(0), 42u);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  ASSERT_TRUE(list_.GetItem(&item));
  EXPECT_EQ(item.iImage, 7);
}

TEST_F(SortListTest, NumbersSortAsNumbersAndTextsByteByByte) {
  list_.SetHeadings("n,10;t,10");
  list_.AddItem({"10", "b"}, -1, 1);
  list_.AddItem({"9", "B"}, -1, 2);
  list_.AddItem({"-3", "a"}, -1, 3);
  list_.AddItem({"x", "ab"}, -1, 4);
  list_.SortByColumn(0, true);
  // As text "10" would come before "9". Numbers compare by value, and "x", which is no number,
  // follows them.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"-3", "9", "10", "x"}));
  EXPECT_EQ(list_.GetItemData(0), 3u) << "the data moves with its row";
  list_.SortByColumn(1, false);
  // Ascending byte order is B (0x42), a (0x61), ab, b, with capitals before small letters and a
  // prefix before the longer text. Descending is the exact reverse.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"b", "ab", "a", "B"}));
}

TEST_F(SortListTest, AHeaderClickSortsAndASecondOneReverses) {
  list_.SetHeadings("a,10;b,10");
  // Both columns hold the same text, so the order can be checked through whichever one was
  // clicked.
  for (const char* text : {"b", "c", "a"}) list_.AddItem({text, text});
  ClickHeader(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "c"}));
  ClickHeader(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_FALSE(list_.IsSortAscending());
  // The last sort was descending on column 1. The direction belongs to repeated clicks on one
  // column and isn't carried over.
  ClickHeader(0);
  EXPECT_EQ(list_.GetSortColumn(), 0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b", "c"})) << "another column starts ascending";
}

}  // namespace
