#include "crossprocess/copydata_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace win::detail::copydata {
namespace {

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Bytes taken from the socket at a time.  A frame's payload grows with them, never to its announced length
// before its bytes have come.
constexpr std::size_t kReadChunkBytes = 16 * 1024;

// `flags` 0 blocks in recv; MSG_DONTWAIT calls `waitReadable` instead.
std::optional<Frame> ReadFrame(int fd, int flags, const std::function<bool()>& waitReadable) {
  FrameAssembler assembler;
  std::array<std::byte, kReadChunkBytes> chunk;
  while (!assembler.IsWhole()) {
    const auto got = ::recv(fd, chunk.data(), std::min(chunk.size(), assembler.Missing()), flags);
    if (got > 0) {
      if (!assembler.Append(std::span(chunk).first(static_cast<std::size_t>(got)))) return std::nullopt;
      continue;
    }
    if (got == 0) return std::nullopt;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitReadable || !waitReadable()) return std::nullopt;
  }
  return assembler.Take();
}

UniqueFd StreamSocket() { return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

}  // namespace

void UniqueFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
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
