/*
 * Asks the kernel who is at the other end of a connected socket and gives the pid only if the user
 * matches.
 */
#include "crossprocess/copydata_peer_check.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win/log.h"

namespace win::detail::copydata {

std::optional<pid_t> SameUserPeer(int fd, std::string_view role) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    Log(LogLevel::Error, "cannot tell who the " + std::string(role) + " is: " + std::strerror(errno));
    return std::nullopt;
  }
  // The user must be the same, with no exception for root: a process running as uid 1000 refuses a
  // peer with uid 0.
  if (credentials.uid != ::geteuid()) {
    Log(LogLevel::Warning, "refused " + std::string(role) + " process " + std::to_string(credentials.pid) +
                               ": it runs as uid " + std::to_string(credentials.uid) + ", not as uid " +
                               std::to_string(::geteuid()));
    return std::nullopt;
  }
  return credentials.pid;
}

}  // namespace win::detail::copydata
