// Title files against bytes worked out by hand: the writer, the appender, the merges, the trim, the readers,
// the key sort and the name ids.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/AsciiCase.h"
#include "data/TitleFile.h"
#include "win/path.h"
#include "zyltest/FileSizeLimit.h"
#include "zyltest/StoppedAtSystemCall.h"
#include "process_wide_locks.h"
#include "sifterra_test_support.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using namespace sifterra_test;
using sifterra::NameIndexEntry;

constexpr char kPath[] = "C:\\data\\sh600000.hlk";
constexpr char kDir13[] = "..\\basedata\\info\\hknw2010\\id0813\\";
constexpr char kDir14[] = "..\\basedata\\info\\hknw2010\\id0814\\";

// What a test varies in a record. The name key and the keep-first flag come last with zero
// defaults, so most rows can leave them out.
struct Info {
  int date;
  int time;
  int key;
  int changeDate;
  const char* textFile;
  int nameKey = 0;
  char keepFirst = 0;
};

// A 176-byte information record: key at 0, change date at 16, title at 24, text file at 88, the keep-first
// flag at 167 and the name-index key at 172.
std::string Record(const Info& i) {
  // Offset 12, left at zero here, is the place of the check word; WithCheckWord fills it. The
  // pieces must add up to 176 bytes, as the readers and the offsets used below rely on it.
  return Le32(i.date) + Le32(i.time) + Le32(i.key) + Le32(0) + Le32(i.changeDate) + Zeros(4) + Field("title", 64) +
         Field(i.textFile, 12) + Zeros(67) + std::string(1, i.keepFirst) + Zeros(4) + Le32(i.nameKey);
}

// A title key is the record's first 16 bytes: date, time, information key and check word. Tests
// therefore also pass a record's own data pointer where a key is wanted.
std::string Key(const Info& i) { return Record(i).substr(0, 16); }

// 4 bytes of id and 80 of name make the 84 bytes that the headers state as the entry size.
std::string Entry(int id, std::string_view name) { return Le32(id) + Field(name, 80); }

// The zeroed entry and the copy of at most one byte less than the field keep the name terminated
// even when it is too long.
NameIndexEntry NameEntry(int id, const char* name) {
  NameIndexEntry entry{};
  entry.id = id;
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  return entry;
}

// The check covers the 160 bytes from the change date to the end, the name key at 172 among them,
// so the name key must be set before stamping. The word sits at 12, outside the range it covers.
std::string WithCheckWord(std::string record) {
  const auto check = CZylDataChannelCtrl::CalCRC(record.data() + 16, 160);
  record.replace(12, 4, Le32(check));
  return record;
}

std::vector<win::SoundRecord> Tones() { return win::RecordedSounds(); }

// The files are put together from bytes here rather than by the writers, so a mistake in a writer
// cannot hide itself in the test's own input.
class TitleFileTest : public SifterraFilesTest {
 protected:
  // An indexed file of the given records under one directory named kDir13 (id 20100813), keys from the first
  // and last record.
  void WriteIndexed(const std::vector<Info>& infos) {
    // Needs at least one record, since the last key is taken from the last 176 bytes. Nothing is
    // sorted and no check word is stamped: the header's keys are simply those of the first and
    // last record as given.
    std::string records;
    for (Info info : infos) {
      info.nameKey = 20100813;
      records += Record(info);
    }
    WriteBytes(kPath, TitleHeaderBytes(0, 176, static_cast<int>(infos.size()), records.substr(0, 16),
                                       records.substr(records.size() - 176, 16), 1, 1, 84) +
                          Entry(20100813, kDir13) + records);
  }
};

TEST_F(TitleFileTest, WholeFileWithOneNamePerRecordMatchesTheHandWorkedBytes) {
  const Info a{20100813, 93000, 1, 20100813, "1.htt"};
  const Info b{20100813, 93000, 2, 20100813, "2.htt"};
  const Info c{20100814, 80000, 3, 20100814, "3.htt"};
  std::string records = Record(a) + Record(b) + Record(c);
  // One name per record. The first two differ only in case, so after lowering they share one
  // entry, and three names give an index of two. The records come in with name key 0 and leave
  // with the id of their directory.
  NameIndexEntry names[] = {NameEntry(20100813, "..\\BaseData\\Info\\HKNW2010\\ID0813\\"), NameEntry(20100813, kDir13),
                            NameEntry(20100814, kDir14)};
  // The fixture runs on a manual clock, so the difference taken at the end is an exact 3 and does
  // not depend on the machine's speed.
  const DWORD before = GetTickCount();

  EXPECT_GE(sifterra::WriteTitleFile(kPath, records.data(), 3, 176, 0, Key(a).data(), Key(c).data(), names, 3, 0,
                                     sifterra::kDatedNameRule),
            0);

  const std::string expected = TitleHeaderBytes(0, 176, 3, Key(a), Key(c), 2, 2, 84) + Entry(20100813, kDir13) +
                               Entry(20100814, kDir14) + Record({20100813, 93000, 1, 20100813, "1.htt", 20100813}) +
                               Record({20100813, 93000, 2, 20100813, "2.htt", 20100813}) +
                               Record({20100814, 80000, 3, 20100814, "3.htt", 20100814});
  EXPECT_EQ(Bytes(kPath), expected);
  EXPECT_STREQ(names[0].name, kDir13) << "the caller's names are lowered in place";
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(GetTickCount() - before, 3u) << "the writer pauses 3 ms on the platform clock";
}

