// Who is at the other end of a Unix-domain socket.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace win::detail::copydata {

// The process id at the other end of connected socket `fd` when that process runs as this process's
// (effective) user, as the kernel recorded it when the connection was made.  Otherwise nothing, and the
// refusal goes to the log; `role` names the other end in that message.
std::optional<pid_t> SameUserPeer(int fd, std::string_view role);

}  // namespace win::detail::copydata
