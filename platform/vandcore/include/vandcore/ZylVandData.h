// The market-data module "ZylVandData" as far as modules ask it: the name of a security by code, from a code
// table, the current stock category (every security of the table, in code order), and a recording stand-in for
// every other code (RecordingResource.h).
//
// | code       | wParam                       | lParam                       | buffer                 | result     |
// |------------|------------------------------|------------------------------|------------------------|------------|
// | 0x10000053 | LPCSTR number, six digits    | LPCSTR market, "SH" or "SZ"  | ZylSecurityRecord, 136 | 0, or < 0  |
// | 0x10000002 | 0                            | 0                            | none                   | row count  |
// | 0x10000002 | 0                            | the 1512-byte category block | rows, length = most    | rows filled|
// | 0x10000004 | LPCSTR code                  | market text, a record, or 0  | VandQuote, 8288        | board << 16|
// | any other  | recorded                     |                              |                        | the table's|
//
// Code 0x10000053 fills the record (zeroed first) for a known security; an unknown one, a bad argument or
// a buffer shorter than the record gives -1 and leaves the buffer as it was, the reason noted.
//
// Code 0x10000002 without a block answers the number of rows of the current category; with one it writes the
// category's name (GBK) at byte kCategoryNameOffset of the block and fills at most length ZylCategoryRow rows
// into buffer.  Only the name's bytes of the block are written.
//
// Code 0x10000004 fills the quote record (zeroed first) of a stock of the quote table and answers its board in
// the high 16 bits; a market text ("SH", "SZ" or "PT") must be the stock's, while anything else in lParam (the
// code entry's picked stock record) leaves the look-up to the code.  An unknown stock, a
// market of another board or a buffer shorter than the record gives -1 and leaves the buffer as it was.  The
// quote table comes from the trading server's back-office fixture (its "quote" lines: stock, board, bid, ask,
// name), so the prices shown are those orders fill at: bid 1 and ask 1 are the fixture's, the further levels a
// cent apart each, the last and reference prices the bid, the limits 10% either side of it, two decimals.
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

inline constexpr int kVandDataQuote = 0x10000004;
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
  // Adds the quotes of a back-office fixture file, or of its text (UTF-8); returns how many.  Only the quote
  // lines are kept; a line that can't be read is noted and skipped.
  int LoadQuotes(const std::filesystem::path& backOffice);
  int LoadQuoteText(std::string_view utf8);

 protected:
  LONG AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  LONG SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length);
  LONG CategoryRows(char* block, char* buffer, int length);
  LONG Quote(LPCSTR code, LPCSTR market, char* buffer, int length);

  // A stock of the quote table; prices in 1/10000 of the currency unit.
  struct FixtureQuote {
    char board = 0;
    std::int64_t bid = 0;
    std::int64_t ask = 0;
    std::string name;  // GBK
  };

  std::mutex m_mutex;  // the tables are read on any thread that asks
  std::map<std::string, std::string, std::less<>> m_names;  // "SH600000" -> name
  std::map<std::string, FixtureQuote, std::less<>> m_quotes;  // by stock code
};

}  // namespace vandcore
