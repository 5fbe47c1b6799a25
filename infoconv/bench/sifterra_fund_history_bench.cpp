// The history update of one fund with 100,000 reports (the reports sorted by report date through the host's
// sort, the 168-byte history records, the history file read and written) beside the least that update must
// do, and beside the host's sort alone, in one run.  Every side sorts the same shuffled report dates, copied
// afresh in each iteration.
//
// The baseline: std::stable_sort of the 100,000 152-byte reports by report date, a read of the history file
// as the update finds it (its records are the fund's own, which the update replaces) and the least a safe write
// of the file the update leaves does (written beside the stored one in one pass, flushed to the disk and renamed
// over it, as the update's own write is), then the 3 ms pause every title-file write ends with.
//
// What the update does beyond it: the host's sort (a stable sort of date and position pairs, then the rows
// gathered into a copy and back), the pass that drops the fund's stored records and the building of the
// history records.  The update reads the file into one array and builds the new records there, with no copy
// of the file and nothing zeroed first: a second 17 MB array each time comes as new pages from the system,
// whose faults cost many times the work itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/FundHoldings.h"
#include "data/FundRecords.h"
#include "win/clock.h"
#include "win/path.h"
#include "zylfc/ZylSortIndex.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kReports = 100000;
constexpr char kHome[] = "C:\\bench";
constexpr DWORD kWriterPauseMs = 3;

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

struct ReportRow {
  char bytes[sifterra::fund_report::kSize];
};

std::string FileBytes(const std::string& path) {
  std::string bytes(std::filesystem::file_size(win::MapPath(path)), '\0');
  std::FILE* file = win::OpenFile(path.c_str(), "rb");
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
  return bytes;
}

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

// One pass of the baseline (see the top): rows sorted in place, the file at path read, and replaced by the
// bytes of file.  Out of line, so a profile counts one pass of it as one call.
[[gnu::noinline]] void SortReadAndWrite(std::vector<ReportRow>& rows, const std::string& path,
                                        const std::string& file) {
  const auto date = [](const ReportRow& row) {
    return sifterra::RecordValue<std::int32_t>(row.bytes, sifterra::fund_report::kReportDate);
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const ReportRow& a, const ReportRow& b) { return date(a) < date(b); });
  benchmark::DoNotOptimize(FileBytes(path).data());
  const std::string stored = win::MapPath(path);
  const std::string beside = stored + ".new";
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::rename(beside.c_str(), stored.c_str()) != 0)
    std::abort();
  Sleep(kWriterPauseMs);
}

void BM_SortReadAndWrite(benchmark::State& state) {
  MakeFolders();
  const std::vector<char> reports = Reports();
  const std::vector<char> fund = Fund();
  const std::string path = sifterra::FundHistoryPath(kHome);
  std::vector<char> updated = reports;
  sifterra::UpdateFundHistory(path, fund.data(), updated.data(), kReports);
  const std::string file = FileBytes(path);
  std::vector<ReportRow> input(kReports);
  std::memcpy(input.data(), reports.data(), reports.size());
  std::vector<ReportRow> rows;
  for (auto _ : state) {
    rows = input;
    SortReadAndWrite(rows, path, file);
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
BENCHMARK(BM_SortReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIndexSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
