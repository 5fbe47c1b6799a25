// The local-network broadcast of a runner's session: the information conversion's day's store in named memory
// of the session's own, and a loopback receiver of the datagrams it sends.
#pragma once

#include <cstdint>

namespace zylqor {

// While it lives, named memory is private to this process (a scope of its own), so parallel sessions never
// share the day's store; a UDP socket on the broadcast port takes the datagrams sent to the loopback network.
class SessionBroadcast {
 public:
  // The port of the host settings' broadcast: socket base 0 + 26520.
  static constexpr std::uint16_t kPort = 26520;

  SessionBroadcast();
  ~SessionBroadcast();
  SessionBroadcast(const SessionBroadcast&) = delete;
  SessionBroadcast& operator=(const SessionBroadcast&) = delete;

  // After the modules have gone: prints the records of the day's store and the datagrams received.
  void Report() const;

 private:
  int socket_ = -1;
};

}  // namespace zylqor
