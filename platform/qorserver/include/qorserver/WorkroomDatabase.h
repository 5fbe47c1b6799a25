// The workroom's database: the kernel's rights procedures, then the workroom's own tables and procedures
// ("workroom.sql") and its seed ("seed.sql") from the fixture folder (runner/fixtures/workroom).
#pragma once

#include <filesystem>
#include <string>

namespace qorserver {

class PgCluster;

// The SQL of the three files as one text, in GBK as the cluster's administrator takes it; empty with the
// reason in whyNot when a file can't be read.
std::string WorkroomDatabaseSql(const std::filesystem::path& kernelSql, const std::filesystem::path& fixtures,
                                std::string& whyNot);
// Runs it on the cluster.  False with the reason in whyNot.
bool LoadWorkroomDatabase(PgCluster& cluster, const std::filesystem::path& kernelSql,
                          const std::filesystem::path& fixtures, std::string& whyNot);

}  // namespace qorserver
