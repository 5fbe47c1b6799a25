// The status strip: its status colours, pre-set order texts and countdown beep, and the connection ball.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "support/TradeCtrlStandIn.h"
#include "views/ZylWnd_TradeInfo.h"
#include "win/gdi.h"
#include "win/sound.h"

namespace {

using kestrotest::SessionTest;
using namespace kestro;

// A state without a colour of its own, such as 9, falls back to the note colour.
TEST(StatusStripTexts, StatusColourFollowsTheState) {
  const KestroSettings settings(936);
  EXPECT_EQ(StatusColour(settings, kStatusSending), settings.m_clrStatusRequest);
  EXPECT_EQ(StatusColour(settings, kStatusDone), settings.m_clrStatusAnswer);
  EXPECT_EQ(StatusColour(settings, kStatusFailed), settings.m_clrStatusError);
  EXPECT_EQ(StatusColour(settings, kStatusBanner), settings.m_clrStatusNote);
  EXPECT_EQ(StatusColour(settings, 9), settings.m_clrStatusNote);
}

TEST(StatusStripTexts, PreOrderCounterCountdownAndSending) {
  struct Case {
    const char* name;
    int total, sent, waiting, next;
    const char* text;
    bool countdown;
  };
  // The lead time is 45. With next at 50 the counter shows waiting/total(sent), so 3, 1, 1 gives
  // "1/3(1)" and 2, 2, 0 gives "0/2(2)". At 40 the countdown takes over, with 5 padded to two
  // places. At 0 the sending text appears and the countdown flag is off again, so it no longer
  // beeps. A next of -1 goes with nothing waiting.
  const Case cases[] = {
      {"none", 0, 0, 0, -1, "", false},
      {"next beyond the lead time", 3, 1, 1, 50, "预委托:1/3(1)", false},
      {"none waiting", 2, 2, 0, -1, "预委托:0/2(2)", false},
      {"within the lead time", 3, 1, 1, 40, "预委托倒计时:40", true},
      {"one digit", 3, 1, 1, 5, "预委托倒计时: 5", true},
      {"due now", 3, 1, 1, 0, "正发送预委托...", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreOrderLine line = PreOrderText(c.total, c.sent, c.waiting, c.next, 45);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.countdown, c.countdown);
  }
}

TEST(StatusStripTexts, BallColoursAndConnectionName) {
  struct Case {
    int state;
    std::optional<COLORREF> colour;
  };
  // A COLORREF keeps red in the lowest byte: 0x0000FF is red, 0x00FFFF yellow, 0x00FF00 green.
  // States outside 0 to 6 have no colour.
  const Case cases[] = {{0, 0x0000FF}, {1, 0x0000FF}, {2, 0x00FFFF},     {3, 0x00FF00},     {4, 0x00FFFF},
                        {5, 0x00FF00}, {6, 0x0000FF}, {7, std::nullopt}, {-1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ConnectionBallColour(c.state), c.colour) << c.state;
  // The name is what follows the first colon, so later colons stay in it; without a colon the
  // whole text is the name.
  EXPECT_EQ(std::string(ConnectionName("交易:华南营业部")), "华南营业部");
  EXPECT_EQ(std::string(ConnectionName("a:b:c")), "b:c");
  EXPECT_EQ(std::string(ConnectionName("无冒号")), "无冒号");
}

class StatusStripTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    ASSERT_TRUE(view_->SetZylWndDockMode(3));
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    // Steps over the first dock; the strip is the window in the second one. Should the order of
    // docks in mode 3 change, the cast gives null and the check below stops the test.
    view_->GetNextZylMiniDock(pos);
    strip_ = dynamic_cast<CZylWnd_TradeInfo*>(view_->GetNextZylMiniDock(pos)->pWnd);
    ASSERT_NE(strip_, nullptr);
    // Recorded sounds outlive a test, so they are cleared here and again in TearDown.
    win::ClearSounds();
  }
  void TearDown() override {
    frame_.reset();
    SessionTest::TearDown();
    win::ClearSounds();
  }

  void Connect(char filled, int state) {
    tagTradeConnect record{};
    record.bFilled = filled;
    control_.connections[kConnectId] = record;
    control_.states[kConnectId] = state;
  }
  // The centre of the connection ball in the rendered strip.
  COLORREF BallCentre() {
    const std::optional<win::Picture> picture = win::RenderWindow(strip_->GetSafeHwnd());
    EXPECT_TRUE(picture.has_value());
    CRect client;
    strip_->GetClientRect(&client);
    const auto columns = CZylWnd_TradeInfo::ColumnsOf(client);
    // Without a picture the result is CLR_INVALID, whose channels all read 255; the failure itself
    // is already reported above.
    return picture ? picture->Pixel(columns.x4 + 5 + 9, client.top + 2 + 10) : CLR_INVALID;
  }
  static int Red(COLORREF c) { return GetRValue(c); }
  static int Green(COLORREF c) { return GetGValue(c); }
  static int Blue(COLORREF c) { return GetBValue(c); }

  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  CZylWnd_TradeInfo* strip_ = nullptr;
};

