// The workroom's server program: a PostgreSQL cluster of its own in a temporary folder, loaded with the
// kernel's rights procedures and the workroom's tables and seed, and the server on a Unix socket until SIGINT
// or SIGTERM.
//
//   qorserver --socket PATH [--fixtures FOLDER] [--kernel-sql FILE] [--workroom-sql FILE]
//
// It prints "ready" on a line of its own once it serves, or the reason it can't and exits with 1.
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "pgcluster/PgCluster.h"
#include "qorserver/QorServer.h"
#include "qorserver/QorSocketServer.h"
#include "qorserver/WorkroomDatabase.h"

namespace fs = std::filesystem;

namespace {

// The build gives the default SQL files and seed folder relative to its build folder, the parent of this
// program's folder (bin/).
fs::path InBuildFolder(const char* relative) {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / relative).lexically_normal();
}

struct Options {
  fs::path socket;
  qorserver::WorkroomSqlFiles sql{InBuildFolder(QORSERVER_KERNEL_SQL), InBuildFolder(QORSERVER_WORKROOM_SQL),
                                  InBuildFolder(QORSERVER_WORKROOM_FIXTURES)};
};

bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--socket") options.socket = argv[i + 1];
    else if (name == "--fixtures") options.sql.fixtures = argv[i + 1];
    else if (name == "--kernel-sql") options.sql.kernel = argv[i + 1];
    else if (name == "--workroom-sql") options.sql.workroom = argv[i + 1];
    else return false;
  }
  return argc % 2 == 1 && !options.socket.empty();
}

int Fail(const std::string& reason) {
  std::cout << "qorserver: " << reason << std::endl;
  return 1;
}

// The cluster's folder: short, since its socket's path must fit a Unix socket address.
struct ClusterFolder {
  std::string path = "/tmp/qorpg-XXXXXX";
  bool made = ::mkdtemp(path.data()) != nullptr;
  ~ClusterFolder() {
    std::error_code ignored;
    if (made) fs::remove_all(path, ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options))
    return Fail("usage: qorserver --socket PATH [--fixtures FOLDER] [--kernel-sql FILE] [--workroom-sql FILE]");
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread: the signals wait for sigwait below

  const ClusterFolder folder;
  if (!folder.made) return Fail("cannot make the database's folder");
  std::string whyNot;
  std::unique_ptr<pgcluster::PgCluster> database = pgcluster::PgCluster::Start(folder.path, whyNot);
  if (!database) return Fail(whyNot);
  if (!qorserver::LoadWorkroomDatabase(*database, options.sql, whyNot)) return Fail(whyNot);
  qorserver::CQorServer server;
  if (!server.Start(database->ConnectionString(), whyNot)) return Fail(whyNot);
  qorserver::CQorSocketServer front(server);
  if (!front.Listen(options.socket, whyNot)) return Fail(whyNot);
  std::cout << "ready" << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  front.Stop();
  return 0;
}