TEST_F(TitleFileTest, WholeFileWithoutKeysOrNamesAndAShorterRewrite) {
  std::string records = Record({1, 2, 3, 4, "a"}) + Record({5, 6, 7, 8, "b"});
  // A first key without a last key is not stored: both key fields of the header are expected to be
  // zero.
  ASSERT_GE(sifterra::WriteTitleFile(kPath, records.data(), 2, 176, 1, Key({1, 2, 3, 4, ""}).data(), nullptr, nullptr,
                                     0, 0, 0),
            0);
  EXPECT_EQ(Bytes(kPath), TitleHeaderBytes(1, 176, 2, "", "", 0, 0, 0) + records);

  // Writing one record over two must leave no second record behind; the comparison of the whole
  // file would show leftover bytes.
  ASSERT_GE(sifterra::WriteTitleFile(kPath, records.data() + 176, 1, 176, 1, nullptr, nullptr, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(Bytes(kPath), TitleHeaderBytes(1, 176, 1, "", "", 0, 0, 0) + records.substr(176));
}

TEST_F(TitleFileTest, WriterThatCannotOpenBeepsAndAnOddDatedNameIsSounded) {
  // The writer does not make a missing folder. It answers -1 and gives one tone of 1200 Hz for 30
  // ms, which differs in length from the 50 ms tone for a name below.
  EXPECT_EQ(sifterra::WriteTitleFile("C:\\missing\\x.hlk", nullptr, 0, 176, 0, nullptr, nullptr, nullptr, 0, 0, 0), -1);
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].frequency, 1200u);
  EXPECT_EQ(Tones()[0].durationMs, 30u);
  win::ClearSounds();

  std::string record = Record({20100813, 1, 1, 20100813, "1.htt"});
  // The id 5 disagrees with the 20100813 that rule 1 works out from the name. The writer sounds
  // it, goes on, and stores the id it computed.
  NameIndexEntry name = NameEntry(5, kDir13);
  ASSERT_GE(sifterra::WriteTitleFile(kPath, record.data(), 1, 176, 0, nullptr, nullptr, &name, 1, 0, 1), 0);
  ASSERT_EQ(Tones().size(), 1u);
  EXPECT_EQ(Tones()[0].durationMs, 50u);
  EXPECT_EQ(ReadLe32(Bytes(kPath), 108), 20100813) << "the id computed from the name is stored";
}

// A file that opens but takes no bytes (the full device): every writer answers -1 and beeps, and a merge
// answers kMergeFailed, so no caller trims the file as if it held the record.
// A file that cannot be written (a folder in its place).
TEST_F(TitleFileTest, AFailedWriteIsAFailureForTheWritersAndTheMerges) {
  // A folder under the file's own name makes opening fail for writing, while the path's parent
  // exists. This reaches the same failure in the writers and in the merges.
  std::filesystem::create_directories(win::MapPathForCreate(kPath));
  std::string record = Record({20100813, 1, 1, 20100813, "1.htt"});
  NameIndexEntry name = NameEntry(20100813, kDir13);
  const struct {
    const char* name;
    std::function<int()> write;
    // The writers report -1, but a merge has its own failure value because its 0 and 1 already
    // tell whether it changed the file.
    int result;
  } cases[] = {
      {"whole file",
       [&] { return sifterra::WriteTitleFile(kPath, record.data(), 1, 176, 0, nullptr, nullptr, nullptr, 0, 0, 0); },
       -1},
      {"append", [&] { return sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, nullptr, &name, 1); }, -1},
      {"link merge", [&] { return sifterra::MergeLinkFile(kPath, kDir13, record.data(), 0); }, sifterra::kMergeFailed},
      {"index merge",
       [&] { return sifterra::MergeIndexFile(kPath, "..\\basedata\\info\\sz\\id000001\\", record.data(), 0); },
       sifterra::kMergeFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the expectation is one tone per failed operation, also where a
    // merge goes through a writer.
    win::ClearSounds();
    EXPECT_EQ(c.write(), c.result);
    ASSERT_EQ(Tones().size(), 1u);
    EXPECT_EQ(Tones()[0].durationMs, 30u);
  }
}

// A write that would grow the file past the file-size limit, as on a nearly full disk, fails and leaves every
// stored byte as it was.
TEST_F(TitleFileTest, AWriteThatCannotGrowTheFileLeavesItAsItWas) {
  WriteIndexed({{20100813, 1, 1, 20100813, "1.htt"}, {20100813, 2, 2, 20100813, "2.htt"}});
  const std::string stored = Bytes(kPath);
  std::string record = Record({20100814, 3, 3, 20100814, "3.htt"});
  // The two stored records and the new one: the content a whole rewrite would leave, again 176
  // bytes longer than the stored file.
  std::string three = stored.substr(stored.size() - 2 * 176) + record;
  const struct {
    const char* name;
    std::function<int()> write;
  } cases[] = {
      {"append", [&] { return sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, record.data(), nullptr, 0); }},
      {"append with a new name",
       [&] {
         // A new directory needs its own entry of 84 bytes in front of the records, so this append
         // would have to move stored records. A failure halfway would damage them, which makes it
         // the harder case.
         NameIndexEntry name = NameEntry(20100814, kDir14);
         return sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, record.data(), &name, 1);
       }},
      {"whole file",
       [&] {
         // One name stands for all three records here, so the argument after the name count is 1,
         // unlike the 0 used with a name per record.
         NameIndexEntry name = NameEntry(20100813, kDir13);
         return sifterra::WriteTitleFile(kPath, three.data(), 3, 176, 0, three.data(), record.data(), &name, 1, 1, 0);
       }},
  };
  for (const auto& c : cases) {
    WriteBytes(kPath, stored);
    // The stored file has 108 + 84 + 352 = 544 bytes and the limit is 644. The writes need 720,
    // 804 and 720 bytes, so all three must fail. They run in a child process so that the limit
    // does not bind the test itself.
    const std::string result =
        zyltest::InChildUnderFileSizeLimit(stored.size() + 100, [&] { return std::to_string(c.write()); });
    EXPECT_EQ(result, "-1") << c.name;
    EXPECT_EQ(Bytes(kPath), stored) << c.name;
  }
}

