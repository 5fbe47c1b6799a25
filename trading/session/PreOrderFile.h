// The pre-set order file: the pre-set orders of one trading account for one day, kept across restarts.
//
// Layout (little-endian): a 148-byte header, then the records, kPreOrderRecordSize bytes each, in list order.
// A file that is foreign, of another account or day, or shorter than its count says is no file: it loads
// nothing and the next save replaces it.  A save writes the whole file anew (header and the records it holds).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/TradeRecords.h"

#pragma pack(push, 1)
struct tagPreShotOrderHead {
  int nSize;            // 148
  char szLabel[64];     // written, ignored when read
  int nMark1;           // kestro::kPreOrderMark1
  int nMark2;           // kestro::kPreOrderMark2
  char reserved76[8];
  int nDate;            // yyyymmdd, the day written
  int nCount;
  int nRecordSize;      // sizeof(tagPreShotOrder)
  char reserved96[4];
  char szKey[48];
};
#pragma pack(pop)
static_assert(sizeof(tagPreShotOrderHead) == 148);
static_assert(offsetof(tagPreShotOrderHead, nMark1) == 68 && offsetof(tagPreShotOrderHead, nDate) == 84 &&
              offsetof(tagPreShotOrderHead, nCount) == 88 && offsetof(tagPreShotOrderHead, szKey) == 100);

namespace kestro {

inline constexpr char kPreOrderLabel[] = "ZylQor PreShotOrder Datas, 2007 Vesk";
inline constexpr int kPreOrderMark1 = 20001015;
inline constexpr int kPreOrderMark2 = 19731005;
inline constexpr int kPreOrderCountMax = 999;
inline constexpr int kPreOrderSpareRoom = 100;  // room made beyond the records loaded
inline constexpr std::size_t kPreOrderKeyMax = 45;

// The file key of an account from the login answer's three identity texts.  The texts come from the trading
// server, so the key keeps letters, digits, '_' and '-' and writes every other byte as '%' and two hex
// digits; it is at most kPreOrderKeyMax bytes, cut before an escape that would not fit.
std::string PreOrderFileKey(std::string_view first, std::string_view second, std::string_view third);

// The file's name in folder (a Windows path): "<folder>\f8<key>.ord".
std::string PreOrderFileName(std::string_view folder, std::string_view key);

// The records of a file's bytes when it is the file of key written on today; none otherwise.
std::vector<tagPreShotOrder> DecodePreOrderFile(std::string_view bytes, std::string_view key, int today);

// The header and records of a file of key written on today.
std::string EncodePreOrderFile(std::string_view key, int today, const tagPreShotOrder* records, int count);

// The records of the file at path (a Windows path) when it is the file of key written on today; none otherwise.
std::vector<tagPreShotOrder> ReadPreOrderFile(std::string_view path, std::string_view key, int today);

// Writes the file of key at path (a Windows path) beside it and renames it into place, so a save that fails or
// is cut short leaves the file as it was.  False, errno set, when it can't be written.
bool WritePreOrderFile(std::string_view path, std::string_view key, int today, const tagPreShotOrder* records,
                       int count);

}  // namespace kestro
