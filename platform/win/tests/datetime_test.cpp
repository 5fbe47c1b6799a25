#include "win/datetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic_test_parent.h"

namespace {

using classic_test::Caption;
using classic_test::ControlParent;

constexpr SYSTEMTIME kLeapDay{2008, 2, 0, 29, 13, 45, 7, 0};

std::string DateOf(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d w%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wDayOfWeek);
  return text;
}

class DateTimeTest : public ::testing::Test {
 protected:
  void Make(DWORD style) {
    ASSERT_TRUE(m_picker.Create(WS_VISIBLE | style, RECT{0, 0, 160, 22}, &m_parent, classic_test::kControlId));
    ASSERT_TRUE(m_picker.SetTime(&kLeapDay));
  }
  std::string Shown() { return Caption(m_picker.m_hWnd); }

  ControlParent m_parent;
  CDateTimeCtrl m_picker;
};

TEST_F(DateTimeTest, ATimeSetComesBackWithItsDayOfTheWeek) {
  Make(0);
  SYSTEMTIME got{};
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
  EXPECT_EQ(DateOf(got), "2008-02-29 13:45:07 w5");
  EXPECT_EQ(Shown(), "2008-02-29");
  EXPECT_EQ(m_picker.SendMessage(DTM_GETSYSTEMTIME, 0, 0), static_cast<LRESULT>(static_cast<LONG>(GDT_ERROR)));
  EXPECT_TRUE(m_parent.Take().empty()) << "programmatic changes send nothing";
}

TEST_F(DateTimeTest, InvalidTimesAndNoneWithoutShowNoneAreRefused) {
  Make(0);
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

  const SYSTEMTIME earliest{2008, 3, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(m_picker.SetRange(&earliest, nullptr));
  EXPECT_EQ(m_picker.GetTime(&got), GDT_VALID);
  EXPECT_EQ(DateOf(got), "2008-03-01 00:00:00 w6") << "a new range clamps the date";
  EXPECT_FALSE(m_picker.SetTime(&kLeapDay)) << "outside the range";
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
  m_picker.SetFormat(nullptr);
  EXPECT_EQ(Shown(), "2008-02-29");
}

TEST_F(DateTimeTest, TheStyleChoosesTheFormat) {
  Make(DTS_TIMEFORMAT);
  EXPECT_EQ(Shown(), "13:45:07");
  m_picker.DestroyWindow();
  Make(DTS_LONGDATEFORMAT);
  EXPECT_EQ(Shown(), "2008年2月29日");
}

TEST_F(DateTimeTest, KeysChangeTheCurrentFieldAndNotify) {
  Make(0);
  std::vector<std::string> changes;
  m_parent.onNotify = [&](NMHDR& header) -> LRESULT {
    if (header.code == DTN_DATETIMECHANGE) changes.push_back(DateOf(reinterpret_cast<NMDATETIMECHANGE&>(header).st));
    return 0;
  };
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
