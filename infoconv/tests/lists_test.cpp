// The item list and the detail list: progress reports, the shown texts, the detail list's bound and the item
// list's menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "view_test_support.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

using namespace sifterra_test;

class SifterraListsTest : public SifterraViewTest {
 protected:
  // A report sent as the converters send it.
  void Report(int code, int row, int current, int total, const std::string& text = "") {
    // Clearing the whole struct first keeps a date, time or text left by an earlier report out of
    // this one.
    view_->m_Progress = {};
    view_->m_Progress.row = row;
    view_->m_Progress.current = current;
    view_->m_Progress.total = total;
    win::CopyToField(view_->m_Progress.text, text);
    view_->ReportProgress(code);
  }
  // The item pointer is dereferenced unchecked, so row has to be one the list holds.
  SifterraItem& Row(int row) { return *view_->ItemList().Item(row); }
};

TEST_F(SifterraListsTest, ProgressIsTheShareOfRecordsDone) {
  // The current record counts from zero and counts as done, so 4 of 10 gives (4 + 1) / 10 = 50%,
  // and -1 gives (-1 + 1) / 1 = 0%. A total of zero or less becomes 1, so 0 of -3 ends as 1 / 1 =
  // 100% with no division by zero.
  const struct {
    int current, total;
    float percent;
    int totalAfter;
  } cases[] = {{4, 10, 50.0f, 10}, {-1, 1, 0.0f, 1}, {0, 0, 100.0f, 1}, {0, -3, 100.0f, 1}, {9, 10, 100.0f, 10}};
  for (const auto& c : cases) {
    Report(sifterra::kProgressRunning, 2, c.current, c.total);
    EXPECT_FLOAT_EQ(Row(2).progress, c.percent) << c.current << " of " << c.total;
    // The total is read back from the view's own struct: ReportProgress corrects it in place.
    EXPECT_EQ(view_->m_Progress.total, c.totalAfter);
  }
}

TEST_F(SifterraListsTest, EndingsStampTheRowNowOrAtTheRecord) {
  Report(sifterra::kProgressRunning, 3, 0, 1);
  // A running report leaves the row's date alone; the next two checks are the stamp of the test's
  // clock, 2026-03-16 10:00:00.
  EXPECT_NE(Row(3).lastDate, 20260316);
  Report(sifterra::kProgressEndNow, 3, 0, 1);
  EXPECT_EQ(Row(3).lastDate, 20260316);
  EXPECT_EQ(Row(3).lastTime, 100000);
  // Report would clear the date and time, so they are set by hand here and ReportProgress is
  // called directly; the row is still 3 from the report before.
  view_->m_Progress.date = 20260301;
  view_->m_Progress.time = 81500;
  view_->ReportProgress(sifterra::kProgressEndAtRecord);
  EXPECT_EQ(Row(3).lastDate, 20260301);
  EXPECT_EQ(Row(3).lastTime, 81500);
  // A row outside the list changes nothing.
  Report(sifterra::kProgressEndNow, 15, 0, 1);
  // Nothing is checked after these two calls; they only have to return without touching memory
  // outside the list.
  Report(sifterra::kProgressEndNow, -1, 0, 1);
}

TEST_F(SifterraListsTest, TheItemListShows48BytesAndTheDetailsTheWholeText) {
  // The detail list takes lines only once this command has shown it.
  Command(View::kCmdDetails);
  const std::string sixty(60, 'x');
  Report(sifterra::kProgressRunning, 0, 0, 1, sixty);
  // Forty-eight letters fill the field to its last byte and leave no terminator, so the comparison
  // goes by the field's size and not by a closing NUL.
  EXPECT_EQ(std::string(Row(0).progressText, sizeof Row(0).progressText), std::string(48, 'x'));
  EXPECT_EQ(ReportText(*view_, 0), sixty);
  // A cut never splits a two-byte character: 47 bytes and half a character give 47.
  Report(sifterra::kProgressRunning, 0, 0, 1, std::string(47, 'y') + "\xD6\xD0" + "z");
  // The 48th byte would be the lead byte D6 alone, so the text stops one byte short of the field.
  EXPECT_EQ(win::FieldText(Row(0).progressText, sizeof Row(0).progressText), std::string(47, 'y'));
}

