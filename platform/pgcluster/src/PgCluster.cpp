/*
 * Boots a private PostgreSQL server in a given folder and runs SQL against it over one connection.
 * Start picks the installed programs and the account to run them under; Boot then goes through
 * initdb, pg_ctl start and the connection, each step relying on the one before. A failed step
 * comes back as null with the reason in whyNot, while Execute throws. The running flag and the
 * connection tell Stop, which the destructor calls, what there is to undo.
 */
#include "pgcluster/PgCluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace pgcluster {
namespace fs = std::filesystem;

namespace {

constexpr const char* kServerUser = "postgres";

// The newest installed PostgreSQL's program folder, empty when there is none.
std::string NewestBinFolder() {
  std::vector<fs::path> folders;
  std::error_code error;
  // With an error code passed in, a missing folder gives an empty loop instead of an exception,
  // and so the empty result.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    if (fs::exists(entry.path() / "bin" / "initdb")) folders.push_back(entry.path() / "bin");
  }
  if (folders.empty()) return {};
  // Compares numbers, not text: as text "9" would sort after "16", as numbers 16 is last and is
  // the one returned.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
  });
  return folders.back();
}

}  // namespace

std::unique_ptr<PgCluster> PgCluster::Start(const fs::path& folder, std::string& whyNot) {
  const std::string binFolder = NewestBinFolder();
  if (binFolder.empty()) {
    whyNot = "PostgreSQL is not installed";
    return nullptr;
  }
  const bool asRoot = geteuid() == 0;
  const passwd* serverUser = asRoot ? getpwnam(kServerUser) : nullptr;
  if (asRoot && serverUser == nullptr) {
    whyNot = "running as root and there is no postgres user to run the server as";
    return nullptr;
  }
  std::unique_ptr<PgCluster> server(new PgCluster(folder.string(), binFolder, asRoot));
  // PostgreSQL refuses to run as root, and initdb creates its data folder in here as the postgres
  // user, so that user must own the folder before Boot.
  if (asRoot && chown(server->m_folder.c_str(), serverUser->pw_uid, serverUser->pw_gid) != 0) {
    whyNot = "cannot give the temporary folder to the postgres user";
    return nullptr;
  }
  // Dropping the object runs Stop, which also shuts down a server that started but could not be
  // connected to.
  if (!server->Boot(whyNot)) return nullptr;
  return server;
}

PgCluster::PgCluster(std::string folder, std::string binFolder, bool asPostgresUser)
    : m_folder(std::move(folder)), m_binFolder(std::move(binFolder)), m_bAsPostgresUser(asPostgresUser) {}

PgCluster::~PgCluster() { Stop(); }

bool PgCluster::Boot(std::string& whyNot) {
  const std::string data = m_folder + "/data";
  // -U fixes the superuser's name whichever account runs initdb, because ConnectionString logs in
  // under that name, without a password.
  if (!Run("initdb", {"-D", data, "-U", kServerUser, "-A", "trust", "--no-sync", "-E", "UTF8", "--locale=C.UTF-8"},
           whyNot))
    return false;
  // The server listens on a socket in the folder and on no TCP address; ConnectionString names the
  // same folder as its host.
  const std::string options = "-k " + m_folder + " -c listen_addresses='' -c fsync=off";
  if (!Run("pg_ctl", {"-D", data, "-l", m_folder + "/server.log", "-w", "-o", options, "start"}, whyNot)) return false;
  // Set before connecting, so that a failed connection still leads Stop to shut the server down.
  m_bRunning = true;
  m_admin = PQconnectdb(ConnectionString().c_str());
  // With GBK as the client encoding, SQL and results are GBK text while the database stores UTF-8.
  if (PQstatus(m_admin) != CONNECTION_OK || PQsetClientEncoding(m_admin, "GBK") != 0) {
    whyNot = std::string("cannot connect to the test server: ") + PQerrorMessage(m_admin);
    return false;
  }
  return true;
}

void PgCluster::Stop() {
  if (m_admin != nullptr) PQfinish(m_admin);
  m_admin = nullptr;
  std::string ignored;
  if (m_bRunning) Run("pg_ctl", {"-D", m_folder + "/data", "-m", "immediate", "-w", "stop"}, ignored);
  m_bRunning = false;
}

// Runs one of the server's programs, as the postgres user when the tests run as root, with its output in the
// folder's tool log.
bool PgCluster::Run(const std::string& program, const std::vector<std::string>& arguments,
                       std::string& whyNot) const {
  std::vector<std::string> command;
  if (m_bAsPostgresUser) command = {"runuser", "-u", kServerUser, "--"};
  command.push_back(m_binFolder + "/" + program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into command's strings, so command must not change from here until the
  // spawn.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string toolLog = m_folder + "/tools.log";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, toolLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The server's programs start with no signal blocked, whatever the caller blocks (the server program waits
  // for SIGINT and SIGTERM with them blocked).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without this flag the spawn ignores the mask set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The spawn result is tested first: after a failed spawn child is still 0, and waitpid would
  // wait for some other child.
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ostringstream output;
    output << std::ifstream(toolLog).rdbuf();
    whyNot = program + " failed: " + output.str();
    return false;
  }
  return true;
}

std::string PgCluster::ConnectionString() const {
  return "host=" + m_folder + " user=" + kServerUser + " dbname=postgres";
}

std::string PgCluster::Execute(const std::string& sql) {
  PGresult* result = PQexec(m_admin, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    throw std::runtime_error("SQL failed: " + message);
  }
  // No rows, no columns and an SQL NULL in the first cell all give an empty string.
  std::string first = PQntuples(result) > 0 && PQnfields(result) > 0 ? PQgetvalue(result, 0, 0) : "";
  PQclear(result);
  return first;
}

}  // namespace pgcluster
