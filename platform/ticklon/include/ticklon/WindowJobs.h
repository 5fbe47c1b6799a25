// Work a window has done on workers: each job runs on a thread of its own and, when it is done, leaves its
// result and posts the window a message whose wParam is the job's number; the window's handler of that message
// takes the result (Take), which also joins the finished thread.  Stop asks a job's work to end early through
// its stop token; its result still arrives.  Destroying the jobs stops those still running and waits for them.
// Without a window the work runs at once on the calling thread, and its result waits for Take.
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

#include "win/window.h"

namespace ticklon {

template <class Result>
class WindowJobs {
 public:
  using Work = std::function<Result(std::stop_token)>;

  // The job's number, never 0.
  std::uint64_t Start(HWND window, UINT message, Work work) {
    const std::uint64_t number = ++m_lastNumber;
    if (!window) {
      Arrive(*m_inbox, number, work(std::stop_token{}));
      return number;
    }
    m_workers.emplace(number, std::jthread([inbox = m_inbox, window, message, number,
                                            work = std::move(work)](std::stop_token stop) {
                        Arrive(*inbox, number, work(stop));
                        ::PostMessage(window, message, static_cast<WPARAM>(number), 0);
                      }));
    return number;
  }

  // The result of job number once it arrived, taken only once; nothing before or after.
  std::optional<Result> Take(WPARAM number) {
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

  void Stop(std::uint64_t number) {
    if (const auto worker = m_workers.find(number); worker != m_workers.end()) worker->second.request_stop();
  }

 private:
  struct Inbox {
    std::mutex mutex;
    std::map<std::uint64_t, Result> arrived;
  };

  static void Arrive(Inbox& inbox, std::uint64_t number, Result result) {
    std::lock_guard lock(inbox.mutex);
    inbox.arrived.emplace(number, std::move(result));
  }

  std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
  std::map<std::uint64_t, std::jthread> m_workers;  // by number; destroyed first, stopping and joining them
  std::uint64_t m_lastNumber = 0;
};

}  // namespace ticklon
