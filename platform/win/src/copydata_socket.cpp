/*
 * Carries frames, a fixed-size header followed by its payload, over Unix stream sockets, and opens
 * the listening and connecting ends. Both frame readers share one loop: one blocks in recv, the
 * other hands each wait to its caller. Failures come back as false, nullopt or an empty
 * descriptor.
 */
#include "copydata_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace win::detail::copydata {
namespace {

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null must fit too: with the 108 bytes Linux gives sun_path, a path of 107
  // characters fits and one of 108 fails.
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Fills `buffer`.  `flags` 0 blocks in recv; MSG_DONTWAIT calls `waitReadable` instead.
bool ReadExactly(int fd, std::span<std::byte> buffer, int flags, const std::function<bool()>& waitReadable) {
  while (!buffer.empty()) {
    const auto got = ::recv(fd, buffer.data(), buffer.size(), flags);
    if (got > 0) {
      buffer = buffer.subspan(static_cast<std::size_t>(got));
      continue;
    }
    // The other end closed before the buffer was full, so even a partly read frame is a failure.
    if (got == 0) return false;
    if (errno == EINTR) continue;
    // Only "nothing to read yet" leads to a wait, and a wait that returns false ends the read.
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitReadable || !waitReadable()) return false;
  }
  return true;
}

std::optional<Frame> ReadFrame(int fd, int flags, const std::function<bool()>& waitReadable) {
  std::array<std::byte, kHeaderBytes> headerBytes;
  if (!ReadExactly(fd, headerBytes, flags, waitReadable)) return std::nullopt;
  const auto header = DecodeHeader(headerBytes);
  if (!header) return std::nullopt;
  Frame frame{header->kind, std::vector<std::byte>(header->payloadBytes)};
  // A payload of 0 bytes succeeds at once without calling recv.
  if (!ReadExactly(fd, frame.payload, flags, waitReadable)) return std::nullopt;
  return frame;
}

UniqueFd StreamSocket() { return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

}  // namespace

void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process. send may take only part of the bytes, so the loop continues with the rest.
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<Frame> ReadFrameBlocking(int fd) { return ReadFrame(fd, 0, {}); }

std::optional<Frame> ReadFrameWaiting(int fd, const std::function<bool()>& waitReadable) {
  return ReadFrame(fd, MSG_DONTWAIT, waitReadable);
}

UniqueFd ListenAt(const std::string& path) {
  const auto address = SocketAddress(path);
  if (!address) return {};
  auto socket = StreamSocket();
  if (!socket) return {};
  // bind fails if the path already exists, so a leftover socket file has to be removed first.
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) return {};
  if (::listen(socket.Get(), SOMAXCONN) != 0) return {};
  return socket;
}

UniqueFd ConnectTo(const std::string& path) {
  const auto address = SocketAddress(path);
  if (!address) return {};
  auto socket = StreamSocket();
  if (!socket) return {};
  if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) return {};
  return socket;
}

}  // namespace win::detail::copydata
