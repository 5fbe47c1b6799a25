#include "data/TitleFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/AsciiCase.h"
#include "data/TitleFileHandle.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "win/sound.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace sifterra {

namespace info_record {

void SetCheckWord(char* record) {
  const auto check = CZylDataChannelCtrl::CalCRC(record + kCheckedFrom, kSize - kCheckedFrom);
  SetInt(record, kCheckWord, static_cast<std::int32_t>(check));
}

}  // namespace info_record

namespace {

using info_record::Int;
using info_record::SetInt;

constexpr DWORD kFailureBeepHz = 1200;
constexpr DWORD kFailureBeepMs = 30;
constexpr DWORD kNameIdBeepMs = 50;
constexpr DWORD kPauseMs = 3;
// The shortest directory name an index merge takes.
constexpr std::size_t kShortestIndexDirectory = 19;

// The writer's and the appender's ending: a failed write beeps, is logged and answers -1; then the pause.
int FinishWriting(const char* path, bool written) {
  if (!written) {
    Beep(kFailureBeepHz, kFailureBeepMs);
    win::Log(win::LogLevel::Warning, std::string("Sifterra: writing \"") + path + "\" failed");
  }
  Sleep(kPauseMs);
  return written ? 0 : -1;
}

std::string_view EntryNameOf(const NameIndexEntry& entry) {
  return std::string_view(entry.name, strnlen(entry.name, sizeof entry.name));
}

bool SameNameIgnoringAsciiCase(const NameIndexEntry& stored, const NameIndexEntry& lowered) {
  NameIndexEntry copy = stored;
  LowerAsciiLetters(copy.name, sizeof copy.name);
  return EntryNameOf(copy) == EntryNameOf(lowered);
}

// The id a new entry is stored with: the one its name gives under the rule; under rule 1 a caller's id that
// disagrees is sounded.
std::int32_t IdForNewEntry(const NameIndexEntry& entry, int idRule) {
  const std::int32_t id = NameIndexId(entry.name, idRule);
  if (idRule == kDatedNameRule && id != entry.id) Beep(kFailureBeepHz, kNameIdBeepMs);
  return id;
}

// The number read as atoi does from the name's character `back` places before its end; 0 when that is
// before the first character.  Overflow wraps.
std::uint32_t NumberFromEnd(std::string_view name, std::size_t back) {
  if (back > name.size()) return 0;
  std::string_view text = name.substr(name.size() - back);
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::uint32_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) value = value * 10 + (text[pos] - '0');
  return negative ? 0u - value : value;
}

// `count` index entries as a block of a file.
std::string_view EntriesBlock(const NameIndexEntry* entries, int count) {
  return entries != nullptr && count > 0 ? BlockOf(entries, static_cast<std::size_t>(count)) : std::string_view();
}

// `count` records of recordSize bytes as a block of a file.
std::string_view RecordsBlock(const char* records, int count, int recordSize) {
  if (count <= 0 || records == nullptr) return {};
  return {records, static_cast<std::size_t>(count) * static_cast<std::size_t>(recordSize)};
}

bool WriteTitleRecords(TitleFileHandle& file, long long offset, const char* records, int count, int recordSize) {
  const std::string_view block = RecordsBlock(records, count, recordSize);
  return block.empty() || file.WriteAt(offset, block.data(), block.size());
}

// The distinct names of a whole-file write, numbered in order of first use: open addressing over a table of
// a power of two slots, so a write naming many directories looks each name up without a division.
class NameNumbers {
 public:
  explicit NameNumbers(std::size_t names) : m_slots(std::bit_ceil(std::max<std::size_t>(2 * names, 16)), kFree) {}

  // The name's number; a name not seen before gets the next one, and isNew.
  std::size_t Take(std::string_view name, bool& isNew) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(name) & mask;; slot = (slot + 1) & mask) {
      std::size_t& number = m_slots[slot];
      if (number == kFree) {
        number = m_names.size();
        m_names.push_back(name);
        isNew = true;
        return number;
      }
      if (m_names[number] == name) {
        isNew = false;
        return number;
      }
    }
  }

 private:
  static constexpr std::size_t kFree = SIZE_MAX;
  std::vector<std::size_t> m_slots;
  std::vector<std::string_view> m_names;  // in the caller's array
};

