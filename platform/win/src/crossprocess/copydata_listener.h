// The listening end of the cross-process layer: accepts connections from processes of the same user on this
// process's socket and serves each connection on a thread of its own, one request and its reply at a time,
// until a request is delivered to a window: the connection then goes to that window's owner thread, which
// reads and answers its next requests while it waits for messages, and a connection thread is no longer in
// between.  (The sending side keeps a connection per window it sends to.)  A connection and its memory go
// when the peer closes it or breaks the protocol, or when the thread serving it ends.  Connections past the
// limit of those served at once are closed as soon as they are accepted.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_socket.h"

namespace win::detail::copydata {

class ServedConnections;

class Listener {
 public:
  struct Answer {
    std::vector<std::byte> reply;  // a whole frame
    HWND deliveredTo = nullptr;    // the window the request was delivered to, if any
  };
  // Answers one request of process `peer`; nothing ends the connection (a malformed request).  Called on the
  // thread serving the connection; it may block until a window's owner thread has handled the request.
  using Handler = std::function<std::optional<Answer>(Frame& request, pid_t peer)>;

  // Far more than the processes of one user keep open to one process (a few idle ones each, and one per send
  // in progress), yet it bounds the threads that silent connections can hold.
  static constexpr std::size_t kMaxServedConnections = 256;

  explicit Listener(Handler handler, std::size_t maxServedConnections = kMaxServedConnections);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Starts a stopped listener at `socketPath`, replacing a socket that an ended process left there.  A socket
  // that still answers is another process's (one of the same number in another PID namespace) and stays: the
  // listener does not start then.  False, with the reason on the log, on failure.
  bool Start(const std::string& socketPath);
  // Stops accepting, removes the socket and shuts the connections being served.
  void Stop();
  // Removes the socket's name while it is still this listener's (at exit, where Stop is not called).
  void RemoveOwnSocketName() const;
  bool IsRunning() const { return m_acceptThread.joinable(); }
  // The connections being served now.
  std::size_t ServedConnectionCount() const;

 private:
  void AcceptLoop();
  void ServeOnNewThread(UniqueFd connection, pid_t peer);

  std::shared_ptr<ServedConnections> m_connections;
  UniqueFd m_socket;
  UniqueFd m_stopEvent;
  std::thread m_acceptThread;
  std::string m_socketPath;
  ino_t m_socketInode = 0;  // of the socket file at m_socketPath that this listener bound
};

}  // namespace win::detail::copydata
