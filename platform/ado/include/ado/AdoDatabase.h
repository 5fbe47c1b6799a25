// The database functions every local database of the module is reached through.
//
// Files are SQLite databases named by Windows paths (mapped with win::MapPath).  The functions keep no state
// of their own, work on the connection or row set the caller passes, and report through their results, never
// by an exception; an empty handle counts as a failure of the function's own kind.
//
// Database passwords are accepted and not used: a password cannot protect a SQLite file, so every file
// opens whatever password is given, and a password change touches no file.  The files are private to the
// user instead (created with mode 0600).
#pragma once

#include <optional>
#include <string_view>

#include "ado/AdoConnection.h"
#include "ado/AdoRecordset.h"
#include "win/cstring.h"

// 1 when opened; -1 when the file is missing, held open by another connection or no database (the handle
// then holds a closed connection).
int AdoOpenDatabase(AdoConnectionPtr& connection, const CString& path, const CString& password);
// 1 when a new, empty database file was made (mode 0600); 0 when the file exists or its folder is missing.
int AdoCreateDatabase(const CString& path);
// 1 when the file can be opened; 0 otherwise.  No file is changed (see above).
int AdoSetDatabasePassword(const CString& path, const CString& oldPassword, const CString& newPassword);

bool IsAdoOpen(const AdoConnectionPtr& connection);

// Runs one statement, its values bound in order.  1 when run; 0 when the connection is not open, the text is
// empty or the engine refused it.
int AdoExecute(const AdoConnectionPtr& connection, const CString& statement, const AdoParams& params = {});
// A static, updatable row set on the query; empty when the connection is not open, the text is empty or the
// engine refused it.
AdoRecordsetPtr AdoOpenRecordset(const AdoConnectionPtr& connection, const CString& query,
                                 const AdoParams& params = {});

// A forward-only, read-only pass over the rows a query answers, for a result read once in order: each field
// is read straight from the engine's current row, with the values AdoGetFieldString and AdoGetFieldInt give,
// and no row set is kept.  The connection is used for nothing else while the reader lives.
class AdoRowReader {
 public:
  // Runs query; not open when the connection is not open, the text is empty or the engine refused it.
  AdoRowReader(const AdoConnectionPtr& connection, const CString& query, const AdoParams& params = {});
  ~AdoRowReader();
  AdoRowReader(const AdoRowReader&) = delete;
  AdoRowReader& operator=(const AdoRowReader&) = delete;

  bool IsOpen() const { return statement_ != nullptr; }
  // The field of that name (ASCII letters without regard to case); nullopt when there is none.
  std::optional<int> Field(std::string_view name) const;
  // Moves to the next row (the first, at the first call); false after the last row and when the engine
  // failed to read one (Failed).
  bool MoveNext();
  bool Failed() const { return failed_; }
  // The current row's field as AdoGetFieldString gives it (not numeric); a field of nullopt gives "".
  CString GetString(std::optional<int> field) const;
  // The current row's field as AdoGetFieldInt gives it; a field of nullopt gives 0.
  int GetInt(std::optional<int> field) const;

 private:
  AdoConnectionPtr connection_;
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

// The field's value in the current row as text: in numeric mode the decimal form of its 32-bit integer
// value.  NULL, a missing field, no current row or (numeric mode) a value that is no integer give the
// default: "0" in numeric mode, "" otherwise.
CString AdoGetFieldString(const AdoRecordsetPtr& recordset, LPCSTR name, bool numeric);
// The integer AdoGetFieldString gives in numeric mode, without going through its text.
int AdoGetFieldInt(const AdoRecordsetPtr& recordset, LPCSTR name);
// Puts text into the field of the current row (written by the row set's Update).  A text longer than the
// field's defined size is first cut, in the caller's variable too, to the longest prefix of at most that
// many bytes that ends on a character boundary.  0 when put; -1 for a missing field or no current row.
int AdoPutFieldString(const AdoRecordsetPtr& recordset, LPCSTR name, CString& text);

// 1 when the file has a table of that name as the engine compares names (ASCII letters without regard to
// case, blanks count); 0 otherwise.
int AdoTableExists(const AdoConnectionPtr& connection, const CString& name);
// The file's version number of its own layout (the engine's user_version): 0 for a new file and when the
// connection is not open.
int AdoGetFileVersion(const AdoConnectionPtr& connection);
// 1 when the version number was set; 0 otherwise.
int AdoSetFileVersion(const AdoConnectionPtr& connection, int version);
// Appends the names of the file's tables (the engine's own excepted), in the order they were made.
void AdoListTables(const AdoConnectionPtr& connection, CStringArray& names);
