// The workroom's server program qorserver for a runner's session: qorserver from this program's folder, run
// in a folder of the session's own that holds its socket and its log, started before the modules log in and
// ended after them.  The
// server connection sends the requests of the workroom's route there (host/QorServerLink.h), and the news
// viewer's service query; the session counts them by operation.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ChildProgram.h"
#include "host/QorClientResource.h"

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
  // A link to the server, logged in as the user (password in the clear, as the server fixture holds it), that
  // counts the requests it takes; one connection however often it is copied.  Empty when the server did not start.
  zylhost::QorRequestHandler Link(const std::string& userId, const std::string& password) const;
  // One line per operation the links took, with how often, in name order; then the total.
  void ReportRequests() const;

 private:
  struct RequestCounts {
    std::mutex mutex;
    std::map<std::string, int> byOperation;  // GBK
  };

  // Its database is made and loaded before it says "ready".
  static constexpr int kStartMs = 60000;

  std::filesystem::path m_folder;
  std::unique_ptr<ChildProgram> m_program;
  bool m_bReady = false;
  std::shared_ptr<RequestCounts> m_requests = std::make_shared<RequestCounts>();
};

}  // namespace zylqor
