// CZylQorQQBaseFunction::GetTime: the date and time of a text as the server and the records write them.
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

constexpr std::size_t kDateLength = 10;      // "YYYY-MM-DD"
constexpr std::size_t kDateTimeLength = 19;  // "YYYY-MM-DD HH:MM:SS"

// The decimal number of exactly the digits at text[pos, pos + count); -1 when any is not a digit.
int DigitsAt(std::string_view text, std::size_t pos, std::size_t count) {
  // There is no bounds check here, so the caller must have made sure that the text reaches pos +
  // count.
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table. February has 29 days in 2024 and 2000, but
  // 28 in 1900.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 for Sunday (Sakamoto's method).
WORD DayOfWeek(int year, int month, int day) {
  constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day affects only the dates
  // after it. For 2026-12-14 the sum is 2026 + 506 - 20 + 5 + 4 + 14 = 2535, and 2535 % 7 = 1, a
  // Monday.
  if (month < 3) --year;
  return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % 7);
}

bool SeparatorsAt(std::string_view text, std::initializer_list<std::pair<std::size_t, char>> separators) {
  for (const auto& [pos, separator] : separators)
    if (text[pos] != separator) return false;
  return true;
}

}  // namespace

BOOL CZylQorQQBaseFunction::GetTime(LPCSTR text, int withClock, SYSTEMTIME& time) {
  const std::string_view value = text ? text : "";
  // A null text has become an empty one and fails here. Longer texts pass, and what follows the
  // needed length is ignored. This check also keeps the fixed positions below in range.
  if (value.size() < (withClock ? kDateTimeLength : kDateLength)) return FALSE;
  if (!SeparatorsAt(value, {{4, '-'}, {7, '-'}})) return FALSE;
  const int year = DigitsAt(value, 0, 4);
  const int month = DigitsAt(value, 5, 2);
  const int day = DigitsAt(value, 8, 2);
  // The -1 that DigitsAt gives for a non-digit fails these comparisons too. The month is tested
  // before DaysInMonth uses it as an index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return FALSE;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (withClock) {
    if (!SeparatorsAt(value, {{10, ' '}, {13, ':'}, {16, ':'}})) return FALSE;
    hour = DigitsAt(value, 11, 2);
    minute = DigitsAt(value, 14, 2);
    second = DigitsAt(value, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return FALSE;
  }
  // SYSTEMTIME has the day of the week between month and day. The caller's value is written only
  // here, so a refused text leaves it as it was.
  time = {static_cast<WORD>(year), static_cast<WORD>(month), DayOfWeek(year, month, day), static_cast<WORD>(day),
          static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  return TRUE;
}
