/*
 * Checks that ShellExecute records requests to open a target and refuses other ones with the
 * matching error code. Each request goes to a list shared by the whole process and to a listener
 * if one is set, so the fixture clears both around the tests.
 */
#include "win/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/window.h"

namespace {

// ShellExecute returns its result code dressed as a handle; as a number it can be compared and
// printed.
INT_PTR Code(HINSTANCE answer) { return reinterpret_cast<INT_PTR>(answer); }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ClearShellRequests(); }
  void TearDown() override {
    // A listener may hold references to locals of the test that has just ended, so it must not
    // stay set.
    win::SetShellListener(nullptr);
    win::ClearShellRequests();
  }
};

TEST_F(ShellTest, OpenIsRecordedAndNothingElse) {
  struct Case {
    const char* name;
    LPCSTR verb;
    LPCSTR target;
    INT_PTR answer;
    bool recorded;
  };
  // A null verb counts as open and the case of letters is ignored, but the whole word must match.
  const Case cases[] = {
      {"a file", "open", "C:\\Qor\\收到的文件\\report.doc", kShellExecuteSucceeded, true},
      {"a mail address", "open", "mailto:zhang@example.com", kShellExecuteSucceeded, true},
      {"the default verb", nullptr, "C:\\a.txt", kShellExecuteSucceeded, true},
      {"the verb in capitals", "OPEN", "C:\\b.txt", kShellExecuteSucceeded, true},
      {"another verb", "print", "C:\\a.txt", SE_ERR_NOASSOC, false},
      {"a verb starting like open", "opener", "C:\\a.txt", SE_ERR_NOASSOC, false},
      {"no target", "open", nullptr, SE_ERR_FNF, false},
      {"an empty target", "open", "", SE_ERR_FNF, false},
  };
  for (const Case& c : cases) {
    // Without this the sizes checked below would add up over the cases.
    win::ClearShellRequests();
    EXPECT_EQ(Code(ShellExecute(nullptr, c.verb, c.target, nullptr, nullptr, SW_SHOW)), c.answer) << c.name;
    const std::vector<win::ShellRequest> requests = win::ShellRequests();
    // Fatal on a mismatch, since the lines below index the first request.
    ASSERT_EQ(requests.size(), c.recorded ? 1u : 0u) << c.name;
    if (c.recorded) {
      EXPECT_EQ(requests[0].verb, "open") << c.name;
      EXPECT_EQ(requests[0].target, c.target) << c.name;
      EXPECT_EQ(requests[0].show, SW_SHOW) << c.name;
    }
  }
}

TEST_F(ShellTest, TheListenerHearsEachRequestInOrder) {
  std::vector<std::string> heard;
  win::SetShellListener(
      [&](const win::ShellRequest& request) { heard.push_back(request.target + "|" + request.parameters); });
  ShellExecuteA(nullptr, "open", "first.txt", "-x", "C:\\", SW_SHOWNORMAL);
  ShellExecuteA(nullptr, "open", "second.txt", nullptr, nullptr, SW_SHOW);
  // Null parameters are recorded as an empty string, hence nothing after the bar.
  EXPECT_EQ(heard, (std::vector<std::string>{"first.txt|-x", "second.txt|"}));
  const std::vector<win::ShellRequest> requests = win::ShellRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].directory, "C:\\");
}

TEST_F(ShellTest, AProgramKeepsItsParametersAsOneArgumentByteForByte) {
  // Spaces, quotes and shell signs must arrive unchanged, neither split nor escaped.
  const char* link = "http://example.com/a b?q=\"x\"&y=1;|`id` $(id)";
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "explorer", link, "", SW_SHOWNORMAL)), kShellExecuteSucceeded);
  const std::vector<win::ShellRequest> requests = win::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "explorer");
  EXPECT_EQ(requests[0].parameters, link);
  EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
}

}  // namespace
