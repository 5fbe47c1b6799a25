// The article list's load of a news index of 3,000 items (the file read and checked, the rows made and the
// list filled) beside reading and checking the same file alone, in one run; and, to tell the load's parts
// apart, the list base taking 3,000 rows made beforehand (its own work: display order, selection, layout).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "list/NewsIndex.h"
#include "list/ZylTyrnListWnd.h"
#include "win/path.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr char kIndexPath[] = "C:\\bench\\news.idx";
constexpr char kBaseAddress[] = "http://127.0.0.1/news/";

// A full index written as the partner writes it.
void WriteIndex() {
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
    std::snprintf(items[i].szPath, sizeof items[i].szPath, "2026\\12\\%d.htm", i);
    std::snprintf(items[i].szTitle, sizeof items[i].szTitle, "新闻标题 %d", i);
  }
  std::ofstream(win::MapPathForCreate(kIndexPath), std::ios::binary) << bytes;
}

void Prepare() {
  static zyltest::TempFolder root("newsmere_index_bench");
  static const bool made = [] {
    win::SetFileSystemRoot(root.Path().string());
    std::filesystem::create_directories(root.Path() / "c" / "bench");
    WriteIndex();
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

BENCHMARK(BM_LoadNewsIndex_3000);
BENCHMARK(BM_ReadAndCheckIndex_3000);
BENCHMARK(BM_ListTakesRows_3000);

}  // namespace

BENCHMARK_MAIN();
