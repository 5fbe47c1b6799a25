/*
 * Carries a packet from arrival to answer. Admit checks its lengths and either dispatches it on
 * the calling thread or queues it; DispatchEntry then checks the requester's wait, and Dispatch
 * picks the handler by command. Three locks divide the state: one for arrival numbers and turns,
 * one for the queue, and the dispatch lock for a running handler with the service addresses and
 * the current due time. A handler runs without the first two, so packets can still be numbered and
 * queued during a slow service call.
 */
#include "MsgTransmitter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "CommandSupport.h"
#include "PayloadRecord.h"
#include "RelayLog.h"
#include "win/clock.h"
#include "win/window.h"

namespace {

// Payload length = total length - 20, bounded by the bytes actually received.
int PayloadLength(const TransmitPacketHeader& header, int receivedLength) {
  // Widened to 64 bits first, so that the subtraction cannot wrap. With 45 bytes received, a
  // declared total of 100 gives 80, cut to 25, and a declared total of 10 gives -10, raised to 0.
  const std::int64_t declared = std::int64_t{header.nTotalLength} - kTransmitHeaderSize;
  return static_cast<int>(std::clamp<std::int64_t>(declared, 0, receivedLength - kTransmitHeaderSize));
}

// "command 0 (type 4), 45 bytes, urgent": the command of a packet received and, for command 0, the service
// type it registers; nothing of the content.
std::string ReceivedPacketLine(const TransmitPacketHeader& header, std::span<const BYTE> packet) {
  std::string line = "packet: command " + std::to_string(header.nCommand);
  // Reads the first payload byte, so the packet must be longer than the header; Admit drops
  // shorter ones before it calls this.
  if (header.nCommand == kCmdSetServiceUrl) line += " (type " + std::to_string(packet[kTransmitHeaderSize]) + ")";
  line += ", " + std::to_string(packet.size()) + " bytes";
  if (header.bUrgent != 0) line += ", urgent";
  return line;
}

std::uint64_t NowMs() { return win::CurrentClock().MonotonicMs(); }

// When the requester stops waiting for the answer, on the platform clock; none when it gave no wait.
std::optional<std::uint64_t> AnswerDueMs(const TransmitPacketHeader& header, std::uint64_t arrivedMs) {
  if (header.nAnswerWaitSeconds == 0) return std::nullopt;
  // Multiplied in 64 bits, so that a long wait cannot wrap: 30 seconds from an arrival at 5000 ms
  // is due at 35000.
  return arrivedMs + std::uint64_t{header.nAnswerWaitSeconds} * 1000;
}

}  // namespace

CMsgTransmitter::CMsgTransmitter(RelaySettings settings, std::function<void()> closeRelay)
    : m_settings(std::move(settings)), m_closeRelay(std::move(closeRelay)) {}

// Close waits for no running handler, so the owner must end its workers before the processor goes.
CMsgTransmitter::~CMsgTransmitter() { Close(); }

// An unnumbered packet has no turn to pass, hence the empty callback, and its wait counts from
// this call.
int CMsgTransmitter::Receive(std::unique_ptr<BYTE[]> packet, int length, HWND requester) {
  return Admit(std::move(packet), length, requester, NowMs(), [] {});
}

// Every number taken must come back through ReceiveInOrder or SkipArrival; otherwise the turn
// stops at it and all later packets wait for ever.
std::uint64_t CMsgTransmitter::TakeArrivalNumber() {
  std::lock_guard lock(m_arrivalLock);
  m_arrivalTimes.emplace(m_nextArrival, NowMs());
  return m_nextArrival++;
}

int CMsgTransmitter::ReceiveInOrder(std::uint64_t arrival, std::unique_ptr<BYTE[]> packet, int length, HWND requester) {
  WaitForTurn(arrival);
  // Used only when no arrival time is stored for the number.
  std::uint64_t arrivedMs = NowMs();
  {
    std::lock_guard lock(m_arrivalLock);
    if (auto taken = m_arrivalTimes.extract(arrival)) arrivedMs = taken.mapped();
  }
  return Admit(std::move(packet), length, requester, arrivedMs, [this] { PassTurn(); });
}

// A number ahead of the turn stays in the set until the turn reaches it. With the turn at 5,
// skipping 6 changes nothing yet; when 5 passes, the turn goes to 6 and on to 7.
void CMsgTransmitter::SkipArrival(std::uint64_t arrival) {
  std::lock_guard lock(m_arrivalLock);
  m_arrivalTimes.erase(arrival);
  m_skippedArrivals.insert(arrival);
  AdvanceTurn();
}

