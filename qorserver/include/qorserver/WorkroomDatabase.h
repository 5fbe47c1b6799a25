// The workroom's database: the kernel's rights procedures, then the workroom's own tables and procedures
// (qorserver/sql/workroom.sql) and the seed of a fixture folder ("seed.sql", runner/fixtures/workroom).
#pragma once

#include <filesystem>
#include <string>

namespace pgcluster {
class PgCluster;
}

namespace qorserver {

struct WorkroomSqlFiles {
  std::filesystem::path kernel;    // the kernel's rights procedures
  std::filesystem::path workroom;  // the workroom's tables and procedures
  std::filesystem::path fixtures;  // the folder of "seed.sql"
};

// The SQL of the three files as one text, in GBK as the cluster's administrator takes it; empty with the
// reason in whyNot when a file can't be read.
std::string WorkroomDatabaseSql(const WorkroomSqlFiles& files, std::string& whyNot);
// Runs it on the cluster.  False with the reason in whyNot.
bool LoadWorkroomDatabase(pgcluster::PgCluster& cluster, const WorkroomSqlFiles& files, std::string& whyNot);

}  // namespace qorserver
