#include "kivserver/KivServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

#include "LoginRoom.h"
#include "ticklonnet/FramedLink.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/UserProof.h"
#include "win/log.h"

namespace kivserver {
namespace {

using kivnet::Frame;
using kivnet::FrameKind;
using kivnet::FrameWriter;

// FileStop's and FileEnded's reasons (ticklonnet's TcpLink reads them): its user stopped the file, or its sender
// went away or could not read on.
constexpr std::uint32_t kStoppedByUser = 1;
constexpr std::uint32_t kSenderFailed = 2;

void LogServer(const std::string& what) { win::Log(win::LogLevel::Warning, "messaging server: " + what); }

bool IsAddress(std::string_view address) { return !address.empty() && address.size() <= kMaxAddressSize; }

// The payload of the delivery a send becomes: the receiver's address gives way to the delivery number and the
// sender's address, the other fields stay as they are.
std::size_t DeliveryPayloadSize(const Frame& send, std::string_view from) {
  std::size_t size = 4 + 4 + from.size() + 4 * send.numbers.size();
  for (std::size_t text = 1; text < send.texts.size(); ++text) size += 4 + send.texts[text].size();
  return size;
}

}  // namespace

// Whose step it is in a file's transfer: the receiver answers the offer; then the sender sends a chunk and the
// receiver takes it, in turns.  Each side's step is passed on only in its turn, so the sender never gets leave
// for more than one chunk at a time, and no chunk reaches a receiver that did not ask for it.  Between the
// receiver's step and the sender's, the sender's leave may wait (Waiting) until the receiver has room for the
// chunk (LetChunkCome).
enum class CKivServer::FileTurn { Answer, Waiting, Chunk, Taking };

struct CKivServer::Route {
  std::weak_ptr<Session> sender;  // empty for the server's own pushes
  std::uint32_t nSend = 0;        // the sender's frame
  bool bFile = false;
  // A file's: whose step it is, its size as offered, the bytes passed to the receiver so far, and while the
  // sender has leave for a chunk, the most it may bring.
  FileTurn turn = FileTurn::Answer;
  std::uint64_t nSize = 0;
  std::uint64_t nPassed = 0;
  std::uint64_t nLeave = 0;
};

// A proved session.
struct CKivServer::Session : std::enable_shared_from_this<Session> {
  Session(const Guest& guest, const Account& account, std::uint64_t serial, std::chrono::milliseconds writeTimeout)
      : link(guest.socket, static_cast<DWORD>(writeTimeout.count())), nSerial(serial), strAccount(account.strAccount), strUserID(account.strUserID),
        strAddress(guest.strAddress) {
    link.ContinueAfter(guest.nFramesRead, guest.nFramesWritten);
  }

  kivnet::FramedLink link;
  const std::uint64_t nSerial;  // no other session of the server's run has it
  const std::string strAccount;
  const std::string strUserID;
  const std::string strAddress;
  std::uint32_t nNextDelivery = 1;
  std::map<std::uint32_t, Route> routes;  // deliveries to this session not taken yet
  std::uint64_t nLeaves = 0;              // the most the chunks its senders have leave for may bring
  std::set<std::uint32_t> leavesWaiting;  // its files whose sender's leave waits for room, oldest first
  // Told of what it left untaken, once each whatever it gave back; they hear PeerGone.
  std::map<std::uint64_t, std::weak_ptr<Session>> untakenSenders;
  bool bEnded = false;  // its frames read after its end are dropped
};

// Holds the routing lock; the frames posted under it go out once it is released, so no session's socket is
// written under it.
class CKivServer::RoutingLock {
 public:
  explicit RoutingLock(CKivServer& server) : m_server(server), m_guard(server.m_lock) {}
  ~RoutingLock() {
    const std::vector<SessionPtr> posted = std::exchange(m_server.m_posted, {});
    m_guard.unlock();
    for (const SessionPtr& session : posted) session->link.Flush();
  }
  RoutingLock(const RoutingLock&) = delete;
  RoutingLock& operator=(const RoutingLock&) = delete;

