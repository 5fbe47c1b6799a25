// The ticker of the task-status bar: what it keeps and shows of the marquees, their colours by age and the
// rotation on the manual clock, the bar's link and where it is opened, and the width setting.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ticker/LinkStatic.h"
#include "ticker/TickerText.h"
#include "ticker/ZylQorRollWnd.h"
#include "tickerra_test_support.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/shell.h"
#include "win/window.h"

namespace {

constexpr int kTickerWidth = 300;
constexpr int kTickerHeight = 20;
constexpr int kMinuteMs = 60000;

// Each test gets a live ticker_, a 300 by 20 child of parent_, on the manual clock: timers fall
// due only when a test advances clock_, and their messages arrive when it pumps them.
class TickerTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    TickerSettingsFile();  // the user's data folder, for the width setting
    win::ClearShellRequests();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "task bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 RECT{0, 0, 400, 40}, nullptr, 0));
    ASSERT_TRUE(ticker_.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, kTickerWidth, kTickerHeight},
                                 &parent_, 0));
  }
  void TearDown() override {
    // Destroying the parent takes the child ticker_ with it while the manual clock is still in
    // use; the base TearDown puts the real clock back.
    parent_.DestroyWindow();
    win::ClearShellRequests();
    TickerraRootTest::TearDown();
  }

  // A marquee time of the platform clock's local time, secondsAgo seconds back.
  std::string TimeAgo(int secondsAgo) const {
    // Counting back from the manual clock keeps ages exact: at 12:00:00 UTC, TimeAgo(31 * 60) goes
    // back 1860 seconds to 11:29:00 UTC, written in local time. The milliseconds are the fixed
    // text ".000".
    const std::time_t time = clock_->TimeOfDay() - secondsAgo;
    std::tm local{};
    char text[32] = "";
    localtime_r(&time, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000", &local);
    return text;
  }
  // Lets one rotation period pass on the platform clock and delivers the timers that fell due.
  void PassMinute() {
    clock_->Advance(kMinuteMs);
    win::PumpMessages();
  }
  CString BarText() const { return ticker_.Bar().GetOneText(); }
  COLORREF BarColor() const { return ticker_.Bar().GetTextColor(); }

  CWnd parent_;
  CZylQorRollWnd ticker_;
};

TEST_F(TickerTest, CreationGivesAYellowBarOverTheWholeWindow) {
  CRect bar;
  ticker_.Bar().GetClientRect(&bar);
  EXPECT_EQ(bar.Width(), kTickerWidth);
  EXPECT_EQ(bar.Height(), kTickerHeight);
  EXPECT_EQ(ticker_.Bar().GetDlgCtrlID(), static_cast<int>(CZylQorRollWnd::kBarId));
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kOldColor);
  EXPECT_EQ(ticker_.Bar().GetBkColor(), CZylQorRollWnd::kBackColor);
  EXPECT_EQ(ticker_.GetRotationLimit(), 1);

  ticker_.SetWindowPos(nullptr, 0, 0, 240, kTickerHeight, SWP_NOZORDER);
  ticker_.Bar().GetClientRect(&bar);
  EXPECT_EQ(bar.Width(), 240);
  EXPECT_EQ(ticker_.GetWidth(), 240);
}

TEST_F(TickerTest, ShownTextTakesLinksAndTagsOut) {
  struct Case {
    const char* name;
    const char* marquee;
    const char* shown;
    const char* link;
  };
  // Bracketed links are cut out before the tags, and the first is kept as the link. So the
  // two-link text becomes "看和了" with the mark in front, and a text that is nothing but a link
  // becomes "无内容" with the mark. A link that IsSafeWebLink refuses is still cut out, but leaves
  // neither mark nor link.
  const Case cases[] = {
      {"plain text", "今天开会", "今天开会", ""},
      {"empty text", "", "无内容", ""},
      {"tags removed", "<b>粗</b>体&amp;", "粗体&", ""},
      {"one link only", "<http://news.example/a>", "【链接】无内容", "http://news.example/a"},
      {"two links", "看<http://a.example>和<http://b.example>了", "【链接】看和了", "http://a.example"},
      {"upper-case scheme", "<HTTP://A.EXAMPLE/X>新闻", "【链接】新闻", "HTTP://A.EXAMPLE/X"},
      {"link without its >", "新闻 <http://a.example", "新闻 ", ""},
      {"blank in the link", "看<http://a.example/x y>", "看", ""},
      {"quote in the link", "看<http://a.example/\"x>", "看", ""},
      {"control character in the link", "看<http://a.example/\tx>", "看", ""},
      {"scheme only", "看<http://>", "看", ""},
  };
  // All cases share ticker_, so a text without a usable link also has to clear the link before it:
  // "link without its >" follows a case that set one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ticker_.ShowText(c.marquee);
    EXPECT_EQ(BarText(), c.shown);
    EXPECT_EQ(ticker_.Bar().GetLink(), c.link);
    EXPECT_TRUE(ticker_.Bar().IsRolling());
  }
}

