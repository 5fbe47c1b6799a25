/*
 * Takes records into a mapped memory store and repeats them in a file. BroadcastStore::Add builds
 * a record, writes it to the memory and hands the same bytes to AppendKept, which locks the file,
 * checks that the state it kept still matches and calls AppendBroadcastRecord. That one writes in
 * place, widens the index or starts the file anew. Memory and file share a layout but differ in
 * capacity, and so in data offset, which is why entries are shifted when they pass from one to the
 * other. Load and Add do nothing until Map has succeeded, and Load fills the header Add goes by.
 */
#include "data/BroadcastStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "data/PackedDate.h"
#include "data/TitleFile.h"
#include "data/TitleFileHandle.h"
#include "win/filemapping.h"
#include "win/gbk.h"
#include "win/log.h"
#include "win/path.h"

namespace sifterra {
namespace {

constexpr char kStoreReset[] = "清空播报信息...";
constexpr char kStoreFull[] = "当日播报信息太多...";
constexpr char kFileNotWritten[] = "写入播报文件失败...";
constexpr int kProgressCode = 18007;


// Value-initialised, so reserved, count and dataSize start at zero; StartFileAnew sets the last
// two itself. The caller picks dataOffset to match capacity: 80 + 1 * 8 = 88 for a file begun with
// one record.
tagBroadcastHeader NewHeader(int day, int capacity, int dataOffset) {
  tagBroadcastHeader header{};
  std::memcpy(header.mark, kBroadcastMarkText, kBroadcastMarkSize);
  std::copy(std::begin(kTitleSignature), std::end(kTitleSignature), header.signature);
  header.headerSize = kBroadcastHeaderSize;
  header.day = day;
  header.entrySize = kBroadcastEntrySize;
  header.capacity = capacity;
  header.indexOffset = kBroadcastHeaderSize;
  header.dataOffset = dataOffset;
  return header;
}

// Stricter than ReadBroadcastFile, which does not look at mark or signature. The zero header of a
// failed read is turned down too, its headerSize being 0 instead of 80.
bool IsFileHeader(const tagBroadcastHeader& header) {
  return std::memcmp(header.mark, kBroadcastMarkText, kBroadcastMarkSize) == 0 &&
         std::equal(std::begin(kTitleSignature), std::end(kTitleSignature), header.signature) &&
         header.headerSize == kBroadcastHeaderSize && header.entrySize == kBroadcastEntrySize &&
         header.indexOffset == kBroadcastHeaderSize;
}

// Whether the header's index and data lie inside a file of fileSize bytes, the data after the index.
bool FitsFile(const tagBroadcastHeader& h, long long fileSize) {
  // Reckoned in long long, since a damaged count times 8 can pass the range of an int. With
  // indexOffset 80 and capacity 100 the data may start at 880 at the earliest.
  const long long indexEnd = h.indexOffset + static_cast<long long>(h.count) * kBroadcastEntrySize;
  return h.count >= 0 && h.capacity >= h.count && h.dataSize >= 0 &&
         h.dataOffset >= h.indexOffset + static_cast<long long>(h.capacity) * kBroadcastEntrySize &&
         indexEnd <= fileSize && h.dataOffset + static_cast<long long>(h.dataSize) <= fileSize;
}

// Lets callers subtract dataOffset from an entry's offset and find a whole record head there. With
// dataOffset 880 and dataSize 200, {1000, 80} ends at 1080 and passes, while {1000, 81} does not.
bool EntriesInsideData(const std::vector<BroadcastIndexEntry>& index, const tagBroadcastHeader& h) {
  return std::all_of(index.begin(), index.end(), [&](const BroadcastIndexEntry& e) {
    return e.length >= kBroadcastRecordHeadSize && e.offset >= h.dataOffset &&
           static_cast<long long>(e.offset) + e.length <= static_cast<long long>(h.dataOffset) + h.dataSize;
  });
}

// The text of a fixed field up to its NUL, with room for its NUL in the record.
std::string_view FieldText(const char* record, int offset, int width) {
  // strnlen stops at width, so a field filled to its last byte without a NUL is not read beyond
  // its end.
  return {record + offset, strnlen(record + offset, width)};
}

// The length counts the NUL: "abc" gives 4, and an empty text still takes one byte and gives 1.
void PutText(std::vector<char>& record, std::string_view text, std::int16_t& length) {
  record.insert(record.end(), text.begin(), text.end());
  record.push_back('\0');
  length = static_cast<std::int16_t>(text.size() + 1);
}

// For plain integers in the shared memory: a process that reads the value with acquire order also
// sees what was written before it.
template <typename T>
void StoreReleased(T& field, T value) {
  __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}

// The handle on the file a whole write left at path.
bool Reopen(const char* path, TitleFileHandle& file) {
  file = TitleFileHandle::OpenExisting(path);
  return static_cast<bool>(file);
}

// Widens a full file's index by 100 entries and appends the record with it: 1, or -1 when the file could not
// be written.  The data block moves behind the index (the layout keeps the data right after it), so the file is
// written whole from the state's copies beside the stored one and renamed over it: a kill or a full disk midway
// leaves the stored records as they were.  The record is in the file before it has its name, since the file,
// new, is locked by no one: another copy of the program may take it at once.
int GrowFileWith(const char* path, TitleFileHandle& file, const char* record, int length,
                 BroadcastAppendState& state) {
  // 100 more entries of 8 bytes move the data by 800. A file of capacity 1 goes to 101 and its
  // data from 88 to 888, so an entry {88, 50} becomes {888, 50}.
  constexpr int kShift = kFileCapacityStep * kBroadcastEntrySize;
  tagBroadcastHeader header = state.header;
  header.capacity += kFileCapacityStep;
  header.dataOffset += kShift;
  std::vector<BroadcastIndexEntry> slots(static_cast<std::size_t>(header.capacity));
  std::transform(state.index.begin(), state.index.end(), slots.begin(), [](BroadcastIndexEntry entry) {
    entry.offset += kShift;
    return entry;
  });
  // Must come before count and dataSize are raised: count is still the free slot and dataSize
  // still ends the old data. After one record of 50 bytes at 888 the new one goes to 938.
  slots[static_cast<std::size_t>(header.count)] = BroadcastIndexEntry{header.dataOffset + header.dataSize, length};
  header.count += 1;
  header.dataSize += length;
  if (!ReplaceWholeFile(path, {BlockOf(&header), BlockOf(slots.data(), slots.size()),
                               {state.data.data(), state.data.size()}, {record, static_cast<std::size_t>(length)}}) ||
      !Reopen(path, file))
    return -1;
  // Reached only with the new file in place and open; after a failure the state is left as it was
  // and the caller marks it invalid.
  state.header = header;
  state.index.assign(slots.begin(), slots.begin() + header.count);
  state.data.insert(state.data.end(), record, record + length);
  state.paths.emplace(BroadcastRecordPath(record, length));
  return 1;
}

// A file of the one record in place of one of another day or a damaged one, written whole beside it.
int StartFileAnew(const char* path, TitleFileHandle& file, int day, const char* record, int length,
                  BroadcastAppendState& state) {
  tagBroadcastHeader& header = state.header;
  // Capacity 1 leaves no spare slot, so the next record with a new path already goes through
  // GrowFileWith.
  header = NewHeader(day, 1, kBroadcastHeaderSize + kBroadcastEntrySize);
  header.count = 1;
  header.dataSize = length;
  const BroadcastIndexEntry entry{header.dataOffset, length};
  const bool written =
      ReplaceWholeFile(path, {BlockOf(&header), BlockOf(&entry), {record, static_cast<std::size_t>(length)}}) &&
      Reopen(path, file);
  // After a failure the state below still takes the record, though the file may lack it; valid
  // being false keeps a later append from going by it.
  state.valid = written;
  state.paths.clear();
  state.index.assign(1, entry);
  state.data.assign(record, record + length);
  if (written) state.paths.emplace(BroadcastRecordPath(record, length));
  return written ? 1 : -1;
}

// AppendKept takes an empty answer, for a file that cannot be found, like a changed file and reads
// it again.
std::optional<struct stat> StampOf(const std::string& linuxPath) {
  struct stat status {};
  if (::stat(linuxPath.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// The day's file did not take what the memory holds: the memory stays ahead of it, and the status line says so.
void ReportFileNotWritten(const char* filePath, const BroadcastStore::Reporter& report) {
  win::Log(win::LogLevel::Error, std::string("sifterra: the broadcast file ") + filePath + " could not be written");
  if (report) report(kFileNotWritten, kProgressCode);
}

}  // namespace

// Steps by whole characters and stops before the one that would pass maxBytes: three two-byte
// characters with maxBytes 5 give 4 bytes.
std::string_view GbkPrefix(std::string_view text, std::size_t maxBytes) {
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + win::GbkCharLength(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

// The texts and codes are added behind 32 bytes kept free for the head. Title "AB", path "x", two
// empty texts and no codes give lengths 3, 2, 1 and 1 and a record of 39 bytes.
std::vector<char> BuildBroadcastRecord(const char* indexRecord, int kind, std::string_view path, const char* codes,
                                       int codeCount) {
  using namespace info_fields;
  using info_record::kChangeDate;
  using info_record::kTitle;
  using info_record::kTitleSize;
  tagBroadcastRecord head{};
  head.kind = kind;
  head.date = info_record::Int(indexRecord, kChangeDate);
  head.time = info_record::Int(indexRecord, kChangeTime);
  head.offset = info_record::Int(indexRecord, kOffset);
  head.length = info_record::Int(indexRecord, kLength);
  // Null codes or a negative count become 0, and the copy of the codes further down is skipped.
  head.codeCount = static_cast<std::int16_t>(codes ? std::max(codeCount, 0) : 0);
  head.codeSize = kBroadcastCodeSize;
  std::vector<char> record(kBroadcastRecordHeadSize);
  PutText(record, FieldText(indexRecord, kTitle, kTitleSize - 1), head.titleLength);
  PutText(record, path, head.pathLength);
  const bool bySource = kind == kBrokerNewsRecord;
  PutText(record, FieldText(indexRecord, bySource ? kSource : kKind, bySource ? kSourceSize : kKindSize),
          head.thirdLength);
  PutText(record, FieldText(indexRecord, kType, kTypeSize), head.typeLength);
  if (head.codeCount > 0) record.insert(record.end(), codes, codes + head.codeCount * kBroadcastCodeSize);
  // Copied in last, as the four lengths are known only after the texts are in, and the vector may
  // have moved while it grew.
  std::memcpy(record.data(), &head, sizeof head);
  return record;
}

// With titleLength 3 and pathLength 2 the path is the single byte at 35, and the record must have
// at least 37 bytes. A malformed record gives a view with null data, an empty path one that points
// into the record; AppendBroadcastRecord tells them apart by that.
std::string_view BroadcastRecordPath(const char* record, int length) {
  if (length < kBroadcastRecordHeadSize) return {};
  tagBroadcastRecord head;
  std::memcpy(&head, record, sizeof head);
  const long long pathStart = kBroadcastRecordHeadSize + static_cast<long long>(head.titleLength);
  if (head.titleLength < 0 || head.pathLength < 1 || pathStart + head.pathLength > length) return {};
  return {record + pathStart, static_cast<std::size_t>(head.pathLength - 1)};
}

BroadcastFile ReadBroadcastFile(const char* path) {
  TitleFileHandle file = TitleFileHandle::OpenForReading(path);
  return ReadBroadcastFile(file);
}

// The header is checked against the file's size before the vectors are sized, so a damaged count
// or dataSize cannot ask for more memory than the file has bytes.
BroadcastFile ReadBroadcastFile(TitleFileHandle& file) {
  BroadcastFile read;
  tagBroadcastHeader& h = read.header;
  const bool usable = file && file.ReadAt(0, &h, sizeof h) && h.entrySize == kBroadcastEntrySize &&
                      h.indexOffset >= kBroadcastHeaderSize && FitsFile(h, file.Size());
  if (usable) {
    read.index.resize(static_cast<std::size_t>(h.count));
    read.data.resize(static_cast<std::size_t>(h.dataSize));
    if (file.ReadAt(h.indexOffset, read.index.data(), read.index.size() * kBroadcastEntrySize) &&
        file.ReadAt(h.dataOffset, read.data.data(), read.data.size()) && EntriesInsideData(read.index, h))
      return read;
  }
  // A fresh object, since read may by now hold part of what failed the checks.
  return BroadcastFile{};
}

bool WriteBroadcastFile(const char* path, const char* store) {
  tagBroadcastHeader header;
  std::memcpy(&header, store, sizeof header);
  // Keeps the index copy inside the 8000 slots, whatever count the shared memory holds.
  const int count = std::clamp(header.count, 0, kStoreCapacity);
  const int memoryDataOffset = header.dataOffset;
  header.count = count;
  header.capacity = count;
  header.indexOffset = kBroadcastHeaderSize;
  header.dataOffset = kBroadcastHeaderSize + count * kBroadcastEntrySize;
  std::vector<BroadcastIndexEntry> index(static_cast<std::size_t>(count));
  if (count > 0) std::memcpy(index.data(), store + kBroadcastHeaderSize, index.size() * kBroadcastEntrySize);
  // With 10 records the data starts at 160 in the file and at 64080 in memory, so each offset
  // drops by 63920.
  for (BroadcastIndexEntry& entry : index) entry.offset += header.dataOffset - memoryDataOffset;

  return ReplaceWholeFile(path, {BlockOf(&header), BlockOf(index.data(), index.size()),
                                 {store + memoryDataOffset, static_cast<std::size_t>(std::max(header.dataSize, 0))}});
}

// The paths are gathered before index and data are moved out of read. An invalid file leaves
// everything but the header empty, and the next append then starts the file anew.
BroadcastAppendState ReadBroadcastAppendState(TitleFileHandle& file) {
  BroadcastFile read = ReadBroadcastFile(file);
  BroadcastAppendState state;
  state.valid = IsFileHeader(read.header);
  state.header = read.header;
  if (state.valid) {
    for (const BroadcastIndexEntry& entry : read.index)
      state.paths.emplace(BroadcastRecordPath(read.data.data() + (entry.offset - read.header.dataOffset), entry.length));
    state.index = std::move(read.index);
    state.data = std::move(read.data);
  }
  return state;
}

int AppendBroadcastRecord(const char* path, TitleFileHandle& file, int storeDay, const char* record, int length,
                          BroadcastAppendState& state) {
  const int today = TodayPacked();
  tagBroadcastHeader& header = state.header;
  if (state.valid && header.day > storeDay) return 0;
  // The file's day may be today while the store's day lies ahead, because a new file gets the
  // earlier of the two. Without the test against today, each further append would then throw away
  // the file just started.
  if (!state.valid || (header.day != storeDay && header.day != today))
    return StartFileAnew(path, file, std::min(today, storeDay), record, length, state);

  const std::string_view recordPath = BroadcastRecordPath(record, length);
  // Null data marks a malformed record, which is refused like a path already held.
  if (recordPath.data() == nullptr || state.paths.contains(recordPath)) return 0;
  if (header.count >= header.capacity) {
    const int grown = GrowFileWith(path, file, record, length, state);
    if (grown < 0) state.valid = false;
    return grown;
  }
  const BroadcastIndexEntry entry{header.dataOffset + header.dataSize, length};
  // The state's header is raised before the writes, as it is what gets written. A failed write
  // therefore leaves it ahead of the file, and the state has to be marked invalid.
  header.dataSize += length;
  header.count += 1;
  const bool written =
      file.WriteAt(header.indexOffset + static_cast<long long>(header.count - 1) * kBroadcastEntrySize, &entry,
                   sizeof entry) &&
      file.WriteAt(entry.offset, record, static_cast<std::size_t>(length)) && file.WriteAt(0, &header, sizeof header);
  if (!written) {
    state.valid = false;
    return -1;
  }
  state.paths.emplace(recordPath);
  state.index.push_back(entry);
  state.data.insert(state.data.end(), record, record + length);
  return 1;
}

int AppendBroadcastRecord(const char* path, int storeDay, const char* record, int length) {
  const win::FileWriteLock lock(win::MapPathForCreate(path), win::FileWriteLock::IfMissing::Make);
  if (!lock.Held()) return -1;
  // Read and written through the lock's descriptor: where locks are the process's (NFS), closing a descriptor
  // of its own would drop the lock.
  TitleFileHandle file = TitleFileHandle::Borrow(lock.Descriptor());
  // An empty file has no usable header, so its state is invalid and the record starts the file.
  BroadcastAppendState state = ReadBroadcastAppendState(file);
  return file ? AppendBroadcastRecord(path, file, storeDay, record, length, state) : -1;
}

// ---- The store in memory ---------------------------------------------------------------------------------

BroadcastStore::~BroadcastStore() {
  // Tested one by one, since Map can fail after the mapping was made and leave a handle without a
  // view.
  if (m_pMemory) UnmapViewOfFile(m_pMemory);
  if (m_hMapping) CloseHandle(m_hMapping);
}

// Needs mapped memory: the pointer is not checked here.
const tagBroadcastHeader& BroadcastStore::Header() const {
  return *reinterpret_cast<const tagBroadcastHeader*>(m_pMemory);
}

tagBroadcastHeader& BroadcastStore::MutableHeader() { return *reinterpret_cast<tagBroadcastHeader*>(m_pMemory); }

bool BroadcastStore::Map(const char* name, std::size_t size, std::string& message) {
  m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name);
  if (!m_hMapping) {
    message = "CreateFileMapping Failed...";
    return false;
  }
  m_pMemory = static_cast<char*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
  if (!m_pMemory) {
    message = "MapViewOfFile Failed...";
    return false;
  }
  // Set only on success; Load and Add measure against it what the memory can hold.
  m_size = size;
  message = std::string(name) + " MapViewOfFile Succeed!";
  return true;
}

// A file that cannot be read gives a zero header, so the store gets day 0 and no records, and the
// first Add with a later date goes through Reset.
void BroadcastStore::Load(const char* filePath) {
  if (!m_pMemory) return;
  const BroadcastFile file = ReadBroadcastFile(filePath);
  tagBroadcastHeader header = file.header;
  const int count = std::min(header.count, kStoreCapacity);
  // Data that does not fit is dropped as a whole together with its entries, but the file's day
  // stays.
  const bool dataFits = header.dataSize <= static_cast<long long>(m_size) - kStoreDataOffset;
  // For a file of capacity 100 this is 64080 - 880 = 63200, which takes an entry at 880 to 64080.
  const int moveBy = kStoreDataOffset - header.dataOffset;
  std::copy(std::begin(kTitleSignature), std::end(kTitleSignature), header.signature);
  header.headerSize = kBroadcastHeaderSize;
  header.entrySize = kBroadcastEntrySize;
  header.indexOffset = kBroadcastHeaderSize;
  header.capacity = kStoreCapacity;
  header.dataOffset = kStoreDataOffset;
  header.count = dataFits ? count : 0;
  header.dataSize = dataFits ? header.dataSize : 0;

  auto* index = reinterpret_cast<BroadcastIndexEntry*>(m_pMemory + kBroadcastHeaderSize);
  for (int i = 0; i < header.count; ++i)
    index[i] = {file.index[static_cast<std::size_t>(i)].offset + moveBy, file.index[static_cast<std::size_t>(i)].length};
  if (header.dataSize > 0)
    std::memcpy(m_pMemory + kStoreDataOffset, file.data.data(), static_cast<std::size_t>(header.dataSize));
  std::memcpy(m_pMemory, &header, sizeof header);
}

void BroadcastStore::Reset(int today, const char* filePath, const Reporter& report) {
  tagBroadcastHeader& header = MutableHeader();
  // Count goes to zero first, so a reader going by it finds no records while the rest of the
  // header changes.
  StoreReleased(header.count, 0);
  tagBroadcastHeader reset = NewHeader(today, kStoreCapacity, kStoreDataOffset);
  // Puts the memory's present mark back over the one NewHeader filled in.
  std::memcpy(reset.mark, header.mark, kBroadcastMarkSize);
  std::memcpy(&header, &reset, sizeof reset);
  const bool written = WriteBroadcastFile(filePath, m_pMemory);
  if (report) report(kStoreReset, kProgressCode);
  if (!written) ReportFileNotWritten(filePath, report);
}

int BroadcastStore::Add(const char* indexRecord, int kind, std::string_view path, const char* codes, int codeCount,
                        const char* filePath, const Reporter& report, const Appended& appended) {
  if (!m_pMemory || !indexRecord) return 0;
  const int date = info_record::Int(indexRecord, info_record::kChangeDate);
  const int today = TodayPacked();
  if (date < Header().day) return 0;
  // With the store at day 3 and today 5, a record of day 4 clears the store for day 5 and is then
  // refused as too old. Once the store is at today, a record dated later is taken without a reset.
  if (date > Header().day && Header().day != today) {
    Reset(today, filePath, report);
    if (date < today) return 0;
  }
  // Refers to the live header, so it shows the values after a reset, and the offset and slot below
  // must be worked out before dataSize and count are raised.
  const tagBroadcastHeader& header = Header();
  const auto refuse = [&] {
    if (report) report(kStoreFull, kProgressCode);
    return 0;
  };
  // The limit looks at the data already stored, so the last record may carry it past 1 MiB; the
  // check against m_size below is what keeps the copy inside the memory.
  if (header.count >= header.capacity || header.dataSize >= kStoreDataLimit) return refuse();
  const std::vector<char> record = BuildBroadcastRecord(indexRecord, kind, path, codes, codeCount);
  const long long end =
      static_cast<long long>(header.dataOffset) + header.dataSize + static_cast<long long>(record.size());
  if (end > static_cast<long long>(m_size)) return refuse();
  const BroadcastIndexEntry entry{header.dataOffset + header.dataSize, static_cast<std::int32_t>(record.size())};
  std::memcpy(m_pMemory + entry.offset, record.data(), record.size());
  std::memcpy(m_pMemory + kBroadcastHeaderSize + header.count * kBroadcastEntrySize, &entry, sizeof entry);
  tagBroadcastHeader& mutableHeader = MutableHeader();
  // dataSize goes up before count, so a reader that sees the new count also finds the data block
  // long enough for its last record.
  StoreReleased(mutableHeader.dataSize, header.dataSize + entry.length);
  StoreReleased(mutableHeader.count, header.count + 1);

  const int length = static_cast<int>(record.size());
  const int kept = AppendKept(filePath, record.data(), length);
  // A 0 from AppendKept, such as for a path the file already holds, is neither passed on nor
  // reported, and Add still answers 1 because the memory has the record.
  if (kept == 1 && appended) appended(record.data(), length);
  if (kept < 0) ReportFileNotWritten(filePath, report);
  return 1;
}

int BroadcastStore::AppendKept(const char* filePath, const char* record, int length) {
  // Held from the check of the kept state to the stamp after the append: another copy of the program
  // appending to the day's file in between would make both write at the same end.  Where locks are the
  // process's (NFS), closing any descriptor of the file drops the lock: the kept file read anew is read through
  // the lock's descriptor, and the one it replaces is closed only after the lock is given back.
  std::optional<TitleFileHandle> retired;
  // Has to stay below retired: locals are destroyed in reverse order, so the lock goes first and
  // the old descriptor after it.
  const win::FileWriteLock lock(win::MapPathForCreate(filePath), win::FileWriteLock::IfMissing::Make);
  if (!lock.Held()) return -1;
  // A new KeptFile has no handle yet, which sends it through the reading branch below.
  if (!m_file || m_file->path != filePath) m_file.emplace(filePath);
  KeptFile& kept = *m_file;
  const std::optional<struct stat> before = StampOf(kept.linuxPath);
  if (!kept.handle || !before || before->st_ino != kept.inode || before->st_size != kept.size) {
    retired = std::move(kept.handle);
    kept.handle.reset();
    TitleFileHandle held = TitleFileHandle::Borrow(lock.Descriptor());
    kept.state = ReadBroadcastAppendState(held);
    kept.handle.emplace(TitleFileHandle::OpenOrCreate(filePath));
    if (!*kept.handle) {
      m_file.reset();
      return -1;
    }
    kept.linuxPath = win::MapPath(filePath);  // the file exists now, whatever case its folders have
  }
  const int appended = AppendBroadcastRecord(filePath, *kept.handle, Header().day, record, length, kept.state);
  // The file as this append left it (a growth or a new start put another file in its place).
  struct stat after {};
  // Asks the handle rather than the path, so the stamp belongs to the very file the state
  // describes. If the state is invalid or the stamp fails, the kept file is forgotten and the next
  // append reads it anew.
  if (!kept.state.valid || ::fstat(kept.handle->Descriptor(), &after) != 0) {
    m_file.reset();
    return appended;
  }
  kept.inode = after.st_ino;
  kept.size = after.st_size;
  return appended;
}

}  // namespace sifterra
