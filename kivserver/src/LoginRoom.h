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
// The room never turns a link away: at maxGuests the newest ends the oldest guest of all, and at maxPerSource
// the oldest of its own source address, so however many silent links a program holds, from however many
// addresses (any program binds 127.x.y.z), a user's link is the newest and has its place.  A guest that has
// said something (a user's link says hello at once) is ended only when every other of its list has spoken too,
// so a crowd of silent links, even from the user's own address, never ends a link while it proves its user.
// The guest evicted gives its ticket back at once, so the front door, whose cap is one above maxGuests, never
// refuses a link the room would take.
//
// Every guest leaves the room one way (Leave, on the room's thread): its ticket released under the room's lock,
// then its socket shut down and closed, unless handed over.
//
// Threads: Add on any thread (the front door's); the handler, HandOver and Write on the room's thread only.
#pragma once

#include <array>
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
  // The room's bookkeeping, under its lock: where the guest is listed (while it is), and whether a newer guest
  // took its place, and whether it has spoken.
  std::list<Guest*>::iterator inRoom;
  std::list<Guest*>::iterator inSource;
  bool bListed = false;
  bool bEvicted = false;
  bool bHeard = false;  // it sent a whole frame (written by the room's thread before the handler runs)
};

class LoginRoom {
 public:
  enum class Next { Stay, HandedOver, End };
  using Handler = std::function<Next(Guest& guest, const kivnet::Frame& frame)>;

  LoginRoom(std::size_t maxGuests, std::size_t maxPerSource, Handler handler);
  ~LoginRoom();
  LoginRoom(const LoginRoom&) = delete;
  LoginRoom& operator=(const LoginRoom&) = delete;

  // Starts the room's thread; false with the reason when it can't.
  bool Open(std::string& whyNot);
  // Takes the link as a guest (ending the oldest guest of its address, or of all, to make room); false (the
  // socket left to the caller) when the room is closed.
  bool Add(SOCKET socket, net::FrontDoor::Ticket ticket);
  // The handler takes the guest's socket: its ticket is released and it no longer counts.  False when a newer
  // guest took its place meanwhile (its socket is shut down): the login fails.
  bool HandOver(Guest& guest);
  // Stops the thread and ends every guest.
  void Close();

  // Writes the guest's next frame without waiting; false when the socket did not take it whole.
  static bool Write(Guest& guest, const kivnet::FrameWriter& frame);

 private:
  void Run();
  // Reads what the guest's socket has, frame by frame, handing each whole one on.
  Next Serve(Guest& guest);
  // The guest's frame once its header came: false when it is no frame a guest may send.
  bool BeginFrame(Guest& guest);
  void Leave(Guest& guest, bool bEnded);
  // The arrivals join the guests, and the guests evicted leave.
  void TakeArrivals();
  // Under m_lock: the guest no longer counts (its ticket released), and is left out of the lists.
  void Unlist(Guest& guest);
  // Under m_lock: the guest of the list (oldest first) whose place a newer one takes: the oldest that has said
  // nothing yet, so a crowd of silent links never ends one working out its proof; the oldest of all when every
  // one has spoken.
  static Guest& NextToEnd(const std::list<Guest*>& guests);
  // Under m_lock: the guest's place goes to a newer one; its socket is shut down, and the room's thread ends it.
  void Evict(Guest& guest);

  const std::size_t m_maxGuests;
  const std::size_t m_maxPerSource;
  const Handler m_handler;
  int m_wake = -1;  // an event descriptor: arrivals, or Close
  std::mutex m_lock;
  std::vector<std::unique_ptr<Guest>> m_arrivals;  // under m_lock
  std::list<Guest*> m_waiting;                          // the guests listed, oldest first; under m_lock
  std::map<std::string, std::list<Guest*>> m_bySource;  // the same by source address; under m_lock
  bool m_closing = false;                          // under m_lock
  std::vector<std::unique_ptr<Guest>> m_guests;    // the room's thread's
  std::thread m_thread;
};

}  // namespace kivserver
