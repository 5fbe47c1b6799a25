/*
 * Holds a non-blocking exclusive lock on a file in a user's folder for as long as the file's
 * descriptor stays open.
 */
#include "host/UserFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "win/path.h"

namespace zylhost {

UserFolderLock::Outcome UserFolderLock::Take(const std::string& linuxFolder) {
  Release();
  const std::string path = linuxFolder + "/" + kFileName;
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (descriptor < 0) return Outcome::Unlocked;
  if (win::LockFile(descriptor, LOCK_EX | LOCK_NB) == 0) {
    m_descriptor = descriptor;
    return Outcome::Locked;
  }
  // errno is read before close, which may overwrite it; EWOULDBLOCK alone means that someone else
  // holds the lock.
  const bool held = errno == EWOULDBLOCK;
  ::close(descriptor);
  return held ? Outcome::HeldByAnother : Outcome::Unlocked;
}

void UserFolderLock::Release() {
  if (m_descriptor >= 0) ::close(m_descriptor);
  m_descriptor = -1;
}

}  // namespace zylhost
