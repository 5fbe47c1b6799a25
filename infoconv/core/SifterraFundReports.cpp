// The report queries of the resource object: a fund's reports and the holdings of one report.
#include <cstdio>
#include <string>

#include "core/FundQuery.h"
#include "core/SifterraResource.h"
#include "data/FundHoldings.h"
#include "data/PackedDate.h"
#include "zylfc/QorNode.h"

namespace {

using sifterra::AnswerField;
using sifterra::FieldKind;
namespace report = sifterra::fund_report;
namespace detail = sifterra::report_detail;

// Offsets come from the layout constants of the record instead of a struct's members. The
// InputTime row writes two numbers, the date at kInputDate and the time 4 bytes further, so the
// layout must keep those 8 bytes together.
constexpr AnswerField kReportFields[] = {
    {"ReportID", report::kReportId, 0, FieldKind::kInt32, "无法获得公告ID节点！"},
    {"FundID", report::kFundId, report::kFundIdSize, FieldKind::kText, "无法获得基金代码节点！"},
    {"ReportDate", report::kReportDate, 0, FieldKind::kDate, "无法获得公告日期节点！"},
    {"FirstDate", report::kFirstDate, 0, FieldKind::kDate, "无法获得期初日期节点！"},
    {"PublishDate", report::kPublishDate, 0, FieldKind::kDate, "无法获得发布日期节点！"},
    {"NetValue", report::kNetValue, 0, FieldKind::kDouble, "无法获得基金净值节点！"},
    {"Share", report::kShare, 0, FieldKind::kDouble, "无法获得基金份额节点！"},
    // At most 3 characters: the record's fourth byte stays NUL.
    {"IsNew", report::kIsNew, report::kIsNewSize - 1, FieldKind::kText, "无法获得是否最新公告节点！"},
    {"BuySum", report::kBuySum, 0, FieldKind::kDouble, "无法获得买入合计节点！"},
    {"SellSum", report::kSellSum, 0, FieldKind::kDouble, "无法获得卖出合计节点！"},
    {"ApplyAmount", report::kApplyAmount, 0, FieldKind::kDouble, "无法获得申购数量节点！"},
    {"RedeemAmount", report::kRedeemAmount, 0, FieldKind::kDouble, "无法获得赎回数量节点！"},
    {"StockInvest", report::kStockInvest, 0, FieldKind::kDouble, "无法获得证券投资节点！"},
    {"InputTime", report::kInputDate, 0, FieldKind::kDateTime, "无法获得采集时间节点！"},
};

// Each row carries two different ids: ReportDtID is the detail's own, and ReportID names the
// report it belongs to.
constexpr AnswerField kFundDetailFields[] = {
    {"ReportDtID", detail::kReportDtId, 0, FieldKind::kInt32, "无法获得公告明细代码节点！"},
    {"ReportID", detail::kReportId, 0, FieldKind::kInt32, "无法获得公告代码节点！"},
    {"ObjectType", detail::kObjectType, detail::kObjectTypeSize, FieldKind::kText, "无法获得对象类型节点！"},
    {"ObjectID", detail::kObjectId, detail::kObjectIdSize, FieldKind::kText, "无法获得对象代码节点！"},
    {"ObjectName", detail::kObjectName, detail::kObjectNameSize, FieldKind::kText, "无法获得对象名称节点！"},
    {"Amount", detail::kAmount, 0, FieldKind::kDouble, "无法获得份额节点！"},
    {"Value", detail::kValue, 0, FieldKind::kDouble, "无法获得值节点！"},
    {"TableNo", detail::kTableNo, detail::kTableNoSize, FieldKind::kText, "无法获得表号节点！"},
    {"Sn", detail::kSn, 0, FieldKind::kInt32, "无法获得序号节点！"},
    {"Level", detail::kLevel, 0, FieldKind::kInt32, "无法获得级数节点！"},
};

const sifterra::FundQuery kReportQuery{"FundReport!QueryList", "Rpts/Rpt", report::kSize, kReportFields};
const sifterra::FundQuery kDetailQuery{"FundReportDt!QueryList", "RptDts/RptDt", detail::kSize, kFundDetailFields};

// "yyyy-mm-dd" of a packed date, with suffix after it.
std::string ReportDateText(int date, const char* suffix) {
  char text[32];
  // The suffix follows the day directly, so a time has to bring its own blank: 20240331 with "
  // 23:59:59" gives "2024-03-31 23:59:59", and with "" just the date. The longer form takes 19
  // characters and the NUL, well within the 32 bytes.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%s", date / 10000, date / 100 % 100, date % 100, suffix);
  return text;
}

}  // namespace

std::unique_ptr<char[]> CZylResource_Sifterra::QueryFundReports(const char* fundId, int startDate, int isNew,
                                                                int& count, CString& error) {
  const std::unique_ptr<CQorNode> body = sifterra::NewFundQueryBody();
  // A null or empty fund id is left out, so the request is then not tied to one fund.
  if (fundId && *fundId) body->AddMultiLevelNode("FundReport/FundID", fundId);
  // Zero and negative dates mean no lower limit.
  if (startDate > 0) body->AddMultiLevelNode("FundReport/StartDate", ReportDateText(startDate, "").c_str());
  // The end is today's last second in every request; the caller cannot choose another.
  body->AddMultiLevelNode("FundReport/EndDate", ReportDateText(sifterra::TodayPacked(), " 23:59:59").c_str());
  // Exactly 1 sends "Tr" and every other value "Fa". The element is never left out.
  body->AddMultiLevelNode("FundReport/IsNew", isNew == 1 ? "Tr" : "Fa");
  std::unique_ptr<char[]> reports = sifterra::RunFundQuery(*this, kReportQuery, *body, count, error);
  if (!reports) {
    // RunFundQuery leaves -1 on failure, but this method answers 0. A caller tells a failure from
    // an empty answer by the null pointer, not by the count.
    count = 0;
    return nullptr;
  }
  // The per-share value is worked out once the whole answer has been read, record by record at
  // steps of kSize bytes. The cast makes the product a size_t, and the spare room behind the last
  // record is not touched.
  for (int i = 0; i < count; ++i) sifterra::SetNetValuePerShare(reports.get() + std::size_t(i) * report::kSize);
  return reports;
}

// Unlike QueryFundReports, this passes the result on as it is: a failure keeps count -1, and
// status tells the caller more about its cause.
std::unique_ptr<char[]> CZylResource_Sifterra::QueryReportDetails(int reportId, const char* tableNo, int& count,
                                                                  CString& error, DWORD& status) {
  const std::unique_ptr<CQorNode> body = sifterra::NewFundQueryBody();
  body->AddMultiLevelNode("FundReportDt/ReportID", std::to_string(reportId).c_str());
  // Without a table number the request names just the report, so its details are not narrowed to
  // one table.
  if (tableNo && *tableNo) body->AddMultiLevelNode("FundReportDt/TableNo", tableNo);
  return sifterra::RunFundQuery(*this, kDetailQuery, *body, count, error, &status);
}
