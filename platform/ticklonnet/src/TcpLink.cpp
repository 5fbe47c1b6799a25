#include "TcpLink.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <set>

#include "netframe/NetFrameProcessor.h"
#include "ticklonnet/BriefSpin.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/UserProof.h"
#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "win/window.h"

namespace kivnet {
namespace {

// FileStop's and FileEnded's reasons: the sender stopped on purpose (the receiver hears the head command that
// says so), or it went away or could no longer read the file (the receiver hears kFileEventSenderAborted).
constexpr std::uint32_t kStopCancelled = 1;
constexpr std::uint32_t kStopFailed = 2;

// The salt and count the server last proved itself with to a session of an account.
struct ProvedWith {
  std::string strSalt;
  std::uint32_t nIterations = 0;
};

// The longest net address or user id a server's frame names (a peer gone, a notice).
constexpr std::size_t kMaxNamedSize = 255;

struct Settings {
  std::mutex lock;
  std::optional<ServerSetting> server;
  std::map<std::string, std::string, std::less<>> passwords;  // by account
  std::map<std::string, ProvedWith, std::less<>> provedWith;   // by account
  bool transfersHeld = false;
  ServerLinkTimings timings;
  std::set<TcpLink*> links;  // open links, for releasing held transfers
};

std::atomic<std::size_t> readAheadPeak{0};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

std::string PasswordOf(const std::string& account) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  const auto known = settings.passwords.find(account);
  return known != settings.passwords.end() ? known->second : std::string();
}

std::optional<ProvedWith> ProvedWithOf(const std::string& account) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  const auto known = settings.provedWith.find(account);
  return known != settings.provedWith.end() ? std::optional(known->second) : std::nullopt;
}

void KeepProvedWith(const std::string& account, ProvedWith proved) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  settings.provedWith[account] = std::move(proved);
}

// Why a challenge gets no proof: it asks too dear or too cheap a one, or a cheaper or another one than the server
// proved itself with before; nullopt when it gets one.
std::optional<std::string> ChallengeRefusal(const std::string& nonce, const std::string& salt,
                                            std::uint32_t iterations, const std::optional<ProvedWith>& before) {
  if (nonce.size() != kNonceSize || salt.empty() || salt.size() > kMaxSaltSize) {
    return "the messaging server's challenge is malformed";
  }
  if (iterations > kMaxProofIterations) return "the messaging server asks a proof too dear to give";
  // No account's line holds fewer: a proof that cheap would make the password cheap to guess from it.
  if (iterations < kProofIterations) return "the messaging server asks a proof cheaper than any account's";
  if (before && salt != before->strSalt) {
    return "the messaging server asks a proof of another salt than the one it proved itself with";
  }
  if (before && iterations < before->nIterations) {
    return "the messaging server asks a proof of " + std::to_string(iterations) + " iterations, fewer than the " +
           std::to_string(before->nIterations) + " it proved itself with";
  }
  return std::nullopt;
}

ServerLinkTimings Timings() {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  return settings.timings;
}

bool TransfersHeld() {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  return settings.transfersHeld;
}

std::string TextOf(const std::vector<BYTE>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string TextOf(const FILE_EVENT& event) {
  return event.pData ? std::string(reinterpret_cast<const char*>(event.pData), static_cast<std::size_t>(event.nLength))
                     : std::string();
}

BYTE* NewBytes(std::string_view bytes) {
  BYTE* copy = new BYTE[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

float Percent(std::uint32_t done, std::uint32_t size) {
  return size == 0 ? 100.0f : static_cast<float>(100.0 * done / size);
}

// What a frame read ahead holds: its header and fields.
std::size_t HeldSize(const Frame& frame) {
  std::size_t size = kFrameHeaderSize + 4 * frame.numbers.size();
  for (const std::string& text : frame.texts) size += 4 + text.size();
  return size;
}

bool IsPackageKind(std::uint32_t kind) {
  return kind == kFileEventMessagePackage || kind == kFileEventChatRoomPackage || kind == kFileEventRoomPackage ||
         kind == kFileEventDepartmentFile;
}

// A result as the server numbers it; one this library doesn't know, or one only the library gives, counts as no
// link.
KivNetResult ResultOf(std::uint32_t number) {
  const bool known = number <= static_cast<std::uint32_t>(KivNetResult::NotAuthorized) ||
                     number == static_cast<std::uint32_t>(KivNetResult::ReceiverBusy);
  return known ? static_cast<KivNetResult>(number) : KivNetResult::NotConnected;
}

void LogLink(const std::string& address, const std::string& what) {
  win::Log(win::LogLevel::Warning, "messaging link of " + address + ": " + what);
}

}  // namespace

void UseMessagingServer(std::optional<ServerSetting> setting) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  settings.server = std::move(setting);
}

std::optional<ServerSetting> MessagingServer() {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  return settings.server;
}

void SetAccountPassword(std::string_view account, std::string_view password) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  // A password set starts the user's login over: what the server proved itself with before is forgotten.
  settings.provedWith.erase(std::string(account));
  if (password.empty()) {
    settings.passwords.erase(std::string(account));
  } else {
    settings.passwords[std::string(account)] = password;
  }
}

void HoldServerTransfers(bool held) {
  {
    Settings& settings = TheSettings();
    std::lock_guard guard(settings.lock);
    settings.transfersHeld = held;
  }
  if (!held) TcpLink::ResumeHeldTransfers();
}

void SetServerLinkTimings(const ServerLinkTimings& timings) {
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  settings.timings = timings;
}

std::size_t ReadAheadPeak() { return readAheadPeak.load(); }

// ---- Opening and closing ---------------------------------------------------------------------------------

TcpLink::TcpLink(CKivNet_Send* session, std::string address, HWND window, std::string account, SOCKET socket)
    : m_session(session), m_address(std::move(address)), m_window(window), m_account(std::move(account)),
      m_timings(Timings()), m_sessionNonce(RandomBytes(kNonceSize)), m_framed(socket) {}

