/*
 * Runs a query to its end, keeps a copy of the rows in memory and writes changes back with SQL
 * statements built for one row at a time. Open fills the columns and rows; the Move methods shift
 * position_ over that copy, and values put into the current row stay there until Update sends
 * them. A changed row also keeps the values it had before, because the statements find the table
 * row by comparing every column with them. Writing needs an open connection and a single source
 * table; without either, AddNew, Update and Delete fail and leave their reason in error_.
 */
#include "ado/AdoRecordset.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "win/gbk.h"

namespace {

// n of a declared type "TEXT(n)"; kAdoLongValueSize for any other type.
std::size_t DefinedSizeOf(const char* declaredType) {
  // "TEXT(20)" in either case gives 20. "TEXT()" and "TEXT(0)" parse as 0, and "TEXT(10,2)" stops
  // at the comma, so these three count as long values.
  if (declaredType == nullptr || strncasecmp(declaredType, "TEXT(", 5) != 0) return kAdoLongValueSize;
  char* end = nullptr;
  const unsigned long length = std::strtoul(declaredType + 5, &end, 10);
  return *end == ')' && length > 0 ? length : kAdoLongValueSize;
}

std::string JoinedColumns(const std::vector<std::string>& names, std::string_view suffix, std::string_view separator) {
  std::string joined;
  for (const std::string& name : names) {
    // A quoted name is never empty, so an empty string here means the first name. Names a and b
    // with suffix "=?" and separator "," give "a"=?,"b"=?.
    if (!joined.empty()) joined += separator;
    joined += QuoteSqlIdentifier(name);
    joined += suffix;
  }
  return joined;
}

// A name of the file as GBK, for the statements; nullopt when there is none or it does not convert back
// unchanged (bytes that are no UTF-8), since the statement would then name another table or column.
std::optional<std::string> StatementName(const char* utf8) {
  if (utf8 == nullptr) return std::nullopt;
  std::string gbk = win::Utf8ToGbk(utf8);
  if (win::GbkToUtf8(gbk) != utf8) return std::nullopt;
  return gbk;
}

}  // namespace

std::string QuoteSqlIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    // A quote inside the name is doubled so that it can't end the identifier early: a"b becomes
    // "a""b".
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::shared_ptr<AdoRecordset> AdoRecordset::Open(AdoConnectionPtr connection, std::string_view query,
                                                 const AdoParams& params, std::string& error) {
  sqlite3_stmt* statement = connection->Prepare(query, params);
  if (statement == nullptr) {
    error = connection->ErrorText();
    return nullptr;
  }
  StatementReset reset(statement);
  std::shared_ptr<AdoRecordset> recordset(new AdoRecordset());
  recordset->connection_ = connection;
  if (!recordset->ReadColumns(statement)) {
    error = recordset->error_;
    return nullptr;
  }
  const int columnCount = sqlite3_column_count(statement);
  int step;
  // All rows are fetched here, so later moves and counts need no statement.
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    row.values.reserve(static_cast<std::size_t>(columnCount));
    for (int column = 0; column < columnCount; ++column) row.values.push_back(ColumnAdoValue(statement, column));
    recordset->rows_.push_back(std::move(row));
  }
  recordset->liveRows_ = static_cast<long>(recordset->rows_.size());
  // The loop also ends on an engine error. The rows read up to then are dropped with the
  // recordset, so a caller gets a whole result or none.
  if (step != SQLITE_DONE) {
    connection->NoteEngineError();
    error = connection->ErrorText();
    return nullptr;
  }
  return recordset;
}

// Names, declared sizes and the table the columns come from (none when they come from several or from
// expressions: such a row set can't write).  Names are kept as GBK, the form of the statements they go into.
bool AdoRecordset::ReadColumns(sqlite3_stmt* statement) {
  const int columnCount = sqlite3_column_count(statement);
  bool oneTable = columnCount > 0;
  for (int column = 0; column < columnCount; ++column) {
    Column info;
    info.name = win::Utf8ToGbk(sqlite3_column_name(statement, column));
    info.definedSize = DefinedSizeOf(sqlite3_column_decltype(statement, column));
    const auto table = StatementName(sqlite3_column_table_name(statement, column));
    const auto origin = StatementName(sqlite3_column_origin_name(statement, column));
    // An expression has no table or origin name. The first column has nothing to be compared with
    // and sets table_ for the others.
    if (!table || !origin || (column > 0 && table_ != *table)) {
      oneTable = false;
    } else {
      table_ = *table;
      info.name = *origin;
    }
    columns_.push_back(std::move(info));
  }
  // A table name may remain from the columns before the one that broke the rule. The writing
  // methods take an empty table_ as the sign that the set is read-only.
  if (!oneTable) table_.clear();
  return true;
}

