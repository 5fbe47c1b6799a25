/*
 * Moves whole frames over Unix-domain stream sockets. Every read goes through ReadInto, which
 * feeds a FrameAssembler and differs only in whether recv may block; every write goes through
 * WriteAllWithFlags in the same way. A partly read frame lives in the assembler, so a reader that
 * had to wait resumes where it stopped.
 */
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
  // The path needs room for its terminator, so one that fills sun_path exactly is refused too. No
  // system call has failed here, so errno is set by hand for the callers' promise.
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

// `flags` 0 blocks in recv until the frame is whole or ended; MSG_DONTWAIT stops when nothing has arrived.
FrameProgress ReadInto(int fd, int flags, FrameAssembler& assembler) {
  std::array<std::byte, kReadChunkBytes> chunk;
  while (!assembler.IsWhole()) {
    // Asking for no more than Missing() leaves the next frame's bytes in the socket, and lets the
    // count Append returns be ignored. A fresh assembler asks for 8 bytes; an announced payload of
    // 20000 is then read in pieces of at most 16384.
    const auto got = ::recv(fd, chunk.data(), std::min(chunk.size(), assembler.Missing()), flags);
    if (got > 0) {
      if (!assembler.Append(std::span(chunk).first(static_cast<std::size_t>(got)))) return FrameProgress::Ended;
      continue;
    }
    // The peer closed; a frame begun but not finished is lost as well.
    if (got == 0) return FrameProgress::Ended;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? FrameProgress::Waiting : FrameProgress::Ended;
  }
  return FrameProgress::Whole;
}

bool WriteAllWithFlags(int fd, std::span<const std::byte> bytes, int flags) {
  while (!bytes.empty()) {
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | flags);
    if (sent < 0 && errno == EINTR) continue;
    // With MSG_DONTWAIT this can come after part of the bytes has gone out, leaving the stream in
    // mid-frame, so the connection cannot carry another frame.
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

UniqueFd StreamSocket() { return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

}  // namespace

void UniqueFd::Reset(int fd) {
  // The old descriptor is closed before the new one is stored, so fd must not be the one already
  // held.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

bool WriteAll(int fd, std::span<const std::byte> bytes) { return WriteAllWithFlags(fd, bytes, 0); }

bool WriteAllWithoutWaiting(int fd, std::span<const std::byte> bytes) {
  return WriteAllWithFlags(fd, bytes, MSG_DONTWAIT);
}

FrameProgress ReadArrived(int fd, FrameAssembler& assembler) { return ReadInto(fd, MSG_DONTWAIT, assembler); }

std::optional<Frame> ReadFrameBlocking(int fd) {
  FrameAssembler assembler;
  if (ReadInto(fd, 0, assembler) != FrameProgress::Whole) return std::nullopt;
  return assembler.Take();
}

std::optional<Frame> ReadFrameWaiting(int fd, const std::function<bool()>& waitReadable) {
  FrameAssembler assembler;
  for (;;) {
    switch (ReadInto(fd, MSG_DONTWAIT, assembler)) {
      case FrameProgress::Whole: return assembler.Take();
      case FrameProgress::Ended: return std::nullopt;
      case FrameProgress::Waiting:
        // An empty function counts as giving up, and the partial frame goes with the assembler.
        if (!waitReadable || !waitReadable()) return std::nullopt;
    }
  }
}

UniqueFd ListenAt(const std::string& path) {
  const auto address = SocketAddress(path);
  if (!address) return {};
  auto socket = StreamSocket();
  if (!socket) return {};
  // bind fails if the path already exists, even when nobody listens there any more; removing a
  // leftover socket file is up to the caller.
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

bool SomeoneListensAt(const std::string& path) {
  const auto address = SocketAddress(path);
  // Opened non-blocking, unlike StreamSocket's, so that a full queue answers with EAGAIN instead
  // of holding up the caller.
  const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!address || !socket) return false;
  return ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 ||
         errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace win::detail::copydata
