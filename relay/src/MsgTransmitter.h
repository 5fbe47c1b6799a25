// CMsgTransmitter: the relay's processor.  It takes the packets that the workers hand it, lets one packet at
// a time be dispatched to its command's handler while the others wait in a queue (urgent ones first, the
// latest urgent one at the head), keeps the four service addresses, and sends the answers.
//
// Workers call Receive concurrently.  The dispatch lock is only ever tried: a worker that finds it held queues
// its packet and leaves it to the holder, which keeps draining the queue before it lets go; a worker that
// queues just as the holder lets go drains the queue itself.  So at most one handler, and with it one service
// call, runs in the whole relay, and every answer is sent before the next packet is dispatched.
//
// The front door numbers the packets as they arrive, and a numbered packet is admitted (dispatched or
// queued) only after every packet numbered before it: the workers race, the packets do not, so packets are
// served in the order they arrived, urgent ones first.  A plug-in that registers an address and then uses
// the service gets the two in that order.
//
// A request whose header gives its answer wait is dispatched only while the dispatch, its answer included,
// can still end within that wait, counted from its arrival on the platform clock; otherwise it is dropped
// unserved and unanswered, so that a requester that has given up never has it served behind its back.  The
// wait is looked at again just before each service call that changes something (the call and the answer must
// still fit), so that a relay that stalls after the first look drops the request rather than send it late.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "RelaySettings.h"
#include "ticklon/TransmitPacket.h"
#include "win/types.h"

// One answer as a handler decides it: the text (GBK) and the failed flag.
struct TransmitAnswer {
  std::string text;
  bool failed = true;
  // Failed, and the service may have carried the request out: the call went out and no answer came back.
  bool fateUnknown = false;
};

class CMsgTransmitter {
 public:
  // closeRelay is what command 1 does: it asks the relay to close (the frame closes itself).
  CMsgTransmitter(RelaySettings settings, std::function<void()> closeRelay);
  ~CMsgTransmitter();
  CMsgTransmitter(const CMsgTransmitter&) = delete;
  CMsgTransmitter& operator=(const CMsgTransmitter&) = delete;

  // Takes the packet of `length` received bytes, sent by `requester` (null: no answer wanted).  1 when it was
  // dispatched or queued, 0 when it was dropped: not longer than its header, or the relay is closing.
  int Receive(std::unique_ptr<BYTE[]> packet, int length, HWND requester);
  // The next arrival number, taken by the front door as each packet arrives (before its sender is released).
  // The packet's answer wait counts from then, on the platform clock, however late its worker comes to it.
  std::uint64_t TakeArrivalNumber();
  // Receive for a numbered packet: waits until every packet numbered before it has been admitted.
  int ReceiveInOrder(std::uint64_t arrival, std::unique_ptr<BYTE[]> packet, int length, HWND requester);
  // For a number whose packet will never be received (its worker could not start); does not wait.
  void SkipArrival(std::uint64_t arrival);
  // Dispatches queued packets while the dispatch lock can be had.
  void DrainQueue();
  // Command 0: types 1 to 4 replace the address of their service; other types are ignored.
  void SetServiceUrl(std::string_view address, int serviceType);
  // Sends one answer to the requester's window (nothing for a null requester) and waits until it is taken.
  void Reply(HWND requester, int command, std::string_view text, bool failed) const;
  void Reply(HWND requester, int command, std::string_view text, AnswerOutcome outcome) const;
  // Stops serving: queued packets are released unanswered, packets received from now on are dropped, and
  // a handler that is running finishes.  Safe from any thread, more than once.
  void Close();
  std::size_t QueuedCount() const;

 private:
  struct TransmitQueueEntry {
    std::unique_ptr<BYTE[]> packet;  // the whole packet as received
    int nPayloadLength = 0;
    int nCommand = 0;
    HWND hRequester = nullptr;
    // The platform-clock time by which its requester stops waiting for the answer; none: no limit.
    std::optional<std::uint64_t> answerDueMs;
  };

