// The relay's workers: one thread for every packet the front door receives, each handing its packet to the
// processor.  The frame waits for all of them before its processor goes, so none is ever left using it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "win/types.h"

class CMsgTransmitter;

// One received packet on its way from the front door to the processor.
struct TransmitJob {
  HWND hRequester = nullptr;        // where the answer goes; null when the sender gave no window
  std::unique_ptr<BYTE[]> pPacket;  // a private copy of the bytes received
  int nLength = 0;                  // bytes received, always > 0
  CMsgTransmitter* pProcessor = nullptr;
  std::optional<std::uint64_t> nArrival;  // the front door's number for the packet, when it gave one
};

// Hands the job's packet to its processor; the job goes with it.  Returns 0.
DWORD TransmitThreadProc(std::unique_ptr<TransmitJob> job);

class TransmitWorkers {
 public:
  TransmitWorkers() = default;
  ~TransmitWorkers() { WaitForAll(); }
  TransmitWorkers(const TransmitWorkers&) = delete;
  TransmitWorkers& operator=(const TransmitWorkers&) = delete;

  // Runs TransmitThreadProc for the job on a new thread; false when none can be started: the job is then
  // dropped, its arrival number skipped.
  bool Start(std::unique_ptr<TransmitJob> job);
  // Returns once every worker started so far has ended.
  void WaitForAll();

 private:
  // Shared with the threads, which may still be leaving when the last wait returns.
  struct Count {
    std::mutex mutex;
    std::condition_variable allEnded;
    int running = 0;
  };
  std::shared_ptr<Count> m_count = std::make_shared<Count>();
};
