// The workroom's server program qorserver for a runner's session: qorserver from this program's folder, run
// in a folder of the session's own that holds its socket and its log, started before the modules log in and
// ended after them.  The
// server connection sends the requests of the workroom's route there (host/QorServerLink.h).
#pragma once

#include <filesystem>
#include <memory>

#include "ChildProgram.h"

namespace zylqor {

class SessionQorServer {
 public:
  // fixtures: the workroom's seed (runner/fixtures/workroom).
  explicit SessionQorServer(const std::filesystem::path& fixtures);
  ~SessionQorServer();
  SessionQorServer(const SessionQorServer&) = delete;
  SessionQorServer& operator=(const SessionQorServer&) = delete;

  // The server's socket; empty when it did not start.
  std::filesystem::path SocketPath() const { return m_bReady ? m_folder / "qorserver.sock" : std::filesystem::path(); }

 private:
  // Its database is made and loaded before it says "ready".
  static constexpr int kStartMs = 60000;

  std::filesystem::path m_folder;
  std::unique_ptr<ChildProgram> m_program;
  bool m_bReady = false;
};

}  // namespace zylqor
