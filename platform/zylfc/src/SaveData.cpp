/*
 * Keeps registered variables and arrays of records in one sealed file and puts them back into
 * memory. SaveDataSet maps ids to addresses, while the encoding and decoding functions turn its
 * entries and record arrays into bytes and back. A read goes from file to entries to decoded
 * arrays, then asks the caller's room for records, and writes to registered memory after all of
 * that has succeeded. A save starts from the entries already in the file, so ids that this set
 * doesn't register survive it. A struct has to be registered before its members and before an
 * array that uses it.
 */
#include "zylfc/SaveData.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "SealedFile.h"
#include "win/cstring.h"
#include "win/path.h"

namespace zylfc {
namespace {

// The first tag opens the whole file, the second opens one array's bytes inside an entry. The
// array encoding adds no CRC of its own, as the file's seal covers it once it is an entry.
constexpr std::string_view kMagic = "ZSD1";
constexpr std::string_view kArrayTag = "ZSA1";
// The fewest bytes a record (its member count) and a member (id, kind, an int32 or a text length) take.
constexpr std::size_t kMinRecordBytes = kWordSize;
constexpr std::size_t kMinMemberBytes = 3 * kWordSize;

// The bytes of a file no larger than a saved-data file may be; nullopt for a missing or larger one.
std::optional<std::string> ReadBoundedFile(const std::string& linuxPath) {
  std::error_code error;
  const auto size = std::filesystem::file_size(linuxPath, error);
  // Checking the size before reading keeps an oversized file out of memory. The error_code
  // overload reports a missing file here instead of throwing.
  if (error || size > kMaxSaveDataFileSize) return std::nullopt;
  return win::ReadWholeFile(linuxPath);
}

// Writes id, kind and payload, the order in which ReadRecord and ReadMemberValue take them back.
// An integer member takes 12 bytes; the text "ab" takes 14, three words and two bytes.
void AppendMember(std::string& out, int memberId, const SaveDataMemberValue& value) {
  AppendWord(out, static_cast<std::uint32_t>(memberId));
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    AppendWord(out, static_cast<std::uint32_t>(SaveDataMemberKind::Int));
    AppendWord(out, static_cast<std::uint32_t>(*number));
  } else {
    const std::string& text = std::get<std::string>(value);
    AppendWord(out, static_cast<std::uint32_t>(SaveDataMemberKind::Text));
    AppendWord(out, static_cast<std::uint32_t>(text.size()));
    out += text;
  }
}

std::optional<SaveDataMemberValue> ReadMemberValue(FieldReader& reader) {
  const std::optional<std::uint32_t> kind = reader.Word();
  // A missing kind word leaves an empty optional, which equals neither kind, so cut-off input and
  // an unknown kind both end at the nullopt below.
  if (kind == static_cast<std::uint32_t>(SaveDataMemberKind::Int)) {
    const std::optional<std::uint32_t> number = reader.Word();
    if (number) return static_cast<std::int32_t>(*number);
  } else if (kind == static_cast<std::uint32_t>(SaveDataMemberKind::Text)) {
    const std::optional<std::string_view> text = reader.CountedBytes();
    if (text) return std::string(*text);
  }
  return std::nullopt;
}

std::optional<SaveDataRecord> ReadRecord(FieldReader& reader) {
  const std::optional<std::uint32_t> count = reader.Word();
  // Refuses a count that the remaining bytes can't hold before looping on it. With 30 bytes left,
  // 30 / 12 allows at most 2 members.
  if (!count || *count > reader.Left() / kMinMemberBytes) return std::nullopt;
  SaveDataRecord record;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::uint32_t> id = reader.Word();
    if (!id) return std::nullopt;
    std::optional<SaveDataMemberValue> value = ReadMemberValue(reader);
    // emplace reports false for an id already in the record, so a repeated member makes the record
    // invalid instead of one value winning silently.
    if (!value || !record.emplace(static_cast<int>(*id), std::move(*value)).second) return std::nullopt;
  }
  return record;
}

