/*
 * Checks the store of a day's broadcast records, which is held twice, in a named shared memory and
 * in a file on disk. Tests open a store through the fixture, add index records with a path, and
 * compare memory, file, return value and callback traces with bytes put together by hand. Both
 * copies use one layout: an 80-byte header, 8-byte entries of offset and length, then the record
 * data. The memory reserves 8000 entries while the file's index grows with its records, so the
 * same record has different offsets in each. A store is mapped before it is loaded, and a record
 * the file does not take still stays in the memory.
 */
#include "data/BroadcastStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zyltest/FileSizeLimit.h"
#include "zyltest/StoppedAtSystemCall.h"
#include "mapping_scope.h"
#include "process_wide_locks.h"
#include "sifterra_test_support.h"
#include "win/filemapping.h"
#include "win/path.h"

namespace sifterra_test {
namespace {

using sifterra::BroadcastStore;

constexpr int kYesterday = 20100812;
constexpr char kFile[] = "C:\\ZylQor\\NEWS\\NMemInfo.htb";

// The broadcast header as the file and the memory lay it out, spelled out by hand.
std::string HeaderBytes(std::string_view mark, int day, int count, int capacity, int dataOffset, int dataSize) {
  // The first three parts fill 48 bytes, which puts the day at offset 52, the entry size 8 at 56,
  // the count at 60, the capacity at 64, the data offset at 72 and the data size at 76. The tests
  // below read and patch the header at these offsets.
  return Field(mark, 20) + Zeros(12) + Hex("05c9070083dc2929dbae0a007cf80e00") + Le32(80) + Le32(day) + Le32(8) +
         Le32(count) + Le32(capacity) + Le32(80) + Le32(dataOffset) + Le32(dataSize);
}
const std::string kMark = Hex("5a796c6d6172514f52b2a5b1a8d0c5cfa2cec4bc");

// The defaults describe a complete record, so a test names just the fields it cares about, as in
// {.title = "Again"}.
struct Source {
  int date = kAugust13th2010Date;
  int time = 93000;
  const char* title = "Title";
  const char* source = "Src";
  const char* type = "Typ";
  const char* kind = "Knd";
  int offset = -1;
  int length = 1234;
};

// A 176-byte information index record.
std::string IndexRecord(const Source& s) {
  // Date and time go in twice, at 0 and at 16. The text fields start at 24, 100, 118 and 134, the
  // offset lies at 156 and the length at 160; changing one width shifts everything behind it.
  return Le32(s.date) + Le32(s.time) + Zeros(8) + Le32(s.date) + Le32(s.time) + Field(s.title, 64) + Zeros(12) +
         Field(s.source, 18) + Field(s.type, 16) + Field(s.kind, 18) + Zeros(4) + Le32(s.offset) + Le32(s.length) +
         Zeros(12);
}

std::string PathOf(int i) { return "..\\news\\nabc\\sz\\id000001\\" + std::to_string(i) + ".htt"; }

class BroadcastStoreTest : public SifterraFilesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SifterraFilesTest::SetUp());
    std::filesystem::create_directories(win::MapPathForCreate("C:\\ZylQor\\NEWS"));
  }

  // A store mapped and loaded from the file, as the view opens it.
  std::unique_ptr<BroadcastStore> Open() {
    auto store = std::make_unique<BroadcastStore>();
    std::string message;
    EXPECT_TRUE(store->Map(sifterra::kBroadcastMemoryName, sifterra::kBroadcastMemorySize, message));
    EXPECT_EQ(message, "QorSifterra MapViewOfFile Succeed!");
    store->Load(kFile);
    return store;
  }
  // Returns the store's answer: 1 when the memory took the record, even if the file did not, and 0
  // when the store refused it.
  int Add(BroadcastStore& store, const Source& source, const std::string& path, int kind = 0,
          const std::string& codes = "") {
    const std::string record = IndexRecord(source);
    // Each code takes 12 bytes, 4 of market and 8 of code, so 24 bytes pass as 2 codes; an empty
    // string passes as null with a count of 0.
    return store.Add(record.data(), kind, path, codes.empty() ? nullptr : codes.data(),
                     static_cast<int>(codes.size() / 12), kFile,
                     [this](const char* text, int code) { reports_.push_back(std::to_string(code) + " " + text); },
                     [this](const char*, int length) { appended_.push_back(length); });
  }
  // Entry offsets count from the start of the memory, not from the start of the data, so the
  // entry's offset is added to Memory() directly.
  static std::string Record(const BroadcastStore& store, int i) {
    const char* entry = store.Memory() + 80 + 8 * i;
    return {store.Memory() + ReadLe32({entry, 8}, 0), static_cast<std::size_t>(ReadLe32({entry, 8}, 4))};
  }

  PrivateMappingScope scope_;
  std::vector<std::string> reports_;
  // Lengths of the records the file took, one for each call of the second callback; a duplicate or
  // a failed write adds nothing.
  std::vector<int> appended_;
};