 private:
  CKivServer& m_server;
  std::unique_lock<std::mutex> m_guard;
};

void CKivServer::Post(Session& to, const FrameWriter& frame) {
  if (to.link.Queue(frame) != 0) m_posted.push_back(to.shared_from_this());
}

ServerLimits ServerLimits::ForDescriptorLimit(std::uint64_t descriptors) {
  // The process's own: its logs, the accounts file, the listener, the login room's and the front door's events.
  constexpr std::uint64_t kOwnDescriptors = 64;
  const ServerLimits defaults;
  ServerLimits limits;
  const std::uint64_t forLinks = descriptors > kOwnDescriptors ? descriptors - kOwnDescriptors : 0;
  limits.maxUnproved = static_cast<std::size_t>(std::clamp<std::uint64_t>(forLinks / 4, 1, defaults.maxUnproved));
  limits.maxUnprovedPerSource =
      std::min(defaults.maxUnprovedPerSource, std::max<std::size_t>(1, limits.maxUnproved / 4));
  return limits;
}

CKivServer::CKivServer(std::vector<Account> accounts, ServerLimits limits)
    : m_accounts([&] {
        std::map<std::string, Account, std::less<>> byName;
        for (Account& account : accounts) byName.emplace(account.strAccount, std::move(account));
        return byName;
      }()),
      m_owners([this] {
        std::set<std::string, std::less<>> addresses;
        for (const auto& [name, account] : m_accounts) addresses.insert(account.strAddress);
        return addresses;
      }()),
      m_decoySalt(kivnet::RandomBytes(kivnet::kSaltSize)),
      m_decoyKey(kivnet::RandomBytes(kivnet::kStoredKeySize)),
      m_limits(limits),
      m_door({.limits = {.maxUnproved = limits.maxUnproved + 1, .loginDeadline = limits.loginDeadline},
              .refusal = *FrameWriter(FrameKind::Welcome)
                              .Number(static_cast<std::uint32_t>(KivNetResult::NoNetwork))
                              .Text("")
                              .Text("")
                              .Finish(1),
              .acceptFlags = SOCK_NONBLOCK | SOCK_CLOEXEC,
              .admit = [this](SOCKET socket, net::FrontDoor::Ticket ticket) { return Admit(socket, std::move(ticket)); },
              .report = LogServer}),
      m_room(std::make_unique<LoginRoom>(limits.maxUnproved, limits.maxUnprovedPerSource, limits.claimGrace,
                                         [this](Guest& guest, const Frame& frame) {
        if (!guest.bGreeted) return Greet(guest, frame) ? LoginRoom::Next::Stay : LoginRoom::Next::End;
        return CheckProof(guest, frame) ? LoginRoom::Next::HandedOver : LoginRoom::Next::End;
      },
      [this](const Frame& first) {
        const bool claims = first.kind == FrameKind::Hello && m_accounts.contains(first.texts[0]);
        return claims ? first.texts[0] : std::string();
      })) {
  for (const auto& [name, account] : m_accounts) {
    if (account.strServerKey.empty()) {
      LogServer("the line of account " + name + " keeps no server key: its sessions refuse this server until the "
                "line is made again with --account-line");
    }
  }
}

CKivServer::~CKivServer() { Stop(); }

bool CKivServer::Start(WORD port) {
  SockStartup();
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return false;
  const int reuse = 1;
  ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, SOMAXCONN) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_listener);
    m_listener = -1;
    return false;
  }
  m_port = ntohs(address.sin_port);
  std::string whyNot;
  if (!m_room->Open(whyNot) || !m_door.Open(m_listener, whyNot)) {
    LogServer(whyNot);
    ::close(m_listener);
    m_listener = -1;
    return false;
  }
  return true;
}

void CKivServer::Stop() {
  if (m_listener < 0) return;
  m_door.Close();
  m_room->Close();
  ::close(m_listener);
  m_listener = -1;
  std::set<SessionPtr> sessions;
  {
    std::lock_guard guard(m_lock);
    sessions.swap(m_sessions);
    m_byAddress.clear();
    m_transfers.clear();
  }
  for (const SessionPtr& session : sessions) {
    session->link.Close();
    session->link.Join();  // while this holds the session, so no handler of its own frees it
  }
  sessions.clear();
  std::vector<SessionPtr> ended;
  {
    std::lock_guard guard(m_lock);
    ended.swap(m_ended);
  }
  for (const SessionPtr& session : ended) session->link.Join();
}