TcpLink::~TcpLink() {
  m_framed.Join();  // the reader thread may still be leaving a slot's delivery, with this link's lock
  Settings& settings = TheSettings();
  std::lock_guard guard(settings.lock);
  settings.links.erase(this);
}

KivNetResult TcpLink::Open(const ServerSetting& server, CKivNet_Send* session, const std::string& address,
                           const Sender& sender, HWND window, std::shared_ptr<NetLink>& link) {
  SockStartup();
  const SOCKET socket = SockCreate(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) return KivNetResult::NoNetwork;
  if (SockConnectHost(socket, server.strHost, server.nPort, kAnswerTimeoutMs) != 0) {
    SockClose(socket, true);
    LogLink(address, "the messaging server at " + server.strHost + ":" + std::to_string(server.nPort) +
                         " can't be reached");
    return KivNetResult::NoNetwork;
  }
  std::shared_ptr<TcpLink> tcp(new TcpLink(session, address, window, sender.strAccount, socket));
  tcp->m_framed.Start([raw = tcp.get()](Frame& frame) { raw->OnFrame(frame); },
                      [raw = tcp.get()](const std::string& why) { raw->OnEnded(why); });
  tcp->m_standIn = std::thread([self = tcp] { self->StandIn(); });
  const KivNetResult result = tcp->LogIn();
  if (result != KivNetResult::Ok) {
    tcp->Disconnect();
    return result;
  }
  {
    Settings& settings = TheSettings();
    std::lock_guard guard(settings.lock);
    settings.links.insert(tcp.get());
  }
  {
    std::lock_guard guard(tcp->m_lock);
    tcp->m_up = true;
  }
  link = std::move(tcp);
  CZylNetFrameProcessor::ReportP2PLink(address.c_str(), true);
  return KivNetResult::Ok;
}

KivNetResult TcpLink::LogIn() {
  Write(FrameWriter(FrameKind::Hello).Text(m_account).Text(m_address).Text(m_sessionNonce));
  std::unique_lock guard(m_lock);
  const bool answered = m_answered.wait_for(guard, std::chrono::milliseconds(kAnswerTimeoutMs),
                                           [this] { return m_login.has_value() || m_ended; });
  if (!answered || !m_login) return KivNetResult::NoNetwork;
  // A server unproved was logged as such when it was refused.
  if (*m_login != KivNetResult::Ok && *m_login != KivNetResult::ServerUnproved) {
    LogLink(m_address, "the messaging server refused the login");
  }
  return *m_login;
}

// What is queued here, or arrives from now on, goes back to its senders at once; the delivery in progress ends
// first, and is taken, before the link closes.
void TcpLink::Disconnect() {
  const bool fromSlot = m_framed.OnReaderThread();
  std::deque<Frame> untaken;
  {
    std::lock_guard guard(m_lock);
    if (m_stopping) return;
    m_stopping = true;
    m_closeWhenDelivered = fromSlot;
    untaken.swap(m_deliveries);
  }
  m_framed.WakeAsideReads();  // a slot reading for what it waits for
  Announce();
  m_answered.notify_all();
  m_turn.notify_all();
  m_slotStarted.notify_all();
  for (const Frame& frame : untaken) GiveBack(frame);
  if (fromSlot) {
    m_standIn.detach();  // closes the link once the slot that called returns; it holds the link until then
    return;
  }
  {
    std::unique_lock guard(m_lock);
    m_turn.wait(guard, [this] { return !m_inSlot; });
  }
  m_framed.WakeAsideReads();  // the stand-in that read for that slot stops
  if (m_standIn.joinable()) m_standIn.join();
  CloseLink();
}

void TcpLink::GiveBack(const Frame& delivery) {
  if (delivery.kind != FrameKind::PeerGone) Write(FrameWriter(FrameKind::Untaken).Number(delivery.numbers[0]));
}

void TcpLink::CloseLink() {
  m_framed.Close();
  AbandonIncoming();
  TellUnconfirmed();
  ReportDown();
}

void TcpLink::ResumeHeldTransfers() {
  Settings& settings = TheSettings();
  std::lock_guard registry(settings.lock);
  for (TcpLink* link : settings.links) {
    std::lock_guard guard(link->m_lock);
    for (auto& [send, outgoing] : link->m_outgoing) {
      if (!outgoing.bWaiting) continue;
      outgoing.bWaiting = false;
      link->SendNextChunk(send, outgoing);
    }
  }
}

// ---- Sending ---------------------------------------------------------------------------------------------

void TcpLink::Write(const FrameWriter& frame) { m_framed.Write(frame); }

template <class Register>
KivNetResult TcpLink::SendAndAwait(const FrameWriter& frame, Register record) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  std::unique_lock guard(m_lock);
  if (m_ended || m_stopping) return KivNetResult::NotConnected;
  const std::uint32_t send = m_framed.Queue(frame);
  if (send == 0) return KivNetResult::NotConnected;
  m_answers[send] = std::nullopt;
  record(send);
  // The socket is written outside the lock, so the reader thread and the stand-in never wait for it.
  guard.unlock();
  m_framed.Flush();
  guard.lock();
  if (m_framed.OnReaderThread()) {
    ReadWithinSlot(guard, [&] { return m_answers[send].has_value(); }, deadline);
  } else if (!m_answers[send].has_value()) {
    WatchBriefly(guard);
  }
  m_answered.wait_until(guard, deadline, [&] { return m_answers[send].has_value() || m_ended || m_stopping; });
  const std::optional<KivNetResult> answer = m_answers[send];
  m_answers.erase(send);
  if (answer) return *answer;
  // The frame went out, but no answer came: it may reach the receiver yet, or may not.  Only this result says so.
  m_pending.erase(send);
  m_outgoing.erase(send);
  return KivNetResult::Unconfirmed;
}

