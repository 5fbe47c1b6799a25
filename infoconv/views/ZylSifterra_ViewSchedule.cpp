// The schedule of the conversion view: packed days, the due test by mode, the information window.
#include <cstdlib>

#include "data/PackedDate.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"

using sifterra::SifterraItem;

namespace {

enum Mode { kMinutes = 0, kHours = 1, kDays = 2, kWeeks = 3, kMonths = 4 };
constexpr int kDaysPerWeek = 7;
constexpr int kMinutesPerHour = 60;
constexpr int kRewindMinutes = 5;

int YearOf(int date) { return date / 10000; }
int MonthOf(int date) { return date / 100 % 100; }
int DayOf(int date) { return date % 100; }
int Pack(int year, int month, int day) { return year * 10000 + month * 100 + day; }

// Goes day by day so that month and year ends come out right: 20240101 less 2 days passes 20231231
// and gives 20231230.
int StepBack(int date, int days) {
  for (int step = 0; step < days; ++step) date = CZylSifterra_View::DayBefore(date);
  return date;
}

// The extra runs of the minutes and hours modes: each one on, past its time and not yet done today.
bool TakeExtraRuns(SifterraItem& item, int now) {
  // Both runs are looked at without an early exit, so when both times have passed a single run of
  // the item serves both marks.
  bool due = false;
  if (item.extra1On && now >= CZylSifterra_View::MinuteOf(item.extra1Time) && !item.extra1Done) {
    item.extra1Done = 1;
    due = true;
  }
  if (item.extra2On && now >= CZylSifterra_View::MinuteOf(item.extra2Time) && !item.extra2Done) {
    item.extra2Done = 1;
    due = true;
  }
  return due;
}

bool IsDueByPeriod(SifterraItem& item, const CZylSifterra_View::LocalNow& now, int periodMinutes) {
  // A new day makes the item due at once, whatever its period, and frees both extra runs. Nothing
  // here moves lastDate, so the answer stays true until it becomes today.
  if (item.lastDate != now.date) {
    item.extra1Done = 0;
    item.extra2Done = 0;
    return true;
  }
  // Whole minutes are compared: a last time of 93000 is minute 570, so a period of 30 is over at
  // minute 600.
  if (std::abs(CZylSifterra_View::MinuteOf(item.lastTime) - now.minute) >= periodMinutes) return true;
  return item.special && TakeExtraRuns(item, now.minute);
}

// One extra run of the days and weeks modes, looked at only while the item is not due.
bool TakeDayExtraRun(BYTE& done, int time, int weekday, bool weekly, const SifterraItem& item,
                     const CZylSifterra_View::LocalNow& now) {
  // The mark counts only while the last run was today; on a later day the extra run is open again.
  if (item.lastDate != now.date) done = 0;
  if (weekly && weekday != now.weekday) return false;
  if (now.minute < CZylSifterra_View::MinuteOf(time) || done) return false;
  done = 1;
  return true;
}

bool IsDueByDays(SifterraItem& item, const CZylSifterra_View::LocalNow& now, int days, bool weekly) {
  // The latest last day whose period can be over. With 7 days on 20240315 it is 20240308: an item
  // last run on the 7th is due at any minute, one run on the 8th from its last time on, one run on
  // the 9th not yet.
  const int since = StepBack(now.date, days);
  bool due = since > item.lastDate || (since == item.lastDate && now.minute >= CZylSifterra_View::MinuteOf(item.lastTime));
  if (!item.special) return due;
  // The fixed time can only hold a due item back; it never makes one due.
  if (item.fixedOn && (now.minute < CZylSifterra_View::MinuteOf(item.fixedTime) ||
                       (weekly && item.fixedWeekday != now.weekday)))
    due = false;
  // An item already due leaves its extra runs unmarked, so they can still be taken by a later test
  // that day.
  if (item.extra1On && !due) due = TakeDayExtraRun(item.extra1Done, item.extra1Time, item.extra1Weekday, weekly, item, now);
  if (item.extra2On && !due) due = TakeDayExtraRun(item.extra2Done, item.extra2Time, item.extra2Weekday, weekly, item, now);
  return due;
}

bool IsDueByMonths(const SifterraItem& item, const CZylSifterra_View::LocalNow& now) {
  // Counts month boundaries and ignores the day: from 20231231 to 20240101 is 12 + 1 - 12 = 1.
  const int months = (YearOf(now.date) - YearOf(item.lastDate)) * 12 + MonthOf(now.date) - MonthOf(item.lastDate);
  return std::abs(months) > item.interval;
}

// The start of the next information window: 5 minutes before time, never before midnight.
int RewoundTime(int time) {
  const int hour = time / 10000;
  const int minute = time / 100 % 100;
  if (minute >= kRewindMinutes) return time - kRewindMinutes * 100;
  // Borrows an hour: 100230 becomes 90000 + 57 * 100 = 95700. In the first five minutes of the day
  // there is none to borrow, and the time is returned unchanged.
  if (hour > 0) return (hour - 1) * 10000 + (minute + kMinutesPerHour - kRewindMinutes) * 100;
  return time;
}

}  // namespace

