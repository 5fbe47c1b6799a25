// The day's broadcast records: a store kept in named shared memory, where other programs of the user read
// them, and in the file "NMemInfo.htb" under the news folder, from which the store is reloaded.
//
// Both hold an 80-byte header, an index of 8-byte entries {offset from the store's start, length} in the
// order the records were added, and the records one after the other from the data offset:
//
//   offset  width  field
//   0       20     mark: the first 20 bytes of the GBK text "ZylmarQOR播报信息文件" (the file's, in memory)
//   20      12     zero
//   32      16     signature: the title files' four int32
//   48      4      headerSize 80
//   52      4      day of the records, packed date
//   56      4      entrySize 8
//   60      4      count
//   64      4      capacity (entries)
//   68      4      indexOffset 80
//   72      4      dataOffset: 80 + capacity * 8
//   76      4      dataSize
//
// The memory store (2 MiB) has room for 8000 entries, data at 64080, and takes at most 1 MiB of records; the
// file's capacity grows in steps of 100 as records are appended.  A record is a 32-byte head
// (tagBroadcastRecord), four NUL-terminated GBK texts that fill exactly their lengths (title, path, third
// text, type), then the codes (char[4] market, char[8] code).
//
// Threads: the worker adds records, the user-interface thread opens the store; BroadcastStore takes no lock.
// A record and its entry are written before the count is raised (with release order), so a reader of the
// memory that goes by the count finds only whole records.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/TitleFileHandle.h"
#include "win/types.h"

namespace sifterra {

constexpr int kBroadcastHeaderSize = 80;
constexpr int kBroadcastEntrySize = 8;
constexpr int kBroadcastMarkSize = 20;
constexpr char kBroadcastMarkText[] = "ZylmarQOR播报信息文件";
constexpr int kBroadcastRecordHeadSize = 32;
constexpr int kBroadcastCodeSize = 12;
constexpr char kBroadcastMemoryName[] = "QorSifterra";
constexpr std::size_t kBroadcastMemorySize = 0x200000;
constexpr int kStoreCapacity = 8000;
constexpr int kStoreDataOffset = kBroadcastHeaderSize + kStoreCapacity * kBroadcastEntrySize;  // 64080
constexpr int kStoreDataLimit = 1 << 20;
constexpr int kFileCapacityStep = 100;

struct tagBroadcastHeader {
  char mark[kBroadcastMarkSize];
  char reserved[12];
  std::int32_t signature[4];
  std::int32_t headerSize;
  std::int32_t day;
  std::int32_t entrySize;
  std::int32_t count;
  std::int32_t capacity;
  std::int32_t indexOffset;
  std::int32_t dataOffset;
  std::int32_t dataSize;
};
static_assert(sizeof(tagBroadcastHeader) == kBroadcastHeaderSize);
static_assert(offsetof(tagBroadcastHeader, signature) == 32);
static_assert(offsetof(tagBroadcastHeader, day) == 52);
static_assert(offsetof(tagBroadcastHeader, count) == 60);
static_assert(offsetof(tagBroadcastHeader, dataSize) == 76);

struct BroadcastIndexEntry {
  std::int32_t offset;
  std::int32_t length;
};
static_assert(sizeof(BroadcastIndexEntry) == kBroadcastEntrySize);

// The head of a broadcast record.
struct tagBroadcastRecord {
  std::int32_t kind;  // BroadcastKind
  std::int32_t date;
  std::int32_t time;
  std::int32_t offset;  // of the source record, -1 when none
  std::int32_t length;
  std::int16_t titleLength;  // each text's length counts its NUL
  std::int16_t pathLength;
  std::int16_t thirdLength;
  std::int16_t typeLength;
  std::int16_t codeCount;
  std::int16_t codeSize;  // 12
};
static_assert(sizeof(tagBroadcastRecord) == kBroadcastRecordHeadSize);
static_assert(offsetof(tagBroadcastRecord, titleLength) == 20);
static_assert(offsetof(tagBroadcastRecord, codeSize) == 30);

enum BroadcastKind : std::int32_t {
  kLinkedInfoRecord = -1,  // an information text with links and pictures
  kInfoRecord = 0,
  kBrokerNewsRecord = 1,
  kBrokerNoticeRecord = 2,
  kBrandNoticeRecord = 3,
};

// The fields of the 176-byte information index record a broadcast record takes, beside info_record's.
namespace info_fields {
constexpr int kChangeTime = 20;
constexpr int kSource = 100;
constexpr int kSourceSize = 18;
constexpr int kType = 118;
constexpr int kTypeSize = 16;
constexpr int kKind = 134;
constexpr int kKindSize = 18;
constexpr int kOffset = 156;
constexpr int kLength = 160;
}  // namespace info_fields

// The bytes of a GBK text up to its first NUL or maxBytes, never ending inside a character.
std::string_view GbkPrefix(std::string_view text, std::size_t maxBytes);

// The record built from a 176-byte information index record: its change date and time, offset and length
// fields, title, the path, the third text (its source for kind 1, else its kind), its type and the codes.
std::vector<char> BuildBroadcastRecord(const char* indexRecord, int kind, std::string_view path,
                                       const char* codes, int codeCount);
// The path text of a well-formed record (its lengths inside length), without its NUL; empty otherwise.
std::string_view BroadcastRecordPath(const char* record, int length);

// The file's header, its index and its data block.  A missing, short or damaged file (an index or data block
// outside the file, an entry outside the data block) reads as a zero header and nothing else.
struct BroadcastFile {
  tagBroadcastHeader header{};
  std::vector<BroadcastIndexEntry> index;
  std::vector<char> data;
};
BroadcastFile ReadBroadcastFile(const char* path);
BroadcastFile ReadBroadcastFile(TitleFileHandle& file);
// Writes the store as the whole file (beside the stored one, then renamed over it): capacity = count, data
// right after the index, entries pointing into the file.  False when the file could not be written.
bool WriteBroadcastFile(const char* path, const char* store);
// A hash of texts that finds a std::string by a std::string_view without making one.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// What the appender knows of the day's file: whether it is valid, its header, the paths of its records, and
// its index and data block as they are in the file, so a growing index moves the data without reading it.
struct BroadcastAppendState {
  bool valid = false;
  tagBroadcastHeader header{};
  std::unordered_set<std::string, TextHash, std::equal_to<>> paths;
  std::vector<BroadcastIndexEntry> index;
  std::vector<char> data;
};
BroadcastAppendState ReadBroadcastAppendState(TitleFileHandle& file);
// Appends a record to the file of the store's day: 1 appended, or the file started anew with it (a missing,
// damaged or older file); 0 for a file of a later day or a record whose path the file already holds; -1 for a
// file that cannot be opened or written.  The first form opens the file and reads its state, the second writes
// to the file open at path by the state given (as the file is now) and keeps both up to date.  A record is
// appended in place, the header that counts it last; a file started anew or whose index grows is written whole
// beside the stored one and renamed over it (file then open on the new one), so a kill or a full disk at any
// moment leaves the records stored before as they were.
int AppendBroadcastRecord(const char* path, int storeDay, const char* record, int length);
int AppendBroadcastRecord(const char* path, TitleFileHandle& file, int storeDay, const char* record, int length,
                          BroadcastAppendState& state);

// The store in its memory.
class BroadcastStore {
 public:
  // Reports a progress text with its code (18007).
  using Reporter = std::function<void(const char* text, int code)>;
  // Called with each record the file took.
  using Appended = std::function<void(const char* record, int length)>;