// The name index of a whole-file write from one entry per record: names lowered in place, distinct names in
// order of first use, and each record's name-index key set to its entry's id.
std::vector<NameIndexEntry> BuildNameIndex(char* records, int count, int recordSize, NameIndexEntry* names,
                                           int idRule) {
  std::vector<NameIndexEntry> index;
  NameNumbers numbers(static_cast<std::size_t>(count));
  const bool keyed = records != nullptr && recordSize >= info_record::kSize;
  for (int i = 0; i < count; ++i) {
    const std::size_t length = LowerAsciiLetters(names[i].name, sizeof names[i].name);
    bool isNew = false;
    const std::size_t number = numbers.Take(std::string_view(names[i].name, length), isNew);
    if (isNew) {
      NameIndexEntry entry = names[i];
      entry.id = IdForNewEntry(entry, idRule);
      index.push_back(entry);
    }
    if (keyed) SetInt(records + static_cast<std::size_t>(i) * recordSize, info_record::kNameKey, index[number].id);
  }
  return index;
}

// A new file in place of one the appender does not accept: the header, the name entry as the caller gave it,
// the records.
bool StartAnew(const char* path, const char* records, int count, int recordSize, int kind, const void* key,
               const NameIndexEntry* nameEntry) {
  TitleFileHeader header = NewTitleHeader(kind, recordSize, count);
  if (key != nullptr) {
    std::memcpy(header.firstKey, key, kTitleKeySize);
    std::memcpy(header.lastKey, key, kTitleKeySize);
  }
  const int names = nameEntry != nullptr ? 1 : 0;
  if (names) {
    header.nameCount = header.nameCapacity = 1;
    header.nameEntrySize = kNameEntrySize;
  }
  return ReplaceWholeFile(path, {BlockOf(&header), EntriesBlock(nameEntry, names),
                                 RecordsBlock(records, count, recordSize)});
}

// The header's keys widened by a key: a smaller one becomes firstKey, a greater one (of other bytes) lastKey.
void WidenKeys(TitleFileHeader& header, const void* key) {
  if (CompareTitleKeys(key, header.firstKey) < 0) std::memcpy(header.firstKey, key, kTitleKeySize);
  if (std::memcmp(key, header.lastKey, kTitleKeySize) != 0 && CompareTitleKeys(key, header.lastKey) > 0) {
    std::memcpy(header.lastKey, key, kTitleKeySize);
  }
}

// What an appended file held before: its records and its name index.
struct StoredShape {
  int count;
  int nameCapacity;
  long long indexBytes;
};

// The stored index (nameCapacity entries) with the entry's name: the entry takes the id of a stored one of the
// same name (ASCII case aside), or joins the index with the id its name gives.  The header follows.
std::vector<NameIndexEntry> IndexWithName(TitleFileHandle& file, TitleFileHeader& header, NameIndexEntry& nameEntry,
                                          int idRule) {
  LowerAsciiLetters(nameEntry.name, sizeof nameEntry.name);
  std::vector<NameIndexEntry> index(header.nameCapacity);
  if (!file.ReadAt(kTitleHeaderSize, index.data(), index.size() * kNameEntrySize)) index.assign(index.size(), {});
  const auto inUse = index.begin() + header.nameCount;
  const auto found = std::find_if(index.begin(), inUse,
                                  [&](const NameIndexEntry& e) { return SameNameIgnoringAsciiCase(e, nameEntry); });
  if (found != inUse) {
    nameEntry.id = found->id;
    return index;
  }
  NameIndexEntry entry = nameEntry;
  entry.id = IdForNewEntry(entry, idRule);
  const int slot = header.nameCount;
  if (static_cast<int>(index.size()) <= slot) index.resize(slot + 1);
  index[slot] = entry;
  header.nameCount = slot + 1;
  header.nameCapacity = std::max(header.nameCapacity, header.nameCount);
  header.nameEntrySize = kNameEntrySize;
  return index;
}

