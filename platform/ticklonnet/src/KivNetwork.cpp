#include "ticklonnet/KivNetwork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "FileTransfer.h"
#include "NetLink.h"
#include "netframe/NetFrameProcessor.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "win/window.h"

namespace {

std::atomic<CKivNetwork*> g_currentNetwork{nullptr};

bool IsHeadCmd(const std::vector<BYTE>& packet) {
  kivnet::HeadCmdHeader header;
  return kivnet::DecodeHeadCmd(packet.data(), packet.size(), header) == kivnet::HeadCmdError::None;
}

// A copy the receiver of a posted message frees with delete[].
char* NewTextCopy(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

bool IsPackageKind(int kind) {
  return kind == kFileEventMessagePackage || kind == kFileEventChatRoomPackage || kind == kFileEventRoomPackage ||
         kind == kFileEventDepartmentFile;
}

// Of a file larger than done.
float Percent(int done, int size) { return static_cast<float>(100.0 * done / size); }

}  // namespace

// A file on its way from one session to another.  localPath, stopped and finished are guarded by the state's
// lock; the rest is fixed, but for the source file, which only the receiver's delivery thread reads.
struct CKivNetwork::Transfer {
  Transfer(std::string sender, std::string receiver, std::string path, kivnet::SourceFile file, HWND window)
      : from(std::move(sender)),
        to(std::move(receiver)),
        senderPath(std::move(path)),
        senderWindow(window),
        source(std::move(file)) {}

  // An event about this transfer for one side (peer: the other side), with the file's size.
  std::unique_ptr<FILE_EVENT> NewEvent(const std::string& peer, float progress) const {
    std::unique_ptr<FILE_EVENT> event = kivnet::NewFileEvent(peer, senderPath);
    event->nLength = source.Size();
    event->fProgress = progress;
    return event;
  }

  const std::string from;
  const std::string to;
  const std::string senderPath;
  const HWND senderWindow;
  kivnet::SourceFile source;
  std::string localPath;       // where the receiver takes it, once named
  bool stopped = false;        // one of the sides cancelled it
  bool receiverGone = false;   // the receiver disconnected before it had the whole file
  bool senderGone = false;     // the sender disconnected before the receiver had the whole file
  bool finished = false;       // received, refused or failed: nothing left to stop
};

// What travels to one session: a head command (packet), a file (transfer) or an event for its window.
struct CKivNetwork::Delivery {
  std::string from;
  std::vector<BYTE> packet{};
  std::shared_ptr<Transfer> transfer{};
  std::unique_ptr<FILE_EVENT> event{};
  int eventKind = 0;
};

struct CKivNetwork::State {
  mutable std::mutex lock;
  std::map<std::string, std::shared_ptr<Endpoint>> endpoints;  // by net address
  std::map<std::string, int> undelivered;                       // by sender's net address
  std::vector<std::thread> retired;  // threads of sessions that disconnected from their own slot
  std::vector<std::weak_ptr<Transfer>> transfers;  // owned by their deliveries; expired ones are swept
  bool transfersHeld = false;
  // Notified under the lock when a hold is released, a transfer stopped or an endpoint is stopping.
  std::condition_variable transferTurn;

  void CountTaken(const std::string& from) {
    std::lock_guard guard(lock);
    if (--undelivered[from] <= 0) undelivered.erase(from);
  }
};

// One connected session with its queue and its delivery thread.
struct CKivNetwork::Endpoint {
  Endpoint(CKivNet_Send* target, std::string at, Sender named, HWND hWnd)
      : session(target), address(std::move(at)), window(hWnd), sender(std::move(named)) {}

  // Runs on the delivery thread until Stop.
  void Run(const std::shared_ptr<State>& state) {
    for (;;) {
      Delivery delivery;
      {
        std::unique_lock guard(lock);
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        delivery = std::move(queue.front());
        queue.pop_front();
      }
      Deliver(delivery, *state);
      state->CountTaken(delivery.from);
    }
  }

