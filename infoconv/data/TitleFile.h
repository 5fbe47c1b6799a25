// Title files: the one layout of every data file the module writes under the client home, and of its settings
// file.  A file is a 108-byte header, an optional name index of 84-byte entries, then fixed-size records:
//
//   offset  width  field
//   0       16     mark: the first 16 bytes of the GBK text "ZylmarQOR标题文件"
//   16      16     zero
//   32      16     signature: four int32, 510213, 690609283, 700123, 981116
//   48      4      kind: 0 for indexed files (176-byte information records with a name index), 1 for the others
//   52      4      headerSize: 108
//   56      4      recordSize
//   60      4      recordCount
//   64      16     firstKey: the first 16 bytes of the record with the smallest key
//   80      16     lastKey: the first 16 bytes of the record with the greatest key
//   96      4      nameCount: entries of the name index in use
//   100     4      nameCapacity: entries of the name index stored in the file
//   104     4      nameEntrySize: 84 with a name index, else 0
//
// Bytes after the last record belong to no field: every reader stops at recordCount.  All integers are
// little-endian and signed.
//
// A file is written whole beside its name and renamed over it, and an append that fits the stored name index
// stays in place with the header that counts it written last, so a kill or a full disk at any moment leaves
// the records stored before readable.
//
// A record's key is its first 16 bytes: input date, input time, information key and check word, each int32;
// keys are ordered by date, then time, then information key.  Name-index entries name the directory of the
// text files that records point to; a record of an indexed file keeps in bytes 172-175 the id of its entry.
//
// Threads: any; nothing is shared between calls.  Every writer holds the file against the writers of other
// copies of the program (win::FileWriteLock) from its read to its last write; a caller whose change reads the
// file first holds it with TitleFileHold.  The writer and the appender pause 3 ms on the platform clock before
// they return.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "data/TitleFileHandle.h"
#include "win/path.h"

namespace sifterra {

static_assert(std::endian::native == std::endian::little, "title files are little-endian on disk");

constexpr int kTitleHeaderSize = 108;
constexpr int kTitleKeySize = 16;
constexpr int kNameEntrySize = 84;
constexpr int kNameLength = 80;
constexpr int kTitleMarkSize = 16;
// The full text; only its first kTitleMarkSize bytes are written and compared.
constexpr char kTitleMarkText[] = "ZylmarQOR标题文件";
constexpr std::int32_t kTitleSignature[4] = {510213, 690609283, 700123, 981116};

enum TitleKind : std::int32_t { kIndexedTitleKind = 0, kPlainTitleKind = 1 };
// How an id is made from a directory name: rule 0 for numbered directories, rule 1 for directories named by
// date ("..\basedata\info\hknw%04d\id%02d%02d\" gives back the packed date).
enum NameIdRule : int { kNumberedNameRule = 0, kDatedNameRule = 1 };

struct TitleFileHeader {
  char mark[kTitleMarkSize];
  char reserved[16];
  std::int32_t signature[4];
  std::int32_t kind;
  std::int32_t headerSize;
  std::int32_t recordSize;
  std::int32_t recordCount;
  char firstKey[kTitleKeySize];
  char lastKey[kTitleKeySize];
  std::int32_t nameCount;
  std::int32_t nameCapacity;
  std::int32_t nameEntrySize;
};
static_assert(sizeof(TitleFileHeader) == kTitleHeaderSize);
static_assert(offsetof(TitleFileHeader, reserved) == 16);
static_assert(offsetof(TitleFileHeader, signature) == 32);
static_assert(offsetof(TitleFileHeader, kind) == 48);
static_assert(offsetof(TitleFileHeader, headerSize) == 52);
static_assert(offsetof(TitleFileHeader, recordSize) == 56);
static_assert(offsetof(TitleFileHeader, recordCount) == 60);
static_assert(offsetof(TitleFileHeader, firstKey) == 64);
static_assert(offsetof(TitleFileHeader, lastKey) == 80);
static_assert(offsetof(TitleFileHeader, nameCount) == 96);
static_assert(offsetof(TitleFileHeader, nameCapacity) == 100);
static_assert(offsetof(TitleFileHeader, nameEntrySize) == 104);

struct NameIndexEntry {
  std::int32_t id;
  char name[kNameLength];  // GBK, NUL-terminated, ASCII letters in lower case
};
static_assert(sizeof(NameIndexEntry) == kNameEntrySize);

// The fields of a 176-byte information record that the title-file operations use.
namespace info_record {
constexpr int kSize = 176;
constexpr int kInputDate = 0;
constexpr int kInputTime = 4;
constexpr int kInfoKey = 8;
constexpr int kCheckWord = 12;
// The check word covers the record from here to its end.
constexpr int kCheckedFrom = 16;
constexpr int kChangeDate = 16;
constexpr int kTitle = 24;
constexpr int kTitleSize = 64;
constexpr int kTextFileName = 88;
constexpr int kTextFileNameSize = 12;
constexpr int kKeepFirst = 167;  // 1: kept first when a trim must drop records
constexpr int kNameKey = 172;

inline std::int32_t Int(const char* record, int offset) {
  std::int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}
inline void SetInt(char* record, int offset, std::int32_t value) { std::memcpy(record + offset, &value, sizeof value); }
// Sets the check word from the record's bytes 16-175.
void SetCheckWord(char* record);
}  // namespace info_record

// A header with the mark, the signature and headerSize 108, and the given kind, recordSize and recordCount.
TitleFileHeader NewTitleHeader(std::int32_t kind, std::int32_t recordSize, std::int32_t recordCount);
bool HasTitleMark(const TitleFileHeader& header);
// <0, 0, >0 as key a orders before, with or after key b (16 bytes each).
int CompareTitleKeys(const void* a, const void* b);
// The id of a directory name under rule 0 or 1, in 32-bit arithmetic that wraps.
std::int32_t NameIndexId(const char* name, int idRule);

// Writes a whole file (beside path, then renamed over it).  records (may be null),
// count, recordSize and kind go to the header; firstKey and lastKey (16 bytes each) are stored only when both
// are given.  names (may be null) holds nameCount entries: with namesAsGiven 1 they are the index as they
// stand; with 0 they hold one entry per record, whose names are lowered in place, made distinct and given
// ids under idRule, and each record's name-index key (bytes 172-175, in place) is set to its entry's id.
// 0, or -1 when the file could not be written (logged; the stored file is left as it was).
int WriteTitleFile(const char* path, char* records, int count, int recordSize, int kind, const void* firstKey,
                   const void* lastKey, NameIndexEntry* names, int nameCount, int namesAsGiven, int idRule);
// Appends count records to a file of the same recordSize and kind, or starts the file anew when it is missing
// or its header is not of that shape.  key (16 bytes, may be null) widens the header's keys; nameEntry (may be
// null) joins the name index, or takes the id of a stored entry of the same name (ASCII case aside).  An append
// whose entry does not fit the stored index, or a file started anew, is written whole; other appends stay in
// place.  Same result as WriteTitleFile.
int UpdateTitleFile(const char* path, const char* records, int count, int recordSize, int kind, const void* key,
                    NameIndexEntry* nameEntry, int idRule);
// A title file held against every other writer (win::FileWriteLock) for a change that reads it and then writes
// it on what it read, so that nothing another copy of the program writes in between is lost.  Read the file while
// this is held and write it through Write and Update, which are WriteTitleFile and UpdateTitleFile for the held
// file (those two would wait for this very hold).  A file missing when it is taken is made empty; left so, it is
// removed again.  Not Held: the change must not be made, and Write and Update fail as a failed write does.
class TitleFileHold {
 public:
  explicit TitleFileHold(const char* path);