// Runs the second copy while the first is held at its first call that firstStop picks: up to its own first
// write or its wait for the first's lock; the one that can go on first finishes first.  Each answers "0".
void WriteAtOnce(const std::function<std::string()>& firstCopy, bool (*firstStop)(long),
                 const std::function<std::string()>& secondCopy) {
  zyltest::TracedChild first(firstCopy);
  // The first copy is held in the middle of its change, with whatever lock it has taken still in
  // force.
  ASSERT_TRUE(first.RunUntil(firstStop));
  zyltest::TracedChild second(secondCopy);
  // Two stops are possible. At the lock call the second copy has not yet touched the file; at a
  // write it has gone ahead without waiting.
  const std::optional<long> secondHeldAt =
      second.RunUntil([](long call) { return zyltest::WritesAFile(call) || call == SYS_flock; });
  // A fatal assertion in a helper leaves just the helper, so the calling test still goes on to its
  // own checks.
  ASSERT_TRUE(secondHeldAt);
  // The first copy must finish before the second is asked for its answer: the second cannot get on
  // while the lock is held, and asking it first would wait for ever.
  if (*secondHeldAt == SYS_flock) {  // waiting for the first's lock
    EXPECT_EQ(first.Answer(), "0");
    EXPECT_EQ(second.Answer(), "0");
  } else {
    EXPECT_EQ(second.Answer(), "0");
    EXPECT_EQ(first.Answer(), "0");
  }
}

// The record is captured by value because the function runs later, in the child, when the argument
// is gone. Its data pointer serves as the key too, since a record begins with its key.
std::function<std::string()> Appender(std::string record) {
  return [record]() mutable {
    return std::to_string(sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, record.data(), nullptr, 0));
  };
}

// A second copy of the program appends while the first is held in its append or its whole rewrite: the second
// waits for the first's lock, rather than writing at the same end or into the file the rewrite replaces, and
// the file counts and holds every record.
TEST_F(TitleFileTest, TwoCopiesWritingAtOnceKeepEveryRecord) {
  const std::string second = Record({20100813, 2, 2, 20100813, "2.htt"});
  const std::string third = Record({20100813, 3, 3, 20100813, "3.htt"});

  WriteIndexed({{20100813, 1, 1, 20100813, "1.htt"}});
  // Held at its first write, the first append has already found the file's end. A second one that
  // did not wait would choose the same end, and the count would come to 2 and not 3.
  WriteAtOnce(Appender(second), zyltest::WritesAFile, Appender(third));
  std::string bytes = Bytes(kPath);
  EXPECT_EQ(ReadLe32(bytes, 60), 3) << "two appends";
  EXPECT_NE(bytes.find(second), std::string::npos);
  EXPECT_NE(bytes.find(third), std::string::npos);

  WriteIndexed({{20100813, 1, 1, 20100813, "1.htt"}});
  // The rewrite brings the stored record and the second one, so the third can come from the append
  // alone.
  std::string both = Record({20100813, 1, 1, 20100813, "1.htt"}) + second;
  const auto rewriter = [both]() mutable {
    NameIndexEntry name = NameEntry(20100813, kDir13);
    return std::to_string(sifterra::WriteTitleFile(kPath, both.data(), 2, 176, 0, both.data(), both.data() + 176,
                                                   &name, 1, 1, 0));
  };
  // Held just before the rename, the rewrite has its new file ready but not in place. An append
  // that went ahead now would go into the old file and vanish with it; after waiting, it has to
  // find the new one.
  WriteAtOnce(rewriter, zyltest::RenamesAFile, Appender(third));
  bytes = Bytes(kPath);
  EXPECT_EQ(ReadLe32(bytes, 60), 3) << "a rewrite and an append";
  EXPECT_NE(bytes.find(second), std::string::npos);
  EXPECT_NE(bytes.find(third), std::string::npos);
}

// Unlike the whole-file writer, the appender keeps the entry as given: id 77 is not recomputed and
// the capitals stay. With one record, its key is both the first and the last key.
TEST_F(TitleFileTest, AppendingToAMissingFileStoresTheCallersEntryAndKey) {
  const Info a{20100813, 93000, 4, 20100813, "4.htt"};
  const std::string record = Record(a);
  NameIndexEntry name = NameEntry(77, "..\\BaseData\\X\\");
  EXPECT_GE(sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, Key(a).data(), &name, 1), 0);
  EXPECT_EQ(Bytes(kPath),
            TitleHeaderBytes(0, 176, 1, Key(a), Key(a), 1, 1, 84) + Entry(77, "..\\BaseData\\X\\") + record);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(TitleFileTest, AppendingWidensTheKeysByDateTimeAndInformationKey) {
  const struct {
    const char* name;
    Info appended;
    // These two are the information keys expected at offset 8 of the header's first and last key.
    // They tell which record each key was taken from, 5 being the stored one.
    int firstKeyInfo;
    int lastKeyInfo;
  } cases[] = {
      {"same date and time, smaller key: lastKey stays", {20100813, 93000, 3, 20100813, "9.htt"}, 3, 5},
      {"same date and time, greater key: lastKey moves", {20100813, 93000, 7, 20100813, "9.htt"}, 5, 7},
      {"an earlier time: firstKey moves", {20100813, 80000, 9, 20100813, "9.htt"}, 9, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIndexed({{20100813, 93000, 5, 20100813, "5.htt"}});
    // The date decides first, then the time, and the information key only between equals. In the
    // last row key 9 is the greater number, yet its earlier time makes it the first key.
    const std::string record = Record(c.appended);
    NameIndexEntry name = NameEntry(20100813, kDir13);
    ASSERT_GE(sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 0, record.data(), &name, 1), 0);
    const std::string bytes = Bytes(kPath);
    EXPECT_EQ(ReadLe32(bytes, 60), 2);
    EXPECT_EQ(ReadLe32(bytes, 64 + 8), c.firstKeyInfo);
    EXPECT_EQ(ReadLe32(bytes, 80 + 8), c.lastKeyInfo);
  }
}

