// The holdings conversion (item type 103): for every fund of the fund list its reports, the holdings each
// report lists, the fund's report list and holdings files, the files of the stocks held, and the history.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/SifterraResource.h"
#include "data/FundHoldings.h"
#include "data/FundRecords.h"
#include "data/TitleFile.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"

namespace {

namespace report = sifterra::fund_report;
namespace detail = sifterra::report_detail;
using sifterra::RecordValue;
using sifterra::SetRecordValue;

constexpr int kHoldingsRecordIntervalMs = 50;
constexpr int kFundIdSize = sizeof(sifterra::FundRecord::fundId);
static_assert(kFundIdSize == detail::kFundIdSize);
// Fund modes: every report is converted (0), or only the new and changed ones and those after them (1).
constexpr int kEveryReport = 0;
constexpr int kChangedReports = 1;

constexpr char kConvertingFund[] = "正在转换基金持仓(%s)";
constexpr char kConvertingReport[] = "正在转换%s:%d/%d";
constexpr char kLinkFailed[] = "QOR响应失败...";
constexpr char kDetailsFailed[] = "请求公告明细列表失败...";
constexpr char kHoldingsWriteFailed[] = "写入持仓文件失败...";
constexpr char kUpdatingFund[] = "更新(%s)品种持仓...";
constexpr char kUpdatingStocks[] = "更新(%s)个股持仓...";
constexpr char kInterrupted[] = "中断转换?";
constexpr char kHoldingsFinished[] = "转换完毕!";

const char* Record(const char* records, int index, int size) { return records + std::size_t(index) * size; }

// The stored record of the same report id, or null.
const char* FindReport(const char* stored, int count, std::int32_t reportId) {
  for (int i = 0; i < count; ++i)
    if (RecordValue<std::int32_t>(Record(stored, i, report::kSize), report::kReportId) == reportId)
      return Record(stored, i, report::kSize);
  return nullptr;
}

bool HoldsRecord(const char* stored, int count, const char* record) {
  for (int i = 0; i < count; ++i)
    if (std::memcmp(Record(stored, i, detail::kSize), record, detail::kSize) == 0) return true;
  return false;
}

void LogSkipped(const char* what, const std::string& text) {
  win::Log(win::LogLevel::Warning, std::string("Sifterra: ") + what + " \"" + text + "\" names no file; skipped");
}

// One run of the holdings conversion: the item's row, the settings it runs with, and its progress.
class FundHoldingsRun {
 public:
  FundHoldingsRun(CZylSifterra_View& view, int row)
      : m_view(view),
        m_row(row),
        m_mode(g_pSifterraResource->m_Settings.m_nFundMode),
        m_interval(std::max(g_pSifterraResource->m_Settings.m_nRecordInterval, kHoldingsRecordIntervalMs)) {}

  // Every fund in turn, until the last or a stop.
  void Run() {
    const sifterra::RecordTable& funds = g_pSifterraResource->m_Funds;
    m_total = funds.count;
    for (m_current = 0; m_current < m_total; ++m_current) {
      ConvertFund(Record(funds.records.get(), m_current, sizeof(sifterra::FundRecord)));
      if (m_view.StopRequested()) {
        Report(kInterrupted);
        return;
      }
    }
    m_current = std::max(m_total - 1, 0);
    // A file that could not be written stays the run's last word, so the item's row shows it.
    Report(m_writeFailed ? kHoldingsWriteFailed : kHoldingsFinished);
  }

 private:
  template <class... Args>
  void Report(const char* format, Args... args) {
    TransProgress& progress = m_view.m_Progress;
    progress = {};
    progress.row = m_row;
    progress.current = m_current;
    progress.total = m_total;
    if constexpr (sizeof...(Args) == 0)
      win::CopyToField(progress.text, format);
    else
      std::snprintf(progress.text, sizeof progress.text, format, args...);
    m_view.ReportProgress(sifterra::kProgressRunning);
  }
  void Pause() const { ::Sleep(static_cast<DWORD>(m_interval)); }
  void WriteFailed() {
    m_writeFailed = true;
    Report(kHoldingsWriteFailed);
  }

  void ConvertFund(const char* fund) {
    const char* fundIdField = fund + offsetof(sifterra::FundRecord, fundId);
    const std::string fundId = win::FieldText(fundIdField, kFundIdSize);
    Report(kConvertingFund, fundId.c_str());
    if (!sifterra::IsPlainField(fundIdField, kFundIdSize)) {
      LogSkipped("fund code", fundId);
      return;
    }
    int n = 0, m = 0;
    const std::unique_ptr<char[]> reports = m_view.GetFundReports(fundId.c_str(), n);
    const std::unique_ptr<char[]> stored = m_view.ReadStoredReports(fundId.c_str(), m);
    bool changed = false, complete = true;
    for (int i = 0; i < n; ++i) {
      const char* current = Record(reports.get(), i, report::kSize);
      Report(kConvertingReport, fundId.c_str(), i, n);
      const char* known = FindReport(stored.get(), m, RecordValue<std::int32_t>(current, report::kReportId));
      if (m == 0 || !known || std::memcmp(known, current, report::kSize) != 0) changed = true;
      const bool convert = m_mode == kEveryReport || (m_mode == kChangedReports && changed);
      if (convert && !ConvertReport(fund, fundId, current, known != nullptr)) complete = false;
    }
    if (changed && complete) {
      const bool listed =
          sifterra::WriteTitleFile(sifterra::ReportListPath(g_pSifterraResource->m_szHomeDir, fundId).c_str(),
                                   reports.get(), n, report::kSize, sifterra::kPlainTitleKind, nullptr, nullptr,
                                   nullptr, 0, 0, sifterra::kNumberedNameRule) >= 0;
      if (!m_view.UpdateFundHistory(fund, reports.get(), n) || !listed) WriteFailed();
      Pause();
    }
  }

