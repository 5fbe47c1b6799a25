// A PostgreSQL server of a program's own: a cluster in a folder the caller gives (and removes), reached only over
// a Unix socket in that folder, stopped with the object.  The server program starts one for the runner's
// session, and the tests that need a database start one each.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;

namespace pgcluster {

class PgCluster {
 public:
  // Starts a server whose cluster and socket live in folder (which must exist, and be short: the socket's
  // path must stay within the limit of a Unix socket address); null with the reason in whyNot when this
  // machine can't run one.  Run as root, the folder is given to the postgres user, who runs the server.
  static std::unique_ptr<PgCluster> Start(const std::filesystem::path& folder, std::string& whyNot);
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;
  ~PgCluster();

  // A libpq connection string for the database "postgres" of this server.
  std::string ConnectionString() const;
  // Runs SQL (GBK) as the administrator; the first column of the first row, empty when none.  Throws on failure.
  std::string Execute(const std::string& sql);

 private:
  PgCluster(std::string folder, std::string binFolder, bool asPostgresUser);
  bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string& whyNot) const;
  bool Boot(std::string& whyNot);
  void Stop();

  std::string m_folder;
  std::string m_binFolder;
  bool m_bAsPostgresUser;
  bool m_bRunning = false;
  pg_conn* m_admin = nullptr;
};

}  // namespace pgcluster
