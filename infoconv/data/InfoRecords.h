// The records of the information service: category definitions, the server's index entries, the information
// index record every index file holds and the list record the index queries answer with; and what is read out
// of an information id text (its sequence number, the information key, the text directory prefix and its key).
//
// All integers are little-endian and signed; text fields are GBK, NUL-padded (win/textfield.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/TitleFile.h"

namespace sifterra {

// A category definition: the record of "infodef.rep" and of the category-definition table.
struct tagSortDef {
  std::int32_t ParentID;
  char Type[12];  // "门类" (kind), "专题" (subject), "分类" (class), ...
  std::int32_t ID;
  char Name[32];
  std::int32_t ExportFlag;  // bit 0: exported to the local index files
  char reserved[20];
};
static_assert(sizeof(tagSortDef) == 76);
static_assert(offsetof(tagSortDef, Type) == 4);
static_assert(offsetof(tagSortDef, ID) == 16);
static_assert(offsetof(tagSortDef, Name) == 20);
static_assert(offsetof(tagSortDef, ExportFlag) == 52);

constexpr std::int32_t kSortExported = 1;
constexpr char kSortTypeKind[] = "门类";
constexpr char kSortTypeSubject[] = "专题";

// An entry of a category's server index file, copied unchanged into the local broker-news index files.
struct ServerIndexEntry {
  char Name[40];
  char Code[40];
};
static_assert(sizeof(ServerIndexEntry) == 80);

// The information index record (the fields of data/TitleFile.h's info_record, named).
struct tagInfoIndex {
  std::int32_t InputDate;  // packed date
  std::int32_t InputTime;  // packed time
  std::int32_t InfoKey;
  std::int32_t CheckWord;
  std::int32_t ChangeDate;
  std::int32_t ChangeTime;
  char Title[64];
  char TextFile[12];  // "%ld.htt" of the information's sequence number
  char Source[18];
  char Type[16];
  char Kind[18];
  std::int32_t ID;
  std::int32_t Offset;  // -1: no offset in the text
  std::int32_t Length;
  char zero164[3];
  std::uint8_t OnK;
  std::uint16_t SubType;
  char zero170[2];
  std::int32_t NameKey;
};
static_assert(sizeof(tagInfoIndex) == info_record::kSize);
static_assert(offsetof(tagInfoIndex, InfoKey) == info_record::kInfoKey);
static_assert(offsetof(tagInfoIndex, CheckWord) == info_record::kCheckWord);
static_assert(offsetof(tagInfoIndex, ChangeDate) == info_record::kChangeDate);
static_assert(offsetof(tagInfoIndex, Title) == info_record::kTitle);
static_assert(offsetof(tagInfoIndex, TextFile) == info_record::kTextFileName);
static_assert(offsetof(tagInfoIndex, Source) == 100);
static_assert(offsetof(tagInfoIndex, Type) == 118);
static_assert(offsetof(tagInfoIndex, Kind) == 134);
static_assert(offsetof(tagInfoIndex, ID) == 152);
static_assert(offsetof(tagInfoIndex, Offset) == 156);
static_assert(offsetof(tagInfoIndex, Length) == 160);
static_assert(offsetof(tagInfoIndex, OnK) == info_record::kKeepFirst);
static_assert(offsetof(tagInfoIndex, SubType) == 168);
static_assert(offsetof(tagInfoIndex, NameKey) == info_record::kNameKey);

// The record of the information index queries: an index record, the id text, the code and the status.
struct tagInfoListItem {
  tagInfoIndex Index;
  char InfoID[32];
  char CodeType[4];
  char zero212[4];
  char Code[8];
  char Status[10];  // "已过期": expired
  char zero234[2];
};
static_assert(sizeof(tagInfoListItem) == 236);
static_assert(offsetof(tagInfoListItem, InfoID) == 176);
static_assert(offsetof(tagInfoListItem, CodeType) == 208);
static_assert(offsetof(tagInfoListItem, Code) == 216);
static_assert(offsetof(tagInfoListItem, Status) == 224);

// A stock code an information concerns: its market text ("SZ") and code.
struct InfoCodePair {
  char CodeType[4];
  char Code[8];
};
static_assert(sizeof(InfoCodePair) == 12);

// The entries of a server index file: a 32-bit count of 1 to 99 and that many entries; none when the bytes
// hold another count or fewer entries than it says.
std::vector<ServerIndexEntry> ReadServerIndexEntries(std::string_view bytes);

// The number an id text starts with: optional spaces and a sign, then digits up to the first other character;
// 0 when there is none.  Digits beyond what 32 bits hold wrap.
std::int32_t LeadingNumber(std::string_view text);
// The last `count` characters of text (all of it when shorter).
std::string_view LastCharacters(std::string_view text, std::size_t count);
// The value of "%d%07ld" printed from (the number of the id's last four characters - 1980) and its sequence
// number, in 32 bits; 0 for an empty id.
std::int32_t InfoKeyOf(std::string_view infoId);
// "..\basedata\info\<last eight characters>\id<sequence / 10000, 6 digits>\" in lower case; nullopt when the
// last eight characters are not letters and digits, since they name a folder.
std::optional<std::string> TextDirectoryPrefix(std::string_view infoId);
// The name-index key of that prefix: (number of the last eight characters * 1000 + number of the last four -
// 1900) * 1000 + sequence / 10000, in 32 bits.
std::int32_t TextDirectoryKey(std::string_view infoId);
// "yyyy-mm-dd hh:mm:ss" as a packed date and time; both 0 for a text of another shape.
void ReadPackedStamp(std::string_view text, std::int32_t& date, std::int32_t& time);
// Text that may stand as a piece of a file name: 1 to maxWidth letters and digits.
bool IsPathPiece(std::string_view text, std::size_t maxWidth);

}  // namespace sifterra