  void Deliver(Delivery& delivery, State& state) {
    if (delivery.transfer) {
      Receive(*delivery.transfer, state);
    } else if (delivery.event) {
      kivnet::PostFileEvent(window, delivery.eventKind, std::move(delivery.event));
    } else {
      session->OnHeadCmd(0, delivery.from.c_str(), delivery.packet.data(), static_cast<UINT>(delivery.packet.size()));
    }
  }

  // The receiving side of a transfer: where it lands, the session's consent, the bytes.
  void Receive(Transfer& transfer, State& state) {
    const std::optional<CKivNet_Send::ReceiveTarget> target =
        session->TakeReceiveTarget(transfer.from, transfer.senderPath);
    if (target) {
      bool consent = false;
      {
        std::lock_guard guard(state.lock);
        transfer.localPath = target->strPath;
        consent = MayGoOn(transfer);
      }
      consent = consent && session->OnReceiveFile(transfer.from.c_str(), transfer.senderPath.c_str(),
                                                  target->strPath.c_str()) != 0;
      const bool received = consent && MoveBytes(transfer, state);
      if (!received && target->bClaimed) kivnet::ReleaseReceivePath(target->strPath);
    }
    std::lock_guard guard(state.lock);
    transfer.finished = true;
  }

  // The file chunk by chunk into one buffer, with the progress events, then the whole file to the receiver.
  // False when the transfer was stopped or the file could not be read to its end (the receiver then hears that
  // the sender stopped).
  bool MoveBytes(Transfer& transfer, State& state) {
    const int size = transfer.source.Size();
    auto bytes = std::make_unique_for_overwrite<BYTE[]>(static_cast<std::size_t>(size));
    for (int done = 0;;) {
      const int chunk = std::min(size - done, static_cast<int>(kivnet::kTransferChunkSize));
      const bool read = transfer.source.ReadNext(bytes.get() + done, static_cast<std::size_t>(chunk));
      done += chunk;
      // Events are posted under the lock, so none follows a stop.
      std::unique_lock guard(state.lock);
      if (!MayGoOn(transfer)) return false;
      if (!read) {
        kivnet::PostFileEvent(window, kFileEventSenderAborted, kivnet::NewFileEvent(transfer.from, transfer.senderPath));
        return false;
      }
      if (done == size) {
        PostArrival(transfer, std::move(bytes));
        transfer.finished = true;  // a disconnect from now on finds nothing left to end
        return true;
      }
      PostProgress(transfer, Percent(done, size));
      state.transferTurn.wait(guard, [&] { return !state.transfersHeld || !MayGoOn(transfer); });
      if (!MayGoOn(transfer)) return false;
    }
  }

  void PostProgress(const Transfer& transfer, float progress) const {
    kivnet::PostFileEvent(window, kFileEventReceiveProgress, transfer.NewEvent(transfer.from, progress));
    kivnet::PostFileEvent(transfer.senderWindow, kFileEventSendProgress, transfer.NewEvent(transfer.to, progress));
  }

  // The last chunk's progress and the whole file to the receiver, then the end to the sender.
  void PostArrival(const Transfer& transfer, std::unique_ptr<BYTE[]> bytes) const {
    kivnet::PostFileEvent(window, kFileEventReceiveProgress, transfer.NewEvent(transfer.from, 100.0f));
    std::unique_ptr<FILE_EVENT> whole = transfer.NewEvent(transfer.from, 100.0f);
    whole->pData = bytes.release();
    whole->nNumber1 = transfer.source.Date();
    whole->nNumber2 = transfer.source.Time();
    kivnet::PostFileEvent(window, kFileEventReceiveComplete, std::move(whole));
    kivnet::PostFileEvent(transfer.senderWindow, kFileEventSendProgress, transfer.NewEvent(transfer.to, 100.0f));
  }

  // Under the state's lock.
  bool MayGoOn(const Transfer& transfer) const {
    return !transfer.stopped && !transfer.receiverGone && !transfer.senderGone && !stopping.load();
  }

  // False when the endpoint has stopped meanwhile.
  bool Push(Delivery delivery) {
    {
      std::lock_guard guard(lock);
      if (stopping) return false;
      queue.push_back(std::move(delivery));
    }
    wake.notify_one();
    return true;
  }

