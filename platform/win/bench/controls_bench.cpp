// The tree and list views at the sizes the system's largest views reach, beside the same work on plain
// vectors in the same run:
//  - a tree of 100 groups of 199 items (20,000 items) filled through CTreeCtrl and walked depth first,
//    reading each item's text and data;
//  - a report list of 20,000 rows of 5 columns filled through CListCtrl and sorted by a callback on the rows'
//    data.
// The plain versions keep the same records (texts, images, data, parent and sibling links or sub-item
// texts) in vectors and do the same steps.  Argument 0 makes a new control (a new vector) each time;
// argument 1 empties and refills the same one, as a view showing fresh data does, so the memory is the
// allocator's to reuse.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "win/listview.h"
#include "win/treeview.h"

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 199;
constexpr int kRows = 20000;
constexpr int kColumns = 5;

std::string ItemText(int i) { return "联系人 " + std::to_string(i); }

// The parent window the controls live in.
class Host {
 public:
  Host() {
    static const bool registered = [] {
      const WNDCLASS windowClass{0, &DefWindowProcA, "ZylControlsBenchHost"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    if (registered)
      m_hwnd = CreateWindowExA(0, "ZylControlsBenchHost", "host", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, 0, nullptr);
  }
  ~Host() { DestroyWindow(m_hwnd); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  CWnd* Window() const { return CWnd::FromHandle(m_hwnd); }

 private:
  HWND m_hwnd = nullptr;
};

// --- The tree ---

struct PlainNode {
  std::string text;
  int image;
  LPARAM data;
  int parent;
  int firstChild = -1;
  int lastChild = -1;
  int next = -1;
};

class PlainTree {
 public:
  void Clear() {
    m_nodes.clear();
    m_lastRoot = -1;
  }
  int Insert(std::string text, int image, LPARAM data, int parent) {
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back({std::move(text), image, data, parent});
    int& last = parent < 0 ? m_lastRoot : m_nodes[static_cast<std::size_t>(parent)].lastChild;
    if (last >= 0) m_nodes[static_cast<std::size_t>(last)].next = index;
    if (parent >= 0 && m_nodes[static_cast<std::size_t>(parent)].firstChild < 0)
      m_nodes[static_cast<std::size_t>(parent)].firstChild = index;
    last = index;
    return index;
  }
  const PlainNode& operator[](int index) const { return m_nodes[static_cast<std::size_t>(index)]; }

 private:
  std::vector<PlainNode> m_nodes;
  int m_lastRoot = -1;
};

void BM_TreeFillAndWalk(benchmark::State& state) {
  Host host;
  const bool refill = state.range(0) != 0;
  auto tree = std::make_unique<CTreeCtrl>();
  for (auto _ : state) {
    if (refill) {
      tree->DeleteAllItems();
    } else {
      tree = std::make_unique<CTreeCtrl>();
    }
    if (!tree->m_hWnd) tree->Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, RECT{0, 0, 200, 400}, host.Window(), 1);
    CTreeCtrl& view = *tree;
    int serial = 0;
    for (int g = 0; g < kGroups; ++g) {
      const HTREEITEM group = view.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE, ItemText(serial).c_str(), 0, 0, 0, 0,
                                              -g, TVI_ROOT, TVI_LAST);
      ++serial;
      for (int i = 0; i < kPerGroup; ++i, ++serial)
        view.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE, ItemText(serial).c_str(), 1, 1, 0, 0, serial, group,
                        TVI_LAST);
    }
    std::int64_t sum = 0;
    for (HTREEITEM group = view.GetRootItem(); group; group = view.GetNextSiblingItem(group))
      for (HTREEITEM item = view.GetChildItem(group); item; item = view.GetNextSiblingItem(item))
        sum += static_cast<std::int64_t>(view.GetItemData(item)) + view.GetItemText(item).GetLength();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}

void BM_TreeFillAndWalkPlain(benchmark::State& state) {
  const bool refill = state.range(0) != 0;
  PlainTree kept;
  std::vector<int> keptRoots;
  for (auto _ : state) {
    PlainTree fresh;
    std::vector<int> freshRoots;
    PlainTree& tree = refill ? kept : fresh;
    std::vector<int>& roots = refill ? keptRoots : freshRoots;
    tree.Clear();
    roots.clear();
    int serial = 0;
    for (int g = 0; g < kGroups; ++g) {
      const int group = tree.Insert(ItemText(serial++), 0, -g, -1);
      roots.push_back(group);
      for (int i = 0; i < kPerGroup; ++i, ++serial) tree.Insert(ItemText(serial), 1, serial, group);
    }
    std::int64_t sum = 0;
    for (int group : roots)
      for (int item = tree[group].firstChild; item >= 0; item = tree[item].next)
        sum += tree[item].data + static_cast<std::int64_t>(std::string(tree[item].text).size());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}

// --- The report list ---

// The order the rows are sorted in: by a key the caller keeps for each row's data.
std::vector<int> SortKeys() {
  std::vector<int> keys(kRows);
  for (int i = 0; i < kRows; ++i) keys[static_cast<std::size_t>(i)] = (i * 7919) % 1000;
  return keys;
}

int ByKey(LPARAM a, LPARAM b, LPARAM keys) {
  const auto* key = reinterpret_cast<const int*>(keys);
  return key[a] - key[b];
}

std::string CellText(int row, int column) { return "格" + std::to_string(row) + "-" + std::to_string(column); }

void BM_ListFillAndSort(benchmark::State& state) {
  Host host;
  const std::vector<int> keys = SortKeys();
  const bool refill = state.range(0) != 0;
  auto made = std::make_unique<CListCtrl>();
  for (auto _ : state) {
    if (refill) {
      made->DeleteAllItems();
    } else {
      made = std::make_unique<CListCtrl>();
    }
    CListCtrl& list = *made;
    if (!list.m_hWnd) {
      list.Create(WS_VISIBLE | LVS_REPORT, RECT{0, 0, 400, 400}, host.Window(), 2);
      for (int column = 0; column < kColumns; ++column) list.InsertColumn(column, "列", LVCFMT_LEFT, 60);
    }
    for (int row = 0; row < kRows; ++row) {
      list.InsertItem(LVIF_TEXT | LVIF_PARAM, row, CellText(row, 0).c_str(), 0, 0, 0, row);
      for (int column = 1; column < kColumns; ++column) list.SetItemText(row, column, CellText(row, column).c_str());
    }
    list.SortItems(&ByKey, reinterpret_cast<DWORD_PTR>(keys.data()));
    benchmark::DoNotOptimize(list.GetItemData(0));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

struct PlainRow {
  std::array<std::string, kColumns> texts;
  LPARAM data;
};

void BM_ListFillAndSortPlain(benchmark::State& state) {
  const std::vector<int> keys = SortKeys();
  const bool refill = state.range(0) != 0;
  std::vector<PlainRow> kept;
  for (auto _ : state) {
    std::vector<PlainRow> fresh;
    std::vector<PlainRow>& rows = refill ? kept : fresh;
    rows.clear();
    for (int row = 0; row < kRows; ++row) {
      rows.push_back({{CellText(row, 0)}, row});
      for (int column = 1; column < kColumns; ++column)
        rows.back().texts[static_cast<std::size_t>(column)] = CellText(row, column);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const PlainRow& a, const PlainRow& b) {
      return ByKey(a.data, b.data, reinterpret_cast<LPARAM>(keys.data())) < 0;
    });
    benchmark::DoNotOptimize(rows.front().data);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_TreeFillAndWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFillAndWalkPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFillAndSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFillAndSortPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
