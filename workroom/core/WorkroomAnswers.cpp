/*
 * Turns text from server answers into checked values. Each reader views the CString's characters
 * without copying them, parses the whole text and then tests the range. Text that does not fit
 * ends as 0, an empty field or no value, so callers need no error path of their own.
 */
#include "core/WorkroomAnswers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/WorkroomRequest.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"

namespace atelion {
namespace {

constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

// A whole decimal number of exactly the text, or nothing.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test rejects trailing characters: "12a" stops at the "a" and gives nothing. A minus
  // sign is accepted, so callers must check the range.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must already be known to be 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string_view ViewOf(const CString& text) { return {text.GetString(), static_cast<std::size_t>(text.GetLength())}; }

void CopyElement(char* field, std::size_t fieldSize, const CQorNode& node, LPCSTR name) {
  // The view is used up within this one expression, so it stays valid even if GetValue returns a
  // temporary.
  win::CopyToField(field, fieldSize, ViewOf(node.GetValue(name)));
}

tagWorkroomRecord WorkroomRecordOf(LPCSTR workroomId, const CQorNode& workroom) {
  // Zeroing first leaves the unused tail of each text field as NULs.
  tagWorkroomRecord record = {};
  win::CopyToField(record.WorkroomID, workroomId ? workroomId : "");
  CopyElement(record.Name, workroom, "Name");
  CopyElement(record.GroupID, workroom, "GroupID");
  CopyElement(record.UserGroupID, workroom, "UserGroupID");
  CopyElement(record.MemberGroupID, workroom, "MemberGroupID");
  CopyElement(record.ServGroupID, workroom, "ServGroupID");
  CopyElement(record.AdminUserID, workroom, "AdminUserID");
  CopyElement(record.InfoSortID, workroom, "InfoSortID");
  CopyElement(record.TableName, workroom, "TableName");
  record.AllowJoin = IsFlagTrue(workroom.GetValue("AllowJoin")) ? 1 : 0;
  record.AllowApply = IsFlagTrue(workroom.GetValue("AllowApply")) ? 1 : 0;
  record.HasInfoSort = IsFlagTrue(workroom.GetValue("HasInfoSort")) ? 1 : 0;
  return record;
}

int PageCountOf(const CString& total, int pageSize) {
  const std::optional<long long> rows = WholeNumber(ViewOf(total));
  if (!rows || *rows <= 0 || pageSize <= 0) return 0;
  // Rounds up so that a partly filled last page counts: 41 rows at 20 a page give (41 + 19) / 20 =
  // 3.
  const long long pages = (*rows + pageSize - 1) / pageSize;
  return pages > INT32_MAX ? 0 : static_cast<int>(pages);
}

std::optional<SYSTEMTIME> DateOf(const CString& text) {
  const std::string_view date = ViewOf(text);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const std::optional<long long> year = WholeNumber(date.substr(0, 4));
  const std::optional<long long> month = WholeNumber(date.substr(5, 2));
  const std::optional<long long> day = WholeNumber(date.substr(8, 2));
  // The month's range is tested before DaysIn uses it as an index. 2023-02-29 fails because DaysIn
  // gives 28.
  if (!year || !month || !day || *year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysIn(static_cast<int>(*year), static_cast<int>(*month)))
    return std::nullopt;
  // The weekday and the time stay 0; wDayOfWeek is not worked out from the date.
  SYSTEMTIME value = {};
  value.wYear = static_cast<WORD>(*year);
  value.wMonth = static_cast<WORD>(*month);
  value.wDay = static_cast<WORD>(*day);
  return value;
}

long CapitalOf(const CString& text) {
  double value = 0;
  const std::string_view digits = ViewOf(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return 0;
  // Drops the fraction towards zero: 25999 gives 2 and -25999 gives -2.
  const double units = std::trunc(value / kCapitalUnit);
  // Compared while still a double, because converting an out-of-range double to long is undefined.
  if (units > static_cast<double>(INT32_MAX) || units < static_cast<double>(INT32_MIN)) return 0;
  return static_cast<long>(units);
}

}  // namespace atelion