  BroadcastStore() = default;
  ~BroadcastStore();
  BroadcastStore(const BroadcastStore&) = delete;
  BroadcastStore& operator=(const BroadcastStore&) = delete;

  // Creates or opens the named memory and maps it read and write; message gets "%s MapViewOfFile Succeed!",
  // "MapViewOfFile Failed..." or "CreateFileMapping Failed...".
  bool Map(const char* name, std::size_t size, std::string& message);
  // Loads the file into the mapped memory: its header with the memory's layout, its entries moved to the
  // memory's data offset.  Records beyond 8000 or data beyond the memory are not loaded.
  void Load(const char* filePath);
  bool IsOpen() const { return m_pMemory != nullptr; }
  const char* Memory() const { return m_pMemory; }
  const tagBroadcastHeader& Header() const;

  // Adds the record of an information index record to the day's store and appends it to the file; 1 when
  // the memory took it.  A record dated before the store's day is refused; the first one dated after it
  // while the day is not today starts the store and the file anew for today ("清空播报信息...").  A full
  // store (8000 records, or 1 MiB of data) refuses it with "当日播报信息太多...".  appended is called when
  // the file took it too (a record whose path the day's file holds is not appended).
  int Add(const char* indexRecord, int kind, std::string_view path, const char* codes, int codeCount,
          const char* filePath, const Reporter& report, const Appended& appended);

 private:
  // The file as this store last left it, kept open, so an append need not read it again; read again when
  // the file at its path is another one (inode) or of another size than this store left it: every writer of
  // the format changes the size (an append grows it, a rewrite cuts it to its records).
  struct KeptFile {
    explicit KeptFile(const char* windowsPath) : path(windowsPath) {}
    std::string path;
    std::string linuxPath;
    BroadcastAppendState state;
    std::optional<TitleFileHandle> handle;
    ino_t inode = 0;
    long long size = -1;
  };

  tagBroadcastHeader& MutableHeader();
  void Reset(int today, const char* filePath, const Reporter& report);
  int AppendKept(const char* filePath, const char* record, int length);

  HANDLE m_hMapping = nullptr;
  char* m_pMemory = nullptr;
  std::size_t m_size = 0;
  std::optional<KeptFile> m_file;
};

}  // namespace sifterra
