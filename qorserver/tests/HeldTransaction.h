// A transaction of a database session of the test's own, open until Commit (rolled back when never committed):
// what it locks, the server's requests wait for.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

namespace qorserver::testing {

class HeldTransaction {
 public:
  HeldTransaction(const std::string& connectionString, const std::string& sql)
      : m_connection(PQconnectdb(connectionString.c_str())) {
    EXPECT_EQ(PQstatus(m_connection), CONNECTION_OK) << PQerrorMessage(m_connection);
    Run("BEGIN");
    Run(sql);
  }
  HeldTransaction(const HeldTransaction&) = delete;
  HeldTransaction& operator=(const HeldTransaction&) = delete;
  ~HeldTransaction() { PQfinish(m_connection); }

  void Commit() { Run("COMMIT"); }
  // The query of how many sessions wait for this one.
  std::string Waiting() const {
    return "SELECT count(*) FROM pg_stat_activity WHERE " + std::to_string(PQbackendPID(m_connection)) +
           " = ANY (pg_blocking_pids(pid))";
  }
  // The query that cancels the statements waiting for this one, as their statement deadline would, and counts
  // them.
  std::string CancelWaiting() const {
    return "SELECT count(pg_cancel_backend(pid)) FROM pg_stat_activity WHERE " +
           std::to_string(PQbackendPID(m_connection)) + " = ANY (pg_blocking_pids(pid))";
  }

 private:
  void Run(const std::string& sql) {
    PGresult* result = PQexec(m_connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(m_connection);
    PQclear(result);
  }

  PGconn* m_connection;
};

}  // namespace qorserver::testing