void CMsgTransmitter::WaitForTurn(std::uint64_t arrival) {
  std::unique_lock lock(m_arrivalLock);
  if (m_turn == arrival) return;
  // Lives on this worker's stack while the map points to it, so the entry must be erased, under
  // the lock, before the function returns.
  std::condition_variable myTurn;
  m_waitingArrivals.emplace(arrival, &myTurn);
  myTurn.wait(lock, [&] { return m_turn == arrival; });
  m_waitingArrivals.erase(arrival);
}

// Must run once for each admitted number: a second call would give away the turn of a packet not
// yet admitted.
void CMsgTransmitter::PassTurn() {
  std::lock_guard lock(m_arrivalLock);
  ++m_turn;
  AdvanceTurn();
}

void CMsgTransmitter::AdvanceTurn() {
  while (m_skippedArrivals.erase(m_turn) > 0) ++m_turn;
  // When no worker waits for this number yet, nothing is lost: WaitForTurn compares the turn
  // before it sleeps.
  if (const auto waiting = m_waitingArrivals.find(m_turn); waiting != m_waitingArrivals.end()) {
    waiting->second->notify_one();
  }
}

// Each path calls `admitted` exactly once, dropped packets included, since a dropped packet that
// kept its turn would block all later ones.
int CMsgTransmitter::Admit(std::unique_ptr<BYTE[]> packet, int length, HWND requester, std::uint64_t arrivedMs,
                           const std::function<void()>& admitted) {
  if (!packet || length <= kTransmitHeaderSize || m_bClosed) {
    admitted();
    return 0;
  }
  const std::span<const BYTE> received(packet.get(), static_cast<std::size_t>(length));
  const auto header = ReadTransmitHeader(received);
  if (length <= header.nHeaderSize) {
    admitted();
    return 0;
  }
  // The commands that set the relay up and close it are always logged; the requests only in detail.
  const std::string line = ReceivedPacketLine(header, received);
  if (header.nCommand == kCmdSetServiceUrl || header.nCommand == kCmdClose)
    relaylog::Info(line);
  else
    relaylog::Detail(line);
  // The entry takes over the buffer; the header is a copy and stays readable after the move.
  TransmitQueueEntry entry{std::move(packet), PayloadLength(header, length), header.nCommand, requester,
                           AnswerDueMs(header, arrivedMs)};
  std::unique_lock dispatch(m_dispatchLock, std::try_to_lock);
  // With the lock free but packets still waiting (their drainer has just let go), this one queues behind
  // them rather than overtake them.
  if (dispatch.owns_lock() && QueuedCount() == 0) {
    // The turn passes before the handler runs, so later packets need not wait for it. Order still
    // holds, because the dispatch lock is already taken and the next packet can only queue.
    admitted();
    DispatchEntry(entry);
  } else {
    // Queued before the turn passes; the other way round, the next packet could get into the queue
    // first.
    Enqueue(std::move(entry), header.bUrgent != 0);
    admitted();
  }
  // The mutex is recursive: kept here, it would stay held after DrainQueue's last look at the
  // queue, and a packet queued just then would be left with nobody to serve it.
  if (dispatch.owns_lock()) dispatch.unlock();
  // Also for a queued packet: the holder may have let go after its last look at the queue.
  DrainQueue();
  return 1;
}

// The inner loop empties the queue under the lock; the outer one looks again after letting go. If
// another worker queues after the last TakeHead and fails to get the lock, this second look finds
// its packet.
void CMsgTransmitter::DrainQueue() {
  while (QueuedCount() > 0) {
    std::unique_lock dispatch(m_dispatchLock, std::try_to_lock);
    // The holder looks at the queue again once it lets go.
    if (!dispatch.owns_lock()) return;
    while (auto entry = TakeHead()) DispatchEntry(*entry);
  }
}

void CMsgTransmitter::Enqueue(TransmitQueueEntry entry, bool urgent) {
  std::lock_guard lock(m_queueLock);
  // Checked under the queue lock: Close sets the flag before it empties the queue under the same
  // lock, so an entry is either released there or refused here.
  if (m_bClosed) return;
  if (urgent) {
    m_queue.push_front(std::move(entry));
  } else {
    m_queue.push_back(std::move(entry));
  }
}

