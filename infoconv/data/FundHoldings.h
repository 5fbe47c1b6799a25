// The fund report files: a fund's report list (152-byte report records), its holdings and the holdings of
// each stock (104-byte detail records), and the history of every fund's reports (168-byte records), all title
// files of kind 1 without a name index under "<home>\basedata\fund".
//
// Records are handled as bytes through the offsets below; amounts are doubles, ratios floats, dates packed
// (year * 10000 + month * 100 + day) and times packed (hour * 10000 + minute * 100 + second).  Texts are GBK,
// cut to their field at a character boundary and padded with NUL bytes; a text that fills its field has no
// NUL.
//
// Fund codes, markets and object codes come from the server and become parts of file names, so a file is
// formed only from a field of letters and digits (IsPlainField); a record whose field is anything else
// reaches no file.
//
// Threads: any; nothing is shared between calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "data/TitleFile.h"

namespace sifterra {

// The 152-byte report record, one per "Rpts/Rpt" element of "FundReport!QueryList"; the 24 bytes from 128
// and the 28 from 96 stay zero.
namespace fund_report {
constexpr int kSize = 152;
constexpr int kFundId = 0;
constexpr int kFundIdSize = 8;
constexpr int kIsNew = 8;
constexpr int kIsNewSize = 4;
constexpr int kReportDate = 12;
constexpr int kFirstDate = 16;
constexpr int kPublishDate = 20;
constexpr int kReportId = 24;
constexpr int kNetValue = 32;
constexpr int kShare = 40;
constexpr int kStockInvest = 48;
constexpr int kBuySum = 56;
constexpr int kSellSum = 64;
constexpr int kApplyAmount = 72;
constexpr int kRedeemAmount = 80;
constexpr int kInputDate = 88;
constexpr int kInputTime = 92;
constexpr int kNetValuePerShare = 124;  // float
}  // namespace fund_report

// The 104-byte detail record (one holding of one report), one per "RptDts/RptDt" element of
// "FundReportDt!QueryList".
namespace report_detail {
constexpr int kSize = 104;
constexpr int kSn = 0;
constexpr int kTableNo = 4;
constexpr int kTableNoSize = 4;
constexpr int kFundId = 8;  // set by the conversion
constexpr int kFundIdSize = 8;
constexpr int kReportDate = 16;  // set by the conversion
constexpr int kObjectType = 20;  // for stocks the market: "SZ", "SH" or "PT"
constexpr int kObjectTypeSize = 4;
constexpr int kObjectId = 24;
constexpr int kObjectIdSize = 12;
constexpr int kObjectName = 36;
constexpr int kObjectNameSize = 36;
constexpr int kAmount = 72;
constexpr int kValue = 80;
constexpr int kLevel = 88;
constexpr int kValueShare = 92;  // float: Value / the report's NetValue, set by the conversion
constexpr int kReportDtId = 96;
constexpr int kReportId = 100;
}  // namespace report_detail

// The 168-byte history record, one per report of a fund.
namespace fund_history {
constexpr int kSize = 168;
constexpr int kReportDate = 0;
constexpr int kMarketId = 4;
constexpr int kMarketIdSize = 8;
constexpr int kShortName = 12;
constexpr int kShortNameSize = 20;
constexpr int kPublishDate = 32;
constexpr int kMarket = 36;  // "SH" or "SZ"
constexpr int kMarketSize = 4;
constexpr int kFundId = 40;
constexpr int kFundIdSize = 8;
constexpr int kNetValue = 48;
constexpr int kShare = 56;
constexpr int kNetValueChange = 64;
constexpr int kShareChange = 72;
constexpr int kApplyAmount = 80;
constexpr int kRedeemAmount = 88;
constexpr int kNetApply = 96;
constexpr int kStockInvest = 104;
constexpr int kBuySum = 112;
constexpr int kSellSum = 120;
constexpr int kReserved = 128;
// Floats from here on.
constexpr int kNetValuePerShare = 136;
constexpr int kPerShareChange = 140;
constexpr int kNetValueChangePercent = 144;
constexpr int kShareChangePercent = 148;
constexpr int kStockInvestChangePercent = 152;
constexpr int kStockInvestPercent = 156;
constexpr int kSellSumPercent = 160;
}  // namespace fund_history

template <class T>
T RecordValue(const char* record, int offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}
template <class T>
void SetRecordValue(char* record, int offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// Sets a report's float at 124: NetValue / Share, 0 when Share is 0.
void SetNetValuePerShare(char* report);

// ---- Names -----------------------------------------------------------------------------------------------------
// Whether the text of a field (up to its NUL, or all width bytes) is not empty and only letters and digits.
bool IsPlainField(const char* field, int width);
// The file names under the client home, their ASCII letters lowered.  The caller checks the parts first.
std::string ReportListPath(const char* home, const std::string& fundId);
std::string FundHoldingsPath(const char* home, const std::string& fundId);
std::string StockHoldersPath(const char* home, const std::string& market, const std::string& code);
std::string FundHistoryPath(const char* home);

// ---- Holdings --------------------------------------------------------------------------------------------------
// Whether a detail belongs in its stock's file: a table number beginning with "10" and a stock of market
// "SZ", "SH" or "PT" with a code (which the caller checks with IsPlainField before it names a file).
bool IsStockHolding(const char* detail);
// The stored holdings (count records, read while file was held) with the report's records replaced by the count
// new details, written to the fund's holdings file.  false when the file could not be written.
bool ReplaceReportHoldings(const TitleFileHold& file, const char* stored, int storedCount, const char* details,
                           int count);
// Puts a detail into its stock's file (stored holds count records, read while file was held): a record equal to
// it leaves the file as it is (0); the first record of the same report, table number, market and code is
// replaced, else the detail is added at the end, and the file is written (1, or -1 when the write failed).
int MergeStockHolding(const TitleFileHold& file, const char* stored, int count, const char* detail);

// ---- History ---------------------------------------------------------------------------------------------------
// Rebuilds the part of the fund (a 512-byte FundRecord, data/FundRecords.h) in the history file: sorts the
// count 152-byte reports in place by report date, earliest first (CZylSortIndex::Sort), sets their float at
// 124, makes one history record per report, and writes the file's records of other funds followed by the
// fund's, latest first (made in that order, so they need no second sort), holding the file from its read to
// its write.  1, or 0 without a fund, without reports or when the file could not be held or written.
int UpdateFundHistory(const std::string& path, const char* fund, char* reports, int count);

}  // namespace sifterra
