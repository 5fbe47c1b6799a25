/*
 * Checks how SetDebugInfo passes debug texts on to the platform log, from one thread and from
 * several at once. A catcher installs itself as the log sink for the length of a test and collects
 * the lines under a mutex. The tests then compare a copy of those lines with what they wrote.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "win/log.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using Channel = CZylDataChannelCtrl;

// Catches the platform log's lines while it lives.
class LogCatcher {
 public:
  LogCatcher()
      : m_previous(win::SetLogSink([this](win::LogLevel, std::string_view text) {
          std::lock_guard lock(m_mutex);
          m_lines.emplace_back(text);
        })) {}
  // The sink captures this, so the previous one is put back here, before the members it writes to
  // are destroyed.
  ~LogCatcher() { win::SetLogSink(m_previous); }
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;

  std::vector<std::string> Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
  // Declared last: its initializer installs the sink, which needs the mutex and the list
  // constructed already.
  win::LogSink m_previous;
};

TEST(DebugInfoTest, EachTextIsOneLineOfThePlatformLog) {
  LogCatcher log;
  Channel::SetDebugInfo("HeadCmd:11");
  // A null text and an empty one add no line, so four calls leave two.
  Channel::SetDebugInfo(nullptr);
  Channel::SetDebugInfo("查询所有组时产生错误: 超时");
  Channel::SetDebugInfo("");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"HeadCmd:11", "查询所有组时产生错误: 超时"}));
}

// Network threads write their debug texts at the same time: every line arrives whole, none is lost.
TEST(DebugInfoTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  LogCatcher log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i)
        Channel::SetDebugInfo(("HeadCmd:" + std::to_string(t * kLinesEach + i)).c_str());
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<std::string> expected;
  // Thread t writes the numbers t * 200 to t * 200 + 199, so the 1600 texts are all different. A
  // lost or doubled line changes the size, a torn one changes the set.
  for (int n = 0; n < kThreads * kLinesEach; ++n) expected.insert("HeadCmd:" + std::to_string(n));
  const auto lines = log.Lines();
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

}  // namespace