// An append whose index fits the stored one: the room first, then the index (an entry taken into a slot not yet
// in use changes nothing a reader sees) and the records behind the stored ones, and the header that counts
// them last, so an append that fails or is cut short leaves the stored records readable.
bool AppendInPlace(TitleFileHandle& file, const TitleFileHeader& header, const StoredShape& old,
                   const std::vector<NameIndexEntry>& index, const char* records, int count, int recordSize) {
  const long long appendAt = kTitleHeaderSize + old.indexBytes + static_cast<long long>(old.count) * recordSize;
  const std::string_view entries = EntriesBlock(index.data(), static_cast<int>(index.size()));
  return file.Reserve(appendAt + static_cast<long long>(std::max(count, 0)) * recordSize) &&
         (entries.empty() || file.WriteAt(kTitleHeaderSize, entries.data(), entries.size())) &&
         WriteTitleRecords(file, appendAt, records, count, recordSize) && file.WriteAt(0, &header, sizeof header);
}

// An append that grows the name index moves every stored record: the whole file is written beside and renamed
// over it.
bool RewriteWithGrownIndex(const char* path, TitleFileHandle& file, const TitleFileHeader& header,
                           const StoredShape& old, const std::vector<NameIndexEntry>& index, const char* records,
                           int count, int recordSize) {
  std::vector<char> stored(static_cast<std::size_t>(old.count) * recordSize);
  return file.ReadAt(kTitleHeaderSize + old.indexBytes, stored.data(), stored.size()) &&
         ReplaceWholeFile(path, {BlockOf(&header), EntriesBlock(index.data(), header.nameCapacity),
                                 {stored.data(), stored.size()}, RecordsBlock(records, count, recordSize)});
}

// Whether the header's index and records lie inside a file of fileSize bytes.
bool FitsInFile(const TitleFileHeader& header, long long fileSize) {
  if (header.recordCount < 0 || header.recordSize < 0 || header.nameCapacity < 0 || header.nameEntrySize < 0) {
    return false;
  }
  const long long needed = kTitleHeaderSize + static_cast<long long>(header.nameCapacity) * header.nameEntrySize +
                           static_cast<long long>(header.recordCount) * header.recordSize;
  return needed <= fileSize;
}

// A name index of 84-byte entries, or none; never more entries in use than stored.
bool HasUsableIndexFields(const TitleFileHeader& header) {
  return header.nameCount >= 0 && header.nameCount <= header.nameCapacity &&
         (header.nameCapacity == 0 || header.nameEntrySize == kNameEntrySize);
}

bool IsIndexedHeader(const TitleFileHeader& header) {
  return HasTitleMark(header) && header.recordSize == info_record::kSize && header.headerSize == kTitleHeaderSize;
}

void ShowNoIndex(TitleFileHeader& header) {
  header.nameCount = 0;
  header.nameCapacity = 0;
  header.nameEntrySize = kNameEntrySize;
}

bool SameTextFileAndName(const char* a, const char* b) {
  return std::strncmp(a + info_record::kTextFileName, b + info_record::kTextFileName, info_record::kTextFileNameSize) ==
             0 &&
         Int(a, info_record::kNameKey) == Int(b, info_record::kNameKey);
}

enum class MergeKind { Link, Index };

// The index entry of dirName, appended to the index when it is new; nullopt when a removal names a directory
// the index lacks.
std::optional<NameIndexEntry> EntryForDirectory(std::vector<NameIndexEntry>& index, const char* dirName,
                                                const char* record, int remove, MergeKind kind) {
  NameIndexEntry entry{};
  win::CopyToField(entry.name, dirName);
  const auto found = std::find_if(index.begin(), index.end(),
                                  [&](const NameIndexEntry& e) { return EntryNameOf(e) == EntryNameOf(entry); });
  if (found != index.end()) return *found;
  if (remove) return std::nullopt;
  entry.id = kind == MergeKind::Link ? Int(record, info_record::kChangeDate) : NameIndexId(dirName, kNumberedNameRule);
  index.push_back(entry);
  return entry;
}

constexpr int kNoStoredMatch = -1;
constexpr int kIdenticalStored = -2;

// The stored record a merge replaces or removes, kNoStoredMatch, or kIdenticalStored when adding a record
// that is stored already.
int FindStoredMatch(const char* records, int count, const char* record, int remove) {
  constexpr std::size_t kSize = info_record::kSize;
  for (int i = 0; i < count; ++i) {
    const char* candidate = records + i * kSize;
    if (remove) {
      const bool sameBeyondKey = std::memcmp(candidate + info_record::kInfoKey, record + info_record::kInfoKey,
                                             kSize - info_record::kInfoKey) == 0;
      if (sameBeyondKey || SameTextFileAndName(candidate, record)) return i;
    } else if (std::memcmp(candidate, record, kSize) == 0) {
      return kIdenticalStored;
    } else if (SameTextFileAndName(candidate, record)) {
      return i;
    }
  }
  return kNoStoredMatch;
}