TEST_F(BroadcastStoreTest, RecordsOfEachKindAreLaidOutByHand) {
  const std::string codes = Field("SZ", 4) + Field("000001", 8) + Field("SH", 4) + Field("600000", 8);
  // The date, time, offset and length of the index record are carried over unchanged, the offset
  // of -1 included.
  const std::string head = Le32(kAugust13th2010Date) + Le32(93000) + Le32(-1) + Le32(1234);
  struct Case {
    const char* name;
    int kind;
    std::string codes;
    std::string expected;
  };
  // The six 16-bit numbers are the text lengths with their closing zero (title 6, path 6, kind 4,
  // type 4), the number of codes and the 12-byte size of one code. They end at byte 32, where the
  // texts begin in the same order, followed by the codes.
  const Case cases[] = {
      {"information with links, two codes", -1, codes,
       Le32(-1) + head + Le16(6) + Le16(6) + Le16(4) + Le16(4) + Le16(2) + Le16(12) +
           std::string("Title\0a\\b.h\0Knd\0Typ\0", 20) + codes},
      {"information", 0, "",
       Le32(0) + head + Le16(6) + Le16(6) + Le16(4) + Le16(4) + Le16(0) + Le16(12) +
           std::string("Title\0a\\b.h\0Knd\0Typ\0", 20)},
      {"broker news takes the source", 1, "",
       Le32(1) + head + Le16(6) + Le16(6) + Le16(4) + Le16(4) + Le16(0) + Le16(12) +
           std::string("Title\0a\\b.h\0Src\0Typ\0", 20)},
  };
  for (const Case& c : cases) {
    const std::string record = IndexRecord({});
    const std::vector<char> built = sifterra::BuildBroadcastRecord(
        record.data(), c.kind, "a\\b.h", c.codes.empty() ? nullptr : c.codes.data(), static_cast<int>(c.codes.size() / 12));
    EXPECT_EQ(std::string(built.begin(), built.end()), c.expected) << c.name;
  }
}

TEST_F(BroadcastStoreTest, TheFirstRecordStartsTheStoreAndTheFileByHand) {
  auto store = Open();
  ASSERT_EQ(Add(*store, {}, "p\\1.htt"), 1);
  // The head takes 32 bytes and the texts 22, so n is 54. The file places it at 88, after the
  // header and one entry; the memory places it at 64080, after the header and 8000 entries.
  const std::string record = Le32(0) + Le32(kAugust13th2010Date) + Le32(93000) + Le32(-1) + Le32(1234) + Le16(6) +
                             Le16(8) + Le16(4) + Le16(4) + Le16(0) + Le16(12) +
                             std::string("Title\0p\\1.htt\0Knd\0Typ\0", 22);
  const int n = static_cast<int>(record.size());
  EXPECT_EQ(Bytes(kFile), HeaderBytes(kMark, kAugust13th2010Date, 1, 1, 88, n) + Le32(88) + Le32(n) + record);
  EXPECT_EQ(std::string(store->Memory(), 80), HeaderBytes("", kAugust13th2010Date, 1, 8000, 64080, n))
      << "the memory keeps the mark the file had when it opened: none";
  EXPECT_EQ(Record(*store, 0), record);
  EXPECT_EQ(std::string(store->Memory() + 80, 8), Le32(64080) + Le32(n));
  EXPECT_EQ(reports_, std::vector<std::string>{"18007 清空播报信息..."}) << "the empty store had no day";
  EXPECT_EQ(appended_, std::vector<int>{n});
}