bool CKivServer::Admit(SOCKET socket, net::FrontDoor::Ticket ticket) {
  ReapEnded();
  return m_room->Add(socket, std::move(ticket));
}

void CKivServer::ReapEnded() {
  std::vector<SessionPtr> finished;
  {
    std::lock_guard guard(m_lock);
    std::erase_if(m_ended, [&](SessionPtr& session) {
      if (!session->link.IsFinished()) return false;
      finished.push_back(std::move(session));
      return true;
    });
  }
  // Freed here, off the links' own threads, which have ended or end without touching them again.
}

// ---- Logging in (the login room's thread) ---------------------------------------------------------------------

bool CKivServer::Greet(Guest& guest, const Frame& frame) {
  if (frame.kind != FrameKind::Hello) return false;
  const std::string& account = frame.texts[0];
  const std::string& address = frame.texts[1];
  const std::string& sessionNonce = frame.texts[2];
  if (account.empty() || account.size() > kMaxAccountSize || !IsAddress(address) ||
      sessionNonce.size() != kivnet::kNonceSize) {
    return false;
  }
  guest.bGreeted = true;
  guest.strAccount = account;
  guest.strAddress = address;
  guest.strSessionNonce = sessionNonce;
  const auto known = m_accounts.find(account);
  guest.pClaimed = known != m_accounts.end() ? &known->second : nullptr;
  guest.strNonce = kivnet::RandomBytes(kivnet::kNonceSize);
  // An unknown account gets a challenge like any other, so a hello tells nobody which accounts exist.
  const std::string& salt = guest.pClaimed ? guest.pClaimed->strSalt : m_decoySalt;
  const std::uint32_t iterations = guest.pClaimed ? guest.pClaimed->nIterations : kivnet::kProofIterations;
  return LoginRoom::Write(guest, FrameWriter(FrameKind::Challenge).Text(guest.strNonce).Text(salt).Number(iterations));
}

bool CKivServer::CheckProof(Guest& guest, const Frame& frame) {
  if (frame.kind != FrameKind::Proof) return false;
  // An account that does not exist is checked against a key of the server's own, so both take as long.
  const std::string& key = guest.pClaimed ? guest.pClaimed->strStoredKey : m_decoyKey;
  const bool proved =
      kivnet::ProofMatches(key, frame.texts[0], guest.strNonce, guest.strAccount, guest.strAddress) && guest.pClaimed;
  KivNetResult result = KivNetResult::Ok;
  SessionPtr replaced;
  SessionPtr session;
  {
    RoutingLock routing(*this);
    if (!proved) {
      result = KivNetResult::NotAuthorized;
      LogServer("the login of " + guest.strAccount + " failed its proof");
    } else if (guest.strAddress != guest.pClaimed->strAddress) {
      // An account is reached at its own address only, so no account can stand in for another's user.
      result = m_owners.contains(guest.strAddress) ? KivNetResult::AddressInUse : KivNetResult::NotAuthorized;
      LogServer("the login of " + guest.strAccount + " at " + guest.strAddress + ", not its address, refused");
    } else if (const SessionPtr holder = SessionAt(guest.strAddress)) {
      // The account takes its address over: it is mostly its own link that closes and has not been seen to yet,
      // as when a session connects again at once.  (Two accounts given one address never take it from each
      // other.)
      if (holder->strAccount == guest.strAccount) {
        replaced = holder;
      } else {
        result = KivNetResult::AddressInUse;
      }
    }
    // Proved: it counts no longer, and its deadline is off (unless a newer link took its place meanwhile).
    if (result == KivNetResult::Ok && !m_room->HandOver(guest)) return false;
    const std::string userID = result == KivNetResult::Ok ? guest.pClaimed->strUserID : std::string();
    const std::string signature = result == KivNetResult::Ok ? SignatureFor(guest) : std::string();
    const bool welcomed = LoginRoom::Write(
        guest, FrameWriter(FrameKind::Welcome).Number(static_cast<std::uint32_t>(result)).Text(userID).Text(signature));
    if (result != KivNetResult::Ok || !welcomed) return false;
    session = std::make_shared<Session>(guest, *guest.pClaimed, m_nextSerial++, m_limits.writeTimeout);
    // Called by the link's threads, or by a thread flushing it with a hold on the session, so the session lives.
    session->link.WatchBacklog(kRouteAheadBytes, [this, watched = session.get()] {
      RoutingLock routing(*this);
      if (!watched->bEnded) GiveWaitingLeaves(*watched);
    });
    m_sessions.insert(session);
    m_byAddress[session->strAddress] = session;
  }
  if (replaced) Drop(replaced, "its account logged in again under its address");
  // The session outlives its reader's handler calls: it is freed only once its link has finished.
  Session* raw = session.get();
  session->link.Start([this, raw](Frame& frame) { OnFrame(raw->shared_from_this(), frame); },
                      [this, raw](const std::string& why) { OnEnded(raw->shared_from_this(), why); });
  return true;
}

