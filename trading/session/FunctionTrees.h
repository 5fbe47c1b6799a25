// The items of a session's first two trees (stock functions, open-end funds),
// planned from the function catalogue and what the login offers, then filled
// into the tree controls.
//
// What a login does not offer (1050, 1012, 1070) is left out of its own
// session's trees only: the host's Support switches are read, never changed,
// and the catalogue is never shortened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/KestroSettings.h"
#include "views/FunCatalogue.h"
#include "win/treeview.h"

namespace kestro {

inline constexpr int kStockTree = 0;
inline constexpr int kFundTree = 1;
inline constexpr int kSubFunctionImage = 19;
inline constexpr char kLockScreenName[] = "锁屏";

// Function numbers of the login answer the trees depend on.
inline constexpr int kFunctionMargin = 1050;
inline constexpr int kFunctionMarketOrder = 1012;
inline constexpr int kFunctionFunds = 1070;
inline constexpr int kFunctionBankBoth1 = 1007;
inline constexpr int kFunctionBankBoth2 = 1008;
inline constexpr int kFunctionClientInfo = 1005;
inline constexpr int kFunctionFundReservation = 1080;

struct TreeLogin {
  bool loggedIn = false;
  int orderHandlerCount = 0;        // the settings' m_nOrderHandlerCount
  int controlOrderHandlers = 0;     // the control's count of order handlers (code 23)
  std::function<bool(int)> offers;  // the login answer lists the function number
  const int* support = nullptr;     // the host's Support switches (kSupportCount of them)
  int marketOrder = 1;              // the settings' m_bMarketOrder
  bool strategyTask = false;        // the strategy task module is registered
};

struct TreeItemPlan {
  int tree = kStockTree;
  int parent = -1;  // index of the parent item in the plan, -1 at the top level
  std::string text;
  int data = 0;
  int image = 0;
};

struct FunctionTreePlan {
  std::vector<TreeItemPlan> items;
  bool fundTab = false;  // the login offers funds: the second tab stays
};

FunctionTreePlan PlanFunctionTrees(const FunCatalogue& catalogue, const TreeLogin& login);

// Empties both trees and inserts the plan's items.
void FillFunctionTrees(const FunctionTreePlan& plan, CTreeCtrl& stockTree, CTreeCtrl& fundTree);

// The catalogue group of a function code: code / 10000 above 10000, the code
// itself up to 100, else code / 100.
int FunctionGroupOf(int code);

// Below start (the top level when null), the first item whose data is code,
// searched depth first; null when none.
HTREEITEM FindFunctionItem(const CTreeCtrl& tree, HTREEITEM start, int code);

}  // namespace kestro
