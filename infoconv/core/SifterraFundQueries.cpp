// The fund table queries and the holding statistics query of the resource object.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/FundQuery.h"
#include "core/SifterraResource.h"
#include "data/FundRecords.h"
#include "data/PackedDate.h"
#include "zylfc/QorNode.h"

using sifterra::AnswerField;
using sifterra::FieldKind;

namespace {

// The width is the whole member, so a text that fills it leaves no NUL inside it. Whoever reads
// such a field has to stop at its size.
#define TEXT_FIELD(Record, member, element, missing) \
  {element, offsetof(Record, member), sizeof(Record::member), FieldKind::kText, missing}
// Width 0, as only kText uses it. The kind has to match the member's type, because nothing checks
// it: kInt64 on a 4-byte member would overwrite the field behind it.
#define VALUE_FIELD(Record, member, element, kind, missing) {element, offsetof(Record, member), 0, kind, missing}

using sifterra::FundCompany;
using sifterra::FundRecord;
using sifterra::FundTableDef;
using sifterra::HoldingStatistics;

// Both texts of a table definition keep a NUL within their fields.
constexpr int kTableNoLength = 3;
constexpr int kTableNameLength = 30;

// Spelled out without TEXT_FIELD, which would take the full member size as the width and could
// leave no room for the NUL.
constexpr AnswerField kTableDefFields[] = {
    {"TableNo", offsetof(FundTableDef, tableNo), kTableNoLength, FieldKind::kText, "无法获得表号节点！"},
    {"Name", offsetof(FundTableDef, name), kTableNameLength, FieldKind::kText, "无法获得表名节点！"},
};

// The order decides which failure is reported: when Name and Tel are both missing, the text is the
// one for Name.
constexpr AnswerField kFundCompanyFields[] = {
    TEXT_FIELD(FundCompany, corpId, "CorpID", "无法获得基金公司代码节点！"),
    TEXT_FIELD(FundCompany, name, "Name", "无法获得基金公司名称节点！"),
    TEXT_FIELD(FundCompany, artificialPerson, "ArtificialPerson", "无法获得法人代表节点！"),
    TEXT_FIELD(FundCompany, generalManager, "GeneralManager", "无法获得总经理节点！"),
    TEXT_FIELD(FundCompany, registerAddress, "RegisterAddress", "无法获得注册地址节点！"),
    TEXT_FIELD(FundCompany, officeAddress, "OfficeAddress", "无法获得办公地址节点！"),
    TEXT_FIELD(FundCompany, tel, "Tel", "无法获得办公电话节点！"),
    TEXT_FIELD(FundCompany, fax, "Fax", "无法获得传真节点！"),
    TEXT_FIELD(FundCompany, website, "Website", "无法获得网址节点！"),
};

// The element strings have to match the answer letter by letter, and "Foundermember" is spelled
// unlike its member founderMember. Status, share and date rows write binary values of their kind's
// size, the other rows padded text.
constexpr AnswerField kFundFields[] = {
    TEXT_FIELD(FundRecord, corpId, "CorpID", "无法获得基金公司代码节点！"),
    TEXT_FIELD(FundRecord, fundId, "FundID", "无法获得基金品种代码节点！"),
    TEXT_FIELD(FundRecord, shortName, "ShortName", "无法获得基金品种简称节点！"),
    TEXT_FIELD(FundRecord, name, "Name", "无法获得基金品种节点！"),
    TEXT_FIELD(FundRecord, type, "Type", "无法获得基金类型节点！"),
    TEXT_FIELD(FundRecord, sort, "Sort", "无法获得基金分类节点！"),
    TEXT_FIELD(FundRecord, speciality, "Speciality", "无法获得基金特性节点！"),
    TEXT_FIELD(FundRecord, reportForms, "ReportForms", "无法获得基金报表节点！"),
    TEXT_FIELD(FundRecord, marketId, "MarketID", "无法获得交易所代码节点！"),
    TEXT_FIELD(FundRecord, exchId, "ExchID", "无法获得基金公司定义的代码节点！"),
    TEXT_FIELD(FundRecord, founderMember, "Foundermember", "无法获得基金发起人节点！"),
    TEXT_FIELD(FundRecord, trustee, "Trustee", "无法获得基金托管人节点！"),
    TEXT_FIELD(FundRecord, accountantOffice, "AccountantOffice", "无法获得基金会计事务所节点！"),
    TEXT_FIELD(FundRecord, lawyerOffice, "LawyerOffice", "无法获得基金律师事务所节点！"),
    VALUE_FIELD(FundRecord, status, "Status", FieldKind::kInt16, "无法获得基金状态节点！"),
    VALUE_FIELD(FundRecord, firstRaiseShare, "FirstRaiseShare", FieldKind::kInt64, "无法获得基金首次发行份额节点！"),
    VALUE_FIELD(FundRecord, establishDate, "EstablishDate", FieldKind::kDate, "无法获得基金成立日期节点！"),
    VALUE_FIELD(FundRecord, intoMarketDate, "IntoMarketDate", FieldKind::kDate, "无法获得基金上市日期节点！"),
    VALUE_FIELD(FundRecord, endDate, "EndDate", FieldKind::kDate, "无法获得基金终止日期节点！"),
};

constexpr AnswerField kStatisticsFields[] = {
    VALUE_FIELD(HoldingStatistics, reportDate, "ReportDate", FieldKind::kDate, "无法获得报告日期节点！"),
    TEXT_FIELD(HoldingStatistics, objectType, "ObjectType", "无法获得对象类型节点！"),
    TEXT_FIELD(HoldingStatistics, objectId, "ObjectID", "无法获得对象id节点！"),
    TEXT_FIELD(HoldingStatistics, objectName, "ObjectName", "无法获得对象名称节点！"),
    VALUE_FIELD(HoldingStatistics, amountSum, "AmountSum", FieldKind::kDouble, "无法获得份额总计节点！"),
    VALUE_FIELD(HoldingStatistics, valueSum, "ValueSum", FieldKind::kDouble, "无法获得市值总计节点！"),
    VALUE_FIELD(HoldingStatistics, fundSum, "FundSum", FieldKind::kInt32, "无法获得基金个数节点！"),
};

#undef TEXT_FIELD
#undef VALUE_FIELD

// The time-out is left out here and in the next two queries, so they take the default of 60
// seconds. The span refers to the table above without copying it, which works because the tables
// have static storage.
constexpr sifterra::FundQuery kTableDefQuery{"TableDef!QueryList", "TableDefs/TableDef", sizeof(FundTableDef),
                                             kTableDefFields};
constexpr sifterra::FundQuery kFundCompanyQuery{"FundCorp!QueryList", "FundCorps/FundCorp", sizeof(FundCompany),
                                                kFundCompanyFields};
constexpr sifterra::FundQuery kFundQuery{"Fund!QueryList", "Funds/Fund", sizeof(FundRecord), kFundFields};
// Sets its own time-out of 120 seconds, twice that of the table queries.
constexpr sifterra::FundQuery kStatisticsQuery{"FundReportDt!StatHoldStock", "RptSums/RptSum",
                                               sizeof(HoldingStatistics), kStatisticsFields,
                                               sifterra::kStatisticsQueryTimeOut};

constexpr int kStatisticsYearsBack = 5;

std::unique_ptr<char[]> QueryWholeTable(CZylResource_Sifterra& resource, const sifterra::FundQuery& query, int& count,
                                        CString& error) {
  // The body stays without filter elements, so nothing in the request narrows the table. It has to
  // live until the query has run, since it is passed by reference.
  const std::unique_ptr<CQorNode> body = sifterra::NewFundQueryBody();
  // Called without its namespace: the compiler finds it through the type of the query argument.
  return RunFundQuery(resource, query, *body, count, error);
}

// "yyyy-mm-dd" of a packed date, then suffix.
CString QueryDateText(int date, const char* suffix) {
  CString text;
  // 20240305 splits into 20240305 / 10000 = 2024, 202403 % 100 = 3 and 20240305 % 100 = 5, which
  // with "00:00:01" gives "2024-03-05 00:00:01". The blank before the suffix belongs to the
  // format, so callers pass the time without one.
  text.Format("%04d-%02d-%02d %s", date / 10000, date / 100 % 100, date % 100, suffix);
  return text;
}

// Today's month and day, years back; 29 February falls back to the 28th in a year without it.
int YearsBack(int today, int years) {
  const int year = today / 10000 - years;
  const int month = today / 100 % 100;
  // The month length is that of the target year: 20240229 with 5 years back gives year 2019, month
  // 2 and min(29, 28) = 28, thus 20190228.
  const int day = std::min(today % 100, sifterra::DaysInMonth(year, month));
  return year * 10000 + month * 100 + day;
}

}  // namespace