TEST_F(TitleFileTest, AppendingANameInAnotherCaseReusesItsIdAndANewNameMovesTheRecordsUp) {
  const Info stored{20100813, 93000, 5, 20100813, "5.htt"};
  WriteIndexed({stored});
  const std::string second = Record({20100813, 93001, 6, 20100813, "6.htt"});
  // The id 1 is a placeholder. The name is found without regard to case, and the caller's entry
  // receives the stored id, which the caller needs for its records.
  NameIndexEntry upper = NameEntry(1, "..\\BASEDATA\\info\\HKNW2010\\id0813\\");
  ASSERT_GE(sifterra::UpdateTitleFile(kPath, second.data(), 1, 176, 0, nullptr, &upper, 1), 0);
  EXPECT_EQ(upper.id, 20100813);
  EXPECT_EQ(ReadLe32(Bytes(kPath), 96), 1) << "no new entry";

  const std::string third = Record({20100814, 1, 7, 20100814, "7.htt"});
  // The index has room for one entry, so a second makes it grow: the count and the capacity become
  // 2 and the stored record starts 84 bytes later.
  NameIndexEntry next = NameEntry(20100814, kDir14);
  ASSERT_GE(sifterra::UpdateTitleFile(kPath, third.data(), 1, 176, 0, nullptr, &next, 1), 0);
  // The fixture stored this record with its name key set. The two appended ones are expected with
  // key 0, as they were passed: the appender does not fill it in.
  Info first = stored;
  first.nameKey = 20100813;
  EXPECT_EQ(Bytes(kPath).substr(96), Le32(2) + Le32(2) + Le32(84) + Entry(20100813, kDir13) + Entry(20100814, kDir14) +
                                         Record(first) + second + third);
}

TEST_F(TitleFileTest, AppendingToAFileOfAnotherShapeOrDamagedStartsItAnew) {
  const std::string stored = Record({1, 1, 1, 1, "1.htt"});
  // Each row breaks one rule of the header. An entry size of 0 matters because any capacity times
  // 0 is 0, so a test of the index's total size alone would let the huge capacity through.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"another record size", TitleHeaderBytes(1, 40, 2, "", "", 0, 0, 0) + Zeros(80)},
      {"more records than the file holds", TitleHeaderBytes(1, 176, 9, "", "", 0, 0, 0) + stored},
      {"index entries of no size", TitleHeaderBytes(1, 176, 1, "", "", 0, 0x6c746974, 0) + stored},
      {"more names in use than stored", TitleHeaderBytes(1, 176, 1, "", "", 2, 1, 84) + Entry(1, kDir13) + stored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(kPath, c.bytes);
    const std::string record = Record({2, 2, 2, 2, "2.htt"});
    NameIndexEntry name = NameEntry(20100813, kDir13);
    ASSERT_GE(sifterra::UpdateTitleFile(kPath, record.data(), 1, 176, 1, nullptr, &name, 1), 0);
    // 108 + 84 + 176 = 368 bytes are compared: the new header with a count of 1, the one entry and
    // the new record. The old content is not carried over.
    EXPECT_EQ(Bytes(kPath).substr(0, 108 + 84 + 176),
              TitleHeaderBytes(1, 176, 1, "", "", 1, 1, 84) + Entry(20100813, kDir13) + record);
  }
}

