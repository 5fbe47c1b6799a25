// The messaging server: sessions of the messaging network library connect to it over TCP on loopback, prove
// their users, and reach each other through it.
//
// A session says hello with its account and the net address it connects under; the server answers with a
// fresh nonce and the account's salt, and takes the session once its proof matches (ticklonnet/UserProof.h)
// and the address is the account's own (a session of the account still holding it is replaced).  From then on
// the server writes that account and its user id into the sender fields of every head command the session
// sends, whatever they held.
//
// Routing.  A send to an address nobody holds is answered UnknownAddress, one whose delivery would not fit a
// frame TooLarge, one to a receiver that has more than kRouteAheadBytes still to take or maxUntaken deliveries
// not taken, or a file offer beyond the bounds of offers waiting (ServerLimits), ReceiverBusy.  Otherwise the
// server hands it to the receiver's session at once and answers Ok; when the receiver's session has taken it (its
// slot returned, or for a file, it took the last of the bytes passed on) the sender hears Delivered.  What the
// receiver's session gives back untaken comes back as Refused; what it held when its link ended (it went, or the
// server ended it) as Unconfirmed, since it may have been taken with the receipt lost, and so does a file whose
// last chunk it had; a file short of that, or an offer it never answered, as Refused.  A receiver that refuses a
// file or stops its transfer is told as ReceiverStopped.  Files go through the server chunk by chunk, each only once
// the receiver asked for it; a side that goes away ends the transfer on the other side, and every session told
// so hears PeerGone.  A chunk comes only once the receiver has room for it beside what it still has to take
// (kRouteAheadBytes): its sender's leave waits meanwhile.
//
// What a link that has not proved its user may cost is bounded: no thread of its own (LoginRoom.h), its frames
// (kMaxUnprovedPayload), its time to prove (loginDeadline), the number of such links at once (maxUnproved) and
// of one source address (maxUnprovedPerSource), beyond which a new link ends one of a crowd that names no
// account, and the links that name one account (LoginRoom::kClaimsPerAccount; a newer one ends the oldest only
// once it had claimGrace to prove), so a link that comes to log in always has its place.  A link
// the front door still refuses (it holds one more than the login room) hears a Welcome of NoNetwork.
//
// Threads: the front door's accept thread, the login room's thread, and the two threads of every proved
// session's framed link.  A frame is routed on the thread that read it, under one lock that guards all routing
// state; the frames it makes are queued to their links under that lock, in order, and written once it is
// released, as far as each socket takes them without waiting (the rest by the link's writer thread).  No
// session's frames wait for another's: a receiver that stays behind is answered ReceiverBusy for, and one that
// stays behind past behindDeadline is dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kivserver/AccountFile.h"
#include "net/FrontDoor.h"
#include "net/Socket.h"
#include "ticklonnet/FramedLink.h"
#include "ticklonnet/KivNetwork.h"
#include "ticklonnet/NetFrame.h"
#include "win/types.h"

namespace kivserver {

class LoginRoom;
struct Guest;

struct ServerLimits {
  // Links not proved yet at once, and from one source address (beyond, a new one ends one of the crowd, see
  // LoginRoom.h); how long a link may take to prove its user.
  std::size_t maxUnproved = 4096;
  std::size_t maxUnprovedPerSource = 1024;
  std::chrono::milliseconds loginDeadline{10000};
  // How long a link whose hello names an account keeps its claim against newer ones of the account (LoginRoom.h):
  // time enough for a user's link to prove its user.
  std::chrono::milliseconds claimGrace{5000};
  // How long a receiver may stay more than kRouteAheadBytes behind before the server drops it.
  std::chrono::milliseconds behindDeadline{30000};
  // How long a write to a session may wait for room (its peer reads nothing) before the server drops it.
  std::chrono::milliseconds writeTimeout{kivnet::FramedLink::kWriteTimeoutMs};
  // File offers waiting for their receiver's answer or bytes, from one session and from it to one receiver.
  std::size_t maxOffersPerSender = 16;
  std::size_t maxOffersPerPair = 4;
  // Deliveries to one session it has not taken yet (lines, packages, files, the server's pushes); beyond, more
  // for it are answered ReceiverBusy, so a receiver that takes nothing costs the server no more than these.
  std::size_t maxUntaken = 16384;

  // The bounds for a process that may open `descriptors` descriptors: the links not proved take a quarter of
  // what is left beside the process's own, at most the defaults, the rest is for the proved sessions.
  static ServerLimits ForDescriptorLimit(std::uint64_t descriptors);
};

class CKivServer {
 public:
  // Once a session has more than this many bytes still to take, sends to it are answered ReceiverBusy, and no
  // sender gets leave for a chunk to it while that with the chunks let come would pass it (kept well below the
  // framed link's kMaxQueuedBytes).
  static constexpr std::size_t kRouteAheadBytes = 8 * 1024 * 1024;

  explicit CKivServer(std::vector<Account> accounts, ServerLimits limits = {});
  ~CKivServer();
  CKivServer(const CKivServer&) = delete;
  CKivServer& operator=(const CKivServer&) = delete;

  // Listens on 127.0.0.1 at the port (0: one that is free); false when it can't.
  bool Start(WORD port = 0);
  WORD Port() const { return m_port; }
  // Closes every session and stops listening.
  void Stop();

