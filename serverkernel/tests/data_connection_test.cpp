// The connection pool over the fake database.
#include "keelbrin/DataConnectionPool.h"

#include <gtest/gtest.h>

#include <future>

#include "FakeDatabase.h"
#include "KernelTest.h"
#include "win/clock.h"

namespace keelbrin::testing {
namespace {

// Sets up the fake database whose counters the tests compare with the pool's own count. Open
// attempts and live sessions are counted apart, which tells a reused connection from one that was
// closed and opened again.
class PoolTest : public KernelTest {
 protected:
  // Borrows without waiting until the pool says no; returns what it got.
  std::vector<CDataConnectionEx*> BorrowAll(CDataConnectionPool& pool) {
    std::vector<CDataConnectionEx*> borrowed;
    // The connections collected here stay borrowed. A caller that wants to use them again has to
    // give each one back, and until then the pool counts as exhausted.
    CDataConnectionEx* connection = nullptr;
    while (pool.GetDataConnection(connection, 1)) borrowed.push_back(connection);
    return borrowed;
  }

  FakeDatabase m_database;
};

TEST_F(PoolTest, OpenThatFailsMidwayClosesWhatItOpened) {
  // The first two opens succeed and the third fails, so there are two sessions to be closed again.
  m_database.FailOpensFrom(3);
  CDataConnectionPool pool(m_database.Connector());
  EXPECT_EQ(pool.Open("fake", 5, 10), 0);
  EXPECT_EQ(pool.IsOpened(), 0);
  EXPECT_EQ(pool.GetConnectionCount(), 0);
  EXPECT_EQ(m_database.LiveSessionCount(), 0);
  CDataConnectionEx* connection = nullptr;
  EXPECT_EQ(pool.GetDataConnection(connection, 1), 0);  // a pool that did not open does not grow either
  EXPECT_EQ(connection, nullptr);
  // The failed third attempt is counted as well. A total of 3 also shows that the borrow above did
  // not try a fourth open.
  EXPECT_EQ(m_database.OpenCount(), 3);
}

struct GrowthCase {
  int maximum;
  int expectedConnections;
};

class PoolGrowth : public PoolTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(PoolGrowth, GrowsOnDemandToItsMaximumAndNoFurther) {
  CDataConnectionPool pool(m_database.Connector());
  // The pool starts with a single connection, so whatever lies beyond the first is opened by the
  // borrowing itself.
  ASSERT_EQ(pool.Open("fake", 1, GetParam().maximum), 1);
  const std::vector<CDataConnectionEx*> borrowed = BorrowAll(pool);
  EXPECT_EQ(static_cast<int>(borrowed.size()), GetParam().expectedConnections);
  EXPECT_EQ(pool.GetConnectionCount(), GetParam().expectedConnections);
  for (CDataConnectionEx* connection : borrowed) pool.CloseDataConnection(connection);
  EXPECT_EQ(BorrowAll(pool).size(), borrowed.size());  // reused, not opened again
  EXPECT_EQ(m_database.OpenCount(), GetParam().expectedConnections);
}

// A maximum of -1 does not mean unlimited growth: the pool stops at 150 connections.
INSTANTIATE_TEST_SUITE_P(Cases, PoolGrowth, ::testing::Values(GrowthCase{2, 2}, GrowthCase{-1, 150}));

TEST_F(PoolTest, ExhaustedPoolRefusesAtOnceOrAfterTheWait) {
  win::ManualClock& clock = win::UseManualClock();
  CDataConnectionPool pool(m_database.Connector());
  ASSERT_EQ(pool.Open("fake", 2, 2), 1);
  ASSERT_EQ(BorrowAll(pool).size(), 2u);

  // The manual clock does not move by itself, so an unchanged tick count shows that the refusal
  // came without any timed wait.
  const DWORD start = GetTickCount();
  CDataConnectionEx* third = nullptr;
  EXPECT_EQ(pool.GetDataConnection(third, 1), 0);
  EXPECT_EQ(GetTickCount(), start);
  {
    // Time has to pass while the call below is blocked, so the ticker moves the clock on
    // meanwhile. Its scope ends with that call.
    ClockTicker ticker(clock, 50);
    EXPECT_EQ(pool.GetDataConnection(third, 0), 0);
  }
  EXPECT_EQ(third, nullptr);
  // The difference of two unsigned tick counts stays right even if the counter wraps between them.
  EXPECT_GE(GetTickCount() - start, CDataConnectionPool::kBorrowWaitMs);
}

TEST_F(PoolTest, ConnectionGivenBackGoesToAWaitingBorrower) {
  win::UseManualClock();  // the clock stands still: only the give-back can end the wait
  CDataConnectionPool pool(m_database.Connector());
  ASSERT_EQ(pool.Open("fake", 2, 2), 1);
  const std::vector<CDataConnectionEx*> borrowed = BorrowAll(pool);
  // The async policy is needed to get a second thread; a deferred task would run only inside
  // get(), after the give-back, and would not have to wait.
  auto waiting = std::async(std::launch::async, [&] {
    CDataConnectionEx* connection = nullptr;
    pool.GetDataConnection(connection, 0);
    return connection;
  });
  // The borrower may or may not be waiting already when this runs. In both orders the only free
  // connection is this one, so the result does not depend on timing.
  pool.CloseDataConnection(borrowed[1]);
  EXPECT_EQ(waiting.get(), borrowed[1]);
}

TEST_F(PoolTest, BrokenConnectionIsDroppedWhenGivenBackAndReplacedOnDemand) {
  // The last argument decides whether the failure also breaks the connection: with true the status
  // becomes 1, with false it stays 0.
  m_database.SetFailure("dbo.spLost", {{"server closed the connection unexpectedly"}}, true);
  m_database.SetFailure("dbo.spBad", {{"syntax error"}}, false);
  CDataConnectionPool pool(m_database.Connector());
  ASSERT_EQ(pool.Open("fake", 2, 2), 1);
  CDataConnectionEx* connection = nullptr;
  ASSERT_EQ(pool.GetDataConnection(connection, 1), 1);

  EXPECT_THROW(connection->CallProcedure("dbo.spBad"), COLEDBException);
  EXPECT_EQ(connection->GetStatus(), 0u);  // an ordinary failure leaves the connection usable
  try {
    connection->CallProcedure("dbo.spLost");
    ADD_FAILURE() << "no failure";
  } catch (const COLEDBException& error) {
    // The error text numbers its records from 1 and ends each one with a carriage return and line
    // feed.
    EXPECT_EQ(error.GetDBErrorInfo(), "1: server closed the connection unexpectedly\r\n");
    EXPECT_EQ(error.GetConnection(), connection);
  }
  EXPECT_EQ(connection->GetStatus(), 1u);

  pool.CloseDataConnection(connection);
  // Giving back a broken connection lowers the count from 2 to 1 at once. The replacement is
  // opened by the next borrow that needs it, which makes three opens in all.
  EXPECT_EQ(pool.GetConnectionCount(), 1);
  EXPECT_EQ(m_database.LiveSessionCount(), 1);
  EXPECT_EQ(BorrowAll(pool).size(), 2u);  // the free one and a fresh one
  EXPECT_EQ(m_database.OpenCount(), 3);
}

TEST_F(PoolTest, RemovedConnectionLeavesThePoolAtOnce) {
  CDataConnectionPool pool(m_database.Connector());
  ASSERT_EQ(pool.Open("fake", 2, 2), 1);
  CDataConnectionEx* connection = nullptr;
  ASSERT_EQ(pool.GetDataConnection(connection, 1), 1);
  // The borrowed connection is closed and uncounted without being given back first, so the caller
  // must not use it or return it afterwards. CloseAll then finds only the other one.
  pool.RemoveDataConnection(connection);
  EXPECT_EQ(pool.GetConnectionCount(), 1);
  EXPECT_EQ(m_database.LiveSessionCount(), 1);
  EXPECT_EQ(pool.CloseAll(), 1);
  EXPECT_EQ(m_database.LiveSessionCount(), 0);
  EXPECT_EQ(pool.IsOpened(), 0);
}

// Both forms, built with no arguments and with an empty record list, have to give the same
// fallback text and not an empty string.
TEST(OleDbException, WithoutRecordsTheErrorIsUnspecified) {
  EXPECT_EQ(COLEDBException().GetDBErrorInfo(), "未指明的错误！");
  EXPECT_EQ(COLEDBException({}, nullptr).GetDBErrorInfo(), "未指明的错误！");
}

}  // namespace
}  // namespace keelbrin::testing