// Moves the entry out and frees the queue lock before the dispatch, so that workers can queue
// while the handler runs.
std::optional<CMsgTransmitter::TransmitQueueEntry> CMsgTransmitter::TakeHead() {
  std::lock_guard lock(m_queueLock);
  if (m_queue.empty()) return std::nullopt;
  auto entry = std::move(m_queue.front());
  m_queue.pop_front();
  return entry;
}

std::size_t CMsgTransmitter::QueuedCount() const {
  std::lock_guard lock(m_queueLock);
  return m_queue.size();
}

void CMsgTransmitter::Close() {
  m_bClosed = true;
  // Declared outside the locked block, so that the packets are freed after the queue lock is let
  // go.
  std::deque<TransmitQueueEntry> released;
  {
    std::lock_guard lock(m_queueLock);
    released.swap(m_queue);
  }
  if (!released.empty())
    relaylog::Info("closing: " + std::to_string(released.size()) + " queued packets released unanswered");
}

void CMsgTransmitter::DispatchEntry(const TransmitQueueEntry& entry) {
  // Catches an entry that was taken from the queue just before Close.
  if (m_bClosed) return;
  // Set before the check below, which reads it, and kept for the handler's later MayStillChange.
  m_dispatchAnswerDueMs = entry.answerDueMs;
  if (!EndsWithinTheWait(entry.nCommand, LongestDispatchMs(entry.nCommand))) return;
  Dispatch(
      entry.hRequester, entry.nCommand,
      std::span<const BYTE>(entry.packet.get() + kTransmitHeaderSize, static_cast<std::size_t>(entry.nPayloadLength)));
}

std::uint64_t CMsgTransmitter::LongestDispatchMs(int command) const {
  const std::uint64_t answer = m_settings.answerTimeoutMs;
  const std::uint64_t call = m_settings.soap.timeoutMs;
  switch (command) {
    case kCmdSetServiceUrl:
    // Neither command calls a service or answers, so they are dropped only once the wait itself
    // has run out.
    case kCmdClose:
      return 0;
    // Half the maximum, because the caller adds the current time and the full maximum would wrap
    // to a small number and pass. Without a deadline, a download is therefore dropped whenever its
    // requester gave a wait.
    case kCmdDownloadAttachment:
      // A download without a deadline has no end to count on.
      return m_settings.downloadDeadlineMs == 0 ? std::numeric_limits<std::uint64_t>::max() / 2
                                                : m_settings.downloadDeadlineMs + answer;
    case kCmdCheckUserMonitorType:
      return 2 * call + answer;  // it asks the service twice
    default:
      return CallAndAnswerMs();
  }
}

// Ending exactly at the due time still counts: with 35000 due and a span of 30000, a start at 5000
// passes and one at 5001 is dropped.
bool CMsgTransmitter::EndsWithinTheWait(int command, std::uint64_t spanMs) const {
  if (!m_dispatchAnswerDueMs || NowMs() + spanMs <= *m_dispatchAnswerDueMs) return true;
  relaylog::Info("request dropped unserved: command " + std::to_string(command) +
                 ", its answer could not come within its requester's wait");
  return false;
}

bool CMsgTransmitter::MayStillChange(int command) const {
  return EndsWithinTheWait(command, CallAndAnswerMs());
}

std::uint64_t CMsgTransmitter::CallAndAnswerMs() const {
  return std::uint64_t{m_settings.soap.timeoutMs} + m_settings.answerTimeoutMs;
}

void CMsgTransmitter::Dispatch(HWND requester, int command, std::span<const BYTE> payload) {
  switch (command) {
    case kCmdSetServiceUrl:
      return OnSetServiceUrl(payload);
    case kCmdClose:
      return OnClose();
    case kCmdDownloadAttachment:
      return DownloadAttachment(requester, payload);
    case kCmdModifyUser:
      return OnModifyUser(requester, payload);
    case kCmdGetMailboxInfo:
      return OnGetMailboxInfo(requester, PayloadText(payload));
    case kCmdChenkUserPwd:
      return OnChenkUserPwd(requester, payload);
    case kCmdGetMailInfoList:
      return OnGetMailInfoList(requester, payload);
    case kCmdDeleteEmailInfo:
      return OnDeleteEmailInfo(payload);
    case kCmdInsertAllEmailInfo:
      return OnInsertAllEmailInfo(requester, payload);
    case kCmdCreateFile:
      return OnCreateFile(requester, payload);
    case kCmdAppendFile:
      return OnAppendFile(requester, payload);
    case kCmdGetHistoryMailByTime:
      return OnGetHistoryMailByTime(requester, payload);
    case kCmdGetHistoryMailInfo:
      return OnGetHistoryMailInfo(requester, payload);
    case kCmdSendMsgToSvr:
      return OnSendMsgToSvr(requester, PayloadText(payload));
    case kCmdInsertMsgDt:
      return OnInsertMsgDt(requester, payload);
    case kCmdInsertOutLineByXml:
      return OnInsertOutLineByXml(requester, PayloadText(payload));
    case kCmdGetOutLineInfo:
      return OnGetOutLineInfo(requester, payload);
    case kCmdInsertOutLineDt:
      return OnInsertOutLineDt(requester, payload);
    case kCmdCheckUserMonitorType:
      return OnCheckUserMonitorType(requester, PayloadText(payload));
    case kCmdGetAllMonitorUser:
      return OnGetAllMonitorUser(requester);
    default:
      return;  // 518 and unknown commands: nothing is done and nothing answered
  }
}