  // Ends the thread.  With tellPeers (the session disconnects while the network goes on) the other side of
  // every unfinished transfer hears that this session went (ReceiverGone to a sender, SenderAborted to a
  // receiver that had been asked), what other sessions sent that is still queued goes back to them
  // (Refused), and each session told so hears PeerGone; otherwise what is queued is dropped.  Called from the
  // thread's own slot, the thread cannot be joined here: it ends when that slot returns, touching nothing but
  // this endpoint and the shared state, and the network joins it when it goes.
  void Stop(State& state, bool tellPeers) {
    std::set<HWND> told;
    // Transfers first, under the state's lock, so no event of theirs follows their end.
    if (tellPeers) EndTransfers(state, told);
    std::deque<Delivery> dropped;
    {
      std::lock_guard guard(lock);
      stopping = true;
      dropped.swap(queue);
    }
    wake.notify_one();
    {
      std::lock_guard guard(state.lock);  // a transfer waiting for its turn sees the stop
    }
    state.transferTurn.notify_all();
    for (Delivery& delivery : dropped) {
      if (tellPeers) Refuse(delivery, state, told);
      state.CountTaken(delivery.from);
    }
    for (HWND window : told) {
      char* gone = NewTextCopy(address.c_str());
      if (!::PostMessageA(window, CKivNetwork::kMsgFileEvent, reinterpret_cast<WPARAM>(gone), kFileEventPeerGone)) {
        delete[] gone;
      }
    }
    if (worker.get_id() == std::this_thread::get_id()) {
      std::lock_guard guard(state.lock);
      state.retired.push_back(std::move(worker));
    } else {
      worker.join();
    }
  }

  // The unfinished transfers to and from this session end; their other sides hear it.
  void EndTransfers(State& state, std::set<HWND>& told) {
    std::lock_guard guard(state.lock);
    for (const std::weak_ptr<Transfer>& known : state.transfers) {
      const std::shared_ptr<Transfer> transfer = known.lock();
      // A transfer whose other side went first has been ended for good.
      if (!transfer || transfer->finished || transfer->stopped || transfer->receiverGone || transfer->senderGone) {
        continue;
      }
      if (transfer->to == address) {
        transfer->receiverGone = true;
        TellReceiverGone(*transfer, told);
      } else if (transfer->from == address) {
        transfer->senderGone = true;
        const HWND receiverWindow = WindowAt(state, transfer->to);
        // A receiver that was never asked knows nothing of the file.
        if (!transfer->localPath.empty() && receiverWindow != nullptr) {
          kivnet::PostFileEvent(receiverWindow, kFileEventSenderAborted,
                                kivnet::NewFileEvent(transfer->from, transfer->senderPath));
          told.insert(receiverWindow);
        }
      }
    }
    state.transferTurn.notify_all();
  }

  void TellReceiverGone(const Transfer& transfer, std::set<HWND>& told) const {
    if (transfer.senderWindow == nullptr) return;
    kivnet::PostFileEvent(transfer.senderWindow, kFileEventReceiverGone, transfer.NewEvent(address, 0));
    told.insert(transfer.senderWindow);
  }

  // A delivery this session will never take goes back to its sender, when that is a connected session.
  void Refuse(Delivery& delivery, State& state, std::set<HWND>& told) const {
    if (delivery.transfer) {
      std::lock_guard guard(state.lock);
      const Transfer& transfer = *delivery.transfer;
      if (transfer.receiverGone || transfer.senderGone || transfer.stopped) return;
      delivery.transfer->receiverGone = true;
      TellReceiverGone(*delivery.transfer, told);
      return;
    }
    HWND senderWindow = nullptr;
    {
      std::lock_guard guard(state.lock);
      senderWindow = WindowAt(state, delivery.from);
    }
    if (senderWindow == nullptr) return;
    std::unique_ptr<FILE_EVENT> refused;
    if (delivery.event) {
      refused = std::move(delivery.event);
      refused->strPeerAddress = address.c_str();
      refused->nNumber1 = delivery.eventKind;
    } else {
      refused = kivnet::NewFileEvent(address, "");
      refused->pData = new BYTE[delivery.packet.size()];
      std::memcpy(refused->pData, delivery.packet.data(), delivery.packet.size());
      refused->nLength = static_cast<int>(delivery.packet.size());
    }
    kivnet::PostFileEvent(senderWindow, kFileEventRefused, std::move(refused));
    told.insert(senderWindow);
  }

