#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandIndex.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "zylfc/HostRegistrations.h"
#include "zyltest/TempFolder.h"

namespace {

using vandcore::CZylVandIndex;
using vandcore::STOCK_CODE_ENTRY;

std::vector<std::pair<UINT, std::string>> ItemsOf(const CMenu& menu) {
  std::vector<std::pair<UINT, std::string>> items;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    char text[128] = {};
    menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
    items.emplace_back(menu.GetMenuItemID(static_cast<int>(i)), text);
  }
  return items;
}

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
  EXPECT_EQ(index.LoadMenuText(win::GbkToUtf8(text)), 2);
  ASSERT_EQ(index.GetMenuList().size(), 2u);
  EXPECT_EQ(index.GetMenuList()[0].code, 0x100010);
  EXPECT_EQ(index.GetMenuList()[1].code, 0x100011);
  EXPECT_EQ(index.GetMenuList()[1].name, "自选二");

  EXPECT_EQ(index.LoadMenuText("nothing valid\n"), 0);
  EXPECT_EQ(index.GetMenuList().size(), 2u) << "a list without a valid line changes nothing";
}

TEST(VandIndexTest, LoadsTheMenuListFromAFile) {
  zyltest::TempFolder folder("vand_index");
  CZylVandIndex index;
  EXPECT_EQ(index.LoadMenuList(folder.Path() / "missing.txt"), 0);
  EXPECT_EQ(index.GetMenuList().size(), 3u) << "the built-in list stays";
  std::ofstream(folder.Path() / "stock_menu.txt") << win::GbkToUtf8("0x100100:板块一\n");
  EXPECT_EQ(index.LoadMenuList(folder.Path() / "stock_menu.txt"), 1);
  EXPECT_EQ(index.GetMenuList()[0].name, "板块一");
}

TEST(VandIndexTest, RecordsStockCommandsWithTheirEntries) {
  vandcore::ClearRecordedCalls();
  CZylVandIndex index;
  const STOCK_CODE_ENTRY entries[] = {Entry("600000", "浦江银行"), Entry("000001", "平安示例")};
  EXPECT_EQ(index.ResourceData(0x100001, reinterpret_cast<WPARAM>(entries), 2, nullptr, 0, nullptr), 1);
  EXPECT_EQ(index.ResourceData(0x1FFFFF, 0, 5, nullptr, 0, nullptr), 1) << "no entries given";
  EXPECT_EQ(index.ResourceData(0x100002, reinterpret_cast<WPARAM>(entries), -3, nullptr, 0, nullptr), 1);
  EXPECT_EQ(index.ResourceData(0x200000, reinterpret_cast<WPARAM>(entries), 2, nullptr, 0, nullptr),
            vandcore::kUnscriptedResult)
      << "not a stock command";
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
      EXPECT_NE(r.values.find("class CZylSynchChartView,"), std::string::npos) << r.values;
    }
  EXPECT_TRUE(found);
  zylfc::ReleaseHostRegistrations();
}

}  // namespace