TEST_F(BroadcastStoreTest, ARecordWhosePathTheFileHoldsIsKeptInMemoryOnly) {
  auto store = Open();
  ASSERT_EQ(Add(*store, {}, PathOf(1)), 1);
  // The path alone decides what is a duplicate: another title does not get the record into the
  // file, yet the answer is still 1.
  ASSERT_EQ(Add(*store, {.title = "Again"}, PathOf(1)), 1);
  ASSERT_EQ(Add(*store, {}, PathOf(1) + "x"), 1) << "a path that only starts alike is no duplicate";
  EXPECT_EQ(store->Header().count, 3);
  EXPECT_EQ(ReadLe32(Bytes(kFile), 60), 2);
  EXPECT_EQ(appended_.size(), 2u);
}

// A day's file that takes no bytes: the memory keeps the record, ahead of the file, and the status line says
// the file was not written; the record is not broadcast as one the file took.
// A file that cannot be written (a folder in its place).
TEST_F(BroadcastStoreTest, AFileThatCannotBeWrittenLeavesTheMemoryAheadAndSaysSo) {
  std::filesystem::create_directory(win::MapPathForCreate(kFile));
  auto store = Open();
  ASSERT_EQ(Add(*store, {}, PathOf(1)), 1);
  EXPECT_EQ(store->Header().count, 1);
  EXPECT_EQ(appended_, std::vector<int>{});
  EXPECT_EQ(std::count(reports_.begin(), reports_.end(), "18007 写入播报文件失败..."), 2) << "the reset and the record";
  EXPECT_EQ(sifterra::AppendBroadcastRecord(kFile, kAugust13th2010Date, Record(*store, 0).data(),
                                            static_cast<int>(Record(*store, 0).size())),
            -1);
}

TEST_F(BroadcastStoreTest, AFileChangedByAnotherWriterIsReadAgain) {
  auto store = Open();
  ASSERT_EQ(Add(*store, {}, PathOf(1)), 1);
  ASSERT_EQ(Add(*store, {}, PathOf(2)), 1);
  std::filesystem::remove(win::MapPath(kFile));
  ASSERT_EQ(Add(*store, {}, PathOf(3)), 1);
  EXPECT_EQ(ReadLe32(Bytes(kFile), 60), 1) << "started anew";
  // The store must forget the paths of the removed file; if it kept them, this record would pass
  // for a duplicate and be missing from the new file.
  ASSERT_EQ(Add(*store, {}, PathOf(1)), 1);
  EXPECT_EQ(ReadLe32(Bytes(kFile), 60), 2) << "the path it held before is new to the new file";
  EXPECT_EQ(appended_.size(), 4u);
}