  // The window of the session connected at `at`; null when none.  Under the state's lock.
  static HWND WindowAt(const State& state, const std::string& at) {
    const auto place = state.endpoints.find(at);
    return place != state.endpoints.end() ? place->second->window : nullptr;
  }

  CKivNet_Send* const session;
  const std::string address;
  const HWND window;  // where the server's notices go; may be null
  Sender sender;      // guarded by the state's lock
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Delivery> queue;
  std::atomic<bool> stopping{false};  // changed under lock
  std::thread worker;
};

CKivNetwork::CKivNetwork() : m_state(std::make_shared<State>()) {
  CKivNetwork* expected = nullptr;
  if (!g_currentNetwork.compare_exchange_strong(expected, this)) {
    throw std::logic_error("a messaging network already exists");
  }
}

CKivNetwork::~CKivNetwork() {
  std::map<std::string, std::shared_ptr<Endpoint>> endpoints;
  {
    std::lock_guard guard(m_state->lock);
    endpoints.swap(m_state->endpoints);
  }
  for (auto& [address, endpoint] : endpoints) {
    endpoint->session->ForgetNetwork(this);
    endpoint->Stop(*m_state, false);
    CZylNetFrameProcessor::ReportP2PLink(address.c_str(), false);
  }
  for (std::thread& worker : m_state->retired) worker.join();
  g_currentNetwork.store(nullptr);
}

CKivNetwork* CKivNetwork::GetCurrent() { return g_currentNetwork.load(); }

KivNetResult CKivNetwork::PushHeadCmd(LPCSTR toAddress, LPCSTR fromAddress, const BYTE* packet, std::size_t length) {
  if (toAddress == nullptr || fromAddress == nullptr || packet == nullptr) return KivNetResult::BadArgument;
  std::vector<BYTE> copy(packet, packet + length);
  if (!IsHeadCmd(copy)) return KivNetResult::Malformed;
  return Enqueue(toAddress, Delivery{.from = fromAddress, .packet = std::move(copy)});
}

KivNetResult CKivNetwork::RelayPeerHeadCmd(LPCSTR fromAddress, LPCSTR toAddress, const BYTE* packet,
                                           std::size_t length) {
  if (toAddress == nullptr || fromAddress == nullptr || packet == nullptr) return KivNetResult::BadArgument;
  return SendOverLink(fromAddress, toAddress, std::vector<BYTE>(packet, packet + length));
}

KivNetResult CKivNetwork::PostOfflineMessageNotice(LPCSTR toAddress, LPCSTR serviceUserID) {
  if (toAddress == nullptr || serviceUserID == nullptr || *serviceUserID == '\0') return KivNetResult::BadArgument;
  HWND window = nullptr;
  {
    std::lock_guard guard(m_state->lock);
    const auto place = m_state->endpoints.find(toAddress);
    if (place == m_state->endpoints.end()) return KivNetResult::UnknownAddress;
    window = place->second->window;
  }
  if (window == nullptr) return KivNetResult::NoWindow;
  char* userID = NewTextCopy(serviceUserID);
  if (!::PostMessageA(window, kMsgOfflineMessageNotice, reinterpret_cast<WPARAM>(userID), 0)) {
    delete[] userID;
    return KivNetResult::NoWindow;
  }
  return KivNetResult::Ok;
}

bool CKivNetwork::IsConnected(LPCSTR address) const {
  if (address == nullptr) return false;
  std::lock_guard guard(m_state->lock);
  return m_state->endpoints.contains(address);
}

// A session's link to this network.
class CKivNetwork::LocalLink : public kivnet::NetLink {
 public:
  LocalLink(CKivNetwork* network, CKivNet_Send* session, std::string address)
      : m_network(network), m_session(session), m_address(std::move(address)) {}