void CMsgTransmitter::OnSetServiceUrl(std::span<const BYTE> payload) {
  constexpr std::size_t kAddressOffset = 4;
  if (payload.empty()) return;
  // Byte 0 is the type and the address starts at byte 4; a payload of 1 to 4 bytes stores an empty
  // address.
  const std::string address = payload.size() > kAddressOffset ? PayloadText(payload.subspan(kAddressOffset)) : "";
  SetServiceUrl(address, payload[0]);
}

void CMsgTransmitter::SetServiceUrl(std::string_view address, int serviceType) {
  std::string* stored = nullptr;
  switch (static_cast<ServiceType>(serviceType)) {
    case ServiceType::Mail:
      stored = &m_strEmailUrl;
      break;
    case ServiceType::Forum:
      stored = &m_strBbsUrl;
      break;
    case ServiceType::InvestmentManagement:
      stored = &m_strTzglUrl;
      break;
    case ServiceType::OfflineInformation:
      stored = &m_strOutlineInfoUrl;
      break;
    default:
      return;
  }
  *stored = address;
  // The host only: the rest of an address may carry what the log must not.
  const auto endpoint = ParseSoapEndpoint(address);
  relaylog::Info("service " + std::to_string(serviceType) +
                 (endpoint ? " at " + win::GbkToUtf8(HostHeaderValue(*endpoint)) : " has no usable address"));
}

// The reference is to a member that the next command 0 may overwrite, so use it only under the
// dispatch lock.
const std::string& CMsgTransmitter::ServiceUrl(ServiceType type) const {
  switch (type) {
    case ServiceType::Mail:
      return m_strEmailUrl;
    case ServiceType::Forum:
      return m_strBbsUrl;
    case ServiceType::InvestmentManagement:
      return m_strTzglUrl;
    case ServiceType::OfflineInformation:
      break;
  }
  return m_strOutlineInfoUrl;
}

// The callback runs on the dispatching thread with the dispatch lock held, so it must only ask for
// the close; waiting there for the workers would include waiting for this one.
void CMsgTransmitter::OnClose() {
  relaylog::Info("closing on request");
  m_closeRelay();
}

// The unknown fate is tested first, because such an answer is marked failed as well.
void CMsgTransmitter::Reply(HWND requester, int command, const TransmitAnswer& answer) const {
  const AnswerOutcome outcome = answer.fateUnknown ? AnswerOutcome::FateUnknown
                                : answer.failed    ? AnswerOutcome::Failed
                                                   : AnswerOutcome::Done;
  Reply(requester, command, answer.text, outcome);
}

void CMsgTransmitter::Reply(HWND requester, int command, std::string_view text, bool failed) const {
  Reply(requester, command, text, failed ? AnswerOutcome::Failed : AnswerOutcome::Done);
}

// The packet is freed on return, which is why the message is sent and not posted: SendMessageA
// comes back only after the window has handled it.
void CMsgTransmitter::Reply(HWND requester, int command, std::string_view text, AnswerOutcome outcome) const {
  if (requester == nullptr) return;
  int totalLength = 0;
  const auto packet = MakeAnswerPacket(command, text, outcome, &totalLength);
  COPYDATASTRUCT data{0, static_cast<DWORD>(totalLength), packet.get()};
  SendMessageA(requester, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  relaylog::Detail("answer: command " + std::to_string(command) + ", " + std::to_string(totalLength) + " bytes" +
                   (outcome == AnswerOutcome::Failed        ? ", failed"
                    : outcome == AnswerOutcome::FateUnknown ? ", failed, fate unknown"
                                                            : ""));
}
