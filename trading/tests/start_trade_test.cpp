// The start screen: its accelerators, the S key and the button starting one new connection, and the button's
// hot look going away with one repaint.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/gdi.h"
#include "win/input.h"
#include "win/window.h"
#include "windows/ZylWnd_StartTrade.h"
#include "zylfc/HostRegistrations.h"

namespace {

// The start screen, noting the commands that reach it.
class StartTradeWnd : public CZylWnd_StartTrade {
 public:
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class handles it, so a command counts whatever the base then does with
    // it.
    if (message == WM_COMMAND) commands.push_back(wParam);
    return CZylWnd_StartTrade::WindowProc(message, wParam, lParam);
  }
};

class StartTradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start_.CreateEx(0, nullptr, "start", WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
    // Rendering gets the first paint over with, so a repaint found due later comes from the test's
    // own action. The commands that arose while the window was created are then thrown away.
    ASSERT_TRUE(win::RenderWindow(start_.GetSafeHwnd()).has_value());
    TakeCommands();
  }
  void TearDown() override { start_.DestroyWindow(); }

  // The WM_COMMAND ids that reached the window since the last call.
  std::vector<WPARAM> TakeCommands() {
    // Commands may still be waiting in the queue, so it is emptied first. The exchange leaves an
    // empty list, and the next call reports just what came after this one.
    win::PumpMessages();
    return std::exchange(start_.commands, {});
  }
  bool RepaintDue() {
    RECT due{};
    // Asks for the pending update area without painting or clearing it, so the question can be
    // repeated.
    return ::GetUpdateRect(start_.GetSafeHwnd(), &due, FALSE) != FALSE;
  }

  StartTradeWnd start_;
  // Compared as a whole list, so no start, a second start or a different command fails alike.
  const std::vector<WPARAM> kOneStart{kCommandStartTrade};
};

TEST_F(StartTradeTest, RegistersTheSAcceleratorsWithItsProcessorCode) {
  EXPECT_TRUE(start_.IsCreated());
  std::vector<UINT> keys;
  for (const zylfc::ZylAccelerator& accelerator : zylfc::RegisteredAccelerators()) {
    // The registry is shared by all windows; entries of other owners are passed over.
    if (accelerator.owner != &start_) continue;
    keys.push_back(accelerator.key);
    EXPECT_EQ(accelerator.flags, 32772u);
    EXPECT_EQ(accelerator.code, kProcessorStartTrade);
    EXPECT_EQ(accelerator.text2, "0");
  }
  EXPECT_EQ(keys, (std::vector<UINT>{'S', 's'}));
}

TEST_F(StartTradeTest, TheSKeyAndTheProcessorCodeStartOneConnection) {
  start_.SetFocus();
  ASSERT_TRUE(win::TypeText(start_.GetSafeHwnd(), "s"));
  EXPECT_EQ(TakeCommands(), kOneStart);
  ASSERT_TRUE(win::PressKey(start_.GetSafeHwnd(), 'S', win::kShift));
  EXPECT_EQ(TakeCommands(), kOneStart);
  // VK_F4 and 's' are both 0x73. Code that compared key-down values with the letter would start a
  // connection here.
  ASSERT_TRUE(win::PressKey(start_.GetSafeHwnd(), VK_F4));
  EXPECT_TRUE(TakeCommands().empty()) << "F4 shares the value of 's' but is no S key";

  // 1 means the code was handled. The neighbouring code below must give 0 and leave no command.
  EXPECT_EQ(start_.OnZylProcessor(kProcessorStartTrade, 0), 1);
  EXPECT_EQ(TakeCommands(), kOneStart);
  EXPECT_EQ(start_.OnZylProcessor(kProcessorStartTrade + 1, 0), 0);
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(StartTradeTest, AClickStartsOnlyOnTheButton) {
  const CRect button = start_.ButtonRect();
  ASSERT_FALSE(button.IsRectEmpty());
  // A click beside the button comes first, to show that the window as a whole is not the target.
  ASSERT_TRUE(win::ClickAt(start_.GetSafeHwnd(), CPoint(5, 5)));
  EXPECT_TRUE(TakeCommands().empty());
  ASSERT_TRUE(win::ClickAt(start_.GetSafeHwnd(), button.CenterPoint()));
  EXPECT_EQ(TakeCommands(), kOneStart);
}

TEST_F(StartTradeTest, LeavingTheButtonRepaintsItOnce) {
  const CRect button = start_.ButtonRect();
  ASSERT_TRUE(win::MoveMouseTo(start_.GetSafeHwnd(), button.CenterPoint()));
  EXPECT_TRUE(start_.IsHot());
  EXPECT_FALSE(RepaintDue()) << "drawn hot at once";
  ASSERT_TRUE(win::MoveMouseTo(start_.GetSafeHwnd(), CPoint(5, 5)));
  EXPECT_FALSE(start_.IsHot());
  EXPECT_TRUE(RepaintDue());
  // Clears the pending area without painting. A repaint due after the next move could then only
  // come from that move, which stays outside the button.
  start_.ValidateRect(nullptr);
  ASSERT_TRUE(win::MoveMouseTo(start_.GetSafeHwnd(), CPoint(6, 6)));
  EXPECT_FALSE(RepaintDue()) << "no second repaint while outside";
}

}  // namespace
