// Waiting for the last packets at sign-off: the send-progress dialog ticks on the platform clock while the
// thread's other messages go on.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "conversation/SendOverDlg.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zyltest/WaitUntil.h"

namespace {

using win::UiKind;
namespace ui = win::ui;

constexpr char kPeerAddress[] = "10.0.0.2:4000";
constexpr char kStatus[] = "正在发送下线消息中";

// A peer that keeps the packets it is given on their way until released.
class HoldingPeer : public CKivNet_Send {
 public:
  explicit HoldingPeer(const char* netAddress) {
    m_info.strNetAddress = netAddress;
    SetMyInfo(&m_info);
  }
  ~HoldingPeer() override {
    Release();
    SetNetFrameQQToNull();
  }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {
    std::unique_lock lock(m_mutex);
    m_releasedChanged.wait(lock, [this] { return m_released; });
  }
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_released = true;
    }
    m_releasedChanged.notify_all();
  }

 private:
  DIRode m_info;
  std::mutex m_mutex;
  std::condition_variable m_releasedChanged;
  bool m_released = false;
};

// A window of the thread that counts its timer ticks and the messages posted to it.
class BusyWnd : public CWnd {
 public:
  static constexpr UINT kMsgPosted = WM_USER + 7;
  BusyWnd() { CreateEx(0, nullptr, "busy", WS_OVERLAPPED, RECT{}, nullptr, 0); }
  int ticks = 0;
  int posted = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) ++ticks;
    if (message == kMsgPosted) ++posted;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SendOverDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    clock_ = &win::UseManualClock();
    driver_.Reset();
    session_.m_myInfo.strNetAddress = "10.0.0.5:4000";
    session_.SetMyInfo(&session_.m_myInfo);
    ASSERT_TRUE(peer_.ConnectServer(nullptr));
    ASSERT_TRUE(session_.ConnectServer(nullptr));
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    win::UseRealClock();
  }
  // A packet to the peer that stays on its way until the peer is released.
  void SendAPacket() {
    ASSERT_EQ(session_.sendqqcmd(kPeerAddress, 265, 0), CKivNet_Send::kSendOk);
    ASSERT_TRUE(session_.CheckSendIng());
  }
  static std::string StatusText() {
    char text[64] = {};
    ::GetDlgItemTextA(::GetActiveWindow(), CSendOverDlg::kStatusId, text, sizeof text);
    return text;
  }
  // After each of ticks ticks, the status text is noted in shown.
  std::vector<win::UiStep> TicksNoting(int ticks, std::vector<std::string>& shown) {
    std::vector<win::UiStep> steps;
    for (int i = 0; i < ticks; ++i) {
      steps.push_back(ui::Wait(CSendOverDlg::kTickMs));
      steps.push_back(ui::Call([&shown] { shown.push_back(StatusText()); }));
    }
    return steps;
  }
  std::uint64_t Now() const { return clock_->MonotonicMs(); }

  win::ManualClock* clock_ = nullptr;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  CKivNetwork network_;
  HoldingPeer peer_{kPeerAddress};
  TestSession session_;
};

TEST_F(SendOverDialogTest, NothingOnItsWayShowsNoDialog) {
  const std::uint64_t start = Now();
  session_.WaitForSends();
  EXPECT_TRUE(driver_.Records(UiKind::Dialog).empty());
  EXPECT_EQ(Now() - start, 300u);
}

TEST_F(SendOverDialogTest, TicksWithGrowingDotsUntilThePacketsHaveLeft) {
  SendAPacket();
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps = TicksNoting(3, shown);
  steps.push_back(ui::Call([this] { peer_.Release(); }));
  steps.push_back(ui::Call([this] { ASSERT_TRUE(zyltest::WaitUntil([this] { return !session_.CheckSendIng(); })); }));
  steps.push_back(ui::Wait(CSendOverDlg::kTickMs));
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);

  const std::uint64_t start = Now();
  session_.WaitForSends();
  const std::string status = kStatus;
  EXPECT_EQ(shown, (std::vector<std::string>{status + ".", status + "..", status + "..."}));
  const auto dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "正在发送下线消息，请稍候");
  EXPECT_TRUE(dialogs[0].ended);
  EXPECT_EQ(dialogs[0].answer, IDOK);
  EXPECT_EQ(Now() - start, 300u + 4 * CSendOverDlg::kTickMs) << "closed on the first tick with nothing to send";
}

TEST_F(SendOverDialogTest, GivesUpAfterTenTicks) {
  SendAPacket();
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps = TicksNoting(CSendOverDlg::kMaxSendingTicks, shown);
  steps.push_back(ui::Wait(10 * CSendOverDlg::kTickMs));  // ends at the next tick
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);

  const std::uint64_t start = Now();
  session_.WaitForSends();
  EXPECT_TRUE(session_.CheckSendIng()) << "still on its way";
  const std::string status = kStatus;
  std::vector<std::string> expected;
  for (int dots : {1, 2, 3, 4, 5, 6, 1, 2, 3, 4}) expected.push_back(status + std::string(dots, '.'));
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(driver_.Records(UiKind::Dialog).size(), 1u);
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].answer, IDOK);
  EXPECT_EQ(Now() - start, 300u + 11 * CSendOverDlg::kTickMs);
}

TEST_F(SendOverDialogTest, TheThreadsMessagesKeepFlowingMeanwhile) {
  BusyWnd busy;
  busy.SetTimer(1, 100);
  SendAPacket();
  int ticksSeen = 0;
  driver_.ExpectDialog(CSendOverDlg::kTemplateId,
                       {ui::Call([&busy] { busy.PostMessage(BusyWnd::kMsgPosted); }), ui::Wait(1000),
                        ui::Call([&] { ticksSeen = busy.ticks; }), ui::Wait(10 * CSendOverDlg::kTickMs)});
  session_.WaitForSends();
  EXPECT_EQ(busy.posted, 1);
  EXPECT_GE(ticksSeen, 10);
  busy.DestroyWindow();
}

}  // namespace
