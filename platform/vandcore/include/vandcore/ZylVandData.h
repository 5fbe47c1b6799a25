// The market-data module "ZylVandData" as far as modules ask it: the name of a security by code, from a code
// table, the current stock category (every security of the table, in code order), and a recording stand-in for
// every other code (RecordingResource.h).
//
// | code       | wParam                       | lParam                       | buffer                 | result     |
// |------------|------------------------------|------------------------------|------------------------|------------|
// | 0x10000053 | LPCSTR number, six digits    | LPCSTR market, "SH" or "SZ"  | ZylSecurityRecord, 136 | 0, or < 0  |
// | 0x10000002 | 0                            | 0                            | none                   | row count  |
// | 0x10000002 | 0                            | the 1512-byte category block | rows, length = most    | rows filled|
// | any other  | recorded                     |                              |                        | the table's|
//
// Code 0x10000053 fills the record (zeroed first) for a known security; an unknown one, a bad argument or
// a buffer shorter than the record gives -1 and leaves the buffer as it was, the reason noted.
//
// Code 0x10000002 without a block answers the number of rows of the current category; with one it writes the
// category's name (GBK) at byte kCategoryNameOffset of the block and fills at most length ZylCategoryRow rows
// into buffer.  Only the name's bytes of the block are written.
//
// Code table file: UTF-8 lines "<market><number> <name>" ("SH600000 名称"); blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "vandcore/RecordingResource.h"

namespace vandcore {

inline constexpr char kZylVandDataName[] = "ZylVandData";
constexpr int kZylVandDataId = 100;
constexpr int kVandDataSecurityName = 0x10000053;

// The security record of code 0x10000053.
struct ZylSecurityRecord {
  char szMarket[3];       // "SH"
  char szCode[8];         // "600000"
  char szName[32];        // GBK, NUL-terminated
  char reserved[89];
  std::uint32_t dwExtension;  // an extension block for the caller to free; this module attaches none (0)
};
static_assert(sizeof(ZylSecurityRecord) == 136);
static_assert(offsetof(ZylSecurityRecord, szName) == 11);

inline constexpr int kVandDataCategoryRows = 0x10000002;
inline constexpr int kCategoryBlockSize = 1512;
inline constexpr int kCategoryNameOffset = 20;
inline constexpr int kCategoryNameSize = 128;
inline constexpr char kAllSecuritiesCategory[] = "全部证券";

// One row of code 0x10000002: a security of the category.
struct ZylCategoryRow {
  char szMarket[2];            // "SH", not NUL-terminated
  char szNumber[6];            // six digits, not NUL-terminated
  std::uint32_t dwStockKey;    // market (SZ 0, SH 1, others 2) x 1000000 + number
  char reserved[4];
};
static_assert(sizeof(ZylCategoryRow) == 16);
static_assert(offsetof(ZylCategoryRow, dwStockKey) == 8);

class CZylVandData : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylVandData)

 public:
  CZylVandData();

  // Adds the securities of a code table; returns how many.  A line that isn't "<market><number> <name>"
  // with a two-letter market, six digits and a name that fits the record is skipped with its reason noted.
  int LoadCodeTable(const std::filesystem::path& file);
  // The same from the text (UTF-8).
  int LoadCodeText(std::string_view utf8);
  // market: two letters, any case; number: six digits; name: GBK.  False when one doesn't fit.
  bool AddSecurity(std::string_view market, std::string_view number, std::string_view name);

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  LONG SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length);
  LONG CategoryRows(char* block, char* buffer, int length);

  std::mutex m_mutex;  // the table is read on any thread that asks
  std::map<std::string, std::string, std::less<>> m_names;  // "SH600000" -> name
};

}  // namespace vandcore