std::unique_ptr<char[]> CZylResource_Sifterra::QueryTableDefs(int& count, CString& error) {
  return QueryWholeTable(*this, kTableDefQuery, count, error);
}

std::unique_ptr<char[]> CZylResource_Sifterra::QueryFundCompanies(int& count, CString& error) {
  return QueryWholeTable(*this, kFundCompanyQuery, count, error);
}

std::unique_ptr<char[]> CZylResource_Sifterra::QueryFunds(int& count, CString& error) {
  return QueryWholeTable(*this, kFundQuery, count, error);
}

// Builds the filters of the statistics request. A date of 0 stands for a default: five years
// before today for the start, today for the end. Both dates are packed, and their order is not
// checked.
std::unique_ptr<char[]> CZylResource_Sifterra::QueryHoldingStatistics(const char* tableNo, int& count, CString& error,
                                                                      int startDate, int endDate,
                                                                      const char* objectType, const char* objectId) {
  // Read once, so that both default dates rest on the same day even when midnight passes during
  // the call.
  const int today = sifterra::TodayPacked();
  const std::unique_ptr<CQorNode> body = sifterra::NewFundQueryBody();
  // With today 20240610 and no start date this sends "2019-06-10 00:00:01".
  body->AddMultiLevelNode("FundReportDt/StartTime",
                          QueryDateText(startDate ? startDate : YearsBack(today, kStatisticsYearsBack), "00:00:01"));
  // The last second of the day, so that the end date itself lies within the range.
  body->AddMultiLevelNode("FundReportDt/EndTime", QueryDateText(endDate ? endDate : today, "23:59:59"));
  // Sent even when empty, with null turned into "". The object type and id below are left out when
  // null or empty, so they do not act as filters then.
  body->AddMultiLevelNode("FundReportDt/TableNo", tableNo ? tableNo : "");
  if (objectType && *objectType) body->AddMultiLevelNode("FundReportDt/ObjectType", objectType);
  if (objectId && *objectId) body->AddMultiLevelNode("FundReportDt/ObjectID", objectId);
  return RunFundQuery(*this, kStatisticsQuery, *body, count, error);
}
