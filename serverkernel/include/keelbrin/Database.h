// The server database as the kernel and its handlers use it: sessions that run stored procedures with
// positional parameters and give back rows.
//
// Texts travel in GBK, the code page of the system's texts, in both directions.  A procedure's name is
// fixed in the calling code; every value is a bound parameter, never part of the statement text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keelbrin {

// A parameter or column value: text, or SQL NULL.
using DbValue = std::optional<std::string>;

// One error record of a failed database operation, as the database described it.
struct DbErrorRecord {
  std::string description;
  // Set when the operation gave up at one of the session's time limits (a lock waited for too long, a
  // statement ran too long): nothing of it was kept, and it may succeed when asked again.
  bool timedOut = false;
};

// A failed database operation: its error records, and whether the session can no longer be used.
class CDbError : public std::runtime_error {
 public:
  CDbError(std::vector<DbErrorRecord> records, bool sessionBroken);

  const std::vector<DbErrorRecord>& Records() const { return m_records; }
  bool IsSessionBroken() const { return m_bSessionBroken; }

 private:
  std::vector<DbErrorRecord> m_records;
  bool m_bSessionBroken;
};

// The rows a procedure returned.  Columns are numbered from 1, as the procedures' definitions count them.
class CDbRowSet {
 public:
  CDbRowSet() = default;
  // Every row holds columnCount values.
  CDbRowSet(std::size_t columnCount, std::vector<std::vector<DbValue>> rows);

  std::size_t GetRowCount() const { return m_rows.size(); }
  std::size_t GetColumnCount() const { return m_nColumns; }
  // The value in row (from 0) and column (from 1); std::out_of_range outside the set.
  const DbValue& GetValue(std::size_t row, std::size_t column) const;
  // The text of a value; NULL reads as an empty text.
  std::string GetText(std::size_t row, std::size_t column) const;

 private:
  std::size_t m_nColumns = 0;
  std::vector<std::vector<DbValue>> m_rows;
};

// One open database session.
class IDbSession {
 public:
  virtual ~IDbSession() = default;
  // Runs the stored procedure named `procedure` ("schema.name") with the parameters in order and returns
  // its rows.  Throws CDbError on failure.
  virtual CDbRowSet CallProcedure(std::string_view procedure, std::span<const DbValue> parameters) = 0;
};

// Opens sessions on one kind of database.
class IDbConnector {
 public:
  virtual ~IDbConnector() = default;
  // Opens a session as the connection string says.  Throws CDbError when it can't.
  virtual std::unique_ptr<IDbSession> Open(std::string_view connectionString) = 0;
};

// PostgreSQL: the connection string is a libpq connection string; procedures are set-returning or scalar
// functions, called with parameters of unspecified type so that the server picks the function's own.
std::shared_ptr<IDbConnector> MakePostgresConnector();

}  // namespace keelbrin
