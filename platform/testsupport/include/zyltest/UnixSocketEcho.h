// The baseline the cross-process benchmarks are read against: a round trip of the same bytes through a bare
// Unix-socket echo with a child process.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <span>
#include <vector>

namespace zyltest {

namespace echo {

inline bool ReadFully(int fd, std::byte* data, std::size_t size) {
  while (size > 0) {
    const auto got = ::read(fd, data, size);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

inline bool WriteFully(int fd, const std::byte* data, std::size_t size) {
  while (size > 0) {
    const auto sent = ::write(fd, data, size);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// The child's side: system calls only into a buffer made before the fork, as it runs in a fork of a threaded
// process.
[[noreturn]] inline void EchoUntilClosed(int fd, std::vector<std::byte>& buffer) {
  while (ReadFully(fd, buffer.data(), buffer.size()) && WriteFully(fd, buffer.data(), buffer.size())) {
  }
  ::_exit(0);
}

}  // namespace echo

// Sends payload to a child process and reads its echo back, once in each iteration of state.
inline void RunUnixSocketEchoRoundTrips(benchmark::State& state, std::span<const std::byte> payload) {
  std::vector<std::byte> buffer(payload.begin(), payload.end());
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return state.SkipWithError("no socket pair");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    echo::EchoUntilClosed(ends[1], buffer);
  }
  ::close(ends[1]);
  for (auto _ : state) {
    if (!echo::WriteFully(ends[0], buffer.data(), buffer.size()) ||
        !echo::ReadFully(ends[0], buffer.data(), buffer.size())) {
      state.SkipWithError("the echo broke off");
      break;
    }
  }
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
}

}  // namespace zyltest
