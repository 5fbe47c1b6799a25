// The relay program ferrywell, for a runner's session.
#pragma once

#include <filesystem>
#include <memory>

#include "ChildProgram.h"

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
  static void SendCloseCommand();

  std::filesystem::path m_folder;
  // The relay says "ready" on its stdout once plug-ins can reach it.
  std::unique_ptr<ChildProgram> m_program;
};

}  // namespace zylqor
