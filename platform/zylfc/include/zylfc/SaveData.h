// Saved data: buffers and arrays of structure records registered by id, kept in one file per owner.
//
// File format (all integers little-endian):
//
//   offset 0   4 bytes   "ZSD1"
//   offset 4   uint32    number of entries N
//   then N entries:      int32 id, uint32 length L, L bytes of data (ids unique)
//   last       uint32    CRC-32 (CalCRC) of every byte before it
//
// A file that is shorter or longer than its entries say, whose check word doesn't match, that repeats an
// id, or that is larger than kMaxSaveDataFileSize is damaged and reads as no entries at all.  An entry whose
// length differs from the size its id is registered with is passed over, so a buffer is filled completely
// or not at all.
//
// The entry of a structure array holds its records member by member, by the ids the structure gives its
// members, so the file does not depend on how a record lies in memory:
//
//   offset 0   4 bytes   "ZSA1" (the array layout and its version)
//   offset 4   int32     structure id
//   offset 8   uint32    number of records R
//   then R records:      uint32 number of members M, then M members (ids unique within the record):
//                        int32 member id, uint32 kind, then the value: kind 1 (integer) an int32, kind 2
//                        (text) a uint32 length T and T bytes of text
//
// An array entry that is damaged (short, long, an unknown kind, a member id repeated), that names another
// structure than its id is registered with, or whose record count is outside the registered bounds makes
// the whole read fail: nothing registered changes.  A member the structure doesn't have, or of another
// kind, is passed over; a member the entry lacks keeps the value the new record was made with.
//
// Files written before arrays existed hold only buffer entries and read as they always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zylfc {

constexpr std::size_t kMaxSaveDataFileSize = 16 * 1024 * 1024;

// Entries by id, each the bytes of one buffer or one structure array.
using SaveDataEntries = std::map<int, std::string>;

std::string EncodeSaveData(const SaveDataEntries& entries);
// nullopt when the bytes are damaged (see above).
std::optional<SaveDataEntries> DecodeSaveData(std::string_view bytes);

// ---- Structure arrays -------------------------------------------------------------------------------------

// What a member of a structure holds: a 32-bit integer or a text (a CString in the record).
enum class SaveDataMemberKind : std::uint32_t { Int = 1, Text = 2 };

// One member's value as the file keeps it: the integer, or the text's bytes.
using SaveDataMemberValue = std::variant<std::int32_t, std::string>;
// One record: its members by id.
using SaveDataRecord = std::map<int, SaveDataMemberValue>;

struct SaveDataArray {
  int structId = 0;
  std::vector<SaveDataRecord> records;
  bool operator==(const SaveDataArray&) const = default;
};

std::string EncodeSaveDataArray(const SaveDataArray& array);
// nullopt when the bytes are damaged (see above) or hold more than maxRecords records; the count is checked
// before any record is read.
std::optional<SaveDataArray> DecodeSaveDataArray(std::string_view bytes, std::size_t maxRecords);

// Makes and frees the records of a structure array while a read fills it: the owner's side of the read.
class SaveDataRecordRoom {
 public:
  // Room for count records of the array item id, made as the owner makes its records (constructed); the
  // owner keeps it as it likes.  Null refuses, and the read fails.
  virtual void* NewRecords(int id, int count) = 0;
  // A read that got room from NewRecords for item id failed afterwards: the owner frees that room.
  virtual void DeleteRecords(int id) = 0;

 protected:
  ~SaveDataRecordRoom() = default;
};

// The registered items of one owner and its file.  Buffer and array ids share one space.
class SaveDataSet {
 public:
  bool Register(int id, void* address, std::size_t size);

  // A structure of records recordSize bytes apart.  False for an id registered already or a size of 0.
  bool RegisterStruct(int structId, std::size_t recordSize);
  // A member of a registered structure at offset in each record: an int32, or a CString for Text.  False
  // for an unknown structure, a member id it has already, or a member that doesn't lie inside the record
  // at an offset aligned for its type.
  bool RegisterMember(int structId, int memberId, std::size_t offset, SaveDataMemberKind kind);
  // An item that is an array of structure records: records answers where they are now (null for none) and
  // count holds how many.  Saving writes them when the count lies within minCount..maxCount; reading gets
  // room for the records read from a SaveDataRecordRoom, fills it and sets the count.  False for an id
  // registered already, an unknown structure, a null count or bounds that admit no count (maxCount below
  // 1 or below minCount, or minCount below 0).
  bool RegisterArray(int id, int structId, std::function<void*()> records, int* count, int minCount,
                     int maxCount);

  void SetFileName(std::string windowsPath) { m_fileName = std::move(windowsPath); }
  // See CZylDataChannelCtrl::ReadRegistSaveData and SaveRegistSaveData.
  bool Read(SaveDataRecordRoom& room);
  bool Save();
  void SetModified(bool modified) { m_modified = modified; }
  bool IsModified() const { return m_modified; }

 private:
  struct Buffer {
    void* address;
    std::size_t size;
  };
  struct Member {
    SaveDataMemberKind kind;
    std::size_t offset;
  };
  struct Struct {
    std::size_t recordSize;
    std::map<int, Member> members;
  };
  struct Array {
    int structId;
    std::function<void*()> records;
    int* count;
    int minCount;
    int maxCount;
  };
  // A decoded array waiting to be filled in, with the room the owner gave it.
  struct ArrayRead {
    int id;
    const Array* array;
    std::vector<SaveDataRecord> records;
    void* room = nullptr;
  };

  std::optional<SaveDataEntries> ReadFile() const;
  bool IsIdFree(int id) const { return !m_buffers.contains(id) && !m_arrays.contains(id); }
  // The arrays the entries hold, each checked against its registration; nullopt when one fails the check.
  std::optional<std::vector<ArrayRead>> DecodeArrays(const SaveDataEntries& entries) const;
  // Asks the owner for room for every array; when one is refused, gives back what was granted.
  static bool GetRoom(std::vector<ArrayRead>& reads, SaveDataRecordRoom& room);
  void FillArray(const ArrayRead& read) const;
  void FillBuffers(const SaveDataEntries& entries) const;
  // The array's records as the file keeps them; nullopt when it has none or a count outside its bounds.
  std::optional<SaveDataArray> CollectArray(const Array& array) const;

  std::map<int, Buffer> m_buffers;
  std::map<int, Struct> m_structs;
  std::map<int, Array> m_arrays;
  std::string m_fileName;
  bool m_modified = false;
};

}  // namespace zylfc
