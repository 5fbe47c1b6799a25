/*
 * Gives POSIX sockets an interface in the style of WinSock, with time-outs and a last error for
 * each thread. Sockets are created non-blocking, so the calls try the system first or wait in
 * WaitForSocket, which polls until a deadline. Host names are looked up on a thread of their own,
 * so the caller can stop waiting while the lookup runs on. Failures store an error code before
 * they return.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "SocketError.h"
#include "net/Ipx.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The end of a wait that may be interrupted and resumed.
class Deadline {
 public:
  explicit Deadline(DWORD timeout)
      : m_unbounded(timeout == INFINITE), m_end(SteadyClock::now() + std::chrono::milliseconds(timeout)) {}

  // Milliseconds left, as poll takes them (-1 for no limit).
  int RemainingMs() const {
    if (m_unbounded) return -1;
    // Rounded up, so that a rest of 0.4 ms makes poll wait 1 ms and not return at once with time
    // still left.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
  }

 private:
  bool m_unbounded;
  SteadyClock::time_point m_end;
};

// Waits until the socket is ready for one of the events.  The events that came; 0 after the time-out, with
// WSAETIMEDOUT stored; -1 when the wait itself failed.
int WaitForSocket(SOCKET socket, short events, DWORD timeout) {
  // Fixed once before the loop, so a wait broken by signals doesn't start its time anew.
  const Deadline deadline(timeout);
  for (;;) {
    pollfd watched{socket, events, 0};
    const int ready = ::poll(&watched, 1, deadline.RemainingMs());
    if (ready > 0) {
      if (watched.revents & POLLNVAL) {
        SetSockError(WSAENOTSOCK);
        return -1;
      }
      // These may be POLLERR or POLLHUP, which poll reports unasked. The caller's next call on the
      // socket then finds out the error.
      return watched.revents;
    }
    if (ready == 0) {
      SetSockError(WSAETIMEDOUT);
      return 0;
    }
    if (errno != EINTR) {
      SetSockErrorFromErrno(errno);
      return -1;
    }
  }
}

std::mutex g_resolverMutex;
// Empty means that SystemResolve is used.
SockResolver g_resolver;

std::optional<std::uint32_t> SystemResolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  // Frees the whole list on return, though only its first address is used.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  return reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
}

SockResolver CurrentResolver() {
  // The resolver is returned as a copy, so the lock isn't held during a lookup and a later change
  // doesn't touch one that is running.
  const std::lock_guard lock(g_resolverMutex);
  if (g_resolver) return g_resolver;
  return &SystemResolve;
}

// The answer of one lookup thread, shared with the caller that may stop waiting for it.
struct LookupResult {
  std::mutex mutex;
  std::condition_variable_any done;
  bool finished = false;
  std::optional<std::uint32_t> address;
};

std::optional<std::uint32_t> LookupOnThread(const std::string& host, DWORD timeout, std::stop_token stop) {
  if (stop.stop_requested()) {
    SetSockError(WSAEINTR);
    return std::nullopt;
  }
  // Owned by both the thread and the caller, so it lives until the later of the two is done with
  // it, even after a time-out.
  auto result = std::make_shared<LookupResult>();
  try {
    // getaddrinfo can't be interrupted, so the thread is detached and not joined. It holds its own
    // copy of the host name, because the caller may have returned long before it ends.
    std::thread([result, host, resolve = CurrentResolver()] {
      // Runs without the lock, so the caller can still give up while it waits.
      auto address = resolve(host);
      const std::lock_guard lock(result->mutex);
      result->address = address;
      result->finished = true;
      result->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    SetSockError(WSAENOBUFS);
    return std::nullopt;
  }
  std::unique_lock lock(result->mutex);
  const auto finished = [&] { return result->finished; };
  const bool answered = timeout == INFINITE
                            ? result->done.wait(lock, stop, finished)
                            : result->done.wait_for(lock, stop, std::chrono::milliseconds(timeout), finished);
  if (!answered) {
    SetSockError(stop.stop_requested() ? WSAEINTR : WSAETIMEDOUT);
    return std::nullopt;
  }
  // The last error belongs to a thread, so it must be set here by the caller and not by the lookup
  // thread.
  if (!result->address) SetSockError(WSAHOST_NOT_FOUND);
  return result->address;
}

}  // namespace

int SockStartup() { return 0; }

SOCKET SockCreate(int addressFamily, int type, int protocol) {
  if (addressFamily == AF_IPX && type == SOCK_DGRAM && protocol == NSPROTO_IPX) {
    addressFamily = AF_INET;  // carried on UDP (net/Ipx.h)
    protocol = 0;
  }
  const SOCKET created = ::socket(addressFamily, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (created < 0) {
    SetSockErrorFromErrno(errno);
    return INVALID_SOCKET;
  }
  const int on = 1;
  if (::setsockopt(created, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    // errno is saved before the close, which may change it.
    SetSockErrorFromErrno(errno);
    ::close(created);
    return INVALID_SOCKET;
  }
  return created;
}

int SockConnect(SOCKET socket, const sockaddr* address, socklen_t addressLength, DWORD timeout) {
  if (::connect(socket, address, addressLength) == 0) return 0;
  // After either code the connection goes on being made in the background, so it is waited for and
  // connect isn't called again.
  if (errno != EINPROGRESS && errno != EINTR) {
    SetSockErrorFromErrno(errno);
    return SOCKET_ERROR;
  }
  if (WaitForSocket(socket, POLLOUT, timeout) <= 0) return SOCKET_ERROR;
  // A writable socket only means that the attempt is over; SO_ERROR tells whether it succeeded.
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == 0) return 0;
  SetSockErrorFromErrno(error);
  return SOCKET_ERROR;
}

std::optional<std::uint32_t> SockResolveHost(std::string_view host, DWORD timeout, std::stop_token stop) {
  const std::string name(host);
  in_addr dotted{};
  if (::inet_pton(AF_INET, name.c_str(), &dotted) == 1) return dotted.s_addr;
  if (name.empty() || name.find('\0') != std::string::npos) {
    SetSockError(WSAHOST_NOT_FOUND);
    return std::nullopt;
  }
  return LookupOnThread(name, timeout, std::move(stop));
}

void SockSetResolver(SockResolver resolver) {
  // The resolver is called on lookup threads, several of which may run at once.
  const std::lock_guard lock(g_resolverMutex);
  g_resolver = std::move(resolver);
}

int SockConnectHost(SOCKET socket, std::string_view host, WORD port, DWORD timeout, DWORD lookupTimeout,
                    std::stop_token stopLookup) {
  // Lookup and connection have separate limits, so the call may take as long as both together. On
  // failure the socket stays open for the caller to close.
  const auto address = SockResolveHost(host, lookupTimeout, std::move(stopLookup));
  if (!address) return SOCKET_ERROR;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = *address;
  return SockConnect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target, timeout);
}

int SockSend(SOCKET socket, std::span<const char> bytes, DWORD timeout) {
  const std::size_t length = std::min<std::size_t>(bytes.size(), INT_MAX);
  for (;;) {
    // MSG_NOSIGNAL makes a closed connection an error and not a SIGPIPE, which would end the
    // process by default. Fewer bytes than given may go out.
    const ssize_t sent = ::send(socket, bytes.data(), length, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      SetSockErrorFromErrno(errno);
      return SOCKET_ERROR;
    }
    if (errno != EINTR && WaitForSocket(socket, POLLOUT, timeout) <= 0) return SOCKET_ERROR;
  }
}

// The time-out holds for each SockSend, not for the whole. A result below bytes.size() means that
// sending stopped early.
std::size_t SockSendAll(SOCKET socket, std::span<const char> bytes, DWORD timeout) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const int sent = SockSend(socket, bytes.subspan(total), timeout);
    if (sent <= 0) break;
    total += static_cast<std::size_t>(sent);
  }
  return total;
}

int SockRecv(SOCKET socket, std::span<char> buffer, DWORD timeout) {
  const std::size_t length = std::min<std::size_t>(buffer.size(), INT_MAX);
  // A wait without end on a blocking socket is the receive's own: no poll before it.
  bool polled = timeout != INFINITE;
  for (;;) {
    if (polled && WaitForSocket(socket, POLLIN, timeout) <= 0) return SOCKET_ERROR;
    // A non-blocking socket without data fails the first receive with EAGAIN, and from then on the
    // loop waits in poll before it tries again.
    polled = true;
    const ssize_t received = ::recv(socket, buffer.data(), length, 0);
    // Zero means that the peer has closed its side, or that the buffer was empty.
    if (received >= 0) return static_cast<int>(received);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      SetSockErrorFromErrno(errno);
      return SOCKET_ERROR;
    }
  }
}

int SockClose(SOCKET socket, bool hard) {
  if (!hard) {
    constexpr DWORD kDrainWait = 4000;
    ::shutdown(socket, SHUT_WR);
    char discarded[256];
    // Reads on until the peer closes, an error comes or 4000 ms pass without data. Closing TCP
    // with unread data resets the connection, which can cost the peer the last bytes sent. A
    // time-out here is stored as the last error even if the close then succeeds.
    while (SockRecv(socket, discarded, kDrainWait) > 0) {
    }
    ::shutdown(socket, SHUT_RDWR);
  }
  if (::close(socket) == 0) return 0;
  SetSockErrorFromErrno(errno);
  return SOCKET_ERROR;
}
