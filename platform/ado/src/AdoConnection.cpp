/*
 * Opens one SQLite file under an exclusive flock and runs statements on it, turning texts from GBK
 * to UTF-8 on the way in and back on the way out. Execute goes through Prepare, which keeps one
 * engine statement for each SQL text; BindAdoValue fills its parameters, and ColumnAdoValue reads
 * the fields for callers that step a statement themselves. Close leaves the last error message in
 * place.
 */
#include "ado/AdoConnection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win/gbk.h"

AdoConnection::~AdoConnection() { Close(); }

bool AdoConnection::Open(const std::string& linuxPath) {
  Close();
  lockDescriptor_ = ::open(linuxPath.c_str(), O_RDWR | O_CLOEXEC);
  if (lockDescriptor_ < 0) {
    error_ = std::string("cannot open the database file: ") + std::strerror(errno);
    return false;
  }
  // LOCK_NB makes a held file fail at once instead of waiting.
  if (::flock(lockDescriptor_, LOCK_EX | LOCK_NB) != 0) {
    error_ = "the database file is held open by another connection";
    Close();
    return false;
  }
  if (sqlite3_open_v2(linuxPath.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // The message comes from the engine handle, so it is taken before Close sets that to null.
    NoteEngineError();
    Close();
    return false;
  }
  // A file that is no database fails only when it is first read; find that out now.
  if (!Execute("SELECT count(*) FROM sqlite_master")) {
    Close();
    return false;
  }
  return true;
}

void AdoConnection::Close() {
  // Statements are finalized first, since sqlite3_close_v2 puts off the real close while any
  // remain. The lock descriptor goes last, so no other connection gets in while the engine still
  // has the file open.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (database_ != nullptr) {
    sqlite3_close_v2(database_);
    database_ = nullptr;
  }
  if (lockDescriptor_ >= 0) {
    ::close(lockDescriptor_);  // releases the flock
    lockDescriptor_ = -1;
  }
}

bool AdoConnection::Execute(std::string_view sql, const AdoParams& params) {
  sqlite3_stmt* statement = Prepare(sql, params);
  if (statement == nullptr) return false;
  StatementReset reset(statement);
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  if (step != SQLITE_DONE) return NoteEngineError();
  return true;
}

sqlite3_stmt* AdoConnection::Prepare(std::string_view sql, const AdoParams& params) {
  if (database_ == nullptr) {
    error_ = "the connection is not open";
    return nullptr;
  }
  auto found = statements_.find(std::string(sql));
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    const std::string utf8 = win::GbkToUtf8(sql);
    if (sqlite3_prepare_v3(database_, utf8.data(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
      NoteEngineError();
      return nullptr;
    }
    found = statements_.emplace(std::string(sql), statement).first;
  }
  sqlite3_stmt* statement = found->second;
  // A cached statement may still stand on a row, and the engine refuses to bind until it is reset,
  // so preparing the same text again ends a pass still reading it. Clearing makes a parameter that
  // params leaves out NULL instead of its value from the last run.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (BindAdoValue(statement, static_cast<int>(i + 1), params[i]) != SQLITE_OK) {
      NoteEngineError();
      return nullptr;
    }
  }
  return statement;
}

bool AdoConnection::NoteEngineError() {
  error_ = win::Utf8ToGbk(database_ != nullptr ? sqlite3_errmsg(database_) : "out of memory");
  return false;
}

int BindAdoValue(sqlite3_stmt* statement, int index, const AdoValue& value) {
  if (const auto* number = std::get_if<long long>(&value)) return sqlite3_bind_int64(statement, index, *number);
  if (const auto* text = std::get_if<std::string>(&value)) {
    const std::string utf8 = win::GbkToUtf8(*text);
    // SQLITE_TRANSIENT makes the engine copy the bytes, as utf8 ends with this block.
    return sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  return sqlite3_bind_null(statement, index);
}

AdoValue ColumnAdoValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return static_cast<long long>(sqlite3_column_int64(statement, column));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    // Floating-point values come here too and turn into text, 1.5 into "1.5". The text is fetched
    // before its length because fetching may convert the value.
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return win::Utf8ToGbk(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
  }
}
