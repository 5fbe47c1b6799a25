// The messaging server's links that have not proved their user yet, all served by one thread with a poll over
// their sockets: such a link costs no thread, only its socket and a few hundred bytes, so thousands may wait at
// once.  Private to the server.
//
// A guest's frames are read without waiting and never past the end of the frame in hand, so nothing a peer
// writes after its proof is taken from the socket before the link that serves it from then on reads it.  Each
// frame is checked (NetFrame.h, at most kMaxUnprovedPayload, in sequence) and handed to the server's handler,
// which writes its answers (Write: at once without waiting; a socket that can't take a few hundred bytes ends the
// guest) and says whether the guest stays, was handed over (the handler took its socket, after HandOver) or
// ends.  A guest ends when its peer closes or breaks the link, a frame fails its checks, the front door shut its
// socket down at the login deadline, or a newer guest took its place.
//
// The room never turns a link away: at maxGuests the newest ends a guest of the crowd, and at maxPerSource one of
// the crowd of its own source address: the oldest that spoke without claiming an account, or when none of the
// oldest did, the oldest silent one (so a user's link in the moment between its connect and its hello is not the
// one).  A guest whose hello names one of the server's accounts is a claim: it leaves the crowd for its account's
// claims, where only a newer claim of the same account ends it (beyond kClaimsPerAccount), or, when claims fill
// the whole room, a newer guest ends the oldest claim of all.  A newer claim ends the oldest only once that one
// has had its grace (ServerLimits::claimGrace), time enough for a user's link to prove its user; until then the
// newer one stays in the crowd, where it is ended only after the others of the crowd, and files its claim when
// the room next looks at it.  So a program that says hello under a user's account over and over never ends the
// user's link while it works out its proof: to keep him out it must keep every claim of his account fresh and,
// while he proves, bring as many further hellos under his account as his address's share of the room holds.
//
// What a guest said never depends on how far the room has read: a guest the room has not begun to read is judged
// by what waits in its socket (a whole hello naming an account makes it a claim there and then), and the room
// reads a guest's first frame and files its claim under its lock, so each guest is judged either by its socket or
// by the room's books.  So however many links a program holds, from however many addresses (any program binds
// 127.x.y.z), silent or saying hello, a user's link keeps its place while it proves its user.  A hello that comes
// in pieces is read as it comes, and its link stays in the crowd.  The guest evicted gives its
// ticket back at once, so the front door, whose cap is one above maxGuests, never refuses a link the room would
// take.
//
// Every guest leaves the room one way (Leave, on the room's thread): its ticket released under the room's lock,
// then its socket shut down and closed, unless handed over.
//
// Threads: Add on any thread (the front door's); the handler, HandOver and Write on the room's thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kivserver/AccountFile.h"
#include "net/FrontDoor.h"
#include "ticklonnet/NetFrame.h"

namespace kivserver {

// The longest frame read before the user is proved: a hello (three texts) or a proof.
constexpr std::uint32_t kMaxUnprovedPayload = 3 * 4 + kMaxAccountSize + kMaxAddressSize + kivnet::kNonceSize;

// A link that has not proved its user yet, with what the server keeps of its login.
struct Guest {
  SOCKET socket = INVALID_SOCKET;
  net::FrontDoor::Ticket ticket;
  std::string strSource;  // the peer's address
  std::string strAccount;
  std::string strAddress;
  std::string strNonce;               // the challenge, until the proof comes
  std::string strSessionNonce;        // the hello's, for the Welcome's proof of the server
  const Account* pClaimed = nullptr;  // the account the hello named, when it exists
  bool bGreeted = false;
  std::uint32_t nFramesRead = 0;
  std::uint32_t nFramesWritten = 0;
  // The frame being read.
  std::array<std::uint8_t, kivnet::kFrameHeaderSize> head{};
  std::vector<std::uint8_t> payload;
  std::size_t nGot = 0;
  // The room's bookkeeping, under its lock: where the guest is listed (while it is: in the crowd and its source's
  // list, or among the claims and its account's), the account it claims and since when, the account its hello
  // named as the room read it, whether a newer guest took its place, and whether the room has taken bytes of its
  // first frame (from then on it is judged by what the room read).
  std::list<Guest*>::iterator inRoom;
  std::list<Guest*>::iterator inGroup;
  std::string strClaim;
  std::chrono::steady_clock::time_point claimedAt;
  std::string strNamed;
  bool bListed = false;
  bool bEvicted = false;
  bool bBegun = false;
};

class LoginRoom {
 public:
  enum class Next { Stay, HandedOver, End };
  using Handler = std::function<Next(Guest& guest, const kivnet::Frame& frame)>;
  // The account a guest's first frame names, when it is one of the server's; empty otherwise.  On any thread.
  using ClaimOf = std::function<std::string(const kivnet::Frame& first)>;

