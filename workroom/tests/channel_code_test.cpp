// The channel-code step after an accepted application, against the trade extension's stand-in: the
// settings that switch it on, the one connection, the request's bytes, and the polls ending on "1", "0", the
// time limit and WM_QUIT.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "atelion_test_support.h"
#include "host/VandDataResource.h"
#include "join/ChannelCode.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylTrdExt.h"
#include "win/clock.h"
#include "win/window.h"

namespace {

// Runs RegisterChannelCode against a recording extension and a clock that moves only when a test
// advances it. A wait therefore goes on only through posted messages or an explicit advance, which
// makes the number of polls exact.
class ChannelCodeStepTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    clock_ = &win::UseManualClock();
    host_ = std::make_unique<AtelionUnderHost>();
    // The host takes ownership of the extension, so ext_ is a plain pointer that is valid only
    // while host_ lives.
    auto ext = std::make_unique<vandcore::CZylTrdExt>();
    ext_ = ext.get();
    host_->host.AddHostResource(zylhost::kZylTrdExtId, vandcore::kZylTrdExtName, "", std::move(ext));
    // Drops whatever was recorded during setup, so Commands starts empty in each test.
    vandcore::ClearRecordedCalls();
  }
  void TearDown() override {
    // The connection outlives a single call, so it is forgotten here, before the host that owns
    // the extension goes away. Otherwise the next test would not see its own connect command.
    atelion::ForgetChannelConnection();
    vandcore::ResetAnswers();
    vandcore::ClearRecordedCalls();
    host_.reset();
    win::UseRealClock();
    AtelionRootTest::TearDown();
  }

  static void Settings(const char* check, const char* code, const char* address = "") {
    CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelCheckKey, check);
    CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelCodeKey, code);
    CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelAddressKey, address);
  }
  // The polls after the request: pending for `pending` of them, then the status.
  static void Script(const char* script) { vandcore::LoadAnswerText(std::string("ZylTrdExt 3 1 ") + script); }
  // Gives the step one more turn of its wait for each message.
  static void PostTurns(int turns) {
    // WM_NULL does nothing when handled; its arrival in this thread's queue is what wakes the
    // wait.
    for (int turn = 0; turn < turns; ++turn) PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
  }
  static std::vector<int> Commands() {
    std::vector<int> commands;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(vandcore::kZylTrdExtName))
      commands.push_back(call.code);
    return commands;
  }

  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<AtelionUnderHost> host_;
  vandcore::CZylTrdExt* ext_ = nullptr;
};

// A switched-off step returns silently even with a code. A switched-on step without a code shows
// one message, and neither case reaches the extension.
TEST_F(ChannelCodeStepTest, SwitchedOffOrWithoutACodeNothingIsCalled) {
  Settings("0", "A01");
  atelion::RegisterChannelCode("张三");
  Settings("1", "");
  driver_.ExpectMessageBox(IDOK);
  atelion::RegisterChannelCode("张三");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"渠道代码不能为空!"});
  EXPECT_EQ(Commands(), std::vector<int>{});
}

TEST_F(ChannelCodeStepTest, ConnectsOnceSendsTheRequestAndPollsUntilDone) {
  Settings("1", "A01", "127.0.0.1:7001");
  // Two pending answers and then "1" make three polls, and the two posted turns carry the wait
  // from one poll to the next. The commands are therefore 1 to connect, 2 for the request, and 3
  // three times.
  Script("2 1");
  PostTurns(2);
  atelion::RegisterChannelCode("张三");
  EXPECT_EQ(ext_->GetConnectedAddress(), "127.0.0.1:7001");
  EXPECT_EQ(Commands(), (std::vector<int>{1, 2, 3, 3, 3}));
  const std::vector<vandcore::RecordedCall> calls = vandcore::RecordedCallsOf(vandcore::kZylTrdExtName);
  const std::array<char, atelion::kChannelRequestSize> expected = atelion::ChannelCodeRequest("A01", "张三");
  // Index 1 is the request, because the connect command was recorded before it.
  EXPECT_EQ(calls[1].bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));

  vandcore::ClearRecordedCalls();
  PostTurns(2);
  atelion::RegisterChannelCode("李四");
  EXPECT_EQ(Commands(), (std::vector<int>{2, 3, 3, 3})) << "the second accept does not connect again";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(ChannelCodeStepTest, RefusedOrNeverAnsweredShowsTheFailure) {
  Settings("1", "A01");
  // One pending answer and then "0" make two polls and a refusal. With no address set, the
  // connection is made by command 4 instead of 1.
  Script("1 0");
  PostTurns(1);
  driver_.ExpectMessageBox(IDOK);
  atelion::RegisterChannelCode("张三");
  EXPECT_EQ(Commands(), (std::vector<int>{4, 2, 3, 3}));

  Script("0 never");
  CZylDataChannelCtrl::WritePrivateProfileString_UserDef(atelion::kChannelWaitKey, "2");
  std::atomic<bool> done = false;
  // RegisterChannelCode blocks this thread until the time limit, so a second thread moves the
  // manual clock by one poll interval at a time. The flag is atomic because both threads use it,
  // and the join keeps the helper from touching the clock after the test ends.
  std::thread time([&] {
    while (!done) {
      clock_->Advance(atelion::kChannelPollMilliseconds);
      std::this_thread::yield();
    }
  });
  driver_.ExpectMessageBox(IDOK);
  atelion::RegisterChannelCode("张三");
  done = true;
  time.join();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"设置渠道代码失败!", "设置渠道代码失败!"}));
}

TEST_F(ChannelCodeStepTest, AQuitDuringTheWaitEndsItAndIsPostedAgain) {
  Settings("1", "A01");
  Script("0 never");
  // The quit is queued before the call, so the wait meets it while the answer is still pending.
  // GetMessageA returns FALSE only for WM_QUIT, and the exit code 3 shows that the same quit was
  // posted again. No failure message is expected, as the server refused nothing.
  PostQuitMessage(3);
  atelion::RegisterChannelCode("张三");
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

}  // namespace
