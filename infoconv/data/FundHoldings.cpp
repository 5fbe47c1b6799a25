#include "data/FundHoldings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "data/AsciiCase.h"
#include "data/TitleFile.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylSortIndex.h"

namespace sifterra {

namespace {

// How an answer element is stored.
enum class FieldKind {
  kText,            // cut to the field, NUL-padded; a text that fills it has no NUL
  kTerminatedText,  // cut to the field less one byte, NUL-terminated
  kInteger,         // 32-bit decimal
  kAmount,          // double
  kDate,            // packed date
  kStamp,           // packed date, then packed time in the next 4 bytes
};

struct AnswerField {
  const char* element;
  const char* missingText;
  FieldKind kind;
  int offset;
  int width;
};

constexpr AnswerField kReportFields[] = {
    {"ReportID", "无法获得公告ID节点！", FieldKind::kInteger, fund_report::kReportId, 4},
    {"FundID", "无法获得基金代码节点！", FieldKind::kText, fund_report::kFundId, fund_report::kFundIdSize},
    {"ReportDate", "无法获得公告日期节点！", FieldKind::kDate, fund_report::kReportDate, 4},
    {"FirstDate", "无法获得期初日期节点！", FieldKind::kDate, fund_report::kFirstDate, 4},
    {"PublishDate", "无法获得发布日期节点！", FieldKind::kDate, fund_report::kPublishDate, 4},
    {"NetValue", "无法获得基金净值节点！", FieldKind::kAmount, fund_report::kNetValue, 8},
    {"Share", "无法获得基金份额节点！", FieldKind::kAmount, fund_report::kShare, 8},
    {"IsNew", "无法获得是否最新公告节点！", FieldKind::kTerminatedText, fund_report::kIsNew, fund_report::kIsNewSize},
    {"BuySum", "无法获得买入合计节点！", FieldKind::kAmount, fund_report::kBuySum, 8},
    {"SellSum", "无法获得卖出合计节点！", FieldKind::kAmount, fund_report::kSellSum, 8},
    {"ApplyAmount", "无法获得申购数量节点！", FieldKind::kAmount, fund_report::kApplyAmount, 8},
    {"RedeemAmount", "无法获得赎回数量节点！", FieldKind::kAmount, fund_report::kRedeemAmount, 8},
    {"StockInvest", "无法获得证券投资节点！", FieldKind::kAmount, fund_report::kStockInvest, 8},
    {"InputTime", "无法获得采集时间节点！", FieldKind::kStamp, fund_report::kInputDate, 8},
};

constexpr AnswerField kDetailFields[] = {
    {"ReportDtID", "无法获得公告明细代码节点！", FieldKind::kInteger, report_detail::kReportDtId, 4},
    {"ReportID", "无法获得公告代码节点！", FieldKind::kInteger, report_detail::kReportId, 4},
    {"ObjectType", "无法获得对象类型节点！", FieldKind::kText, report_detail::kObjectType,
     report_detail::kObjectTypeSize},
    {"ObjectID", "无法获得对象代码节点！", FieldKind::kText, report_detail::kObjectId, report_detail::kObjectIdSize},
    {"ObjectName", "无法获得对象名称节点！", FieldKind::kText, report_detail::kObjectName,
     report_detail::kObjectNameSize},
    {"Amount", "无法获得份额节点！", FieldKind::kAmount, report_detail::kAmount, 8},
    {"Value", "无法获得值节点！", FieldKind::kAmount, report_detail::kValue, 8},
    {"TableNo", "无法获得表号节点！", FieldKind::kText, report_detail::kTableNo, report_detail::kTableNoSize},
    {"Sn", "无法获得序号节点！", FieldKind::kInteger, report_detail::kSn, 4},
    {"Level", "无法获得级数节点！", FieldKind::kInteger, report_detail::kLevel, 4},
};

// Dates are read from the text's first characters only.
constexpr std::size_t kDateTextLimit = 255;
constexpr std::size_t kMonthAt = 5;
constexpr std::size_t kDayAt = 8;
constexpr std::size_t kHourAt = 11;
constexpr std::size_t kMinuteAt = 14;
constexpr std::size_t kSecondAt = 17;

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The decimal number the text begins with; 0 when it begins with none.
std::int32_t LeadingInteger(std::string_view text) {
  text = SkipSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return 0;
  return value;
}

double LeadingAmount(std::string_view text) {
  text = SkipSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{} || !std::isfinite(value))
    return 0;
  return value;
}

std::int32_t NumberAt(std::string_view text, std::size_t at) {
  return at < text.size() ? LeadingInteger(text.substr(at)) : 0;
}

std::int32_t PackedDate(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kDateTextLimit));
  return NumberAt(text, 0) * 10000 + NumberAt(text, kMonthAt) * 100 + NumberAt(text, kDayAt);
}

