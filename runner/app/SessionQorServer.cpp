/*
 * Runs the qorserver child in a temporary folder and hands out request handlers that count what
 * they forward. The constructor starts the server and waits for its ready line; until m_bReady is
 * set, Link gives an empty handler. Handlers and ReportRequests share the counts in m_requests
 * under its mutex.
 */
#include "SessionQorServer.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "RunnerOutput.h"
#include "host/QorServerLink.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace zylqor {

namespace fs = std::filesystem;

SessionQorServer::SessionQorServer(const fs::path& fixtures) {
  std::string folder = (fs::temp_directory_path() / "zylqor-server-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return;
  m_folder = folder;
  const fs::path program = ProgramFolder() / "qorserver";
  if (!fs::exists(program)) {
    Print("no workroom server: " + program.string() + " is missing");
    return;
  }
  m_program = std::make_unique<ChildProgram>(
      program,
      std::vector<std::string>{"--socket", (m_folder / "qorserver.sock").string(), "--fixtures", fs::absolute(fixtures).string()},
      m_folder);  // its server log "qorsvr.log" goes there too
  m_bReady = m_program->ReadyWithin(kStartMs);
  Print(m_bReady ? "workroom server qorserver started" : "workroom server qorserver did not start");
}

zylhost::QorRequestHandler SessionQorServer::Link(const std::string& userId, const std::string& password) const {
  if (!m_bReady) return {};
  // The handler holds its own share of the counts, so its copies add to one table and it may
  // outlive this object.
  return [link = zylhost::LinkToQorServer(SocketPath(), userId, password),
          requests = m_requests](const CClntRequest& request) {
    {
      // The lock covers the counting only, so a slow request does not hold up other threads'
      // counts or the report.
      const std::lock_guard lock(requests->mutex);
      ++requests->byOperation[win::FieldText(request.m_szOperation)];
    }
    return link(request);
  };
}

void SessionQorServer::ReportRequests() const {
  const std::lock_guard lock(m_requests->mutex);
  int total = 0;
  for (const auto& [operation, count] : m_requests->byOperation) {
    Print("workroom server request " + win::GbkToUtf8(operation) + ": " + std::to_string(count));
    total += count;
  }
  Print(std::to_string(total) + " workroom server request(s)");
}

SessionQorServer::~SessionQorServer() {
  // A server that has already ended gets no "ended" line, but its folder is still removed.
  if (m_program && m_program->IsRunning()) {
    m_program->Stop(0);
    Print("workroom server qorserver ended");
  }
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

}  // namespace zylqor
