/*
 * Checks how Channel::SendMessageTo picks the window that gets a message. The fixture builds a
 * small window tree whose procedure records each kProcessorMessage in g_heardMessages and returns
 * a number derived from the control id. A table of target and child id pairs then runs through one
 * loop, which compares both the answer and the record with the expected window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using Channel = CZylDataChannelCtrl;

constexpr UINT kProcessorMessage = WM_USER + 1;
constexpr WPARAM kQuoteCode = 3102;
constexpr LRESULT kAnswerBase = 5000;

struct Heard {
  HWND window;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Heard> g_heardMessages;

// Each window answers with a number of its own: kAnswerBase plus its control id.
LRESULT AnsweringProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creation and destruction messages go to the default handler, so they never enter the record.
  if (message != kProcessorMessage) return DefWindowProcA(window, message, wParam, lParam);
  g_heardMessages.push_back({window, wParam, lParam});
  return kAnswerBase + GetDlgCtrlID(window);
}

HWND MakeWindow(HWND parent, UINT id) {
  // The static runs the registration once per process, since a class name can't be registered
  // twice.
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &AnsweringProcedure, "ZylSendMessageToTarget"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  EXPECT_TRUE(registered);
  const DWORD style = parent ? WS_CHILD : WS_OVERLAPPED;
  return CreateWindowExA(0, "ZylSendMessageToTarget", "", style, 0, 0, 100, 100, parent, id, nullptr);
}

WPARAM Named(HWND window) { return HandleToUlong(window); }

// A view with a pane (id 10) holding a compose window (id 20), and a second pane that has id 20 too.
class SendMessageToTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heardMessages.clear();
    view_ = MakeWindow(nullptr, 0);
    pane_ = MakeWindow(view_, 10);
    compose_ = MakeWindow(pane_, 20);
    // Shares id 20 with compose_, so both would answer 5020; only the recorded window handle tells
    // them apart.
    secondPane_ = MakeWindow(view_, 20);
    // Destroyed after the other windows exist, so none of them can take over its handle value.
    gone_ = MakeWindow(nullptr, 0);
    DestroyWindow(gone_);
  }
  // Destroying the view also destroys its child windows.
  void TearDown() override { DestroyWindow(view_); }

  HWND view_{}, pane_{}, compose_{}, secondPane_{}, gone_{};
};

TEST_F(SendMessageToTest, TheNamedWindowAnswers) {
  const char* quote = "<p>好的，收到。</p>";
  const struct {
    const char* name;
    WPARAM window;
    LPARAM childId;
    HWND expected;  // null: nobody hears it and the answer is 0
  } cases[] = {
      {"the window itself", Named(view_), 0, view_},
      {"a child by its id", Named(view_), 10, pane_},
      {"a window further down, first in tree order", Named(view_), 20, compose_},
      {"below a child", Named(pane_), 20, compose_},
      {"an id no window below has", Named(view_), 99, nullptr},
      {"an id past int", Named(view_), LPARAM{1} << 40, nullptr},
      {"no window", 0, 0, nullptr},
      {"a destroyed window", Named(gone_), 0, nullptr},
      {"a number past any handle", WPARAM{1} << 40 | Named(view_), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_heardMessages.clear();
    const LRESULT answer =
        Channel::SendMessageTo(c.window, c.childId, kProcessorMessage, kQuoteCode, reinterpret_cast<LPARAM>(quote));
    if (!c.expected) {
      EXPECT_EQ(answer, 0);
      EXPECT_TRUE(g_heardMessages.empty());
      continue;
    }
    EXPECT_EQ(answer, kAnswerBase + GetDlgCtrlID(c.expected));
    // Must be an ASSERT: it leaves the test before the lines below index an empty vector.
    ASSERT_EQ(g_heardMessages.size(), 1u);
    EXPECT_EQ(g_heardMessages[0].window, c.expected);
    EXPECT_EQ(g_heardMessages[0].wParam, kQuoteCode);
    EXPECT_EQ(g_heardMessages[0].lParam, reinterpret_cast<LPARAM>(quote));
  }
}

}  // namespace
