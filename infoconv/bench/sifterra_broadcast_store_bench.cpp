// Filling the day's broadcast store with 8,000 records of 200 bytes offered to AddBroadcastRecord (the memory,
// the file with its check of the day's paths), beside the least the store must do, in one run.  The store's
// 1 MiB of data takes the first 5,243 of them and refuses the rest.
//
// The baseline: every record the store takes is written to the day's file as it comes, so it copies the
// records, built beforehand, into the mapping with their index entries and makes the same writes of the same
// bytes to the file (a new file with the first record; then each record's entry, the record and the header at
// their offsets; and at every hundredth record, as the file's layout moves the data block behind the grown
// index, the whole file written beside, flushed and renamed over the stored one, so a kill or a full disk
// midway leaves the stored records), from buffers held in memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  std::vector<std::string> paths;
  for (int i = 0; i < kRecords; ++i) paths.push_back(PathOf(i));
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
      store.Add(source.data(), 0, paths[static_cast<std::size_t>(i)], nullptr, 0, kFile, nullptr, nullptr);
    if (store.Header().count != kTaken || store.Header().dataSize != kTaken * kRecordBytes)
      state.SkipWithError("the store did not take the records that fit");
  }
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
}
BENCHMARK(BM_AddBroadcastRecord_8000)->Unit(benchmark::kMillisecond);

// One positioned write of the baseline.
void WriteAt(int fd, long long offset, const void* data, std::size_t size) {
  if (::pwrite(fd, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) std::abort();
}

// The baseline's whole file: written beside the stored one, flushed and renamed over it; the new file's
// descriptor in place of fd.
void ReplaceFile(int& fd, const std::string& path, const sifterra::tagBroadcastHeader& header,
                 const std::vector<sifterra::BroadcastIndexEntry>& index, const std::vector<char>& data) {
  const std::string beside = path + ".new";
  const int written = ::open(beside.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::vector<sifterra::BroadcastIndexEntry> slots(static_cast<std::size_t>(header.capacity));
  std::copy(index.begin(), index.end(), slots.begin());
  WriteAt(written, 0, &header, sizeof header);
  WriteAt(written, 80, slots.data(), slots.size() * sizeof slots[0]);
  WriteAt(written, header.dataOffset, data.data(), data.size());
  if (::fsync(written) != 0 || ::rename(beside.c_str(), path.c_str()) != 0) std::abort();
  ::close(fd);
  fd = written;
}

// The baseline (see the top): the records copied into the mapping and the file's positioned writes.
void BM_CopyAndFileWrites_8000(benchmark::State& state) {
  Prepare();
  const std::string source = IndexRecord(sifterra::TodayPacked());
  std::vector<std::vector<char>> records;
  for (int i = 0; i < kTaken; ++i)
    records.push_back(sifterra::BuildBroadcastRecord(source.data(), 0, PathOf(i), nullptr, 0));
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
  const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sifterra::kBroadcastMemorySize, sifterra::kBroadcastMemoryName);
  auto* memory = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(win::MapPath(kFile));
    state.ResumeTiming();
    const std::string path = win::MapPathForCreate(kFile);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    sifterra::tagBroadcastHeader header{};
    std::vector<sifterra::BroadcastIndexEntry> fileIndex;
    std::vector<char> fileData;
    int offset = sifterra::kStoreDataOffset;
    for (int i = 0; i < kTaken; ++i) {
      const std::vector<char>& record = records[static_cast<std::size_t>(i)];
      const auto length = static_cast<std::int32_t>(record.size());
      std::memcpy(memory + offset, record.data(), record.size());
      const sifterra::BroadcastIndexEntry entry{offset, length};
      std::memcpy(memory + 80 + 8 * i, &entry, sizeof entry);
      offset += length;

      if (i == 0) {
        header.capacity = 1;
        header.dataOffset = 88;
      } else if (header.count == header.capacity) {
        for (sifterra::BroadcastIndexEntry& stored : fileIndex) stored.offset += 800;
        header.capacity += 100;
        header.dataOffset += 800;
        ReplaceFile(fd, path, header, fileIndex, fileData);
      }
      const sifterra::BroadcastIndexEntry fileEntry{header.dataOffset + header.dataSize, length};
      header.dataSize += length;
      header.count += 1;
      WriteAt(fd, 80 + 8LL * i, &fileEntry, sizeof fileEntry);
      WriteAt(fd, fileEntry.offset, record.data(), record.size());
      WriteAt(fd, 0, &header, sizeof header);
      fileIndex.push_back(fileEntry);
      fileData.insert(fileData.end(), record.begin(), record.end());
    }
    ::close(fd);
    benchmark::DoNotOptimize(memory);
  }
  UnmapViewOfFile(memory);
  CloseHandle(mapping);
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
}
BENCHMARK(BM_CopyAndFileWrites_8000)->Unit(benchmark::kMillisecond);

}  // namespace
