// The contact tree at the size of the largest user lists: 100 groups of 199 contacts (20,000 items), filled
// through the tree control, and every group's contacts put in order with the contact ordering the way the
// view does it (message 0x3458: the control's sort by callback), beside std::stable_sort of the same row
// indexes with the same comparison in the same run.  Both sorts start from the same shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/shared_fixture.h"
#include "session/DisplayLock.h"
#include "tests/session_test_support.h"
#include "views/BaseTreeView.h"

namespace {

using murmelo::bench::SharedFixture;

constexpr int kGroups = 100;
constexpr int kPerGroup = 199;

// The contacts' row indexes, group by group, in a fixed shuffled order.
using Groups = std::vector<std::vector<LPARAM>>;

// A session whose contacts have every presence and nicknames in mixed case.
class ContactFixture {
 public:
  ContactFixture() {
    std::vector<FRIEND_INFO> rows;
    std::mt19937 random(20250101);
    for (int group = 0; group < kGroups; ++group) {
      std::vector<LPARAM> members;
      for (int i = 0; i < kPerGroup; ++i) {
        const int number = static_cast<int>(rows.size());
        FRIEND_INFO row = ContactRow(("u" + std::to_string(number)).c_str(), group + 1, "10.0.0.1:1");
        row.nStatus = static_cast<int>(random() % 4);
        row.strNickname.Format("%s%05u", random() % 2 ? "Contact" : "contact", static_cast<unsigned>(random() % 100000));
        rows.push_back(row);
        members.push_back(number);
      }
      std::ranges::shuffle(members, random);
      groups_.push_back(std::move(members));
    }
    session_.AppendContacts(rows);
    tree_.CreateEx(0, nullptr, "contacts", WS_POPUP, CRect(0, 0, 300, 600), nullptr, 0);
  }

  CBaseTreeView& Tree() { return tree_; }
  const Groups& Shuffled() const { return groups_; }

  // The tree filled with every group and its contacts in the shuffled order; the group items.
  std::vector<HTREEITEM> Fill() {
    tree_.DeleteAllItems();
    std::vector<HTREEITEM> groupItems;
    for (int group = 0; group < kGroups; ++group) {
      HTREEITEM groupItem = tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, "group", 0, 0, 0, 0, -(group + 1), TVI_ROOT, TVI_LAST);
      for (LPARAM row : groups_[static_cast<std::size_t>(group)])
        tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, "contact", 2, 2, 0, 0, row, groupItem,
                         TVI_LAST);
      groupItems.push_back(groupItem);
    }
    return groupItems;
  }

 private:
  TestSession session_;
  CBaseTreeView tree_;
  Groups groups_;
};

void BM_TreeFill(benchmark::State& state) {
  ContactFixture& fixture = SharedFixture<ContactFixture>();
  for (auto _ : state) benchmark::DoNotOptimize(fixture.Fill());
  state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);

void BM_TreeSortGroups(benchmark::State& state) {
  ContactFixture& fixture = SharedFixture<ContactFixture>();
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<HTREEITEM> groups = fixture.Fill();
    state.ResumeTiming();
    for (HTREEITEM group : groups) fixture.Tree().SendMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(group));
  }
  state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_TreeSortGroups)->Unit(benchmark::kMillisecond);

void BM_PlainSortGroups(benchmark::State& state) {
  ContactFixture& fixture = SharedFixture<ContactFixture>();
  for (auto _ : state) {
    state.PauseTiming();
    Groups groups = fixture.Shuffled();
    state.ResumeTiming();
    CQQDisplayLock lock;
    for (std::vector<LPARAM>& members : groups)
      std::ranges::stable_sort(members, [](LPARAM a, LPARAM b) { return CBaseTreeView::CompareItems(a, b, 0) < 0; });
    benchmark::DoNotOptimize(groups.data());
  }
  state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_PlainSortGroups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return murmelo::bench::RunBenchmarks<ContactFixture>(argc, argv); }
