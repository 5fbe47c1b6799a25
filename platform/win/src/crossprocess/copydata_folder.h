// The folder where the processes of one user meet, and the sockets in it: "<folder>/<pid>.sock".
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace win::detail::copydata {

// The folder to use: `chosen` when not empty, else $ZYL_WINDOWS_DIR, else $XDG_RUNTIME_DIR/zylwin, else
// /tmp/zylwin-<uid>.
std::string ResolveFolder(const std::string& chosen);

// Creates `folder` with mode 0700 if it is missing, then checks that it is a real directory of this user that
// nobody else may enter and that a socket path in it fits.  False, with the reason in the log (win/log.h), otherwise.
bool PrepareFolder(const std::string& folder);

bool FolderExists(const std::string& folder);

std::string SocketPath(const std::string& folder, pid_t pid);

// The processes other than this one that have a socket in `folder`.
std::vector<pid_t> OtherListeningProcesses(const std::string& folder);

// Removes the socket of process `pid` when that process no longer exists: it was left behind.
void RemoveSocketIfProcessGone(const std::string& folder, pid_t pid);

}  // namespace win::detail::copydata