TEST_F(SifterraListsTest, TheDetailListKeepsTheNewest2000WhileShown) {
  // Sent before the details command, this report must leave no line, even one that would turn up
  // later.
  Report(sifterra::kProgressRunning, 0, 0, 1, "hidden");
  EXPECT_EQ(view_->DetailList().GetItemCount(), 0);
  Command(View::kCmdDetails);
  for (int report = 1; report <= 2001; ++report)
    Report(sifterra::kProgressRunning, 0, report, 3000, std::to_string(report));
  EXPECT_EQ(view_->DetailList().GetItemCount(), 2000);
  EXPECT_EQ(ReportText(*view_, 0), "2001");
  EXPECT_EQ(ReportText(*view_, 1999), "2");
}

TEST_F(SifterraListsTest, TheItemMenuOffersConvertAndDeleteOnlyWhileStopped) {
  win::UiDriver& driver = win::UiDriver::Instance();
  driver.Reset();
  CZylList_Sifterra& list = view_->ItemList();
  const int broker = static_cast<int>(resource_->m_Items.size());
  SifterraItem item = sifterra::NewBrokerItem("zqxx", broker, 20260224);
  // InsertItem gives a record row, while the rectangle needs a display line, hence the step
  // through GetRecordLine.
  const CRect line = list.GetLineRect(list.GetRecordLine(list.InsertItem(&item)));
  list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(line.left + 40, line.top + 2));
  const std::vector<win::UiRecord> menus = driver.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  const std::vector<win::MenuItemShown>& items = menus[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, CZylList_Sifterra::kConvertCommand);
  EXPECT_EQ(items[1].id, CZylList_Sifterra::kDeleteCommand);

  KeepOnly(1);
  Command(View::kCmdStart);
  list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(line.left + 40, line.top + 2));
  // The driver was not reset after the first click, so a count still at 1 means that the second
  // click opened no menu.
  EXPECT_EQ(driver.Records(win::UiKind::Menu).size(), 1u);
  driver.Reset();
}

}  // namespace

namespace {

using namespace sifterra_test;

class SifterraItemCellsTest : public SifterraViewTest {};

// The cell of the column titled title on the line of record row.
std::string Cell(CZylList_Sifterra& list, int row, const char* title) {
  // GetCellText takes the display position and the titles belong to the head definitions, so each
  // position is mapped to its head before titles are compared.
  for (int col = 0; col < list.GetDisplayColumnCount(); ++col)
    if (std::string(list.GetHeadDef(list.GetDisplayColumnHead(col))->szTitle) == title)
      return list.GetCellText(col, list.GetRecordLine(row));
  // Distinct from an empty cell, so a missing column fails even where the expected text is empty.
  return "<no column>";
}

TEST_F(SifterraItemCellsTest, ModeCategoryTimeAndLastInfoTexts) {
  CZylList_Sifterra& list = view_->ItemList();
  SifterraItem broker = sifterra::NewBrokerItem("zqxx", 15, 20260224);
  broker.lastTime = 93005;
  const int brokerRow = list.InsertItem(&broker);
  // Category 7 has no name, and its cell must come out empty.
  SifterraItem odd = broker;
  odd.mode = 9;
  odd.category = 7;
  const int oddRow = list.InsertItem(&odd);
  const struct {
    int row;
    const char* title;
    std::string text;
  } cases[] = {
      {0, "接收方式", "小时"},          {1, "接收方式", "天"},         {5, "接收方式", "周"},
      {brokerRow, "接收方式", "分钟"}, {0, "类型", "基本资料"},       {1, "类型", "基金"},
      {13, "类型", "股票"},           {brokerRow, "类型", "交易所/营业部信息"}, {oddRow, "类型", ""},
      {brokerRow, "上次接收时间", "09:30:05"}, {0, "最后日期时间", "  "},
  };
  for (const auto& c : cases) EXPECT_EQ(Cell(list, c.row, c.title), c.text) << c.row << " " << c.title;
  // Two blanks are the text of row 0, which has no last date; these rows must show something else.
  EXPECT_NE(Cell(list, 13, "最后日期时间"), "  ");
  EXPECT_NE(Cell(list, brokerRow, "最后日期时间"), "  ");
}

TEST_F(SifterraItemCellsTest, ACheckBoxSetsTheResourceItem) {
  CZylList_Sifterra& list = view_->ItemList();
  // The box is ticked in the list but read from the resource, which shows that the list writes the
  // flag through.
  list.SetCheck(list.GetRecordLine(4), FALSE);
  EXPECT_EQ(resource_->ItemAt(4)->enabled, 0);
  list.SetCheck(list.GetRecordLine(4), TRUE);
  EXPECT_EQ(resource_->ItemAt(4)->enabled, 1);
}

}  // namespace