std::int32_t PackedTime(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kDateTextLimit));
  return NumberAt(text, kHourAt) * 10000 + NumberAt(text, kMinuteAt) * 100 + NumberAt(text, kSecondAt);
}

void StoreText(char* field, int width, std::string_view text) {
  const std::string_view cut = win::CutAtCharBoundary(text, static_cast<std::size_t>(width));
  std::memset(field, 0, static_cast<std::size_t>(width));
  std::memcpy(field, cut.data(), cut.size());
}

void StoreField(const AnswerField& field, std::string_view text, char* record) {
  switch (field.kind) {
    case FieldKind::kText: StoreText(record + field.offset, field.width, text); break;
    case FieldKind::kTerminatedText:
      win::CopyToField(record + field.offset, static_cast<std::size_t>(field.width), text);
      break;
    case FieldKind::kInteger: SetRecordValue(record, field.offset, LeadingInteger(text)); break;
    case FieldKind::kAmount: SetRecordValue(record, field.offset, LeadingAmount(text)); break;
    case FieldKind::kDate: SetRecordValue(record, field.offset, PackedDate(text)); break;
    case FieldKind::kStamp:
      SetRecordValue(record, field.offset, PackedDate(text));
      SetRecordValue(record, field.offset + 4, PackedTime(text));
      break;
  }
}

template <std::size_t N>
const char* ReadFields(const AnswerField (&fields)[N], const CQorNode& element, char* record) {
  CString text;
  for (const AnswerField& field : fields) {
    if (!element.GetValue(field.element, text)) return field.missingText;
    StoreField(field, std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())), record);
  }
  return nullptr;
}

float Ratio(double part, double whole) { return whole != 0 ? static_cast<float>(part / whole) : 0.0f; }
float Percent(double part, double whole) { return whole != 0 ? static_cast<float>(part / whole * 100) : 0.0f; }
float ChangePercent(double now, double before) { return Percent(now - before, before); }

std::string FieldString(const char* record, int offset, int width) {
  return win::FieldText(record + offset, static_cast<std::size_t>(width));
}

std::string FundFile(const char* home, const std::string& name) {
  std::string path = std::string(home) + "\\basedata\\fund\\" + name;
  LowerAsciiLetters(path.data(), path.size());
  return path;
}

bool WriteRecords(const std::string& path, std::vector<char>& records, int recordSize) {
  const int count = static_cast<int>(records.size() / static_cast<std::size_t>(recordSize));
  return WriteTitleFile(path.c_str(), records.data(), count, recordSize, kPlainTitleKind, nullptr, nullptr, nullptr,
                        0, 0, kNumberedNameRule) >= 0;
}

void AppendRecords(std::vector<char>& to, const char* records, int count, int recordSize) {
  to.insert(to.end(), records, records + static_cast<std::ptrdiff_t>(count) * recordSize);
}

