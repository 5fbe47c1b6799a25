// The converters of the fund tables and of the holding statistics.
#include <cstdio>

#include "core/SifterraResource.h"
#include "data/FundFiles.h"
#include "data/FundRecords.h"
#include "views/ZylSifterra_View.h"
#include "win/log.h"
#include "win/textfield.h"

namespace {

// One fund table: its query, its file and record, where the resource object keeps it, and its reports.
struct FundTableConversion {
  std::unique_ptr<char[]> (CZylResource_Sifterra::*query)(int& count, CString& error);
  // Replaced after each query that succeeds, whether or not a file is written.
  sifterra::RecordTable CZylResource_Sifterra::*table;
  const char* fileName;
  // Bytes of one record; it has to match the type the query fills, since the buffer goes to the
  // file as untyped bytes.
  int recordSize;
  const char* doneFormat;  // with the count, -1 after a failed query unless failedText is given
  const char* failedText;
  bool reportsWithoutWrite;
};

constexpr FundTableConversion kTableDefConversion{
    &CZylResource_Sifterra::QueryTableDefs, &CZylResource_Sifterra::m_FundTableDefs, "funddef.rep",
    sizeof(sifterra::FundTableDef), "转换基金报表定义,共有:%d", nullptr, true};
constexpr FundTableConversion kFundCompanyConversion{
    &CZylResource_Sifterra::QueryFundCompanies, &CZylResource_Sifterra::m_FundCompanies, "fundcomp.rep",
    sizeof(sifterra::FundCompany), "转换基金公司表,共有:%d", "转换基金公司表,没有更新...", true};
constexpr FundTableConversion kFundConversion{
    &CZylResource_Sifterra::QueryFunds, &CZylResource_Sifterra::m_Funds, "fundcode.rep", sizeof(sifterra::FundRecord),
    "转换基金品种,共有:%d", nullptr, false};

constexpr char kStatisticsDoneFormat[] = "转换基金持仓表%s,共有:%d";
constexpr char kFileNotWrittenFormat[] = "写入%s失败...";

// Logs a fund file that could not be written and ends the row's run saying so.
void ReportNotWritten(CZylSifterra_View& view, int row, const std::string& path, const char* fileName) {
  win::Log(win::LogLevel::Error, "sifterra: the fund file " + path + " could not be written");
  CString text;
  text.Format(kFileNotWrittenFormat, fileName);
  view.ReportEnd(row, text);
}

// Runs one table from query to report. A negative count means the query failed; zero is a valid
// empty table, stored and written like any other.
void ConvertFundTable(CZylSifterra_View& view, const FundTableConversion& conversion, int write, int row) {
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  int count = 0;
  CString error;
  std::unique_ptr<char[]> records = (resource.*conversion.query)(count, error);
  const std::string path = sifterra::FundFilePath(resource.m_szHomeDir, conversion.fileName);
  // The tests short-circuit, so the file is touched only when write is 1 and the query succeeded.
  // True therefore also covers runs with nothing to write, and false means just one thing: a write
  // that failed.
  const bool written = write != 1 || count < 0 ||
                       sifterra::WriteTableUnlessSame(path.c_str(), records.get(), count, conversion.recordSize);
  // Has to follow the write, which still reads the buffer through records. A failed query leaves
  // the earlier table in place, while a failed write doesn't keep the new one out.
  if (count >= 0) resource.*conversion.table = {std::move(records), count};
  if (!written) {
    ReportNotWritten(view, row, path, conversion.fileName);
    return;
  }
  if (write != 1 && !conversion.reportsWithoutWrite) return;

  CString text;
  if (count < 0 && conversion.failedText)
    text = conversion.failedText;
  else
    text.Format(conversion.doneFormat, count);
  view.ReportEnd(row, text);
}

}  // namespace

void CZylSifterra_View::ReportEnd(int row, const char* text) {
  m_Progress = {};
  m_Progress.row = row;
  m_Progress.current = 0;
  m_Progress.total = 1;
  win::CopyToField(m_Progress.text, text);
  ReportProgress(sifterra::kProgressEndNow);
}

void CZylSifterra_View::ConvertFundTableDefs(int write, int row) {
  ConvertFundTable(*this, kTableDefConversion, write, row);
}

void CZylSifterra_View::ConvertFundCompanies(int write, int row) {
  ConvertFundTable(*this, kFundCompanyConversion, write, row);
}

void CZylSifterra_View::ConvertFunds(int write, int row) { ConvertFundTable(*this, kFundConversion, write, row); }

void CZylSifterra_View::ConvertHoldingStatistics(const char* tableNo, const char* fileName, int write, int row) {
  CZylResource_Sifterra& resource = *g_pSifterraResource;
  int count = 0;
  CString error;
  const std::unique_ptr<char[]> records =
      resource.QueryHoldingStatistics(tableNo, count, error, 0, 0, nullptr, nullptr);
  // The statistics are not kept in the resource, so without a write the queried records are
  // dropped here and no end is reported.
  if (write != 1) return;
  // With a count of zero or below no file is written and the save mark stays as it was, yet the
  // run still ends with a report of that count.
  if (count > 0) {
    // The changes are filled in place, in the same buffer WriteTable then takes, so this has to
    // come before the write.
    auto* statistics = reinterpret_cast<sifterra::HoldingStatistics*>(records.get());
    sifterra::FillHoldingChanges(statistics, count);
    const std::string path = sifterra::FundFilePath(resource.m_szHomeDir, fileName);
    if (!sifterra::WriteTable(path.c_str(), records.get(), count, sizeof(sifterra::HoldingStatistics))) {
      ReportNotWritten(*this, row, path, fileName);
      return;
    }
    m_bSaveNeeded = 1;
  }
  CString text;
  text.Format(kStatisticsDoneFormat, fileName, count);
  ReportEnd(row, text);
}
