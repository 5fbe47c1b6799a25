#include "TransmitWorkers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "MsgTransmitter.h"
#include "RelayLog.h"

DWORD TransmitThreadProc(std::unique_ptr<TransmitJob> job) {
  CMsgTransmitter& processor = *job->pProcessor;
  if (job->nArrival) {
    processor.ReceiveInOrder(*job->nArrival, std::move(job->pPacket), job->nLength, job->hRequester);
  } else {
    processor.Receive(std::move(job->pPacket), job->nLength, job->hRequester);
  }
  return 0;
}

struct TransmitWorkers::Pool {
  std::mutex mutex;
  std::condition_variable jobReady;  // a job was handed to the idle workers, or they are to end
  std::condition_variable changed;   // a job was processed or a worker ended
  std::deque<std::unique_ptr<TransmitJob>> handedOut;  // given to the idle workers, not yet taken
  std::size_t idle = 0;        // idle workers no job is meant for: those waiting less handedOut.size()
  std::size_t unfinished = 0;  // jobs handed out and not yet processed
  std::size_t workers = 0;     // threads in Work
  bool ending = false;

  // A worker's life: processes its first job, then each job handed to it while it is kept.
  void Work(std::unique_ptr<TransmitJob> job) {
    while (job) {
      TransmitThreadProc(std::move(job));
      job = FinishAndTakeNext();
    }
  }

  // Counts the job just processed, then waits for the next one if the worker is kept; null when it ends.
  std::unique_ptr<TransmitJob> FinishAndTakeNext() {
    std::unique_lock lock(mutex);
    if (--unfinished == 0) changed.notify_all();
    if (idle < kIdleWorkersKept) {
      ++idle;
      jobReady.wait(lock, [this] { return !handedOut.empty() || ending; });
      if (!handedOut.empty()) {
        auto job = std::move(handedOut.front());
        handedOut.pop_front();
        return job;
      }
      --idle;
    }
    --workers;
    changed.notify_all();
    return nullptr;
  }

  // True when an idle worker took the job; false (the job untouched) when there is none.
  bool HandToIdle(std::unique_ptr<TransmitJob>& job) {
    {
      std::lock_guard lock(mutex);
      ++unfinished;
      if (idle == 0) {
        ++workers;
        return false;
      }
      --idle;
      handedOut.push_back(std::move(job));
    }
    // Woken once the lock is free, so that the worker does not wake only to wait for it.
    jobReady.notify_one();
    return true;
  }

  // Takes back what HandToIdle counted for a worker that could not be started.
  void NoWorkerStarted() {
    std::lock_guard lock(mutex);
    --workers;
    if (--unfinished == 0) changed.notify_all();
  }
};

TransmitWorkers::TransmitWorkers() : m_pool(std::make_shared<Pool>()) {}

TransmitWorkers::~TransmitWorkers() {
  WaitForAll();
  std::unique_lock lock(m_pool->mutex);
  m_pool->ending = true;
  m_pool->jobReady.notify_all();
  m_pool->changed.wait(lock, [this] { return m_pool->workers == 0; });
}

bool TransmitWorkers::Start(std::unique_ptr<TransmitJob> job) {
  if (m_pool->HandToIdle(job)) return true;
  CMsgTransmitter& processor = *job->pProcessor;
  const auto arrival = job->nArrival;
  try {
    std::thread([pool = m_pool, job = std::move(job)]() mutable { pool->Work(std::move(job)); }).detach();
    return true;
  } catch (const std::system_error& error) {
    m_pool->NoWorkerStarted();
    relaylog::Info(std::string("packet dropped: no worker thread: ") + error.what());
    if (arrival) processor.SkipArrival(*arrival);
    return false;
  }
}

void TransmitWorkers::WaitForAll() {
  std::unique_lock lock(m_pool->mutex);
  m_pool->changed.wait(lock, [this] { return m_pool->unfinished == 0; });
}
