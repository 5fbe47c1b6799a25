// Dates and times of texts as the server and the records write them.
#include <gtest/gtest.h>

#include "ticklon/ZylQorQQBaseFunction.h"

namespace {

// Plain ints to compare with the WORD fields of SYSTEMTIME; dayOfWeek counts from Sunday as 0, so
// 1980-02-03 expects 0.
struct Expected {
  int year, month, day, dayOfWeek, hour, minute, second;
};

TEST(TimeTextTest, ReadsDatesWithOrWithoutTheClock) {
  // With withClock 0 whatever follows the date is ignored: "1990-01-02T08:00:00" gives hour 0, not
  // 8. With 1 the clock is required, and a fraction such as ".000" may follow it.
  const struct {
    const char* text;
    int withClock;
    Expected time;
  } cases[] = {
      {"1980-02-03 04:05:06", 1, {1980, 2, 3, 0, 4, 5, 6}},
      {"2000-02-29 23:59:59", 1, {2000, 2, 29, 2, 23, 59, 59}},
      {"1990-01-02", 0, {1990, 1, 2, 2, 0, 0, 0}},
      {"1990-01-02T08:00:00", 0, {1990, 1, 2, 2, 0, 0, 0}},
      {"1990-01-02 00:00:00.000", 1, {1990, 1, 2, 2, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SYSTEMTIME time{};
    ASSERT_TRUE(CZylQorQQBaseFunction::GetTime(c.text, c.withClock, time));
    EXPECT_EQ(time.wYear, c.time.year);
    EXPECT_EQ(time.wMonth, c.time.month);
    EXPECT_EQ(time.wDay, c.time.day);
    EXPECT_EQ(time.wDayOfWeek, c.time.dayOfWeek);
    EXPECT_EQ(time.wHour, c.time.hour);
    EXPECT_EQ(time.wMinute, c.time.minute);
    EXPECT_EQ(time.wSecond, c.time.second);
  }
}

TEST(TimeTextTest, TextsOfAnotherFormOrDaysThatDoNotExistAreRefused) {
  // The T form is refused here only because withClock is 1; the same text passes as a plain date
  // in the test above. 1900 divides by 100 but not by 400, so it has no February 29, while 2000
  // has one.
  const struct {
    const char* name;
    const char* text;
    int withClock;
  } cases[] = {
      {"null", nullptr, 0},
      {"empty", "", 0},
      {"only a date where a clock is wanted", "1990-01-02", 1},
      {"slashes", "1990/01/02", 0},
      {"a letter in the year", "19x0-01-02", 0},
      {"month 13", "1990-13-02", 0},
      {"February 29 of a common year", "1900-02-29", 0},
      {"day 0", "1990-01-00", 0},
      {"hour 24", "1990-01-02 24:00:00", 1},
      {"a T before the clock", "1990-01-02T08:00:00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sevens stand in every field so that a partial write before the refusal would show in the
    // year.
    SYSTEMTIME time{7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(CZylQorQQBaseFunction::GetTime(c.text, c.withClock, time));
    EXPECT_EQ(time.wYear, 7) << "untouched";
  }
}

}  // namespace