KivNetResult TcpLink::SendHeadCmd(const Sender&, const std::string& to, std::vector<BYTE> packet) {
  // The server writes the sender fields from the account this session proved.
  const FrameWriter frame = FrameWriter(FrameKind::HeadCmd).Text(to).Text(TextOf(packet));
  return SendAndAwait(frame, [&](std::uint32_t send) { m_pending[send] = Pending{to, std::move(packet), {}, {}}; });
}

KivNetResult TcpLink::SendPackage(const std::string& to, std::unique_ptr<FILE_EVENT> package) {
  const FrameWriter frame = FrameWriter(FrameKind::Package)
                                .Text(to)
                                .Number(kFileEventMessagePackage)
                                .Text(package->strFilePath.GetString())
                                .Text(TextOf(*package));
  return SendAndAwait(frame, [&](std::uint32_t send) { m_pending[send] = Pending{to, {}, std::move(package), {}}; });
}

KivNetResult TcpLink::SendFile(const std::string& to, std::string path, SourceFile file) {
  const FrameWriter frame = FrameWriter(FrameKind::FileOffer)
                                .Text(to)
                                .Text(path)
                                .Number(static_cast<std::uint32_t>(file.Size()))
                                .Number(static_cast<std::uint32_t>(file.Date()))
                                .Number(static_cast<std::uint32_t>(file.Time()));
  return SendAndAwait(frame, [&](std::uint32_t send) {
    m_pending[send] = Pending{to, {}, {}, path};
    AwaitReceipt(m_outgoing.try_emplace(send, Outgoing{to, path, std::move(file)}).first->second);
  });
}

std::vector<StoppedTransfer> TcpLink::StopTransfers(bool bSender, std::string_view file) {
  std::vector<StoppedTransfer> stopped;
  std::vector<std::string> unclaimed;  // the paths claimed for files stopped
  {
    std::lock_guard guard(m_lock);
    if (bSender) {
      for (auto place = m_outgoing.begin(); place != m_outgoing.end();) {
        if (!NamesFile(place->second.strPath, file)) {
          ++place;
          continue;
        }
        Write(FrameWriter(FrameKind::FileStop).Number(place->first).Number(kStopCancelled));
        stopped.push_back({place->second.strTo, place->second.strPath});
        m_pending.erase(place->first);
        place = m_outgoing.erase(place);
      }
    } else {
      for (auto place = m_incoming.begin(); place != m_incoming.end();) {
        Incoming& incoming = place->second;
        const bool named = NamesFile(incoming.strPath, file) ||
                           (!incoming.strLocalPath.empty() && NamesFile(incoming.strLocalPath, file));
        if (incoming.bStopped || incoming.endedBySender || !named) {
          ++place;
          continue;
        }
        Write(FrameWriter(FrameKind::ReceiveStop).Number(place->first));
        stopped.push_back({incoming.strFrom, incoming.strPath});
        if (!incoming.bTaking) {  // the slot asking for consent sees it
          incoming.bStopped = true;
          ++place;
          continue;
        }
        if (incoming.bClaimed) unclaimed.push_back(incoming.strLocalPath);
        place = m_incoming.erase(place);
      }
    }
  }
  for (const std::string& path : unclaimed) ReleaseReceivePath(path);
  return stopped;
}

bool TcpLink::IsConnected(const std::string& address) {
  return SendAndAwait(FrameWriter(FrameKind::AskOnline).Text(address), [](std::uint32_t) {}) == KivNetResult::Ok;
}

bool TcpLink::HasUndelivered() {
  std::lock_guard guard(m_lock);
  return !m_pending.empty();
}

bool TcpLink::IsUp() {
  std::lock_guard guard(m_lock);
  return !m_ended && !m_stopping;
}

template <class Done>
void TcpLink::ReadWithinSlot(std::unique_lock<std::mutex>& guard, Done done, Clock::time_point deadline) {
  auto Over = [&] { return done() || m_ended || m_stopping; };
  while (!Over() && Clock::now() < deadline) {
    if (!m_reading) {
      if (ReadAside(guard, deadline) == FramedLink::AsideRead::Ended) return;
    } else {  // the stand-in reads and hands on what it reads
      m_turn.wait_until(guard, deadline, [&] { return Over() || !m_reading; });
    }
  }
}

void TcpLink::Hold(std::size_t bytes) {
  m_heldBytes += bytes;
  std::size_t peak = readAheadPeak.load();
  while (m_heldBytes > peak && !readAheadPeak.compare_exchange_weak(peak, m_heldBytes)) {
  }
}

void TcpLink::Release(std::size_t bytes) { m_heldBytes -= std::min(bytes, m_heldBytes); }

FramedLink::AsideRead TcpLink::ReadAside(std::unique_lock<std::mutex>& guard, FramedLink::Deadline until) {
  m_reading = true;
  guard.unlock();
  Frame frame;
  const FramedLink::AsideRead read = m_framed.ReadAside(frame, until);
  if (read == FramedLink::AsideRead::Frame) OnFrame(frame);
  guard.lock();
  m_reading = false;
  m_unreadSince = Clock::now();
  m_turn.notify_all();
  return read;
}

void TcpLink::WatchBriefly(std::unique_lock<std::mutex>& guard) {
  const unsigned seen = m_announced.load(std::memory_order_acquire);
  guard.unlock();
  SpinBriefly([&] { return m_announced.load(std::memory_order_acquire) != seen; });
  guard.lock();
}

// ---- What the server sends (reader thread) ---------------------------------------------------------------

