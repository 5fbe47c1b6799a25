// The user's folder, locked by the copy of the workbench that logged the user in, from his login to his
// log-off.  A user's files (pre-set orders, settings, session files) are each written whole from what one copy
// holds, so two copies of the workbench for one user would each save their own view over the other's: a
// second copy for a user already logged in on this machine is refused at login instead.
//
// The lock is an flock (win::LockFile) on the file kFileName in the folder, which stays there: removing it by
// name would race the next copy's lock.  It goes with its copy, however that ends.  Where the file system
// offers no locks (an NFS home without its lock service) the login goes on unlocked, and the host says so.
#pragma once

#include <string>

namespace zylhost {

class UserFolderLock {
 public:
  enum class Outcome { Locked, HeldByAnother, Unlocked };
  static constexpr char kFileName[] = ".workbench.lock";

  UserFolderLock() = default;
  ~UserFolderLock() { Release(); }
  UserFolderLock(const UserFolderLock&) = delete;
  UserFolderLock& operator=(const UserFolderLock&) = delete;

  // Locks the folder (a Linux path, which exists); Unlocked when the lock file can't be made or the file system
  // offers no locks.  A lock held before is given back first.
  Outcome Take(const std::string& linuxFolder);
  void Release();

 private:
  int m_descriptor = -1;
};

}  // namespace zylhost