// The columns stay, so DefinedSize still answers. With no rows left IsBOF and IsEOF are both true,
// and with no connection the writing methods fail.
void AdoRecordset::Close() {
  rows_.clear();
  liveRows_ = 0;
  connection_.reset();
}

// Counts a row from AddNew on, even before Update, and leaves out deleted rows, which stay in
// rows_.
long AdoRecordset::RecordCount() const { return liveRows_; }

// The positions just outside the rows are -1 and rows_.size(). When no live row is left, both ends
// are reported wherever position_ stands.
bool AdoRecordset::IsBOF() const { return position_ < 0 || RecordCount() == 0; }
bool AdoRecordset::IsEOF() const { return position_ >= static_cast<long>(rows_.size()) || RecordCount() == 0; }

void AdoRecordset::MoveFirst() {
  position_ = 0;
  SkipDeleted(1);
}

void AdoRecordset::MoveLast() {
  position_ = static_cast<long>(rows_.size()) - 1;
  SkipDeleted(-1);
}

void AdoRecordset::MoveNext() {
  // Stopping at rows_.size() means that one MovePrevious leads back to the last live row, however
  // often MoveNext was called at the end.
  if (position_ < static_cast<long>(rows_.size())) ++position_;
  SkipDeleted(1);
}

void AdoRecordset::MovePrevious() {
  if (position_ >= 0) --position_;
  SkipDeleted(-1);
}

// Moves on in direction (1 or -1) past deleted rows, up to just outside the rows.
void AdoRecordset::SkipDeleted(int direction) {
  // With rows 1 and 2 of four deleted, MoveNext from row 0 steps to 1 and slides on to 3.
  while (position_ >= 0 && position_ < static_cast<long>(rows_.size()) &&
         rows_[static_cast<std::size_t>(position_)].deleted) {
    position_ += direction;
  }
}

// Null outside the rows and on a deleted row, where position_ stays after Delete until the next
// move. The pointer goes into rows_, so AddNew and Close can invalidate it.
AdoRecordset::Row* AdoRecordset::CurrentRow() {
  if (position_ < 0 || position_ >= static_cast<long>(rows_.size())) return nullptr;
  Row& row = rows_[static_cast<std::size_t>(position_)];
  return row.deleted ? nullptr : &row;
}

// Field names compare without regard to ASCII case, as the engine's do.
std::optional<std::size_t> AdoRecordset::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The sizes must match first, since strncasecmp alone would accept a longer column name that
    // starts with name. Of two columns with the same name the first is found.
    if (columns_[i].name.size() == name.size() && strncasecmp(columns_[i].name.c_str(), name.data(), name.size()) == 0) {
      return i;
    }
  }
  return std::nullopt;
}

// Returns false so that a caller can record the reason and fail in one statement.
bool AdoRecordset::Fail(std::string text) {
  error_ = std::move(text);
  return false;
}

// Gives the value as last put, whether or not Update has sent it. The pointer goes into the row
// and does not outlive it.
const AdoValue* AdoRecordset::GetCollect(std::string_view name) {
  const auto column = FindColumn(name);
  if (!column) {
    Fail("no field " + std::string(name));
    return nullptr;
  }
  const Row* row = CurrentRow();
  if (row == nullptr) {
    Fail("no current row");
    return nullptr;
  }
  return &row->values[*column];
}

bool AdoRecordset::PutCollect(std::string_view name, AdoValue value) {
  const auto column = FindColumn(name);
  if (!column) return Fail("no field " + std::string(name));
  Row* row = CurrentRow();
  if (row == nullptr) return Fail("no current row");
  // Only the first put since the last write saves the row, so further puts can't overwrite the
  // values the table still holds. A row not yet in the table has nothing to be matched with.
  if (row->inTable && row->stored.empty()) row->stored = row->values;
  row->values[*column] = std::move(value);
  return true;
}

std::optional<std::size_t> AdoRecordset::DefinedSize(std::string_view name) const {
  const auto column = FindColumn(name);
  if (!column) return std::nullopt;
  return columns_[*column].definedSize;
}

// Only the copy grows here: the new row becomes the current one, and Update inserts it.
bool AdoRecordset::AddNew() {
  if (connection_ == nullptr || table_.empty()) return Fail("the row set can't add rows");
  Row row;
  row.values.resize(columns_.size());
  row.inTable = false;
  rows_.push_back(std::move(row));
  ++liveRows_;
  position_ = static_cast<long>(rows_.size()) - 1;
  return true;
}

bool AdoRecordset::Update() {
  Row* row = CurrentRow();
  if (row == nullptr) return Fail("no current row");
  if (connection_ == nullptr || table_.empty()) return Fail("the row set can't write rows");
  return row->inTable ? Change(*row) : Insert(*row);
}

