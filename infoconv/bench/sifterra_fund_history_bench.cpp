// The history update of one fund with 100,000 reports (two sorts by report date through the host's sort, the
// 168-byte history records, the history file read and written) beside std::stable_sort of 100,000 168-byte
// records by the same key, and beside the host's sort alone, in one run.  Every side sorts the same shuffled
// report dates, copied afresh in each iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/FundHoldings.h"
#include "data/FundRecords.h"
#include "win/path.h"
#include "zylfc/ZylSortIndex.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kReports = 100000;
constexpr char kHome[] = "C:\\bench";

void MakeFolders() {
  static zyltest::TempFolder root("sifterra_history_bench");
  static const bool made = [] {
    win::SetFileSystemRoot(root.Path().string());
    std::filesystem::create_directories(root.Path() / "c" / "bench" / "basedata" / "fund");
    return true;
  }();
  (void)made;
}

// 100,000 reports of one fund whose dates come in a fixed shuffled order.
std::vector<char> Reports() {
  namespace r = sifterra::fund_report;
  std::vector<char> reports(static_cast<std::size_t>(kReports) * r::kSize);
  std::uint32_t seed = 12345;
  for (int i = 0; i < kReports; ++i) {
    char* report = reports.data() + static_cast<std::size_t>(i) * r::kSize;
    seed = seed * 1103515245u + 12345u;
    std::memcpy(report + r::kFundId, "500001", 6);
    sifterra::SetRecordValue(report, r::kReportDate, static_cast<std::int32_t>(19900101 + seed % 400000));
    sifterra::SetRecordValue(report, r::kNetValue, 1000.0 + i);
    sifterra::SetRecordValue(report, r::kShare, 500.0 + i % 7);
  }
  return reports;
}

std::vector<char> Fund() {
  sifterra::FundRecord record{};
  std::memcpy(record.fundId, "500001", 6);
  std::memcpy(record.marketId, "500001", 6);
  const char* bytes = reinterpret_cast<const char*>(&record);
  return std::vector<char>(bytes, bytes + sizeof record);
}

struct HistoryRow {
  char bytes[sifterra::fund_history::kSize];
};

void BM_UpdateFundHistory(benchmark::State& state) {
  MakeFolders();
  const std::vector<char> input = Reports();
  const std::vector<char> fund = Fund();
  const std::string path = sifterra::FundHistoryPath(kHome);
  std::vector<char> reports;
  for (auto _ : state) {
    reports = input;
    benchmark::DoNotOptimize(sifterra::UpdateFundHistory(path, fund.data(), reports.data(), kReports));
  }
  state.SetItemsProcessed(state.iterations() * kReports);
}

// The same dates in 168-byte records, sorted by std::stable_sort.
void BM_StdStableSort(benchmark::State& state) {
  const std::vector<char> reports = Reports();
  std::vector<HistoryRow> input(kReports);
  for (int i = 0; i < kReports; ++i)
    std::memcpy(input[i].bytes, reports.data() + static_cast<std::size_t>(i) * sifterra::fund_report::kSize +
                                    sifterra::fund_report::kReportDate, 4);
  const auto date = [](const HistoryRow& row) { return sifterra::RecordValue<std::int32_t>(row.bytes, 0); };
  std::vector<HistoryRow> rows;
  for (auto _ : state) {
    rows = input;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const HistoryRow& a, const HistoryRow& b) { return date(a) > date(b); });
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kReports);
}

void BM_SortIndexSort(benchmark::State& state) {
  const std::vector<char> input = Reports();
  std::vector<char> reports;
  for (auto _ : state) {
    reports = input;
    CZylSortIndex::Sort(reports.data(), sifterra::fund_report::kReportDate, 4, kReports, sifterra::fund_report::kSize,
                        CZylSortIndex::kKeyInt32, CZylSortIndex::kAscending);
    benchmark::DoNotOptimize(reports.data());
  }
  state.SetItemsProcessed(state.iterations() * kReports);
}

BENCHMARK(BM_UpdateFundHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIndexSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