// A read of the file and the write it leads to, with the file held throughout.
int MergeRecord(const char* path, const char* dirName, char* record, int remove, MergeKind kind) {
  const TitleFileHold file(path);
  if (!file.Held()) {
    FinishWriting(path, false);
    return kMergeFailed;
  }
  int count = 0;
  TitleFileHeader header{};
  std::unique_ptr<NameIndexEntry[]> stored;
  std::unique_ptr<char[]> records = ReadIndexedTitleFile(file, count, &header, stored);
  if (kind == MergeKind::Index && std::strlen(dirName) < kShortestIndexDirectory) return 0;

  std::vector<NameIndexEntry> index;
  if (stored) index.assign(stored.get(), stored.get() + std::min(header.nameCount, header.nameCapacity));
  std::optional<NameIndexEntry> entry = EntryForDirectory(index, dirName, record, remove, kind);
  if (!entry) return 0;
  SetInt(record, info_record::kNameKey, entry->id);
  info_record::SetCheckWord(record);

  constexpr std::size_t kSize = info_record::kSize;
  const int matched = FindStoredMatch(records.get(), count, record, remove);
  if (matched == kIdenticalStored) return 0;
  const int idRule = kind == MergeKind::Link ? kDatedNameRule : kNumberedNameRule;
  if (matched < 0) {
    if (remove) return 0;
    return file.Update(record, 1, kSize, kIndexedTitleKind, record, &*entry, idRule) >= 0 ? 1 : kMergeFailed;
  }
  char* target = records.get() + matched * kSize;
  if (remove) {
    std::memmove(target, target + kSize, (count - matched - 1) * kSize);
    --count;
  } else {
    std::memcpy(target, record, kSize);
  }
  if (count == 0) {
    DeleteFileA(path);
    return 0;
  }
  const int written =
      file.Write(records.get(), count, kSize, kIndexedTitleKind, records.get(), records.get() + (count - 1) * kSize,
                 index.data(), static_cast<int>(index.size()), 1, idRule);
  return written >= 0 ? 1 : kMergeFailed;
}

// The packed date one calendar month before today, on the same day number.
int MonthBeforeToday() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int year = now.wMonth == 1 ? now.wYear - 1 : now.wYear;
  const int month = now.wMonth == 1 ? 12 : now.wMonth - 1;
  return year * 10000 + month * 100 + now.wDay;
}

// The sorted records a trim keeps by the window: changed within the last month or not after their input, and
// when these are still too many, walked from the oldest with a quota of maxCount, keeping the ones marked to
// be kept first until the rest fit the quota.
std::vector<char> KeepByWindow(const std::vector<char>& sorted, int maxCount) {
  constexpr std::size_t kSize = info_record::kSize;
  const int monthBefore = MonthBeforeToday();
  std::vector<char> recent;
  for (std::size_t at = 0; at < sorted.size(); at += kSize) {
    const char* record = sorted.data() + at;
    const int changed = Int(record, info_record::kChangeDate);
    if (changed <= Int(record, info_record::kInputDate) || changed >= monthBefore) {
      recent.insert(recent.end(), record, record + kSize);
    }
  }
  const int count = static_cast<int>(recent.size() / kSize);
  if (count <= maxCount) return recent;
  std::vector<char> kept;
  int quota = maxCount;
  for (int i = 0; i < count; ++i) {
    const char* record = recent.data() + i * kSize;
    if (count - i < quota) {
      kept.insert(kept.end(), record, static_cast<const char*>(recent.data() + recent.size()));
      break;
    }
    if (record[info_record::kKeepFirst] == 1) {
      kept.insert(kept.end(), record, record + kSize);
      --quota;
    }
  }
  return kept;
}