void TcpLink::OnFrame(Frame& frame) {
  const std::vector<std::uint32_t>& n = frame.numbers;
  const std::vector<std::string>& t = frame.texts;
  const bool loginFrame = frame.kind == FrameKind::Challenge || frame.kind == FrameKind::Welcome;
  if ((m_loginStep == LoginStep::Welcomed) == loginFrame) {
    Break(loginFrame ? "the messaging server sent a login frame after the login"
                     : "the messaging server sent a frame before it proved itself");
    return;
  }
  switch (frame.kind) {
    case FrameKind::Challenge:
      OnChallenge(t[0], t[1], n[0]);
      return;
    case FrameKind::Welcome:
      OnWelcome(ResultOf(n[0]), t[0], t[1]);
      return;
    case FrameKind::Answer:
      OnAnswer(n[0], ResultOf(n[1]));
      return;
    case FrameKind::OnlineAnswer:
      OnAnswer(n[0], n[1] != 0 ? KivNetResult::Ok : KivNetResult::UnknownAddress);
      return;
    case FrameKind::PeerGone:
      if (t[0].empty() || t[0].size() > kMaxNamedSize) {
        Break("the messaging server named no net address gone");
        return;
      }
      OnDelivery(frame);
      return;
    case FrameKind::Deliver:
    case FrameKind::DeliverPackage:
    case FrameKind::DeliverFile:
      OnDelivery(frame);
      return;
    case FrameKind::FileData:
      TakeChunk(n[0], t[0]);
      return;
    case FrameKind::FileEnded:
      OnFileEnded(n[0], n[1]);
      return;
    case FrameKind::Delivered:
      OnDelivered(n[0]);
      return;
    case FrameKind::ReceiverStopped:
      OnReceiverStopped(n[0]);
      return;
    case FrameKind::Refused:
      OnRefused(n[0]);
      return;
    case FrameKind::Unconfirmed:
      OnUnconfirmed(n[0]);
      return;
    case FrameKind::FileGo:
      OnFileGo(n[0]);
      return;
    case FrameKind::FileProgress:
      OnFileProgress(n[0], n[1]);
      return;
    case FrameKind::Notice:
      if (t[0].empty() || t[0].size() > kMaxNamedSize) {
        Break("the messaging server named no user id in a notice");
        return;
      }
      PostNotice(t[0]);
      return;
    default:  // a session's frame: no server writes one
      Break("the messaging server sent a frame only sessions send");
      return;
  }
}

void TcpLink::OnChallenge(const std::string& nonce, const std::string& salt, std::uint32_t iterations) {
  if (m_loginStep != LoginStep::Hello) {
    RefuseServer("the messaging server sent a second challenge");
    return;
  }
  if (const std::optional<std::string> why = ChallengeRefusal(nonce, salt, iterations, ProvedWithOf(m_account))) {
    RefuseServer(*why);
    return;
  }
  const std::string salted = SaltedPassword(PasswordOf(m_account), salt, iterations);
  m_loginStep = LoginStep::Proved;
  m_nonce = nonce;
  m_salt = salt;
  m_iterations = iterations;
  m_serverKey = ServerKeyOf(salted);
  Write(FrameWriter(FrameKind::Proof).Text(ProofOfUser(salted, nonce, m_account, m_address)));
}

void TcpLink::OnWelcome(KivNetResult result, const std::string& userID, const std::string& signature) {
  // A refusal proves nothing and grants nothing: it is taken as it comes (the front door's comes first).
  if (result == KivNetResult::Ok) {
    if (m_loginStep != LoginStep::Proved) {
      RefuseServer("the messaging server welcomed the session before it proved its user");
      return;
    }
    const WelcomeTerms terms{.sessionNonce = m_sessionNonce,
                             .nonce = m_nonce,
                             .account = m_account,
                             .netAddress = m_address,
                             .salt = m_salt,
                             .iterations = m_iterations,
                             .userID = userID};
    if (signature.empty()) {
      RefuseServer("the messaging server's welcome carries no proof of the server");
      return;
    }
    if (!ServerSignatureMatches(m_serverKey, terms, signature)) {
      RefuseServer("the messaging server's welcome carries a wrong proof of the server");
      return;
    }
    m_loginStep = LoginStep::Welcomed;
    KeepProvedWith(m_account, ProvedWith{m_salt, m_iterations});
  }
  {
    std::lock_guard guard(m_lock);
    if (!m_login) m_login = result;
  }
  m_answered.notify_all();
}

void TcpLink::RefuseServer(const std::string& why) {
  {
    std::lock_guard guard(m_lock);
    if (!m_login) m_login = KivNetResult::ServerUnproved;
  }
  LogLink(m_address, why + ": the session does not take it for the server");
  Break(why);
}

void TcpLink::OnDelivery(Frame& frame) {
  const std::vector<std::uint32_t>& n = frame.numbers;
  const std::vector<std::string>& t = frame.texts;
  std::unique_lock guard(m_lock);
  if (frame.kind == FrameKind::DeliverFile && m_incoming.contains(n[0])) {
    // Taken, it would change the size of the transfer already under that number.
    guard.unlock();
    Break("the messaging server offered a file under a delivery number already in use");
    return;
  }
  // The session is leaving, or holds as much as it may behind the slot in progress: nothing more queues behind
  // that slot, which may hold on for long; the link is read on all the same.  A peer gone is told after what
  // came before it, a transfer's end included.
  if (m_stopping || (frame.kind != FrameKind::PeerGone && m_heldBytes >= kMaxReadAheadBytes)) {
    guard.unlock();
    GiveBack(frame);
    return;
  }
  if (frame.kind == FrameKind::DeliverFile) {
    Incoming& incoming = m_incoming[n[0]];
    incoming.strFrom = t[0];
    incoming.strPath = t[1];
    incoming.nSize = n[1];
    incoming.nDate = n[2];
    incoming.nTime = n[3];
  }
  Hold(HeldSize(frame));
  m_deliveries.push_back(std::move(frame));
  if (m_inSlot || !m_framed.OnReaderThread()) return;  // read within a slot, or for it: taken after it
  guard.unlock();
  TakeDeliveries();
}

