// Filling a session's stock and fund trees with every function offered, beside inserting the same items into
// bare tree controls, in one run.  The rebuild plans the items from the catalogue (what the login offers, the
// Support switches, the running numbers) and then inserts them; the baseline inserts the finished items.  The
// rebuild should stay within 1.5 times the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "session/FunctionTrees.h"
#include "settings/KestroSettings.h"
#include "views/FunCatalogue.h"
#include "win/treeview.h"
#include "win/wnd.h"

namespace {

using namespace kestro;

class Trees {
 public:
  Trees() {
    m_parent.CreateEx(0, nullptr, "trees", WS_POPUP, RECT{0, 0, 200, 400}, nullptr, 0);
    for (int i = 0; i < 2; ++i)
      m_trees[i].Create(WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES, RECT{0, 0, 200, 400}, &m_parent, 100 + i);
  }
  ~Trees() { m_parent.DestroyWindow(); }
  CTreeCtrl& operator[](int i) { return m_trees[i]; }

 private:
  CWnd m_parent;
  CTreeCtrl m_trees[2];
};

TreeLogin EveryFunction(const int* support) {
  TreeLogin login;
  login.loggedIn = true;
  login.support = support;
  login.strategyTask = true;
  login.offers = [](int) { return true; };
  return login;
}

void BM_RebuildFunctionTrees(benchmark::State& state) {
  const FunCatalogue catalogue;
  const int support[kSupportCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const TreeLogin login = EveryFunction(support);
  Trees trees;
  for (auto _ : state) FillFunctionTrees(PlanFunctionTrees(catalogue, login), trees[0], trees[1]);
}
BENCHMARK(BM_RebuildFunctionTrees);

void BM_BareTreeControls(benchmark::State& state) {
  const FunCatalogue catalogue;
  const int support[kSupportCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const FunctionTreePlan plan = PlanFunctionTrees(catalogue, EveryFunction(support));
  Trees trees;
  std::vector<HTREEITEM> handles(plan.items.size());
  for (auto _ : state) {
    trees[0].DeleteAllItems();
    trees[1].DeleteAllItems();
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      const TreeItemPlan& item = plan.items[i];
      handles[i] = trees[item.tree].InsertItem(item.text.c_str(), item.image, item.image,
                                               item.parent < 0 ? TVI_ROOT : handles[item.parent]);
      trees[item.tree].SetItemData(handles[i], static_cast<DWORD_PTR>(item.data));
    }
  }
}
BENCHMARK(BM_BareTreeControls);

}  // namespace
