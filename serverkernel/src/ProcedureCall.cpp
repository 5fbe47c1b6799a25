/*
 * Runs a stored procedure on a connection borrowed from CDealBase's pool and reads integers and
 * flags out of the returned rows. A missing connection or a COLEDBException becomes one of the
 * caller's texts plus nullopt, while other exceptions pass through. The column readers fall back
 * to 0 instead of failing.
 */
#include "ProcedureCall.h"

#include <charconv>

#include "ItemList.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"

namespace keelbrin {

std::optional<CDbRowSet> RunProcedure(std::string_view procedure, std::initializer_list<DbValue> parameters,
                                      const ProcedureTexts& texts, std::string& failure) {
  CPooledConnection connection(CDealBase::m_pConnPool);
  if (!connection) {
    failure = texts.noConnection;
    return std::nullopt;
  }
  try {
    return connection->CallProcedure(procedure, parameters);
  } catch (const COLEDBException&) {
    failure = texts.failed;
    return std::nullopt;
  }
}

long long ColumnNumber(const CDbRowSet& rows, std::size_t row, std::size_t column) {
  const std::string text(TrimBlanks(rows.GetText(row, column)));
  long long number = 0;
  const char* first = text.data();
  // std::from_chars accepts a minus but no plus sign. A number too big for long long leaves the 0
  // in place.
  if (!text.empty() && text[0] == '+') ++first;
  std::from_chars(first, text.data() + text.size(), number);
  return number;
}

bool ColumnFlag(const CDbRowSet& rows, std::size_t row, std::size_t column) {
  return ColumnNumber(rows, row, column) != 0 || TrimBlanks(rows.GetText(row, column)) == "t";
}

}  // namespace keelbrin
