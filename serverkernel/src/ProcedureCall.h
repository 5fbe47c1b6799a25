// Running one of the kernel's own stored procedures on a pooled connection, with the failure texts the
// loads report.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "keelbrin/Database.h"

namespace keelbrin {

struct ProcedureTexts {
  const char* noConnection;  // no connection could be borrowed from the kernel's pool
  const char* failed;        // the procedure failed
};

// The rows of procedure, or nullopt with the matching text in failure.  The connection goes back to the pool
// in every case.
std::optional<CDbRowSet> RunProcedure(std::string_view procedure, std::initializer_list<DbValue> parameters,
                                      const ProcedureTexts& texts, std::string& failure);

// A column as an integer: its leading decimal number, 0 for NULL or a text that is not a number.
long long ColumnNumber(const CDbRowSet& rows, std::size_t row, std::size_t column);
// A flag column: set when its number is not 0 (PostgreSQL's boolean "t" counts as set too).
bool ColumnFlag(const CDbRowSet& rows, std::size_t row, std::size_t column);

}  // namespace keelbrin