TEST_F(StatusStripTest, BallShowsTheConnectionsState) {
  Connect(1, 3);
  const COLORREF green = BallCentre();
  // Bounds instead of an exact colour, so the ball's shading may change without breaking the test.
  EXPECT_GT(Green(green), 150);
  EXPECT_LT(Red(green), 100);
  EXPECT_LT(Blue(green), 100);
  Connect(1, 0);
  const COLORREF red = BallCentre();
  EXPECT_GT(Red(red), 150);
  EXPECT_LT(Green(red), 100);
}

TEST_F(StatusStripTest, StateSevenDrawsOnlyTheBlackBall) {
  Connect(1, 7);
  const COLORREF black = BallCentre();
  EXPECT_LT(Red(black) + Green(black) + Blue(black), 200);
  // The state was asked for, so the black ball is the answer to state 7 and not the result of
  // skipping the question.
  EXPECT_FALSE(control_.CallsOf({tradectrl::kState}).empty());
}

TEST_F(StatusStripTest, AnEmptyConnectionRecordShowsSpxWithoutAskingTheState) {
  // State 3 would paint a green ball, so a strip that ignored the empty record would be noticed.
  Connect(0, 3);
  const COLORREF centre = BallCentre();
  EXPECT_FALSE(Green(centre) > 150 && Red(centre) < 100) << "no green ball";
  EXPECT_TRUE(control_.CallsOf({tradectrl::kState}).empty());
}

TEST_F(StatusStripTest, WithoutASessionOnlyTheFrameIsDrawn) {
  view_->m_pCurSession = nullptr;
  Connect(1, 3);
  // Called for the painting it causes; the colour doesn't matter here.
  BallCentre();
  EXPECT_TRUE(control_.CallsOf({tradectrl::kConnectionRecord}).empty());
}

TEST_F(StatusStripTest, TheCountdownBeepsEverySecond) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mday = 1;
  local.tm_hour = 9;
  // Lets mktime decide about summer time, so the clock stands at 09:00:00 local time in any zone.
  local.tm_isdst = -1;
  clock_->SetTimeOfDay(std::mktime(&local));
  tagPreShotOrder orders[3]{};
  orders[0].nStatus = kPreOrderActive;
  orders[0].nSendState = kPreOrderSent;
  orders[1].nStatus = kPreOrderActive;
  // The time is written as HHMMSS: 90050 is 09:00:50. Of the three orders this is the one still to
  // be sent, as the first is sent and the third invalid.
  orders[1].nSendTime = 90050;  // 50 s away
  orders[2].nStatus = kPreOrderInvalid;
  session_->m_pPreOrders = new tagPreShotOrder[3];
  std::copy(std::begin(orders), std::end(orders), session_->m_pPreOrders);
  session_->m_nPreOrderCount = session_->m_nPreOrderMax = 3;

  strip_->SendMessage(WM_TIMER, kTradeInfoTimer, 0);
  EXPECT_TRUE(win::RecordedSounds().empty()) << "50 s away, beyond the lead time";
  // 40 s remain now, which brings the order within the lead time.
  clock_->Advance(10'000);
  // The timer message is sent directly, so the test needn't wait. The clock stands still between
  // the two, so two beeps mean one for each message.
  for (int second = 0; second < 2; ++second) strip_->SendMessage(WM_TIMER, kTradeInfoTimer, 0);
  const auto sounds = win::RecordedSounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].frequency, 1200u);
  EXPECT_EQ(sounds[0].durationMs, 10u);
}

TEST_F(StatusStripTest, StatusChangesAreTakenAndActivationOnlyRepaints) {
  // 1 means the strip has dealt with the code; 0 for the other two leaves them open to other
  // receivers.
  EXPECT_EQ(strip_->OnZylProcessor(kProcessorStatusChanged, 0), 1);
  EXPECT_EQ(strip_->OnZylProcessor(kProcessorViewActivated, 0), 0);
  EXPECT_EQ(strip_->OnZylProcessor(kProcessorAnswer, 0), 0);
}

}  // namespace