// The server proves itself to the session it welcomes; without the account's server key it can't, and the
// session refuses the Welcome.
std::string CKivServer::SignatureFor(const Guest& guest) {
  const Account& account = *guest.pClaimed;
  if (account.strServerKey.empty()) return std::string();
  return kivnet::ServerSignature(account.strServerKey, {.sessionNonce = guest.strSessionNonce,
                                                        .nonce = guest.strNonce,
                                                        .account = guest.strAccount,
                                                        .netAddress = guest.strAddress,
                                                        .salt = account.strSalt,
                                                        .iterations = account.nIterations,
                                                        .userID = account.strUserID});
}

// ---- Frames from proved sessions --------------------------------------------------------------------------------

void CKivServer::OnFrame(const SessionPtr& session, Frame& frame) {
  After after;
  {
    RoutingLock routing(*this);
    if (session->bEnded) return;  // read before its end was seen to; what it asks for has no one to answer
    after = Handle(session, frame);
  }
  if (after.pDropped) Drop(after.pDropped, "it stayed behind what was sent to it past its deadline");
  if (!after.bDrop) return;
  session->link.Close();  // the frames written before, such as an answer, still go out
  OnEnded(session, after.strWhy);
}

void CKivServer::Drop(const SessionPtr& session, const std::string& why) {
  session->link.CloseNow();
  OnEnded(session, why);
}

CKivServer::After CKivServer::Handle(const SessionPtr& session, const Frame& frame) {
  const std::vector<std::uint32_t>& n = frame.numbers;
  const std::vector<std::string>& t = frame.texts;
  switch (frame.kind) {
    case FrameKind::HeadCmd:
    case FrameKind::Package:
    case FrameKind::FileOffer:
      return Send(session, frame);
    case FrameKind::FileChunk:
    case FrameKind::FileStop: {
      const auto transfer = m_transfers.find({session->nSerial, n[0]});
      if (transfer == m_transfers.end()) return {};
      const auto [receiverHandle, delivery] = transfer->second;
      const SessionPtr receiver = receiverHandle.lock();
      if (frame.kind == FrameKind::FileChunk) return PassChunk(receiver, delivery, t[0]);
      if (n[1] != kStoppedByUser && n[1] != kSenderFailed) return {true, "a file stopped for no reason a sender has"};
      if (receiver) {
        Post(*receiver, FrameWriter(FrameKind::FileEnded).Number(delivery).Number(n[1]));
        const auto place = receiver->routes.find(delivery);
        if (place != receiver->routes.end()) Forget(*receiver, place);
      }
      m_transfers.erase(transfer);
      return {};
    }
    case FrameKind::Taken:
    case FrameKind::Untaken:
    case FrameKind::FileAnswer:
    case FrameKind::ChunkTaken:
    case FrameKind::ReceiveStop: {
      const auto place = session->routes.find(n[0]);
      if (place == session->routes.end()) return {};
      TakeStep(*session, place, frame);
      return {};
    }
    case FrameKind::AskOnline:
      Post(*session,
           FrameWriter(FrameKind::OnlineAnswer).Number(frame.nSequence).Number(m_byAddress.contains(t[0]) ? 1 : 0));
      return {};
    default:
      return {true, "a frame only the server sends"};
  }
}