bool SameHolding(const char* a, const char* b) {
  using namespace report_detail;
  return RecordValue<std::int32_t>(a, kReportId) == RecordValue<std::int32_t>(b, kReportId) &&
         LeadingInteger(FieldString(a, kTableNo, kTableNoSize)) ==
             LeadingInteger(FieldString(b, kTableNo, kTableNoSize)) &&
         FieldString(a, kObjectType, kObjectTypeSize) == FieldString(b, kObjectType, kObjectTypeSize) &&
         FieldString(a, kObjectId, kObjectIdSize) == FieldString(b, kObjectId, kObjectIdSize);
}

// One history record per report (count reports in report-date order) into history.
void BuildFundHistory(const char* fund, const char* reports, int count, char* history) {
  namespace r = fund_report;
  namespace h = fund_history;
  std::memset(history, 0, static_cast<std::size_t>(count) * h::kSize);
  const bool shanghai = fund[fund_fields::kMarketId] == '5';
  for (int i = 0; i < count; ++i) {
    const char* report = reports + static_cast<std::ptrdiff_t>(i) * r::kSize;
    const char* previous = i > 0 ? report - r::kSize : nullptr;
    char* out = history + static_cast<std::ptrdiff_t>(i) * h::kSize;
    const auto value = [](const char* record, int offset) {
      return record ? RecordValue<double>(record, offset) : 0.0;
    };
    const auto perShare = [](const char* record) {
      return record ? RecordValue<float>(record, r::kNetValuePerShare) : 0.0f;
    };
    const double netValue = value(report, r::kNetValue);
    const double share = value(report, r::kShare);
    const double stockInvest = value(report, r::kStockInvest);
    const double sellSum = value(report, r::kSellSum);
    const double apply = value(report, r::kApplyAmount);
    const double redeem = value(report, r::kRedeemAmount);

    SetRecordValue(out, h::kReportDate, RecordValue<std::int32_t>(report, r::kReportDate));
    std::memcpy(out + h::kMarketId, fund + fund_fields::kMarketId, h::kMarketIdSize);
    std::memcpy(out + h::kShortName, fund + fund_fields::kShortName, h::kShortNameSize);
    SetRecordValue(out, h::kPublishDate, RecordValue<std::int32_t>(report, r::kPublishDate));
    win::CopyToField(out + h::kMarket, h::kMarketSize, shanghai ? "SH" : "SZ");
    std::memcpy(out + h::kFundId, report + r::kFundId, h::kFundIdSize);
    SetRecordValue(out, h::kNetValue, netValue);
    SetRecordValue(out, h::kShare, share);
    SetRecordValue(out, h::kNetValueChange, netValue - value(previous, r::kNetValue));
    SetRecordValue(out, h::kShareChange, share - value(previous, r::kShare));
    SetRecordValue(out, h::kApplyAmount, apply);
    SetRecordValue(out, h::kRedeemAmount, redeem);
    SetRecordValue(out, h::kNetApply, apply - redeem);
    SetRecordValue(out, h::kStockInvest, stockInvest);
    SetRecordValue(out, h::kBuySum, value(report, r::kBuySum));
    SetRecordValue(out, h::kSellSum, sellSum);
    SetRecordValue(out, h::kNetValuePerShare, perShare(report));
    if (previous) {
      SetRecordValue(out, h::kPerShareChange, Ratio(perShare(report) - perShare(previous), perShare(previous)));
      SetRecordValue(out, h::kNetValueChangePercent, ChangePercent(netValue, value(previous, r::kNetValue)));
      SetRecordValue(out, h::kShareChangePercent, ChangePercent(share, value(previous, r::kShare)));
      SetRecordValue(out, h::kStockInvestChangePercent, ChangePercent(stockInvest, value(previous, r::kStockInvest)));
    }
    SetRecordValue(out, h::kStockInvestPercent, Percent(stockInvest, netValue));
    SetRecordValue(out, h::kSellSumPercent, Percent(sellSum, netValue));
  }
}

