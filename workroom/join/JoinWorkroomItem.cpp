/*
 * Converts join requests between the server's nodes, the fixed-size row record and the texts of
 * the list and the export. JoinItemOf turns an answer row into a record, and the column
 * definitions then describe that record by kind and byte offset, so that ExportCell can read a
 * cell without knowing the member. In the other direction the filter functions write the user's
 * choices into a query node. The functions keep no state between calls; the range tables are
 * constant and are shared with whoever fills the choice lists.
 */
#include "join/JoinWorkroomItem.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/WorkroomAnswers.h"
#include "core/WorkroomRequest.h"
#include "export/ExportToExcel.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace atelion {
namespace {

constexpr std::uint32_t kBoundMask = 0xFFFF;
constexpr int kBoundShift = 16;

// Packs both bounds into one word, so each must fit in 16 bits: Range(100, 300) is 300 * 65536 +
// 100 = 19660900.
constexpr std::uint32_t Range(std::uint32_t lower, std::uint32_t upper) { return lower | (upper << kBoundShift); }

// The position of an entry is the trustRange that AddJoinChoiceFilters takes, so the list on
// screen must keep this order.
constexpr JoinRange kTrustRanges[] = {
    {"不限", 0},
    {"100万以下", Range(0, 100)},
    {"100万~300万", Range(100, 300)},
    {"300万~500万", Range(300, 500)},
    {"500万~1000万", Range(500, 1000)},
    {"1000万以上", Range(1000, 0)},
};
constexpr JoinRange kContributionRanges[] = {
    {"不限", 0},
    {"10万以下", Range(0, 10)},
    {"10万~30万", Range(10, 30)},
    {"30万~50万", Range(30, 50)},
    {"50万~100万", Range(50, 100)},
    {"100万以上", Range(100, 0)},
};

// Deal state indexes of the query bar's list.
constexpr int kDealedFrom = 2;    // "已审批" and after: dealt with
constexpr int kAccepted = 3;      // "已通过"
constexpr int kAcceptFrom = 3;    // "已通过" and "已驳回" name the decision

// The text of a comment or remark on one line: every line feed a blank.
template <std::size_t N>
void CopyOneLine(char (&field)[N], const CQorNode& row, LPCSTR name) {
  CString text = row.GetValue(name);
  text.Replace('\n', ' ');
  win::CopyToField(field, ViewOf(text));
}

// A 64-bit integer of the whole text, else 0; then in units of 10,000 within 32 bits.
std::int32_t TenThousandsOf(const CString& text) {
  long long value = 0;
  const std::string_view digits = ViewOf(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Text left over after the digits makes the whole value 0, so "1234567" gives 123 while
  // "1234567.5" gives 0. The division drops the remainder.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return static_cast<std::int32_t>(value / 10000);
}

// A real day (as a birthday is checked) at a real time of day.
bool IsValidStamp(int year, int month, int day, int hour, int minute, int second) {
  CString date;
  date.Format("%04d-%02d-%02d", year, month, day);
  return DateOf(date) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// The cell text of a column in an exported line.
std::string ExportCell(const tagJoinWorkroomItem& item, const ZylLISTCTRL_HEAD& column, int number) {
  const auto* bytes = reinterpret_cast<const char*>(&item);
  // The argument only supplies the type to read; its value is overwritten. Copying the bytes
  // avoids reading through a pointer of another type at an offset known only at run time.
  const auto field = [&](auto value) {
    std::memcpy(&value, bytes + column.nOffset, sizeof value);
    return value;
  };
  switch (column.nKind) {
    // The record holds the state as a number, so the cell gets the same wording that the list
    // shows.
    case kZylColProvided: return JoinStateText(field(std::int32_t{}));
    case kZylColStamp: return JoinStampText(field(tagJoinStamp{}), true).GetString();
    case kZylColNumber: return std::to_string(field(std::int32_t{}));
    case kZylColRowNumber: return std::to_string(number);
    default: {
      const std::string text = win::FieldText(bytes + column.nOffset, static_cast<std::size_t>(column.nSize));
      return text.empty() ? " " : ExportCellText(text);
    }
  }
}

// JoinColumns passes 0 as the number and sets the real one when it knows which columns stay.
ZylLISTCTRL_HEAD Column(LPCSTR title, int kind, std::size_t offset, std::size_t size, int width, int number) {
  ZylLISTCTRL_HEAD column;
  column.nKind = kind;
  column.bColumn = static_cast<BYTE>(number);
  column.nOffset = static_cast<std::int32_t>(offset);
  column.nSize = static_cast<std::int32_t>(size);
  win::CopyToField(column.szTitle, title);
  column.nWidth = width;
  return column;
}

}  // namespace

tagJoinStamp JoinStampOf(const CString& text) {
  std::string_view view = ViewOf(text);
  if (const std::size_t dot = view.find('.'); dot != std::string_view::npos && dot > 0) view = view.substr(0, dot);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // sscanf needs a terminated string, which a view cut at the dot is not.
  const std::string cut(view);
  const int fields = std::sscanf(cut.c_str(), "%4d-%2d-%2d%n %2d:%2d%n:%2d%n", &year, &month, &day, &used, &hour,
                                 &minute, &used, &second, &used);
  // Each %n stores how far the text has matched, and it does not count as a field. "2024-03-05
  // 09:30:00" gives 6 fields and 19 characters used, and a bare date gives 3 and 10. "2024-03-05
  // 09" gives 4 fields and is refused, as an hour needs its minute. "2024-03-05T09:30" stops with
  // 3 fields at character 10 of 16, so the length check refuses it instead of taking it for
  // midnight.
  if ((fields != 3 && fields != 5 && fields != 6) || static_cast<std::size_t>(used) != cut.size() ||
      !IsValidStamp(year, month, day, hour, minute, second))
    return {};
  tagJoinStamp stamp = {};
  stamp.Year = static_cast<std::uint16_t>(year);
  stamp.Month = static_cast<std::uint16_t>(month);
  stamp.Day = static_cast<std::uint16_t>(day);
  stamp.Hour = static_cast<std::uint16_t>(hour);
  stamp.Minute = static_cast<std::uint16_t>(minute);
  stamp.Second = static_cast<std::uint16_t>(second);
  return stamp;
}

// Milliseconds and the weekday are dropped, and the four trailing bytes are zeroed as the stamp's
// layout requires.
tagJoinStamp JoinStampOf(const SYSTEMTIME& time) {
  return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, {}};
}

bool IsStampSet(const tagJoinStamp& stamp) {
  // A date at midnight still counts as set, because its year, month and day are not zero.
  return stamp.Year || stamp.Month || stamp.Day || stamp.Hour || stamp.Minute || stamp.Second;
}

CString JoinStampText(const tagJoinStamp& stamp, bool withSeconds) {
  CString text;
  if (!IsStampSet(stamp)) return text;
  text.Format("%04u-%02u-%02u %02u:%02u", stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute);
  if (withSeconds) text.AppendFormat(":%02u", stamp.Second);
  return text;
}

tagJoinWorkroomItem JoinItemOf(const CQorNode& row) {
  // Zeroing first gives a defined value to whatever is not filled below; an ID that does not begin
  // with a number stays 0.
  tagJoinWorkroomItem item = {};
  const CString id = row.GetValue("ID");
  std::from_chars(id.GetString(), id.GetString() + id.GetLength(), item.ID);
  CopyElement(item.Name, row, "Name");
  CopyElement(item.UserID, row, "UserID");
  CopyElement(item.UserAccount, row, "UserAccount");
  CopyElement(item.Op, row, "Op");
  CopyOneLine(item.Remark, row, "Remark");
  CopyOneLine(item.Answer, row, "Answer");
  CopyElement(item.UserBelong, row, "UserBelong");
  CopyElement(item.UserName, row, "UserName");
  item.TrustCapital = TenThousandsOf(row.GetValue("TrustCapital"));
  item.ContributeIncome = TenThousandsOf(row.GetValue("ContributeIncome"));
  item.Time = JoinStampOf(row.GetValue("Time"));
  item.ReplyTime = JoinStampOf(row.GetValue("ReplyTime"));
  const CString accept = row.GetValue("Accept");
  // The answer carries three states in one element: an empty or missing "Accept" is undecided, a
  // true flag is accepted, and other text counts as rejected.
  item.State = accept.IsEmpty() ? kJoinPending : (IsFlagTrue(accept) ? kJoinAccepted : kJoinRejected);
  return item;
}

LPCSTR JoinStateText(std::int32_t state) {
  // The sign decides, so a value outside the three constants still gets a text.
  if (state < 0) return "待审";
  return state > 0 ? "通过" : "驳回";
}

std::span<const JoinRange> TrustRanges() { return kTrustRanges; }
std::span<const JoinRange> ContributionRanges() { return kContributionRanges; }

void AddJoinChoiceFilters(CQorNode& join, const JoinQueryChoice& choice) {
  // State 0 adds nothing. State 1 sends "Dealed" false, 2 sends it true, 3 adds "Accept" true and
  // 4 adds "Accept" false.
  if (choice.dealState >= 1) {
    join.AddNode("Dealed", FlagText(choice.dealState >= kDealedFrom));
    if (choice.dealState >= kAcceptFrom) join.AddNode("Accept", FlagText(choice.dealState == kAccepted));
  }
  // Index 0 and indexes outside the table add no bound, which also keeps the table access in
  // range.
  if (choice.trustRange >= 1 && choice.trustRange < static_cast<int>(std::size(kTrustRanges))) {
    const std::uint32_t data = kTrustRanges[choice.trustRange].data;
    join.AddNode("MinTrustCapital", (data & kBoundMask) * kCapitalUnit);
    if (data >> kBoundShift) join.AddNode("MaxTrustCapital", (data >> kBoundShift) * kCapitalUnit);
  }
  if (choice.contribution >= 1 && choice.contribution < static_cast<int>(std::size(kContributionRanges))) {
    const std::uint32_t data = kContributionRanges[choice.contribution].data;
    // Index 2 is Range(10, 30) and sends 100000 and 300000; the last entry sends a minimum of
    // 1000000 and no maximum. A 16-bit bound times 10000 stays below 2^32, so the unsigned product
    // cannot wrap.
    join.AddNode("MinContributeIncome", (data & kBoundMask) * 10000);
    if (data >> kBoundShift) join.AddNode("MaxContributeIncome", (data >> kBoundShift) * 10000);
  }
  if (!choice.groupId.IsEmpty()) join.AddNode("BelongGroupID", choice.groupId);
}

std::vector<ZylLISTCTRL_HEAD> JoinColumns(JoinList list, bool fundAccountEdition) {
  using Item = tagJoinWorkroomItem;
  const bool results = list == JoinList::Results;
  // Both lists are cut from this one table. Kind, offset and size must describe the same member,
  // since the readers interpret the raw bytes of the record by them.
  const ZylLISTCTRL_HEAD all[] = {
      Column("操作", kZylColText, offsetof(Item, Op), sizeof(Item::Op), 50, 0),
      Column("申报时间", kZylColStamp, offsetof(Item, Time), sizeof(Item::Time), 100, 0),
      fundAccountEdition
          ? Column("资金帐号", kZylColText, offsetof(Item, UserAccount), sizeof(Item::UserAccount), 100, 0)
          : Column("用户ID", kZylColText, offsetof(Item, UserID), sizeof(Item::UserID), 80, 0),
      fundAccountEdition
          ? Column("姓名", kZylColText, offsetof(Item, UserName), sizeof(Item::UserName), 70, 0)
          : Column("用户名/资金帐号", kZylColText, offsetof(Item, UserAccount), sizeof(Item::UserAccount), 100, 0),
      Column("托管资产(万)", kZylColNumber, offsetof(Item, TrustCapital), sizeof(Item::TrustCapital), 70, 0),
      Column("贡献度(万)", kZylColNumber, offsetof(Item, ContributeIncome), sizeof(Item::ContributeIncome), 70, 0),
      Column("用户类别", kZylColText, offsetof(Item, UserBelong), sizeof(Item::UserBelong), 100, 0),
      Column("申请加入", kZylColText, offsetof(Item, Name), sizeof(Item::Name), 130, 0),
      Column("申请记述", kZylColText, offsetof(Item, Remark), sizeof(Item::Remark), 220, 0),
      Column("审批结果", kZylColProvided, offsetof(Item, State), sizeof(Item::State), 60, 0),
      Column("审批时间", kZylColStamp, offsetof(Item, ReplyTime), sizeof(Item::ReplyTime), 120, 0),
      Column("审批意见", kZylColText, offsetof(Item, Answer), sizeof(Item::Answer), 150, 0),
  };
  // These are positions in the table above and must move with it when a column is added or
  // reordered. The applications drop the workroom's name and the results drop the operation, so 11
  // of the 12 columns remain.
  constexpr std::size_t kOpColumn = 0;
  constexpr std::size_t kNameColumn = 7;
  std::vector<ZylLISTCTRL_HEAD> columns;
  for (std::size_t index = 0; index < std::size(all); ++index) {
    if (index == (results ? kOpColumn : kNameColumn)) continue;
    columns.push_back(all[index]);
    // Renumbered after the push_back so that the numbers have no gap: in the results the reporting
    // time stands at 1 in the table and becomes column 0.
    columns.back().bColumn = static_cast<BYTE>(columns.size() - 1);
  }
  return columns;
}

void AddJoinDates(CQorNode& join, const SYSTEMTIME& start, const SYSTEMTIME& end) {
  CString text;
  text.Format("%04u-%02u-%02u", start.wYear, start.wMonth, start.wDay);
  join.AddNode("StartTime", text);
  // The last second of the day makes the period cover the whole end date, where a bare date would
  // name its midnight.
  text.Format("%04u-%02u-%02u 23:59:59", end.wYear, end.wMonth, end.wDay);
  join.AddNode("EndTime", text);
}

void AddApplicationFilters(CQorNode& join, const CString& workroomId, const CString& op) {
  join.AddNode("WorkroomID", workroomId);
  join.AddNode("Op", op);
}

void AddResultFilters(CQorNode& join, const CString& memberGroupId) {
  join.AddNode("BelongGroupID", memberGroupId);
  join.AddNode("Op", "申请加入");
}

CString JoinExportTitle(JoinList list, const SYSTEMTIME& start, const SYSTEMTIME& end) {
  CString title;
  title.Format("从%04u%02u%02u到%04u%02u%02u%s列表", start.wYear, start.wMonth, start.wDay, end.wYear, end.wMonth,
               end.wDay, list == JoinList::Results ? "申请" : "申请结果");
  return title;
}

CString ApplicationRemark(bool channelAndSoftware, bool vip, const CString& text) {
  CString remark;
  // The requests go in front in a fixed order: with both chosen and the text "abc" the remark is
  // "通道及软件;VIP;abc".
  if (channelAndSoftware) remark += "通道及软件;";
  if (vip) remark += "VIP;";
  return remark + text;
}

CString ExportNames(std::span<const ZylLISTCTRL_HEAD> columns) {
  CString names;
  for (const ZylLISTCTRL_HEAD& column : columns) {
    const std::string title = win::FieldText(column.szTitle);
    // A title that starts with the parenthesis is kept whole, since cutting there would leave an
    // empty column name.
    const std::size_t paren = title.find('(');
    names += CString(paren != std::string::npos && paren > 0 ? title.substr(0, paren) : title) + ";";
  }
  return names;
}

CString ExportTypes(std::span<const ZylLISTCTRL_HEAD> columns) {
  CString types;
  for (const ZylLISTCTRL_HEAD& column : columns) {
    // The types must agree with what ExportCell writes: the state is a number in the record but is
    // exported as words, so it falls to TEXT.
    switch (column.nKind) {
      case kZylColStamp: types += "datetime;"; break;
      case kZylColFloat: types += "double;"; break;
      case kZylColNumber: case kZylColRowNumber: types += "int;"; break;
      default: types += "TEXT;";
    }
  }
  return types;
}

CString ExportLine(const tagJoinWorkroomItem& item, std::span<const ZylLISTCTRL_HEAD> columns, int number) {
  std::string line;
  // Cells follow the order of the span, so ExportNames and ExportTypes must be given the same
  // columns.
  for (const ZylLISTCTRL_HEAD& column : columns) line += ExportCell(item, column, number) + "\t";
  return CString(line + "\n");
}

}  // namespace atelion
