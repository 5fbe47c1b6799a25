// A static, updatable row set: every row a query answers, read at once, walked both ways, changed in place.
//
// Rows are kept in memory in the query's order, so the record count is exact at once.  A row set whose
// columns all come from one table can add, change and delete rows of that table.  A changed or deleted row
// is found in the table by all of its values as they were read (the first row with those values), the way
// an optimistic cursor finds it; a table with an AUTOINCREMENT column is searched by that key.  Changes made
// with PutCollect are written by Update only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/AdoConnection.h"

// The defined size of a long text or a column that has no declared length.
constexpr std::size_t kAdoLongValueSize = 536870910;

class AdoRecordset {
 public:
  // Runs query on an open connection.  Null, with error set, when the query fails.
  static std::shared_ptr<AdoRecordset> Open(AdoConnectionPtr connection, std::string_view query,
                                            const AdoParams& params, std::string& error);

  int State() const { return connection_ != nullptr ? 1 : 0; }
  void Close();

  long RecordCount() const;
  bool IsBOF() const;
  bool IsEOF() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();

  // A field of the current row, valid until the row set changes.  Null, with ErrorText, when there is no such
  // field or no current row.
  const AdoValue* GetCollect(std::string_view name);
  // False, with ErrorText, when there is no such field or no current row.
  bool PutCollect(std::string_view name, AdoValue value);
  // The declared length n of a TEXT(n) field; kAdoLongValueSize for the others.  nullopt for no such field.
  std::optional<std::size_t> DefinedSize(std::string_view name) const;

  // Appends an empty row that becomes the current row; it reaches the table with Update.
  bool AddNew();
  bool Update();
  bool Delete();

  const std::string& ErrorText() const { return error_; }

 private:
  struct Column {
    std::string name;  // GBK, as are all names here
    std::size_t definedSize = kAdoLongValueSize;
    bool autoIncrement = false;
  };
  struct Row {
    std::vector<AdoValue> values;
    std::vector<AdoValue> stored;  // as the table holds them, kept once values change; else values are
    bool inTable = true;           // false for an added row not yet inserted
    bool deleted = false;
  };

  AdoRecordset() = default;
  bool ReadColumns(sqlite3_stmt* statement);
  Row* CurrentRow();
  std::optional<std::size_t> FindColumn(std::string_view name) const;
  bool Fail(std::string text);
  bool Insert(Row& row);
  void FindAutoIncrementColumns();
  const std::vector<AdoValue>& StoredValues(const Row& row) const;
  bool Change(Row& row);
  std::string QuotedTable() const;
  std::string MatchingRowClause() const;
  void SkipDeleted(int direction);

  AdoConnectionPtr connection_;
  std::string table_;  // the one table all columns come from; empty when the row set can't write
  bool autoIncrementKnown_ = false;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  long position_ = 0;
  long liveRows_ = 0;  // rows not deleted
  std::string error_;
};

using AdoRecordsetPtr = std::shared_ptr<AdoRecordset>;

// A name as an SQL identifier: in double quotes, a quote inside doubled.
std::string QuoteSqlIdentifier(std::string_view name);
