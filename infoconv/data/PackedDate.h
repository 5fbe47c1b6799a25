// Dates and times as the module keeps them: 32-bit packed integers, year * 10000 + month * 100 + day and
// hour * 10000 + minute * 100 + second.
#pragma once

#include <cstdint>
#include <string>

namespace sifterra {

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Today's packed date on the platform clock.
int TodayPacked();
// The packed date `days` days before `date`, stepped one day at a time; fewer than one day gives `date`.
int StepBackDays(int date, std::int16_t days);
// "yyyy-mm-dd hh:mm:ss" of a packed date and time.
std::string StampText(int date, int time);

}  // namespace sifterra