  // The guests that claim one account at once; a newer one ends the oldest.
  static constexpr std::size_t kClaimsPerAccount = 4;
  // How many of the oldest guests of the crowd are looked at for one that spoke, before the oldest silent one
  // goes instead.
  static constexpr std::size_t kLookAhead = 64;

  // A claim younger than claimGrace is never ended by a newer claim of its account (see above).
  LoginRoom(std::size_t maxGuests, std::size_t maxPerSource, std::chrono::milliseconds claimGrace, Handler handler,
            ClaimOf claimOf);
  ~LoginRoom();
  LoginRoom(const LoginRoom&) = delete;
  LoginRoom& operator=(const LoginRoom&) = delete;

  // Starts the room's thread; false with the reason when it can't.
  bool Open(std::string& whyNot);
  // Takes the link as a guest (ending the oldest of the crowd of its address, or of all, to make room); false
  // (the socket left to the caller) when the room is closed.
  bool Add(SOCKET socket, net::FrontDoor::Ticket ticket);
  // The handler takes the guest's socket: its ticket is released and it no longer counts.  False when a newer
  // guest took its place meanwhile (its socket is shut down): the login fails.
  bool HandOver(Guest& guest);
  // Stops the thread and ends every guest.
  void Close();

  // Writes the guest's next frame without waiting; false when the socket did not take it whole.
  static bool Write(Guest& guest, const kivnet::FrameWriter& frame);

 private:
  enum class Read { Frame, More, Bad };

  void Run();
  // Reads what the guest's socket has, frame by frame, handing each whole one on.
  Next Serve(Guest& guest);
  // Reads on in the guest's frame: Frame once it is whole, More when the socket has no more yet, Bad when the
  // frame fails its checks or the link ended.
  Read ReadOn(Guest& guest, kivnet::Frame& frame);
  // ReadOn for the first frame, under m_lock, filing the guest among the claims when the frame names an account.
  Read ReadFirst(Guest& guest, kivnet::Frame& frame);
  // The guest's frame once its header came: false when it is no frame a guest may send.
  bool BeginFrame(Guest& guest);
  void Leave(Guest& guest, bool bEnded);
  // The arrivals join the guests, and the guests evicted leave.
  void TakeArrivals();
  // Under m_lock: the guest no longer counts (its ticket released), and is left out of the lists.
  void Unlist(Guest& guest);
  // Under m_lock: the guest joins, or leaves, the lists its standing (crowd or claim) names.
  void Enlist(Guest& guest);
  void Delist(Guest& guest);
  // Under m_lock: ends the oldest of the crowd of the source, and of all, while they are at their caps.
  void MakeRoom(const std::string& source);
  // What a guest of the crowd has said: nothing yet, something, or a hello that claims an account.
  struct Standing {
    bool bSpoke = false;
    std::string strClaim;
  };
  // Under m_lock: the guest of the crowd's list whose place a newer one takes: of its first kLookAhead, the oldest
  // that spoke without claiming an account, else the oldest silent one, else the oldest whose claim waits; those
  // that claim an account are filed among the claims on the way.  Null when none is left.
  Guest* NextToEnd(const std::list<Guest*>& crowd);
  // Under m_lock: the room's books once it began to read the guest, else what waits in its socket.
  Standing Judge(const Guest& guest) const;
  // Under m_lock: the guest leaves the crowd for the account's claims, ending its oldest claim beyond the cap
  // when that one is past its grace; false (the guest stays in the crowd) when it is not.
  bool FileClaim(Guest& guest, const std::string& account);
  // Under m_lock: the guest's place goes to a newer one; its socket is shut down, and the room's thread ends it.
  void Evict(Guest& guest);

  const std::size_t m_maxGuests;
  const std::size_t m_maxPerSource;
  const std::chrono::milliseconds m_claimGrace;
  const Handler m_handler;
  const ClaimOf m_claimOf;
  int m_wake = -1;  // an event descriptor: arrivals, or Close
  std::mutex m_lock;
  std::vector<std::unique_ptr<Guest>> m_arrivals;  // under m_lock
  // The guests listed, oldest first, under m_lock: the crowd, and the same by source address; the claims, and
  // the same by account.
  std::list<Guest*> m_crowd;
  std::map<std::string, std::list<Guest*>> m_bySource;
  std::list<Guest*> m_claimed;
  std::map<std::string, std::list<Guest*>> m_claims;
  bool m_closing = false;                          // under m_lock
  std::vector<std::unique_ptr<Guest>> m_guests;    // the room's thread's
  std::thread m_thread;
};

}  // namespace kivserver