// The blocks share one file and build on each other: the file left by the first is the one the
// third deletes, and the fifth replaces the record that the fourth created. Their order must stay.
TEST_F(TitleFileTest, LinkMerges) {
  const Info stored{20100813, 93000, 5, 20100813, "5.htt"};
  {
    SCOPED_TRACE("a record identical to a stored one leaves the file untouched");
    // The merge gives a record its name key and then its check word before comparing, so the
    // stored copy needs both, in that order, to count as identical. The four bytes of tail would
    // be lost in a rewrite and so show that none took place.
    Info withKey = stored;
    withKey.nameKey = 20100813;
    const std::string storedWithCheck = WithCheckWord(Record(withKey));
    WriteBytes(kPath,
               TitleHeaderBytes(0, 176, 1, storedWithCheck.substr(0, 16), storedWithCheck.substr(0, 16), 1, 1, 84) +
                   Entry(20100813, kDir13) + storedWithCheck + "tail");
    const std::string before = Bytes(kPath);
    std::string same = Record(stored);
    EXPECT_EQ(sifterra::MergeLinkFile(kPath, kDir13, same.data(), 0), 0);
    EXPECT_EQ(Bytes(kPath), before);
  }
  {
    SCOPED_TRACE("removing under a directory the index lacks");
    std::string other = Record(stored);
    // The last argument 1 asks for removal. With the directory not in the index there is nothing
    // to remove, and the answer is 0.
    EXPECT_EQ(sifterra::MergeLinkFile(kPath, kDir14, other.data(), 1), 0);
  }
  {
    SCOPED_TRACE("removing the only record deletes the file");
    std::string only = Record(stored);
    // The answer is 0 here as well, so it does not tell that a file was deleted; the check on the
    // file does.
    EXPECT_EQ(sifterra::MergeLinkFile(kPath, kDir13, only.data(), 1), 0);
    EXPECT_FALSE(Exists(kPath));
  }
  {
    SCOPED_TRACE("a record into a missing file creates it under the change date");
    std::string fresh = Record(stored);
    // The answer 1 tells that the file was changed. The expected record carries the name key
    // 20100813 and a check word, although the caller passed neither.
    EXPECT_EQ(sifterra::MergeLinkFile(kPath, kDir13, fresh.data(), 0), 1);
    Info withKey = stored;
    withKey.nameKey = 20100813;
    const std::string expected = WithCheckWord(Record(withKey));
    EXPECT_EQ(Bytes(kPath), TitleHeaderBytes(0, 176, 1, expected.substr(0, 16), expected.substr(0, 16), 1, 1, 84) +
                                Entry(20100813, kDir13) + expected);
    EXPECT_TRUE(Tones().empty());
  }
  {
    SCOPED_TRACE("a record of the same text file and directory replaces the stored one");
    Info changed = stored;
    // Only the time differs, so the text file and the directory still match. The record is
    // replaced and not added, and the count stays at 1.
    changed.time = 100000;
    std::string replacement = Record(changed);
    EXPECT_EQ(sifterra::MergeLinkFile(kPath, kDir13, replacement.data(), 0), 1);
    int count = 0;
    sifterra::TitleFileHeader header{};
    std::unique_ptr<NameIndexEntry[]> index;
    const auto records = sifterra::ReadIndexedTitleFile(kPath, count, &header, index);
    ASSERT_EQ(count, 1);
    // The replacement was built without name key or check word. It equals the stored record
    // because the merge completes the caller's buffer in place.
    EXPECT_EQ(std::string(records.get(), 176), replacement);
  }
}

// Each lock taken on another file (a writer's new file) looks first whether the watched file is still locked.
struct ProcessWideLocks {
  static inline ino_t watched = 0;
  static inline int looks = 0;
  static inline bool lost = false;

  static int Lock(int descriptor, int operation) {
    // The file is told apart by its inode, since a descriptor does not give its path. A lock on
    // the watched file itself is passed on without a look.
    struct stat opened {};
    if (::fstat(descriptor, &opened) == 0 && opened.st_ino != watched) {
      ++looks;
      // Once true it stays true, so a later look that finds the lock held cannot cover up an
      // earlier loss.
      lost |= !LockedByThisProcess(watched);
    }
    return ProcessWideLock(descriptor, operation);
  }
};

// A change that reads the file and writes it anew keeps its lock to the end where locks are the process's:
// it reads through the held descriptor, never through another one whose closing would drop the lock.
TEST_F(TitleFileTest, AChangeKeepsItsLockWhereClosingAnyDescriptorDropsIt) {
  const Info stored{20100813, 93000, 5, 20100813, "5.htt"};
  Info changed = stored;
  changed.time = 100000;
  const struct {
    const char* name;
    std::function<int()> change;
  } cases[] = {
      {"a merge that replaces a record",
       [&] {
         std::string replacement = Record(changed);
         return sifterra::MergeLinkFile(kPath, kDir13, replacement.data(), 0);
       }},
      {"a trim that drops a record", [] { return sifterra::TrimTitleFile(kPath, 20100814, 1024, 0, 0); }},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // A second record keeps the trim from emptying the file, which would delete it instead of
    // writing it anew.
    WriteIndexed({stored, {20100814, 1, 6, 20100814, "6.htt"}});
    struct stat file {};
    ASSERT_EQ(::stat(win::MapPath(kPath).c_str(), &file), 0);
    // Taken again for every case, after the file has been written: a rewrite puts another file in
    // its place, so an inode from the round before would no longer be the right one.
    ProcessWideLocks::watched = file.st_ino;
    ProcessWideLocks::looks = 0;
    ProcessWideLocks::lost = false;
    win::SetFileLockPrimitive(&ProcessWideLocks::Lock);
    EXPECT_EQ(item.change(), 1);
    // The usual primitive is put back before the checks, so that neither they nor later tests run
    // under the replacement.
    win::SetFileLockPrimitive(nullptr);
    // Without this check the next one could pass for nothing: had the change taken no lock on
    // another file, lost would still be false.
    EXPECT_GT(ProcessWideLocks::looks, 0) << "the file was written anew";
    EXPECT_FALSE(ProcessWideLocks::lost) << "the lock was dropped before the write";
  }
}

TEST_F(TitleFileTest, IndexMergeNamesNewDirectoriesByRuleZeroAndRefusesShortNames) {
  std::string record = Record({20100813, 1, 1, 20100813, "1.htt"});
  // The name has one directory level too few for an index name. The merge answers 0 and does not
  // create the file.
  EXPECT_EQ(sifterra::MergeIndexFile(kPath, "..\\n110\\000813\\", record.data(), 0), 0);
  EXPECT_FALSE(Exists(kPath));
  EXPECT_EQ(sifterra::MergeIndexFile(kPath, "..\\n110\\000813\\000007\\", record.data(), 0), 1);
  EXPECT_EQ(ReadLe32(Bytes(kPath), 108), 108913007);
  // The id is stored twice, in the index entry at 108 and in the caller's record at 172. The two
  // must agree, or the record would point to no directory.
  EXPECT_EQ(ReadLe32(record, 172), 108913007);
}