  // The server's own pushes: a head command (checked, its sender fields kept) or a package under any sender
  // name, and the note that a service person left an offline message.  UnknownAddress when nobody holds `to`;
  // ReceiverBusy for a head command or a package while `to` has maxUntaken deliveries not taken.
  KivNetResult PushHeadCmd(const std::string& to, const std::string& from, std::string_view packet);
  KivNetResult PushFileEvent(const std::string& to, const std::string& from, int kind, const std::string& name,
                             std::string_view bytes);
  KivNetResult PostOfflineMessageNotice(const std::string& to, const std::string& serviceUserID);

  bool IsConnected(const std::string& address) const;

  // What the server handed from one session to another since it started (its own pushes not counted).
  struct Routed {
    std::uint64_t headCommands = 0;
    std::uint64_t packages = 0;
    std::uint64_t files = 0;
  };
  Routed RoutedSoFar() const;

 private:
  struct Session;
  enum class FileTurn;
  struct Route;
  class RoutingLock;
  using SessionPtr = std::shared_ptr<Session>;
  // What a frame handler leaves to do once the lock is released.
  struct After {
    bool bDrop = false;  // the session whose frame it was
    std::string strWhy;
    SessionPtr pDropped = nullptr;  // another session: a receiver that stayed behind past the deadline
  };

  // The front door's hand-over: the link joins the login room.
  bool Admit(SOCKET socket, net::FrontDoor::Ticket ticket);
  // The login room's frames: a hello, then a proof; false ends the guest.
  bool Greet(Guest& guest, const kivnet::Frame& frame);
  // The proved guest's session, started; false when the login was refused.
  bool CheckProof(Guest& guest, const kivnet::Frame& frame);
  // The Welcome's proof of the server for the guest proved, empty when its account's line keeps no server key.
  static std::string SignatureFor(const Guest& guest);
  void OnFrame(const SessionPtr& session, kivnet::Frame& frame);
  After Handle(const SessionPtr& session, const kivnet::Frame& frame);
  After Send(const SessionPtr& session, const kivnet::Frame& frame);
  // Why the send can't go to the receiver now (ReceiverBusy), or Ok.  Under the lock.
  KivNetResult RoomFor(Session& sender, const SessionPtr& receiver, const kivnet::Frame& frame) const;
  // Whether the receiver has fewer than maxUntaken deliveries not taken.  Under the lock.
  bool TakesMore(const Session& receiver) const;
  After PassChunk(const SessionPtr& receiver, std::uint32_t delivery, const std::string& bytes);
  // A receiver's step in a delivery to it (a receipt, an answer, a stop).  Under the lock.
  void TakeStep(Session& receiver, std::map<std::uint32_t, Route>::iterator place, const kivnet::Frame& frame);
  // The file's sender gets leave for its next chunk once the receiver has room for it.  Under the lock.
  void LetChunkCome(Session& receiver, std::map<std::uint32_t, Route>::iterator place);
  // The leaves that waited for room, as far as the receiver has room now.  Under the lock.
  void GiveWaitingLeaves(Session& receiver);
  // The delivery is no longer the receiver's, and the leave it held goes to others.  Under the lock.
  void Forget(Session& receiver, std::map<std::uint32_t, Route>::iterator place);
  // The delivery to the receiver at `place` is over, and its sender is told so.  Under the lock.
  void Settle(Session& receiver, std::map<std::uint32_t, Route>::iterator place, kivnet::FrameKind told);
  // The server ends the session's link at once, and it ends as below.
  void Drop(const SessionPtr& session, const std::string& why);
  // The session ended (its link broke or the server dropped it): what it had not taken goes back, the other
  // sides of its transfers hear it ended, and they hear PeerGone.
  void OnEnded(const SessionPtr& session, const std::string& why);
  // Hands a frame to the receiver under a new delivery number, remembering who sent it.  Under the lock.
  // frame(delivery) makes the frame.
  template <class Build>
  std::uint32_t Deliver(Session& receiver, const SessionPtr& sender, std::uint32_t send, bool bFile, Build frame);
  SessionPtr SessionAt(const std::string& address) const;  // under the lock
  // Queues a frame to the session under the lock; it goes out when the RoutingLock is released.
  void Post(Session& to, const kivnet::FrameWriter& frame);
  void ReapEnded();

  const std::map<std::string, Account, std::less<>> m_accounts;
  const std::set<std::string, std::less<>> m_owners;  // the accounts' addresses
  // Stand in for the salt and the stored form of an account that does not exist.
  const std::string m_decoySalt;
  const std::string m_decoyKey;
  const ServerLimits m_limits;
  SOCKET m_listener = -1;
  WORD m_port = 0;
  net::FrontDoor m_door;
  std::unique_ptr<LoginRoom> m_room;

  mutable std::mutex m_lock;
  std::set<SessionPtr> m_sessions;                   // every open link of a proved session
  std::map<std::string, SessionPtr> m_byAddress;     // proved sessions
  std::vector<SessionPtr> m_ended;                   // links to join and free
  std::vector<SessionPtr> m_posted;                  // sessions given frames under the lock, to flush after it
  std::uint64_t m_nextSerial = 1;                    // the next session's number (never used again)
  // Transfers running: by the sending session's number and its offer, the receiver and the delivery.
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::pair<std::weak_ptr<Session>, std::uint32_t>> m_transfers;
  Routed m_routed;
};

}  // namespace kivserver