void TcpLink::OnFileEnded(std::uint32_t delivery, std::uint32_t why) {
  std::unique_lock guard(m_lock);
  const auto incoming = m_incoming.find(delivery);
  if (incoming == m_incoming.end()) return;  // it arrived, or this side stopped it
  if (!incoming->second.bTaking) {
    incoming->second.endedBySender = why;  // the slot asking for consent sees it
    return;
  }
  // The sender stopped on purpose (its head command tells), or went, or could not read on.
  EndIncoming(guard, incoming, why != kStopCancelled ? std::optional(kFileEventSenderAborted) : std::nullopt);
}

// The receiver's session took what this one sent; a file only once it had all its bytes.
void TcpLink::OnDelivered(std::uint32_t send) {
  std::unique_lock guard(m_lock);
  const auto outgoing = m_outgoing.find(send);
  if (outgoing != m_outgoing.end() && outgoing->second.nSent != outgoing->second.source.Size()) {
    guard.unlock();
    Break("the messaging server said a file was taken before all its bytes were sent");
    return;
  }
  m_pending.erase(send);
  if (outgoing != m_outgoing.end()) m_outgoing.erase(outgoing);
}

void TcpLink::OnAnswer(std::uint32_t send, KivNetResult result) {
  {
    std::lock_guard guard(m_lock);
    const auto awaited = m_answers.find(send);
    if (awaited == m_answers.end()) return;
    awaited->second = result;
    if (result != KivNetResult::Ok) {
      m_pending.erase(send);
      m_outgoing.erase(send);
    }
  }
  Announce();
  m_answered.notify_all();
}

std::optional<TcpLink::Pending> TcpLink::TakePending(std::uint32_t send) {
  std::lock_guard guard(m_lock);
  const auto pending = m_pending.find(send);
  if (pending == m_pending.end()) return std::nullopt;
  Pending taken = std::move(pending->second);
  m_pending.erase(pending);
  m_outgoing.erase(send);
  return taken;
}

// What the receiver never took goes back: a line or a package as refused, a file as the receiver gone.
void TcpLink::OnRefused(std::uint32_t send) {
  std::optional<Pending> refused = TakePending(send);
  if (!refused) return;
  const int kind = refused->strFilePath.empty() ? kFileEventRefused : kFileEventReceiverGone;
  PostFileEvent(m_window, kind, EventOf(std::move(*refused)));
}

// The receiver's link ended with it held: it may or may not have been taken.
void TcpLink::OnUnconfirmed(std::uint32_t send) {
  if (std::optional<Pending> unconfirmed = TakePending(send)) {
    PostFileEvent(m_window, kFileEventUnconfirmed, EventOf(std::move(*unconfirmed)));
  }
}

// The receiver refused the file, or stopped taking it (by its user, or when no chunk came in its time).
void TcpLink::OnReceiverStopped(std::uint32_t send) {
  std::optional<Pending> stopped = TakePending(send);
  if (stopped && !stopped->strFilePath.empty()) {
    PostFileEvent(m_window, kFileEventReceiverAborted, EventOf(std::move(*stopped)));
  }
}

// Nothing more will be heard of what this session sent (the link ended or closed): what was not heard taken may
// or may not have arrived, and the window hears so.  A send still waiting for its answer is left to its sender,
// whose call answers Unconfirmed.
void TcpLink::TellUnconfirmed() {
  std::vector<Pending> unconfirmed;
  {
    std::lock_guard guard(m_lock);
    for (auto place = m_pending.begin(); place != m_pending.end();) {
      const auto awaited = m_answers.find(place->first);
      if (awaited != m_answers.end() && !awaited->second) {
        ++place;
        continue;
      }
      m_outgoing.erase(place->first);
      unconfirmed.push_back(std::move(place->second));
      place = m_pending.erase(place);
    }
  }
  for (Pending& sent : unconfirmed) PostFileEvent(m_window, kFileEventUnconfirmed, EventOf(std::move(sent)));
}

// The event that gives a send back to its window: a line's packet or a package's bytes as data, a file's path.
std::unique_ptr<FILE_EVENT> TcpLink::EventOf(Pending sent) {
  if (!sent.strFilePath.empty()) return NewFileEvent(sent.strTo, sent.strFilePath);
  if (sent.package) {
    std::unique_ptr<FILE_EVENT> event = std::move(sent.package);
    event->strPeerAddress = sent.strTo.c_str();
    event->nNumber1 = kFileEventMessagePackage;
    return event;
  }
  std::unique_ptr<FILE_EVENT> event = NewFileEvent(sent.strTo, "");
  event->pData = NewBytes(TextOf(sent.packet));
  event->nLength = static_cast<int>(sent.packet.size());
  return event;
}

void TcpLink::OnFileGo(std::uint32_t send) {
  std::unique_lock guard(m_lock);
  const auto place = m_outgoing.find(send);
  if (place == m_outgoing.end()) return;  // this session stopped it
  if (place->second.bGoing) {
    guard.unlock();
    Break("the messaging server let a file's bytes go twice");
    return;
  }
  place->second.bGoing = true;
  SendNextChunk(send, place->second);
}

// The receiver took `taken` bytes of the file: the sender's progress, and the next chunk unless held.
void TcpLink::OnFileProgress(std::uint32_t send, std::uint32_t taken) {
  const bool held = TransfersHeld();  // before the link's lock: the hold's registry is taken before it
  std::lock_guard guard(m_lock);
  const auto place = m_outgoing.find(send);
  if (place == m_outgoing.end()) return;
  Outgoing& outgoing = place->second;
  const int size = outgoing.source.Size();
  // Only a receipt awaited for the chunk just sent counts: the receiver misreports, or tells it twice.
  if (!outgoing.bGoing || !outgoing.receiptBy || static_cast<int>(taken) != outgoing.nSent) return;
  std::unique_ptr<FILE_EVENT> progress = NewFileEvent(outgoing.strTo, outgoing.strPath);
  progress->nLength = size;
  progress->fProgress = Percent(taken, static_cast<std::uint32_t>(size));
  PostFileEvent(m_window, kFileEventSendProgress, std::move(progress));
  outgoing.receiptBy.reset();
  if (outgoing.nSent == size) return;  // all sent; Delivered ends it
  if (held) {
    outgoing.bWaiting = true;
    return;
  }
  SendNextChunk(send, outgoing);
}

