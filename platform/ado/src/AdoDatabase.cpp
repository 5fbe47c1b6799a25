/*
 * Wraps connections and row sets in free functions that answer failures with a code, an empty
 * handle or a default value. Opening and creating map the Windows path first; nearly everything
 * else starts by checking that the handle is there and open. Fields read through a row set and
 * through AdoRowReader pass through the same two conversions, PlainText and NumericValue, so both
 * ways give equal results for equal values.
 */
#include "ado/AdoDatabase.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"

namespace {

// The engine's own tables, named "sqlite_" in any case, are no tables of the file's.
constexpr std::string_view kEngineTablePrefix = "sqlite_";
// The underscore is a wildcard in LIKE, hence the escape: without it a user table named
// "sqliteXdata" would be left out as well. LIKE ignores the case of ASCII letters, which agrees
// with IsEngineTableName.
constexpr char kUserTablesQuery[] =
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid";

bool IsEngineTableName(std::string_view name) {
  return name.size() >= kEngineTablePrefix.size() &&
         strncasecmp(name.data(), kEngineTablePrefix.data(), kEngineTablePrefix.size()) == 0;
}

// The 32-bit integer form of a value: 0 for NULL and for a text or binary value that is no integer.
int NumericValue(const AdoValue& value) {
  long long number = 0;
  if (const auto* integer = std::get_if<long long>(&value)) {
    number = *integer;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    char* end = nullptr;
    errno = 0;
    number = std::strtoll(text->c_str(), &end, 10);
    // The whole text must be one number: "12" gives 12, while "12a" stops at the "a" and gives 0.
    // errno is cleared before the call because strtoll sets it on overflow but never resets it.
    if (text->empty() || *end != '\0' || errno != 0) return 0;
  }
  // Only the low 32 bits are kept, so 4294967297 becomes 1.
  return static_cast<int>(static_cast<std::int32_t>(number));
}

// Integers keep their full 64 bits here, unlike in NumericValue. NULL and an empty text both give
// "", so a caller can't tell them apart.
CString PlainText(const AdoValue& value) {
  if (const auto* integer = std::get_if<long long>(&value)) {
    CString formatted;
    formatted.Format("%lld", *integer);
    return formatted;
  }
  if (const auto* text = std::get_if<std::string>(&value)) return CString(*text);
  return "";
}

}  // namespace

int AdoOpenDatabase(AdoConnectionPtr& connection, const CString& path, const CString& /*password*/) {
  // Replacing the handle before opening lets go of the connection it held. If that was the last
  // reference, its flock is released in time for the same file to be opened again.
  connection = std::make_shared<AdoConnection>();
  return connection->Open(win::MapPath(path.GetString())) ? 1 : -1;
}

