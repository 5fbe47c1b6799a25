#include "TransmitWorkers.h"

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

bool TransmitWorkers::Start(std::unique_ptr<TransmitJob> job) {
  CMsgTransmitter& processor = *job->pProcessor;
  const auto arrival = job->nArrival;
  {
    std::lock_guard lock(m_count->mutex);
    ++m_count->running;
  }
  try {
    std::thread([count = m_count, job = std::move(job)]() mutable {
      TransmitThreadProc(std::move(job));
      std::lock_guard lock(count->mutex);
      if (--count->running == 0) count->allEnded.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error& error) {
    relaylog::Info(std::string("packet dropped: no worker thread: ") + error.what());
    if (arrival) processor.SkipArrival(*arrival);
    std::lock_guard lock(m_count->mutex);
    if (--m_count->running == 0) m_count->allEnded.notify_all();
    return false;
  }
}

void TransmitWorkers::WaitForAll() {
  std::unique_lock lock(m_count->mutex);
  m_count->allEnded.wait(lock, [this] { return m_count->running == 0; });
}
