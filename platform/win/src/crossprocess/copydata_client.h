// The requesting end of the cross-process layer: connections to the listeners of other processes, kept open
// for the next request.  A connection carries one request at a time, so threads that send to the same
// process at once use connections of their own.  Connections are kept per window sent to (window 0 for the
// requests that go to no window), since the listener hands a connection to the owner thread of the window
// its requests are delivered to.
#pragma once

#include <sys/types.h>

#include <compare>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_socket.h"
#include "win/types.h"

namespace win::detail::copydata {

struct Reply {
  std::optional<Frame> frame;  // the reply, of the kind asked for
  bool peerGone = false;       // there is none because the process is gone or broke off the exchange
};

// A window of another process, or with window 0 the process itself.
struct RemoteEnd {
  pid_t pid;
  DWORD window;
  auto operator<=>(const RemoteEnd&) const = default;
};

class PeerConnections {
 public:
  // Sends `request` to the listener of process `to.pid` in `folder` and waits for a reply of kind
  // `replyKind`, at most `timeoutMs` of real time (-1: no limit).  While it waits, the calling thread goes on
  // handling messages sent to its own windows.
  Reply RoundTrip(const std::string& folder, RemoteEnd to, std::span<const std::byte> request, FrameKind replyKind,
                  int timeoutMs);

  // Closes every idle connection.
  void Clear();

 private:
  UniqueFd Take(const std::string& folder, RemoteEnd to);
  void Give(RemoteEnd to, UniqueFd connection);
  // Closes the idle connections to every window of the process.
  void Forget(pid_t pid);

  std::mutex m_mutex;
  std::map<RemoteEnd, std::vector<UniqueFd>> m_idle;
};

}  // namespace win::detail::copydata