// A receiver's step in a delivery to it, checked against where the delivery stands: a step that does not fit
// (an answer or a receipt out of turn, a receipt of other bytes than were passed, a file's step on a line, a
// line's on a file) is ignored.  Under the lock.
void CKivServer::TakeStep(Session& receiver, std::map<std::uint32_t, Route>::iterator place, const Frame& frame) {
  Route& route = place->second;
  const std::uint32_t number = frame.numbers.size() > 1 ? frame.numbers[1] : 0;
  switch (frame.kind) {
    case FrameKind::Taken:
      // A file is taken once its last chunk was (below), not on its receiver's word.
      if (!route.bFile) Settle(receiver, place, FrameKind::Delivered);
      return;
    case FrameKind::Untaken:
      // Given back: a line, or an offer never answered.
      if (route.bFile && route.turn != FileTurn::Answer) return;
      if (const SessionPtr sender = route.sender.lock()) receiver.untakenSenders.emplace(sender->nSerial, sender);
      Settle(receiver, place, FrameKind::Refused);
      return;
    case FrameKind::FileAnswer:
      if (!route.bFile || route.turn != FileTurn::Answer) return;
      if (number == 0) {
        Settle(receiver, place, FrameKind::ReceiverStopped);
      } else {
        LetChunkCome(receiver, place);
      }
      return;
    case FrameKind::ChunkTaken:
      if (!route.bFile || route.turn != FileTurn::Taking || number != route.nPassed) return;
      if (route.nPassed < route.nSize) {
        LetChunkCome(receiver, place);
        return;
      }
      // The receiver has the whole file: it is delivered, whatever becomes of its link before its Taken.
      if (const SessionPtr sender = route.sender.lock()) {
        Post(*sender, FrameWriter(FrameKind::FileProgress).Number(route.nSend).Number(number));
      }
      Settle(receiver, place, FrameKind::Delivered);
      return;
    case FrameKind::ReceiveStop:
      if (route.bFile) Settle(receiver, place, FrameKind::ReceiverStopped);
      return;
    default:
      return;
  }
}

// The sender of the file at `place` gets leave for its next chunk (FileGo for the first, FileProgress after) once
// the receiver has room for the most it may bring beside what waits to go to the receiver and the chunks other
// senders have leave for: at once, or when the receiver caught up (GiveWaitingLeaves).  Under the lock.
void CKivServer::LetChunkCome(Session& receiver, std::map<std::uint32_t, Route>::iterator place) {
  Route& route = place->second;
  if (receiver.link.Backlog() + receiver.nLeaves > kRouteAheadBytes) {
    route.turn = FileTurn::Waiting;
    receiver.leavesWaiting.insert(place->first);
    return;
  }
  route.turn = FileTurn::Chunk;
  route.nLeave = std::min<std::uint64_t>(route.nSize - route.nPassed, kivnet::kMaxFramePayload);
  receiver.nLeaves += route.nLeave;
  const SessionPtr sender = route.sender.lock();
  if (!sender) return;
  // The first leave; after it, the progress reported is the leave (the receiver took what was passed).
  if (route.nPassed == 0) {
    Post(*sender, FrameWriter(FrameKind::FileGo).Number(route.nSend));
  } else {
    const auto passed = static_cast<std::uint32_t>(route.nPassed);
    Post(*sender, FrameWriter(FrameKind::FileProgress).Number(route.nSend).Number(passed));
  }
}

void CKivServer::GiveWaitingLeaves(Session& receiver) {
  while (!receiver.leavesWaiting.empty() && receiver.link.Backlog() + receiver.nLeaves <= kRouteAheadBytes) {
    const std::uint32_t delivery = receiver.leavesWaiting.extract(receiver.leavesWaiting.begin()).value();
    const auto place = receiver.routes.find(delivery);
    if (place != receiver.routes.end() && place->second.turn == FileTurn::Waiting) LetChunkCome(receiver, place);
  }
}

