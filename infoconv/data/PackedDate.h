// Dates and times as the module keeps them: 32-bit packed integers, year * 10000 + month * 100 + day and
// hour * 10000 + minute * 100 + second.
#pragma once

#include <cstdint>
#include <string>

namespace sifterra {

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Whether a packed date and time name a moment the file stamps can hold: a day of 1970 to 9999 and a time of
// day; the server's text of no time reads as 0 and names none.
bool IsPackedMoment(int date, int time);
// Today's packed date on the platform clock.
int TodayPacked();
// The packed date `days` days before `date`, stepped one day at a time; fewer than one day gives `date`.
int StepBackDays(int date, std::int16_t days);
// "yyyy-mm-dd hh:mm:ss" of a packed date and time.
std::string StampText(int date, int time);

}  // namespace sifterra
