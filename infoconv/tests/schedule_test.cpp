// The conversion schedule: packed days, the due test of every mode, the information window, and the small
// services the converters share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "views/ZylSifterra_View.h"

using sifterra::SifterraItem;

namespace {

using View = CZylSifterra_View;

// Packed days are plain ints, year * 10000 + month * 100 + day, so adding or subtracting 1 works
// only inside a month. The rows sit where that fails: month ends, year ends and 29 February. 2000
// is a leap year and 1900 is not, so 1 March steps back to the 29th in one and to the 28th in the
// other.
TEST(PackedDaysTest, StepOverMonthsYearsAndLeapDays) {
  const struct {
    int date, before, next;
  } cases[] = {
      {20260315, 20260314, 20260316}, {20260301, 20260228, 20260302}, {20240301, 20240229, 20240302},
      {20240229, 20240228, 20240301}, {20260101, 20251231, 20260102}, {20261231, 20261230, 20270101},
      {20000301, 20000229, 20000302}, {19000301, 19000228, 19000302}, {20260501, 20260430, 20260502},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(View::DayBefore(c.date), c.before) << c.date;
    EXPECT_EQ(View::NextDay(c.date), c.next) << c.date;
  }
  // The table reaches 28 February as a result but does not step forward from it: that day leads to
  // 1 March in 2026 and to the 29th in 2028.
  EXPECT_EQ(View::NextDay(20260228), 20260301);
  EXPECT_EQ(View::NextDay(20280228), 20280229);
}

// Value initialisation leaves special and the fixed and extra-run fields at zero, so a plain item
// is judged by its period alone. Times are packed as HHMMSS: 100059 is 10:00:59.
SifterraItem Item(int mode, int interval, int lastDate, int lastTime) {
  SifterraItem item{};
  item.mode = mode;
  item.interval = interval;
  item.lastDate = lastDate;
  item.lastTime = lastTime;
  item.enabled = 1;
  return item;
}

SifterraItem Special(SifterraItem item) {
  item.special = 1;
  return item;
}

// Works on its own copy, as the other builders do, so calls can be nested. The days rows leave the
// weekday at 0 and still expect a run on a Monday, so that mode must not match the weekday.
SifterraItem Fixed(SifterraItem item, int time, int weekday = 0) {
  item = Special(item);
  item.fixedOn = 1;
  item.fixedTime = time;
  item.fixedWeekday = weekday;
  return item;
}

SifterraItem Extra1(SifterraItem item, int time, int weekday = 0, BYTE done = 0) {
  item = Special(item);
  item.extra1On = 1;
  item.extra1Time = time;
  item.extra1Weekday = weekday;
  item.extra1Done = done;
  return item;
}

// 2026-03-16 is a Monday.
constexpr int kToday = 20260316;
constexpr int kMondayNumber = 1;
// Turns a clock reading HHMM into minutes since midnight: At(1005) gives 10 * 60 + 5 = 605 and
// At(953) gives 593.
View::LocalNow At(int hhmm, int date = kToday, int weekday = kMondayNumber) {
  return {date, hhmm / 100 * 60 + hhmm % 100, weekday};
}

TEST(DueTest, EveryModeByItsPeriodFixedTimeAndExtraRuns) {
  // Elapsed time is counted in whole minutes: 10:00:59 to 10:05 is 5, not yet 6, and 10:00 to
  // 09:53 counts as 7. A packed time is taken apart without a range check, so 16000 is 1 hour and
  // 60 minutes, 02:00. Months compare calendar months and need more than the interval: February to
  // March is 1 and not due, January to March is 2 and due.
  const struct {
    const char* name;
    SifterraItem item;
    View::LocalNow now;
    bool due;
  } cases[] = {
      {"minutes: 5 of 6 passed", Item(0, 6, kToday, 100000), At(1005), false},
      {"minutes: 6 of 6 passed", Item(0, 6, kToday, 100000), At(1006), true},
      {"minutes: seconds are ignored", Item(0, 6, kToday, 100059), At(1005), false},
      {"minutes: last run yesterday", Item(0, 6, 20260315, 235900), At(1), true},
      {"minutes: a clock set back counts both ways", Item(0, 6, kToday, 100000), At(953), true},
      {"minutes: extra run past its time", Extra1(Item(0, 60, kToday, 100000), 101000), At(1010), true},
      {"minutes: extra run before its time", Extra1(Item(0, 60, kToday, 100000), 101000), At(1009), false},
      {"minutes: extra run done already", Extra1(Item(0, 60, kToday, 100000), 101000, 0, 1), At(1011), false},
      {"minutes: extra run without special", [] {
         SifterraItem i = Extra1(Item(0, 60, kToday, 100000), 101000);
         // Extra1 has switched special on, so it is cleared again here; the extra run's own flag
         // and its passed time must not be enough without it.
         i.special = 0;
         return i;
       }(), At(1011), false},
      {"hours: 2 hours not yet", Item(1, 2, kToday, 90000), At(1059), false},
      {"hours: 2 hours passed", Item(1, 2, kToday, 90000), At(1100), true},
      {"days: yesterday 09:25, now 09:24", Item(2, 1, 20260315, 92500), At(924), false},
      {"days: yesterday 09:25, now 09:25", Item(2, 1, 20260315, 92500), At(925), true},
      {"days: two days ago", Item(2, 1, 20260314, 235900), At(0), true},
      {"days: fixed 16:00 holds it back", Fixed(Item(2, 1, 20260315, 92500), 160000), At(1559), false},
      {"days: fixed 16:00 reached", Fixed(Item(2, 1, 20260315, 92500), 160000), At(1600), true},
      {"days: 16000 reads as 02:00", Fixed(Item(2, 1, 20260315, 10000), 16000), At(200), true},
      {"days: extra run today after a run", Extra1(Item(2, 1, kToday, 80000), 123000), At(1230), true},
      {"days: zero interval is due at once", Item(2, 0, kToday, 80000), At(800), true},
      {"weeks: a week since, Monday fixed", Fixed(Item(3, 1, 20260309, 80000), 90000, kMondayNumber), At(900), true},
      {"weeks: Monday before the fixed time", Fixed(Item(3, 1, 20260309, 80000), 90000, kMondayNumber), At(859), false},
      {"weeks: not the fixed weekday", Fixed(Item(3, 1, 20260310, 80000), 90000, kMondayNumber),
       At(900, 20260317, 2), false},
      {"weeks: less than a week", Fixed(Item(3, 1, 20260310, 80000), 90000, kMondayNumber), At(900), false},
      {"weeks: extra run on its weekday", Extra1(Item(3, 1, kToday, 80000), 90000, kMondayNumber), At(900), true},
      {"weeks: extra run on another weekday", Extra1(Item(3, 1, kToday, 80000), 90000, 2), At(900), false},
      {"months: one month after", Item(4, 1, 20260210, 0), At(0), false},
      {"months: two months after", Item(4, 1, 20260110, 0), At(0), true},
      {"months: over a year end", Item(4, 1, 20251231, 0), At(0), true},
      {"months: special times are not looked at", Fixed(Item(4, 1, 20260110, 0), 235900), At(0), true},
      {"unknown mode", Item(5, 1, 20200101, 0), At(1200), false},
  };
  for (const auto& c : cases) {
    // IsDueAt writes the extra-run flags back into its item, so it gets a copy and the table stays
    // const.
    SifterraItem item = c.item;
    EXPECT_EQ(View::IsDueAt(item, c.now), c.due) << c.name;
  }
}

// The period of 600 minutes from 08:00 ends at 18:00, so between 12:00 and 14:00 only the extra
// runs can make the item due. A true answer marks the run as done, which is why the same question
// a minute later is answered false.
TEST(DueTest, ExtraRunsAreTakenOnceADayAndReArmedOnANewDay) {
  SifterraItem item = Extra1(Item(0, 600, kToday, 80000), 120000);
  item.extra2On = 1;
  item.extra2Time = 130000;
  EXPECT_TRUE(View::IsDueAt(item, At(1200)));
  EXPECT_EQ(item.extra1Done, 1);
  EXPECT_EQ(item.extra2Done, 0);
  EXPECT_FALSE(View::IsDueAt(item, At(1201)));
  EXPECT_TRUE(View::IsDueAt(item, At(1300)));
  EXPECT_EQ(item.extra2Done, 1);
  EXPECT_FALSE(View::IsDueAt(item, At(1400)));
  // The next day the period makes it due and both extra runs are armed again.
  EXPECT_TRUE(View::IsDueAt(item, At(700, 20260317, 2)));
  // At 07:00 the period has run for 23 hours, 1380 minutes against 600. Both extra runs lie later
  // in the day, so their flags stay at 0 after being cleared.
  EXPECT_EQ(item.extra1Done, 0);
  EXPECT_EQ(item.extra2Done, 0);
}

// The rewind lets the next request overlap the last five minutes. Crossing an hour drops the
// seconds, staying inside it keeps them, and 00:02:00 stays because five minutes back would leave
// the day.
TEST(InfoWindowTest, MovesBackFiveMinutesWhenTheStampMovedForward) {
  const struct {
    int prevDate, prevTime, date, time;
    int windowTime;  // the last-info time afterwards
    int prevTimeAfter;
  } cases[] = {
      {20260316, 90000, 20260316, 100320, 95800, 100320},    // 10:03:20 -> 09:58:00, seconds dropped
      {20260316, 90000, 20260316, 100720, 100220, 100720},   // 10:07:20 -> 10:02:20
      {20260315, 90000, 20260316, 200, 200, 200},            // 00:02:00 stays
      {20260316, 100000, 20260316, 100000, 100000, 100000},  // unchanged: nothing moves
      {20260316, 110000, 20260316, 100000, 100000, 100000},  // earlier the same day: kept, no rewind
      {20260316, 110000, 20260317, 100000, 95500, 100000},   // a new day, even at an earlier time
  };
  for (const auto& c : cases) {
    SifterraItem item{};
    item.previousInfoDate = c.prevDate;
    item.previousInfoTime = c.prevTime;
    item.lastInfoDate = c.date;
    item.lastInfoTime = c.time;
    View::MoveInfoWindow(item);
    EXPECT_EQ(item.lastInfoTime, c.windowTime) << c.time;
    EXPECT_EQ(item.lastInfoDate, c.date) << c.time;
    EXPECT_EQ(item.previousInfoDate, c.date) << c.time;
    // The previous stamp takes the time as it was before the rewind, 100320 and not 95800; storing
    // the moved time would make the same stamp look new at the next call.
    EXPECT_EQ(item.previousInfoTime, c.prevTimeAfter) << c.time;
  }
}

TEST(ConverterServicesTest, HexToBytesReadsPairsAndNothingPastTheText) {
  // The filler 0xEE shows that all four bytes are written, although the six characters fill just
  // three of them.
  BYTE bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  View::HexToBytes(bytes, "0aF9zZ", 4);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xF9);
  EXPECT_EQ(bytes[2], 0x00);  // characters that are no digits count as 0
  EXPECT_EQ(bytes[3], 0x00);  // past the text's end
}

// The rows stand on both sides of the borders: 50 to 499 gives class 3, while 49 and 500 fall back
// to 1, as zero and negative subtypes do.
TEST(ConverterServicesTest, LinkClassBySubtype) {
  const struct {
    short subtype;
    int linkClass;
  } cases[] = {{2, 2}, {50, 3}, {499, 3}, {500, 1}, {49, 1}, {8887, 12}, {8888, 11}, {8889, 10}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(View::LinkClassOf(c.subtype), c.linkClass) << c.subtype;
}

}  // namespace
