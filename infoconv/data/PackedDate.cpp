/*
 * Checks, steps and prints packed dates by splitting them into decimal digits, so 20240301 is year
 * 2024, month 3, day 1.
 */
#include "data/PackedDate.h"

#include <cstdio>

#include "win/clock.h"

namespace sifterra {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  // The month must be at least 1: 13 wraps to January, but 0 would index before the table. Both
  // callers here check the month first.
  return kDays[(month - 1) % 12];
}

bool IsPackedMoment(int date, int time) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  const int hour = time / 10000, minute = time / 100 % 100, second = time % 100;
  return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
         time >= 0 && hour < 24 && minute < 60 && second < 60;
}

int TodayPacked() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

// Two days before 20240301 go by way of 20240229 to 20240228. A month outside 1 to 12 returns the
// date unchanged, and negative days take no step.
int StepBackDays(int date, std::int16_t days) {
  int year = date / 10000;
  int month = date / 100 % 100;
  int day = date % 100;
  if (month < 1 || month > 12) return date;
  for (int step = 0; step < days; ++step) {
    if (day >= 2) {
      --day;
    } else if (month > 1) {
      --month;
      day = DaysInMonth(year, month);
    } else {
      --year;
      month = 12;
      day = 31;
    }
  }
  return year * 10000 + month * 100 + day;
}

std::string StampText(int date, int time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date / 10000, date / 100 % 100, date % 100,
                time / 10000, time / 100 % 100, time % 100);
  return text;
}

}  // namespace sifterra
