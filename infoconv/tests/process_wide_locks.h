// File locks as NFS makes every lock (fcntl, the process's): closing any descriptor of the file drops them.
// Tests install ProcessWideLock, or a watch of their own around it, with win::SetFileLockPrimitive.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace sifterra_test {

// A lock primitive taking flock's operations as fcntl locks of the whole file.
inline int ProcessWideLock(int descriptor, int operation) {
  struct flock lock {};
  lock.l_type = (operation & LOCK_UN) ? F_UNLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(descriptor, (operation & LOCK_NB) ? F_SETLK : F_SETLKW, &lock) == 0) return 0;
  if (errno == EACCES) errno = EWOULDBLOCK;
  return -1;
}

// Whether /proc/locks shows a lock of this process on the file with this inode.
inline bool LockedByThisProcess(ino_t inode) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, type, advisory, mode, device;
    pid_t pid = 0;
    fields >> number >> type >> advisory >> mode >> pid >> device;
    if (type == "POSIX" && pid == ::getpid() && device.substr(device.rfind(':') + 1) == std::to_string(inode))
      return true;
  }
  return false;
}

}  // namespace sifterra_test
