// The user's combinations file "<user data folder>\userbomb_<customer number>": the user's own stock
// combinations of one customer, kept across sessions.
//
// Layout (little-endian, raw bytes): a 256-byte header (zeros, the banner at 20, the record count at 150, the
// record size 10,848 at 154), then the records in list order.  A record's own 40 bytes and its 10,800-byte
// member area belong to the combination lists; the file keeps them as bytes.
//
// Reading: a file shorter than its header, with a count below 1 or another record size holds no records; a
// count beyond the file's end is cut to the records the file holds in full, before anything is allocated, so a
// damaged count never reads past the end or asks for more memory than the file's length.  Writing makes the
// file anew beside it (the header, the records, and the old bytes after the last record, which stay, so the
// file is never shortened) under a temporary name of that save's alone (win::AtomicFile), and then puts it in
// the file's place: a write that fails leaves the file as it was, and two copies of the program saving at once
// each put a whole file in place, the later one staying.
//
// The customer number comes from the trading server: only letters, digits, '_' and '-' make a file name (an
// empty number names "userbomb_"), so the file stays in the user's data folder.  The file is opened without
// following a link at its name, must be a plain file, and is created readable and writable by the user alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
// One combination (10,848 bytes).
struct tagSelfCombRecord {
  char own[40];        // the combination's own fields
  int nMemberCount;    // the member stocks in members
  int nKept;           // the lists' own, copied unchanged
  char members[10800];
};
static_assert(sizeof(tagSelfCombRecord) == 10848);
static_assert(offsetof(tagSelfCombRecord, nMemberCount) == 40 && offsetof(tagSelfCombRecord, members) == 48);

struct tagSelfCombFileHead {
  char zero0[20];
  char banner[130];
  int nCount;
  int nRecordSize;  // sizeof(tagSelfCombRecord)
  char zero158[98];
};
static_assert(sizeof(tagSelfCombFileHead) == 256);
static_assert(offsetof(tagSelfCombFileHead, nCount) == 150 && offsetof(tagSelfCombFileHead, nRecordSize) == 154);
#pragma pack(pop)

namespace kestro::selfcomb {

// The file name of a customer number: "<folder>\userbomb_<customer>" (folder a Windows path), or nullopt
// when the number holds a byte that may not name the file.
std::optional<std::string> FileName(std::string_view folder, std::string_view customer);

// The records a file's bytes hold (see above).
std::vector<tagSelfCombRecord> Decode(std::string_view bytes);
// The header of a file of count records.
tagSelfCombFileHead Header(int count);

// Loads the file at windowsPath, creating it empty when it is missing; nullopt when it can't be opened or
// created, or is no plain file.
std::optional<std::vector<tagSelfCombRecord>> Load(const std::string& windowsPath);
// Writes the header and the records as the front of the file at windowsPath, creating it when missing; false,
// the file unchanged, when it can't be written.
bool Save(const std::string& windowsPath, const tagSelfCombRecord* records, int count);

}  // namespace kestro::selfcomb
