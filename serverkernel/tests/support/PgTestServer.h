// A PostgreSQL server of a test program's own: a cluster in a short temporary folder, reached only over a
// Unix socket in that folder, stopped and removed with the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyltest/TempFolder.h"

struct pg_conn;

namespace keelbrin::testing {

class PgTestServer {
 public:
  // Starts a server; null with the reason in whyNot when this machine can't run one.
  static std::unique_ptr<PgTestServer> Start(std::string& whyNot);
  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;
  ~PgTestServer();

  // A libpq connection string for the database "postgres" of this server.
  std::string ConnectionString() const;
  // Runs SQL (GBK) as the administrator; the first column of the first row, empty when none.  Throws on failure.
  std::string Execute(const std::string& sql);

 private:
  PgTestServer(std::string binFolder, bool asPostgresUser);
  bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string& whyNot) const;
  bool Boot(std::string& whyNot);
  void Stop();

  // In /tmp, whatever $TMPDIR says: the socket's path must stay within the limit of a Unix socket address.
  const zyltest::TempFolder m_temp{"kbpg", "/tmp"};
  const std::string m_folder = m_temp.Path().string();
  std::string m_binFolder;
  bool m_bAsPostgresUser;
  bool m_bRunning = false;
  pg_conn* m_admin = nullptr;
};

}  // namespace keelbrin::testing
