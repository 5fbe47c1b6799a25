/*
 * Drives a CDateTimeCtrl inside a test parent window and checks COleDateTime, both on its own and
 * as the value passed to the picker. The fixture tests first call Make, which creates the picker
 * with a style and sets a known leap day. They then change it by calls or key messages and read
 * the result back as a time, as the window's caption or from the notifications the parent
 * receives.
 */
#include "win/datetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"

namespace {

using classic_test::Caption;
using classic_test::ControlParent;

// The third field, the day of the week, is 0 although 29 February 2008 was a Friday. A 5 read back
// therefore shows that the weekday was worked out from the date.
constexpr SYSTEMTIME kLeapDay{2008, 2, 0, 29, 13, 45, 7, 0};

// The digit after w is the day of the week, counted from Sunday as 0.
std::string DateOf(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d w%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wDayOfWeek);
  return text;
}

class DateTimeTest : public ::testing::Test {
 protected:
  // An ASSERT that fails here returns from Make only, not from the calling test. A test that calls
  // Make twice must destroy the first window in between.
  void Make(DWORD style) {
    ASSERT_TRUE(m_picker.Create(WS_VISIBLE | style, RECT{0, 0, 160, 22}, &m_parent, classic_test::kControlId));
    ASSERT_TRUE(m_picker.SetTime(&kLeapDay));
  }
  std::string Shown() { return Caption(m_picker.m_hWnd); }

  // Members are destroyed in reverse order, so the picker goes before the parent that its window
  // belongs to.
  ControlParent m_parent;
  CDateTimeCtrl m_picker;
};

TEST_F(DateTimeTest, ATimeSetComesBackWithItsDayOfTheWeek) {
  Make(0);
  SYSTEMTIME got{};
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
  EXPECT_EQ(DateOf(got), "2008-02-29 13:45:07 w5");
  EXPECT_EQ(Shown(), "2008-02-29");
  // Without a place to store the time the message returns GDT_ERROR. The cast through LONG keeps
  // the value negative when it is widened to a 64-bit LRESULT.
  EXPECT_EQ(m_picker.SendMessage(DTM_GETSYSTEMTIME, 0, 0), static_cast<LRESULT>(static_cast<LONG>(GDT_ERROR)));
  EXPECT_TRUE(m_parent.Take().empty()) << "programmatic changes send nothing";
}

