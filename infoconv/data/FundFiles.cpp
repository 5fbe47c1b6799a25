/*
 * Builds the paths of fund tables, writes those tables as title files and works out how holding
 * statistics changed between report dates. Both public writers go through WriteTo;
 * WriteTableUnlessSame first compares the stored records and skips the write when they match. The
 * change calculation works in memory on the caller's array and touches no file.
 */
#include "data/FundFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/AsciiCase.h"
#include "data/TitleFile.h"
#include "data/TitleFileHandle.h"

namespace sifterra {

namespace {

bool WriteTo(const char* path, const char* records, int count, int recordSize) {
  const TitleFileHeader header = NewTitleHeader(kPlainTitleKind, recordSize, count);
  // A negative count gives an empty record block, and the casts make the multiplication run in
  // size_t rather than int.
  const std::size_t bytes = static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(recordSize);
  return ReplaceWholeFile(path, {BlockOf(&header), {records, bytes}});
}

// Sorts views of the stored records and looks up each new one by binary search, so a mere change
// of order causes no write.
bool HoldsSameRecords(TitleFileHandle& file, const char* records, int count, int recordSize) {
  TitleFileHeader header{};
  if (count < 1 || !file.ReadAt(0, &header, sizeof header) || !HasTitleMark(header) ||
      header.headerSize != kTitleHeaderSize || header.recordSize != recordSize || header.recordCount != count)
    return false;
  const auto size = static_cast<std::size_t>(recordSize);
  std::vector<char> stored(static_cast<std::size_t>(count) * size);
  if (!file.ReadAt(kTitleHeaderSize, stored.data(), stored.size())) return false;
  std::vector<std::string_view> sorted;
  // The views point into stored, which must not be resized while they are used. Their explicit
  // size lets records contain NUL bytes.
  for (std::size_t at = 0; at < stored.size(); at += size) sorted.emplace_back(stored.data() + at, size);
  std::ranges::sort(sorted);
  for (int i = 0; i < count; ++i)
    if (!std::ranges::binary_search(sorted, std::string_view(records + i * size, size))) return false;
  return true;
}

// The key is one view across two adjacent fields, hence the assertion that no padding separates
// them. It borrows from the record, which must outlive it.
std::string_view ObjectKey(const HoldingStatistics& record) {
  static_assert(offsetof(HoldingStatistics, objectId) ==
                offsetof(HoldingStatistics, objectType) + sizeof(HoldingStatistics::objectType));
  return {record.objectType, sizeof record.objectType + sizeof record.objectId};
}

// Writes only change fields, never the sums, so a record can serve as comparison before or after
// its own change is filled.
void FillChange(HoldingStatistics& record, const HoldingStatistics& comparison) {
  record.valueChange = record.valueSum - comparison.valueSum;
  record.amountChange = record.amountSum - comparison.amountSum;
  if (comparison.valueSum != 0)
    record.valueChangePercent = static_cast<float>(record.valueChange / comparison.valueSum * 100);
}

}  // namespace

std::string FundFilePath(const char* home, const char* fileName) {
  std::string path = std::string(home ? home : "") + "\\basedata\\fund\\" + (fileName ? fileName : "");
  LowerAsciiLetters(path.data(), path.size());
  return path;
}

bool WriteTableUnlessSame(const char* path, const char* records, int count, int recordSize) {
  TitleFileHandle file = TitleFileHandle::OpenForReading(path);
  // Matching records return true without a write; a file that cannot be opened goes straight to
  // writing.
  return (file && HoldsSameRecords(file, records, count, recordSize)) || WriteTo(path, records, count, recordSize);
}

bool WriteTable(const char* path, const char* records, int count, int recordSize) {
  return WriteTo(path, records, count, recordSize);
}

void FillHoldingChanges(HoldingStatistics* records, int count) {
  std::unordered_map<std::string_view, std::vector<int>> byObject;
  // Indices are added in ascending order, so each group keeps the array's order, on which the
  // search for a later record depends.
  for (int i = 0; i < count; ++i) byObject[ObjectKey(records[i])].push_back(i);
  for (const auto& [key, rows] : byObject) {
    for (auto row = rows.begin(); row != rows.end(); ++row) {
      HoldingStatistics& record = records[*row];
      // Dates are tested only for being different. For one object with dates 3, 3, 2, 1, the first
      // two records compare with the third, the third with the fourth, and the fourth with none.
      const auto comparison = std::find_if(row + 1, rows.end(), [&](int later) {
        return records[later].reportDate != record.reportDate;
      });
      if (comparison != rows.end()) FillChange(record, records[*comparison]);
    }
  }
}

}  // namespace sifterra