void CKivServer::Forget(Session& receiver, std::map<std::uint32_t, Route>::iterator place) {
  const std::uint64_t leave = place->second.nLeave;
  receiver.leavesWaiting.erase(place->first);
  receiver.routes.erase(place);
  receiver.nLeaves -= leave;
  if (leave != 0) GiveWaitingLeaves(receiver);
}

// The delivery is over: its sender is told (a receipt may wait for the sender's next frame), and a file's
// transfer ends.  Under the lock.
void CKivServer::Settle(Session& receiver, std::map<std::uint32_t, Route>::iterator place, FrameKind told) {
  const Route route = place->second;
  Forget(receiver, place);
  const SessionPtr sender = route.sender.lock();
  if (!sender) return;
  m_transfers.erase({sender->nSerial, route.nSend});
  if (told == FrameKind::Delivered) {
    sender->link.QueueLazily(FrameWriter(told).Number(route.nSend));
  } else {
    Post(*sender, FrameWriter(told).Number(route.nSend));
  }
}

// A head command, a package or a file offer to another session.  The delivery is posted before the sender's
// answer, so it goes out first: the receiver's slot runs while the answer is on its way.
CKivServer::After CKivServer::Send(const SessionPtr& session, const Frame& frame) {
  const std::vector<std::uint32_t>& n = frame.numbers;
  const std::vector<std::string>& t = frame.texts;
  auto answer = [&](KivNetResult result) {
    Post(*session, FrameWriter(FrameKind::Answer).Number(frame.nSequence).Number(static_cast<std::uint32_t>(result)));
    return After{};
  };
  const SessionPtr receiver = SessionAt(t[0]);
  if (!receiver) return answer(KivNetResult::UnknownAddress);
  const std::string& from = session->strAddress;
  if (DeliveryPayloadSize(frame, from) > kivnet::kMaxFramePayload) return answer(KivNetResult::TooLarge);
  if (const KivNetResult room = RoomFor(*session, receiver, frame); room != KivNetResult::Ok) {
    After after = answer(room);
    const auto behind = receiver->link.BehindSince();
    if (behind && std::chrono::steady_clock::now() - *behind >= m_limits.behindDeadline) after.pDropped = receiver;
    return after;
  }
  if (frame.kind == FrameKind::HeadCmd) {
    std::vector<BYTE> packet(t[1].begin(), t[1].end());
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet.data(), packet.size(), header) != kivnet::HeadCmdError::None) {
      return answer(KivNetResult::Malformed);
    }
    kivnet::WriteHeadCmdSender(packet, session->strAccount, session->strUserID);
    const std::string bytes(packet.begin(), packet.end());
    ++m_routed.headCommands;
    Deliver(*receiver, session, frame.nSequence, false, [&](std::uint32_t delivery) {
      return FrameWriter(FrameKind::Deliver).Number(delivery).Text(from).Text(bytes);
    });
    return answer(KivNetResult::Ok);
  }
  if (frame.kind == FrameKind::Package) {
    // Sessions send message packages only; the other kinds are the server's own.
    if (n[0] != kFileEventMessagePackage || t[2].size() > kivnet::kMaxPackageBytes) {
      return answer(KivNetResult::BadArgument);
    }
    ++m_routed.packages;
    Deliver(*receiver, session, frame.nSequence, false, [&](std::uint32_t delivery) {
      return FrameWriter(FrameKind::DeliverPackage).Number(delivery).Text(from).Number(n[0]).Text(t[1]).Text(t[2]);
    });
    return answer(KivNetResult::Ok);
  }
  if (n[0] >= INT_MAX) return answer(KivNetResult::TooLarge);
  ++m_routed.files;
  const std::uint32_t delivery = Deliver(*receiver, session, frame.nSequence, true, [&](std::uint32_t number) {
    return FrameWriter(FrameKind::DeliverFile).Number(number).Text(from).Text(t[1]).Number(n[0]).Number(n[1]).Number(n[2]);
  });
  receiver->routes[delivery].nSize = n[0];
  m_transfers[{session->nSerial, frame.nSequence}] = {receiver, delivery};
  return answer(KivNetResult::Ok);
}