  // The report's details into the fund's holdings and its stocks' files; false when they could not be had.
  bool ConvertReport(const char* fund, const std::string& fundId, const char* current, bool known) {
    int count = 0;
    const std::unique_ptr<char[]> details = QueryDetails(RecordValue<std::int32_t>(current, report::kReportId), count);
    if (count < 0) {
      Report(kDetailsFailed);
      return false;
    }
    if (count == 0) return true;
    m_view.m_bSaveNeeded = 1;
    const double netValue = RecordValue<double>(current, report::kNetValue);
    for (int i = 0; i < count; ++i) {
      char* holding = details.get() + std::size_t(i) * detail::kSize;
      std::memcpy(holding + detail::kFundId, fund + offsetof(sifterra::FundRecord, fundId), kFundIdSize);
      SetRecordValue(holding, detail::kReportDate, RecordValue<std::int32_t>(current, report::kReportDate));
      if (netValue != 0)
        SetRecordValue(holding, detail::kValueShare,
                       static_cast<float>(RecordValue<double>(holding, detail::kValue) / netValue));
    }
    bool written = UpdateFundHoldings(fundId, details.get(), count, known);
    Pause();
    Report(kUpdatingStocks, fundId.c_str());
    for (int i = 0; i < count; ++i)
      written = UpdateStockHolders(details.get() + std::size_t(i) * detail::kSize) && written;
    // A file not written keeps the report list from being written, so the next run converts the report again.
    if (!written) WriteFailed();
    return written;
  }

  // The details of a report, asked again while the link is down and no stop came; count -1 on failure.  A
  // one-item run holds the user-interface thread, where no stop could reach it, so it asks only once.
  std::unique_ptr<char[]> QueryDetails(std::int32_t reportId, int& count) {
    for (;;) {
      CString error;
      DWORD status = 0;
      std::unique_ptr<char[]> details =
          g_pSifterraResource->QueryReportDetails(reportId, nullptr, count, error, status);
      if (count >= 0 || !(status & CResponse::kLinkDownBits)) return details;
      Report(kLinkFailed);
      if (m_view.StopRequested() || g_pSifterraResource->m_bManualRun == 1) return nullptr;
    }
  }

  // False when the fund's holdings file could not be written.  The file is held from its read to its write, as
  // is the stock's file below, so what another copy of the program writes meanwhile stays.
  bool UpdateFundHoldings(const std::string& fundId, const char* details, int count, bool known) {
    Report(kUpdatingFund, fundId.c_str());
    const sifterra::TitleFileHold file(
        sifterra::FundHoldingsPath(g_pSifterraResource->m_szHomeDir, fundId).c_str());
    int stored = 0;
    const std::unique_ptr<char[]> holdings = sifterra::ReadTitleRecords(file, stored, detail::kSize);
    if (file.Held() && m_mode == kEveryReport && known && HoldsRecord(holdings.get(), stored, details)) return true;
    return sifterra::ReplaceReportHoldings(file, holdings.get(), stored, details, count);
  }

  // False when the stock's file could not be written.
  bool UpdateStockHolders(const char* holding) {
    if (!sifterra::IsStockHolding(holding)) return true;
    const std::string market = win::FieldText(holding + detail::kObjectType, detail::kObjectTypeSize);
    const std::string code = win::FieldText(holding + detail::kObjectId, detail::kObjectIdSize);
    if (!sifterra::IsPlainField(holding + detail::kObjectId, detail::kObjectIdSize)) {
      LogSkipped("object code", code);
      return true;
    }
    const sifterra::TitleFileHold file(
        sifterra::StockHoldersPath(g_pSifterraResource->m_szHomeDir, market, code).c_str());
    int count = 0;
    const std::unique_ptr<char[]> stored = sifterra::ReadTitleRecords(file, count, detail::kSize);
    const int merged = sifterra::MergeStockHolding(file, stored.get(), count, holding);
    if (merged != 0) Pause();
    return merged >= 0;
  }

  CZylSifterra_View& m_view;
  const int m_row;
  const int m_mode;
  const int m_interval;
  int m_current = 0;
  int m_total = 0;
  bool m_writeFailed = false;
};

}  // namespace

std::unique_ptr<char[]> CZylSifterra_View::GetFundReports(const char* fundId, int& count) {
  CString dropped;
  return g_pSifterraResource->QueryFundReports(fundId, 0, 0, count, dropped);
}

std::unique_ptr<char[]> CZylSifterra_View::ReadStoredReports(const char* fundId, int& count) {
  return sifterra::ReadTitleRecords(sifterra::ReportListPath(g_pSifterraResource->m_szHomeDir, fundId).c_str(), count,
                                    report::kSize);
}

int CZylSifterra_View::UpdateFundHistory(const char* fund, char* reports, int count) {
  return sifterra::UpdateFundHistory(sifterra::FundHistoryPath(g_pSifterraResource->m_szHomeDir), fund, reports,
                                     count);
}

void CZylSifterra_View::ConvertFundHoldings(int row) {
  if (!g_pSifterraResource) return;
  if (!g_pSifterraResource->m_Funds.records) ConvertFunds(0, 0);
  FundHoldingsRun(*this, row).Run();
}
