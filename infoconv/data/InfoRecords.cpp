/*
 * Reads records, keys and file name parts out of server bytes and information id texts. An id is
 * read from both ends: LeadingNumber takes the sequence number off its front, LastCharacters the
 * year or folder off its back, and the key and directory functions combine these. Nothing is kept
 * between calls.
 */
#include "data/InfoRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/AsciiCase.h"

namespace sifterra {

namespace {

constexpr std::size_t kYearChars = 4;
constexpr std::size_t kFolderChars = 8;
constexpr int kKeyYearBase = 1980;
constexpr int kDirectoryYearBase = 1900;
constexpr int kSequencesPerFolder = 10000;
constexpr std::int32_t kMaxServerIndexEntries = 99;

bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The number of `width` digits at `at`, or -1 when they are not all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t width) {
  // The caller makes sure that at + width lies within text, as ReadPackedStamp does by its length
  // test.
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::vector<ServerIndexEntry> ReadServerIndexEntries(std::string_view bytes) {
  std::int32_t count = 0;
  if (bytes.size() < sizeof count) return {};
  std::memcpy(&count, bytes.data(), sizeof count);
  // The count is bounded before it enters the size product, where a negative one would turn huge;
  // 2 entries then need 4 + 160 bytes, and bytes beyond them are ignored.
  if (count < 1 || count > kMaxServerIndexEntries) return {};
  if (bytes.size() < sizeof count + sizeof(ServerIndexEntry) * static_cast<std::size_t>(count)) return {};
  std::vector<ServerIndexEntry> entries(static_cast<std::size_t>(count));
  std::memcpy(entries.data(), bytes.data() + sizeof count, entries.size() * sizeof(ServerIndexEntry));
  return entries;
}

std::int32_t LeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // Unsigned, so that too many digits wrap instead of overflowing a signed number: "4294967297"
  // gives 1.
  std::uint32_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string_view LastCharacters(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

std::int32_t InfoKeyOf(std::string_view infoId) {
  if (infoId.empty()) return 0;
  char text[32];
  // For "12345.06072005" the year part is 2005 - 1980 = 25 and the text "250012345"; a sequence
  // number of more than seven digits makes it longer.
  std::snprintf(text, sizeof text, "%d%07ld", LeadingNumber(LastCharacters(infoId, kYearChars)) - kKeyYearBase,
                static_cast<long>(LeadingNumber(infoId)));
  return LeadingNumber(text);
}

std::optional<std::string> TextDirectoryPrefix(std::string_view infoId) {
  const std::string_view folder = LastCharacters(infoId, kFolderChars);
  if (!IsPathPiece(folder, kFolderChars)) return std::nullopt;
  char prefix[64];
  // The precision bounds the folder, since a string_view need not end in NUL; sequence number
  // 12345 gives "id000001".
  std::snprintf(prefix, sizeof prefix, "..\\basedata\\info\\%.*s\\id%06d\\", static_cast<int>(folder.size()),
                folder.data(), LeadingNumber(infoId) / kSequencesPerFolder);
  std::string lowered(prefix);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

std::int32_t TextDirectoryKey(std::string_view infoId) {
  const auto folder = static_cast<std::uint32_t>(LeadingNumber(LastCharacters(infoId, kFolderChars)));
  const auto year = static_cast<std::uint32_t>(LeadingNumber(LastCharacters(infoId, kYearChars)));
  const auto folderOfSequence = static_cast<std::uint32_t>(LeadingNumber(infoId) / kSequencesPerFolder);
  // Computed unsigned because folder numbers pass 32 bits early, as 6072005 * 1000 already does,
  // and the wrapped value is the key.
  return static_cast<std::int32_t>((folder * 1000u + year - kDirectoryYearBase) * 1000u + folderOfSequence);
}

void ReadPackedStamp(std::string_view text, std::int32_t& date, std::int32_t& time) {
  date = 0;
  time = 0;
  // Longer texts pass, and the character between date and time is free; "2005-06-07 09:05:03"
  // gives 20050607 and 90503.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return;
  const int parts[] = {DigitsAt(text, 0, 4),  DigitsAt(text, 5, 2),  DigitsAt(text, 8, 2),
                       DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2)};
  if (std::any_of(std::begin(parts), std::end(parts), [](int part) { return part < 0; })) return;
  date = parts[0] * 10000 + parts[1] * 100 + parts[2];
  time = parts[3] * 10000 + parts[4] * 100 + parts[5];
}

bool IsPathPiece(std::string_view text, std::size_t maxWidth) {
  return !text.empty() && text.size() <= maxWidth && std::all_of(text.begin(), text.end(), IsLetterOrDigit);
}

}  // namespace sifterra