  bool Held() const { return lock_.Held(); }
  // The held file, read and written through the lock's own descriptor: where locks are the process's (NFS),
  // opening and closing the file anew by its name would drop the lock.  Not open when no file is held.
  TitleFileHandle File() const;
  int Write(char* records, int count, int recordSize, int kind, const void* firstKey, const void* lastKey,
            NameIndexEntry* names, int nameCount, int namesAsGiven, int idRule) const;
  int Update(const char* records, int count, int recordSize, int kind, const void* key, NameIndexEntry* nameEntry,
             int idRule) const;

 private:
  std::string path_;
  win::FileWriteLock lock_;
};
// Merge one 176-byte record into an indexed file under the directory dirName: remove 0 adds or replaces, 1
// deletes.  The record's name-index key and check word are set in place.  1 when the file was written or
// appended to; kMergeFailed when that write failed (the file must then not be trimmed as if it held the
// record); 0 otherwise, also when the last record was removed and the file with it.  A link merge gives
// a new directory the record's change date as id; an index merge takes the id from the name (rule 0) and
// refuses a dirName of 18 characters or fewer.
constexpr int kMergeFailed = -1;
int MergeLinkFile(const char* path, const char* dirName, char* record, int remove);
int MergeIndexFile(const char* path, const char* dirName, char* record, int remove);
// Bounds an indexed file: keeps the records changed on or after fromDate, the newest maxCount of them (with
// byWindow, the ones changed within the last month or not after their input, then those marked to be kept
// first), sorted by key; recomputes the check words when asked, of records without one (0) or with the right
// one: a record whose check word is wrong keeps it (logged).  A file it cannot use is deleted (0); a file left
// without records is deleted (1); 1 when the file was kept or rewritten (whole), 0 when it could not be opened
// or rewritten.
int TrimTitleFile(const char* path, int fromDate, int maxCount, int recomputeChecks, int byWindow);
// Reads an indexed file of 176-byte records: fills count, the header and the index (nameCapacity entries);
// null with count 0 for a missing, damaged or short file or one without a name index.
std::unique_ptr<char[]> ReadIndexedTitleFile(const char* path, int& count, TitleFileHeader* header,
                                             std::unique_ptr<NameIndexEntry[]>& index);
// Reads a file without a name index of recordSize-byte records: null with count 0 when it is missing,
// damaged or short; an empty array with count 0 when it holds no records.
std::unique_ptr<char[]> ReadTitleRecords(const char* path, int& count, int recordSize);
// The same reads of a held file, through its hold (never by its name, which would drop the lock on NFS).
std::unique_ptr<char[]> ReadIndexedTitleFile(const TitleFileHold& file, int& count, TitleFileHeader* header,
                                             std::unique_ptr<NameIndexEntry[]>& index);
std::unique_ptr<char[]> ReadTitleRecords(const TitleFileHold& file, int& count, int recordSize);
// 1 when path opens for reading and writing and holds the header of an indexed file.
int IsIndexFile(const char* path);
// Sorts the 176-byte records low..high in place by key; swap is a 176-byte scratch buffer.
void SortRecordsByKey(char* records, char* swap, int low, int high, bool ascending);
// Drops the entries that no record (header.recordCount of them) refers to; the byte size of the index to write.
int PurgeNameIndex(NameIndexEntry* index, TitleFileHeader& header, const char* records);

}  // namespace sifterra
