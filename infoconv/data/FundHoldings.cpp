/*
 * Keeps the fund holdings and history files current by editing their records as flat byte arrays
 * in memory and writing the complete array back. The two holdings functions work on records their
 * caller has read, under that caller's hold on the file, while UpdateFundHistory takes its own
 * hold, reads, drops the fund's old records, appends rebuilt ones and writes. The rebuild needs
 * reports sorted by date, because a report's changes are taken against its neighbour in the array.
 * The path builders only join and lower text, so their parts must be checked beforehand.
 */
#include "data/FundHoldings.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "data/AsciiCase.h"
#include "data/FundRecords.h"
#include "data/TitleFile.h"
#include "win/textfield.h"
#include "zylfc/ZylSortIndex.h"

namespace sifterra {

namespace {

// The division is done in double and only the result is narrowed; a whole of 0 gives 0 instead of
// an infinity or NaN in the file.
float Ratio(double part, double whole) { return whole != 0 ? static_cast<float>(part / whole) : 0.0f; }
float Percent(double part, double whole) { return whole != 0 ? static_cast<float>(part / whole * 100) : 0.0f; }
float ChangePercent(double now, double before) { return Percent(now - before, before); }

std::string FieldString(const char* record, std::size_t offset, std::size_t width) {
  return win::FieldText(record + offset, width);
}

// BuildHistoryRecord copies marketId and shortName straight out of the FundRecord, and
// DropFundRecords compares its fundId, by the history widths, so a width that differed would read
// into the next field or cut the text.
static_assert(sizeof(FundRecord::marketId) == fund_history::kMarketIdSize);
static_assert(sizeof(FundRecord::fundId) == fund_history::kFundIdSize);
static_assert(sizeof(FundRecord::shortName) == fund_history::kShortNameSize);

std::string FundFile(const char* home, const std::string& name) {
  std::string path = std::string(home) + "\\basedata\\fund\\" + name;
  LowerAsciiLetters(path.data(), path.size());
  return path;
}

bool WriteHoldingRecords(const TitleFileHold& file, char* records, int count, int recordSize) {
  return file.Write(records, count, recordSize, kPlainTitleKind, nullptr, nullptr, nullptr, 0, 0, kNumberedNameRule) >=
         0;
}

bool WriteHoldingRecords(const TitleFileHold& file, std::vector<char>& records, int recordSize) {
  return WriteHoldingRecords(file, records.data(),
                             static_cast<int>(records.size() / static_cast<std::size_t>(recordSize)), recordSize);
}

// Whether two text fields of width bytes hold the same text (each up to its first NUL).
bool SameFieldText(const char* a, const char* b, std::size_t width) {
  // The loop ends where both texts have ended, so bytes behind the NUL do not count; when just one
  // has ended, its NUL differs from the other's character and the texts are unequal.
  for (std::size_t i = 0; i < width && (a[i] != '\0' || b[i] != '\0'); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void AppendRecords(std::vector<char>& to, const char* records, int count, int recordSize) {
  // The count is widened first so that the product is not formed in int. records must not point
  // into to, since insert may move the storage it reads from.
  to.insert(to.end(), records, records + static_cast<std::ptrdiff_t>(count) * recordSize);
}

// The stored records that keep accepts, in order, with room for extra records more.
template <class Keep>
std::vector<char> KeptRecords(const char* stored, int count, int recordSize, int extra, Keep keep) {
  std::vector<char> records;
  records.reserve(static_cast<std::size_t>(count + extra) * static_cast<std::size_t>(recordSize));
  for (int i = 0; i < count; ++i) {
    const char* record = stored + static_cast<std::ptrdiff_t>(i) * recordSize;
    if (keep(record)) AppendRecords(records, record, 1, recordSize);
  }
  return records;
}

// Table numbers are compared as numbers, so "010" and "10" are the same table, while market and
// code must match as text.
bool SameHolding(const char* a, const char* b) {
  using namespace report_detail;
  return RecordValue<std::int32_t>(a, kReportId) == RecordValue<std::int32_t>(b, kReportId) &&
         std::atoi(FieldString(a, kTableNo, kTableNoSize).c_str()) ==
             std::atoi(FieldString(b, kTableNo, kTableNoSize).c_str()) &&
         FieldString(a, kObjectType, kObjectTypeSize) == FieldString(b, kObjectType, kObjectTypeSize) &&
         FieldString(a, kObjectId, kObjectIdSize) == FieldString(b, kObjectId, kObjectIdSize);
}

double Amount(const char* record, int offset) { return record ? RecordValue<double>(record, offset) : 0.0; }
// A report's NetValue / Share, the float at 124 as the update sets it; 0 without a report.
float PerShare(const char* report) {
  return report ? Ratio(Amount(report, fund_report::kNetValue), Amount(report, fund_report::kShare)) : 0.0f;
}

// Moves the history records of funds other than fundId (a FundRecord field) to the front of the count
// records, in order; their number.
int DropFundRecords(char* records, int count, const char* fundId) {
  namespace h = fund_history;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const char* record = records + static_cast<std::ptrdiff_t>(i) * h::kSize;
    if (SameFieldText(record + h::kFundId, fundId, h::kFundIdSize)) continue;
    // kept never runs ahead of i, so a move only overwrites records already looked at: dropping A
    // from A, B, A, C moves B to 0 and C to 1 and returns 2.
    if (kept != i) std::memmove(records + static_cast<std::ptrdiff_t>(kept) * h::kSize, record, h::kSize);
    ++kept;
  }
  return kept;
}

// The history record of a report that follows previous (null for the first report) into out.
void BuildHistoryRecord(const char* fund, const char* report, const char* previous, char* out) {
  namespace r = fund_report;
  namespace h = fund_history;
  // Needed for what is not set below: the reserved bytes, the last two bytes of the market field,
  // and the change ratios of a first report.
  std::memset(out, 0, h::kSize);
  const double netValue = Amount(report, r::kNetValue);
  const double share = Amount(report, r::kShare);
  const double stockInvest = Amount(report, r::kStockInvest);
  const double sellSum = Amount(report, r::kSellSum);
  const double apply = Amount(report, r::kApplyAmount);
  const double redeem = Amount(report, r::kRedeemAmount);

  SetRecordValue(out, h::kReportDate, RecordValue<std::int32_t>(report, r::kReportDate));
  const char* marketId = fund + offsetof(FundRecord, marketId);
  std::memcpy(out + h::kMarketId, marketId, h::kMarketIdSize);
  std::memcpy(out + h::kShortName, fund + offsetof(FundRecord, shortName), h::kShortNameSize);
  SetRecordValue(out, h::kPublishDate, RecordValue<std::int32_t>(report, r::kPublishDate));
  std::memcpy(out + h::kMarket, marketId[0] == '5' ? "SH" : "SZ", 2);
  // The id comes from the report, but the next update finds these records by the FundRecord's
  // fundId, so both must hold the same text or old records would stay beside the new ones.
  std::memcpy(out + h::kFundId, report + r::kFundId, h::kFundIdSize);
  SetRecordValue(out, h::kNetValue, netValue);
  SetRecordValue(out, h::kShare, share);
  // For a first report Amount reads the null previous as 0, so both changes equal the full
  // amounts.
  SetRecordValue(out, h::kNetValueChange, netValue - Amount(previous, r::kNetValue));
  SetRecordValue(out, h::kShareChange, share - Amount(previous, r::kShare));
  SetRecordValue(out, h::kApplyAmount, apply);
  SetRecordValue(out, h::kRedeemAmount, redeem);
  SetRecordValue(out, h::kNetApply, apply - redeem);
  SetRecordValue(out, h::kStockInvest, stockInvest);
  SetRecordValue(out, h::kBuySum, Amount(report, r::kBuySum));
  SetRecordValue(out, h::kSellSum, sellSum);
  SetRecordValue(out, h::kNetValuePerShare, PerShare(report));
  if (previous) {
    // This one is a fraction, the three after it are percentages: a rise from 1.00 to 1.25 per
    // share stores 0.25, a net value rising from 100 to 125 stores 25.
    SetRecordValue(out, h::kPerShareChange, Ratio(PerShare(report) - PerShare(previous), PerShare(previous)));
    SetRecordValue(out, h::kNetValueChangePercent, ChangePercent(netValue, Amount(previous, r::kNetValue)));
    SetRecordValue(out, h::kShareChangePercent, ChangePercent(share, Amount(previous, r::kShare)));
    SetRecordValue(out, h::kStockInvestChangePercent, ChangePercent(stockInvest, Amount(previous, r::kStockInvest)));
  }
  SetRecordValue(out, h::kStockInvestPercent, Percent(stockInvest, netValue));
  SetRecordValue(out, h::kSellSumPercent, Percent(sellSum, netValue));
}

// The history records of count reports sorted earliest first into history, latest first: the order
// a stable sort by report date, latest first, gives (reports of one date keep their order).  Each report's
// float at 124 is set on the way.
void BuildFundHistory(const char* fund, char* reports, int count, char* history) {
  namespace r = fund_report;
  const auto report = [&](int i) { return reports + static_cast<std::ptrdiff_t>(i) * r::kSize; };
  const auto date = [&](int i) { return RecordValue<std::int32_t>(report(i), r::kReportDate); };
  char* out = history;
  // Takes runs of equal dates from the end of the array, but walks each run forwards: dates 0331,
  // 0630 (a), 0630 (b) come out as a, b, 0331.
  for (int end = count; end > 0;) {
    int start = end - 1;
    while (start > 0 && date(start - 1) == date(end - 1)) --start;
    for (int i = start; i < end; ++i, out += fund_history::kSize) {
      SetNetValuePerShare(report(i));
      // The previous report is the array neighbour even inside a run of one date, so b above is
      // compared with a.
      BuildHistoryRecord(fund, report(i), i > 0 ? report(i - 1) : nullptr, out);
    }
    end = start;
  }
}

}  // namespace

void SetNetValuePerShare(char* report) { SetRecordValue(report, fund_report::kNetValuePerShare, PerShare(report)); }

bool IsPlainField(const char* field, int width) {
  const std::string text = win::FieldText(field, static_cast<std::size_t>(width));
  // Fixed ranges keep the locale out of the test; a backslash, a dot or a GBK lead byte makes the
  // field fail.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

std::string ReportListPath(const char* home, const std::string& fundId) {
  return FundFile(home, "fund_hj\\hj" + fundId + ".rid");
}

std::string FundHoldingsPath(const char* home, const std::string& fundId) {
  return FundFile(home, "fund_hj\\hj" + fundId + ".rep");
}

std::string StockHoldersPath(const char* home, const std::string& market, const std::string& code) {
  return FundFile(home, "fund_" + market + "\\" + market + code + ".rep");
}

std::string FundHistoryPath(const char* home) { return FundFile(home, "hold_TZ.rep"); }

bool IsStockHolding(const char* detail) {
  using namespace report_detail;
  static constexpr const char* kStockMarkets[] = {"SZ", "SH", "PT"};
  const std::string market = FieldString(detail, kObjectType, kObjectTypeSize);
  // The table number is tested as a text prefix, so "101" passes and "110" does not.
  return FieldString(detail, kTableNo, kTableNoSize).starts_with("10") &&
         std::find(std::begin(kStockMarkets), std::end(kStockMarkets), market) != std::end(kStockMarkets) &&
         detail[kObjectId] != '\0';
}

bool ReplaceReportHoldings(const TitleFileHold& file, const char* stored, int storedCount, const char* details,
                           int count) {
  using namespace report_detail;
  // The first detail names the report to replace, so count must be at least 1 and the details must
  // all be of that report.
  const std::int32_t reportId = RecordValue<std::int32_t>(details, kReportId);
  std::vector<char> records = KeptRecords(stored, storedCount, kSize, count, [&](const char* record) {
    return RecordValue<std::int32_t>(record, kReportId) != reportId;
  });
  AppendRecords(records, details, count, kSize);
  return WriteHoldingRecords(file, records, kSize);
}

int MergeStockHolding(const TitleFileHold& file, const char* stored, int count, const char* detail) {
  using report_detail::kSize;
  std::vector<char> records;
  AppendRecords(records, stored, count, kSize);
  bool replaced = false;
  for (int i = 0; i < count && !replaced; ++i) {
    char* record = records.data() + static_cast<std::ptrdiff_t>(i) * kSize;
    // Tested before the key, because an equal record also has the same key and would cause a
    // needless write.
    if (std::memcmp(record, detail, kSize) == 0) return 0;
    if (SameHolding(record, detail)) {
      std::memcpy(record, detail, kSize);
      replaced = true;
    }
  }
  if (!replaced) AppendRecords(records, detail, 1, kSize);
  return WriteHoldingRecords(file, records, kSize) ? 1 : -1;
}

int UpdateFundHistory(const std::string& path, const char* fund, char* reports, int count) {
  namespace r = fund_report;
  namespace h = fund_history;
  if (!fund || !reports || count < 1) return 0;
  // Must come before BuildFundHistory, which relies on this order for its neighbours and runs. The
  // file is not yet held here, so the caller's reports may be reordered even when 0 is returned
  // below.
  CZylSortIndex::Sort(reports, r::kReportDate, 4, count, r::kSize, CZylSortIndex::kKeyInt32, CZylSortIndex::kAscending);

  // The stored records of other funds, moved up over the fund's own in the array they were read into, then the
  // fund's new ones behind them, in that array while they fit: no copy of the file is made but for growing it.
  const TitleFileHold file(path.c_str());
  if (!file.Held()) return 0;
  int storedCount = 0;
  std::unique_ptr<char[]> records = ReadTitleRecords(file, storedCount, h::kSize);
  const int kept = DropFundRecords(records.get(), storedCount, fund + offsetof(FundRecord, fundId));
  // With 10 stored records, 4 of them the fund's, 4 new reports fit and 5 need a larger array;
  // with none stored the sum is at least 1, so an array is made here.
  if (kept + count > storedCount) {
    auto grown = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kept + count) * h::kSize);
    if (kept > 0) std::memcpy(grown.get(), records.get(), static_cast<std::size_t>(kept) * h::kSize);
    records = std::move(grown);
  }
  BuildFundHistory(fund, reports, count, records.get() + static_cast<std::ptrdiff_t>(kept) * h::kSize);
  return WriteHoldingRecords(file, records.get(), kept + count, h::kSize) ? 1 : 0;
}

}  // namespace sifterra
