/*
 * Joins the kernel, workroom and seed scripts into one GBK text and runs it on a cluster in a
 * single call.
 */
#include "qorserver/WorkroomDatabase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pgcluster/PgCluster.h"
#include "win/gbk.h"

namespace qorserver {

// An empty result means failure, with the unreadable file named in whyNot.
std::string WorkroomDatabaseSql(const WorkroomSqlFiles& files, std::string& whyNot) {
  std::string sql;
  for (const std::filesystem::path& file : {files.kernel, files.workroom, files.fixtures / "seed.sql"}) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
      whyNot = "cannot read " + file.string();
      return {};
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // The newline keeps a script's last line from running into the next script's first.
    sql += text.str() + "\n";
  }
  return win::Utf8ToGbk(sql);
}

bool LoadWorkroomDatabase(pgcluster::PgCluster& cluster, const WorkroomSqlFiles& files, std::string& whyNot) {
  const std::string sql = WorkroomDatabaseSql(files, whyNot);
  if (sql.empty()) return false;
  try {
    cluster.Execute(sql);
    return true;
  } catch (const std::exception& error) {
    whyNot = error.what();
    return false;
  }
}

}  // namespace qorserver
