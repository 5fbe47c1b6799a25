// The requesting end of the cross-process layer: connections to the listeners of other processes, kept open
// for the next request.  A connection carries one request at a time, so threads that send to the same
// process at once use connections of their own.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_socket.h"

namespace win::detail::copydata {

struct Reply {
  std::optional<Frame> frame;  // the reply, of the kind asked for
  bool peerGone = false;       // there is none because the process is gone or broke off the exchange
};

class PeerConnections {
 public:
  // Sends `request` to the listener of process `pid` in `folder` and waits for a reply of kind `replyKind`,
  // at most `timeoutMs` of real time (-1: no limit).  While it waits, the calling thread goes on handling
  // messages sent to its own windows.
  Reply RoundTrip(const std::string& folder, pid_t pid, std::span<const std::byte> request, FrameKind replyKind,
                  int timeoutMs);

  // Closes every idle connection.
  void Clear();

 private:
  UniqueFd Take(const std::string& folder, pid_t pid);
  void Give(pid_t pid, UniqueFd connection);
  void Forget(pid_t pid);

  std::mutex m_mutex;
  std::unordered_map<pid_t, std::vector<UniqueFd>> m_idle;
};

}  // namespace win::detail::copydata