TEST_F(BroadcastStoreTest, AFullStoreRefusesRecords) {
  struct Case {
    const char* name;
    int countOffsetValue;
    int dataSizeValue;
  };
  // Each case reaches one limit and stays below the other, so either one alone must cause the
  // refusal.
  const Case cases[] = {{"8000 records", 8000, 10}, {"1 MiB of data", 10, 1 << 20}};
  for (const Case& c : cases) {
    reports_.clear();
    auto store = Open();
    ASSERT_EQ(Add(*store, {}, PathOf(0)), 1);
    // Another program of the user fills the day.
    const HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x200000, "QorSifterra");
    auto* memory = static_cast<char*>(MapViewOfFile(other, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(memory, nullptr);
    // Offset 60 is the count and 76 the data size. The store has to read them from the shared
    // memory at each add, since a count it remembered itself would still be 1.
    std::memcpy(memory + 60, Le32(c.countOffsetValue).data(), 4);
    std::memcpy(memory + 76, Le32(c.dataSizeValue).data(), 4);
    EXPECT_EQ(Add(*store, {}, PathOf(1)), 0) << c.name;
    EXPECT_EQ(reports_.back(), "18007 当日播报信息太多...") << c.name;
    EXPECT_EQ(store->Header().count, c.countOffsetValue) << c.name;
    UnmapViewOfFile(memory);
    CloseHandle(other);
  }
}

TEST_F(BroadcastStoreTest, TheFirstRecordOfANewDayStartsTheStoreAndTheFileAnew) {
  // The clock goes back a day so that records dated yesterday are current when the store starts.
  clock_->SetTimeOfDay(kAugust13th2010 - 24 * 3600);
  auto store = Open();
  ASSERT_EQ(Add(*store, {.date = kYesterday}, PathOf(1)), 1);
  ASSERT_EQ(Add(*store, {.date = kYesterday}, PathOf(2)), 1);
  clock_->SetTimeOfDay(kAugust13th2010);
  reports_.clear();

  // The clock has moved on but the store has not: a record of the store's own day is still taken,
  // and it is the first record of a later day that clears it.
  EXPECT_EQ(Add(*store, {.date = kYesterday}, PathOf(3)), 1) << "still the store's day";
  EXPECT_EQ(Add(*store, {.date = kAugust13th2010Date}, PathOf(1)), 1);
  EXPECT_EQ(reports_, std::vector<std::string>{"18007 清空播报信息..."});
  EXPECT_EQ(store->Header().day, kAugust13th2010Date);
  EXPECT_EQ(store->Header().count, 1);
  EXPECT_EQ(Add(*store, {.date = kYesterday}, PathOf(4)), 0) << "older than the store";
  const std::string file = Bytes(kFile);
  EXPECT_EQ(ReadLe32(file, 52), kAugust13th2010Date);
  EXPECT_EQ(ReadLe32(file, 60), 1) << "yesterday's path is new today";
}

TEST_F(BroadcastStoreTest, AFileGrowsItsIndexInStepsOf100) {
  auto store = Open();
  // The first record creates a file with room for one entry, and the second grows the index by
  // 100. The 101 records therefore fill it exactly, and the data starts at 80 + 808 = 888.
  for (int i = 0; i < 101; ++i) ASSERT_EQ(Add(*store, {}, PathOf(i)), 1);
  const std::string file = Bytes(kFile);
  EXPECT_EQ(ReadLe32(file, 60), 101);
  EXPECT_EQ(ReadLe32(file, 64), 101);
  EXPECT_EQ(ReadLe32(file, 72), 80 + 101 * 8);
  EXPECT_EQ(ReadLe32(file, 80), 80 + 101 * 8) << "the first record right after the index";
  // Entry 100 is the last one; its record must run to the end of the file, as substr without a
  // length takes everything after the offset.
  const int last = ReadLe32(file, 80 + 100 * 8);
  EXPECT_EQ(file.substr(static_cast<std::size_t>(last)), Record(*store, 100));
}

// A growth of the index the disk cannot take (a file-size limit, as on a nearly full disk): the file keeps
// the records it held, byte for byte, and the status line says it was not written.
TEST_F(BroadcastStoreTest, AGrowthTheDiskCannotTakeLeavesTheRecordsAsTheyWere) {
  auto store = Open();
  for (int i = 0; i < 101; ++i) ASSERT_EQ(Add(*store, {}, PathOf(i)), 1);
  const std::string stored = Bytes(kFile);
  ASSERT_EQ(ReadLe32(stored, 64), 101) << "full";
  // A further 100 entries need 800 bytes before the new record is even counted, so 400 bytes of
  // headroom cannot hold the growth. The child returns its last report as text because its copy of
  // reports_ is lost when it ends.
  const std::string outcome = zyltest::InChildUnderFileSizeLimit(stored.size() + 400, [&] {
    Add(*store, {}, PathOf(101));
    return reports_.empty() ? std::string("no report") : reports_.back();
  });
  EXPECT_EQ(outcome, "18007 写入播报文件失败...");
  EXPECT_EQ(Bytes(kFile), stored);
}

TEST_F(BroadcastStoreTest, AReopenedStoreIsReloadedFromTheFileWithItsOffsetsMoved) {
  std::vector<std::string> records;
  {
    auto store = Open();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(*store, {}, PathOf(i)), 1);
    for (int i = 0; i < 3; ++i) records.push_back(Record(*store, i));
  }
  // Without this the named memory could outlive the first store, and the records might come from
  // there and not from the file.
  win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
  auto reopened = Open();
  // Unlike in the first-record test, the file existed before this store opened, so its mark is now
  // in the memory.
  EXPECT_EQ(std::string(reopened->Memory(), 20), kMark);
  EXPECT_EQ(reopened->Header().count, 3);
  EXPECT_EQ(reopened->Header().dataOffset, 64080);
  // The file holds this record at 888 and the memory at 64080, so loading has to add 63192 to each
  // entry's offset.
  EXPECT_EQ(ReadLe32({reopened->Memory() + 80, 4}, 0), 64080);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Record(*reopened, i), records[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(Add(*reopened, {}, PathOf(3)), 1);
  EXPECT_EQ(ReadLe32(Bytes(kFile), 60), 4) << "appended to the same file";
}

TEST_F(BroadcastStoreTest, ADamagedFileOpensAnEmptyStore) {
  const std::string record(40, 'r');
  const std::string good = HeaderBytes(kMark, kAugust13th2010Date, 1, 1, 88, 40) + Le32(88) + Le32(40) + record;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The sound file is 80 + 8 + 40 = 128 bytes long, and each case breaks one rule. An index of 500
  // entries would end at 4080, 4000 bytes of data would end at 4088, and an entry offset of 60
  // points into the header.
  const Case cases[] = {
      {"short header", good.substr(0, 79)},
      {"index past the end",
       HeaderBytes(kMark, kAugust13th2010Date, 500, 500, 4080, 40) + Le32(88) + Le32(40) + record},
      {"data past the end", HeaderBytes(kMark, kAugust13th2010Date, 1, 1, 88, 4000) + Le32(88) + Le32(40) + record},
      {"entry outside the data", HeaderBytes(kMark, kAugust13th2010Date, 1, 1, 88, 40) + Le32(60) + Le32(40) + record},
      {"negative count", HeaderBytes(kMark, kAugust13th2010Date, -3, 1, 88, 40) + Le32(88) + Le32(40) + record},
      {"entries of another size", good.substr(0, 56) + Le32(12) + good.substr(60)},
  };
  for (const Case& c : cases) {
    WriteBytes(kFile, c.bytes);
    auto store = Open();
    EXPECT_EQ(store->Header().count, 0) << c.name;
    EXPECT_EQ(store->Header().dataSize, 0) << c.name;
    EXPECT_EQ(Add(*store, {}, PathOf(1)), 1) << c.name;
    EXPECT_EQ(ReadLe32(Bytes(kFile), 60), 1) << c.name << ": the file starts anew";
    // Each case needs a fresh memory, or the record just added could still be there when the next
    // damaged file is opened.
    win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
  }
  // Confirms that the cases fail through their damage and not through the hand-made base. The
  // record is mere filler, so loading checks the layout and not the content.
  WriteBytes(kFile, good);
  EXPECT_EQ(Open()->Header().count, 1) << "the sound file loads";
}

TEST_F(BroadcastStoreTest, TheMemoryIsTheOwnersAndAnotherProcessReadsWholeRecordsByTheCount) {
  auto store = Open();
  struct stat status {};
  ASSERT_EQ(::stat(("/dev/shm" + win::NamedMappingObject("QorSifterra")).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  const pid_t reader = ::fork();
  // The child leaves through _exit on every path, so it does not run the fixture's cleanup on what
  // it shares with the parent. Its status tells the outcome: 2 for no mapping, 1 for a broken
  // record, 0 for success.
  if (reader == 0) {
    // Reads by the count until it sees 200 records; every record counted must be whole.
    const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x200000, "QorSifterra");
    const auto* memory = static_cast<const char*>(mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr);
    if (!memory) ::_exit(2);
    for (int seen = 0; seen < 200;) {
      // The acquire load pairs with the writer's publishing of the count: a record and its entry
      // must be complete before the count includes them.
      seen = __atomic_load_n(reinterpret_cast<const std::int32_t*>(memory + 60), __ATOMIC_ACQUIRE);
      for (int i = 0; i < seen; ++i) {
        const std::string_view entry(memory + 80 + 8 * i, 8);
        const std::string_view record(memory + ReadLe32(entry, 0), static_cast<std::size_t>(ReadLe32(entry, 4)));
        // The texts start at byte 32 with the title, so a shorter record or another title means
        // the count ran ahead of the data.
        if (record.size() < 32 || record.substr(32, 6) != std::string_view("Title\0", 6)) ::_exit(1);
      }
    }
    ::_exit(0);
  }
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Add(*store, {}, PathOf(i)), 1);
  int status2 = 0;
  ASSERT_EQ(::waitpid(reader, &status2, 0), reader);
  EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << status2;
}


// Whether this process can lock the file at linuxPath as a second writer would.
bool LockableByAnotherWriter(const std::string& linuxPath) {
  const int descriptor = ::open(linuxPath.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool lockable = descriptor >= 0 && ::fcntl(descriptor, F_SETLK, &lock) == 0;
  if (descriptor >= 0) ::close(descriptor);
  return lockable;
}

// An append writes into the day's file only while it holds it locked: where locks are the process's, it reads
// the file through the lock's descriptor, never through one of its own whose closing would drop the lock; and
// a file it grows, new and locked by no one, holds the record before it has its name.  The writer is stopped at
// its first write in place while another process tries the lock.
TEST_F(BroadcastStoreTest, AnAppendWritesIntoTheDaysFileOnlyWhileItHoldsIt) {
  auto store = Open();
  ASSERT_EQ(Add(*store, {}, PathOf(1)), 1);
  // Calls the append function directly, past the store, so the store does not learn that the file
  // has changed.
  const auto appendByAnotherCopy = [&] {
    const std::string record = Record(*store, 0);
    return sifterra::AppendBroadcastRecord(kFile, kAugust13th2010Date, record.data(), static_cast<int>(record.size()));
  };
  // An append in place must stop at a write and then answer 1. Growing the file is expected to
  // finish without either watched call, hence "not stopped: 1".
  const struct {
    const char* name;
    bool full, changedByAnotherCopy;
    std::function<int()> append;
    const char* answer;
  } cases[] = {
      {"an append by another copy of the program", false, false, appendByAnotherCopy, "1"},
      {"the store's append to a file another copy changed", false, true, [&] { return Add(*store, {}, PathOf(3)); },
       "1"},
      {"an append that grows the file", true, false, appendByAnotherCopy, "not stopped: 1"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::filesystem::remove(win::MapPath(kFile));
    ASSERT_EQ(Add(*store, {}, PathOf(2)), 1) << "the day's file, started anew with room for one record";
    // The second record raises the room from 1 entry to 101; without it the file stays full and
    // the next append must grow it.
    if (!item.full) {
      ASSERT_EQ(Add(*store, {}, PathOf(4)), 1) << "and grown, so the next record is appended in place";
    }
    if (item.changedByAnotherCopy) {
      ASSERT_EQ(appendByAnotherCopy(), 1);
    }
    bool lockable = false;
    const std::string answer = zyltest::AnswerOfChildStoppedAt(
        [](long call) { return call == SYS_pwrite64 || call == SYS_fallocate; },
        [&] { lockable = LockableByAnotherWriter(win::MapPath(kFile)); },
        [&] {
          // Set inside the child's work, so that the locks there belong to the process, while the
          // parent's own adds keep the usual lock.
          win::SetFileLockPrimitive(&ProcessWideLock);
          return std::to_string(item.append());
        });
    EXPECT_EQ(answer, item.answer);
    EXPECT_FALSE(lockable) << "written in place while another writer could take the file";
  }
  // The last case began with one record and the child added one, which shows that the grown file
  // took the place of the old one.
  EXPECT_EQ(sifterra::ReadBroadcastFile(kFile).header.count, 2);
}
}  // namespace
}  // namespace sifterra_test
