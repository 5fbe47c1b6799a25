// What the user does with the A+H list: the context menu and its own-stock submenus, forwarding a chosen
// group, the chart jumps, Enter, and the settings a restarted list shows.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pairboard_test_support.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"

namespace pairboard_test {
namespace {

using pairboard::kColAPrice;
using pairboard::kColHPrice;

// Acts on the list as a user would, through window messages and the list's own handlers, then
// checks what the analysis module received, what the list shows and what a later list reads back.
// The fixture only puts two pairs into market_; MakeList serves them, so a test can still change
// the mode first. RightClick makes the clicked row current for the command that follows, and
// forwarding also depends on the side clicked. Menu records sit in one shared UiDriver, which is
// reset before and after each test.
class PairboardCommands : public PairboardListTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairboardListTest::SetUp());
    win::UiDriver::Instance().Reset();
    market_.AddPair("HK00902", "SH600011", "华能");
    market_.AddPair("HK00038", "SZ000039", "中集");
  }
  void TearDown() override {
    win::UiDriver::Instance().Reset();
    PairboardListTest::TearDown();
  }
  // Right-clicks the cell of display column col on line; the menu's items as shown.
  std::vector<win::MenuItemShown> RightClick(int col, int line) {
    const CRect cell = list_->GetLineRect(line);
    int x = 0;
    // Widths are summed by display position, so x is the left edge of the column as it now stands
    // on screen; for col 0 the loop does not run and x stays 0. The 2 added below puts the point
    // inside the cell.
    for (int before = 0; before < col; ++before) x += list_->GetHeadDef(list_->GetDisplayColumnHead(before))->nWidth;
    list_->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(x + 2, cell.top + 2));
    const auto menus = win::UiDriver::Instance().Records(win::UiKind::Menu);
    // A test may click more than once between resets, so the newest menu is the last record. No
    // menu gives an empty vector, which fails the caller's size check instead of calling back() on
    // nothing.
    return menus.empty() ? std::vector<win::MenuItemShown>{} : menus.back().items;
  }
};

TEST_F(PairboardCommands, ContextMenuOffersTheSideOfTheClickedColumn) {
  struct Case {
    const char* name;
    int col;
    const char* item;
    const char* group;
  };
  ASSERT_NO_FATAL_FAILURE(MakeList());
  for (const Case& c : {Case{"HPrice", kColHPrice, "将[中集]H股加入自选股", "H自选一"},
                        Case{"APrice", kColAPrice, "将[中集]A股加入自选股", "A自选一"}}) {
    const std::vector<win::MenuItemShown> items = RightClick(c.col, 1);
    ASSERT_EQ(items.size(), 6u) << c.name;
    EXPECT_EQ(items[2].text, c.item) << c.name;
    ASSERT_TRUE(items[2].popup) << c.name;
    EXPECT_EQ(items[2].items.at(0).text, c.group) << c.name;
    EXPECT_EQ(list_->GetCurrentRow(), 1) << c.name;
  }
}

TEST_F(PairboardCommands, ForwardingSendsTheRequestAndTheFirstItem) {
  struct Case {
    const char* name;
    int mode;
    bool hSide;
    std::string market;
    std::string code;
  };
  for (const Case& c : {Case{"ASide", 1, false, "SH", "600011"}, Case{"HSideModeOne", 1, true, "HK", "00902"},
                        Case{"HSideModeZero", 0, true, "SH", "H00902"}}) {
    // Back to mode 1 at the start of each pass, so no case depends on the mode an earlier one
    // left.
    market_.markets = "market HK 3\nmarket SH 3 2\n";
    if (c.mode == 0) market_.UseModeZero();
    ASSERT_NO_FATAL_FAILURE(MakeList());
    // The message sent below carries only the group's command, so the market and code forwarded
    // must come from this click's row and side.
    RightClick(c.hSide ? kColHPrice : kColAPrice, 0);
    // The analysis module records each call it does not recognise and outlives the loop's lists,
    // so earlier entries must go before one is counted.
    analysis_.forwarded.clear();
    EXPECT_EQ(list_->SendMessage(kZylListProcessorMessage, AnalysisStandIn::kFirstGroup + 1, 0), 42) << c.name;
    ASSERT_EQ(analysis_.forwarded.size(), 1u) << c.name;
    const AnalysisStandIn::Forwarded& f = analysis_.forwarded[0];
    EXPECT_EQ(f.command, static_cast<int>(AnalysisStandIn::kFirstGroup + 1));
    // Starts as 120 zero bytes with the market at 0, the code at 8 and the name at 72, so the
    // comparison also proves that the gaps are zero.
    std::string item(120, '\0');
    item.replace(0, c.market.size(), c.market);
    item.replace(8, c.code.size(), c.code);
    item.replace(72, std::string("华能").size(), "华能");
    EXPECT_EQ(f.firstItem, item) << c.name;
    // The length is given because the literal holds zero bytes; without it the string would end
    // after its first byte.
    const std::string request("\1\0\0\0\0\0\0\0SYSTEM\0\0\0\0\0\2\7\0\0\0\7\0\0\0\x10\0\0\0", 32);
    EXPECT_EQ(f.request, request) << c.name;
    DestroyList();
  }
}

