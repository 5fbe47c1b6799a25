/*
 * Keeps one table of securities per market slot, fills the tables from code files or from the
 * market-data module, and searches texts for the codes and names they hold. Both loaders build a
 * slot's table first and hand it to MarketSlots::Replace, so the mutex is held only while pointers
 * change hands. FindCodesInText takes one snapshot of all slots and then searches without the
 * lock. The file loader needs names and enabled flags set beforehand, while the module loader sets
 * the flags itself. CodeList stands apart and takes no lock.
 */
#include "data/CodeTables.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "data/AsciiCase.h"
#include "data/TitleFile.h"
#include "data/TitleFileHandle.h"
#include "zylfc/ZylResource.h"

namespace sifterra {

namespace {

constexpr int kCodeFileHeaderSize = 120;
constexpr int kCodeFileSignatureAt = 92;
constexpr int kCodeFileCountAt = 108;
constexpr int kCodeFileRecordSizeAt = 112;
constexpr int kCodeFileFirstRecordAt = 116;
// A file record's fields.
constexpr int kFileCodeSize = 7;
constexpr int kFileNameAt = 8;
constexpr int kFileNameSize = 20;
constexpr int kFileKindAt = 28;

constexpr std::size_t kMatchedCodeLength = 6;
constexpr std::size_t kMatchedNameLength = 8;
constexpr std::size_t kShortNameLength = 8;
constexpr std::string_view kFullWidthA = "Ａ";
constexpr std::string_view kFullWidthB = "Ｂ";

// Copies the bytes instead of casting the pointer, because a record of arbitrary size need not
// start at an aligned address.
std::int32_t Int32At(const char* bytes, int offset) {
  std::int32_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Stops at the source's first NUL or at the smaller size. It writes no terminator and leaves the
// rest of the field alone, so callers must pass a zeroed field.
void CopyBounded(char* field, std::size_t fieldSize, const char* source, std::size_t sourceSize) {
  std::memcpy(field, source, std::min(fieldSize, strnlen(source, sourceSize)));
}

// The range also takes in the punctuation between digits and letters, such as ':' and '_'. Bytes
// from 0x80 up fail whether char is signed or not.
bool IsPrefixByte(char c) { return c >= '0' && c <= 'z'; }

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

// Judges the first occurrence only, and refuses it inside a longer number: "600000" in "1600000"
// returns 1 with found 0.
int MatchByCode(std::string_view code, std::string_view text, int& found) {
  if (code.empty()) return -1;
  const std::size_t at = text.find(code);
  if (at == std::string_view::npos) return -1;
  const std::size_t after = at + code.size();
  const bool digitBefore = at > 0 && IsDigit(text[at - 1]);
  const bool digitAfter = after < text.size() && IsDigit(text[after]);
  found = !digitBefore && !digitAfter;
  return static_cast<int>(at);
}

int MatchByName(std::string_view name, std::string_view text, int& found) {
  // An empty name would be found at offset 0 of every text, so blank names are turned away before
  // the search.
  if (IsBlank(name)) return -1;
  const std::size_t at = text.find(name);
  if (at == std::string_view::npos) return -1;
  found = 1;
  return static_cast<int>(at);
}

// The short name: the name's first 8 bytes without their spaces.  Two leading bytes from '0' to 'z' are left
// out of the key and must stand before an occurrence; a full-width "Ａ" or "Ｂ" at the end is left out.  A key
// of a name that fills its 8 bytes without a space is no short name.
int MatchByShortName(std::string_view name, std::string_view text, int& found) {
  if (IsBlank(name)) return -1;
  char padded[kShortNameLength] = {};
  std::memcpy(padded, name.data(), std::min(name.size(), kShortNameLength));
  std::string packed;
  for (const char c : padded) {
    if (c != ' ') packed += c;
  }
  // Built from c_str(), the key ends at the first padding NUL, while packed.size() still counts
  // the padding.
  std::string_view key(packed.c_str());
  bool prefixRule = false;
  // Since padding counts, the size is below 8 only when a space was dropped: "AB CD" packs to 4
  // letters and 3 NULs, which is 7.
  bool usable = packed.size() < kShortNameLength;
  // "ST ABC" gives the key "ABC" with the prefix rule on: "xABC" is accepted, but "ABC" at the
  // start of a text is not, having no byte before it.
  if (packed.size() >= 2 && IsPrefixByte(packed[0]) && IsPrefixByte(packed[1])) {
    key.remove_prefix(2);
    prefixRule = true;
    usable = true;
  }
  if (key.size() >= 2 && (key.ends_with(kFullWidthA) || key.ends_with(kFullWidthB))) {
    key.remove_suffix(2);
    usable = true;
    // The suffix cancels the demand for a preceding byte, though two leading bytes already removed
    // stay out of the key.
    prefixRule = false;
  }
  // The key is empty when a name holds nothing beyond its two prefix bytes; searching for it would
  // match every text.
  if (!usable || key.empty()) return -1;
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return -1;
  found = !prefixRule || (at > 0 && IsPrefixByte(text[at - 1]));
  return static_cast<int>(at);
}

// Reads bits 4-7 of kind: 0x10 and 0x25 allow the short name, 0x30 does not.
bool AllowsShortName(const CodeRecord& record) {
  const int bits = (record.kind >> 4) & 0xF;
  return bits == 1 || bits == 2;
}

// Whether the text mentions the record by its code or, with anyMode, by its name or allowed short name.
bool Mentions(const CodeRecord& record, const char* code, const char* name, const char* text, bool anyMode) {
  int found = 0;
  MatchCode(code, name, text, 0, found);
  // Each further mode is tried only after the one before failed, from the strictest to the
  // loosest; MatchCode clears found on every call.
  if (found || !anyMode) return found;
  MatchCode(code, name, text, 1, found);
  if (found || !AllowsShortName(record)) return found;
  MatchCode(code, name, text, 2, found);
  return found;
}

}  // namespace

void MarketSlots::SetStandardNames() {
  // One lock spans all the assignments, so a snapshot sees either none or all of these names.
  const std::lock_guard lock(mutex_);
  constexpr std::pair<int, const char*> kNames[] = {{0, "SZ"}, {1, "SH"}, {2, "PT"}, {3, "HZ"},
                                                    {6, "HK"}, {7, "SP"}, {8, "FE"}};
  for (const auto& [slot, name] : kNames) names_[slot] = name;
}

std::string MarketSlots::Name(int slot) const {
  const std::lock_guard lock(mutex_);
  return IsSlot(slot) ? names_[slot] : std::string();
}

int MarketSlots::Enabled(int slot) const {
  const std::lock_guard lock(mutex_);
  return IsSlot(slot) ? enabled_[slot] : 0;
}

void MarketSlots::SetEnabled(int slot, int enabled) {
  const std::lock_guard lock(mutex_);
  if (IsSlot(slot)) enabled_[slot] = enabled;
}

std::shared_ptr<const CodeTable> MarketSlots::Table(int slot) const {
  const std::lock_guard lock(mutex_);
  return IsSlot(slot) ? tables_[slot] : nullptr;
}

int MarketSlots::Count(int slot) const {
  // Table() takes the mutex itself. It is not recursive, so this method must not hold it here.
  const std::shared_ptr<const CodeTable> table = Table(slot);
  return table ? static_cast<int>(table->size()) : 0;
}

void MarketSlots::Replace(int slot, std::shared_ptr<const CodeTable> table) {
  // Storing null for an empty table keeps the rule that a slot's non-null table has at least one
  // record.
  if (table && table->empty()) table.reset();
  std::shared_ptr<const CodeTable> old;
  {
    const std::lock_guard lock(mutex_);
    if (!IsSlot(slot)) return;
    old = std::exchange(tables_[slot], std::move(table));
  }
  // The old table goes here, outside the lock, unless a reader still holds it.
}

// Copies names, flags and table pointers under one lock, but no records; the shared pointers keep
// the tables alive for the search.
MarketSlots::Snapshot MarketSlots::Take() const {
  const std::lock_guard lock(mutex_);
  return Snapshot{names_, enabled_, tables_};
}

CodeTable LoadCodeTable(const std::string& homeDir, const MarketSlots& slots, int slot) {
  if (slot < 0 || slot >= kMarketSlotCount) return {};
  const std::string market = slots.Name(slot);
  const std::string path = homeDir + "\\data\\" + market + "code.cod";
  TitleFileHandle file = TitleFileHandle::OpenForReading(path.c_str());
  char header[kCodeFileHeaderSize];
  if (!file || !file.ReadAt(0, header, sizeof header) ||
      std::memcmp(header, kCodeFileText, sizeof kCodeFileText) != 0 ||
      std::memcmp(header + kCodeFileSignatureAt, kTitleSignature, sizeof kTitleSignature) != 0) {
    return {};
  }
  const std::int32_t announced = Int32At(header, kCodeFileCountAt);
  const std::int32_t recordSize = Int32At(header, kCodeFileRecordSizeAt);
  const std::int32_t firstRecordAt = Int32At(header, kCodeFileFirstRecordAt);
  // A record of at least 32 bytes contains the kind field at 28-31, and the check also keeps the
  // division below from dividing by zero.
  if (announced < 1 || recordSize < kShortestCodeFileRecord || firstRecordAt < 0) return {};
  // Only the whole records the file holds are taken.
  const long long held = std::max(0LL, (file.Size() - firstRecordAt) / recordSize);
  const long long count = std::min<long long>({announced, kMaxCodeFileRecords, held});
  std::vector<char> bytes(static_cast<std::size_t>(count) * recordSize);
  if (!file.ReadAt(firstRecordAt, bytes.data(), bytes.size())) return {};

  // The records start zeroed, which CopyBounded relies on for terminators; fields the file does
  // not supply stay 0.
  CodeTable table(count, CodeRecord{});
  for (long long i = 0; i < count; ++i) {
    const char* source = bytes.data() + i * recordSize;
    CodeRecord& record = table[i];
    // A code of 7 bytes fills the field without a NUL, so readers must pass the field's size.
    CopyBounded(record.code, sizeof record.code, source, kFileCodeSize);
    CopyBounded(record.name, sizeof record.name - 1, source + kFileNameAt, kFileNameSize);
    CopyBounded(record.market, sizeof record.market, market.c_str(), market.size());
    record.kind = Int32At(source, kFileKindAt);
  }
  return table;
}

// Each slot keeps its table until the new one is whole: a text searched meanwhile finds the old codes.
void LoadCodeTablesFromFiles(MarketSlots& slots, const std::string& homeDir) {
  for (int slot = 0; slot < kMarketSlotCount; ++slot) {
    std::shared_ptr<const CodeTable> table;
    if (slots.Enabled(slot) == 1) table = std::make_shared<const CodeTable>(LoadCodeTable(homeDir, slots, slot));
    // A disabled slot passes null and a failed load an empty table; either way the slot loses its
    // old table, and its enabled flag is unchanged.
    slots.Replace(slot, std::move(table));
  }
}

void LoadCodeTablesFromMarketData(MarketSlots& slots, CZylResource& marketData) {
  for (int slot = 0; slot < kMarketSlotCount; ++slot) {
    char* records = nullptr;
    LONG count = marketData.ResourceData(kMarketCodesFirst, slot, 0, nullptr, 0, &records);
    // Only a count of exactly 0 leads to the second request; a negative count leaves the slot
    // without a table.
    if (count == 0) {
      records = nullptr;
      count = marketData.ResourceData(kMarketCodesSecond, slot, 0, nullptr, 0, &records);
    }
    const bool supplied = count > 0 && records != nullptr;
    const auto* first = reinterpret_cast<const CodeRecord*>(records);
    // The range constructor copies the records, relying on the 136-byte layout asserted in the
    // header.
    slots.Replace(slot, supplied ? std::make_shared<const CodeTable>(first, first + count) : nullptr);
    slots.SetEnabled(slot, supplied ? 1 : 0);
  }
}

// The return value alone does not tell a match: a rejected occurrence still gives its offset, so
// callers must test found.
int MatchCode(const char* code, const char* name, const char* text, int mode, int& found) {
  found = 0;
  if (text == nullptr) return -1;
  const std::string_view haystack(text);
  switch (mode) {
    case 0:
      return code != nullptr ? MatchByCode(code, haystack, found) : -1;
    case 1:
      return name != nullptr ? MatchByName(name, haystack, found) : -1;
    case 2:
      return name != nullptr ? MatchByShortName(name, haystack, found) : -1;
    default:
      return -1;
  }
}

std::vector<CodeRecord> FindCodesInText(const MarketSlots& slots, const char* text, int allMatches) {
  std::vector<CodeRecord> matched;
  if (text == nullptr) return matched;
  const MarketSlots::Snapshot snapshot = slots.Take();
  for (int slot = 0; slot < kMarketSlotCount; ++slot) {
    // Table and flag are changed under separate locks, so a snapshot can show an enabled slot
    // without a table.
    if (snapshot.enabled[slot] != 1 || !snapshot.tables[slot]) continue;
    for (const CodeRecord& record : *snapshot.tables[slot]) {
      // The extra zeroed byte ends each text even when the copy fills its 6 or 8 bytes.
      char code[kMatchedCodeLength + 1] = {};
      char name[kMatchedNameLength + 1] = {};
      CopyBounded(code, kMatchedCodeLength, record.code, sizeof record.code);
      CopyBounded(name, kMatchedNameLength, record.name, sizeof record.name);
      // A record lacking either text is skipped, even if its code alone would match.
      if (code[0] == '\0' || name[0] == '\0') continue;
      if (!Mentions(record, code, name, text, allMatches != 0)) continue;
      matched.push_back(record);
      // Leaves only this slot's records; the remaining slots are still searched.
      if (!allMatches) break;
    }
  }
  return matched;
}

int CodeList::Add(char* code, char* market) {
  // This check also keeps entries_[count_] in range below. Both buffers must be writable, and they
  // are upper-cased even when the pair turns out to be present.
  if (code == nullptr || market == nullptr || count_ >= kCapacity) return 0;
  UpperAsciiLetters(code, std::strlen(code));
  UpperAsciiLetters(market, std::strlen(market));
  // Zeroed so that the padding takes part in the 12-byte comparison as equal bytes.
  CodeListEntry entry{};
  CopyBounded(entry.market, sizeof entry.market, market, std::strlen(market));
  CopyBounded(entry.code, sizeof entry.code, code, std::strlen(code));
  const auto present = std::any_of(entries_.begin(), entries_.begin() + count_,
                                   [&](const CodeListEntry& e) { return std::memcmp(&e, &entry, sizeof entry) == 0; });
  if (present) return 0;
  entries_[count_] = entry;
  constexpr std::string_view kCountedMarkets[] = {"SZ", "SH", "PT", "SP", "HK"};
  // A market of four characters has no NUL in its field, so the length is bounded.
  const std::string_view name(entry.market, strnlen(entry.market, sizeof entry.market));
  if (std::find(std::begin(kCountedMarkets), std::end(kCountedMarkets), name) != std::end(kCountedMarkets)) {
    ++count_;
  }
  return 1;
}

void CodeList::Clear() {
  entries_ = {};
  count_ = 0;
}

}  // namespace sifterra
