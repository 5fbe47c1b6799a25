/*
 * Holds what a database call yields: an error with its records, or a set of rows read by position.
 * Rows count from 0 but columns from 1.
 */
#include "keelbrin/Database.h"

namespace keelbrin {

namespace {

std::string JoinDescriptions(const std::vector<DbErrorRecord>& records) {
  std::string text;
  for (const DbErrorRecord& record : records) text += (text.empty() ? "" : "; ") + record.description;
  return text;
}

}  // namespace

// The base class is built first, so the descriptions are joined before the records are moved away.
CDbError::CDbError(std::vector<DbErrorRecord> records, bool sessionBroken)
    : std::runtime_error(JoinDescriptions(records)), m_records(std::move(records)), m_bSessionBroken(sessionBroken) {}

CDbRowSet::CDbRowSet(std::size_t columnCount, std::vector<std::vector<DbValue>> rows)
    : m_nColumns(columnCount), m_rows(std::move(rows)) {
  // Every row gets exactly columnCount values, so GetValue can check the column against one
  // number.
  for (auto& row : m_rows) row.resize(columnCount);
}

const DbValue& CDbRowSet::GetValue(std::size_t row, std::size_t column) const {
  if (row >= m_rows.size() || column < 1 || column > m_nColumns) throw std::out_of_range("no such row or column");
  return m_rows[row][column - 1];
}

std::string CDbRowSet::GetText(std::size_t row, std::size_t column) const {
  const DbValue& value = GetValue(row, column);
  // A database null reads as the empty text; callers who must tell them apart use GetValue.
  return value.value_or(std::string());
}

}  // namespace keelbrin
