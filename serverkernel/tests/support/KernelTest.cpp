/*
 * Gives each kernel test its own folder, a reset kernel and a way to drive the platform clock.
 * SetUp moves the process into the temporary folder and TearDown moves it back, so tests in one
 * process can't overlap. ClockTicker runs a background thread that advances a manual clock until
 * it is destroyed.
 */
#include "KernelTest.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "keelbrin/DealBase.h"
#include "win/clock.h"
#include "win/gbk.h"

namespace keelbrin::testing {

void KernelTest::SetUp() {
  // Saved first, because TearDown takes an empty path as the sign that SetUp never ran.
  m_previousDirectory = std::filesystem::current_path();
  std::filesystem::current_path(m_folder.Path());
  CDealBase::Init(nullptr, nullptr, nullptr);
  CDealBase::SetIsSendDealMsg(0, nullptr);
  CDealBase::SetProcessorMaxWaitSeconds(10, 20);
  CDealBase::SetNetFrameProcessor_LinkView(nullptr);
}

void KernelTest::TearDown() {
  if (m_previousDirectory.empty()) return;  // skipped before SetUp
  win::UseRealClock();
  CDealBase::Init(nullptr, nullptr, nullptr);
  std::filesystem::current_path(m_previousDirectory);
}

std::string KernelTest::ReadLog() const {
  std::ifstream log(m_folder.Path() / "qorsvr.log", std::ios::binary);
  std::ostringstream text;
  text << log.rdbuf();
  return text.str();
}

std::string Utf8(std::string_view gbk) { return win::GbkToUtf8(gbk); }

struct ClockTicker::Thread {
  std::atomic<bool> stop{false};
  std::thread thread;
};

ClockTicker::ClockTicker(win::ManualClock& clock, unsigned stepMs) : m_thread(std::make_unique<Thread>()) {
  // The thread uses a raw pointer to the state, which stays valid because the destructor joins the
  // thread before m_thread is freed.
  m_thread->thread = std::thread([&clock, stepMs, state = m_thread.get()] {
    while (!state->stop.load()) {
      clock.Advance(stepMs);
      std::this_thread::yield();
    }
  });
}

ClockTicker::~ClockTicker() {
  m_thread->stop.store(true);
  m_thread->thread.join();
}

}  // namespace keelbrin::testing
