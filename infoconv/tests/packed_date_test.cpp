// Packed dates stepped back across month, leap-day and year boundaries, and the texts of packed stamps.
#include <gtest/gtest.h>

#include "data/PackedDate.h"

namespace {

// Dates are packed as year * 10000 + month * 100 + day, so plain subtraction would fail at a
// month's start. Forty days from 20100210 take 10 to reach January 31 and 30 more to reach January
// 1. A negative count leaves the date as it is and never steps forward.
TEST(PackedDateTest, StepBackDays) {
  const struct {
    const char* name;
    int date;
    int16_t days;
    int expected;
  } cases[] = {
      {"into a leap February", 20080301, 1, 20080229},
      {"into a common February", 20070301, 1, 20070228},
      {"into the year before", 20100101, 1, 20091231},
      {"no days", 20100115, 0, 20100115},
      {"negative days", 20100115, -3, 20100115},
      {"within the month", 20100115, 14, 20100101},
      {"a century that is no leap year", 19000301, 1, 19000228},
      {"a century that is a leap year", 20000301, 1, 20000229},
      {"across a month of 30 days", 20100501, 1, 20100430},
      {"forty days", 20100210, 40, 20100101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sifterra::StepBackDays(c.date, c.days), c.expected);
  }
}

// A time such as 93000 has only five digits, so the hour needs its leading zero; zero stamps are
// printed as zeros, not refused.
TEST(PackedDateTest, StampText) {
  const struct {
    int date, time;
    const char* text;
  } cases[] = {{20060714, 93000, "2006-07-14 09:30:00"},
               {20061231, 235959, "2006-12-31 23:59:59"},
               {0, 0, "0000-00-00 00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(sifterra::StampText(c.date, c.time), c.text) << c.date << " " << c.time;
}

}  // namespace
