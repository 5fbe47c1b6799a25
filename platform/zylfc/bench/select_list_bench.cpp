// A trading list of 5,000 rows sorted by price: the rows inserted one by one and shown, then 5,000 single-row
// updates, each giving one row a new volume and a price a few ticks from its last one, beside a std::vector
// of the same rows filled, sorted once by price and updated in place in the same run.  The aim is within 3
// times the vector.  The same updates with prices drawn anew, so that each row moves across a third of the
// list on average, are measured on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "zylfc/ZylSelectList.h"

namespace {

constexpr int kRows = 5000;

struct Quote {
  char code[8] = {};
  char name[16] = {};
  double price = 0;
  std::int32_t volume = 0;
};

ZylLISTCTRL_HEAD Head(int kind, int offset, int size) {
  ZylLISTCTRL_HEAD head;
  head.nKind = kind;
  head.nOffset = offset;
  head.nSize = size;
  head.nWidth = 80;
  return head;
}

// How an update changes a row's price.
enum class Move { kTicks, kAnywhere };

// The rows, and the updates as (row, new quote), from a fixed seed.
struct Workload {
  std::vector<Quote> rows;
  std::vector<std::pair<int, Quote>> updates;

  explicit Workload(Move move) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> price(1, 100);
    std::uniform_int_distribution<int> ticks(-3, 3);
    for (int i = 0; i < kRows; ++i) {
      Quote quote;
      std::snprintf(quote.code, sizeof(quote.code), "%06d", i);
      std::snprintf(quote.name, sizeof(quote.name), "股票%d", i);
      quote.price = price(random);
      rows.push_back(quote);
    }
    std::vector<Quote> last = rows;
    for (int i = 0; i < kRows; ++i) {
      const int row = static_cast<int>(random() % kRows);
      Quote& quote = last[static_cast<std::size_t>(row)];
      quote.price = move == Move::kTicks ? quote.price + 0.01 * ticks(random) : price(random);
      quote.volume = static_cast<std::int32_t>(random() % 100000);
      updates.emplace_back(row, quote);
    }
  }
};

const Workload& Work(Move move) {
  static const Workload ticks(Move::kTicks);
  static const Workload anywhere(Move::kAnywhere);
  return move == Move::kTicks ? ticks : anywhere;
}

void SelectListFillAndUpdate(benchmark::State& state, Move move) {
  const ZylLISTCTRL_HEAD heads[] = {Head(kZylColText, offsetof(Quote, code), sizeof(Quote::code)),
                                    Head(kZylColText, offsetof(Quote, name), sizeof(Quote::name)),
                                    Head(kZylColDouble, offsetof(Quote, price), sizeof(double)),
                                    Head(kZylColNumber, offsetof(Quote, volume), sizeof(std::int32_t))};
  CZylSelectList list;
  list.CreateEx(0, nullptr, "quotes", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
  list.SetHeadDef(heads, 4, sizeof(Quote));
  list.SortByColumn(2, FALSE);
  for (auto _ : state) {
    list.DeleteAllItems();
    for (const Quote& row : Work(move).rows) list.InsertItem(&row);
    benchmark::DoNotOptimize(list.GetDataBufferRecord(0));  // shown
    for (const auto& [row, quote] : Work(move).updates) list.SetItemData(row, &quote);
    benchmark::DoNotOptimize(list.GetDataBufferRecord(0));
  }
  list.DestroyWindow();
}
BENCHMARK_CAPTURE(SelectListFillAndUpdate, Ticks, Move::kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SelectListFillAndUpdate, Anywhere, Move::kAnywhere)->Unit(benchmark::kMillisecond);

void VectorFillSortOnceAndUpdate(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Quote> rows;
    for (const Quote& row : Work(Move::kTicks).rows) rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](const Quote& a, const Quote& b) { return a.price > b.price; });
    for (const auto& [row, quote] : Work(Move::kTicks).updates) rows[static_cast<std::size_t>(row)] = quote;
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(VectorFillSortOnceAndUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
