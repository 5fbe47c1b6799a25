// The connection pool and the PostgreSQL sessions against a real server that this test program starts.
#include <gtest/gtest.h>

#include "PgSuiteTest.h"
#include "keelbrin/DataConnectionPool.h"
#include "win/clock.h"
#include "zyltest/WaitUntil.h"

namespace keelbrin::testing {
namespace {

// spEcho gives back three columns so one call shows a text returned unchanged, a text parameter
// bound as a smallint ("21" comes back doubled as 42) and a NULL. spSessionPid tells sessions
// apart, and spFail raises an error whose message is not ASCII.
constexpr const char* kSchema = R"sql(
CREATE SCHEMA dbo;
CREATE FUNCTION dbo.spEcho(p_text varchar(40), p_number smallint)
  RETURNS TABLE (echo varchar(40), doubled integer, nothing text)
  LANGUAGE sql AS $$ SELECT p_text, p_number * 2, NULL::text $$;
CREATE FUNCTION dbo.spSessionPid() RETURNS integer LANGUAGE sql AS $$ SELECT pg_backend_pid() $$;
CREATE FUNCTION dbo.spFail() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '查询失败'; END $$;
)sql";

class PostgresTest : public PgSuiteTest<PostgresTest> {
 protected:
  // Runs once for the suite, so the tests share one server and its schema, and each must leave no
  // pool sessions behind for the next one's count.
  static void SetUpTestSuite() { StartServer(kSchema); }

  // The application name is the mark that ServerSessionsSettlingAt filters on.
  static std::string PoolConnectionString() { return s_server->ConnectionString() + " application_name=keelbrin_test"; }

  // The pool's sessions as the server counts them; a session that was closed may take a moment to leave.
  static int ServerSessionsSettlingAt(int expected) {
    int count = -1;
    zyltest::WaitUntil([&] {
      count = std::stoi(
          s_server->Execute("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'keelbrin_test'"));
      return count == expected;
    });
    // The last count is returned even if the wait gave up, so a failing comparison shows the
    // number really seen.
    return count;
  }
};

TEST_F(PostgresTest, ProceduresBindEveryValueAndSpeakGbk) {
  CDataConnectionPool pool;
  ASSERT_EQ(pool.Open(PoolConnectionString().c_str(), 1, 1), 1);
  {
    CPooledConnection connection(&pool);
    ASSERT_TRUE(connection);
    // Pasted into the statement, this text would end the literal and drop the schema. Bound as a
    // value it comes back unchanged, and the count of the dbo schema at the end proves that
    // nothing ran.
    const std::string hostile = "x'); DROP SCHEMA dbo CASCADE; --";
    for (const std::string& text : {std::string("张三丰"), hostile}) {
      const CDbRowSet rows = connection->CallProcedure("dbo.spEcho", {text, std::string("21")});
      ASSERT_EQ(rows.GetRowCount(), 1u);
      // Rows count from 0 but columns from 1: 1 is echo, 2 is doubled, 3 is the NULL column.
      EXPECT_EQ(rows.GetText(0, 1), text);
      EXPECT_EQ(rows.GetText(0, 2), "42");
      EXPECT_EQ(rows.GetValue(0, 3), std::nullopt);
    }
    EXPECT_EQ(connection->CallProcedure("dbo.spEcho", {std::nullopt, std::string("1")}).GetValue(0, 1), std::nullopt);

    try {
      connection->CallProcedure("dbo.spFail");
      ADD_FAILURE() << "no failure";
    } catch (const COLEDBException& error) {
      EXPECT_EQ(error.GetDBErrorInfo(), "1: 查询失败\r\n") << Utf8(error.GetDBErrorInfo());
    }
    // A procedure name cannot be bound like a value, so one that carries a second statement has to
    // be refused.
    EXPECT_THROW(connection->CallProcedure("dbo.spEcho; SELECT 1"), COLEDBException);
    EXPECT_EQ(connection->GetStatus(), 0u);  // failed statements leave the session usable
    EXPECT_EQ(connection->CallProcedure("dbo.spEcho", {std::string("a"), std::string("1")}).GetText(0, 1), "a");
  }
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM pg_namespace WHERE nspname = 'dbo'"), "1");
}

TEST_F(PostgresTest, OpenWithAnUnreachableServerFailsAndHoldsNothing) {
  CDataConnectionPool pool;
  // A host that starts with a slash is a socket folder to libpq, so the failure needs no network.
  EXPECT_EQ(pool.Open("host=/nonexistent-socket-folder dbname=postgres connect_timeout=2", 2, 2), 0);
  EXPECT_EQ(pool.GetConnectionCount(), 0);
  EXPECT_EQ(pool.IsOpened(), 0);
}

TEST_F(PostgresTest, PoolOfTwoMakesAThirdBorrowerWaitThenGiveUp) {
  win::ManualClock& clock = win::UseManualClock();
  {
    CDataConnectionPool pool;
    ASSERT_EQ(pool.Open(PoolConnectionString().c_str(), 1, 2), 1);
    CPooledConnection first(&pool);
    CPooledConnection second(&pool);  // the pool grows to its maximum
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ServerSessionsSettlingAt(2), 2);

    CDataConnectionEx* third = nullptr;
    // With 1 the call has to refuse without waiting: no ticker moves the manual clock yet.
    EXPECT_EQ(pool.GetDataConnection(third, 1), 0);
    const DWORD start = GetTickCount();
    {
      // The borrower blocks this thread, so the ticker has to move the clock meanwhile; without it
      // the wait could not run out.
      ClockTicker ticker(clock, 50);
      EXPECT_EQ(pool.GetDataConnection(third, 0), 0);
    }
    EXPECT_GE(GetTickCount() - start, CDataConnectionPool::kBorrowWaitMs);
    EXPECT_EQ(pool.GetConnectionCount(), 2);
  }
  EXPECT_EQ(ServerSessionsSettlingAt(0), 0);  // every session was closed with the pool
}

