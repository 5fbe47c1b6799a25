/*
 * Builds the 124-byte record that announces a broker or brand text, and takes the brand's text out
 * of a title file. Both work on bytes in memory; sending and fetching are left to the callers. The
 * parsed text is a view, so the file's bytes must outlive it.
 */
#include "data/Notices.h"

#include <cstring>

#include "data/BroadcastStore.h"
#include "data/TitleFile.h"

namespace sifterra {
namespace {

constexpr int kTitleField = 62;
constexpr int kPathField = 20;
constexpr int kSourceField = 10;
constexpr int kLastKeyOffset = 80;

}  // namespace

std::vector<char> BuildNoticeRecord(int kind, int date, int time, std::string_view text) {
  tagBroadcastRecord head{};
  head.kind = kind;
  head.date = date;
  head.time = time;
  head.titleLength = kTitleField;
  head.pathLength = kPathField;
  head.thirdLength = kSourceField;
  head.codeSize = kBroadcastCodeSize;
  std::vector<char> record(kNoticeRecordSize);
  std::memcpy(record.data(), &head, sizeof head);
  char* field = record.data() + kBroadcastRecordHeadSize;
  // Sixty bytes in a field of 62 leave at least two zeros behind the text.
  const std::string_view title = GbkPrefix(text, kNoticeTitleBytes);
  std::memcpy(field, title.data(), title.size());
  field += kTitleField;
  const bool broker = kind == kBrokerNoticeRecord;
  // strncpy fills the rest with zeros; both paths have 17 bytes, so a NUL remains within the 20.
  std::strncpy(field, broker ? kBrokerNoticePath : kBrandNoticePath, kPathField);
  field += kPathField;
  const std::string_view source = broker ? kBrokerNoticeSource : kBrandNoticeSource;
  std::memcpy(field, source.data(), std::min<std::size_t>(source.size(), kSourceField));
  return record;
}

std::optional<BrandNotice> ParseBrandNotice(std::string_view file) {
  if (file.size() < static_cast<std::size_t>(kTitleHeaderSize)) return std::nullopt;
  TitleFileHeader header;
  std::memcpy(&header, file.data(), sizeof header);
  // The size is checked against the file in 64 bits before substr, which would otherwise shorten
  // the text silently.
  if (!HasTitleMark(header) || header.headerSize != kTitleHeaderSize || header.recordCount != 1 ||
      header.recordSize < 0 || header.recordSize > static_cast<long long>(file.size()) - kTitleHeaderSize)
    return std::nullopt;
  return BrandNotice{info_record::Int(file.data(), kLastKeyOffset), info_record::Int(file.data(), kLastKeyOffset + 4),
                     file.substr(kTitleHeaderSize, static_cast<std::size_t>(header.recordSize))};
}

}  // namespace sifterra