TEST_F(TitleFileTest, TrimThatChangesNothingLeavesTheFileByteForByte) {
  // Out of key order, but the header's keys are those of the first and last record once sorted.
  const Info older{20100810, 1, 1, 20100810, "1.htt", 20100813};
  const Info newer{20100812, 1, 2, 20100812, "2.htt", 20100813};
  // The newer record stands first. Had the trim written the file, the records would have come out
  // sorted, so equal bytes prove that it did not.
  const std::string bytes = TitleHeaderBytes(0, 176, 2, Key(older), Key(newer), 1, 1, 84) + Entry(20100813, kDir13) +
                            Record(newer) + Record(older);
  WriteBytes(kPath, bytes);
  EXPECT_EQ(sifterra::TrimTitleFile(kPath, -1, 1024, 0, 0), 1);
  EXPECT_EQ(Bytes(kPath), bytes);
}

TEST_F(TitleFileTest, TrimKeepsTheNewestAndShortensTheFile) {
  std::vector<Info> infos;
  // The dates go round 28 days while the times fall, so the records are far from key order and the
  // trim has to sort before it can tell which are the oldest.
  for (int i = 0; i < 1030; ++i) infos.push_back({20100101 + i % 28, 1030 - i, i, 20100801, "1.htt"});
  WriteIndexed(infos);
  EXPECT_EQ(sifterra::TrimTitleFile(kPath, -1, 1024, 0, 0), 1);
  const std::string bytes = Bytes(kPath);
  // Six records over the limit of 1024 are cut: 192 bytes of header and index and 1024 * 176 of
  // records make 180416 bytes.
  ASSERT_EQ(bytes.size(), 108u + 84u + 1024u * 176u);
  EXPECT_EQ(ReadLe32(bytes, 60), 1024);
  // Dropped: the six smallest keys, the records of 1 January (i = 0, 28, ... 1008) with the smallest times
  // (i = 1008 down to 868); the first kept is i = 840.
  std::vector<std::pair<int, int>> keys;
  for (std::size_t at = 108 + 84; at < bytes.size(); at += 176)
    keys.push_back({ReadLe32(bytes, at), ReadLe32(bytes, at + 4)});
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), std::make_pair(20100101, 1030 - 840));
  // The header's first key must follow the cut; the key of a dropped record there would claim a
  // range that the file no longer has.
  EXPECT_EQ(bytes.substr(64, 16), bytes.substr(108 + 84, 16));
}

// A trim that recomputes check words stamps a record without one and leaves a record whose word is wrong (as
// the bytes of a torn file are) as it found it, so the damage is never made to look sound.
TEST_F(TitleFileTest, TrimStampsNoRecordWhoseCheckWordIsWrong) {
  // A check word of 0 stands for a record not yet stamped. The other two carry a right word and a
  // wrong one, and only the first of the three may change.
  const std::string unstamped = Record({20100810, 1, 1, 20100810, "1.htt", 20100813});
  const std::string stamped = WithCheckWord(Record({20100811, 1, 2, 20100811, "2.htt", 20100813}));
  std::string wrong = Record({20100812, 1, 3, 20100812, "3.htt", 20100813});
  wrong.replace(12, 4, Le32(0x12345678));
  // Out of key order, so the trim rewrites the file.
  WriteBytes(kPath, TitleHeaderBytes(0, 176, 3, wrong.substr(0, 16), unstamped.substr(0, 16), 1, 1, 84) +
                        Entry(20100813, kDir13) + wrong + stamped + unstamped);
  // The 1 after the limit asks for the check words. Sorting by date gives the reverse of the
  // stored order, and the wrong word has to come through unchanged.
  EXPECT_EQ(sifterra::TrimTitleFile(kPath, -1, 1024, 1, 0), 1);
  EXPECT_EQ(Bytes(kPath).substr(108 + 84), WithCheckWord(unstamped) + stamped + wrong);
}

TEST_F(TitleFileTest, TrimByWindowInJanuaryCountsFromDecemberAndThenKeepsTheMarkedOnes) {
  // The window is counted from the current day, so the clock is set before the trim. In January
  // the month before lies in another year: taking 100 from 20100115 would give 20100015, which is
  // no day.
  clock_->SetTimeOfDay(1263556800);  // 2010-01-15 12:00 UTC: the month before starts on 20091215
  WriteIndexed({
      {20091201, 1, 1, 20091210, "a.htt"},        // changed before the window: dropped
      {20091202, 1, 2, 20091220, "b.htt", 0, 1},  // in the window, marked
      {20091203, 1, 3, 20091220, "c.htt"},        // in the window, not marked: dropped by the quota
      {20091204, 1, 4, 20091201, "d.htt"},        // changed before its input: kept by the window
      {20100110, 1, 5, 20100110, "e.htt"},        // two remain from here: not fewer than the quota
      {20100111, 1, 6, 20100111, "f.htt"},        // one remains: kept with all after it
  });
  // The limit of 3 is small enough that the quota comes into play after the window; the last
  // argument 1 switches this way of trimming on.
  EXPECT_EQ(sifterra::TrimTitleFile(kPath, -1, 3, 0, 1), 1);
  const std::string bytes = Bytes(kPath);
  ASSERT_EQ(ReadLe32(bytes, 60), 2);
  // Information keys 2 and 6 are left, the marked record b and the last record f, still in key
  // order.
  EXPECT_EQ(ReadLe32(bytes, 108 + 84 + 8), 2);
  EXPECT_EQ(ReadLe32(bytes, 108 + 84 + 176 + 8), 6);
}

