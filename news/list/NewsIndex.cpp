#include "list/NewsIndex.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "win/path.h"

namespace newsmere {

namespace {

bool SignatureMatches(const TyrnIndexHead& head) {
  const std::string expected = IndexSignature();
  return std::memcmp(head.szSignature, expected.c_str(), expected.size() + 1) == 0;
}

bool MarksMatch(const TyrnIndexHead& head) {
  return std::equal(std::begin(head.marks), std::end(head.marks), std::begin(kIndexMarks));
}

// The row texts are written eight bytes at a time, in place, over the texts the rows had: each field's bytes
// after its text are zero, so only the words that hold the new text or held the old are written.  A reload of
// 3,000 rows thus writes some 50 bytes a row rather than 367 (the rows take three times the records' memory, so
// writing them whole cost more than reading the file), with no call per field and no byte read back just after
// it was written.  The words are little-endian, as the file is.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kBackslashes = 0x5C5C5C5C5C5C5C5Cu;

// 0x80 in each byte of word that is zero, 0 in the others.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return ~(((word & kLowBits) + kLowBits) | word | kLowBits); }

// A record's text field (up to its first NUL, or the whole field) at the start of a row field over the text it
// held (zeros after it, as after the new one), '\\' becoming '/' in every byte when slashes.  Returns the text's
// length; high gets the OR of its bytes.
template <bool slashes, std::size_t kRowSize, std::size_t kItemSize>
std::size_t PutText(char (&field)[kRowSize], const char (&text)[kItemSize], std::uint64_t& high) {
  static_assert(kItemSize % 8 == 4 && kItemSize + 4 <= kRowSize);
  high = 0;
  std::size_t length = kItemSize;
  std::size_t at = 0;
  for (;; at += 8) {
    const bool last = at + 8 > kItemSize;  // the last four bytes
    std::uint64_t word;
    if (last) {
      std::uint32_t half;
      std::memcpy(&half, text + at, sizeof half);
      word = half | ~std::uint64_t{0xFFFFFFFFu};  // the field's end counts as no NUL
    } else {
      std::memcpy(&word, text + at, sizeof word);
    }
    const std::uint64_t zeros = ZeroBytes(word);
    if (zeros != 0) {
      const int bits = std::countr_zero(zeros) - 7;  // 8 × the bytes before the NUL
      word &= (std::uint64_t{1} << bits) - 1;
      length = at + static_cast<std::size_t>(bits) / 8;
    } else if (last) {
      word &= 0xFFFFFFFFu;
    }
    high |= word;
    if constexpr (slashes) word ^= (ZeroBytes(word ^ kBackslashes) >> 7) * ('\\' ^ '/');
    std::memcpy(field + at, &word, sizeof word);
    if (zeros != 0 || last) break;
  }
  // The rest of the earlier text, which came from a field of the same size: up to its first word of zeros.
  for (at += 8; at < kItemSize; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, field + at, sizeof word);
    if (word == 0) break;
    word = 0;
    std::memcpy(field + at, &word, sizeof word);
  }
  return length;
}

// A GBK path of that length into a row field: '\\' that is a character of its own becomes '/' (a second byte of
// a character stays).
void CopyGbkPath(char* field, const char* path, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    field[i] = byte == '\\' ? '/' : path[i];
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < length) {
      ++i;
      field[i] = path[i];
    }
  }
}

// The decimal text of a time from 0 to 99,999,999 (the first digit in the lowest byte, zeros after the last):
// the digits of both halves at once in the lanes of one word, with no division but by constants.
constexpr std::uint64_t EightDigitsOrFewer(std::uint32_t time) {
  std::uint64_t lanes = (time / 10000) | (std::uint64_t{time % 10000} << 32);              // 4 digits a lane
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;            // lane / 100
  lanes = hundreds | ((lanes - hundreds * 100) << 16);                                      // 2 digits a lane
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;                 // lane / 10
  lanes = tens | ((lanes - tens * 10) << 8);                                                // a digit a lane
  if (lanes == 0) return '0';
  return (lanes + 0x3030303030303030u) >> (std::countr_zero(lanes) & ~7);  // without its leading zeros
}
static_assert(EightDigitsOrFewer(0) == '0' && EightDigitsOrFewer(7) == '7');
static_assert(EightDigitsOrFewer(20070701) == 0x3130373037303032u);  // "20070701"
static_assert(EightDigitsOrFewer(99999999) == 0x3939393939393939u && EightDigitsOrFewer(10) == 0x3031u);

}  // namespace

std::string IndexSignature() { return std::string("Zylmar新闻索引文件，") + kIndexSignaturePhrase; }

std::optional<std::vector<TyrnIndexItem>> ReadNewsIndex(std::string_view bytes) {
  TyrnIndexHead head{};
  if (bytes.size() < sizeof head) return std::nullopt;
  std::memcpy(&head, bytes.data(), sizeof head);
  if (!SignatureMatches(head) || head.count < 1 || head.count > kMaxIndexItems || !MarksMatch(head))
    return std::nullopt;
  const std::string_view records = bytes.substr(sizeof head);
  const std::size_t whole = std::min<std::size_t>(static_cast<std::size_t>(head.count),
                                                  records.size() / sizeof(TyrnIndexItem));
  std::vector<TyrnIndexItem> items(whole);
  if (whole > 0) std::memcpy(items.data(), records.data(), whole * sizeof(TyrnIndexItem));
  return items;
}

std::optional<std::vector<TyrnIndexItem>> ReadNewsIndexFile(LPCSTR localFile) {
  std::ifstream file(win::MapPath(localFile ? localFile : ""), std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(kMaxIndexFileBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return ReadNewsIndex(bytes);
}

void MakeListRows(const std::vector<TyrnIndexItem>& items, std::vector<TyrnListRow>& rows) {
  rows.resize(items.size());  // rows added are zeros
  auto row = rows.begin();
  for (auto item = items.rbegin(); item != items.rend(); ++item, ++row) {
    std::uint64_t high;  // of the title, unused
    PutText<false>(row->szTitle, item->szTitle, high);
    // An earlier time took 11 bytes at most.
    if (item->publishTime >= 0 && item->publishTime <= 99999999) {
      const std::uint64_t time = EightDigitsOrFewer(static_cast<std::uint32_t>(item->publishTime));
      std::memcpy(row->szTime, &time, sizeof time);
      std::memset(row->szTime + sizeof time, 0, 4);
    } else {
      std::memset(row->szTime, 0, 12);
      std::to_chars(row->szTime, row->szTime + sizeof row->szTime - 1, item->publishTime);
    }
    const std::size_t pathLength = PutText<true>(row->szPath, item->szPath, high);
    // A path with GBK characters is written again byte by byte, a character's second byte '\\' staying.
    if ((high & kHighBits) != 0) CopyGbkPath(row->szPath, item->szPath, pathLength);
  }
}

}  // namespace newsmere
