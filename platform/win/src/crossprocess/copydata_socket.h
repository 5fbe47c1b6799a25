// Unix-domain stream sockets for the cross-process layer: owned descriptors, whole writes and whole frames.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "crossprocess/copydata_protocol.h"

namespace win::detail::copydata {

// Owns one file descriptor and closes it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.m_fd, -1));
    return *this;
  }
  ~UniqueFd() { Reset(); }

  int Get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  void Reset(int fd = -1);
  // Gives up ownership without closing.
  int Release() { return std::exchange(m_fd, -1); }

 private:
  int m_fd = -1;
};

// Writes every byte, blocking; false when the peer is gone (which raises no signal).
bool WriteAll(int fd, std::span<const std::byte> bytes);

// Writes every byte without waiting; false when the socket cannot take them now (a peer that does not read
// its replies) or the peer is gone.
bool WriteAllWithoutWaiting(int fd, std::span<const std::byte> bytes);

// How far reading a frame got.  Ended: the peer closed the connection or the frame is malformed.
enum class FrameProgress { Whole, Waiting, Ended };

// Adds to `assembler` what has arrived of its frame, without waiting for more.
FrameProgress ReadArrived(int fd, FrameAssembler& assembler);

// Reads one whole frame, blocking.  Nothing when the peer closed or the frame is malformed.  Memory for the
// payload is taken as its bytes arrive (see FrameAssembler), so a peer that announces a large frame and
// sends little holds little.
std::optional<Frame> ReadFrameBlocking(int fd);

// Reads one whole frame; whenever no bytes are ready it calls `waitReadable`, which returns false to give up.
std::optional<Frame> ReadFrameWaiting(int fd, const std::function<bool()>& waitReadable);

// A listening socket bound at `path`, or an invalid descriptor with errno set.
UniqueFd ListenAt(const std::string& path);

// A socket connected to the listener at `path`, or an invalid descriptor with errno set.
UniqueFd ConnectTo(const std::string& path);

// Whether a listener answers at `path` (its queue being full counts), found without waiting.
bool SomeoneListensAt(const std::string& path);

}  // namespace win::detail::copydata
