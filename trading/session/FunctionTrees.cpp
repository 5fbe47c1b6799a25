/*
 * Decides which functions a session's two trees show and puts them into the controls.
 * PlanFunctionTrees works without any control: it walks the catalogue, drops what the host or the
 * login does not provide, and yields one flat list in which children name their parent by index.
 * FillFunctionTrees then inserts that list in order, which works because a parent is always
 * planned before its children. The code stored as each item's data is what FindFunctionItem later
 * searches for, and FunctionGroupOf leads from such a code back to its group.
 */
#include "session/FunctionTrees.h"

#include <cstdio>

namespace kestro {
namespace {

constexpr int kNotLoggedInItems = 3;
// Indexed by item code minus 1, so the entries must stay in code order.
constexpr int kNotLoggedInImages[kNotLoggedInItems] = {18, 16, 17};
// Only codes from 12 to 25 are looked up for a group of sub-functions in the stock tree; other
// items stay without children.
constexpr int kFirstGroupItem = 12;
constexpr int kLastGroupItem = 25;

// Codes without a case of their own, such as 15 and 22 to 25, share image 5.
int ImageOf(int code) {
  switch (code) {
    case 4: return 0;
    case 5: return 1;
    case 6: return 2;
    case 7: return 24;
    case 8: return 25;
    case 9: return 13;
    case 10: return 12;
    case 11: return 14;
    case 12: return 21;
    case 13: return 6;
    case 14: return 8;
    case 16: return 35;
    case 17: return 15;
    case 18: return 20;
    case 19: return 9;
    case 20: return 30;
    case 21: return 23;
    default: return 5;
  }
}

// Builds one plan and is then spent, because Plan moves the result out. It keeps references to the
// catalogue and the login, so both must outlive it.
class Planner {
 public:
  Planner(const FunCatalogue& catalogue, const TreeLogin& login) : m_catalogue(catalogue), m_login(login) {}

  FunctionTreePlan Plan() {
    // Settled before the items are planned, because PlanLoggedIn reads it to decide whether to
    // fill the fund tree.
    m_plan.fundTab = Supports(kSupportJJ) && Offers(kFunctionFunds);
    if (m_login.loggedIn)
      PlanLoggedIn();
    else
      PlanLoggedOut();
    return std::move(m_plan);
  }

 private:
  // An empty offers function counts as nothing offered; calling it would throw.
  bool Offers(int function) const { return m_login.offers && m_login.offers(function); }
  // The default is the reverse of Offers: without a switch table everything counts as supported.
  bool Supports(Support which) const { return !m_login.support || m_login.support[which] != 0; }
  bool MarginOffered() const { return Supports(kSupportRZRQ) && Offers(kFunctionMargin); }
  bool MarketOrders() const { return m_login.marketOrder != 0 && Offers(kFunctionMarketOrder); }

  // Returns the new item's index, which the caller passes as parent for its children. An index
  // stays valid when the vector grows, where a pointer would not.
  int Add(int tree, int parent, std::string text, int data, int image) {
    m_plan.items.push_back({tree, parent, std::move(text), data, image});
    return static_cast<int>(m_plan.items.size()) - 1;
  }

  std::string ItemName(int code) const {
    if (code == kItemRelogin && m_login.controlOrderHandlers >= 2) return kLockScreenName;
    return m_catalogue.ItemName(code);
  }

  void PlanLoggedOut() {
    // With an order handler present the third item is dropped, leaving codes 1 and 2 with images
    // 18 and 16.
    const int count = m_login.orderHandlerCount > 0 ? kNotLoggedInItems - 1 : kNotLoggedInItems;
    for (int code = 1; code <= count; ++code)
      Add(kStockTree, -1, std::to_string(code) + "." + ItemName(code), code, kNotLoggedInImages[code - 1]);
  }

  bool LeftOut(int code) const {
    switch (code) {
      // Funds never appear in the stock tree; PlanFunds puts them in the second one.
      case kItemFunds: return true;
      case kItemMargin: return !MarginOffered();
      case 13: return !Supports(kSupportYZZZ);
      case 14: return !Supports(kSupportOther);
      case 15: return !Supports(kSupportDZHPL);
      case 16: return !Supports(kSupportCLJY);
      case 22: return !Supports(kSupportDZPPL);
      case 23: return !Supports(kSupportZHT);
      case 24: return !Supports(kSupportZDYZHT);
      case 25: return !Supports(kSupportETF);
      case 7:
      case 8: return !MarketOrders();
      default: return false;
    }
  }

  // How many of a group's sub-functions this login shows (0: the group has none
  // shown).
  int ShownSubFunctions(int main, const CatalogueGroup& group) const {
    switch (main) {
      // Both bank functions are needed for the full list; with only one of them, just the first
      // four entries are shown.
      case 13: return Offers(kFunctionBankBoth1) && Offers(kFunctionBankBoth2) ? group.Count() : 4;
      case 16: return m_login.strategyTask ? group.Count() : group.Count() - 1;
      case 19: return Offers(kFunctionClientInfo) ? group.Count() : group.Count() - 1;
      default: return group.Count();
    }
  }