// Stamps the records that carry no check word yet (0) or the right one; a record whose check word is wrong is
// damaged or not a record at all (a file torn by a crash), and keeps its word, so no reader takes it for
// sound.  Answers how many were left so.
int SetCheckWords(std::vector<char>& records) {
  int wrong = 0;
  for (std::size_t at = 0; at < records.size(); at += info_record::kSize) {
    char* record = &records[at];
    const std::int32_t stored = Int(record, info_record::kCheckWord);
    info_record::SetCheckWord(record);
    if (stored != 0 && stored != Int(record, info_record::kCheckWord)) {
      SetInt(record, info_record::kCheckWord, stored);
      ++wrong;
    }
  }
  return wrong;
}

void SetCheckWordsLogged(const char* path, std::vector<char>& records) {
  if (const int wrong = SetCheckWords(records))
    win::Log(win::LogLevel::Warning, std::string("Sifterra: ") + path + " holds " + std::to_string(wrong) +
                                         " records whose check word is wrong; they were not stamped");
}

void SortAscending(std::vector<char>& records) {
  const int count = static_cast<int>(records.size() / info_record::kSize);
  char swap[info_record::kSize];
  if (count > 1) SortRecordsByKey(records.data(), swap, 0, count - 1, true);
}

// Writes a trimmed file beside the old one and renames it over.
int RewriteTrimmed(const char* path, TitleFileHeader header, std::vector<NameIndexEntry>& index,
                   const std::vector<char>& records) {
  const int count = static_cast<int>(records.size() / info_record::kSize);
  header.recordCount = count;
  header.recordSize = info_record::kSize;
  header.headerSize = kTitleHeaderSize;
  std::memcpy(header.firstKey, records.data(), kTitleKeySize);
  std::memcpy(header.lastKey, records.data() + records.size() - info_record::kSize, kTitleKeySize);
  const int indexBytes = PurgeNameIndex(index.data(), header, records.data());
  const bool written = ReplaceWholeFile(path, {BlockOf(&header), {reinterpret_cast<const char*>(index.data()),
                                                                  static_cast<std::size_t>(indexBytes)},
                                               {records.data(), records.size()}});
  if (!written) win::Log(win::LogLevel::Warning, std::string("Sifterra: trimming \"") + path + "\" failed");
  return written ? 1 : 0;
}

}  // namespace

TitleFileHeader NewTitleHeader(std::int32_t kind, std::int32_t recordSize, std::int32_t recordCount) {
  TitleFileHeader header{};
  std::memcpy(header.mark, kTitleMarkText, kTitleMarkSize);
  std::copy(std::begin(kTitleSignature), std::end(kTitleSignature), header.signature);
  header.kind = kind;
  header.headerSize = kTitleHeaderSize;
  header.recordSize = recordSize;
  header.recordCount = recordCount;
  return header;
}

bool HasTitleMark(const TitleFileHeader& header) {
  return std::memcmp(header.mark, kTitleMarkText, kTitleMarkSize) == 0;
}