// The stored history without the fund's records, followed by its new ones.
bool ReplaceFundHistory(const std::string& path, const char* fund, const char* stored, int storedCount,
                        const char* history, int count) {
  using namespace fund_history;
  const std::string fundId = FieldString(fund, fund_fields::kFundId, fund_fields::kFundIdSize);
  std::vector<char> records;
  for (int i = 0; i < storedCount; ++i) {
    const char* record = stored + static_cast<std::ptrdiff_t>(i) * kSize;
    if (FieldString(record, kFundId, kFundIdSize) != fundId) AppendRecords(records, record, 1, kSize);
  }
  AppendRecords(records, history, count, kSize);
  return WriteRecords(path, records, kSize);
}

}  // namespace

const char* ReadFundReport(const CQorNode& element, char* record) {
  if (const char* missing = ReadFields(kReportFields, element, record)) return missing;
  using namespace fund_report;
  SetRecordValue(record, kNetValuePerShare,
                 Ratio(RecordValue<double>(record, kNetValue), RecordValue<double>(record, kShare)));
  return nullptr;
}

const char* ReadReportDetail(const CQorNode& element, char* record) {
  return ReadFields(kDetailFields, element, record);
}

bool IsPlainField(const char* field, int width) {
  const std::string text = win::FieldText(field, static_cast<std::size_t>(width));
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
  return FieldString(detail, kTableNo, kTableNoSize).starts_with("10") &&
         std::find(std::begin(kStockMarkets), std::end(kStockMarkets), market) != std::end(kStockMarkets) &&
         IsPlainField(detail + kObjectId, kObjectIdSize);
}

bool ReplaceReportHoldings(const std::string& path, const char* stored, int storedCount, const char* details,
                           int count) {
  using namespace report_detail;
  const std::int32_t reportId = RecordValue<std::int32_t>(details, kReportId);
  std::vector<char> records;
  for (int i = 0; i < storedCount; ++i) {
    const char* record = stored + static_cast<std::ptrdiff_t>(i) * kSize;
    if (RecordValue<std::int32_t>(record, kReportId) != reportId) AppendRecords(records, record, 1, kSize);
  }
  AppendRecords(records, details, count, kSize);
  return WriteRecords(path, records, kSize);
}

bool MergeStockHolding(const std::string& path, const char* stored, int count, const char* detail) {
  using report_detail::kSize;
  std::vector<char> records;
  AppendRecords(records, stored, count, kSize);
  bool replaced = false;
  for (int i = 0; i < count && !replaced; ++i) {
    char* record = records.data() + static_cast<std::ptrdiff_t>(i) * kSize;
    if (std::memcmp(record, detail, kSize) == 0) return false;
    if (SameHolding(record, detail)) {
      std::memcpy(record, detail, kSize);
      replaced = true;
    }
  }
  if (!replaced) AppendRecords(records, detail, 1, kSize);
  WriteRecords(path, records, kSize);
  return true;
}

int UpdateFundHistory(const std::string& path, const char* fund, char* reports, int count) {
  namespace r = fund_report;
  namespace h = fund_history;
  if (!fund || !reports || count < 1) return 0;
  CZylSortIndex::Sort(reports, r::kReportDate, 4, count, r::kSize, CZylSortIndex::kKeyInt32, CZylSortIndex::kAscending);
  for (int i = 0; i < count; ++i) {
    char* report = reports + static_cast<std::ptrdiff_t>(i) * r::kSize;
    if (const double share = RecordValue<double>(report, r::kShare); share != 0)
      SetRecordValue(report, r::kNetValuePerShare, Ratio(RecordValue<double>(report, r::kNetValue), share));
  }
  std::vector<char> history(static_cast<std::size_t>(count) * h::kSize);
  BuildFundHistory(fund, reports, count, history.data());
  CZylSortIndex::Sort(history.data(), h::kReportDate, 4, count, h::kSize, CZylSortIndex::kKeyInt32,
                      CZylSortIndex::kDescending);
  int storedCount = 0;
  const std::unique_ptr<char[]> stored = ReadTitleRecords(path.c_str(), storedCount, h::kSize);
  return ReplaceFundHistory(path, fund, stored.get(), storedCount, history.data(), count) ? 1 : 0;
}

}  // namespace sifterra
