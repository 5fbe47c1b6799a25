/*
 * Turns a tree item's number into a TreeAction without touching a window or session; the caller
 * carries it out. DispatchTreeItem answers main items directly, and splits other data into group
 * and index. The catalogue confirms that the index exists before SubFunction passes it to a helper
 * for that group. Those helpers test only lower bounds or ranges, so they depend on that check.
 */
#include "views/FunTreeDispatch.h"

#include "views/FunCatalogue.h"

namespace kestro {
namespace {

constexpr TreeAction Show(int wndType, int offered = 0) { return {TreeActionKind::kShow, wndType, offered}; }
constexpr TreeAction Nothing() { return {}; }
// One past the last fund entry: group 17 has 13 names, indexes 0 to 12.
constexpr int kFundsNotOfferedData = 1713;

TreeAction MainItem(int code) {
  switch (code) {
    case kItemRelogin: return {TreeActionKind::kDisconnectOrRelogin};
    case kItemExit: return {TreeActionKind::kClose};
    case kItemDisconnect: return {TreeActionKind::kDisconnect};
    case 4:
    case 5:
    case 7:
    case 8: return Show(20);
    case 6:
    case 11: return Show(6);
    case 9: return Show(7);
    case 10: {
      // Sets the toolbar ahead of the window, with the same state ToolbarStateOf later gives type
      // 5.
      TreeAction action = Show(5);
      action.toolbarState = 2;
      return action;
    }
    case 12: return Show(52);
    case 13: return Show(51);
    case 14: return Show(53);
    case 15: return Show(54);
    case 16: return Show(55);
    case 17: return Show(61);
    case 18: return Show(63);
    case 19: return Show(50);
    case 20: return Show(42);
    case 22: return Show(56);
    case 23: return Show(57);
    case 24: return Show(58);
    case 25: return Show(59);
    case 26: return Show(60);
    default: return Nothing();  // 21 among them
  }
}

TreeAction BankTransfer(int code) {
  constexpr int kOffered = 1040;
  // Must precede the range test's fallthrough: 1300, 1301 and 1303 end at window 40, 1304 and 1305
  // at 28.
  if (code == 1302) return Show(41, kOffered);
  if (code >= 1304) return Show(28, kOffered);
  return Show(40, kOffered);
}

TreeAction Strategy(int index) {
  if (index <= 1) return Show(25);
  if (index <= 3) return Show(24);
  if (index <= 5) return Show(79);
  // Index 6 opens the same window type as main item 16, but also asks for the host view's command.
  TreeAction preOrders = Show(55);
  preOrders.postPreOrders = true;
  return preOrders;
}

TreeAction Fund(int code) {
  constexpr int kOffered = 1079;
  switch (code) {
    case 1700: return Show(67, kOffered);
    case 1706:
    case 1708: return Show(6, kOffered);
    case 1707: return Show(5, kOffered);
    case 1709:
    case 1710: return Show(8, kOffered);
    case 1711: return Show(62, kOffered);
    case 1712: return Show(66, kOffered);
    default: return Show(64, kOffered);  // 1701-1705
  }
}

TreeAction Margin(int code) {
  constexpr int kOffered = 1050;
  // The bounds must stay ascending, as each test relies on the earlier ones: 1807 passes the first
  // two and gives 84, 1811 passes them all and gives 85.
  if (code <= 1804) return Show(80, kOffered);
  if (code == 1805) return Show(81, kOffered);
  if (code <= 1807) return Show(84, kOffered);
  if (code <= 1810) return Show(83, kOffered);
  return Show(85, kOffered);
}

TreeAction Assist(int index) {
  if (index == 0) return Show(4, 1003);
  if (index == 1) return Show(82);
  return Show(10, 1005);
}

TreeAction Basket(int index) {
  if (index <= 1) return Show(73);
  if (index <= 4) return Show(71);
  if (index <= 6) return Show(74);
  return Show(75);
}

TreeAction SubFunction(const CatalogueGroup& group, int index) {
  const int code = group.CodeAt(index);
  switch (group.main) {
    case 12: return Show(8);
    case 13: return BankTransfer(code);
    case 14: return Show(index == 4 ? 20 : 22);
    case 15: return Show(15);
    case 16: return Strategy(index);
    case 17: return Fund(code);
    case 18: return Margin(code);
    case 19: return Assist(index);
    case 22: return Show(27);
    case 23: return Show(index == 0 ? 70 : 71);
    // This group has one more entry at its head than group 23, so window 70 moves from index 0 to
    // index 1.
    case 24: return Show(index == 0 ? 72 : index == 1 ? 70 : 71);
    case 25: return Basket(index);
    default: return Nothing();
  }
}

TreeAction FundReservation(int index) {
  constexpr int kReservationCount = 3;
  if (index < kReservationCount) return Show(64, 1080);
  // Index 3 lies past the group's three names, so it is handled here without the catalogue's count
  // check.
  if (index == kReservationCount) return {TreeActionKind::kShowItemData};
  return Nothing();
}

const FunCatalogue& DefaultCatalogue() {
  // Only the groups are read from it, and these are the same with or without the news item.
  static const FunCatalogue catalogue;
  return catalogue;
}

}  // namespace

TreeAction DispatchTreeItem(int data) {
  if (data >= 1 && data <= kCatalogueItemCount) return MainItem(data);
  // For example, 1304 splits into group 13 and index 4, and BankTransfer then gives window 28 with
  // function 1040 to check.
  const int index = data % kSubDataFactor;
  const int main = data / kSubDataFactor;
  // Must come before the range test: 171102 is above 10000 but is reservation index 2.
  if (main == kFundReservationGroup) return FundReservation(index);
  if (data <= kSubDataFactor || data > 10000) return Nothing();
  // The fund entry after the last one is answered as not offered, without
  // asking the login.
  if (data == kFundsNotOfferedData) return {TreeActionKind::kNotOffered};
  const CatalogueGroup* group = DefaultCatalogue().Group(main);
  if (!group || index >= group->Count()) return Nothing();
  return SubFunction(*group, index);
}

}  // namespace kestro
