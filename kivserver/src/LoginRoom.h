// The messaging server's links that have not proved their user yet, all served by one thread with a poll over
// their sockets: such a link costs no thread, only its socket and a few hundred bytes, so thousands may wait at
// once.  Private to the server.
//
// A guest's frames are read without waiting and never past the end of the frame in hand, so nothing a peer
// writes after its proof is taken from the socket before the link that serves it from then on reads it.  Each
// frame is checked (NetFrame.h, at most kMaxUnprovedPayload, in sequence) and handed to the server's handler,
// which writes its answers (Write: at once without waiting; a socket that can't take a few hundred bytes ends the
// guest) and says whether the guest stays, was handed over (the handler took its socket) or ends.  A guest ends
// when its peer closes or breaks the link, a frame fails its checks, or the front door shut its socket down at
// the login deadline; its ticket is then released before its socket is closed.
//
// At most maxPerSource guests of one source address at once: one more ends the oldest of that address, so one
// address can't take every place the front door gives, and a program that holds many links can't keep a user of
// the same address (on loopback, mostly 127.0.0.1) out unless it opens as many within the user's login.
//
// Threads: Add on any thread (the front door's); the handler runs on the room's thread only.
#pragma once

#include <array>
#include <atomic>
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

// The longest frame read before the user is proved: a hello (two texts) or a proof.
constexpr std::uint32_t kMaxUnprovedPayload = 2 * 4 + kMaxAccountSize + kMaxAddressSize;

// A link that has not proved its user yet, with what the server keeps of its login.
struct Guest {
  SOCKET socket = INVALID_SOCKET;
  net::FrontDoor::Ticket ticket;
  std::string strSource;  // the peer's address
  std::string strAccount;
  std::string strAddress;
  std::string strNonce;               // the challenge, until the proof comes
  const Account* pClaimed = nullptr;  // the account the hello named, when it exists
  bool bGreeted = false;
  std::uint32_t nFramesRead = 0;
  std::uint32_t nFramesWritten = 0;
  // The frame being read.
  std::array<std::uint8_t, kivnet::kFrameHeaderSize> head{};
  std::vector<std::uint8_t> payload;
  std::size_t nGot = 0;
  std::atomic<bool> bEvicted{false};  // a newer link of its address took its place
};

class LoginRoom {
 public:
  enum class Next { Stay, HandedOver, End };
  using Handler = std::function<Next(Guest& guest, const kivnet::Frame& frame)>;

  LoginRoom(std::size_t maxPerSource, Handler handler);
  ~LoginRoom();
  LoginRoom(const LoginRoom&) = delete;
  LoginRoom& operator=(const LoginRoom&) = delete;

  // Starts the room's thread; false with the reason when it can't.
  bool Open(std::string& whyNot);
  // Takes the link as a guest (ending the oldest of its address when that has maxPerSource already); false (the
  // socket left to the caller) when the room is closed.
  bool Add(SOCKET socket, net::FrontDoor::Ticket ticket);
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

  const std::size_t m_maxPerSource;
  const Handler m_handler;
  int m_wake = -1;  // an event descriptor: arrivals, or Close
  std::mutex m_lock;
  std::vector<std::unique_ptr<Guest>> m_arrivals;  // under m_lock
  std::map<std::string, std::list<Guest*>> m_bySource;  // oldest first; under m_lock
  bool m_closing = false;                          // under m_lock
  std::vector<std::unique_ptr<Guest>> m_guests;    // the room's thread's
  std::thread m_thread;
};

}  // namespace kivserver