int CompareTitleKeys(const void* a, const void* b) {
  const char* left = static_cast<const char*>(a);
  const char* right = static_cast<const char*>(b);
  for (const int offset : {info_record::kInputDate, info_record::kInputTime, info_record::kInfoKey}) {
    const std::int32_t x = Int(left, offset);
    const std::int32_t y = Int(right, offset);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::int32_t NameIndexId(const char* name, int idRule) {
  const std::string_view text(name, strnlen(name, kNameLength));
  const auto n = [&](std::size_t back) { return NumberFromEnd(text, back); };
  const std::uint32_t id =
      idRule == kDatedNameRule ? n(12) * 10000u + n(5) : (n(18) * 1000u + n(14) - 1900u) * 1000u + n(7);
  return static_cast<std::int32_t>(id);
}

namespace {

int WriteWholeHeld(const char* path, char* records, int count, int recordSize, int kind, const void* firstKey,
                   const void* lastKey, NameIndexEntry* names, int nameCount, int namesAsGiven, int idRule) {
  TitleFileHeader header = NewTitleHeader(kind, recordSize, count);
  if (firstKey != nullptr && lastKey != nullptr) {
    std::memcpy(header.firstKey, firstKey, kTitleKeySize);
    std::memcpy(header.lastKey, lastKey, kTitleKeySize);
  }
  std::vector<NameIndexEntry> built;
  const NameIndexEntry* index = nullptr;
  int indexCount = 0;
  if (names != nullptr && namesAsGiven) {
    index = names;
    indexCount = std::max(nameCount, 0);
  } else if (names != nullptr && count > 0) {
    built = BuildNameIndex(records, count, recordSize, names, idRule);
    index = built.data();
    indexCount = static_cast<int>(built.size());
  }
  if (index != nullptr) {
    header.nameCount = header.nameCapacity = indexCount;
    header.nameEntrySize = kNameEntrySize;
  }
  return FinishWriting(path, ReplaceWholeFile(path, {BlockOf(&header), EntriesBlock(index, indexCount),
                                                     RecordsBlock(records, count, recordSize)}));
}

int UpdateHeld(const char* path, TitleFileHandle file, const char* records, int count, int recordSize, int kind,
               const void* key, NameIndexEntry* nameEntry, int idRule) {
  TitleFileHeader header{};
  const bool accepted = file && file.ReadAt(0, &header, sizeof header) && HasTitleMark(header) &&
                        header.recordSize == recordSize && header.kind == kind &&
                        header.headerSize == kTitleHeaderSize && HasUsableIndexFields(header) &&
                        FitsInFile(header, file.Size());
  if (!accepted) return FinishWriting(path, StartAnew(path, records, count, recordSize, kind, key, nameEntry));

  const StoredShape old{header.recordCount, header.nameCapacity,
                        static_cast<long long>(header.nameCapacity) * header.nameEntrySize};
  header.recordCount += count;
  if (key != nullptr) WidenKeys(header, key);
  const std::vector<NameIndexEntry> index =
      nameEntry != nullptr ? IndexWithName(file, header, *nameEntry, idRule) : std::vector<NameIndexEntry>();
  if (header.nameCapacity != old.nameCapacity)
    return FinishWriting(path, RewriteWithGrownIndex(path, file, header, old, index, records, count, recordSize));
  return FinishWriting(path, AppendInPlace(file, header, old, index, records, count, recordSize));
}

}  // namespace

// Every writer holds the file (win::FileWriteLock) from its read to its last write: another copy of the
// program appending at once would write at the same end and count the same records, and a whole rewrite in
// between would take an append in place with the file it replaces.
TitleFileHold::TitleFileHold(const char* path)
    : path_(path), lock_(win::MapPathForCreate(path), win::FileWriteLock::IfMissing::Make) {}

TitleFileHandle TitleFileHold::File() const { return TitleFileHandle::Borrow(lock_.Descriptor()); }

int TitleFileHold::Write(char* records, int count, int recordSize, int kind, const void* firstKey, const void* lastKey,
                         NameIndexEntry* names, int nameCount, int namesAsGiven, int idRule) const {
  if (!Held()) return FinishWriting(path_.c_str(), false);
  return WriteWholeHeld(path_.c_str(), records, count, recordSize, kind, firstKey, lastKey, names, nameCount,
                        namesAsGiven, idRule);
}

int TitleFileHold::Update(const char* records, int count, int recordSize, int kind, const void* key,
                          NameIndexEntry* nameEntry, int idRule) const {
  if (!Held()) return FinishWriting(path_.c_str(), false);
  return UpdateHeld(path_.c_str(), File(), records, count, recordSize, kind, key, nameEntry, idRule);
}

int WriteTitleFile(const char* path, char* records, int count, int recordSize, int kind, const void* firstKey,
                   const void* lastKey, NameIndexEntry* names, int nameCount, int namesAsGiven, int idRule) {
  return TitleFileHold(path).Write(records, count, recordSize, kind, firstKey, lastKey, names, nameCount,
                                   namesAsGiven, idRule);
}

int UpdateTitleFile(const char* path, const char* records, int count, int recordSize, int kind, const void* key,
                    NameIndexEntry* nameEntry, int idRule) {
  return TitleFileHold(path).Update(records, count, recordSize, kind, key, nameEntry, idRule);
}

int MergeLinkFile(const char* path, const char* dirName, char* record, int remove) {
  return MergeRecord(path, dirName, record, remove, MergeKind::Link);
}

int MergeIndexFile(const char* path, const char* dirName, char* record, int remove) {
  return MergeRecord(path, dirName, record, remove, MergeKind::Index);
}

int TrimTitleFile(const char* path, int fromDate, int maxCount, int recomputeChecks, int byWindow) {
  const win::FileWriteLock lock(win::MapPathForCreate(path), win::FileWriteLock::IfMissing::Leave);
  if (!lock.Held()) return 0;
  TitleFileHandle file = TitleFileHandle::Borrow(lock.Descriptor());  // a file of its own would drop the lock
  if (!file) return 0;
  TitleFileHeader header{};
  const bool usable = file.ReadAt(0, &header, sizeof header) && IsIndexedHeader(header) && header.recordCount > 0 &&
                      HasUsableIndexFields(header) && FitsInFile(header, file.Size());
  std::vector<NameIndexEntry> index(usable ? header.nameCapacity : 0);
  std::vector<char> records(usable ? static_cast<std::size_t>(header.recordCount) * info_record::kSize : 0);
  if (!usable || !file.ReadAt(kTitleHeaderSize, index.data(), index.size() * kNameEntrySize) ||
      !file.ReadAt(kTitleHeaderSize + static_cast<long long>(index.size()) * kNameEntrySize, records.data(),
                   records.size())) {
    file.Close();
    DeleteFileA(path);
    return 0;
  }
  if (header.nameCapacity == 0) header.nameEntrySize = 0;

  std::vector<char> kept;
  for (std::size_t at = 0; at < records.size(); at += info_record::kSize) {
    if (Int(&records[at], info_record::kChangeDate) >= fromDate) {
      kept.insert(kept.end(), records.begin() + at, records.begin() + at + info_record::kSize);
    }
  }
  const int keptCount = static_cast<int>(kept.size() / info_record::kSize);
  file.Close();
  if (kept.size() == records.size() && keptCount <= maxCount) {
    if (recomputeChecks) SetCheckWordsLogged(path, kept);
    SortAscending(kept);
    if (std::memcmp(header.firstKey, kept.data(), kTitleKeySize) == 0 &&
        std::memcmp(header.lastKey, kept.data() + kept.size() - info_record::kSize, kTitleKeySize) == 0) {
      return 1;
    }
    return RewriteTrimmed(path, header, index, kept);
  }
  if (recomputeChecks) SetCheckWordsLogged(path, kept);
  SortAscending(kept);
  if (keptCount > maxCount) {
    if (byWindow) {
      kept = KeepByWindow(kept, maxCount);
    } else {
      kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(std::max(maxCount, 0)) * info_record::kSize);
    }
  }
  if (kept.empty()) {
    DeleteFileA(path);
    return 1;
  }
  return RewriteTrimmed(path, header, index, kept);
}

namespace {

std::unique_ptr<char[]> ReadIndexed(TitleFileHandle& file, int& count, TitleFileHeader* header,
                                    std::unique_ptr<NameIndexEntry[]>& index) {
  count = 0;
  index.reset();
  if (header == nullptr) return nullptr;
  *header = TitleFileHeader{};
  if (!file) return nullptr;
  if (!file.ReadAt(0, header, sizeof *header) || !IsIndexedHeader(*header)) {
    *header = TitleFileHeader{};
    return nullptr;
  }
  if (header->nameCapacity <= 0 || header->nameCount <= 0 || header->nameEntrySize != kNameEntrySize ||
      header->nameCount > header->nameCapacity || header->recordCount <= 0 || !FitsInFile(*header, file.Size())) {
    ShowNoIndex(*header);
    return nullptr;
  }
  auto entries = std::make_unique<NameIndexEntry[]>(header->nameCapacity);
  const std::size_t recordBytes = static_cast<std::size_t>(header->recordCount) * info_record::kSize;
  auto records = std::make_unique<char[]>(recordBytes);
  const long long indexBytes = static_cast<long long>(header->nameCapacity) * kNameEntrySize;
  if (!file.ReadAt(kTitleHeaderSize, entries.get(), indexBytes) ||
      !file.ReadAt(kTitleHeaderSize + indexBytes, records.get(), recordBytes)) {
    return nullptr;
  }
  count = header->recordCount;
  index = std::move(entries);
  return records;
}

std::unique_ptr<char[]> ReadRecords(TitleFileHandle& file, int& count, int recordSize) {
  count = 0;
  if (recordSize <= 0) return nullptr;
  TitleFileHeader header{};
  if (!file || !file.ReadAt(0, &header, sizeof header) || !HasTitleMark(header) || header.recordSize != recordSize ||
      header.headerSize != kTitleHeaderSize || header.recordCount < 0 ||
      kTitleHeaderSize + static_cast<long long>(header.recordCount) * recordSize > file.Size()) {
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(header.recordCount) * recordSize;
  auto records = std::make_unique_for_overwrite<char[]>(bytes);
  if (!file.ReadAt(kTitleHeaderSize, records.get(), bytes)) return nullptr;
  count = header.recordCount;
  return records;
}

}  // namespace

std::unique_ptr<char[]> ReadIndexedTitleFile(const char* path, int& count, TitleFileHeader* header,
                                             std::unique_ptr<NameIndexEntry[]>& index) {
  if (path == nullptr) {
    count = 0;
    index.reset();
    return nullptr;
  }
  TitleFileHandle file = TitleFileHandle::OpenForReading(path);
  return ReadIndexed(file, count, header, index);
}

std::unique_ptr<char[]> ReadIndexedTitleFile(const TitleFileHold& held, int& count, TitleFileHeader* header,
                                             std::unique_ptr<NameIndexEntry[]>& index) {
  TitleFileHandle file = held.File();
  return ReadIndexed(file, count, header, index);
}

std::unique_ptr<char[]> ReadTitleRecords(const TitleFileHold& held, int& count, int recordSize) {
  TitleFileHandle file = held.File();
  return ReadRecords(file, count, recordSize);
}


std::unique_ptr<char[]> ReadTitleRecords(const char* path, int& count, int recordSize) {
  if (path == nullptr) {
    count = 0;
    return nullptr;
  }
  TitleFileHandle file = TitleFileHandle::OpenForReading(path);
  return ReadRecords(file, count, recordSize);
}

int IsIndexFile(const char* path) {
  TitleFileHandle file = TitleFileHandle::OpenExisting(path);
  TitleFileHeader header{};
  return file && file.ReadAt(0, &header, sizeof header) && IsIndexedHeader(header) ? 1 : 0;
}

void SortRecordsByKey(char* records, char* swap, int low, int high, bool ascending) {
  constexpr std::size_t kSize = info_record::kSize;
  const auto before = [ascending](const char* a, const char* b) {
    const int order = CompareTitleKeys(a, b);
    return ascending ? order < 0 : order > 0;
  };
  while (low < high) {
    char pivot[kTitleKeySize];
    std::memcpy(pivot, records + (low + (high - low) / 2) * kSize, kTitleKeySize);
    int i = low;
    int j = high;
    while (i <= j) {
      while (before(records + i * kSize, pivot)) ++i;
      while (before(pivot, records + j * kSize)) --j;
      if (i <= j) {
        if (i != j) {
          std::memcpy(swap, records + i * kSize, kSize);
          std::memcpy(records + i * kSize, records + j * kSize, kSize);
          std::memcpy(records + j * kSize, swap, kSize);
        }
        ++i;
        --j;
      }
    }
    // The smaller part recursively and the larger one in the loop, so the depth stays logarithmic.
    if (j - low < high - i) {
      SortRecordsByKey(records, swap, low, j, ascending);
      low = i;
    } else {
      SortRecordsByKey(records, swap, i, high, ascending);
      high = j;
    }
  }
}

int PurgeNameIndex(NameIndexEntry* index, TitleFileHeader& header, const char* records) {
  if (static_cast<long long>(header.nameEntrySize) * header.nameCapacity <= 0) return 0;
  if (header.recordCount <= 0 || records == nullptr) {
    ShowNoIndex(header);
    return 0;
  }
  int inUse = std::clamp(header.nameCount, 0, header.nameCapacity);
  const auto referenced = [&](std::int32_t id) {
    for (int r = 0; r < header.recordCount; ++r) {
      if (Int(records + static_cast<std::size_t>(r) * info_record::kSize, info_record::kNameKey) == id) return true;
    }
    return false;
  };
  const NameIndexEntry* end =
      std::remove_if(index, index + inUse, [&](const NameIndexEntry& e) { return !referenced(e.id); });
  const int remaining = static_cast<int>(end - index);
  header.nameCount = remaining;
  if (remaining != inUse) header.nameCapacity = remaining;
  return header.nameEntrySize * header.nameCapacity;
}

}  // namespace sifterra
