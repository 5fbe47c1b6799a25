/*
 * Rolls a CZylBarStatic across a real child window under a clock that the tests advance by hand,
 * so that positions after a known number of timer periods can be stated exactly. A typical case
 * sets the direction and text, begins the roll, calls Pass and then reads the position or the
 * pixels of the rendered window. The fixture puts the manual clock in place before it makes the
 * windows and goes back to the real clock after destroying them. The last case works without a
 * window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "win/bitmap.h"
#include "win/clock.h"
#include "win/gdi.h"
#include "win/gdi_classes.h"
#include "win/gdi_picture.h"
#include "win/static.h"
#include "win/window.h"
#include "zylfc/ZylBarStatic.h"
#include "zyltest/TempFolder.h"

namespace {

constexpr int kBarWidth = 200;
constexpr int kStep = 2;
constexpr int kElapseMs = 30;

class BarStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = &win::UseManualClock();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 100}, nullptr, 0));
    ASSERT_TRUE(bar_.Create("ticker", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, kBarWidth, 24},
                            &parent_, 1));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    win::UseRealClock();
  }

  // Lets the platform clock pass and delivers the timers that fell due.
  void Pass(int milliseconds) {
    // Advancing the clock and pumping are both needed: the position changes when the bar handles
    // its timer message, which reaches it through the pump.
    clock_->Advance(milliseconds);
    win::PumpMessages();
  }

  win::ManualClock* clock_ = nullptr;
  CWnd parent_;
  CZylBarStatic bar_;
};

TEST_F(BarStaticTest, TextStartsAtTheEdgeItRollsFrom) {
  struct Case {
    const char* name;
    int direction;
    bool startsRight;
  };
  const Case cases[] = {{"leftward", CZylBarStatic::kRollLeft, true}, {"rightward", CZylBarStatic::kRollRight, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar_.SetRollDirection(c.direction);
    bar_.SetOneText(nullptr, "news", TRUE);
    if (c.startsRight) {
      EXPECT_EQ(bar_.GetRollPosition(), kBarWidth);
    } else {
      // A rightward roll starts just outside the left edge, at minus the width of the text. That
      // width depends on the font, so the test asks for no more than a negative position.
      EXPECT_LT(bar_.GetRollPosition(), 0);
    }
  }
}

TEST_F(BarStaticTest, RollMovesWithThePlatformClockOnly) {
  bar_.SetOneText(nullptr, "news", TRUE);
  bar_.BeginRoll(kStep, kElapseMs);
  // Messages are pumped with the clock standing still. A position other than 200 here would mean
  // that BeginRoll itself, or a timer not yet due, had moved the text.
  win::PumpMessages();
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth);
  Pass(kElapseMs);
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth - kStep);
  Pass(kElapseMs);
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth - 2 * kStep);

  bar_.StopRoll();
  Pass(10 * kElapseMs);
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth - 2 * kStep);
}

TEST_F(BarStaticTest, TextThatLeftTheBarComesBackAtTheStart) {
  bar_.SetOneText(nullptr, "x", TRUE);
  // The step is as wide as the bar, so two ticks tell the story: 200 to 0, where the text is still
  // in view, then to -200, where a single "x" is wholly outside and the position goes back to 200.
  bar_.BeginRoll(kBarWidth, kElapseMs);
  Pass(kElapseMs);
  EXPECT_EQ(bar_.GetRollPosition(), 0);
  Pass(kElapseMs);
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth);
}

TEST_F(BarStaticTest, NewTextRestartsFromTheEdge) {
  bar_.SetOneText(nullptr, "first", TRUE);
  bar_.BeginRoll(kStep, kElapseMs);
  Pass(3 * kElapseMs);
  // One delivered tick is enough for this to hold. It makes sure the text has left the edge, as
  // otherwise the check after the second text would prove nothing.
  ASSERT_LT(bar_.GetRollPosition(), kBarWidth);
  bar_.SetOneText(nullptr, "second", TRUE);
  EXPECT_EQ(bar_.GetRollPosition(), kBarWidth);
  EXPECT_STREQ(bar_.GetOneText().GetString(), "second");
}

// Whether anything other than the background is painted in the columns [left, right) of the picture.
bool HasInkIn(const win::Picture& picture, COLORREF background, int left, int right) {
  for (int x = left; x < right; ++x) {
    for (int y = 0; y < picture.Height(); ++y) {
      if (picture.Pixel(x, y) != background) return true;
    }
  }
  return false;
}

TEST_F(BarStaticTest, PaintsTheTextWhereTheRollHasMovedIt) {
  constexpr COLORREF kBlack = 0x000000;
  constexpr COLORREF kYellow = 0x00FFFF;
  bar_.SetBkColor(kBlack);
  bar_.SetTextColor(kYellow);
  bar_.SetOneText(nullptr, "ticker", TRUE);
  bar_.BeginRoll(1, kElapseMs);
  // Sixty single periods at one pixel each take the text from 200 to 140, which leaves the last 60
  // columns to show ink.
  for (int tick = 0; tick < 60; ++tick) Pass(kElapseMs);
  ASSERT_EQ(bar_.GetRollPosition(), kBarWidth - 60);

  const std::optional<win::Picture> shown = win::RenderWindow(bar_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Pixel(0, 0), kBlack);
  EXPECT_FALSE(HasInkIn(*shown, kBlack, 0, kBarWidth - 60)) << "nothing before the text";
  EXPECT_TRUE(HasInkIn(*shown, kBlack, kBarWidth - 60, kBarWidth)) << "the text itself";

  zyltest::TempFolder folder("zylfc_bar_static");
  const std::string png = (folder.Path() / "bar.png").string();
  EXPECT_TRUE(win::RenderWindowToPng(parent_.GetSafeHwnd(), png));
}

TEST_F(BarStaticTest, IconGoesBeforeTheText) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  const HICON icon = win::CreateIconFromPicture(win::Picture(32, 32, kRed));
  bar_.SetRollDirection(CZylBarStatic::kRollRight);
  bar_.SetOneText(icon, "", TRUE);
  // With an empty text the width is that of the icon and a gap of 2 pixels, so a 32-pixel icon
  // starts at -34.
  EXPECT_EQ(bar_.GetRollPosition(), -(GetSystemMetrics(SM_CXICON) + 2));
  // The step equals that whole width, so one tick brings the icon to position 0 and column 5 falls
  // inside it.
  bar_.BeginRoll(GetSystemMetrics(SM_CXICON) + 2, kElapseMs);
  Pass(kElapseMs);
  const std::optional<win::Picture> shown = win::RenderWindow(bar_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Pixel(5, 12), kRed);
  DestroyIcon(icon);
}

TEST_F(BarStaticTest, MeasuresTheTextInTheWindowFont) {
  CFont ticker;
  ASSERT_TRUE(ticker.CreatePointFont(160, "Fixedsys"));
  LOGFONTA made{};
  ASSERT_EQ(ticker.GetLogFont(&made), static_cast<int>(sizeof(made)));
  EXPECT_STREQ(made.lfFaceName, "Fixedsys");
  // CreatePointFont counts in tenths of a point, so 160 is 16 points: 16 * 96 / 72 = 21.3, kept as
  // 21. The minus sign asks for a character height and not a cell height.
  EXPECT_EQ(made.lfHeight, -21) << "16 points at 96 pixels an inch";

  bar_.SetRollDirection(CZylBarStatic::kRollRight);
  bar_.SetOneText(nullptr, "abcd", TRUE);
  // Rolling rightward turns the start position into a measuring tool: it is minus the text's
  // width.
  const int defaultWidth = -bar_.GetRollPosition();

  bar_.SetFont(&ticker);
  // The text is set again because the start position is measured when a text is set; the position
  // read before belongs to the old font.
  bar_.SetOneText(nullptr, "abcd", TRUE);
  CClientDC dc(&bar_);
  CFont* old = dc.SelectObject(&ticker);
  const int tickerWidth = dc.GetTextExtent("abcd").cx;
  dc.SelectObject(old);
  EXPECT_GT(tickerWidth, defaultWidth);
  EXPECT_EQ(bar_.GetRollPosition(), -tickerWidth);
  // The window goes before the local font does, since a window uses the font given to it without
  // owning it.
  bar_.DestroyWindow();
}

TEST_F(BarStaticTest, RollWithoutAWindowDoesNothing) {
  CZylBarStatic unmade;
  unmade.SetOneText(nullptr, nullptr, TRUE);
  unmade.BeginRoll(0, 0);
  EXPECT_FALSE(unmade.IsRolling());
  EXPECT_STREQ(unmade.GetOneText().GetString(), "");
}

}  // namespace
