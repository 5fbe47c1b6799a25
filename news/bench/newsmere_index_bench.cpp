// The article list's load of a news index of 3,000 items (the file read and checked, the rows made and the
// list filled) beside reading and checking the same file alone, in one run; the aim is a load within 3 times the
// read.  The list writes its rows over those of its last load, so a second benchmark loads two indexes of other
// texts in turn.  To tell the load's parts apart: the rows made alone, and the list base taking 3,000 rows made
// beforehand (its own work: display order, selection, layout).  The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "list/NewsIndex.h"
#include "list/ZylTyrnListWnd.h"
#include "win/path.h"
#include "zyltest/RatioReporter.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr char kIndexPath[] = "C:\\bench\\news.idx";
// The same count of items with longer titles and paths.
constexpr char kOtherIndexPath[] = "C:\\bench\\other.idx";
constexpr char kBaseAddress[] = "http://127.0.0.1/news/";

constexpr char kLoadBenchmark[] = "BM_LoadNewsIndex_3000";
constexpr char kLoadInTurnBenchmark[] = "BM_LoadNewsIndexesInTurn_3000";
constexpr char kReadBenchmark[] = "BM_ReadAndCheckIndex_3000";
constexpr char kMakeRowsBenchmark[] = "BM_MakeListRows_3000";
constexpr char kListTakesBenchmark[] = "BM_ListTakesRows_3000";

// A full index written as the partner writes it.
void WriteIndex(const char* indexPath, const char* pathFormat, const char* titleFormat) {
  std::string bytes(sizeof(newsmere::TyrnIndexHead) + sizeof(newsmere::TyrnIndexItem) * newsmere::kMaxIndexItems,
                    '\0');
  auto* head = reinterpret_cast<newsmere::TyrnIndexHead*>(bytes.data());
  const std::string signature = newsmere::IndexSignature();
  std::memcpy(head->szSignature, signature.c_str(), signature.size() + 1);
  std::memcpy(head->marks, newsmere::kIndexMarks, sizeof head->marks);
  head->count = newsmere::kMaxIndexItems;
  auto* items = reinterpret_cast<newsmere::TyrnIndexItem*>(bytes.data() + sizeof(newsmere::TyrnIndexHead));
  for (int i = 0; i < newsmere::kMaxIndexItems; ++i) {
    items[i].publishTime = 20260101 + i;
    std::snprintf(items[i].szPath, sizeof items[i].szPath, pathFormat, i);
    std::snprintf(items[i].szTitle, sizeof items[i].szTitle, titleFormat, i);
  }
  std::ofstream(win::MapPathForCreate(indexPath), std::ios::binary) << bytes;
}

void Prepare() {
  static zyltest::TempFolder root("newsmere_index_bench");
  static const bool made = [] {
    win::SetFileSystemRoot(root.Path().string());
    std::filesystem::create_directories(root.Path() / "c" / "bench");
    WriteIndex(kIndexPath, "2026\\12\\%d.htm", "新闻标题 %d");
    WriteIndex(kOtherIndexPath, "2026\\12\\16\\market\\%d.htm", "今日要闻：市场与公司的新闻标题，第 %d 条");
    return true;
  }();
  (void)made;
}

// An article list in a parent window, as the news view holds it, over the prepared index's folder.
class BenchList {
 public:
  BenchList() {
    Prepare();
    m_parent.CreateEx(0, nullptr, "bench", WS_POPUP, RECT{0, 0, 600, 400}, nullptr, 0);
    m_list.Create("list", &m_parent, 2, RECT{0, 0, 600, 400});
  }
  ~BenchList() {
    m_list.DestroyWindow();
    m_parent.DestroyWindow();
  }
  CZylTyrnListWnd& List() { return m_list; }

 private:
  CWnd m_parent;
  CZylTyrnListWnd m_list;
};

void BM_LoadNewsIndex_3000(benchmark::State& state) {
  BenchList bench;
  for (auto _ : state) {
    bench.List().LoadNewsIndex(kIndexPath, kBaseAddress);
    benchmark::DoNotOptimize(bench.List().GetItemCount());
  }
  if (bench.List().GetItemCount() != newsmere::kMaxIndexItems) state.SkipWithError("the index did not load");
}

void BM_LoadNewsIndexesInTurn_3000(benchmark::State& state) {
  BenchList bench;
  bool other = false;
  for (auto _ : state) {
    bench.List().LoadNewsIndex(other ? kOtherIndexPath : kIndexPath, kBaseAddress);
    benchmark::DoNotOptimize(bench.List().GetItemCount());
    other = !other;
  }
  if (bench.List().GetItemCount() != newsmere::kMaxIndexItems) state.SkipWithError("the index did not load");
}

void BM_ReadAndCheckIndex_3000(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    auto items = newsmere::ReadNewsIndexFile(kIndexPath);
    benchmark::DoNotOptimize(items);
  }
}

void BM_ListTakesRows_3000(benchmark::State& state) {
  BenchList bench;
  std::vector<newsmere::TyrnListRow> rows;
  newsmere::MakeListRows(*newsmere::ReadNewsIndexFile(kIndexPath), rows);
  for (auto _ : state) {
    bench.List().SetListDataPointer(rows.data(), static_cast<int>(rows.size()));
    benchmark::DoNotOptimize(bench.List().GetItemCount());
  }
}

void BM_MakeListRows_3000(benchmark::State& state) {
  Prepare();
  const std::vector<newsmere::TyrnIndexItem> items = *newsmere::ReadNewsIndexFile(kIndexPath);
  std::vector<newsmere::TyrnListRow> rows;
  for (auto _ : state) {
    newsmere::MakeListRows(items, rows);
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_LoadNewsIndex_3000);
BENCHMARK(BM_LoadNewsIndexesInTurn_3000);
BENCHMARK(BM_ReadAndCheckIndex_3000);
BENCHMARK(BM_MakeListRows_3000);
BENCHMARK(BM_ListTakesRows_3000);

// Each load, and each part of it, beside the read.
void PrintRatios(const zyltest::RatioReporter& reporter) {
  const std::optional<double> read = reporter.RealTime(kReadBenchmark);
  if (!read || *read <= 0) return;
  std::printf("read and check: %.1f us\n", *read / 1000);
  for (const char* name : {kLoadBenchmark, kLoadInTurnBenchmark, kMakeRowsBenchmark, kListTakesBenchmark}) {
    const std::optional<double> measured = reporter.RealTime(name);
    if (!measured) continue;
    std::printf("%s: %.1f us; / read = %.2f\n", name, *measured / 1000, *measured / *read);
  }
}

}  // namespace

int main(int argc, char** argv) { return zyltest::RunBenchmarksWithRatios(argc, argv, PrintRatios); }