  KivNetResult SendHeadCmd(const Sender& sender, const std::string& to, std::vector<BYTE> packet) override {
    return m_network->SendHeadCmd(m_session, m_address, sender, to, std::move(packet));
  }
  KivNetResult SendPackage(const std::string& to, std::unique_ptr<FILE_EVENT> package) override {
    return m_network->SendFileEvent(m_address, to, kFileEventMessagePackage, std::move(package));
  }
  KivNetResult SendFile(const std::string& to, std::string path, kivnet::SourceFile file) override {
    return m_network->SendFile(m_address, to, std::move(path), std::move(file));
  }
  std::vector<StoppedTransfer> StopTransfers(bool bSender, std::string_view file) override {
    return m_network->StopTransfers(m_address, bSender, file);
  }
  bool IsConnected(const std::string& address) override { return m_network->IsConnected(address.c_str()); }
  bool HasUndelivered() override { return m_network->HasUndelivered(m_address); }
  void Disconnect() override { m_network->Disconnect(m_session); }
  bool IsOn(const CKivNetwork* network) const override { return network == m_network; }

 private:
  CKivNetwork* const m_network;
  CKivNet_Send* const m_session;
  const std::string m_address;
};

KivNetResult CKivNetwork::Connect(CKivNet_Send* session, const std::string& address, const Sender& sender,
                                  HWND hWnd, std::shared_ptr<kivnet::NetLink>& link) {
  {
    std::lock_guard guard(m_state->lock);
    auto [place, added] = m_state->endpoints.try_emplace(address);
    if (!added) return KivNetResult::AddressInUse;
    auto endpoint = std::make_shared<Endpoint>(session, address, sender, hWnd);
    endpoint->worker = std::thread([state = m_state, endpoint] { endpoint->Run(state); });
    place->second = std::move(endpoint);
  }
  link = std::make_shared<LocalLink>(this, session, address);
  CZylNetFrameProcessor::ReportP2PLink(address.c_str(), true);
  return KivNetResult::Ok;
}

void CKivNetwork::Disconnect(CKivNet_Send* session) {
  std::shared_ptr<Endpoint> endpoint;
  std::string address;
  {
    std::lock_guard guard(m_state->lock);
    for (auto place = m_state->endpoints.begin(); place != m_state->endpoints.end(); ++place) {
      if (place->second->session == session) {
        endpoint = std::move(place->second);
        address = place->first;
        m_state->endpoints.erase(place);
        break;
      }
    }
  }
  if (!endpoint) return;
  endpoint->Stop(*m_state, true);
  CZylNetFrameProcessor::ReportP2PLink(address.c_str(), false);
}

KivNetResult CKivNetwork::SendHeadCmd(const CKivNet_Send* session, const std::string& from, const Sender& sender,
                                      const std::string& to, std::vector<BYTE> packet) {
  if (!UpdateSender(session, from, sender)) return KivNetResult::NotConnected;
  return SendOverLink(from, to, std::move(packet));
}

KivNetResult CKivNetwork::SendOverLink(const std::string& from, const std::string& to, std::vector<BYTE> packet) {
  if (!IsHeadCmd(packet)) return KivNetResult::Malformed;
  const std::optional<Sender> sender = SenderAt(from);
  if (!sender) return KivNetResult::NotConnected;
  kivnet::WriteHeadCmdSender(packet, sender->strAccount, sender->strUserID);
  return Enqueue(to, Delivery{.from = from, .packet = std::move(packet)});
}

bool CKivNetwork::UpdateSender(const CKivNet_Send* session, const std::string& from, const Sender& sender) {
  std::lock_guard guard(m_state->lock);
  const auto place = m_state->endpoints.find(from);
  if (place == m_state->endpoints.end() || place->second->session != session) return false;
  place->second->sender = sender;
  return true;
}

std::optional<CKivNetwork::Sender> CKivNetwork::SenderAt(const std::string& from) const {
  std::lock_guard guard(m_state->lock);
  const auto place = m_state->endpoints.find(from);
  if (place == m_state->endpoints.end()) return std::nullopt;
  return place->second->sender;
}

KivNetResult CKivNetwork::PushFileEvent(LPCSTR toAddress, LPCSTR fromAddress, int kind, LPCSTR filePath,
                                        std::string_view bytes) {
  if (toAddress == nullptr || fromAddress == nullptr || filePath == nullptr || !IsPackageKind(kind) ||
      bytes.size() >= INT_MAX) {
    return KivNetResult::BadArgument;
  }
  std::unique_ptr<FILE_EVENT> event = kivnet::NewFileEvent(fromAddress, filePath);
  event->pData = new BYTE[bytes.size()];
  std::memcpy(event->pData, bytes.data(), bytes.size());
  event->nLength = static_cast<int>(bytes.size());
  return SendFileEvent(fromAddress, toAddress, kind, std::move(event));
}

void CKivNetwork::HoldTransfers(bool held) {
  {
    std::lock_guard guard(m_state->lock);
    m_state->transfersHeld = held;
  }
  m_state->transferTurn.notify_all();
}

KivNetResult CKivNetwork::SendFile(const std::string& from, const std::string& to, std::string path,
                                   kivnet::SourceFile file) {
  std::shared_ptr<Transfer> transfer;
  {
    std::lock_guard guard(m_state->lock);
    const auto sender = m_state->endpoints.find(from);
    if (sender == m_state->endpoints.end()) return KivNetResult::NotConnected;
    transfer = std::make_shared<Transfer>(from, to, std::move(path), std::move(file), sender->second->window);
    std::erase_if(m_state->transfers, [](const std::weak_ptr<Transfer>& known) { return known.expired(); });
    m_state->transfers.push_back(transfer);
  }
  return Enqueue(to, Delivery{.from = from, .transfer = std::move(transfer)});
}

KivNetResult CKivNetwork::SendFileEvent(const std::string& from, const std::string& to, int kind,
                                        std::unique_ptr<FILE_EVENT> event) {
  {
    std::lock_guard guard(m_state->lock);
    const auto receiver = m_state->endpoints.find(to);
    if (receiver == m_state->endpoints.end()) return KivNetResult::UnknownAddress;
    if (receiver->second->window == nullptr) return KivNetResult::NoWindow;
  }
  return Enqueue(to, Delivery{.from = from, .event = std::move(event), .eventKind = kind});
}

std::vector<CKivNetwork::StoppedTransfer> CKivNetwork::StopTransfers(const std::string& at, bool bSender,
                                                                     std::string_view file) {
  std::vector<StoppedTransfer> stopped;
  {
    std::lock_guard guard(m_state->lock);
    for (const std::weak_ptr<Transfer>& known : m_state->transfers) {
      const std::shared_ptr<Transfer> transfer = known.lock();
      if (!transfer || transfer->stopped || transfer->finished || (bSender ? transfer->from : transfer->to) != at) {
        continue;
      }
      const bool named = kivnet::NamesFile(transfer->senderPath, file) ||
                         (!bSender && !transfer->localPath.empty() && kivnet::NamesFile(transfer->localPath, file));
      if (!named) continue;
      transfer->stopped = true;
      stopped.push_back({bSender ? transfer->to : transfer->from, transfer->senderPath});
    }
  }
  m_state->transferTurn.notify_all();
  return stopped;
}

bool CKivNetwork::HasUndelivered(const std::string& from) const {
  std::lock_guard guard(m_state->lock);
  return m_state->undelivered.contains(from);
}

KivNetResult CKivNetwork::Enqueue(const std::string& to, Delivery delivery) {
  std::shared_ptr<Endpoint> endpoint;
  {
    std::lock_guard guard(m_state->lock);
    const auto place = m_state->endpoints.find(to);
    if (place == m_state->endpoints.end()) return KivNetResult::UnknownAddress;
    endpoint = place->second;
    ++m_state->undelivered[delivery.from];
  }
  const std::string from = delivery.from;
  if (endpoint->Push(std::move(delivery))) return KivNetResult::Ok;
  m_state->CountTaken(from);
  return KivNetResult::UnknownAddress;
}
