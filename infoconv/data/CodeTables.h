// Market code tables: one table of securities per market slot (0-11), loaded from the market-data module
// "ZylVandData" or from the host's code files, and the search of a text for the codes and names they hold.
//
// Code file "<home>\data\<market>code.cod", kept by the host and read here:
//
//   offset  width  content
//   0       92     kCodeFileText with its NUL (bytes after the NUL are not examined)
//   92      16     four int32: the title-file signature 510213, 690609283, 700123, 981116
//   108     4      record count, at least 1 (at most 65536 are taken)
//   112     4      record size, at least 32
//   116     4      file offset of the first record
//
// Each file record: bytes 0-6 the code, 8-27 the name (NUL-terminated when shorter), 28-31 int32 kind.
//
// Threads: the tables are shared by the user-interface thread and the worker.  A slot's table is replaced
// whole, never changed in place, and a reader holds the table it took until it is done, so a table is freed
// only when no thread reads it any more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CZylResource;

namespace sifterra {

constexpr int kMarketSlotCount = 12;
constexpr int kMarketNameSize = 10;
constexpr int kMaxCodeFileRecords = 65536;
constexpr int kShortestCodeFileRecord = 32;
constexpr char kMarketDataModule[] = "ZylVandData";
// The market-data module's codes for a slot's securities; the second is asked when the first gives none.
constexpr int kMarketCodesFirst = 0x10002001;
constexpr int kMarketCodesSecond = 0x10002002;
// The text at the head of every code file: "Zylmar品种代码库，" and a notice of 30 bytes that the writer of code
// files uses too.
constexpr char kCodeFileText[] = "Zylmar品种代码库，仅供本系统行情分析软件读取使用";

// The market-data module's security record, copied byte for byte; only these fields are read.
struct CodeRecord {
  char reserved0[4];
  char code[7];       // NUL-terminated when shorter; matching uses its first 6 characters
  char name[33];      // NUL-terminated; matching uses its first 8 bytes
  std::int32_t kind;  // bits 4-7 equal to 1 or 2 allow matching by short name
  char reserved48[28];
  char market[4];  // the slot's market name
  char reserved80[52];
  std::uint32_t block;  // the market-data module's; never read or freed here
};
static_assert(sizeof(CodeRecord) == 136);
static_assert(offsetof(CodeRecord, code) == 4);
static_assert(offsetof(CodeRecord, name) == 11);
static_assert(offsetof(CodeRecord, kind) == 44);
static_assert(offsetof(CodeRecord, market) == 76);
static_assert(offsetof(CodeRecord, block) == 132);

using CodeTable = std::vector<CodeRecord>;

class MarketSlots {
 public:
  // Names the slots as the host does: 0 "SZ", 1 "SH", 2 "PT", 3 "HZ", 6 "HK", 7 "SP", 8 "FE"; the others keep
  // their names (empty unless set).
  void SetStandardNames();
  // Slots outside 0-11 have an empty name, are disabled and have no table.
  std::string Name(int slot) const;
  int Enabled(int slot) const;
  void SetEnabled(int slot, int enabled);
  // The slot's table as it is now, or null; it stays valid for the holder whatever happens to the slot.
  std::shared_ptr<const CodeTable> Table(int slot) const;
  int Count(int slot) const;
  // Puts a table in the slot's place, or drops the slot's table (null or empty).
  void Replace(int slot, std::shared_ptr<const CodeTable> table);

  struct Snapshot {
    std::array<std::string, kMarketSlotCount> names;
    std::array<int, kMarketSlotCount> enabled{};
    std::array<std::shared_ptr<const CodeTable>, kMarketSlotCount> tables;
  };
  Snapshot Take() const;

 private:
  static bool IsSlot(int slot) { return slot >= 0 && slot < kMarketSlotCount; }

  mutable std::mutex mutex_;
  std::array<std::string, kMarketSlotCount> names_;
  std::array<int, kMarketSlotCount> enabled_{};
  std::array<std::shared_ptr<const CodeTable>, kMarketSlotCount> tables_;
};

// The code file of one slot, "<homeDir>\data\<market>code.cod": its whole records, each with the slot's
// market name; empty for a slot outside 0-11, a missing or refused file.
CodeTable LoadCodeTable(const std::string& homeDir, const MarketSlots& slots, int slot);
// Each slot's table from the code files: dropped, then loaded when the slot is enabled.
void LoadCodeTablesFromFiles(MarketSlots& slots, const std::string& homeDir);
// Each slot's table from the market-data module (codes 0x10002001, then 0x10002002): a slot it has records
// for is enabled with a copy of them; the others are disabled without a table.
void LoadCodeTablesFromMarketData(MarketSlots& slots, CZylResource& marketData);

// Where the text holds what mode asks for (0 the code, 1 the name, 2 the short name): the offset of the first
// occurrence, or -1; found is 1 when that occurrence is accepted.
int MatchCode(const char* code, const char* name, const char* text, int mode, int& found);
// Copies of the code records whose security the text mentions, slot by slot in table order: with allMatches
// 0 only the first record of a slot found by its code, otherwise every record found by its code, name or
// (where its kind allows) short name.
std::vector<CodeRecord> FindCodesInText(const MarketSlots& slots, const char* text, int allMatches);

// The codes a conversion concerns: up to 2000 entries of market and code in upper case.
struct CodeListEntry {
  char market[4];  // NUL-padded
  char code[8];    // NUL-padded
};
static_assert(sizeof(CodeListEntry) == 12);

class CodeList {
 public:
  static constexpr int kCapacity = 2000;

  // Upper-cases both texts in place and adds them after the last entry: 1 when written (counted only for the
  // markets "SZ", "SH", "PT", "SP" and "HK"; another market is overwritten by the next addition), 0 when a
  // text is missing, the list is full or the pair is present.
  int Add(char* code, char* market);
  void Clear();
  int Count() const { return count_; }
  const CodeListEntry* Entries() const { return entries_.data(); }

 private:
  std::array<CodeListEntry, kCapacity> entries_{};
  int count_ = 0;
};

}  // namespace sifterra