TEST_F(TickerTest, OnlyPlainWebAddressesAreSafeLinks) {
  struct Case {
    const char* link;
    bool safe;
  };
  // A bare scheme fails for having nothing after it, the other refused ones for another scheme, no
  // scheme or a forbidden byte; the bytes of "新闻" are not forbidden.
  const Case cases[] = {
      {"http://a.example/x?y=1", true}, {"HTTPS://a.example", true},       {"https://a.example/新闻", true},
      {"http://", false},               {"https://", false},               {"ftp://a.example", false},
      {"file:///C:/x", false},          {"javascript:alert(1)", false},    {"C:\\Windows\\x.exe", false},
      {"http://a.example/ x", false},   {"http://a.example/'x", false},    {"http://a.example/\"x", false},
      {"http://a.example/\r\nx", false}, {"http://a.example/\x7f", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeWebLink(c.link), c.safe) << c.link;
  }
}

TEST_F(TickerTest, AddMessageKeepsTheFiveNewestDistinctMarquees) {
  const std::vector<std::string> texts = {"一", "二", "三", "四", "五", "六"};
  // The sixth marquee pushes the oldest, "一", out of the five entries; the newest sits at index 0.
  for (const std::string& text : texts) ticker_.AddMessage(text.c_str(), TimeAgo(0).c_str());
  const char* const newestFirst[] = {"六", "五", "四", "三", "二"};
  for (int i = 0; i < CZylQorRollWnd::kEntryCount; ++i) {
    EXPECT_EQ(ticker_.Entries()[i].text, newestFirst[i]) << "entry " << i;
  }
  EXPECT_EQ(ticker_.CurrentEntry(), 0);
  EXPECT_EQ(BarText(), "六");
}

TEST_F(TickerTest, TheSameTextTwiceKeepsOneEntryAndItsColourAndRestartsTheScroll) {
  const std::string oldTime = TimeAgo(31 * 60);
  ticker_.AddMessage("通知", oldTime.c_str());
  const int start = ticker_.Bar().GetRollPosition();
  // Three seconds are well short of the one-minute rotation, so the move comes from the bar's own
  // scrolling.
  clock_->Advance(3000);
  win::PumpMessages();
  // If the bar had not moved, the last check would pass without any restart.
  ASSERT_NE(ticker_.Bar().GetRollPosition(), start);

  // The repeat carries a fresh time; had it replaced the old one, the bar would turn red.
  ticker_.AddMessage("通知", TimeAgo(0).c_str());
  EXPECT_EQ(ticker_.Entries()[0].time, oldTime.c_str()) << "the first one's time stays";
  EXPECT_TRUE(ticker_.Entries()[1].text.IsEmpty());
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kOldColor);
  EXPECT_EQ(ticker_.Bar().GetRollPosition(), start);
}

TEST_F(TickerTest, AMarqueeIsRedForHalfAnHourThenYellow) {
  ticker_.AddMessage("旧的", TimeAgo(31 * 60).c_str());
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kOldColor) << "31 minutes old: yellow at once";

  ticker_.AddMessage("新的", TimeAgo(0).c_str());
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kFreshColor);
  // Runs 29 times, for minutes 1 to 29; the next PassMinute makes the marquee exactly 30 minutes
  // old, which already counts as old.
  for (int minute = 1; minute < 30; ++minute) PassMinute();
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kFreshColor) << "after 29 minutes";
  PassMinute();
  EXPECT_EQ(BarColor(), CZylQorRollWnd::kOldColor) << "at the first tick after 30 minutes";
}

