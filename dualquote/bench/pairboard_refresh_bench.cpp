// One refresh of the A+H list over 500 pairs (the sort fetching both quotes of every row, then the text and
// colours of every cell, each fetching both quotes again) beside fetching the same quotes alone, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "list/PairboardList.h"
#include "vandcore/ZylVandData.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

// The row index keeps codes distinct: row 7 is HK00007 with SH600007, and the last row is HK00499
// with SH600499.
constexpr int kPairs = 500;

struct Fixture {
  vandcore::CZylVandData data;
  CWnd parent;
  CPairboardList list;

  // The order matters: the pairs and quotes are loaded and the object attached under its name
  // before list.Create, because the list's OnCreate looks that name up once and loads its pairs at
  // once.
  Fixture() {
    std::string pairs = "rate 0.8123\nmarket HK 2\nmarket SH 2 2\n";
    std::string quotes;
    for (int i = 0; i < kPairs; ++i) {
      char line[160];
      std::snprintf(line, sizeof line, "pair HK%05d SH%06d 公司%d\n", i, 600000 + i, i);
      pairs += line;
      std::snprintf(line, sizeof line, "HK%05d 公司%d 3 u 6.200 6.%03d 1250000 0.050\n", i, i, i % 1000);
      quotes += line;
      std::snprintf(line, sizeof line, "SH%06d 公司%d 2 d 7.20 7.%02d 5600000 -0.06\n", 600000 + i, i, i % 100);
      quotes += line;
    }
    data.LoadPairText(pairs);
    data.LoadPairQuoteText(quotes);
    using vandcore::CZylVandData;
    CZylDataChannelCtrl::RegistZylExtResource(vandcore::kZylVandDataId, vandcore::kZylVandDataName, "market data",
                                              RUNTIME_CLASS(CZylVandData));
    zylfc::AttachResourceObject(vandcore::kZylVandDataName, &data);
    parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 600), nullptr, 0);
    list.Create("A+H", &parent, 1, CRect(0, 0, 1200, 600));
  }
};

// Built on the first call and shared by both benchmarks, so the window and the resource are made
// once; both callers reach it before their timed loop.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_Refresh_500(benchmark::State& state) {
  CPairboardList& list = TheFixture().list;
  char text[kZylListCellTextSize];
  for (auto _ : state) {
    // With sort direction 0, the default, this fetches the quotes and fills the entries but
    // returns before sorting them.
    list.SortRows();
    for (int line = 0; line < list.GetRowCount(); ++line)
      for (int col = 0; col < pairboard::kPairColumnCount; ++col) {
        COLORREF color = 0, b1 = 0, b2 = 0, iconColor = 0;
        int icon = 0;
        list.OnGetListItemInfo(col, line, 0, text, &color, &b1, &b2, &icon, &iconColor);
      }
    // The refresh timer ages the cells too, which lets changed cells go back to their value
    // colour.
    list.AgeCells();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Refresh_500);

// The quotes of one refresh alone: both sides of every row, once for the sort and once per cell.
void BM_FetchQuotes_500(benchmark::State& state) {
  vandcore::CZylVandData& data = TheFixture().data;
  char record[pairboard::kQuoteSize];
  char hCode[16], aCode[16];
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      std::snprintf(hCode, sizeof hCode, "%05d", i);
      std::snprintf(aCode, sizeof aCode, "%06d", 600000 + i);
      // The <= makes 13 passes for 12 columns, one for the sort and 12 for the cells: 500 rows x
      // 13 passes x 2 sides = 13000 calls an iteration.
      for (int fetch = 0; fetch <= pairboard::kPairColumnCount; ++fetch) {
        std::memset(record, 0, sizeof record);
        // The plain H code with HK is how the list asks in mode 1.
        data.ResourceData(pairboard::kCodeQuote, reinterpret_cast<WPARAM>(hCode), reinterpret_cast<LPARAM>("HK"),
                          record, sizeof record, nullptr);
        std::memset(record, 0, sizeof record);
        data.ResourceData(pairboard::kCodeQuote, reinterpret_cast<WPARAM>(aCode), reinterpret_cast<LPARAM>("SH"),
                          record, sizeof record, nullptr);
      }
    }
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_FetchQuotes_500);

}  // namespace

BENCHMARK_MAIN();
