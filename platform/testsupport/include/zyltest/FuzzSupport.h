// What the fuzz targets (each folder's fuzz/) share: their entry (zyltest/FuzzTarget.h), the input as text or as
// a sequence of arrivals, a private root for the drives with inputs written as files under it, and inputs that
// arrive on a socket.
//
// A target that can't set up what it needs aborts: one that quietly tested nothing would pass.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "win/path.h"
#include "zyltest/FuzzTarget.h"
#include "zyltest/TempFolder.h"

namespace zyltest {

using FuzzBytes = std::span<const std::uint8_t>;

inline std::string_view FuzzText(FuzzBytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The input as a sequence of arrivals, each a 16-bit little-endian length and that many bytes (what is left
// when the input ends first): hands each to arrive in turn and returns how many there were.
template <class Arrive>
std::size_t ForEachFuzzArrival(FuzzBytes input, Arrive arrive) {
  std::size_t arrivals = 0;
  while (input.size() >= 2) {
    const std::size_t length = std::min<std::size_t>(input[0] | input[1] << 8, input.size() - 2);
    arrive(input.subspan(2, length));
    input = input.subspan(2 + length);
    ++arrivals;
  }
  return arrivals;
}

// How often part occurs in text, occurrences that overlap counted each.
inline std::size_t CountOccurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

[[noreturn]] inline void FuzzSetupFailed(const char* what) {
  std::perror(what);
  std::abort();
}

// A target's invariant: a violation is reported and ends the run as a crash does.
inline void FuzzRequire(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

// A folder of the process's own under the temporary folder, with drive C, made the root of the drives on
// first use and removed when the process exits normally.
inline const std::filesystem::path& FuzzRoot() {
  static const TempFolder root("zylfuzz");
  [[maybe_unused]] static const bool isRoot = [] {
    std::filesystem::create_directory(root.Path() / "c");
    win::SetFileSystemRoot(root.Path().string());
    return true;
  }();
  return root.Path();
}

// Writes the bytes as the file at a Windows path under the root ("C:\\fuzz\\input.ini"), replacing it.
inline void WriteFuzzFile(std::string_view windowsPath, std::string_view bytes) {
  FuzzRoot();
  std::ofstream file(win::MapPathForCreate(windowsPath), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) FuzzSetupFailed("the input file could not be written");
}

// A connected stream socket whose other end sends the bytes, then closes, as a peer that says its piece.
// The bytes must outlive the feed.
class FuzzSocketFeed {
 public:
  explicit FuzzSocketFeed(std::string_view bytes) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) FuzzSetupFailed("no socket pair");
    m_ours = ends[0];
    // What the socket's buffer holds is sent at once; a thread sends the rest as the reader takes it.
    const std::size_t sentAtOnce = SendUntilFull(ends[1], bytes, MSG_DONTWAIT);
    if (sentAtOnce == bytes.size()) {
      ::close(ends[1]);
      return;
    }
    m_sender = std::thread([peer = ends[1], rest = bytes.substr(sentAtOnce)] {
      SendUntilFull(peer, rest, 0);
      ::close(peer);
    });
  }
  ~FuzzSocketFeed() {
    if (m_ours >= 0) ::close(m_ours);
    if (m_sender.joinable()) m_sender.join();
  }
  FuzzSocketFeed(const FuzzSocketFeed&) = delete;
  FuzzSocketFeed& operator=(const FuzzSocketFeed&) = delete;

  int Descriptor() const { return m_ours; }
  // For code that closes the socket itself.
  int Release() { return std::exchange(m_ours, -1); }

 private:
  // Bytes sent before the socket refused more (or our end was closed).
  static std::size_t SendUntilFull(int peer, std::string_view bytes, int flags) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t count = ::send(peer, bytes.data() + sent, bytes.size() - sent, flags | MSG_NOSIGNAL);
      if (count <= 0) break;
      sent += static_cast<std::size_t>(count);
    }
    return sent;
  }

  int m_ours = -1;
  std::thread m_sender;
};

}  // namespace zyltest