  void AddSubFunctions(int tree, int parent, const CatalogueGroup& group, int count) {
    // The zero-based index goes into the item data, so a sub-function's data depends on its
    // position in the group. Reordering the names changes the codes.
    for (int index = 0; index < count; ++index)
      Add(tree, parent, group.names[index], group.main * kSubDataFactor + index, kSubFunctionImage);
  }

  void PlanLoggedIn() {
    int number = 0;
    bool fundsMet = false;
    for (int code : m_catalogue.Order()) {
      // Must come before the LeftOut test, which skips the funds item every time and would leave
      // the flag false.
      fundsMet |= code == kItemFunds;
      if (LeftOut(code)) continue;
      // The number advances only for items shown, so the numbering has no gaps: if the second of
      // three items is left out, the third is labelled "2.".
      const int item = Add(kStockTree, -1, std::to_string(++number) + "." + ItemName(code), code, ImageOf(code));
      if (code < kFirstGroupItem || code > kLastGroupItem) continue;
      if (const CatalogueGroup* group = m_catalogue.Group(code))
        AddSubFunctions(kStockTree, item, *group, ShownSubFunctions(code, *group));
    }
    // The fund tree is filled only if the catalogue's order contains the funds item as well; the
    // login's offer alone is not enough.
    if (fundsMet && m_plan.fundTab) PlanFunds();
  }

  void PlanFunds() {
    const CatalogueGroup* funds = m_catalogue.Group(kItemFunds);
    const CatalogueGroup* reservations = m_catalogue.Group(kFundReservationGroup);
    const bool reserve = Offers(kFunctionFundReservation);
    for (int index = 0; index < funds->Count(); ++index) {
      const int code = funds->CodeAt(index);
      // Without the reservation function the whole branch goes, parent and children; the other
      // fund items stay.
      if (code == kFundReservationGroup && !reserve) continue;
      const int item = Add(kFundTree, -1, funds->names[index], code, kSubFunctionImage);
      if (code == kFundReservationGroup) AddSubFunctions(kFundTree, item, *reservations, reservations->Count());
    }
  }

  const FunCatalogue& m_catalogue;
  const TreeLogin& m_login;
  FunctionTreePlan m_plan;
};

bool Matches(const CTreeCtrl& tree, HTREEITEM item, int code) {
  // Item data is pointer-sized, so it is cast back to the int it was stored from before comparing.
  return static_cast<int>(tree.GetItemData(item)) == code;
}

}  // namespace

FunctionTreePlan PlanFunctionTrees(const FunCatalogue& catalogue, const TreeLogin& login) {
  return Planner(catalogue, login).Plan();
}

void FillFunctionTrees(const FunctionTreePlan& plan, CTreeCtrl& stockTree, CTreeCtrl& fundTree) {
  stockTree.DeleteAllItems();
  fundTree.DeleteAllItems();
  // Runs parallel to plan.items: handles[i] belongs to item i, so every item has to add its
  // handle, whichever tree it went to.
  std::vector<HTREEITEM> handles;
  handles.reserve(plan.items.size());
  for (const TreeItemPlan& item : plan.items) {
    CTreeCtrl& tree = item.tree == kStockTree ? stockTree : fundTree;
    // The parent's index is lower than the item's own, so its handle is already there.
    const HTREEITEM parent = item.parent < 0 ? TVI_ROOT : handles[item.parent];
    const HTREEITEM handle = tree.InsertItem(item.text.c_str(), item.image, item.image, parent);
    tree.SetItemData(handle, static_cast<DWORD_PTR>(item.data));
    handles.push_back(handle);
  }
}

// For example 12 gives 12, 1203 gives 12 and 130002 gives 13. The upper bound is strict, so 10000
// itself is divided by 100 and gives 100.
int FunctionGroupOf(int code) {
  if (code > 10000) return code / 10000;
  if (code <= 100) return code;
  return code / 100;
}

// start itself is not tested, only what lies below it. An item is compared before its children and
// its children before its next sibling, so if a code occurs twice, the one higher up in the
// displayed order is found.
HTREEITEM FindFunctionItem(const CTreeCtrl& tree, HTREEITEM start, int code) {
  HTREEITEM item = start ? tree.GetChildItem(start) : tree.GetRootItem();
  for (; item; item = tree.GetNextSiblingItem(item)) {
    if (Matches(tree, item, code)) return item;
    if (tree.ItemHasChildren(item))
      if (HTREEITEM found = FindFunctionItem(tree, item, code)) return found;
  }
  return nullptr;
}

}  // namespace kestro
