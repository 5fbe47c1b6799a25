/*
 * Sends a request to another process's window and waits for the reply, reusing idle connections
 * kept per window. RoundTrip takes a connection out of the pool, so no other thread uses it
 * meanwhile, and gives it back only after a complete reply of the expected kind. The mutex guards
 * the pool alone and isn't held during traffic.
 */
#include "crossprocess/copydata_client.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "crossprocess/copydata_folder.h"
#include "crossprocess/copydata_peer_check.h"
#include "windows/remote_window.h"

namespace win::detail::copydata {
namespace {

// Idle connections kept per window; more are closed when given back.
constexpr std::size_t kMaxIdlePerWindow = 4;

using SteadyClock = std::chrono::steady_clock;

// An idle connection is readable only when the other end closed it (or broke the protocol).
bool IsIdleAndOpen(int fd) {
  pollfd wait{fd, POLLIN, 0};
  return ::poll(&wait, 1, 0) == 0;
}

UniqueFd Connect(const std::string& folder, pid_t pid) {
  auto connection = ConnectTo(SocketPath(folder, pid));
  if (!connection) {
    // A refused connection means the socket file exists but nobody listens, as after a crash.
    if (errno == ECONNREFUSED) RemoveSocketIfProcessGone(folder, pid);
    return {};
  }
  if (!SameUserPeer(connection.Get(), "listener")) return {};
  return connection;
}

// Waits for `fd` until `deadline` (none: no limit) while handling sends to the calling thread's windows.
bool WaitReadableUntil(int fd, std::optional<SteadyClock::time_point> deadline) {
  int timeoutMs = -1;
  if (deadline) {
    // Rounding up keeps 0.4 ms from becoming a timeout of 0. The clamp matters because -1 stands
    // for no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now());
    timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }
  return WaitReadableHandlingSends(fd, timeoutMs);
}

}  // namespace

Reply PeerConnections::RoundTrip(const std::string& folder, RemoteEnd to, std::span<const std::byte> request,
                                 FrameKind replyKind, int timeoutMs) {
  auto connection = Take(folder, to);
  if (!connection || !WriteAll(connection.Get(), request)) {
    Forget(to.pid);
    return {std::nullopt, true};
  }
  std::optional<SteadyClock::time_point> deadline;
  if (timeoutMs >= 0) deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  auto frame = ReadFrameWaiting(connection.Get(), [&] {
    timedOut = !WaitReadableUntil(connection.Get(), deadline);
    return !timedOut;
  });
  if (!frame || frame->kind != replyKind) {
    // After a timeout the peer may just be slow, so its other idle connections stay. This one is
    // closed in either case, since a late reply on it would be taken for the answer to the next
    // request.
    if (!timedOut) Forget(to.pid);
    return {std::nullopt, !timedOut};
  }
  Give(to, std::move(connection));
  return {std::move(frame), false};
}

void PeerConnections::Clear() {
  std::lock_guard lock(m_mutex);
  m_idle.clear();
}

UniqueFd PeerConnections::Take(const std::string& folder, RemoteEnd to) {
  {
    std::lock_guard lock(m_mutex);
    if (const auto idle = m_idle.find(to); idle != m_idle.end()) {
      while (!idle->second.empty()) {
        auto connection = std::move(idle->second.back());
        idle->second.pop_back();
        // Connections that fail the test are closed as the loop drops them.
        if (IsIdleAndOpen(connection.Get())) return connection;
      }
    }
  }
  // Connects after the lock is released, so a slow connect doesn't hold up other threads.
  return Connect(folder, to.pid);
}

void PeerConnections::Give(RemoteEnd to, UniqueFd connection) {
  std::lock_guard lock(m_mutex);
  auto& idle = m_idle[to];
  if (idle.size() < kMaxIdlePerWindow) idle.push_back(std::move(connection));
}

void PeerConnections::Forget(pid_t pid) {
  std::lock_guard lock(m_mutex);
  // Entries are ordered by pid first, so one process's windows form a single run starting at
  // window 0.
  const auto first = m_idle.lower_bound({pid, 0});
  m_idle.erase(first, std::find_if(first, m_idle.end(), [&](const auto& entry) { return entry.first.pid != pid; }));
}

}  // namespace win::detail::copydata