  // Dispatches or queues the packet; `admitted` runs once that is decided (or the packet is dropped), before
  // any dispatch.
  // arrivedMs: when the packet arrived, on the platform clock.
  int Admit(std::unique_ptr<BYTE[]> packet, int length, HWND requester, std::uint64_t arrivedMs,
            const std::function<void()>& admitted);
  void WaitForTurn(std::uint64_t arrival);
  // Call with m_arrivalLock held: moves the turn past skipped numbers and wakes the worker whose turn it is.
  void AdvanceTurn();
  void PassTurn();
  void Enqueue(TransmitQueueEntry entry, bool urgent);
  std::optional<TransmitQueueEntry> TakeHead();
  void DispatchEntry(const TransmitQueueEntry& entry);
  // The longest a dispatch of the command may take, its answer included: its service calls (or its download)
  // and the answer's time-out.
  std::uint64_t LongestDispatchMs(int command) const;
  // Whether what is left of the dispatch of the request (command), spanMs from now with its answer, still
  // ends within its requester's wait (always, for a request without one); logs the drop when not.  The one
  // check, made when the request's turn comes and again by MayStillChange.
  bool EndsWithinTheWait(int command, std::uint64_t spanMs) const;
  // Called by a handler just before a service call that changes something (posts, stores, uploads, deletes):
  // whether that call and the answer still end within the wait; when not, the handler drops the request
  // unserved and unanswered.
  bool MayStillChange(int command) const;
  // One service call and its answer's time-out.
  std::uint64_t CallAndAnswerMs() const;
  void Dispatch(HWND requester, int command, std::span<const BYTE> payload);
  void Reply(HWND requester, int command, const TransmitAnswer& answer) const;
  const std::string& ServiceUrl(ServiceType type) const;
  template <typename Proxy>
  Proxy ServiceClient(ServiceType type) const;

  void OnSetServiceUrl(std::span<const BYTE> payload);
  void OnClose();
  void DownloadAttachment(HWND requester, std::span<const BYTE> payload);
  void OnModifyUser(HWND requester, std::span<const BYTE> payload);
  // Mail.
  void OnGetMailboxInfo(HWND requester, const std::string& userId);
  void OnChenkUserPwd(HWND requester, std::span<const BYTE> payload);
  void OnGetMailInfoList(HWND requester, std::span<const BYTE> payload);
  void OnDeleteEmailInfo(std::span<const BYTE> payload);
  void OnInsertAllEmailInfo(HWND requester, std::span<const BYTE> payload);
  void OnCreateFile(HWND requester, std::span<const BYTE> payload);
  void OnAppendFile(HWND requester, std::span<const BYTE> payload);
  void OnGetHistoryMailByTime(HWND requester, std::span<const BYTE> payload);
  void OnGetHistoryMailInfo(HWND requester, std::span<const BYTE> payload);
  // Forum.
  void OnSendMsgToSvr(HWND requester, const std::string& postXml);
  void OnInsertMsgDt(HWND requester, std::span<const BYTE> payload);
  // Offline information.
  void OnInsertOutLineByXml(HWND requester, const std::string& recordXml);
  void OnGetOutLineInfo(HWND requester, std::span<const BYTE> payload);
  void OnInsertOutLineDt(HWND requester, std::span<const BYTE> payload);
  void OnCheckUserMonitorType(HWND requester, const std::string& userId);
  void OnGetAllMonitorUser(HWND requester);

  const RelaySettings m_settings;
  const std::function<void()> m_closeRelay;

  std::recursive_mutex m_dispatchLock;
  mutable std::mutex m_queueLock;
  std::deque<TransmitQueueEntry> m_queue;
  std::atomic<bool> m_bClosed = false;

  std::mutex m_arrivalLock;
  std::uint64_t m_nextArrival = 0;  // the number the next packet gets
  std::uint64_t m_turn = 0;         // the number that may be admitted now
  std::set<std::uint64_t> m_skippedArrivals;
  std::map<std::uint64_t, std::uint64_t> m_arrivalTimes;  // numbers taken and not yet received: when (ms)
  // Each waiting worker by its number, so that passing the turn wakes only the one whose turn it is.
  std::map<std::uint64_t, std::condition_variable*> m_waitingArrivals;

  // Read and written only under the dispatch lock (command 0 is dispatched like every other command).
  // When the requester of the request being dispatched stops waiting; none: no limit.
  std::optional<std::uint64_t> m_dispatchAnswerDueMs;
  std::string m_strOutlineInfoUrl;
  std::string m_strEmailUrl;
  std::string m_strBbsUrl;
  std::string m_strTzglUrl;
};
