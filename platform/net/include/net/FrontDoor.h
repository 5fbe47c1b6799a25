// A server's front door: the accept loop of a listening socket, on a thread of its own, and the bounds of what
// connections that have not proved their user yet may cost.
//
// Each accepted connection is handed to the server (Admit) with a Ticket that counts against
// FrontDoorLimits::maxUnproved.  Beyond that many, the door writes the server's refusal without waiting and
// closes the socket, so a connection refused costs nothing.  A ticket is released once its connection proved
// its user, or ended; until then the door shuts the socket down both ways at loginDeadline after the accept,
// so the server's reader, blocked on it, returns and the connection ends.  The holder releases the ticket
// before it closes the socket: the door touches no descriptor whose ticket was released, so a descriptor the
// system hands out again for another connection is safe from the old one's deadline.
//
// Accept errors never end the loop: a connection aborted before it was taken, or a network error pending on
// it, is passed over at once; any other error (descriptors or memory running out: EMFILE, ENFILE, ENOBUFS,
// ENOMEM) is reported once for each run of them, and accepting pauses for kRetryPause before it tries again.
// Deadlines are kept meanwhile.  The connection waiting in the listener's queue is then taken once the
// resource is back, and that is reported too: the first report may be lost when the log needs a descriptor.
//
// Threads: Admit, and Report, run on the door's thread, one at a time; Admit should hand the connection on
// rather than serve it.  Tickets may be released on any thread (one ticket by one thread at a time), also
// after the door closed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/Socket.h"

namespace net {

struct FrontDoorLimits {
  // Connections at once that have not proved their user.
  std::size_t maxUnproved = 64;
  // How long a connection may take to prove its user from its accept.
  std::chrono::milliseconds loginDeadline{10000};
};

class FrontDoor {
  class Admissions;

 public:
  // A connection's place among those not proved yet (see above).  Releasing it twice does nothing.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { Release(); }

    // The connection proved its user or ended: it counts no longer, and its deadline is off.  Before the
    // socket is closed.
    void Release();

   private:
    friend class FrontDoor;
    Ticket(std::shared_ptr<Admissions> admissions, std::uint64_t number);

    std::shared_ptr<Admissions> m_admissions;
    std::uint64_t m_number = 0;
  };

  // Takes a connection: true once the server holds the socket (it may have closed it already, as for a peer it
  // does not serve); false leaves it to the door, which refuses it as at the cap.
  using Admit = std::function<bool(SOCKET socket, Ticket ticket)>;
  // A line for the server's log.
  using Report = std::function<void(const std::string& line)>;

  struct Setup {
    FrontDoorLimits limits;
    // What a connection refused hears before it is closed (written without waiting; what does not fit the
    // socket at once is lost).
    std::string refusal;
    // Flags of each accept4 (SOCK_CLOEXEC, SOCK_NONBLOCK).
    int acceptFlags = SOCK_CLOEXEC;
    Admit admit;
    Report report;
  };

  // How long accepting pauses after an error that is no connection's own.
  static constexpr std::chrono::milliseconds kRetryPause{100};

  explicit FrontDoor(Setup setup);
  ~FrontDoor();
  FrontDoor(const FrontDoor&) = delete;
  FrontDoor& operator=(const FrontDoor&) = delete;

  // Accepts from the listener (which stays the caller's, made non-blocking) on the door's thread until Close;
  // false with the reason when the thread can't start.
  bool Open(SOCKET listener, std::string& whyNot);
  // Stops accepting and waits for the door's thread.  The connections taken are the server's; their deadlines
  // are no longer kept.
  void Close();

 private:
  void Run();
  // Takes the next connection from the listener; false after an error that is no connection's own.
  bool AcceptOne();
  void Refuse(SOCKET socket);

  const Setup m_setup;
  const std::shared_ptr<Admissions> m_admissions;
  SOCKET m_listener = INVALID_SOCKET;
  int m_stop = -1;  // an event descriptor, readable once Close was called
  bool m_failing = false;  // within a run of accept errors, reported at its first and after its last
  bool m_full = false;     // within a run of refusals at the cap, reported at its first
  std::thread m_thread;
};

}  // namespace net