bool AdoRecordset::Insert(Row& row) {
  std::vector<std::string> names;
  AdoParams values;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // Unset columns are left out of the statement, so the table's own defaults apply to them.
    if (std::holds_alternative<std::monostate>(row.values[i])) continue;
    names.push_back(columns_[i].name);
    values.push_back(row.values[i]);
  }
  std::string sql = "INSERT INTO " + QuotedTable();
  if (names.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    // Three names give a string of five commas, and every second place from 0 becomes a mark:
    // "?,?,?". With no names the size would wrap below zero, which the branch above prevents.
    std::string placeholders(names.size() * 2 - 1, ',');
    for (std::size_t i = 0; i < placeholders.size(); i += 2) placeholders[i] = '?';
    sql += "(" + JoinedColumns(names, "", ",") + ") VALUES(" + placeholders + ")";
  }
  if (!connection_->Execute(sql, values)) return Fail(connection_->ErrorText());
  FindAutoIncrementColumns();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The engine keeps this number per connection, so it has to be read before the connection
    // inserts another row.
    if (columns_[i].autoIncrement) row.values[i] = static_cast<long long>(sqlite3_last_insert_rowid(connection_->Handle()));
  }
  // Set only after success, so a failed insert can be tried again with Update. From here on Update
  // changes the row instead of inserting it.
  row.inTable = true;
  return true;
}

// The counter the engine gives an appended row is read back into the row set, as a static row set shows it.
void AdoRecordset::FindAutoIncrementColumns() {
  // The lookup runs once per recordset, at its first successful insert.
  if (autoIncrementKnown_) return;
  autoIncrementKnown_ = true;
  for (Column& column : columns_) {
    int primaryKey = 0;
    int autoIncrement = 0;
    // The names are kept as GBK for the statements, while this call takes UTF-8.
    if (sqlite3_table_column_metadata(connection_->Handle(), nullptr, win::GbkToUtf8(table_).c_str(),
                                      win::GbkToUtf8(column.name).c_str(), nullptr, nullptr, nullptr, &primaryKey,
                                      &autoIncrement) == SQLITE_OK) {
      column.autoIncrement = primaryKey != 0 && autoIncrement != 0;
    }
  }
}

// The values the table is expected to hold: the saved ones after a put, otherwise the current
// ones.
const std::vector<AdoValue>& AdoRecordset::StoredValues(const Row& row) const {
  return row.stored.empty() ? row.values : row.stored;
}

bool AdoRecordset::Change(Row& row) {
  std::vector<std::string> names;
  AdoParams values;
  if (row.stored.empty()) return true;  // nothing was put
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (row.values[i] == row.stored[i]) continue;
    names.push_back(columns_[i].name);
    values.push_back(row.values[i]);
  }
  if (names.empty()) return true;
  // Parameters bind in the order of the marks: the new values for SET first, then every stored
  // value for WHERE. With columns a, b and c and only b changed, that is one value followed by
  // three.
  values.insert(values.end(), row.stored.begin(), row.stored.end());
  const std::string sql = "UPDATE " + QuotedTable() + " SET " + JoinedColumns(names, "=?", ",") + MatchingRowClause();
  if (!connection_->Execute(sql, values)) return Fail(connection_->ErrorText());
  // When no row matches, the subquery gives NULL and nothing is changed. This also happens when
  // another writer has altered one of the values. The stored values are kept then.
  if (sqlite3_changes(connection_->Handle()) != 1) return Fail("the row is no longer in the table");
  // The current values are now those of the table and serve for the next match.
  row.stored.clear();
  return true;
}

bool AdoRecordset::Delete() {
  Row* row = CurrentRow();
  if (row == nullptr) return Fail("no current row");
  if (connection_ == nullptr || table_.empty()) return Fail("the row set can't delete rows");
  // A row that was never inserted is only dropped from the copy.
  if (row->inTable) {
    const std::string sql = "DELETE FROM " + QuotedTable() + MatchingRowClause();
    if (!connection_->Execute(sql, StoredValues(*row))) return Fail(connection_->ErrorText());
    if (sqlite3_changes(connection_->Handle()) != 1) return Fail("the row is no longer in the table");
  }
  // Marking the row instead of erasing it keeps the indexes of the other rows, and so position_,
  // valid.
  row->deleted = true;
  --liveRows_;
  return true;
}

std::string AdoRecordset::QuotedTable() const { return QuoteSqlIdentifier(table_); }

// " WHERE rowid=(the first row of the table holding the stored values)", to be bound with a row's stored values.
std::string AdoRecordset::MatchingRowClause() const {
  std::vector<std::string> names;
  for (const Column& column : columns_) names.push_back(column.name);
  // IS is used because "=" is never true for NULL, so a row with an empty column would not be
  // found. LIMIT 1 keeps a write to one row when several are identical. There is one mark per
  // column, in the order of columns_, as in a row's values.
  return " WHERE rowid=(SELECT rowid FROM " + QuotedTable() + " WHERE " + JoinedColumns(names, " IS ?", " AND ") +
         " LIMIT 1)";
}
