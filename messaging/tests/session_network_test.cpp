/*
 * Checks the current session, its display lock and message delivery across threads. While a
 * session lives, g_pNetSession points to it and a lock finds it there; with none, locking yields
 * null. In the threaded test both threads search and touch contact rows under that lock, and the
 * last test connects two sessions to one CKivNetwork and sends a command between them by address.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "zyltest/WaitUntil.h"

namespace {

TEST(SessionDisplayLockTest, NoSessionLocksNothing) {
  EXPECT_EQ(LockQQDisplay(), nullptr);
  EXPECT_EQ(g_pNetSession, nullptr);
  {
    TestSession session;
    EXPECT_EQ(g_pNetSession, &session);
    CQQDisplayLock outer;
    CQQDisplayLock inner;  // re-entrant on one thread
    EXPECT_EQ(inner.Session(), &session);
  }
  EXPECT_EQ(g_pNetSession, nullptr);
}

// A network thread that changes a row under the lock never lets the user-interface thread see the row half
// changed.
TEST(SessionDisplayLockTest, NetworkThreadAndUserInterfaceThreadTakeTurns) {
  TestSession session;
  session.AppendContacts(std::vector<FRIEND_INFO>{ContactRow("li", 0), ContactRow("li", 1)});
  std::atomic<bool> stop{false};
  std::thread network([&] {
    for (int round = 0; !stop; ++round) {
      CQQDisplayLock lock;
      // The hits live in the session's own index, so the search and the walk over its hits need
      // one unbroken lock; otherwise the other thread's search could replace the list halfway.
      session.FindUserIndex("li", 1);
      for (int row : session.m_userIndex.Hits()) session.GetUser(row)->nStatus = round;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    CQQDisplayLock lock;
    ASSERT_EQ(session.FindUserIndex("li", 1), 0);
    ASSERT_EQ(session.m_userIndex.Hits().size(), 2u);
    ASSERT_EQ(session.GetUser(0)->nStatus, session.GetUser(1)->nStatus);
  }
  // The thread uses session, so it has to be joined before session goes out of scope.
  stop = true;
  network.join();
}

TEST(SessionNetworkTest, HeadCommandReachesThePeerOnANetworkThread) {
  CKivNetwork network;
  TestSession alice;  // the last session made is g_pNetSession; both work the same on the network
  TestSession bob;
  alice.m_myInfo.strNetAddress = "10.0.0.1:4000";
  alice.m_myInfo.strUserID = "alice";
  alice.m_myInfo.strAccount = "alice@branch";
  bob.m_myInfo.strNetAddress = "10.0.0.2:4000";
  alice.SetMyInfo(&alice.m_myInfo);
  bob.SetMyInfo(&bob.m_myInfo);
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  ASSERT_TRUE(bob.ConnectServer(nullptr));

  EXPECT_EQ(alice.sendqqcmd("10.0.0.2:4000", 265, 0), CKivNet_Send::kSendOk);
  // The command arrives on another thread, so the count is polled; heard[0] exists only once it is
  // 1.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return bob.m_nHeadCmds.load() == 1; }));
  const auto heard = bob.HeadCmds();
  EXPECT_EQ(heard[0].command, 265);
  EXPECT_EQ(heard[0].from, "10.0.0.1:4000");
  EXPECT_NE(heard[0].thread, std::this_thread::get_id());
  EXPECT_EQ(alice.m_nHeadCmds.load(), 0);
  EXPECT_EQ(alice.sendqqcmd("10.0.0.9:4000", 265, 0), CKivNet_Send::kSendFailed);
}

}  // namespace