void TcpLink::AwaitReceipt(Outgoing& outgoing) {
  outgoing.receiptBy = Clock::now() + m_timings.receiptWait;
  m_slotStarted.notify_one();  // the stand-in may sleep with no time set, or a later one
}

void TcpLink::SendNextChunk(std::uint32_t send, Outgoing& outgoing) {
  const int size = outgoing.source.Size();
  const int chunk = std::min(size - outgoing.nSent, static_cast<int>(kTransferChunkSize));
  std::string bytes(static_cast<std::size_t>(chunk), '\0');
  if (!outgoing.source.ReadNext(reinterpret_cast<BYTE*>(bytes.data()), bytes.size())) {
    Write(FrameWriter(FrameKind::FileStop).Number(send).Number(kStopFailed));
    m_pending.erase(send);
    m_outgoing.erase(send);
    return;
  }
  outgoing.nSent += chunk;
  Write(FrameWriter(FrameKind::FileChunk).Number(send).Text(bytes));
  AwaitReceipt(outgoing);
}

void TcpLink::Break(const std::string& why) {
  m_framed.Close();
  OnEnded(why);
}

void TcpLink::PostPeerGone(const std::string& address) const {
  if (m_window == nullptr) return;
  char* gone = new char[address.size() + 1];
  std::memcpy(gone, address.c_str(), address.size() + 1);
  if (!::PostMessageA(m_window, CKivNetwork::kMsgFileEvent, reinterpret_cast<WPARAM>(gone), kFileEventPeerGone)) {
    delete[] gone;
  }
}

void TcpLink::PostNotice(const std::string& userId) const {
  if (m_window == nullptr || userId.empty()) return;
  char* copy = new char[userId.size() + 1];
  std::memcpy(copy, userId.c_str(), userId.size() + 1);
  if (!::PostMessageA(m_window, CKivNetwork::kMsgOfflineMessageNotice, reinterpret_cast<WPARAM>(copy), 0)) {
    delete[] copy;
  }
}

// The server went away or broke the link: what this session sent and did not hear taken is not confirmed (its
// receiver may have taken it, the receipt lost with the link), and the link is reported down.  What was
// delivered here and not yet taken the server gives back to its senders.
void TcpLink::OnEnded(const std::string& why) {
  {
    std::lock_guard guard(m_lock);
    if (m_ended) return;
    m_ended = true;
    m_deliveries.clear();
  }
  Announce();
  m_answered.notify_all();
  m_turn.notify_all();
  m_slotStarted.notify_all();
  LogLink(m_address, "the link to the messaging server ended: " + why);
  AbandonIncoming();
  TellUnconfirmed();
  ReportDown();
}

void TcpLink::ReportDown() {
  {
    std::lock_guard guard(m_lock);
    if (!m_up) return;
    m_up = false;
  }
  CZylNetFrameProcessor::ReportP2PLink(m_address.c_str(), false);
}

// ---- Deliveries (reader thread) -------------------------------------------------------------------------

void TcpLink::StartSlot() {
  m_inSlot = true;
  m_slotStart = m_unreadSince = Clock::now();
  if (m_standInIdle) m_slotStarted.notify_one();
}

void TcpLink::TakeDeliveries() {
  std::unique_lock guard(m_lock);
  for (;;) {
    if (!m_deliveries.empty() && !m_stopping && !m_ended) {
      const Frame delivery = std::move(m_deliveries.front());
      m_deliveries.pop_front();
      Release(HeldSize(delivery));
      StartSlot();
      guard.unlock();
      Deliver(delivery);
      guard.lock();
      m_inSlot = false;
      m_turn.notify_all();  // Disconnect waits for the slot to return
    } else if (m_reading) {
      // The reader thread reads on once nobody reads aside: a stand-in waiting for the next frame stops now,
      // and what it read is taken first.
      m_framed.WakeAsideReads();
      m_turn.wait(guard, [this] { return !m_reading; });
    } else {
      return;
    }
  }
}

// ---- The stand-in thread ---------------------------------------------------------------------------------

void TcpLink::StandIn() {
  std::unique_lock guard(m_lock);
  // The last read brought a frame: it reads on at once, as long as each next frame comes within the stand-in
  // time, and then leaves the link to the slot again.
  bool readOn = false;
  // While the session leaves, a slot still running keeps the link read, so what arrives goes back at once.
  // It also ends the files whose next chunk is overdue.  Ending one releases the lock for a while, so the end
  // of the link or the session's leaving is looked at only after that: a wake-up posted meanwhile is not waited
  // for again.
  for (;;) {
    const std::optional<Clock::time_point> chunkDue = EndStalledTransfers(guard);
    if (m_ended || (m_stopping && !m_inSlot)) break;
    if (m_inSlot && !m_reading && (readOn || Clock::now() >= m_unreadSince + m_timings.standIn)) {
      FramedLink::Deadline until = readOn ? FramedLink::Deadline(Clock::now() + m_timings.standIn) : chunkDue;
      if (readOn && chunkDue) until = std::min(*until, *chunkDue);
      readOn = ReadAside(guard, until) == FramedLink::AsideRead::Frame;
    } else {
      readOn = false;
      AwaitSlot(guard, chunkDue);
    }
  }
  // This thread holds the link until the slot in progress returns: it may disconnect the session.
  m_turn.wait(guard, [this] { return !m_inSlot; });
  if (m_closeWhenDelivered) {
    // A slot disconnected its own session: the link closes now that the slot's delivery is taken.
    guard.unlock();
    CloseLink();
  }
}