TEST_F(PairboardCommands, ChartsGoToEachSidesMarket) {
  struct Case {
    const char* name;
    int mode;
    UINT command;
    int row;
    const char* chart;
  };
  for (const Case& c : {Case{"AOwnMarket", 1, CPairboardList::kCmdChartA, 1, "000039@SZ"},
                        Case{"HModeOne", 1, CPairboardList::kCmdChartH, 0, "00902@HK"},
                        Case{"HModeZero", 0, CPairboardList::kCmdChartH, 0, "H00902@SH"}}) {
    market_.markets = "market HK 3\nmarket SH 3 2\n";
    if (c.mode == 0) market_.UseModeZero();
    ASSERT_NO_FATAL_FAILURE(MakeList());
    list_->OnSetListHeadSort(pairboard::kColName);
    RightClick(kColAPrice, list_->GetRowCount() - 1 - c.row);
    ASSERT_EQ(list_->GetCurrentRow(), c.row) << c.name << ": the row shown on that line, sorted descending";
    analysis_.charts.clear();
    list_->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(analysis_.charts, std::vector<std::string>{c.chart}) << c.name;
    DestroyList();
  }
}

TEST_F(PairboardCommands, EnterDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->SendMessage(kZylListProcessorMessage, CPairboardList::kCodeEnter, 0), 1);
  EXPECT_TRUE(analysis_.charts.empty());
  EXPECT_EQ(market_.Subscriptions().size(), 1u);
}

TEST_F(PairboardCommands, ARestartedListShowsTheUsersColumnsAndColours) {
  ASSERT_NO_FATAL_FAILURE(MakeList());
  list_->OnAdjustHeadOrder(1, 2);
  list_->OnSetListHeadColumeWidth(3, 222);
  list_->OnSetPropertyInfo();
  COLORREF* rising = &list_->Settings().columns[kColHPrice].foreground[pairboard::kStateRising];
  // The item is found by the address of the colour it edits, so the test does not depend on
  // captions or page order. The address points into this list's settings and is not used once the
  // list is destroyed.
  for (zylfc::PropertyItem& item : list_->GetPropertyPages().Items())
    if (item.bound.GetAddress() == rising) {
      item.SetColor(0x010203);
      list_->OnChangePropertyItemInfo(item.page, item.caption.c_str());
    }
  DestroyList();
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->ColumnIdAt(1), pairboard::kColHCode);
  EXPECT_EQ(list_->ColumnIdAt(2), pairboard::kColACode);
  EXPECT_EQ(list_->GetHeadDef(list_->GetDisplayColumnHead(3))->nWidth, 222);
  EXPECT_EQ(list_->Settings().columns[kColHPrice].foreground[pairboard::kStateRising], 0x010203u);
}

// The workbench is shared: each user's columns are his own, in his folder; between two users the list shows
// the defaults and saves nowhere.
TEST_F(PairboardCommands, EachUserKeepsHisOwnSettings) {
  ASSERT_NO_FATAL_FAILURE(MakeList());
  list_->OnAdjustHeadOrder(1, 2);
  list_->ApplySettings();
  ASSERT_EQ(list_->ColumnIdAt(1), pairboard::kColHCode);

  list_->ForgetUserSettings();
  EXPECT_EQ(list_->ColumnIdAt(1), pairboard::kColACode);
  zylfc::ClearUserFolders();
  zylfc::ClearNotices();
  // With no user folder set, saving must be skipped silently: neither a notice nor a file.
  list_->ApplySettings();
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/Pairboard.Set")) << "no file outside a user's folder";

  ASSERT_TRUE(zylfc::SetUserFolders("R00001", "U00002"));
  std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  list_->TakeUserSettings();
  EXPECT_EQ(list_->ColumnIdAt(1), pairboard::kColACode) << "the next user starts from the defaults";
  // Moves other columns than the first user did, so a mix-up of the two files would show at
  // position 1 or at position 3.
  list_->OnAdjustHeadOrder(3, 4);
  list_->ApplySettings();

  ASSERT_TRUE(zylfc::SetUserFolders("R00001", "U00001"));
  // ForgetUserSettings is not called before this switch, so taking the first user's settings must
  // by itself replace the second user's order.
  list_->TakeUserSettings();
  EXPECT_EQ(list_->ColumnIdAt(1), pairboard::kColHCode) << "the first user's own columns, untouched";
  EXPECT_EQ(list_->ColumnIdAt(3), pairboard::DefaultHead(3).bColumn);
}

TEST_F(PairboardCommands, SettingsThatCannotBeSavedAreTold) {
  ASSERT_NO_FATAL_FAILURE(MakeList());
  const std::string path = std::string(CZylDataChannelCtrl::GetUserDocumentPath()) + "\\Pairboard.Set";
  std::filesystem::remove(win::MapPath(path));
  // A directory with a child now holds the file's name, so the path can neither be opened for
  // writing nor replaced by a plain file.
  std::filesystem::create_directories(std::filesystem::path(win::MapPath(path)) / "in the way");
  zylfc::ClearNotices();
  list_->ApplySettings();
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "对照列表的设置保存失败。");
}

TEST_F(PairboardCommands, ADamagedSettingsFileReadsAsTheDefaults) {
  ASSERT_NO_FATAL_FAILURE(MakeList());
  list_->OnAdjustHeadOrder(1, 2);
  list_->ApplySettings();
  DestroyList();
  const std::string path = std::string(CZylDataChannelCtrl::GetUserDocumentPath()) + "\\Pairboard.Set";
  // Mode r+b changes one byte in place and keeps the length. The list is destroyed first, so the
  // damage is done to a file no list is using.
  std::FILE* file = std::fopen(win::MapPath(path).c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 20, SEEK_SET);
  std::fputc(0x5A, file);
  std::fclose(file);
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->ColumnIdAt(1), pairboard::kColACode);
  EXPECT_EQ(list_->GetRowCount(), 2);
}

}  // namespace
}  // namespace pairboard_test
