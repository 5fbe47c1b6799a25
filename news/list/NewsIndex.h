// The news index file the partner writes for each category (little-endian): a 96-byte header TyrnIndexHead,
// then `count` records TyrnIndexItem of 124 bytes, oldest first.  The header's signature is the text
// "Zylmar新闻索引文件，" followed by kIndexSignaturePhrase, NUL-terminated (bytes after its NUL are not read);
// the four format marks are fixed and the count is 1 to 3000.  A text that fills its whole field is read to the
// field's end.
//
// The article list shows a TyrnListRow (367 bytes) per record, the newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace newsmere {

// The closing phrase of the signature, shared with the partner's writer.
inline constexpr char kIndexSignaturePhrase[] = "(c) Tyrn news index format v1";
static_assert(sizeof kIndexSignaturePhrase - 1 == 29);
inline constexpr std::uint32_t kIndexMarks[4] = {0x0007C905, 0x2929DC83, 0x000AAEDB, 0x000EF87C};
inline constexpr int kMaxIndexItems = 3000;

struct TyrnIndexHead {
  char szSignature[64];
  std::uint32_t marks[4];
  std::int16_t count;
  char reserved[14];
};
static_assert(sizeof(TyrnIndexHead) == 96);
static_assert(offsetof(TyrnIndexHead, marks) == 64 && offsetof(TyrnIndexHead, count) == 80);

struct TyrnIndexItem {
  std::int32_t publishTime;  // shown in decimal
  char reserved[8];
  char szPath[44];  // below the category's base address; '\' and '/' both separate
  char szTitle[68];
};
static_assert(sizeof(TyrnIndexItem) == 124);
static_assert(offsetof(TyrnIndexItem, szPath) == 12 && offsetof(TyrnIndexItem, szTitle) == 56);

// The longest index file: a header and the most records.  Bytes past it are never read.
inline constexpr std::size_t kMaxIndexFileBytes = sizeof(TyrnIndexHead) + sizeof(TyrnIndexItem) * kMaxIndexItems;

struct TyrnListRow {
  char szTitle[92];
  char szTime[20];   // "%d"
  char szPath[252];  // with '/' for every '\'
  char zero[3];
};
static_assert(sizeof(TyrnListRow) == 367);
static_assert(offsetof(TyrnListRow, szTime) == 92 && offsetof(TyrnListRow, szPath) == 112);

// The whole signature text (GBK).
std::string IndexSignature();

// The records of an index file's bytes: the whole records of the count the header announces (fewer when the
// bytes end sooner); nothing when the header is short or its signature, count or a mark is wrong.
std::optional<std::vector<TyrnIndexItem>> ReadNewsIndex(std::string_view bytes);
// The same from a local file (a Windows path); nothing when it can't be read.
std::optional<std::vector<TyrnIndexItem>> ReadNewsIndexFile(LPCSTR localFile);

// The list rows of the records into rows (resized to them), the last record first.  rows holds rows an earlier
// call made, or zeros (as a vector grown makes them): each field's bytes after its text are zero, so only the
// texts and what is left of the earlier ones are written, and every row ends as if made from zeros.
void MakeListRows(const std::vector<TyrnIndexItem>& items, std::vector<TyrnListRow>& rows);

}  // namespace newsmere
