// The request pattern of the fund queries: one wait-mode request through "ZylQorClient" code 12 on the route
// of the branch server, whose answer elements become fixed-size records, one per element in answer order,
// each read by a table of fields.
//
// A query fails with the connection's or the server's text, or with the text of the first element an answer
// record lacks; it then hands back no records and count -1.  When the link is down, a one-item run the user
// started (m_bManualRun 1) shows the host notice "QOR连接中断..." (no answer) or "响应QOR应答失败..." (a
// failed answer); a scheduled run waits 5000 ms on the platform clock instead, so the worker does not ask a
// dead link again at once.
//
// Threads: the thread of the conversion (the worker, or the user-interface thread for a one-item run).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "win/cstring.h"
#include "win/types.h"

class CQorNode;
class CZylResource_Sifterra;

namespace sifterra {

constexpr int kFundQueryTimeOut = 60;       // seconds
constexpr int kStatisticsQueryTimeOut = 120;
constexpr DWORD kLinkDownWaitMs = 5000;
constexpr char kLinkDownNotice[] = "QOR连接中断...";
constexpr char kAnswerFailedNotice[] = "响应QOR应答失败...";

// How an answer element's text is stored in a record.
enum class FieldKind {
  kText,      // at most width bytes, cut at a character boundary; the record's zero bytes pad it
  kDate,      // packed date, int32
  kDateTime,  // packed date, int32, then packed time, int32 (4 bytes further)
  kInt16,     // decimal, int16
  kInt32,     // decimal, int32
  kInt64,     // decimal, int64
  kDouble,    // decimal floating point, double
};

struct AnswerField {
  const char* element;
  int offset;
  int width;  // kText only
  FieldKind kind;
  const char* missingText;  // the failure text when the element is missing
};

struct FundQuery {
  const char* operation;
  const char* elementsPath;  // the answer's elements, one per record ("Funds/Fund")
  int recordSize;
  std::span<const AnswerField> fields;  // in reading order
  int timeOut = kFundQueryTimeOut;
};

// The records of the last successful query of a table, and their count.
struct RecordTable {
  std::unique_ptr<char[]> records;
  int count = 0;
};

// The body of every fund query: "Business", to which the query adds its elements.
std::unique_ptr<CQorNode> NewFundQueryBody();

// Runs the query with the body: the records (room for count + 2 of them, every byte not set zero), or null
// with count -1 and the failure text in error.  status (may be null) receives the connection's status word,
// or the answer's status bits when the answer is a failure.
std::unique_ptr<char[]> RunFundQuery(CZylResource_Sifterra& resource, const FundQuery& query, CQorNode& body,
                                     int& count, CString& error, DWORD* status = nullptr);

// Readings of answer texts.  A number that does not read as one reads 0 (a decimal reads its leading digits,
// as far as they go, and saturates at its type's limits).
// Packed date of "yyyy-mm-dd[...]": the numbers at characters 0, 5 and 8.
std::int32_t ReadPackedDate(std::string_view text);
// Packed time of "yyyy-mm-dd hh:mm:ss": the numbers at characters 11, 14 and 17.
std::int32_t ReadPackedTime(std::string_view text);
std::int64_t ReadDecimal(std::string_view text);
double ReadDouble(std::string_view text);

}  // namespace sifterra
