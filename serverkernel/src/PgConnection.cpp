// PostgreSQL sessions over libpq.  A procedure is a function called as "SELECT * FROM schema.name($1, ...)":
// its name is checked to be a plain identifier pair and every value travels as a bound parameter.  The
// session's client encoding is GBK, so texts cross in the system's code page and the server converts.
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keelbrin/Database.h"

namespace keelbrin {
namespace {

// libpq allocates connections and results itself, so they must go back through PQfinish and
// PQclear; a plain delete would be wrong for both.
struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

// The name is pasted into the statement unquoted, so nothing but ASCII letters, digits and
// underscores may pass, with no digit in front. PostgreSQL folds unquoted names to lower case, so
// "Load" and "load" call the same function.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// "schema.name" of two plain identifiers.
bool IsProcedureName(std::string_view name) {
  const std::size_t dot = name.find('.');
  // The split is at the first dot; a second one, as in "a.b.c", lands in the right half and fails
  // there.
  return dot != std::string_view::npos && IsIdentifier(name.substr(0, dot)) && IsIdentifier(name.substr(dot + 1));
}

// The procedure must have passed IsProcedureName. "s.p" with 2 parameters gives "SELECT * FROM
// s.p($1, $2)", and with none "SELECT * FROM s.p()".
std::string CallStatement(std::string_view procedure, std::size_t parameterCount) {
  std::string statement = "SELECT * FROM " + std::string(procedure) + "(";
  for (std::size_t n = 1; n <= parameterCount; ++n) statement += (n > 1 ? ", $" : "$") + std::to_string(n);
  return statement + ")";
}

std::string TrimEnd(std::string text) {
  // For a text of blanks alone the search returns npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

// The server's own message when it sent one; else libpq's account of the connection.
std::string FailureDescription(PGconn* connection, const PGresult* result) {
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  return TrimEnd(primary != nullptr ? primary : PQerrorMessage(connection));
}

// lock_not_available (lock_timeout) and query_canceled (statement_timeout).
bool IsTimeLimit(const PGresult* result) {
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state != nullptr && (std::string_view(state) == "55P03" || std::string_view(state) == "57014");
}

// The flag after the list of messages tells whether libpq holds the connection for lost, as
// opposed to a statement that failed on a working connection.
CDbError FailureOf(PGconn* connection, const PGresult* result) {
  return CDbError({{FailureDescription(connection, result), IsTimeLimit(result)}}, PQstatus(connection) == CONNECTION_BAD);
}

CDbRowSet RowsOf(const PGresult* result) {
  const int rowCount = PQntuples(result);
  const int columnCount = PQnfields(result);
  std::vector<std::vector<DbValue>> rows(static_cast<std::size_t>(rowCount));
  for (int row = 0; row < rowCount; ++row) {
    auto& values = rows[static_cast<std::size_t>(row)];
    values.reserve(static_cast<std::size_t>(columnCount));
    for (int column = 0; column < columnCount; ++column) {
      // PQgetvalue returns an empty string for NULL as well, so NULL has to be asked for
      // separately to stay distinct from an empty text.
      if (PQgetisnull(result, row, column))
        values.emplace_back(std::nullopt);
      else
        values.emplace_back(std::string(PQgetvalue(result, row, column),
                                        static_cast<std::size_t>(PQgetlength(result, row, column))));
    }
  }
  return CDbRowSet(static_cast<std::size_t>(columnCount), std::move(rows));
}

class PostgresSession final : public IDbSession {
 public:
  explicit PostgresSession(Connection connection) : m_connection(std::move(connection)) {}

  CDbRowSet CallProcedure(std::string_view procedure, std::span<const DbValue> parameters) override {
    if (!IsProcedureName(procedure)) {
      throw CDbError({{"not a procedure name: " + std::string(procedure)}}, false);
    }
    std::vector<const char*> values;
    values.reserve(parameters.size());
    // The array borrows the parameters' own buffers, which outlive the blocking call below. A null
    // pointer is sent as SQL NULL. Text parameters end at their first NUL byte.
    for (const DbValue& parameter : parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
    // With no type list the server infers the parameter types from the function's signature; the
    // null format array and the final 0 ask for text in both directions.
    const Result result(PQexecParams(m_connection.get(), CallStatement(procedure, parameters.size()).c_str(),
                                     static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    // libpq returns no result at all when memory runs out or the command cannot be sent, so a null
    // result counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw FailureOf(m_connection.get(), result.get());
    return RowsOf(result.get());
  }

 private:
  Connection m_connection;
};

class PostgresConnector final : public IDbConnector {
 public:
  std::unique_ptr<IDbSession> Open(std::string_view connectionString) override {
    Connection connection(PQconnectdb(std::string(connectionString).c_str()));
    if (!connection) throw CDbError({{"out of memory opening a database connection"}}, true);
    // The encoding is set only once the connection stands. PQsetClientEncoding returns 0 on
    // success. The message is copied into the exception before the unwinding closes the connection
    // that owns it.
    if (PQstatus(connection.get()) != CONNECTION_OK || PQsetClientEncoding(connection.get(), "GBK") != 0) {
      throw CDbError({{TrimEnd(PQerrorMessage(connection.get()))}}, true);
    }
    return std::make_unique<PostgresSession>(std::move(connection));
  }
};

}  // namespace

std::shared_ptr<IDbConnector> MakePostgresConnector() { return std::make_shared<PostgresConnector>(); }

}  // namespace keelbrin