TEST_F(TickerTest, RotationTakesTheNewestMarqueesInTurnUpToTheLimit) {
  struct Case {
    const char* name;
    int limit;
    int marquees;
    std::vector<int> entries;  // the current entry after each minute
  };
  // Rotation wraps at the smaller of the limit and the number of marquees: limit 3 with five goes
  // 0, 1, 2, 0, while two marquees under the same limit alternate between 0 and 1. A limit of 9 is
  // cut to the five entries.
  const Case cases[] = {
      {"default limit", 1, 5, {0, 0, 0}},
      {"limit 3", 3, 5, {1, 2, 0, 1, 2, 0}},
      {"limit 9 as 5", 9, 5, {1, 2, 3, 4, 0, 1}},
      {"fewer marquees than the limit", 3, 2, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZylQorRollWnd ticker;
    ASSERT_TRUE(ticker.CreateEx(0, nullptr, "", WS_CHILD, RECT{0, 0, kTickerWidth, kTickerHeight}, &parent_, 0));
    ticker.SetRotationLimit(c.limit);
    for (int i = 0; i < c.marquees; ++i) ticker.AddMessage(std::to_string(i).c_str(), TimeAgo(0).c_str());
    for (int expected : c.entries) {
      PassMinute();
      EXPECT_EQ(ticker.CurrentEntry(), expected);
      EXPECT_EQ(ticker.Bar().GetOneText(), ticker.Entries()[expected].text);
    }
    ticker.DestroyWindow();
  }
}

TEST_F(TickerTest, AClickOpensTheFirstLinkAsOneArgument) {
  const POINT middle{kTickerWidth / 2, kTickerHeight / 2};
  ticker_.AddMessage("今天开会", TimeAgo(0).c_str());
  ASSERT_TRUE(win::ClickAt(ticker_.Bar().GetSafeHwnd(), middle));
  EXPECT_TRUE(win::ShellRequests().empty()) << "no link: nothing opened";

  // The newest marquee takes over the bar and brings its first link; the "&" in it must reach the
  // opener as part of the address.
  ticker_.AddMessage("看<http://a.example/x?y=1&z=2>和<http://b.example>", TimeAgo(0).c_str());
  EXPECT_EQ(::SendMessage(ticker_.Bar().GetSafeHwnd(), WM_SETCURSOR,
                          reinterpret_cast<WPARAM>(ticker_.Bar().GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE)
      << "the hand cursor over a link";
  ASSERT_TRUE(win::ClickAt(ticker_.Bar().GetSafeHwnd(), middle));
  const std::vector<win::ShellRequest> requests = win::ShellRequests();
  // Requests are cleared in SetUp and not between the clicks, so a count of one also confirms that
  // the click without a link added none.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].target, "explorer");
  EXPECT_EQ(requests[0].parameters, "http://a.example/x?y=1&z=2");
}

TEST_F(TickerTest, OnlyTheTaskStatusBarTickerWritesItsWidth) {
  struct Case {
    const char* name;
    bool writesWidth;
    int stored;
  };
  const Case cases[] = {{"task-status bar ticker", true, 240}, {"another ticker", false, 111}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, as the first leaves 240 in the file and the second would
    // otherwise read that.
    WriteTickerSetting("ZMD_SIZE", "111");
    CZylQorRollWnd ticker;
    ASSERT_TRUE(ticker.CreateEx(0, nullptr, "", WS_CHILD, RECT{0, 0, kTickerWidth, kTickerHeight}, &parent_, 0));
    ticker.SetWritesWidth(c.writesWidth);
    // 240 differs from both the creation width of 300 and the stored 111, so a stored 240 can come
    // only from this resize.
    ticker.SetWindowPos(nullptr, 0, 0, 240, kTickerHeight, SWP_NOZORDER);
    ticker.DestroyWindow();
    EXPECT_EQ(ReadTickerSetting("ZMD_SIZE"), c.stored);
  }
}

// A plain TEST, without the fixture's windows, manual clock or folders: the marquee is dropped and
// the first entry stays empty.
TEST(TickerWithoutWindowTest, AddMessageBeforeCreationDoesNothing) {
  CZylQorRollWnd ticker;
  ticker.AddMessage("一", "2026-01-01 08:00:00.000");
  EXPECT_TRUE(ticker.Entries()[0].text.IsEmpty());
}

}  // namespace