TEST_F(DateTimeTest, InvalidTimesAndNoneWithoutShowNoneAreRefused) {
  Make(0);
  // The first row has no such day because 2009 is not a leap year. The row for 1600 lies just
  // before 1601, where Windows file times begin.
  const struct {
    const char* name;
    SYSTEMTIME time;
  } cases[] = {
      {"February 30", {2009, 2, 0, 29, 0, 0, 0, 0}},  {"month 13", {2009, 13, 0, 1, 0, 0, 0, 0}},
      {"before 1601", {1600, 12, 0, 31, 0, 0, 0, 0}}, {"hour 24", {2009, 1, 0, 1, 24, 0, 0, 0}},
      {"day 0", {2009, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_FALSE(m_picker.SetTime(&c.time)) << c.name;
  EXPECT_FALSE(m_picker.SetTime(nullptr)) << "no DTS_SHOWNONE";
  SYSTEMTIME got{};
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
  EXPECT_EQ(DateOf(got), "2008-02-29 13:45:07 w5") << "nothing changed";

  // The stored time lies before the new lower limit, so it moves to the limit itself, including
  // its 00:00:00. SetTime does not clamp in this way: it refuses a time outside the range.
  const SYSTEMTIME earliest{2008, 3, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(m_picker.SetRange(&earliest, nullptr));
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
  EXPECT_EQ(DateOf(got), "2008-03-01 00:00:00 w6") << "a new range clamps the date";
  EXPECT_FALSE(m_picker.SetTime(&kLeapDay)) << "outside the range";
}

TEST(OleDateTime, ATimeAloneLiesOnTheZeroDateAndANonExistentOneIsInvalid) {
  // The zero date is 30 December 1899, a Saturday, and a time without a date falls on it. Lambdas
  // build some rows because SetTime and SetDate change an object and return a status, not the
  // value.
  const struct {
    const char* name;
    COleDateTime value;
    COleDateTime::DateTimeStatus status;
    const char* shown;  // as DateOf, for a valid value
  } cases[] = {
      {"default", COleDateTime(), COleDateTime::valid, "1899-12-30 00:00:00 w6"},
      {"a time", [] { COleDateTime t; t.SetTime(16, 0, 0); return t; }(), COleDateTime::valid, "1899-12-30 16:00:00 w6"},
      {"a date", [] { COleDateTime t; t.SetDate(2024, 2, 29); return t; }(), COleDateTime::valid, "2024-02-29 00:00:00 w4"},
      {"minute 60", [] { COleDateTime t; t.SetTime(1, 60, 0); return t; }(), COleDateTime::invalid, nullptr},
      {"February 30", COleDateTime(2023, 2, 29, 0, 0, 0), COleDateTime::invalid, nullptr},
      {"year 99", COleDateTime(99, 1, 1, 0, 0, 0), COleDateTime::invalid, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.GetStatus(), c.status);
    SYSTEMTIME time{};
    // A null text marks the rows where the conversion must fail, and there is then no date to
    // compare.
    EXPECT_EQ(c.value.GetAsSystemTime(time), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(DateOf(time), c.shown);
    }
  }
  COleDateTime time;
  // SetTime returns 0 for success and 1 for failure, the reverse of a bool. The object can take a
  // valid time after a failed one.
  EXPECT_EQ(time.SetTime(24, 0, 0), 1);
  EXPECT_EQ(time.SetTime(9, 25, 0), 0);
  EXPECT_EQ(time.GetHour() * 10000 + time.GetMinute() * 100 + time.GetSecond(), 92500);
}

TEST_F(DateTimeTest, ATimePickerTakesAndGivesTheZeroDate) {
  Make(DTS_TIMEFORMAT | DTS_SHOWNONE);
  COleDateTime time;
  time.SetTime(16, 5, 9);
  ASSERT_TRUE(m_picker.SetTime(time));
  EXPECT_EQ(Shown(), "16:05:09");
  // Starting from another date proves that GetTime writes the date as well as the time.
  COleDateTime shown(2000, 1, 1, 0, 0, 0);
  ASSERT_TRUE(m_picker.GetTime(shown));
  EXPECT_EQ(shown.GetYear() * 10000 + shown.GetMonth() * 100 + shown.GetDay(), 18991230);
  EXPECT_EQ(shown.GetHour() * 10000 + shown.GetMinute() * 100 + shown.GetSecond(), 160509);

  COleDateTime bad;
  bad.SetTime(1, 60, 0);
  EXPECT_FALSE(m_picker.SetTime(bad)) << "an invalid time is refused";
  EXPECT_EQ(Shown(), "16:05:09") << "the picker keeps its time";
  // A null status is not an error like the invalid one above: it clears the picker. Reading back
  // then returns false and marks the result null. The picker needs DTS_SHOWNONE for this.
  COleDateTime none;
  none.SetStatus(COleDateTime::null);
  EXPECT_TRUE(m_picker.SetTime(none));
  EXPECT_FALSE(m_picker.GetTime(shown));
  EXPECT_EQ(shown.GetStatus(), COleDateTime::null);
}

TEST_F(DateTimeTest, ShowNoneClearsThePicker) {
  Make(DTS_SHOWNONE);
  EXPECT_TRUE(m_picker.SetTime(nullptr));
  SYSTEMTIME got{};
  EXPECT_EQ(m_picker.GetTime(&got), GDT_NONE);
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(m_picker.SetTime(&kLeapDay));
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
}

TEST_F(DateTimeTest, FormatsShowTheFieldsInTheirLetters) {
  Make(0);
  // Text in single quotes is copied as it is, and two quotes inside it give one. H counts to 24
  // and h to 12, so 13 shows as 1, and a single t keeps only the first character of 下午. Day and
  // month names are the Chinese ones.
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"yyyy'年'M'月'd'日' HH:mm", "2008年2月29日 13:45"},
      {"dddd ddd", "星期五 周五"},
      {"hh:mm:ss tt", "01:45:07 下午"},
      {"yy/MM/dd h t", "08/02/29 1 下"},
      {"MMMM MMM", "二月 2月"},
      {"'it''s' d", "it's 29"},
  };
  for (const auto& c : cases) {
    m_picker.SetFormat(c.format);
    EXPECT_EQ(Shown(), c.shown) << c.format;
  }
  // A null format returns to the one chosen by the style.
  m_picker.SetFormat(nullptr);
  EXPECT_EQ(Shown(), "2008-02-29");
}

TEST_F(DateTimeTest, TheStyleChoosesTheFormat) {
  Make(DTS_TIMEFORMAT);
  EXPECT_EQ(Shown(), "13:45:07");
  // The same object is created again below, so its first window has to go first.
  m_picker.DestroyWindow();
  Make(DTS_LONGDATEFORMAT);
  EXPECT_EQ(Shown(), "2008年2月29日");
}

TEST_F(DateTimeTest, KeysChangeTheCurrentFieldAndNotify) {
  Make(0);
  std::vector<std::string> changes;
  // The cast works because the notification structure begins with its NMHDR. Other codes are
  // ignored, so the list holds date changes only.
  m_parent.onNotify = [&](NMHDR& header) -> LRESULT {
    if (header.code == DTN_DATETIMECHANGE) changes.push_back(DateOf(reinterpret_cast<NMDATETIMECHANGE&>(header).st));
    return 0;
  };
  // The year is the current field at the start. Up gives 2009, where the day drops from 29 to 28.
  // Down on the month gives January, and the second Right after that has no field left to move to,
  // so the last Down changes the day to 27.
  m_picker.SendMessage(WM_KEYDOWN, VK_UP);
  m_picker.SendMessage(WM_KEYDOWN, VK_RIGHT);
  m_picker.SendMessage(WM_KEYDOWN, VK_DOWN);
  m_picker.SendMessage(WM_KEYDOWN, VK_RIGHT);
  m_picker.SendMessage(WM_KEYDOWN, VK_RIGHT);
  m_picker.SendMessage(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(changes,
            (std::vector<std::string>{"2009-02-28 13:45:07 w6", "2009-01-28 13:45:07 w3", "2009-01-27 13:45:07 w2"}))
      << "a year without 29 February keeps the day in the month; Right stops at the last field";
  EXPECT_EQ(Shown(), "2009-01-27");
}

}  // namespace
