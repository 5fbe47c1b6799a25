// A window's relay answers as posted heap copies: what is queued for which window, what the handler takes,
// and the copies still queued that a window drops when it goes (the sanitizers' leak check sees one missed).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "win/copydata.h"
#include "win/wnd.h"

namespace {

class RelayAnswerCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.CreateEx(0, nullptr, "answers", WS_OVERLAPPED, RECT{}, nullptr, 0));
    ASSERT_TRUE(other_.CreateEx(0, nullptr, "other answers", WS_OVERLAPPED, RECT{}, nullptr, 0));
    // Fills answerLength_ as well, so it has to run before PostAnswer, which takes the size from
    // there.
    answer_ = MakeAnswerPacket(512, "1021", false, &answerLength_);
  }

  // data is a local and points at the fixture's bytes, so what is queued must be a copy of its
  // own.
  void PostAnswer(CWnd& window) {
    const COPYDATASTRUCT data{0, static_cast<DWORD>(answerLength_), answer_.get()};
    PostRelayAnswerCopy(window, &data);
  }

  // Only looks: taking the message out here would lose the pointer to its copy and leak it.
  static bool HasQueuedAnswer(CWnd& window) {
    MSG queued{};
    return ::PeekMessage(&queued, window.GetSafeHwnd(), kMsgRelayAnswer, kMsgRelayAnswer, PM_NOREMOVE);
  }

  CWnd window_;
  CWnd other_;
  std::unique_ptr<BYTE[]> answer_;
  int answerLength_ = 0;
};

TEST_F(RelayAnswerCopyTest, TheHandlerTakesTheCopyOfWhatArrived) {
  PostAnswer(window_);

  MSG queued{};
  ASSERT_TRUE(::PeekMessage(&queued, window_.GetSafeHwnd(), kMsgRelayAnswer, kMsgRelayAnswer, PM_REMOVE));
  EXPECT_EQ(queued.lParam, answerLength_);
  // The message is off the queue now, so this call is the one that takes over the copy and frees
  // it. Call it once per message.
  const std::optional<RelayAnswer> answer = TakeRelayAnswerCopy(queued.wParam, queued.lParam);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->nCommand, 512);
  EXPECT_FALSE(answer->bFailed);
  EXPECT_EQ(answer->strText, "1021");
}

TEST_F(RelayAnswerCopyTest, NothingIsQueuedForNoData) {
  // A length of zero, a null pointer and no structure at all each count as no data. A message
  // queued for them would hand the handler nothing to take.
  const COPYDATASTRUCT empty{0, 0, answer_.get()};
  const COPYDATASTRUCT noBytes{0, static_cast<DWORD>(answerLength_), nullptr};
  for (const COPYDATASTRUCT* data : {&empty, &noBytes, static_cast<const COPYDATASTRUCT*>(nullptr)})
    PostRelayAnswerCopy(window_, data);

  EXPECT_FALSE(HasQueuedAnswer(window_));
}

TEST_F(RelayAnswerCopyTest, DroppingFreesTheWindowsQueuedCopiesAndLeavesOthers) {
  // Two copies for one window show that dropping empties the queue and doesn't stop after the
  // first.
  PostAnswer(window_);
  PostAnswer(window_);
  PostAnswer(other_);

  DropQueuedRelayAnswers(window_);

  EXPECT_FALSE(HasQueuedAnswer(window_));
  ASSERT_TRUE(HasQueuedAnswer(other_));
  // Frees the copy that had to survive the first drop; otherwise the test itself would leak it.
  DropQueuedRelayAnswers(other_);
  EXPECT_FALSE(HasQueuedAnswer(other_));
}

}  // namespace