TEST_F(TitleFileTest, TrimDropsNamesNoRecordRefersToAndDeletesWhatItCannotUse) {
  const Info old13{20100101, 1, 1, 20100101, "1.htt", 20100813};
  const Info new14{20100814, 1, 2, 20100814, "2.htt", 20100814};
  WriteBytes(kPath, TitleHeaderBytes(0, 176, 2, Key(old13), Key(new14), 2, 2, 84) + Entry(20100813, kDir13) +
                        Entry(20100814, kDir14) + Record(old13) + Record(new14));
  // The record of 1 January falls before the cut-off of 1 February. It was the only one under the
  // first directory, so that entry goes too, the capacity shrinks to 1, and both header keys
  // become those of the remaining record.
  EXPECT_EQ(sifterra::TrimTitleFile(kPath, 20100201, 1024, 0, 0), 1);
  EXPECT_EQ(Bytes(kPath),
            TitleHeaderBytes(0, 176, 1, Key(new14), Key(new14), 1, 1, 84) + Entry(20100814, kDir14) + Record(new14));

  const struct {
    const char* name;
    std::string bytes;
    // All four files are deleted. The result separates them: 0 for a file that could not be used,
    // 1 for a sound one whose records were all too old.
    int result;
  } unusable[] = {
      {"short header", TitleHeaderBytes(0, 176, 1, "", "", 0, 0, 0).substr(0, 100), 0},
      {"no records", TitleHeaderBytes(0, 176, 0, "", "", 0, 0, 0), 0},
      {"records missing from the file", TitleHeaderBytes(0, 176, 3, "", "", 0, 0, 0) + Record(old13), 0},
      {"every record older than the cut-off", TitleHeaderBytes(0, 176, 1, "", "", 0, 0, 0) + Record(old13), 1},
  };
  for (const auto& c : unusable) {
    SCOPED_TRACE(c.name);
    WriteBytes(kPath, c.bytes);
    EXPECT_EQ(sifterra::TrimTitleFile(kPath, 20100201, 1024, 0, 0), c.result);
    EXPECT_FALSE(Exists(kPath));
  }
}

