// The relay program ferrywell, for a runner's session.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace zylqor {

// The relay program for the session: ferrywell from this program's folder, reachable in a folder of the
// session's own, started before the modules log in and ended after them with the close command (1).
class SessionRelay {
 public:
  SessionRelay();
  ~SessionRelay();
  SessionRelay(const SessionRelay&) = delete;
  SessionRelay& operator=(const SessionRelay&) = delete;

 private:
  static constexpr int kWaitMs = 10000;

  void Start(const std::filesystem::path& program);
  // The relay says "ready" on its stdout once plug-ins can reach it.
  bool ReadyWithin(int milliseconds) const;
  bool ExitsWithin(int milliseconds) const;
  static void SendCloseCommand();

  std::filesystem::path m_folder;
  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_output = -1;
};

}  // namespace zylqor
