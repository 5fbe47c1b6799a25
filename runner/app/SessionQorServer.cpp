#include "SessionQorServer.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "RunnerOutput.h"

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

SessionQorServer::~SessionQorServer() {
  if (m_program && m_program->IsRunning()) {
    m_program->Stop(0);
    Print("workroom server qorserver ended");
  }
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

}  // namespace zylqor
