/*
 * Checks the server log written by write_DebugInfo: the time stamp, the line ending, the copy sent
 * to a link view, and that lines from two threads never mix. The first test fixes both the time
 * zone and the clock so that whole lines can be compared; the second looks only at the text after
 * the stamp.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "KernelTest.h"
#include "keelbrin/DealBase.h"
#include "netframe/NetFrameProcessor.h"
#include "win/clock.h"

namespace keelbrin::testing {
namespace {

class RecordingLogView : public CZylNetFrameProcessor_LinkView {
 public:
  void SetLogInfo(const char* text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

using ServerLogTest = KernelTest;

TEST_F(ServerLogTest, AppendsTimedLinesAndShowsThemWhenAsked) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 3661 seconds are one hour, one minute and one second, so each time field needs its leading
  // zero.
  win::UseManualClock(1767225600 + 3661);  // 2026-01-01 01:01:01 UTC
  RecordingLogView view;
  // No view is set yet, so the line must reach the log alone even with the flag at 1. The %s must
  // come out unchanged, which shows that the text isn't used as a format string.
  CDealBase::write_DebugInfo("无视图 100%s", 1);
  CDealBase::SetNetFrameProcessor_LinkView(&view);
  CDealBase::write_DebugInfo("shown", 1);
  CDealBase::write_DebugInfo("not shown", 0);
  EXPECT_EQ(ReadLog(), Utf8("2026-01-01 01:01:01: 无视图 100%s\r\n") +
                           "2026-01-01 01:01:01: shown\r\n2026-01-01 01:01:01: not shown\r\n");
  EXPECT_EQ(view.lines, std::vector<std::string>{"shown"});
}

TEST_F(ServerLogTest, LinesOfConcurrentWritersStayWhole) {
  constexpr int kLinesEach = 200;
  const std::string a(300, 'a');
  const std::string b(300, 'b');
  std::thread first([&] {
    for (int i = 0; i < kLinesEach; ++i) CDealBase::write_DebugInfo(a.c_str(), 0);
  });
  for (int i = 0; i < kLinesEach; ++i) CDealBase::write_DebugInfo(b.c_str(), 0);
  first.join();
  const std::string log = ReadLog();
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    // The stamp takes 19 characters and the colon and space 2 more, so the message starts at
    // offset 21.
    const std::string text = log.substr(start + 21, end - start - 21);
    EXPECT_TRUE(text == a || text == b) << text.substr(0, 40);
  }
  EXPECT_EQ(lines, 2u * kLinesEach);
}

}  // namespace
}  // namespace keelbrin::testing
