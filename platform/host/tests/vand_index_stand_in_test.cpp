#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/VandIndexStandIn.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "win/gbk.h"
#include "win/menu.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylResource.h"

namespace {

constexpr int kFillStockMenu = 0x60000008;

class VandIndexStandInTest : public HostRootTest {
 protected:
  void TearDown() override {
    // host_ is a member and so outlives TearDown; it is shut down here, before the base class
    // tears down.
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  // How many items the registered index module puts into a stock submenu.
  static LONG StockMenuItems() {
    CMenu submenu;
    submenu.CreatePopupMenu();
    // The submenu's address travels as the WPARAM; the count is the call's own result, not read
    // back from the menu.
    return CZylDataChannelCtrl::GetResourceData("ZylVandIndex", kFillStockMenu, reinterpret_cast<WPARAM>(&submenu), 1,
                                                nullptr, 0, nullptr);
  }

  zylhost::ZylHost host_;
};

TEST_F(VandIndexStandInTest, RegisteredOnceWithItsBuiltInMenuAndTheChartTemplate) {
  ASSERT_TRUE(zylhost::AddVandIndexStandIn(host_, root_));
  EXPECT_FALSE(zylhost::AddVandIndexStandIn(host_, root_)) << "the name is taken";
  EXPECT_EQ(StockMenuItems(), 3);
  host_.Start();
  bool chartTemplate = false;
  // A single registration must match in kind, name and owner; |= keeps an earlier match.
  for (const zylfc::HostRegistration& r : zylfc::HostRegistrations())
    chartTemplate |= r.kind == zylfc::HostRegistration::Kind::WndTemplate && r.name == "CZylSynchChartView" &&
                     r.owner == "ZylVandIndex";
  EXPECT_TRUE(chartTemplate);
}

TEST_F(VandIndexStandInTest, TheFixturesMenuListServesWhenThereIsOne) {
  // The temporary stream closes at the end of this statement, so the file is complete before
  // registration. Its two lines give 2 items, not the built-in 3.
  std::ofstream(root_ / zylhost::kStockMenuFixture) << win::GbkToUtf8("0x100001:自选一\n0x100002:自选二\n");
  ASSERT_TRUE(zylhost::AddVandIndexStandIn(host_, root_));
  EXPECT_EQ(StockMenuItems(), 2);
}

TEST_F(VandIndexStandInTest, TheFixturesCategoriesAndStockListsServeWhenThereAreSome) {
  std::ofstream(root_ / "categories.txt")
      << win::GbkToUtf8("category 0 银行板块: SH600000\nlist 0x100001 自选一: SH600000\n");
  ASSERT_TRUE(zylhost::AddVandIndexStandIn(host_, root_));
  char key[32] = {};
  // This call fills key, which the next one takes by address to get the name, so their order
  // matters.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylVandIndex", 0x1001DC, 0, 0, key, sizeof key, nullptr), 1);
  char name[256] = {};
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylVandIndex", 0x60000001, reinterpret_cast<WPARAM>(key), 0, name,
                                                 sizeof name, nullptr),
            1);
  EXPECT_STREQ(name, "银行板块");
  EXPECT_EQ(StockMenuItems(), 1) << "the user's lists are the stock menu";
}

}  // namespace
