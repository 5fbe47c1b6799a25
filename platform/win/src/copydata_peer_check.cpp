/*
 * Asks the kernel, through SO_PEERCRED, which process is at the other end of a connected Unix
 * socket, and returns its pid only if its uid equals this process's effective uid. Otherwise it
 * prints the reason, naming the peer by `role`, and returns nullopt.
 */
#include "copydata_peer_check.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace win::detail::copydata {

std::optional<pid_t> SameUserPeer(int fd, std::string_view role) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    std::fprintf(stderr, "zylwin: cannot tell who the %s is: %s\n", std::string(role).c_str(), std::strerror(errno));
    return std::nullopt;
  }
  if (credentials.uid != ::geteuid()) {
    std::fprintf(stderr, "zylwin: refused %s process %d: it runs as uid %u, not as uid %u\n",
                 std::string(role).c_str(), static_cast<int>(credentials.pid), credentials.uid, ::geteuid());
    return std::nullopt;
  }
  return credentials.pid;
}

}  // namespace win::detail::copydata