TEST_F(PostgresTest, KilledSessionIsFoundBrokenDroppedAndReplaced) {
  {
    CDataConnectionPool pool;
    // Minimum and maximum are both 2, so a replacement fits only after the broken session has
    // given up its place.
    ASSERT_EQ(pool.Open(PoolConnectionString().c_str(), 2, 2), 1);
    CDataConnectionEx* victim = nullptr;
    ASSERT_EQ(pool.GetDataConnection(victim, 1), 1);
    const std::string pid = victim->CallProcedure("dbo.spSessionPid").GetText(0, 1);
    // The second argument lets the server wait up to 5000 ms for the session to end, so the next
    // call surely meets a dead one.
    ASSERT_EQ(s_server->Execute("SELECT pg_terminate_backend(" + pid + ", 5000)"), "t");

    EXPECT_THROW(victim->CallProcedure("dbo.spSessionPid"), COLEDBException);
    // Bit 0 marks a broken session; a statement that merely fails leaves the status at 0.
    EXPECT_EQ(victim->GetStatus() & 1, 1u);
    pool.CloseDataConnection(victim);
    EXPECT_EQ(pool.GetConnectionCount(), 1);

    CPooledConnection first(&pool);
    CPooledConnection replacement(&pool);
    ASSERT_TRUE(first && replacement);
    EXPECT_EQ(pool.GetConnectionCount(), 2);
    // Either borrower may hold the new session, so both are compared with the killed one.
    EXPECT_NE(replacement->CallProcedure("dbo.spSessionPid").GetText(0, 1), pid);
    EXPECT_NE(first->CallProcedure("dbo.spSessionPid").GetText(0, 1), pid);
  }
  EXPECT_EQ(ServerSessionsSettlingAt(0), 0);
}

}  // namespace
}  // namespace keelbrin::testing
