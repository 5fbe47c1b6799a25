// The relay's workers: every packet the front door receives is handed to a worker of its own, which gives it
// to the processor.  Workers are threads kept ready: a packet goes to an idle worker, or to a new one when none
// is idle, so no packet ever waits for another packet's worker; once a burst is over, a few workers stay
// waiting for the next packets and the others end.  The frame waits for every packet handed out before its
// processor goes, so none is ever left using it.
//
// Threads: Start, WaitForAll and the destructor are called on the frame's thread; workers run on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Idle workers kept for the next packets; a worker that finds this many idle ends after its packet.
  static constexpr std::size_t kIdleWorkersKept = 8;

  TransmitWorkers();
  // Waits for every packet handed out, then for every worker to end.
  ~TransmitWorkers();
  TransmitWorkers(const TransmitWorkers&) = delete;
  TransmitWorkers& operator=(const TransmitWorkers&) = delete;

  // Hands the job to an idle worker, or to a new thread when none is idle; false when no thread can be
  // started for it: the job is then dropped, its arrival number skipped.
  bool Start(std::unique_ptr<TransmitJob> job);
  // Returns once every job handed out so far has been processed.
  void WaitForAll();

 private:
  struct Pool;
  // Shared with the workers, which may still be leaving when the destructor returns.
  std::shared_ptr<Pool> m_pool;
};
