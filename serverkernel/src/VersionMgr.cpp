/*
 * Caches the function list of each version as one string, filled from a stored procedure and
 * looked up by version code. A load builds its map without the lock and takes the write lock just
 * to swap, so lookups don't wait for the database.
 */
#include "keelbrin/VersionMgr.h"

#include <optional>

#include "ItemList.h"
#include "ProcedureCall.h"

int CVersionMgr::QryAllVersionFuncs() {
  const std::uint64_t ticket = m_loads.Ticket();
  std::string failure;
  // The one parameter selects a version; NULL asks for all of them.
  const auto rows = keelbrin::RunProcedure("dbo.spQryVerFuncs", {std::nullopt},
                                           {"无法取得数据库连接！", "查询版本功能失败！"}, failure);
  std::unordered_map<std::string, std::string> fresh;
  for (std::size_t row = 0; rows && row < rows->GetRowCount(); ++row) {
    const std::string version(keelbrin::TrimBlanks(rows->GetText(row, 1)));
    // Rows of one version are joined: columns 4 and 3 holding "A" and "12", then "B" and "7", give
    // "A12;B7;".
    fresh[version] += std::string(keelbrin::TrimBlanks(rows->GetText(row, 4))) +
                      std::string(keelbrin::TrimBlanks(rows->GetText(row, 3))) + ";";
  }
  const keelbrin::CReaderWriterGuard lock(m_lock, keelbrin::LockMode::Write);
  if (m_loads.MaySwap(ticket)) m_versionFuncs.swap(fresh);
  // Returns 1 when the query gave rows, even if MaySwap refused the swap.
  return rows ? 1 : 0;
}

std::string CVersionMgr::GetVerFuncIDs(const char* versionCode) {
  const std::string code(keelbrin::TrimBlanks(versionCode != nullptr ? versionCode : ""));
  const keelbrin::CReaderWriterGuard lock(m_lock, keelbrin::LockMode::Read);
  const auto found = m_versionFuncs.find(code);
  return found != m_versionFuncs.end() ? found->second : std::string();
}