int AdoCreateDatabase(const CString& path) {
  // An empty file is an empty database to the engine.
  const int descriptor =
      ::open(win::MapPathForCreate(path.GetString()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return 0;
  // The process's umask can take bits away from the mode given to open; fchmod sets exactly 0600
  // whatever the umask is.
  const bool privateToUser = ::fchmod(descriptor, 0600) == 0;
  ::close(descriptor);
  return privateToUser ? 1 : 0;
}

int AdoSetDatabasePassword(const CString& path, const CString& /*oldPassword*/, const CString& /*newPassword*/) {
  // The local connection closes on return, so the file is not kept locked. A file that another
  // connection holds gives 0.
  AdoConnection connection;
  return connection.Open(win::MapPath(path.GetString())) ? 1 : 0;
}

bool IsAdoOpen(const AdoConnectionPtr& connection) { return connection != nullptr && connection->State() != 0; }

// The connection keeps a prepared statement for each different text until it closes. Values that
// vary belong in params, so that one statement serves them all.
int AdoExecute(const AdoConnectionPtr& connection, const CString& statement, const AdoParams& params) {
  if (!IsAdoOpen(connection) || statement.IsEmpty()) return 0;
  return connection->Execute(statement.GetString(), params) ? 1 : 0;
}

AdoRecordsetPtr AdoOpenRecordset(const AdoConnectionPtr& connection, const CString& query, const AdoParams& params) {
  if (!IsAdoOpen(connection) || query.IsEmpty()) return nullptr;
  std::string error;
  return AdoRecordset::Open(connection, query.GetString(), params, error);
}

AdoRowReader::AdoRowReader(const AdoConnectionPtr& connection, const CString& query, const AdoParams& params) {
  if (!IsAdoOpen(connection) || query.IsEmpty()) return;
  // Sharing ownership keeps the connection, and with it the cached statement, alive until the
  // destructor has reset it.
  connection_ = connection;
  statement_ = connection->Prepare(query.GetString(), params);
}

AdoRowReader::~AdoRowReader() {
  // Frees the statement's read lock and row for the connection's next use.
  if (statement_ != nullptr) sqlite3_reset(statement_);
}

std::optional<int> AdoRowReader::Field(std::string_view name) const {
  const int fields = statement_ != nullptr ? sqlite3_column_count(statement_) : 0;
  for (int field = 0; field < fields; ++field) {
    const std::string fieldName = win::Utf8ToGbk(sqlite3_column_name(statement_, field));
    // The sizes are compared first because strncasecmp looks only at the length of name, and "id"
    // would otherwise match a column "idx". When two columns share a name, the first one wins. The
    // search runs on each call, so look a field up once before looping over the rows.
    if (fieldName.size() == name.size() && strncasecmp(fieldName.data(), name.data(), name.size()) == 0) return field;
  }
  return std::nullopt;
}

bool AdoRowReader::MoveNext() {
  // A failure is final for this reader. Callers also stop at the first false, since stepping a
  // finished statement again makes the engine start the query over.
  if (statement_ == nullptr || failed_) return false;
  const int step = sqlite3_step(statement_);
  if (step == SQLITE_ROW) return true;
  if (step != SQLITE_DONE) {
    connection_->NoteEngineError();
    failed_ = true;
  }
  return false;
}

CString AdoRowReader::GetString(std::optional<int> field) const {
  return field ? PlainText(ColumnAdoValue(statement_, *field)) : CString();
}

int AdoRowReader::GetInt(std::optional<int> field) const {
  return field ? NumericValue(ColumnAdoValue(statement_, *field)) : 0;
}

CString AdoGetFieldString(const AdoRecordsetPtr& recordset, LPCSTR name, bool numeric) {
  // Going through AdoGetFieldInt gives "0" for a null row set, a missing field or NULL, where the
  // plain form gives "".
  if (numeric) {
    CString formatted;
    formatted.Format("%d", AdoGetFieldInt(recordset, name));
    return formatted;
  }
  const AdoValue* value = recordset != nullptr ? recordset->GetCollect(name) : nullptr;
  return value != nullptr ? PlainText(*value) : CString();
}

int AdoGetFieldInt(const AdoRecordsetPtr& recordset, LPCSTR name) {
  const AdoValue* value = recordset != nullptr ? recordset->GetCollect(name) : nullptr;
  return value != nullptr ? NumericValue(*value) : 0;
}

int AdoPutFieldString(const AdoRecordsetPtr& recordset, LPCSTR name, CString& text) {
  if (recordset == nullptr) return -1;
  const auto definedSize = recordset->DefinedSize(name);
  if (!definedSize) return -1;
  // Sizes count GBK bytes, not characters. Three two-byte characters are 6 bytes; for a field of
  // size 5 they are cut to 4, as a fifth byte would split the third character.
  if (static_cast<std::size_t>(text.GetLength()) > *definedSize) {
    text = CString(win::CutAtCharBoundary(std::string_view(text.GetString(), text.GetLength()), *definedSize));
  }
  return recordset->PutCollect(name, std::string(text.GetString(), text.GetLength())) ? 0 : -1;
}

int AdoTableExists(const AdoConnectionPtr& connection, const CString& name) {
  if (name.IsEmpty() || !IsAdoOpen(connection)) return 0;
  const std::string utf8 = win::GbkToUtf8(std::string_view(name.GetString(), name.GetLength()));
  // The look-up takes a C string, which would end at an embedded zero byte and test a shorter name
  // than the one asked for.
  if (utf8.find('\0') != std::string::npos || IsEngineTableName(utf8)) return 0;
  // The engine's own look-up of a table (a view fails it): names compare exactly as in statements.
  const int found = sqlite3_table_column_metadata(connection->Handle(), nullptr, utf8.c_str(), nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr);
  return found == SQLITE_OK ? 1 : 0;
}

int AdoGetFileVersion(const AdoConnectionPtr& connection) {
  if (!IsAdoOpen(connection)) return 0;
  sqlite3_stmt* statement = connection->Prepare("PRAGMA user_version");
  if (statement == nullptr) return 0;
  // The statement stays cached after this call, so it must be reset on each way out or it would go
  // on holding its read lock.
  StatementReset reset(statement);
  return sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
}

int AdoSetFileVersion(const AdoConnectionPtr& connection, int version) {
  // A pragma takes no bound value; the number is formatted into it.
  return AdoExecute(connection, "PRAGMA user_version=" + std::to_string(version));
}

void AdoListTables(const AdoConnectionPtr& connection, CStringArray& names) {
  if (!IsAdoOpen(connection)) return;
  sqlite3_stmt* statement = connection->Prepare(kUserTablesQuery);
  if (statement == nullptr) return;
  StatementReset reset(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // A table's name in sqlite_master is a text, so std::get finds its string; it would throw on
    // any other kind of value.
    names.Add(CString(std::get<std::string>(ColumnAdoValue(statement, 0))));
  }
}