int CZylSifterra_View::DayBefore(int date) {
  const int year = YearOf(date), month = MonthOf(date), day = DayOf(date);
  if (day >= 2) return date - 1;
  if (month <= 1) return Pack(year - 1, 12, 31);
  return Pack(year, month - 1, sifterra::DaysInMonth(year, month - 1));
}

int CZylSifterra_View::NextDay(int date) {
  const int year = YearOf(date), month = MonthOf(date), day = DayOf(date);
  if (month < 1 || month > 12 || day < sifterra::DaysInMonth(year, month)) return date + 1;
  if (month == 12) return Pack(year + 1, 1, 1);
  return Pack(year, month + 1, 1);
}

int CZylSifterra_View::MinuteOf(int time) { return time / 10000 * kMinutesPerHour + time / 100 % 100; }

CZylSifterra_View::LocalNow CZylSifterra_View::Now() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Date, minute and weekday come from one clock reading, so they agree even at midnight. Weekday
  // 0 is Sunday.
  return {Pack(now.wYear, now.wMonth, now.wDay), now.wHour * kMinutesPerHour + now.wMinute, now.wDayOfWeek};
}

// Not a pure question: it can set or clear the extra runs' done marks in the item, so asking twice
// may give different answers.
bool CZylSifterra_View::IsDueAt(SifterraItem& item, const LocalNow& now) {
  switch (item.mode) {
    case kMinutes: return IsDueByPeriod(item, now, item.interval);
    case kHours: return IsDueByPeriod(item, now, item.interval * kMinutesPerHour);
    case kDays: return IsDueByDays(item, now, item.interval, false);
    case kWeeks: return IsDueByDays(item, now, item.interval * kDaysPerWeek, true);
    case kMonths: return IsDueByMonths(item, now);
    default: return false;
  }
}

void CZylSifterra_View::MoveInfoWindow(SifterraItem& item) {
  if (item.lastInfoDate == item.previousInfoDate && item.lastInfoTime == item.previousInfoTime) return;
  // Has to be worked out before the previous values are overwritten below. From 100000 and 103000
  // on one day, the first call leaves 103000 and 102500; the next finds the last time earlier and
  // only copies it, and after that both are equal and nothing moves.
  const bool earlierSameDay = item.lastInfoDate == item.previousInfoDate && item.lastInfoTime < item.previousInfoTime;
  item.previousInfoDate = item.lastInfoDate;
  item.previousInfoTime = item.lastInfoTime;
  if (!earlierSameDay) item.lastInfoTime = RewoundTime(item.lastInfoTime);
}

int CZylSifterra_View::IsItemDue(int row) {
  SifterraItem* item = m_ItemList.Item(row);
  return item && IsDueAt(*item, Now()) ? 1 : 0;
}