bool CKivServer::TakesMore(const Session& receiver) const { return receiver.routes.size() < m_limits.maxUntaken; }

// A receiver that stays behind, or leaves maxUntaken deliveries untaken, takes nothing more until it caught up; a
// sender has a bounded number of file
// offers waiting, in all and to one receiver, so offers can't hold a receiver's slots at will.
KivNetResult CKivServer::RoomFor(Session& sender, const SessionPtr& receiver, const Frame& frame) const {
  if (receiver->link.BehindSince() || !TakesMore(*receiver)) return KivNetResult::ReceiverBusy;
  if (frame.kind != FrameKind::FileOffer) return KivNetResult::Ok;
  std::size_t offers = 0;
  std::size_t toReceiver = 0;
  for (auto transfer = m_transfers.lower_bound({sender.nSerial, 0});
       transfer != m_transfers.end() && transfer->first.first == sender.nSerial; ++transfer) {
    ++offers;
    if (transfer->second.first.lock() == receiver) ++toReceiver;
  }
  const bool within = offers < m_limits.maxOffersPerSender && toReceiver < m_limits.maxOffersPerPair;
  return within ? KivNetResult::Ok : KivNetResult::ReceiverBusy;
}

// A file's chunk goes on only in its turn (FileTurn), within its file: until the receiver answered the offer
// nothing of the file reaches it, and a chunk out of turn, past the size offered, or without bytes while some
// are due ends its sender's link.
CKivServer::After CKivServer::PassChunk(const SessionPtr& receiver, std::uint32_t delivery, const std::string& bytes) {
  if (!receiver) return {};
  const auto place = receiver->routes.find(delivery);
  if (place == receiver->routes.end()) return {};
  Route& route = place->second;
  if (route.turn != FileTurn::Chunk) return {true, "a file chunk its receiver did not ask for"};
  if (bytes.size() > route.nSize - route.nPassed || (bytes.empty() && route.nPassed < route.nSize)) {
    return {true, "a file chunk past its file's size, or empty"};
  }
  route.turn = FileTurn::Taking;
  route.nPassed += bytes.size();
  receiver->nLeaves -= std::exchange(route.nLeave, 0);
  Post(*receiver, FrameWriter(FrameKind::FileData).Number(delivery).Text(bytes));
  GiveWaitingLeaves(*receiver);
  return {};
}

template <class Build>
std::uint32_t CKivServer::Deliver(Session& receiver, const SessionPtr& sender, std::uint32_t send, bool bFile,
                                  Build frame) {
  const std::uint32_t delivery = receiver.nNextDelivery++;
  receiver.routes[delivery] = Route{sender, send, bFile};
  Post(receiver, frame(delivery));
  return delivery;
}

CKivServer::SessionPtr CKivServer::SessionAt(const std::string& address) const {
  const auto place = m_byAddress.find(address);
  return place != m_byAddress.end() ? place->second : nullptr;
}