void TcpLink::AwaitSlot(std::unique_lock<std::mutex>& guard, std::optional<Clock::time_point> chunkDue) {
  const auto now = Clock::now();
  const auto standIn = m_timings.standIn;
  auto By = [&](Clock::time_point time) { return chunkDue ? std::min(time, *chunkDue) : time; };
  if (m_inSlot) {
    // While another thread reads, it looks again in a while.
    m_slotStarted.wait_until(guard, By(m_reading ? now + standIn : m_unreadSince + standIn));
  } else if (now < m_slotStart + standIn) {
    m_slotStarted.wait_until(guard, By(now + standIn));
  } else {
    m_standInIdle = true;
    if (chunkDue) {
      m_slotStarted.wait_until(guard, *chunkDue);
    } else {
      m_slotStarted.wait(guard);
    }
    m_standInIdle = false;
  }
}

void TcpLink::Deliver(const Frame& frame) {
  if (frame.kind == FrameKind::PeerGone) {
    PostPeerGone(frame.texts[0]);
    return;
  }
  const std::uint32_t delivery = frame.numbers[0];
  const std::string& from = frame.texts[0];
  if (frame.kind == FrameKind::DeliverFile) {
    ReceiveFile(frame);  // its receipt goes once it arrived whole
    return;
  }
  if (frame.kind == FrameKind::DeliverPackage) {
    const std::uint32_t kind = frame.numbers[1];
    const std::string& bytes = frame.texts[2];
    if (IsPackageKind(kind) && bytes.size() < INT_MAX) {
      std::unique_ptr<FILE_EVENT> package = NewFileEvent(from, frame.texts[1]);
      package->pData = NewBytes(bytes);
      package->nLength = static_cast<int>(bytes.size());
      PostFileEvent(m_window, static_cast<int>(kind), std::move(package));
    }
  } else {
    std::vector<BYTE> packet(frame.texts[1].begin(), frame.texts[1].end());
    m_session->OnHeadCmd(0, from.c_str(), packet.data(), static_cast<UINT>(packet.size()));
  }
  // The sender hears of it soon enough with whatever this session writes next.
  m_framed.QueueLazily(FrameWriter(FrameKind::Taken).Number(delivery));
}

void TcpLink::ReceiveFile(const Frame& offer) {
  const std::uint32_t delivery = offer.numbers[0];
  const std::string& from = offer.texts[0];
  const std::string& path = offer.texts[1];
  const std::uint32_t size = offer.numbers[1];
  std::optional<CKivNet_Send::ReceiveTarget> target;
  if (size > m_timings.maxOfferBytes || size >= INT_MAX) {
    LogLink(m_address, "a file of " + std::to_string(size) + " bytes offered by " + from + " refused: larger than " +
                           std::to_string(m_timings.maxOfferBytes) + " bytes are taken");
  } else if (win::IsPlainFileName(BareNameOf(path))) {
    target = m_session->TakeReceiveTarget(from, path);
  }
  auto StillOffered = [&] {
    const auto incoming = m_incoming.find(delivery);
    return !m_stopping && !m_ended && incoming != m_incoming.end() && !incoming->second.endedBySender &&
           !incoming->second.bStopped;
  };
  bool consent = false;
  if (target) {
    {
      std::lock_guard guard(m_lock);
      consent = StillOffered();
      if (consent) m_incoming[delivery].strLocalPath = target->strPath;
    }
    consent = consent && m_session->OnReceiveFile(from.c_str(), path.c_str(), target->strPath.c_str()) != 0;
  }
  std::unique_lock guard(m_lock);
  consent = consent && StillOffered();
  Write(FrameWriter(FrameKind::FileAnswer).Number(delivery).Number(consent ? 1 : 0));
  if (consent) {
    Incoming& incoming = m_incoming[delivery];
    incoming.bTaking = true;
    incoming.bClaimed = target->bClaimed;
    incoming.nextChunkBy = Clock::now() + m_timings.chunkWait;
    incoming.nRateSinceMs = win::CurrentClock().MonotonicMs();
    return;
  }
  m_incoming.erase(delivery);
  guard.unlock();
  if (target && target->bClaimed) ReleaseReceivePath(target->strPath);
}

