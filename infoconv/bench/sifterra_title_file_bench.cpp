// Writing whole title files against a plain write of the same bytes, in one run: 64 MiB of 512-byte records,
// and 32,767 information records whose name entries name 1,000 directories (the index is built from them).
// Both sides write a new file beside the stored one, flush it to the disk and rename it over the stored one
// (the least a write must do that a kill or a full disk midway must not tear), and both then take the 3 ms
// pause every title-file write ends with (the baseline through the same platform Sleep), so the comparison
// is of the work, not of a wait both must make.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/TitleFile.h"
#include "win/clock.h"
#include "win/path.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kPlainRecords = 64 * 1024 * 1024 / 512;
constexpr int kIndexedRecords = 32767;
constexpr int kDirectories = 1000;
constexpr char kPlainPath[] = "C:\\bench\\fundcode.rep";
constexpr char kIndexedPath[] = "C:\\bench\\info_001.hti";
constexpr DWORD kWriterPauseMs = 3;

zyltest::TempFolder& Root() {
  static zyltest::TempFolder root("sifterra_title_bench");
  static const bool made = [] {
    win::SetFileSystemRoot(root.Path().string());
    std::filesystem::create_directories(root.Path() / "c" / "bench");
    return true;
  }();
  (void)made;
  return root;
}

// The plain side: the same bytes written to a new file beside the stored one in one pass, flushed and renamed
// over it, then the writer's pause.
void WritePlain(const char* path, const std::string& bytes) {
  const std::string stored = win::MapPath(path);
  const std::string beside = stored + ".new";
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::rename(beside.c_str(), stored.c_str()) != 0)
    std::abort();
  Sleep(kWriterPauseMs);
}

std::string FileBytes(const char* path) {
  std::string bytes(std::filesystem::file_size(win::MapPath(path)), '\0');
  std::FILE* file = win::OpenFile(path, "rb");
  std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return bytes;
}

std::vector<char> PlainRecords() {
  std::vector<char> records(static_cast<std::size_t>(kPlainRecords) * 512);
  for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<char>(i * 31);
  return records;
}

void BM_WriteTitleFile_64MiB(benchmark::State& state) {
  Root();
  std::vector<char> records = PlainRecords();
  for (auto _ : state) {
    sifterra::WriteTitleFile(kPlainPath, records.data(), kPlainRecords, 512, 1, nullptr, nullptr, nullptr, 0, 0, 0);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}

void BM_PlainWrite_64MiB(benchmark::State& state) {
  Root();
  std::vector<char> records = PlainRecords();
  sifterra::WriteTitleFile(kPlainPath, records.data(), kPlainRecords, 512, 1, nullptr, nullptr, nullptr, 0, 0, 0);
  const std::string bytes = FileBytes(kPlainPath);
  for (auto _ : state) WritePlain(kPlainPath, bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

struct IndexedInput {
  std::vector<char> records;
  std::vector<sifterra::NameIndexEntry> names;
};

IndexedInput IndexedRecords() {
  IndexedInput input{std::vector<char>(static_cast<std::size_t>(kIndexedRecords) * 176),
                     std::vector<sifterra::NameIndexEntry>(kIndexedRecords)};
  for (int i = 0; i < kIndexedRecords; ++i) {
    char* record = input.records.data() + static_cast<std::size_t>(i) * 176;
    sifterra::info_record::SetInt(record, sifterra::info_record::kInputDate, 20100101 + i % 28);
    sifterra::info_record::SetInt(record, sifterra::info_record::kInfoKey, i);
    const int day = i % kDirectories;
    std::snprintf(input.names[i].name, sizeof input.names[i].name, "..\\basedata\\info\\hknw%04d\\id%02d%02d\\",
                  2000 + day / 360, 1 + day / 30 % 12, 1 + day % 30);
  }
  return input;
}

void BM_WriteTitleFile_IndexedRecords(benchmark::State& state) {
  Root();
  IndexedInput input = IndexedRecords();
  for (auto _ : state) {
    sifterra::WriteTitleFile(kIndexedPath, input.records.data(), kIndexedRecords, 176, 0, input.records.data(),
                             input.records.data() + (kIndexedRecords - 1) * 176, input.names.data(), kIndexedRecords, 0,
                             sifterra::kDatedNameRule);
  }
  state.SetItemsProcessed(state.iterations() * kIndexedRecords);
}

void BM_PlainWrite_IndexedRecords(benchmark::State& state) {
  Root();
  IndexedInput input = IndexedRecords();
  sifterra::WriteTitleFile(kIndexedPath, input.records.data(), kIndexedRecords, 176, 0, input.records.data(),
                           input.records.data() + (kIndexedRecords - 1) * 176, input.names.data(), kIndexedRecords, 0,
                           sifterra::kDatedNameRule);
  const std::string bytes = FileBytes(kIndexedPath);
  for (auto _ : state) WritePlain(kIndexedPath, bytes);
  state.SetItemsProcessed(state.iterations() * kIndexedRecords);
}

BENCHMARK(BM_WriteTitleFile_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTitleFile_IndexedRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite_IndexedRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
