// Filling the day's broadcast store with 8,000 records of 200 bytes offered to AddBroadcastRecord (the memory,
// the file with its check of the day's paths), beside copying the records it takes into the mapping alone, in
// one run.  The store's 1 MiB of data takes the first 5,243 of them and refuses the rest.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/BroadcastStore.h"
#include "data/PackedDate.h"
#include "win/filemapping.h"
#include "win/path.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kRecords = 8000;
constexpr int kRecordBytes = 200;
constexpr int kTaken = (sifterra::kStoreDataLimit + kRecordBytes - 1) / kRecordBytes;  // 5243
constexpr char kFile[] = "C:\\news\\NMemInfo.htb";

void Prepare() {
  static zyltest::TempFolder root("sifterra_broadcast_bench");
  static const bool made = [] {
    win::SetFileSystemRoot(root.Path().string());
    std::filesystem::create_directories(root.Path() / "c" / "news");
    win::SetNamedMappingScope("sifterra-bench-" + std::to_string(::getpid()));
    return true;
  }();
  (void)made;
}

// An information index record dated today whose record is 200 bytes with a path of its own.
std::string IndexRecord(int today) {
  std::string record(176, '\0');
  std::memcpy(record.data() + 16, &today, 4);
  std::memset(record.data() + 24, 't', 63);
  std::memset(record.data() + 100, 's', 17);
  std::memset(record.data() + 118, 'y', 15);
  std::memset(record.data() + 134, 'k', 17);
  return record;
}

// 69 characters, which makes the record 200 bytes.
std::string PathOf(int i) {
  char path[80];
  std::snprintf(path, sizeof path, "..\\news\\nabc\\sz\\id%06d\\%040d.htt", i / 100, i);
  return path;
}

void BM_AddBroadcastRecord_8000(benchmark::State& state) {
  Prepare();
  const std::string source = IndexRecord(sifterra::TodayPacked());
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(win::MapPath(kFile));
    win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
    sifterra::BroadcastStore store;
    std::string message;
    store.Map(sifterra::kBroadcastMemoryName, sifterra::kBroadcastMemorySize, message);
    store.Load(kFile);
    state.ResumeTiming();
    for (int i = 0; i < kRecords; ++i)
      store.Add(source.data(), 0, PathOf(i), nullptr, 0, kFile, nullptr, nullptr);
    if (store.Header().count != kTaken || store.Header().dataSize != kTaken * kRecordBytes)
      state.SkipWithError("the store did not take the records that fit");
  }
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
}
BENCHMARK(BM_AddBroadcastRecord_8000)->Unit(benchmark::kMillisecond);

// The records the store takes, built beforehand and copied into the mapping with their index entries.
void BM_CopyIntoMapping_8000(benchmark::State& state) {
  Prepare();
  const std::string source = IndexRecord(sifterra::TodayPacked());
  std::vector<std::vector<char>> records;
  for (int i = 0; i < kTaken; ++i) records.push_back(sifterra::BuildBroadcastRecord(source.data(), 0, PathOf(i), nullptr, 0));
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
  const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sifterra::kBroadcastMemorySize, sifterra::kBroadcastMemoryName);
  auto* memory = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  for (auto _ : state) {
    int offset = sifterra::kStoreDataOffset;
    for (int i = 0; i < kTaken; ++i) {
      const std::vector<char>& record = records[static_cast<std::size_t>(i)];
      std::memcpy(memory + offset, record.data(), record.size());
      const sifterra::BroadcastIndexEntry entry{offset, static_cast<std::int32_t>(record.size())};
      std::memcpy(memory + 80 + 8 * i, &entry, sizeof entry);
      offset += static_cast<int>(record.size());
    }
    benchmark::DoNotOptimize(memory);
  }
  UnmapViewOfFile(memory);
  CloseHandle(mapping);
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
}
BENCHMARK(BM_CopyIntoMapping_8000)->Unit(benchmark::kMillisecond);

}  // namespace
