// Jobs a window has done on workers: a finished worker is joined by the owner's next call even when its window
// closed and its result is never taken, and a worker still at work is never waited for.
#include "ticklon/WindowJobs.h"

#include <gtest/gtest.h>

#include <future>

#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace {

constexpr UINT kJobEnded = WM_APP + 1;

HWND NewWindow() {
  static const bool registered = [] {
    const WNDCLASS windowClass{0, DefWindowProcA, "WindowJobsTest"};
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered ? CreateWindowExA(0, "WindowJobsTest", "jobs", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr)
                    : nullptr;
}

TEST(WindowJobs, AFinishedJobOfAClosedWindowIsJoinedWithoutWaitingForTheOthers) {
  ticklon::WindowJobs<int> jobs;
  const HWND closing = NewWindow();
  const HWND staying = NewWindow();
  ASSERT_TRUE(closing && staying);
  std::promise<void> releaseFirst;
  std::promise<void> releaseSecond;
  const std::uint64_t first = jobs.Start(closing, kJobEnded, [held = releaseFirst.get_future().share()](std::stop_token) {
    held.wait();
    return 1;
  });
  jobs.Start(staying, kJobEnded, [held = releaseSecond.get_future().share()](std::stop_token) {
    held.wait();
    return 2;
  });
  DestroyWindow(closing);
  EXPECT_EQ(jobs.Running(), 2u);
  releaseFirst.set_value();
  EXPECT_TRUE(zyltest::WaitUntil([&] { return jobs.Running() == 1; })) << "the closed window's job is not joined";
  EXPECT_FALSE(jobs.Take(first).has_value()) << "the closed window's result is kept";
  releaseSecond.set_value();
  DestroyWindow(staying);
}

}  // namespace
