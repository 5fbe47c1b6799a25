// The function catalogue, the session trees planned and filled from it, and the
// dispatch of tree items.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "session/FunctionTrees.h"
#include "views/FunCatalogue.h"
#include "views/FunTreeDispatch.h"

namespace {

using namespace kestro;

// A login offering every function number except those named.
struct Login {
  // Read by the offers callback each time the planner asks, not copied into it.
  std::set<int> missing;
  // All switches are on. Should kSupportCount grow past ten, the entries added would start at 0,
  // that is, switched off.
  int support[kSupportCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  TreeLogin login;

  explicit Login(std::set<int> without = {}, bool loggedIn = true) : missing(std::move(without)) {
    login.loggedIn = loggedIn;
    // login points into this object, and offers keeps its address. A copied Login would go on
    // using the original's array and set, so build each one in place.
    login.support = support;
    login.offers = [this](int function) { return missing.count(function) == 0; };
  }
};

// Gives the children of the item whose data is parentData, in plan order; 0 asks for the top
// level.
std::vector<std::string> Texts(const FunctionTreePlan& plan, int tree, int parentData) {
  std::vector<std::string> texts;
  for (const TreeItemPlan& item : plan.items) {
    // parent is an index into plan.items, negative at the top level, and has to be turned into
    // that item's data before it is compared.
    const int parent = item.parent < 0 ? 0 : plan.items[item.parent].data;
    if (item.tree == tree && parent == parentData) texts.push_back(item.text);
  }
  return texts;
}

std::vector<int> TopData(const FunctionTreePlan& plan, int tree) {
  std::vector<int> data;
  for (const TreeItemPlan& item : plan.items)
    if (item.tree == tree && item.parent < 0) data.push_back(item.data);
  return data;
}

TEST(FunCatalogueTest, HeldNamesOrderAndGroups) {
  FunCatalogue catalogue;
  EXPECT_EQ(catalogue.ItemName(20), "Tyrn");
  EXPECT_EQ(catalogue.ItemName(26), "对买对卖");
  EXPECT_EQ(catalogue.ItemName(27), "");
  // 20 has a name but no place in the order until the news item is offered. 26 sits between 6 and
  // 7, so the order isn't numerical.
  EXPECT_EQ(catalogue.Order(),
            (std::vector<int>{4, 5, 6, 26, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25}));
  catalogue.OfferNewsItem();
  // The second call must not add 20 again; the count below checks it.
  catalogue.OfferNewsItem();
  EXPECT_EQ(catalogue.Order().back(), 20);
  EXPECT_EQ(std::count(catalogue.Order().begin(), catalogue.Order().end(), 20), 1);

  // Every name fits its field; the wide groups keep names a 20-byte field would
  // cut.
  for (int main : {12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, kFundReservationGroup}) {
    const CatalogueGroup* group = catalogue.Group(main);
    ASSERT_NE(group, nullptr) << main;
    // Strictly less, to leave a byte for the terminating zero.
    for (const std::string& name : group->names) EXPECT_LT(name.size(), static_cast<size_t>(group->nameSize));
  }
  EXPECT_EQ(catalogue.Group(24)->names[2], "3.自定义组合通可撤单查询");
  EXPECT_EQ(catalogue.Group(17)->Count(), 13);
  EXPECT_EQ(catalogue.Group(kFundReservationGroup)->CodeAt(1), 171101);

  // A 20-byte field holds 19 bytes of text. At two bytes a character that is nine whole
  // characters, 18 bytes; a 19th byte would split the tenth.
  catalogue.SetItemName(1, "一二三四五六七八九十壹");  // 22 bytes: cut at a character boundary
  EXPECT_EQ(catalogue.ItemName(1), "一二三四五六七八九");
}

TEST(FunctionTreesTest, LoggedOutOffersTheFirstItems) {
  const FunCatalogue catalogue;
  Login out({}, false);
  EXPECT_EQ(Texts(PlanFunctionTrees(catalogue, out.login), kStockTree, 0),
            (std::vector<std::string>{"1.重新登录", "2.退出", "3.断开连接"}));
  out.login.orderHandlerCount = 1;
  // With an order handler present and this value at 2, locking the screen takes the place of
  // logging in again and disconnecting.
  out.login.controlOrderHandlers = 2;
  EXPECT_EQ(Texts(PlanFunctionTrees(catalogue, out.login), kStockTree, 0),
            (std::vector<std::string>{"1.锁屏", "2.退出"}));
}

TEST(FunctionTreesTest, EverythingOffered) {
  const FunCatalogue catalogue;
  Login all;
  // Needed for the seventh item under 16; without it that group has six.
  all.login.strategyTask = true;
  const FunctionTreePlan plan = PlanFunctionTrees(catalogue, all.login);
  EXPECT_TRUE(plan.fundTab);
  EXPECT_EQ(TopData(plan, kStockTree),
            (std::vector<int>{4, 5, 6, 26, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 22, 23, 24, 25}));
  const std::vector<std::string> top = Texts(plan, kStockTree, 0);
  // Code 18 is the 15th item, at index 14. 17 has its own tree and is left out here, so the
  // numbers run on without a gap.
  EXPECT_EQ(top[14], "15.融资融券") << "funds take no number";
  EXPECT_EQ(Texts(plan, kStockTree, 13).size(), 6u);
  EXPECT_EQ(Texts(plan, kStockTree, 16).size(), 7u);
  EXPECT_EQ(Texts(plan, kStockTree, 19).size(), 3u);
  EXPECT_EQ(TopData(plan, kFundTree).size(), 13u);
  EXPECT_EQ(Texts(plan, kFundTree, kFundReservationGroup),
            (std::vector<std::string>{"1.预约认购", "2.预约申购", "3.预约赎回"}));
  for (const TreeItemPlan& item : plan.items)
    if (item.parent >= 0) {
      EXPECT_EQ(item.image, kSubFunctionImage);
      const int parentData = plan.items[item.parent].data;
      // A child's code is its parent's times the factor plus its own number, which is how the
      // dispatch finds the group again: 1302 belongs to 13, and 171102 to 1711.
      EXPECT_EQ(item.data / kSubDataFactor, parentData) << item.text;
    }
}

TEST(FunctionTreesTest, WhatTheLoginLeavesOut) {
  const FunCatalogue catalogue;
  struct Case {
    const char* name;
    std::set<int> missing;
    // kSupportCount stands for no switch turned off. It is one past the last entry, so it must not
    // be used as an index.
    Support off;
    std::vector<int> absent;  // top-level codes of the stock tree
    bool fundTab;
  };
  const Case cases[] = {
      {"no funds", {kFunctionFunds}, kSupportCount, {17}, false},
      {"no margin function", {kFunctionMargin}, kSupportCount, {18}, true},
      {"no margin switch", {}, kSupportRZRQ, {18}, true},
      {"no market orders", {kFunctionMarketOrder}, kSupportCount, {7, 8}, true},
      {"no bank transfer", {}, kSupportYZZZ, {13}, true},
      {"no ETF", {}, kSupportETF, {25}, true},
      {"no fund switch", {}, kSupportJJ, {17}, false},
  };
  for (const Case& c : cases) {
    Login login(c.missing);
    if (c.off != kSupportCount) login.support[c.off] = 0;
    const FunctionTreePlan plan = PlanFunctionTrees(catalogue, login.login);
    const std::vector<int> top = TopData(plan, kStockTree);
    for (int code : c.absent) EXPECT_EQ(std::count(top.begin(), top.end(), code), 0) << c.name << " " << code;
    EXPECT_EQ(plan.fundTab, c.fundTab) << c.name;
    EXPECT_EQ(TopData(plan, kFundTree).empty(), !c.fundTab) << c.name;
    // The planner gets a pointer to the host's switches and must not write to them: a login
    // without the margin function loses item 18, yet the switch still reads 1.
    EXPECT_EQ(login.support[kSupportRZRQ], c.off == kSupportRZRQ ? 0 : 1) << c.name << ": host switch untouched";
  }
}

TEST(FunctionTreesTest, ShortenedGroupsAndTheCatalogueKept) {
  const FunCatalogue catalogue;
  // Each missing function shortens another place: bank transfer drops from six items to four,
  // group 19 from three to two, and the fund reservation group disappears.
  Login partial({kFunctionBankBoth2, kFunctionClientInfo, kFunctionFundReservation});
  const FunctionTreePlan plan = PlanFunctionTrees(catalogue, partial.login);
  EXPECT_EQ(Texts(plan, kStockTree, 13).size(), 4u);
  EXPECT_EQ(Texts(plan, kStockTree, 16).size(), 6u) << "no strategy task module";
  EXPECT_EQ(Texts(plan, kStockTree, 19).size(), 2u);
  const std::vector<int> funds = TopData(plan, kFundTree);
  EXPECT_EQ(std::count(funds.begin(), funds.end(), kFundReservationGroup), 0);
  EXPECT_EQ(funds.back(), 1712);
  // The plan leaves items out, but the shared catalogue must still hold all 13 for the next login.
  EXPECT_EQ(catalogue.Group(17)->Count(), 13);
  EXPECT_EQ(DispatchTreeItem(1712).wndType, 66) << "net values still open";
}

TEST(FunctionTreesTest, GroupOfACode) {
  // Pairs of digits are dropped from the end until the main group is left: 171101, 1711, 17. 100
  // is kept whole and doesn't become 1.
  EXPECT_EQ(FunctionGroupOf(171101), 17);
  EXPECT_EQ(FunctionGroupOf(1711), 17);
  EXPECT_EQ(FunctionGroupOf(100), 100);
  EXPECT_EQ(FunctionGroupOf(5), 5);
}

TEST(FunTreeDispatchTest, ItemDataToAction) {
  using K = TreeActionKind;
  // offered is the function number the login must have before the window may be shown, or 0 if
  // there is none.
  struct Case {
    int data;
    K kind;
    int wndType;
    int offered;
  };
  // Several groups are tried at their last item and one past it, such as 1204 and 1205. 1713 is
  // refused whatever the login offers, and 171103 just reports its item data.
  const Case cases[] = {
      {0, K::kNothing, 0, 0},       {1, K::kDisconnectOrRelogin, 0, 0},
      {2, K::kClose, 0, 0},         {3, K::kDisconnect, 0, 0},
      {4, K::kShow, 20, 0},         {8, K::kShow, 20, 0},
      {6, K::kShow, 6, 0},          {9, K::kShow, 7, 0},
      {10, K::kShow, 5, 0},         {17, K::kShow, 61, 0},
      {20, K::kShow, 42, 0},        {21, K::kNothing, 0, 0},
      {26, K::kShow, 60, 0},        {27, K::kNothing, 0, 0},
      {1204, K::kShow, 8, 0},       {1205, K::kNothing, 0, 0},
      {1300, K::kShow, 40, 1040},   {1302, K::kShow, 41, 1040},
      {1305, K::kShow, 28, 1040},   {1404, K::kShow, 20, 0},
      {1400, K::kShow, 22, 0},      {1605, K::kShow, 79, 0},
      {1606, K::kShow, 55, 0},      {1700, K::kShow, 67, 1079},
      {1707, K::kShow, 5, 1079},    {1711, K::kShow, 62, 1079},
      {1713, K::kNotOffered, 0, 0}, {1805, K::kShow, 81, 1050},
      {1806, K::kShow, 84, 1050},   {1811, K::kShow, 85, 1050},
      {1900, K::kShow, 4, 1003},    {1901, K::kShow, 82, 0},
      {1902, K::kShow, 10, 1005},   {2210, K::kShow, 27, 0},
      {2300, K::kShow, 70, 0},      {2401, K::kShow, 70, 0},
      {2507, K::kShow, 75, 0},      {2000, K::kNothing, 0, 0},
      {171101, K::kShow, 64, 1080}, {171103, K::kShowItemData, 0, 0},
      {171104, K::kNothing, 0, 0},  {180000, K::kNothing, 0, 0},
      {-5, K::kNothing, 0, 0},
  };
  for (const Case& c : cases) {
    // The dispatch gets nothing but the item data and returns a description; asking the login and
    // showing the window are left to the caller.
    const TreeAction action = DispatchTreeItem(c.data);
    EXPECT_EQ(action.kind, c.kind) << c.data;
    EXPECT_EQ(action.wndType, c.wndType) << c.data;
    EXPECT_EQ(action.offered, c.offered) << c.data;
  }
  EXPECT_EQ(DispatchTreeItem(10).toolbarState, 2);
  // This flag is what makes the view send the command to its pre-set order host.
  EXPECT_TRUE(DispatchTreeItem(1606).postPreOrders);
}

}  // namespace