void TcpLink::TakeChunk(std::uint32_t delivery, const std::string& chunk) {
  std::unique_lock guard(m_lock);
  const auto place = m_incoming.find(delivery);
  if (place == m_incoming.end()) return;  // it ended, or this side stopped it
  Incoming& incoming = place->second;
  if (!incoming.bTaking) {  // offered, and no consent went out
    guard.unlock();
    Break("the messaging server sent a file's bytes before its receiver let them come");
    return;
  }
  const std::uint32_t done = incoming.nDone + static_cast<std::uint32_t>(chunk.size());
  const bool tooMuch = chunk.size() > incoming.nSize - incoming.nDone;  // more than it offered
  if (tooMuch || (done != incoming.nSize && TooSlow(incoming, done))) {
    LogLink(m_address, "a file from " + incoming.strFrom + " ended: " +
                           (tooMuch ? "its bytes run past the size offered" : "its bytes come too slowly"));
    Write(FrameWriter(FrameKind::ReceiveStop).Number(delivery));
    EndIncoming(guard, place, kFileEventSenderAborted);
    return;
  }
  if (done > incoming.nCapacity) {
    // Grown with the bytes that came, by doubling, to the size offered at most.
    constexpr std::uint32_t kLeast = 64 * 1024;
    const std::uint32_t doubled = incoming.nCapacity > UINT32_MAX / 2 ? UINT32_MAX : 2 * incoming.nCapacity;
    const std::uint32_t capacity = std::min(incoming.nSize, std::max({done, kLeast, doubled}));
    auto grown = std::make_unique_for_overwrite<BYTE[]>(capacity);
    if (incoming.nDone != 0) std::memcpy(grown.get(), incoming.bytes.get(), incoming.nDone);
    incoming.bytes = std::move(grown);
    incoming.nCapacity = capacity;
  }
  if (!chunk.empty()) std::memcpy(incoming.bytes.get() + incoming.nDone, chunk.data(), chunk.size());
  incoming.nDone = done;
  incoming.nextChunkBy = Clock::now() + m_timings.chunkWait;
  auto NewEvent = [&](float progress) {
    std::unique_ptr<FILE_EVENT> event = NewFileEvent(incoming.strFrom, incoming.strPath);
    event->nLength = static_cast<int>(incoming.nSize);
    event->fProgress = progress;
    return event;
  };
  // The window hears the progress it shows, in whole percent, once per step whatever the chunks' sizes.
  const float progress = Percent(done, incoming.nSize);
  if (static_cast<int>(progress) != incoming.nShownPercent) {
    incoming.nShownPercent = static_cast<int>(progress);
    PostFileEvent(m_window, kFileEventReceiveProgress, NewEvent(progress));
  }
  const bool whole = done == incoming.nSize;
  if (whole) {
    std::unique_ptr<FILE_EVENT> arrived = NewEvent(100.0f);
    arrived->pData = incoming.bytes.release();
    arrived->nNumber1 = static_cast<int>(incoming.nDate);
    arrived->nNumber2 = static_cast<int>(incoming.nTime);
    PostFileEvent(m_window, kFileEventReceiveComplete, std::move(arrived));
    m_incoming.erase(place);
  }
  guard.unlock();
  Write(FrameWriter(FrameKind::ChunkTaken).Number(delivery).Number(done));
  // The sender hears of it soon enough with whatever this session writes next.
  if (whole) m_framed.QueueLazily(FrameWriter(FrameKind::Taken).Number(delivery));
}

bool TcpLink::TooSlow(Incoming& incoming, std::uint32_t done) const {
  const std::uint64_t now = win::CurrentClock().MonotonicMs();
  const std::uint64_t span = now - incoming.nRateSinceMs;
  const auto window = static_cast<std::uint64_t>(m_timings.rateWindow.count());
  if (span < window) return false;
  if (std::uint64_t{done - incoming.nRateFrom} * 1000 < std::uint64_t{m_timings.minBytesPerSecond} * span) return true;
  incoming.nRateSinceMs = now;
  incoming.nRateFrom = done;
  return false;
}

void TcpLink::EndIncoming(std::unique_lock<std::mutex>& guard, std::map<std::uint32_t, Incoming>::iterator place,
                          std::optional<int> event) {
  const Incoming ended = std::move(place->second);
  m_incoming.erase(place);
  guard.unlock();
  if (ended.bClaimed) ReleaseReceivePath(ended.strLocalPath);  // before the window hears it ended
  if (event) {
    std::unique_ptr<FILE_EVENT> told = NewFileEvent(ended.strFrom, ended.strPath);
    told->nLength = static_cast<int>(ended.nSize);
    told->fProgress = 0;
    PostFileEvent(m_window, *event, std::move(told));
  }
}

std::optional<TcpLink::Clock::time_point> TcpLink::EndStalledTransfers(std::unique_lock<std::mutex>& guard) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    const auto stalled = std::ranges::find_if(m_incoming, [&](const auto& place) {
      return place.second.bTaking && place.second.nextChunkBy <= now;
    });
    if (stalled == m_incoming.end()) break;
    // No chunk came in time: the transfer ends as given up by the sender, who hears the receiver stopped.
    Write(FrameWriter(FrameKind::ReceiveStop).Number(stalled->first));
    EndIncoming(guard, stalled, kFileEventSenderAborted);
    guard.lock();
  }
  // The next deadlines are taken from here on under the lock, held until the caller waits for the earliest.
  std::optional<Clock::time_point> next = EndUnansweredTransfers();
  for (const auto& [delivery, incoming] : m_incoming) {
    if (incoming.bTaking && (!next || incoming.nextChunkBy < *next)) next = incoming.nextChunkBy;
  }
  return next;
}

std::optional<TcpLink::Clock::time_point> TcpLink::EndUnansweredTransfers() {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> next;
  for (auto place = m_outgoing.begin(); place != m_outgoing.end();) {
    const Outgoing& outgoing = place->second;
    if (!outgoing.receiptBy || *outgoing.receiptBy > now) {
      if (outgoing.receiptBy && (!next || *outgoing.receiptBy < *next)) next = outgoing.receiptBy;
      ++place;
      continue;
    }
    // The receiver said nothing in time: the transfer ends as given up by it, and the receiver hears the sender
    // could not go on.  Past the last chunk the file may have arrived: it is not confirmed.
    Write(FrameWriter(FrameKind::FileStop).Number(place->first).Number(kStopFailed));
    const bool allSent = outgoing.bGoing && outgoing.nSent == outgoing.source.Size();
    const auto pending = m_pending.find(place->first);
    if (pending != m_pending.end()) {
      PostFileEvent(m_window, allSent ? kFileEventUnconfirmed : kFileEventReceiverAborted,
                    EventOf(std::move(pending->second)));
      m_pending.erase(pending);
    }
    place = m_outgoing.erase(place);
  }
  return next;
}

// The link ended: the files on their way will not arrive, and the paths claimed for them are given back.
void TcpLink::AbandonIncoming() {
  std::map<std::uint32_t, Incoming> abandoned;
  {
    std::lock_guard guard(m_lock);
    abandoned.swap(m_incoming);
  }
  for (const auto& [delivery, incoming] : abandoned) {
    if (incoming.bTaking && incoming.bClaimed) ReleaseReceivePath(incoming.strLocalPath);
  }
}

}  // namespace kivnet