TEST_F(TitleFileTest, ReadersRefuseDamagedFiles) {
  const std::string record = Record({1, 1, 1, 1, "1.htt", 7});
  std::string badMark = TitleHeaderBytes(0, 176, 1, "", "", 1, 1, 84) + Entry(7, kDir13) + record;
  // Flipping one bit spoils the mark, and the same step further down restores it. The sixteenth
  // byte is the last of the mark, so a comparison that ended one byte early would miss it.
  badMark[15] ^= 1;
  // The plain reader takes no name index into account: it reads the records after the header.
  const struct {
    const char* name;
    std::string bytes;
    // The readers may differ on one file. Where the index is missing or its capacity is absurd,
    // the indexed reader refuses, while the plain one still finds room for a record behind the
    // header.
    bool plainReads;
  } cases[] = {
      {"the mark's sixteenth byte differs", badMark, false},
      {"no name index", TitleHeaderBytes(0, 176, 1, "", "", 0, 0, 0) + record, true},
      {"more records than the file holds",
       TitleHeaderBytes(0, 176, 1000000, "", "", 1, 1, 84) + Entry(7, kDir13) + record, false},
      {"a negative count", TitleHeaderBytes(0, 176, -5, "", "", 1, 1, 84) + Entry(7, kDir13) + record, false},
      {"an index larger than the file", TitleHeaderBytes(0, 176, 1, "", "", 1, 0x7fffffff, 84) + record, true},
      {"another record size", TitleHeaderBytes(0, 88, 1, "", "", 1, 1, 84) + Entry(7, kDir13) + record, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(kPath, c.bytes);
    // Starts at -1 so that the 0 expected after a refusal must have been set by the reader.
    int count = -1;
    sifterra::TitleFileHeader header{};
    std::unique_ptr<NameIndexEntry[]> index;
    EXPECT_EQ(sifterra::ReadIndexedTitleFile(kPath, count, &header, index), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(header.nameCount, 0);
    count = -1;
    EXPECT_EQ(sifterra::ReadTitleRecords(kPath, count, 176) != nullptr, c.plainReads);
    EXPECT_EQ(count, c.plainReads ? 1 : 0);
  }
  WriteBytes(kPath, badMark);
  EXPECT_EQ(sifterra::IsIndexFile(kPath), 0);
  badMark[15] ^= 1;
  WriteBytes(kPath, badMark);
  EXPECT_EQ(sifterra::IsIndexFile(kPath), 1);
}

TEST_F(TitleFileTest, PlainFileReadsItsRecordsAndAnEmptyOneReadsAsAnEmptyArray) {
  // The four bytes behind the second record are not counted in the header, and the reader must
  // leave them alone instead of refusing the file.
  WriteBytes(kPath, TitleHeaderBytes(1, 40, 2, "", "", 0, 0, 0) + Field("one", 40) + Field("two", 40) + "tail");
  int count = 0;
  const auto records = sifterra::ReadTitleRecords(kPath, count, 40);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(records.get() + 40), "two");

  WriteBytes(kPath, TitleHeaderBytes(1, 40, 0, "", "", 0, 0, 0));
  // A pointer to an empty array means a valid file without records, a null pointer a refused one.
  // The count is 0 in both, so callers have to look at the pointer.
  EXPECT_NE(sifterra::ReadTitleRecords(kPath, count, 40), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(AsciiCaseTest, LettersChangeUpToTheNulAndDoubleByteCharactersStay) {
  const struct {
    std::string field;
    std::string lowered;
    // The number of bytes before the first NUL, or the whole size if there is none; letters behind
    // the NUL keep their case.
    std::size_t length;
  } cases[] = {
      {"..\\BaseData\\HKNW2010\\ID0813\\", "..\\basedata\\hknw2010\\id0813\\", 28},
      {std::string("ABCDEFG\0HIJKLMNOP", 17), std::string("abcdefg\0HIJKLMNOP", 17), 7},
      {std::string("ABC\0DEFGHIJK", 12), std::string("abc\0DEFGHIJK", 12), 3},
      {"AB\x81\x41" "CDEFGHIJKL", "ab\x81\x41" "cdefghijkl", 14},  // 0x81 0x41: one character, not an 'A'
      {"ABCDEFGH\x81", "abcdefgh\x81", 9},                      // a lead byte at the end stands alone
      {"@[`{AZaz", "@[`{azaz", 8},
  };
  for (const auto& c : cases) {
    std::string text = c.field;
    EXPECT_EQ(sifterra::LowerAsciiLetters(text.data(), text.size()), c.length) << c.lowered;
    EXPECT_EQ(text, c.lowered);
  }
  // 0x81 0x61 is one double-byte character whose second byte looks like an 'a'. It must stay as it
  // is, while the x right after it is a letter of its own and changes.
  std::string mixed = "..\\id0813\\sz\x81\x61x";
  sifterra::UpperAsciiLetters(mixed.data(), mixed.size());
  EXPECT_EQ(mixed, "..\\ID0813\\SZ\x81\x61X");
}

TEST(TitleKeySortTest, SortsMoreRecordsThanSixteenBitIndicesReachBothWays) {
  // More than 32767, the largest signed 16-bit value. The factors scatter the dates and times, and
  // the LL is needed because 39999 * 104729 is beyond the range of int.
  constexpr int kCount = 40000;
  std::string records;
  for (int i = 0; i < kCount; ++i)
    records += Record({20100101 + (i * 7919) % 28, static_cast<int>(i * 104729LL % 240000), i, 0, ""});
  // Room for one record, which the sort uses while exchanging two. The bounds passed with it are
  // both inclusive, hence kCount - 1.
  char swap[176];
  sifterra::SortRecordsByKey(records.data(), swap, 0, kCount - 1, true);
  for (int i = 1; i < kCount; ++i)
    ASSERT_LE(sifterra::CompareTitleKeys(&records[(i - 1) * 176], &records[i * 176]), 0) << i;
  // Starts from the ascending result, so the whole order has to be turned round.
  sifterra::SortRecordsByKey(records.data(), swap, 0, kCount - 1, false);
  for (int i = 1; i < kCount; ++i)
    ASSERT_GE(sifterra::CompareTitleKeys(&records[(i - 1) * 176], &records[i * 176]), 0) << i;
}

TEST(TitleNamePurgeTest, DropsEntriesNoRecordRefersTo) {
  // The records refer to ids 30 and 10, so 20 is the entry without a record in the rows below.
  const std::string records = Record({1, 1, 1, 1, "1.htt", 30}) + Record({2, 2, 2, 2, "2.htt", 10});
  const struct {
    const char* name;
    std::vector<int> stored;  // the ids of the stored entries
    int nameCount;
    int nameEntrySize;
    int recordCount;
    // The size the index then takes in the file, capacity times 84: 2 entries give 168 and 3 give
    // 252. A free entry counts too, so the second row keeps 252 with two names in use.
    int bytes;
    std::vector<int> left;  // the entries left in use
    // The capacity falls by the number of entries dropped, not to the number in use. Without a
    // name index the header stays as it was.
    int capacityAfter;
  } cases[] = {
      {"the middle entry unused: the last moves up", {10, 20, 30}, 3, 84, 2, 168, {10, 30}, 2},
      {"every entry in use, room for one more", {10, 30, 20}, 2, 84, 2, 252, {10, 30}, 3},
      {"no records", {10, 20, 30}, 3, 84, 0, 0, {}, 0},
      {"no name index", {10, 20, 30}, 0, 0, 2, 0, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sifterra::TitleFileHeader header = sifterra::NewTitleHeader(0, 176, c.recordCount);
    header.nameCount = c.nameCount;
    header.nameCapacity = static_cast<int>(c.stored.size());
    header.nameEntrySize = c.nameEntrySize;
    std::vector<NameIndexEntry> index;
    for (const int id : c.stored) index.push_back(NameEntry(id, "name"));
    EXPECT_EQ(sifterra::PurgeNameIndex(index.data(), header, records.data()), c.bytes);
    EXPECT_EQ(header.nameCount, static_cast<int>(c.left.size()));
    EXPECT_EQ(header.nameCapacity, c.capacityAfter);
    // Entries behind those in use are not compared, as the purge may leave old content there.
    for (std::size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(index[i].id, c.left[i]);
  }
}

TEST(TitleNameIdTest, DirectoryNamesGiveTheirIds) {
  const struct {
    const char* name;
    int rule;
    int id;
  } cases[] = {
      {kDir13, 1, 20100813},
      {"id0813\\", 1, 813},  // shorter than 12 characters: N(12) is 0
      {"..\\n110\\000813\\000007\\", 0, 108913007},
      {"", 0, -1900000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rule 1 takes year and day: 2010 * 10000 + 813 is 20100813, and without a year just 813 is
    // left. The rows of rule 0 fit one sum: 110, 813 and 7 make 110813007, less 1900000 gives
    // 108913007, and an empty name leaves -1900000.
    EXPECT_EQ(sifterra::NameIndexId(c.name, c.rule), c.id);
  }
}

}  // namespace
