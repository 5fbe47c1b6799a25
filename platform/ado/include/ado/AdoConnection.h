// A connection to one local database file: SQLite behind the access functions of AdoDatabase.h.
//
// A connection holds its file exclusively: while it is open no other connection, of this process or another,
// can open the same file (an flock on the file), so callers open one connection per operation and close it
// before the next operation on that file.  Texts are GBK on this side and UTF-8 in the file.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

// A field value or a bound parameter: NULL, an integer, or a text (GBK; the bytes of a binary value).
using AdoValue = std::variant<std::monostate, long long, std::string>;
using AdoParams = std::vector<AdoValue>;

class AdoConnection {
 public:
  AdoConnection() = default;
  ~AdoConnection();
  AdoConnection(const AdoConnection&) = delete;
  AdoConnection& operator=(const AdoConnection&) = delete;

  // Opens an existing database file (a Linux path).  False, with ErrorText, when it is missing, held by
  // another connection or not a database.
  bool Open(const std::string& linuxPath);
  void Close();
  // Non-zero while open.
  int State() const { return database_ != nullptr ? 1 : 0; }

  // Runs one statement with its parameters bound in order; rows it answers are dropped.
  bool Execute(std::string_view sql, const AdoParams& params = {});
  bool BeginTrans() { return Execute("BEGIN"); }
  bool CommitTrans() { return Execute("COMMIT"); }
  bool RollbackTrans() { return Execute("ROLLBACK"); }
  // Keeps the engine's lock on the file from the next read until Close, so that each later statement skips
  // taking the lock again and looking for a journal to recover (the flock keeps other connections out
  // anyway).  For connections that mostly read: after a write the journal file stays until Close, and each
  // commit syncs it once more.  Should the engine refuse, it just goes on locking for each statement.
  void HoldEngineLock() { Execute("PRAGMA locking_mode=EXCLUSIVE"); }

  // The prepared statement for sql (GBK, like every text here), reset and with params bound; kept for reuse until Close.  Null, with
  // ErrorText, when it can't be prepared or bound.  The caller steps it and resets it (StatementReset).
  sqlite3_stmt* Prepare(std::string_view sql, const AdoParams& params = {});
  // The last error's message (GBK).
  const std::string& ErrorText() const { return error_; }
  // Takes the engine's message of its last failure as ErrorText; answers false for the caller to pass on.
  bool NoteEngineError();
  sqlite3* Handle() const { return database_; }

 private:

  sqlite3* database_ = nullptr;
  int lockDescriptor_ = -1;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::string error_;
};

using AdoConnectionPtr = std::shared_ptr<AdoConnection>;

// Resets a statement of AdoConnection::Prepare when the scope ends, so it holds no lock or row.
class StatementReset {
 public:
  explicit StatementReset(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementReset() {
    if (statement_ != nullptr) sqlite3_reset(statement_);
  }
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Binds a value to parameter index (1-based); texts go to the file as UTF-8.
int BindAdoValue(sqlite3_stmt* statement, int index, const AdoValue& value);
// The value of a result column; texts come back as GBK.
AdoValue ColumnAdoValue(sqlite3_stmt* statement, int column);
