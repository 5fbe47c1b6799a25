/*
 * Exercises the vand index through ResourceData, one entry point whose code selects a menu fill, a
 * category lookup or choice, or a stock command. The meaning of the two word arguments, the text
 * buffer and the result changes with that code. The tests load lists and categories as UTF-8 text,
 * then check both the results and what the index keeps, read back through its getters. An index
 * built in one test shares nothing with the next, but the menu driver, the call recorder and the
 * host registrations are process-wide, so tests that use them clear them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandIndex.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zyltest/TempFolder.h"

namespace {

using vandcore::CZylVandIndex;
using vandcore::STOCK_CODE_ENTRY;

std::vector<std::pair<UINT, std::string>> ItemsOf(const CMenu& menu) {
  std::vector<std::pair<UINT, std::string>> items;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    // The buffer is zeroed for each item, so a text that can't be read compares as empty and not
    // as the previous item's.
    char text[128] = {};
    menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
    items.emplace_back(menu.GetMenuItemID(static_cast<int>(i)), text);
  }
  return items;
}

// The record starts zeroed and the copies stop one byte short of each field, so a longer code or
// name is cut but still terminated.
STOCK_CODE_ENTRY Entry(const char* code, const char* name) {
  STOCK_CODE_ENTRY entry{};
  std::strncpy(entry.szCode, code, sizeof entry.szCode - 1);
  std::strncpy(entry.szName, name, sizeof entry.szName - 1);
  return entry;
}

TEST(VandIndexTest, FillsTheStockSubmenuFromItsList) {
  CZylVandIndex index;
  CMenu submenu;
  ASSERT_TRUE(submenu.CreatePopupMenu());
  // The first word argument carries the address of the CMenu to fill, and the result is the number
  // of items appended.
  EXPECT_EQ(index.ResourceData(vandcore::kFillStockMenu, reinterpret_cast<WPARAM>(&submenu), 1, nullptr, 0, nullptr),
            3);
  EXPECT_EQ(ItemsOf(submenu), (std::vector<std::pair<UINT, std::string>>{
                                  {0x100001, "我的自选股"}, {0x100002, "重点关注"}, {0x100003, "短线观察"}}));
  EXPECT_EQ(index.ResourceData(vandcore::kFillStockMenu, 0, 1, nullptr, 0, nullptr), -1) << "no menu";
}

TEST(VandIndexTest, MenuListLinesAreCheckedOneByOne) {
  CZylVandIndex index;
  const char* text =
      "# stock commands\r\n"
      "0x100010:自选一\r\n"
      "  1048593 : 自选二  \n"
      "0x200000:past the commands\n"
      "0xFFFFF:before the commands\n"
      "0x10001G:not a number\n"
      "no colon\n"
      "0x100012:\n"
      "\n";
  // Two lines pass: 0x100010 and the decimal 1048593, which is 0x100011, with the blanks around
  // its number and name dropped. 0xFFFFF and 0x200000 lie just outside the command range on either
  // side, and a line without a colon, a name or a readable number is skipped without stopping the
  // load.
  EXPECT_EQ(index.LoadMenuText(win::GbkToUtf8(text)), 2);
  ASSERT_EQ(index.GetMenuList().size(), 2u);
  EXPECT_EQ(index.GetMenuList()[0].code, 0x100010);
  EXPECT_EQ(index.GetMenuList()[1].code, 0x100011);
  // The loader takes UTF-8, yet the name equals the unconverted GBK literal, so names are held in
  // GBK.
  EXPECT_EQ(index.GetMenuList()[1].name, "自选二");

  EXPECT_EQ(index.LoadMenuText("nothing valid\n"), 0);
  EXPECT_EQ(index.GetMenuList().size(), 2u) << "a list without a valid line changes nothing";
}

TEST(VandIndexTest, LoadsTheMenuListFromAFile) {
  zyltest::TempFolder folder("vand_index");
  CZylVandIndex index;
  EXPECT_EQ(index.LoadMenuList(folder.Path() / "missing.txt"), 0);
  EXPECT_EQ(index.GetMenuList().size(), 3u) << "the built-in list stays";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next line loads it.
  std::ofstream(folder.Path() / "stock_menu.txt") << win::GbkToUtf8("0x100100:板块一\n");
  EXPECT_EQ(index.LoadMenuList(folder.Path() / "stock_menu.txt"), 1);
  EXPECT_EQ(index.GetMenuList()[0].name, "板块一");
}

// Six of the eleven entries are valid: four categories and the lists 0x100001 and 0x100002.
// Refused are group 3, the five-digit code SH60000, the line without a colon, the category without
// a name and the list code 0x200000. An empty stock list after the colon is allowed.
constexpr char kCategories[] =
    "# categories\n"
    "category 0 银行板块: SH600000 SH600036 SZ000001\n"
    "category 0 地产板块: SZ000002\n"
    "category 1 上证A股: SH600000\n"
    "category 2 我的组合:\n"
    "category 3 第四组: SH600000\n"
    "category 0 坏代码: SH60000\n"
    "category 0 没有冒号 SH600000\n"
    "category 0: SH600000\n"
    "list 0x100001 我的自选股: SH600000\n"
    "list 0x200000 坏列表: SH600000\n"
    "list 0x100002 重点关注:\n";

// The text argument serves as the output buffer for a key, with its size beside it. The check is
// EXPECT because ASSERT can't be used in a function that returns a value; after a failure the key
// may still be zero.
vandcore::ZylCategoryKey KeyOfCode(CZylVandIndex& index, int code) {
  vandcore::ZylCategoryKey key{};
  EXPECT_EQ(index.ResourceData(code, 0, 0, reinterpret_cast<char*>(&key), sizeof key, nullptr), 1);
  return key;
}

std::string NameOf(CZylVandIndex& index, const vandcore::ZylCategoryKey& key) {
  char name[vandcore::kCategoryNameRoom] = {};
  if (index.ResourceData(vandcore::kCategoryNameCode, reinterpret_cast<WPARAM>(&key), 0, name, sizeof name, nullptr) != 1)
    return "(none)";
  return name;
}

TEST(VandIndexCategoryTest, CategoryLinesAndListLinesAreCheckedOneByOne) {
  CZylVandIndex index;
  EXPECT_EQ(index.LoadCategoryText(win::GbkToUtf8(kCategories)), 6);
  std::vector<std::pair<int, std::string>> categories;
  for (const vandcore::StockCategory& category : index.GetCategories()) categories.emplace_back(category.group, category.name);
  EXPECT_EQ(categories, (std::vector<std::pair<int, std::string>>{
                            {0, "银行板块"}, {0, "地产板块"}, {1, "上证A股"}, {2, "我的组合"}}));
  EXPECT_EQ(index.GetCategories()[0].stocks, (std::vector<std::string>{"SH600000", "SH600036", "SZ000001"}));
  ASSERT_EQ(index.GetMenuList().size(), 2u) << "the list lines are the user's lists";
  EXPECT_EQ(index.GetMenuList()[1].name, "重点关注");
  EXPECT_EQ(index.StocksOfList(0x100001), std::vector<std::string>{"SH600000"});
  EXPECT_EQ(index.LoadCategoryText("category 9 x: SH600000\n"), 0);
  EXPECT_EQ(index.GetCategories().size(), 4u) << "a text without a valid line changes nothing";
}

TEST(VandIndexCategoryTest, TheCategoryCodesNameOfferAndPickTheFixturesCategories) {
  // The driver is a singleton, so menu expectations left by an earlier test would otherwise answer
  // the menus opened here.
  win::UiDriver::Instance().Reset();
  CZylVandIndex index;
  vandcore::ZylCategoryKey none{};
  EXPECT_EQ(index.ResourceData(vandcore::kDefaultCategory, 0, 0, reinterpret_cast<char*>(&none), sizeof none, nullptr), 0)
      << "no categories, no default";
  ASSERT_EQ(index.LoadCategoryText(win::GbkToUtf8(kCategories)), 6);

  const vandcore::ZylCategoryKey first = KeyOfCode(index, vandcore::kDefaultCategory);
  EXPECT_NE(first.nValue, 0);
  // Category commands count from kFirstCategoryCommand in load order, so offset 1 gives the second
  // category, 地产板块.
  const vandcore::ZylCategoryKey second = KeyOfCode(index, vandcore::kFirstCategoryCommand + 1);
  vandcore::ZylCategoryKey named = second;
  std::memcpy(reinterpret_cast<char*>(&named) + 16, "地产", 4);  // a category block's name over the value
  vandcore::ZylCategoryKey unknown = first;
  // Five bytes include the terminator. This key differs from the first only in szId and finds no
  // name, while the one above keeps its szId under overwritten bytes and is still found: the id
  // alone decides the lookup.
  std::memcpy(unknown.szId, "CAT9", 5);
  struct NameCase {
    const char* name;
    vandcore::ZylCategoryKey key;
    std::string shown;
  };
  const NameCase names[] = {{"the default", first, "银行板块"}, {"a picked one", second, "地产板块"},
                            {"under a block's name", named, "地产板块"}, {"unknown", unknown, "(none)"},
                            {"none", none, "(none)"}};
  for (const NameCase& c : names) EXPECT_EQ(NameOf(index, c.key), c.shown) << c.name;

  CMenu group0;
  ASSERT_TRUE(group0.CreatePopupMenu());
  // Here the second word argument is the group, 0, and the text argument is an input: the key of
  // the current category, whose item gets the check mark.
  EXPECT_EQ(index.ResourceData(vandcore::kFillCategoryMenu, reinterpret_cast<WPARAM>(&group0), 0,
                               reinterpret_cast<char*>(const_cast<vandcore::ZylCategoryKey*>(&second)), 0, nullptr),
            2);
  EXPECT_EQ(ItemsOf(group0), (std::vector<std::pair<UINT, std::string>>{
                                 {vandcore::kFirstCategoryCommand, "银行板块"}, {vandcore::kFirstCategoryCommand + 1, "地产板块"}}));
  EXPECT_EQ(group0.GetMenuState(vandcore::kFirstCategoryCommand + 1, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED)
      << "the current one";

  vandcore::ZylCategoryKey chosen{};
  // The first key is the current category and the second word argument points to the key that
  // receives the choice. The menu's answer must be queued before the call, since the call returns
  // only once the menu is closed.
  const auto choose = [&] {
    return index.ResourceData(vandcore::kChooseCategory, reinterpret_cast<WPARAM>(&first),
                              reinterpret_cast<LPARAM>(&chosen), const_cast<char*>("选择类型"), 0, nullptr);
  };
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuItem("上证A股"));
  EXPECT_EQ(choose(), 1);
  EXPECT_EQ(NameOf(index, chosen), "上证A股");
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
  EXPECT_EQ(choose(), 0) << "closed without a choice";
  EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
}

TEST(VandIndexCategoryTest, StocksHandedToAUsersListAreAddedOnceInEitherRecord) {
  CZylVandIndex index;
  ASSERT_EQ(index.LoadCategoryText(win::GbkToUtf8(kCategories)), 6);
  vandcore::ZylAddedStock added[2] = {};
  std::strcpy(added[0].szMarket, "SZ");
  std::strcpy(added[0].szCode, "000001");
  std::strcpy(added[0].szName, "平安示例");
  std::strcpy(added[1].szMarket, "SH");
  std::strcpy(added[1].szCode, "600000");
  // List 0x100001 already holds SH600000 from the fixture, so of these two stocks only SZ000001 is
  // appended and the order stays.
  EXPECT_EQ(index.ResourceData(0x100001, reinterpret_cast<WPARAM>(added), 2, nullptr, 0, nullptr), 1);
  const STOCK_CODE_ENTRY plain = Entry("600036", "招远银行");
  // This record has no market field, so the stock is kept as the bare code 600036.
  EXPECT_EQ(index.ResourceData(0x100002, reinterpret_cast<WPARAM>(&plain), 1, nullptr, 0, nullptr), 1);
  // The code lies in the command range, so the call succeeds and is recorded, although no list
  // takes the stock.
  EXPECT_EQ(index.ResourceData(0x100009, reinterpret_cast<WPARAM>(&plain), 1, nullptr, 0, nullptr), 1);

  EXPECT_EQ(index.StocksOfList(0x100001), (std::vector<std::string>{"SH600000", "SZ000001"}));
  EXPECT_EQ(index.StocksOfList(0x100002), std::vector<std::string>{"600036"});
  EXPECT_TRUE(index.StocksOfList(0x100009).empty()) << "no such list";
  ASSERT_EQ(index.Commands().size(), 3u);
  EXPECT_EQ(index.Commands()[0].entries[0], (std::pair<std::string, std::string>{"000001", "平安示例"}));
}

TEST(VandIndexTest, RecordsStockCommandsWithTheirEntries) {
  // Recorded calls outlive an index, and the count of four below holds only from an empty
  // recorder.
  vandcore::ClearRecordedCalls();
  CZylVandIndex index;
  const STOCK_CODE_ENTRY entries[] = {Entry("600000", "浦江银行"), Entry("000001", "平安示例")};
  EXPECT_EQ(index.ResourceData(0x100001, reinterpret_cast<WPARAM>(entries), 2, nullptr, 0, nullptr), 1);
  // The count of 5 is ignored when the entry pointer is null; the command is still kept, with no
  // entries.
  EXPECT_EQ(index.ResourceData(0x1FFFFF, 0, 5, nullptr, 0, nullptr), 1) << "no entries given";
  EXPECT_EQ(index.ResourceData(0x100002, reinterpret_cast<WPARAM>(entries), -3, nullptr, 0, nullptr), 1);
  EXPECT_EQ(index.ResourceData(0x200000, reinterpret_cast<WPARAM>(entries), 2, nullptr, 0, nullptr),
            vandcore::kUnscriptedResult)
      << "not a stock command";
  // The recorder also counts the refused 0x200000, whereas Commands keeps just the three codes in
  // range.
  EXPECT_EQ(vandcore::RecordedCallsOf("ZylVandIndex").size(), 4u) << "every call is recorded";

  const auto& commands = index.Commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].code, 0x100001);
  EXPECT_EQ(commands[0].entries,
            (std::vector<std::pair<std::string, std::string>>{{"600000", "浦江银行"}, {"000001", "平安示例"}}));
  EXPECT_TRUE(commands[1].entries.empty());
  EXPECT_TRUE(commands[2].entries.empty()) << "a negative count is none";
}

TEST(VandIndexTest, RegistersTheChartViewTemplate) {
  CZylVandIndex index;
  EXPECT_TRUE(index.OnInitResource());
  bool found = false;
  for (const zylfc::HostRegistration& r : zylfc::HostRegistrations())
    if (r.kind == zylfc::HostRegistration::Kind::WndTemplate && r.name == "CZylSynchChartView") {
      found = true;
      // The comma is part of the match, so a longer class name with the same beginning doesn't
      // pass.
      EXPECT_NE(r.values.find("class CZylSynchChartView,"), std::string::npos) << r.values;
    }
  EXPECT_TRUE(found);
  // The checks above are EXPECTs, which don't leave the test, so this release is reached even when
  // one fails and later tests don't see the registration.
  zylfc::ReleaseHostRegistrations();
}

}  // namespace