void CKivServer::OnEnded(const SessionPtr& session, const std::string& why) {
  std::set<SessionPtr> told;
  {
    RoutingLock routing(*this);
    if (m_sessions.erase(session) == 0) return;  // ended before
    session->bEnded = true;
    m_ended.push_back(session);
    const auto held = m_byAddress.find(session->strAddress);
    if (held != m_byAddress.end() && held->second == session) m_byAddress.erase(held);
    // What it had not been heard taking goes back to its senders: a line or a package may have been taken, its
    // receipt lost with the link, so it is not confirmed (never refused, which would have it sent again); so is
    // a file whose last chunk it had.  A file short of that, or an offer it never answered, did not arrive.
    for (const auto& [delivery, route] : session->routes) {
      const SessionPtr sender = route.sender.lock();
      if (!sender) continue;
      const bool mayHaveIt = !route.bFile || (route.turn == FileTurn::Taking && route.nPassed == route.nSize);
      Post(*sender, FrameWriter(mayHaveIt ? FrameKind::Unconfirmed : FrameKind::Refused).Number(route.nSend));
      m_transfers.erase({sender->nSerial, route.nSend});
      told.insert(sender);
    }
    session->routes.clear();
    for (const auto& [serial, sender] : session->untakenSenders) {
      if (SessionPtr held = sender.lock()) told.insert(std::move(held));
    }
    // The files it was sending end for their receivers.
    for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
      if (transfer->first.first != session->nSerial) {
        ++transfer;
        continue;
      }
      if (const SessionPtr receiver = transfer->second.first.lock()) {
        Post(*receiver, FrameWriter(FrameKind::FileEnded).Number(transfer->second.second).Number(kSenderFailed));
        if (const auto place = receiver->routes.find(transfer->second.second); place != receiver->routes.end()) {
          Forget(*receiver, place);
        }
        told.insert(receiver);
      }
      transfer = m_transfers.erase(transfer);
    }
    for (const SessionPtr& other : told) Post(*other, FrameWriter(FrameKind::PeerGone).Text(session->strAddress));
  }
  // A session that logs off closes its link; anything else is worth a line.
  if (why != "closed" && why != kivnet::FramedLink::kPeerClosed) {
    LogServer("the link of " + session->strAddress + " ended: " + why);
  }
}

// ---- The server's own pushes --------------------------------------------------------------------------------

KivNetResult CKivServer::PushHeadCmd(const std::string& to, const std::string& from, std::string_view packet) {
  kivnet::HeadCmdHeader header;
  if (kivnet::DecodeHeadCmd(reinterpret_cast<const BYTE*>(packet.data()), packet.size(), header) !=
      kivnet::HeadCmdError::None) {
    return KivNetResult::Malformed;
  }
  RoutingLock routing(*this);
  const SessionPtr receiver = SessionAt(to);
  if (!receiver) return KivNetResult::UnknownAddress;
  if (!TakesMore(*receiver)) return KivNetResult::ReceiverBusy;
  Deliver(*receiver, nullptr, 0, false, [&](std::uint32_t delivery) {
    return FrameWriter(FrameKind::Deliver).Number(delivery).Text(from).Text(packet);
  });
  return KivNetResult::Ok;
}

KivNetResult CKivServer::PushFileEvent(const std::string& to, const std::string& from, int kind,
                                       const std::string& name, std::string_view bytes) {
  if (kind != kFileEventMessagePackage && kind != kFileEventChatRoomPackage && kind != kFileEventRoomPackage &&
      kind != kFileEventDepartmentFile) {
    return KivNetResult::BadArgument;
  }
  RoutingLock routing(*this);
  const SessionPtr receiver = SessionAt(to);
  if (!receiver) return KivNetResult::UnknownAddress;
  if (!TakesMore(*receiver)) return KivNetResult::ReceiverBusy;
  Deliver(*receiver, nullptr, 0, false, [&](std::uint32_t delivery) {
    return FrameWriter(FrameKind::DeliverPackage)
        .Number(delivery)
        .Text(from)
        .Number(static_cast<std::uint32_t>(kind))
        .Text(name)
        .Text(bytes);
  });
  return KivNetResult::Ok;
}

KivNetResult CKivServer::PostOfflineMessageNotice(const std::string& to, const std::string& serviceUserID) {
  if (serviceUserID.empty()) return KivNetResult::BadArgument;
  RoutingLock routing(*this);
  const SessionPtr receiver = SessionAt(to);
  if (!receiver) return KivNetResult::UnknownAddress;
  Post(*receiver, FrameWriter(FrameKind::Notice).Text(serviceUserID));
  return KivNetResult::Ok;
}

bool CKivServer::IsConnected(const std::string& address) const {
  std::lock_guard guard(m_lock);
  return m_byAddress.contains(address);
}

CKivServer::Routed CKivServer::RoutedSoFar() const {
  std::lock_guard guard(m_lock);
  return m_routed;
}

}  // namespace kivserver
