#include "ticklonnet/KivNetwork.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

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

}  // namespace

// A head command (packet) or a file (filePath) on its way to one session.
struct CKivNetwork::Delivery {
  std::string from;
  std::vector<BYTE> packet;
  std::string filePath;
};

struct CKivNetwork::State {
  mutable std::mutex lock;
  std::map<std::string, std::shared_ptr<Endpoint>> endpoints;  // by net address
  std::map<std::string, int> undelivered;                       // by sender's net address
  std::vector<std::thread> retired;  // threads of sessions that disconnected from their own slot

  void CountTaken(const std::string& from) {
    std::lock_guard guard(lock);
    if (--undelivered[from] <= 0) undelivered.erase(from);
  }
};

// One connected session with its queue and its delivery thread.
struct CKivNetwork::Endpoint {
  Endpoint(CKivNet_Send* target, Sender named, HWND hWnd) : session(target), window(hWnd), sender(std::move(named)) {}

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
      Deliver(delivery);
      state->CountTaken(delivery.from);
    }
  }

  void Deliver(Delivery& delivery) {
    if (delivery.packet.empty()) {
      session->OnReceiveFile(delivery.from.c_str(), delivery.filePath.c_str(), delivery.filePath.c_str());
    } else {
      session->OnHeadCmd(0, delivery.from.c_str(), delivery.packet.data(), static_cast<UINT>(delivery.packet.size()));
    }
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

  // Drops what is queued and ends the thread.  Called from the thread's own slot, the thread cannot be
  // joined here: it ends when that slot returns, touching nothing but this endpoint and the shared state,
  // and the network joins it when it goes.
  void Stop(State& state) {
    std::deque<Delivery> dropped;
    {
      std::lock_guard guard(lock);
      stopping = true;
      dropped.swap(queue);
    }
    wake.notify_one();
    for (const Delivery& delivery : dropped) state.CountTaken(delivery.from);
    if (worker.get_id() == std::this_thread::get_id()) {
      std::lock_guard guard(state.lock);
      state.retired.push_back(std::move(worker));
    } else {
      worker.join();
    }
  }

  CKivNet_Send* const session;
  const HWND window;  // where the server's notices go; may be null
  Sender sender;      // guarded by the state's lock
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Delivery> queue;
  bool stopping = false;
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
    endpoint->Stop(*m_state);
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
  return Enqueue(toAddress, Delivery{fromAddress, std::move(copy), {}});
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

KivNetResult CKivNetwork::Connect(CKivNet_Send* session, const std::string& address, const Sender& sender,
                                  HWND hWnd) {
  {
    std::lock_guard guard(m_state->lock);
    auto [place, added] = m_state->endpoints.try_emplace(address);
    if (!added) return KivNetResult::AddressInUse;
    auto endpoint = std::make_shared<Endpoint>(session, sender, hWnd);
    endpoint->worker = std::thread([state = m_state, endpoint] { endpoint->Run(state); });
    place->second = std::move(endpoint);
  }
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
  endpoint->Stop(*m_state);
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
  return Enqueue(to, Delivery{from, std::move(packet), {}});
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

KivNetResult CKivNetwork::SendFile(const std::string& from, const std::string& to, const std::string& path) {
  return Enqueue(to, Delivery{from, {}, path});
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
