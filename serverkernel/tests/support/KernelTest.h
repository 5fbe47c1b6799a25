// The common ground of the kernel's tests: a temporary folder of the test's own as the current directory
// (where the server log goes), the kernel started afresh, and the real clock back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "zyltest/TempFolder.h"

namespace win {
class ManualClock;
}

namespace keelbrin::testing {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The server log's text as written (UTF-8), empty when there is none.
  std::string ReadLog() const;
  const std::filesystem::path& Folder() const { return m_folder.Path(); }

 private:
  const zyltest::TempFolder m_folder{"keelbrin"};
  std::filesystem::path m_previousDirectory;
};

// GBK text (as the system keeps it) as UTF-8, for comparisons with the log and readable failure messages.
std::string Utf8(std::string_view gbk);

// Moves the manual clock forward in small steps on a thread of its own while it lives, so that a call on the
// test's thread that waits on the platform clock runs out without anyone sleeping.
class ClockTicker {
 public:
  explicit ClockTicker(win::ManualClock& clock, unsigned stepMs = 10);
  ClockTicker(const ClockTicker&) = delete;
  ClockTicker& operator=(const ClockTicker&) = delete;
  ~ClockTicker();

 private:
  struct Thread;
  std::unique_ptr<Thread> m_thread;
};

}  // namespace keelbrin::testing
