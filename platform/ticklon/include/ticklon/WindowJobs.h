// Work a window has done on workers: each job runs on a thread of its own and, when it is done, leaves its
// result and posts the window a message whose wParam is the job's number; the window's handler of that message
// takes the result (Take), which also joins the finished thread.  Stop asks a job's work to end early through
// its stop token; its result still arrives.  A job whose message can't be posted (its window is gone) drops its
// result, and its thread is joined by the owner's next call of Start, Take, Stop or Running: a finished thread
// is never left until the jobs go, and a thread still at work is never waited for.  Destroying the jobs stops
// those still running and waits for them.  Without a window the work runs at once on the calling thread, and
// its result waits for Take.
//
// Owner thread: the window's.  The work runs on its own thread: it must not touch the window or its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "win/window.h"

namespace ticklon {

template <class Result>
class WindowJobs {
 public:
  using Work = std::function<Result(std::stop_token)>;

  // The job's number, never 0.
  std::uint64_t Start(HWND window, UINT message, Work work) {
    JoinFinished();
    const std::uint64_t number = ++m_lastNumber;
    if (!window) {
      Arrive(*m_inbox, number, work(std::stop_token{}));
      return number;
    }
    m_workers.emplace(number, std::jthread([inbox = m_inbox, window, message, number,
                                            work = std::move(work)](std::stop_token stop) {
                        Arrive(*inbox, number, work(stop));
                        Finish(*inbox, number, ::PostMessage(window, message, static_cast<WPARAM>(number), 0));
                      }));
    return number;
  }

  // The result of job number once it arrived, taken only once; nothing before or after.
  std::optional<Result> Take(WPARAM number) {
    JoinFinished();
    std::optional<Result> result;
    {
      std::lock_guard lock(m_inbox->mutex);
      const auto arrived = m_inbox->arrived.find(static_cast<std::uint64_t>(number));
      if (arrived == m_inbox->arrived.end()) return result;
      result = std::move(arrived->second);
      m_inbox->arrived.erase(arrived);
    }
    m_workers.erase(static_cast<std::uint64_t>(number));  // it has left its result: joining does not wait
    return result;
  }

  // The jobs whose work has not ended.
  std::size_t Running() {
    JoinFinished();
    return m_workers.size();
  }

  void Stop(std::uint64_t number) {
    JoinFinished();
    if (const auto worker = m_workers.find(number); worker != m_workers.end()) worker->second.request_stop();
  }

 private:
  struct Inbox {
    std::mutex mutex;
    std::map<std::uint64_t, Result> arrived;
    std::vector<std::uint64_t> finished;  // jobs whose threads have nothing left to do but end
  };

  static void Arrive(Inbox& inbox, std::uint64_t number, Result result) {
    std::lock_guard lock(inbox.mutex);
    inbox.arrived.emplace(number, std::move(result));
  }

  // The job's last step on its thread; a result its window will never ask for is dropped.
  static void Finish(Inbox& inbox, std::uint64_t number, bool posted) {
    std::lock_guard lock(inbox.mutex);
    if (!posted) inbox.arrived.erase(number);
    inbox.finished.push_back(number);
  }

  void JoinFinished() {
    std::vector<std::uint64_t> finished;
    {
      std::lock_guard lock(m_inbox->mutex);
      finished.swap(m_inbox->finished);
    }
    for (const std::uint64_t number : finished) m_workers.erase(number);
  }

  std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
  std::map<std::uint64_t, std::jthread> m_workers;  // by number; destroyed first, stopping and joining them
  std::uint64_t m_lastNumber = 0;
};

}  // namespace ticklon
