/*
 * Gives the session a named-memory scope of its own and a UDP socket that gathers datagrams while
 * the modules run. Nothing is read until Report, which takes the record count from the store and
 * then empties the socket, so a second Report would count only datagrams that came since the
 * first.
 */
#include "SessionBroadcast.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "RunnerOutput.h"
#include "win/filemapping.h"
#include "win/sync.h"

namespace zylqor {

namespace {

constexpr char kStoreName[] = "QorSifterra";
constexpr DWORD kStoreSize = 2 * 1024 * 1024;
constexpr std::size_t kStoreCountOffset = 60;
constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

SessionBroadcast::SessionBroadcast() {
  // Must come before anything opens the store, since the scope decides which memory the name
  // stands for; the process id sets parallel sessions apart.
  win::SetNamedMappingScope("zylqor-session-" + std::to_string(::getpid()));
  // Non-blocking, so that the recv loop in Report ends once the queue is empty.
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Print("broadcast receiver: port " + std::to_string(kPort) + " can't be bound: " + std::strerror(errno));
    ::close(socket_);
    // A port that can't be bound doesn't stop the session; the datagram count is then 0.
    socket_ = -1;
  }
}

SessionBroadcast::~SessionBroadcast() {
  if (socket_ >= 0) ::close(socket_);
  win::UnlinkNamedMapping(kStoreName);
}

void SessionBroadcast::Report() const {
  // Opens the store if it exists; otherwise this creates a zero-filled one, and the count reads 0.
  HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kStoreSize, kStoreName);
  const auto* store = mapping ? static_cast<const char*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  std::int32_t count = 0;
  if (store) {
    std::memcpy(&count, store + kStoreCountOffset, sizeof count);
    ::UnmapViewOfFile(store);
  }
  if (mapping) ::CloseHandle(mapping);
  Print("day's broadcast store: " + std::to_string(count) + " record(s)");

  int datagrams = 0;
  // Static to keep 64 KiB off the stack; the contents are overwritten each time, as only the
  // number counts.
  static char buffer[kLargestDatagram];
  while (socket_ >= 0 && ::recv(socket_, buffer, sizeof buffer, 0) >= 0) ++datagrams;
  Print("broadcast datagrams received: " + std::to_string(datagrams));
}

}  // namespace zylqor