bool FitsInRecord(std::size_t offset, std::size_t size, std::size_t alignment, std::size_t recordSize) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset beyond
  // the record. For a 4-byte int in a 12-byte record, offset 8 fits, 12 leaves no bytes and 10
  // fails the alignment.
  return offset % alignment == 0 && offset <= recordSize && size <= recordSize - offset;
}

// Puts a value into a record's member of the kind; a value of the other kind is passed over.
void StoreMember(char* field, SaveDataMemberKind kind, const SaveDataMemberValue& value) {
  // Text is assigned, not constructed, so the field must already hold a live CString. That makes
  // it the duty of whoever hands out the records to construct them.
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    if (kind == SaveDataMemberKind::Int) std::memcpy(field, number, sizeof *number);
  } else if (kind == SaveDataMemberKind::Text) {
    *reinterpret_cast<CString*>(field) = CString(std::string_view(std::get<std::string>(value)));
  }
}

SaveDataMemberValue LoadMember(const char* field, SaveDataMemberKind kind) {
  if (kind == SaveDataMemberKind::Int) {
    std::int32_t number = 0;
    std::memcpy(&number, field, sizeof number);
    return number;
  }
  const auto& text = *reinterpret_cast<const CString*>(field);
  // The length comes from the CString and not from a terminator, so a text with a zero byte inside
  // is taken whole.
  return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

// Each entry is written as id, length and bytes after a leading entry count. One entry holding
// "abc" gives 23 bytes: magic 4, count 4, id 4, length 4, data 3 and CRC 4.
std::string EncodeSaveData(const SaveDataEntries& entries) {
  std::string out(kMagic);
  AppendWord(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [id, data] : entries) {
    AppendWord(out, static_cast<std::uint32_t>(id));
    AppendWord(out, static_cast<std::uint32_t>(data.size()));
    out += data;
  }
  // Has to come last, since the CRC covers what has been appended so far and is expected in the
  // final four bytes.
  Seal(out);
  return out;
}

std::optional<SaveDataEntries> DecodeSaveData(std::string_view bytes) {
  if (bytes.size() > kMaxSaveDataFileSize) return std::nullopt;
  const std::optional<std::string_view> fields = UnsealedFields(bytes, kMagic);
  if (!fields) return std::nullopt;
  FieldReader reader(*fields);
  const std::optional<std::uint32_t> count = reader.Word();
  if (!count) return std::nullopt;
  SaveDataEntries entries;
  // The count needs no check beforehand: nothing is reserved for it, and a count that is too large
  // fails at the first word that isn't there.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::uint32_t> id = reader.Word();
    const std::optional<std::string_view> data = reader.CountedBytes();
    // A repeated id refuses the whole file, just as a cut-off entry does.
    if (!id || !data || !entries.emplace(static_cast<int>(*id), std::string(*data)).second) return std::nullopt;
  }
  // Bytes left over after the counted entries mean that count and content disagree, so the file is
  // refused.
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

// One record with one integer member gives 28 bytes: tag, struct id, record count and member count
// take 16, the member 12.
std::string EncodeSaveDataArray(const SaveDataArray& array) {
  std::string out(kArrayTag);
  AppendWord(out, static_cast<std::uint32_t>(array.structId));
  AppendWord(out, static_cast<std::uint32_t>(array.records.size()));
  for (const SaveDataRecord& record : array.records) {
    AppendWord(out, static_cast<std::uint32_t>(record.size()));
    for (const auto& [memberId, value] : record) AppendMember(out, memberId, value);
  }
  return out;
}

std::optional<SaveDataArray> DecodeSaveDataArray(std::string_view bytes, std::size_t maxRecords) {
  if (!bytes.starts_with(kArrayTag)) return std::nullopt;
  FieldReader reader(bytes.substr(kArrayTag.size()));
  const std::optional<std::uint32_t> structId = reader.Word();
  const std::optional<std::uint32_t> count = reader.Word();
  // Both limits are checked before reserve, so a damaged count can't ask for a huge allocation. A
  // record without members still takes one word, so 20 bytes left allow at most 5 records.
  if (!structId || !count || *count > maxRecords || *count > reader.Left() / kMinRecordBytes) return std::nullopt;
  SaveDataArray array{static_cast<int>(*structId), {}};
  array.records.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::optional<SaveDataRecord> record = ReadRecord(reader);
    if (!record) return std::nullopt;
    array.records.push_back(std::move(*record));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return array;
}

// Keeps the address and not a copy, so the variable must stay in place for as long as the set
// reads or saves. Buffers and arrays are stored under the same entry ids, which is why both kinds
// of registration ask IsIdFree.
bool SaveDataSet::Register(int id, void* address, std::size_t size) {
  if (!address || size == 0 || !IsIdFree(id)) return false;
  return m_buffers.emplace(id, Buffer{address, size}).second;
}

// The size given here is the step from one record to the next when arrays are filled and
// collected, so it must be the full size of the struct, padding included. A second registration of
// the same id is refused and the first one stays.
bool SaveDataSet::RegisterStruct(int structId, std::size_t recordSize) {
  if (recordSize == 0) return false;
  return m_structs.emplace(structId, Struct{recordSize, {}}).second;
}

bool SaveDataSet::RegisterMember(int structId, int memberId, std::size_t offset, SaveDataMemberKind kind) {
  auto found = m_structs.find(structId);
  if (found == m_structs.end()) return false;
  Struct& structure = found->second;
  // Bounds and alignment are settled here because StoreMember and LoadMember apply the offset
  // later without checking it again.
  const bool fits = kind == SaveDataMemberKind::Int
                        ? FitsInRecord(offset, sizeof(std::int32_t), alignof(std::int32_t), structure.recordSize)
                        : FitsInRecord(offset, sizeof(CString), alignof(CString), structure.recordSize);
  return fits && structure.members.emplace(memberId, Member{kind, offset}).second;
}

bool SaveDataSet::RegisterArray(int id, int structId, std::function<void*()> records, int* count, int minCount,
                                int maxCount) {
  // The later code leans on these limits: a minimum of at least 0 rules out negative counts in
  // CollectArray, and a positive maximum can be cast to size_t in DecodeArrays.
  if (!records || !count || minCount < 0 || maxCount < 1 || maxCount < minCount) return false;
  // Requiring the struct now is what lets FillArray and CollectArray look it up with at().
  if (!m_structs.contains(structId) || !IsIdFree(id)) return false;
  return m_arrays.emplace(id, Array{structId, std::move(records), count, minCount, maxCount}).second;
}

std::optional<SaveDataEntries> SaveDataSet::ReadFile() const {
  if (m_fileName.empty()) return std::nullopt;
  std::optional<std::string> bytes = ReadBoundedFile(win::MapPath(m_fileName));
  if (!bytes) return std::nullopt;
  return DecodeSaveData(*bytes);
}

bool SaveDataSet::Read(SaveDataRecordRoom& room) {
  const std::optional<SaveDataEntries> entries = ReadFile();
  if (!entries) return false;
  std::optional<std::vector<ArrayRead>> arrays = DecodeArrays(*entries);
  // Decoding and room come before the first write, so a damaged array or a refused room returns
  // false with the registered buffers still as they were.
  if (!arrays || !GetRoom(*arrays, room)) return false;
  for (const ArrayRead& read : *arrays) FillArray(read);
  FillBuffers(*entries);
  return true;
}

std::optional<std::vector<SaveDataSet::ArrayRead>> SaveDataSet::DecodeArrays(const SaveDataEntries& entries) const {
  std::vector<ArrayRead> reads;
  for (const auto& [id, array] : m_arrays) {
    auto entry = entries.find(id);
    // An array that the file doesn't hold is left alone, with its records and count unchanged. One
    // that is present but has another struct or a count out of bounds fails the whole read
    // instead.
    if (entry == entries.end()) continue;
    std::optional<SaveDataArray> decoded =
        DecodeSaveDataArray(entry->second, static_cast<std::size_t>(array.maxCount));
    if (!decoded || decoded->structId != array.structId ||
        decoded->records.size() < static_cast<std::size_t>(array.minCount))
      return std::nullopt;
    // The element points into m_arrays, so it is meant for use within the same Read.
    reads.push_back(ArrayRead{id, &array, std::move(decoded->records)});
  }
  return reads;
}

// Gives room to every array or to none. If the third of three is refused, the first two are handed
// back; the refused one isn't, as it got nothing. A null answer counts as a refusal even for zero
// records.
bool SaveDataSet::GetRoom(std::vector<ArrayRead>& reads, SaveDataRecordRoom& room) {
  for (auto read = reads.begin(); read != reads.end(); ++read) {
    read->room = room.NewRecords(read->id, static_cast<int>(read->records.size()));
    if (read->room) continue;
    for (auto granted = reads.begin(); granted != read; ++granted) room.DeleteRecords(granted->id);
    return false;
  }
  return true;
}

void SaveDataSet::FillArray(const ArrayRead& read) const {
  const Struct& structure = m_structs.at(read.array->structId);
  auto* base = static_cast<char*>(read.room);
  for (const SaveDataRecord& record : read.records) {
    // Walks the registered members and not the stored ones: a stored id that is no longer
    // registered is ignored, and a member missing from the file keeps what the new record holds.
    for (const auto& [memberId, member] : structure.members) {
      auto value = record.find(memberId);
      if (value != record.end()) StoreMember(base + member.offset, member.kind, value->second);
    }
    base += structure.recordSize;
  }
  *read.array->count = static_cast<int>(read.records.size());
}

void SaveDataSet::FillBuffers(const SaveDataEntries& entries) const {
  for (const auto& [id, buffer] : m_buffers) {
    auto entry = entries.find(id);
    // The sizes must match exactly. A variable whose size has changed since the save keeps its
    // current value, and the read still succeeds.
    if (entry != entries.end() && entry->second.size() == buffer.size)
      std::memcpy(buffer.address, entry->second.data(), buffer.size);
  }
}

std::optional<SaveDataArray> SaveDataSet::CollectArray(const Array& array) const {
  // The address is asked for at each save because the array may have moved since it was
  // registered.
  const void* records = array.records();
  const int count = *array.count;
  // The lower bound is never negative, so a negative count is refused here, before the cast to
  // size_t. Null records are accepted when the count is 0.
  if (count < array.minCount || count > array.maxCount || (!records && count > 0)) return std::nullopt;
  const Struct& structure = m_structs.at(array.structId);
  SaveDataArray collected{array.structId, std::vector<SaveDataRecord>(static_cast<std::size_t>(count))};
  const auto* base = static_cast<const char*>(records);
  for (SaveDataRecord& record : collected.records) {
    for (const auto& [memberId, member] : structure.members)
      record.emplace(memberId, LoadMember(base + member.offset, member.kind));
    base += structure.recordSize;
  }
  return collected;
}

bool SaveDataSet::Save() {
  if (m_fileName.empty()) return false;
  // Starts from what the file holds and lets the registered ids overwrite their entries; when
  // nothing can be read, it starts empty.
  SaveDataEntries entries = ReadFile().value_or(SaveDataEntries{});
  for (const auto& [id, buffer] : m_buffers)
    entries[id] = std::string(static_cast<const char*>(buffer.address), buffer.size);
  // An array without records within its bounds leaves no entry, so an older one can't come back.
  for (const auto& [id, array] : m_arrays) {
    if (const std::optional<SaveDataArray> collected = CollectArray(array))
      entries[id] = EncodeSaveDataArray(*collected);
    else
      entries.erase(id);
  }
  win::AtomicFile file(win::MapPathForCreate(m_fileName));
  // The modified mark is cleared after the commit has succeeded, so a failed save leaves the set
  // marked as it was.
  if (!file.Write(EncodeSaveData(entries)) || !file.Commit(win::AtomicFile::IfExists::Replace)) return false;
  m_modified = false;
  return true;
}

}  // namespace zylfc
