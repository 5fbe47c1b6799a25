// The join applications and invitations of a workroom as the lists hold them: the row record, its stamps,
// the query's filter elements, the cell texts and the exported lines.  Outside text (answer rows) is read
// into the record field by field: texts cut to their fields at a character boundary, missing elements empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "win/clock.h"
#include "win/cstring.h"
#include "zylfc/ZylListSet.h"

class CQorNode;

// A date-time stamp of a row: year, month, day, hour, minute, second, then four zero bytes; all zero is
// "not set".
struct tagJoinStamp {
  std::uint16_t Year;
  std::uint16_t Month;
  std::uint16_t Day;
  std::uint16_t Hour;
  std::uint16_t Minute;
  std::uint16_t Second;
  std::uint8_t Zero[4];
};

struct tagJoinWorkroomItem {
  std::int32_t ID;
  char UserID[13];
  char UserAccount[13];
  char UserName[17];
  char Name[33];
  char Op[9];
  char Answer[200];
  char Remark[200];
  tagJoinStamp Time;
  tagJoinStamp ReplyTime;
  std::int32_t State;  // kJoinPending, kJoinRejected or kJoinAccepted
  char UserBelong[33];
  std::int32_t TrustCapital;      // units of 10,000
  std::int32_t ContributeIncome;  // units of 10,000
};

namespace atelion {

constexpr std::size_t kJoinStampSize = 16;
constexpr std::size_t kJoinItemSize = 572;
constexpr std::size_t kJoinTimeOffset = 490;
constexpr std::size_t kJoinReplyTimeOffset = 506;
constexpr std::size_t kJoinStateOffset = 524;
constexpr std::size_t kJoinTrustCapitalOffset = 564;

constexpr std::int32_t kJoinPending = -1;
constexpr std::int32_t kJoinRejected = 0;
constexpr std::int32_t kJoinAccepted = 1;

// A stamp of an answer's time text: empty or no date and time gives the zero stamp; a fraction after the
// first "." (not the text's first character) is dropped.  "%Y-%m-%d" alone is midnight.
tagJoinStamp JoinStampOf(const CString& text);
tagJoinStamp JoinStampOf(const SYSTEMTIME& time);
bool IsStampSet(const tagJoinStamp& stamp);
// "%Y-%m-%d %H:%M" (withSeconds: "%Y-%m-%d %H:%M:%S"), or the empty text for the zero stamp.
CString JoinStampText(const tagJoinStamp& stamp, bool withSeconds);

// The row of one "JoinWorkroom" answer element.
tagJoinWorkroomItem JoinItemOf(const CQorNode& row);
// "待审", "通过" or "驳回".
LPCSTR JoinStateText(std::int32_t state);

// The query bar's choices: list indexes as the lists hold them.
struct JoinQueryChoice {
  int dealState = 1;     // "所有记录", "未审批", "已审批", "已通过", "已驳回"
  int trustRange = 0;    // "不限", "100万以下", ... (kTrustRanges)
  int contribution = 0;  // "不限", "10万以下", ... (kContributionRanges)
  CString groupId;       // the chosen category, empty for all
};

// A range list's entry: its text and the item data (low 16 bits the lower bound, high 16 the upper, in
// units of 10,000; an upper bound of 0 is none).  The first entry ("不限") sets no bound.
struct JoinRange {
  LPCSTR text;
  std::uint32_t data;
};
std::span<const JoinRange> TrustRanges();
std::span<const JoinRange> ContributionRanges();

// Adds the deal state, range and category elements of the choice to a query's "JoinWorkroom" node.
void AddJoinChoiceFilters(CQorNode& join, const JoinQueryChoice& choice);

// The two lists of requests: the workroom's applications and invitations ("申请管理"), and the results of the
// applications of its members to other workrooms ("申请结果").
enum class JoinList { Applications, Results };

// The column definitions of a list (edition 0x1000001: the fund account and the name in place of the user's
// id and account).
std::vector<ZylLISTCTRL_HEAD> JoinColumns(JoinList list, bool fundAccountEdition);

// The query's dates: "StartTime" "%Y-%m-%d" and "EndTime" "%Y-%m-%d 23:59:59".
void AddJoinDates(CQorNode& join, const SYSTEMTIME& start, const SYSTEMTIME& end);
// The list's own filters: the applications' "WorkroomID" and "Op" (empty for all operations); the results'
// "BelongGroupID" (the workroom's member group) and "Op" "申请加入".
void AddApplicationFilters(CQorNode& join, const CString& workroomId, const CString& op);
void AddResultFilters(CQorNode& join, const CString& memberGroupId);
// "从%s到%s%s列表" with the dates as "%Y%m%d" and "申请结果" or "申请".
CString JoinExportTitle(JoinList list, const SYSTEMTIME& start, const SYSTEMTIME& end);

// The remark of an application made for a user: "通道及软件;" and "VIP;" when chosen, then the text.
CString ApplicationRemark(bool channelAndSoftware, bool vip, const CString& text);

// The export's column names ("托管资产(万)" as "托管资产") and types, each followed by ";".
CString ExportNames(std::span<const ZylLISTCTRL_HEAD> columns);
CString ExportTypes(std::span<const ZylLISTCTRL_HEAD> columns);
// One exported line of a row (number counts from 1): cells separated by tabs, the last followed by a tab and
// a line feed; tabs, CR and LF inside a text become blanks and an empty text is one blank.
CString ExportLine(const tagJoinWorkroomItem& item, std::span<const ZylLISTCTRL_HEAD> columns, int number);

}  // namespace atelion

static_assert(sizeof(tagJoinStamp) == atelion::kJoinStampSize);
static_assert(sizeof(tagJoinWorkroomItem) == atelion::kJoinItemSize);
static_assert(offsetof(tagJoinWorkroomItem, Time) == atelion::kJoinTimeOffset);
static_assert(offsetof(tagJoinWorkroomItem, ReplyTime) == atelion::kJoinReplyTimeOffset);
static_assert(offsetof(tagJoinWorkroomItem, State) == atelion::kJoinStateOffset);
static_assert(offsetof(tagJoinWorkroomItem, TrustCapital) == atelion::kJoinTrustCapitalOffset);
