// A session on the manual clock starts its clock at the real time, unless it could pass midnight: then it plays
// on the next day.
#include "SessionClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Runs the test in the time zone UTC and gives the process's back after it.
class SessionClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) m_zone = zone;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (m_zone) {
      ::setenv("TZ", m_zone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> m_zone;
};

constexpr std::time_t kFirstOfDecember = 1796083200;  // 2026-12-01 00:00:00 UTC

// Seconds since the epoch at that time of that day of December 2026, UTC.
std::time_t At(int day, int hour, int minute, int second) {
  return kFirstOfDecember + (((day - 1) * 24 + hour) * 60 + minute) * 60 + second;
}

TEST_F(SessionClockTest, ASessionThatCouldPassMidnightPlaysOnTheNextDay) {
  struct Case {
    const char* name;
    std::time_t now;
    std::time_t expected;
  };
  const Case cases[] = {
      {"in the morning: now", At(16, 9, 30, 0), At(16, 9, 30, 0)},
      {"a span before midnight: now", At(16, 22, 59, 59), At(16, 22, 59, 59)},
      {"less than a span before midnight: the next midnight", At(16, 23, 0, 0), At(17, 0, 0, 0)},
      {"a second before midnight: the next midnight", At(16, 23, 59, 59), At(17, 0, 0, 0)},
      {"at midnight: now", At(17, 0, 0, 0), At(17, 0, 0, 0)},
      {"on the year's last evening: the new year's first midnight", At(31, 23, 30, 0), At(31, 23, 30, 0) + 30 * 60},
  };
  for (const Case& c : cases) EXPECT_EQ(zylqor::SessionClockStart(c.now), c.expected) << c.name;
}

}  // namespace
