// The online-user table: logins, logouts, the count, the records handed out, and the users' groups.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <memory>

#include "FakeDatabase.h"
#include "KernelTest.h"
#include "RightsFixture.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/QorProcessor.h"
#include "keelbrin/UserRightMgr.h"

namespace keelbrin::testing {
namespace {

class OnlineUserTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    RightsFixture::Standard().Serve(m_database);
    ASSERT_EQ(m_pool.Open("fake", 1, 2), 1);
    CDealBase::Init(&m_pool, &m_users, nullptr);
    CDealBase::SetUserRightMgr(&m_rights);
    m_rights.Init();
  }
  void TearDown() override {
    CDealBase::SetUserRightMgr(nullptr);
    KernelTest::TearDown();
  }

  tagOnlineUser* LogIn(const char* userID, tagOnlineUser* reuse = nullptr) {
    return m_users.AddOnlineUser(userID, "info1", "info2", &m_processor, (std::string("key-") + userID).c_str(),
                                 reuse, 0);
  }

  FakeDatabase m_database;
  CDataConnectionPool m_pool{m_database.Connector()};
  COnlineUserMgr m_users;
  CUserRightMgr m_rights;
  CQorProcessor m_processor;
};

TEST_F(OnlineUserTest, CountFollowsRealTransitionsOnly) {
  tagOnlineUser* first = LogIn("U1");
  LogIn("U2");
  EXPECT_EQ(m_users.GetOnlineUserCount(), 2);
  EXPECT_EQ(m_processor.FindOnlineUser("KEY-U1"), first);
  EXPECT_STREQ(m_processor.GetID(), "U2");

  EXPECT_EQ(m_users.RemoveOnlineUser("U1"), 1);
  EXPECT_EQ(m_users.RemoveOnlineUser("U1"), 1);  // a second logout changes nothing
  EXPECT_EQ(m_users.RemoveOnlineUser("U404"), 0);
  EXPECT_EQ(m_users.GetOnlineUserCount(), 1);
  ASSERT_EQ(m_users.FindOnlineUser("U1"), first);
  EXPECT_EQ(first->bOnline, 0);
  EXPECT_EQ(first->pProcessor, nullptr);
  EXPECT_EQ(first->szUserKey[0], '\0');

  EXPECT_EQ(LogIn("U1", m_users.FindOnlineUser("U1")), first);  // the same record comes back
  EXPECT_EQ(LogIn("U1", first), first);                          // logged in twice: still one user online
  EXPECT_EQ(LogIn("U1"), first);                                 // without the record to reuse, too
  EXPECT_EQ(m_users.GetOnlineUserCount(), 2);
  EXPECT_EQ(first->bOnline, 1);
}

TEST_F(OnlineUserTest, GetOnlineUsersCopiesTheOnlineRecordsInLoginOrder) {
  tagOnlineUser* out = nullptr;
  EXPECT_EQ(m_users.GetOnlineUsers(out, 1), 0);
  EXPECT_EQ(out, nullptr);

  for (const char* id : {"U3", "U1", "U2"}) LogIn(id);
  m_users.FindOnlineUser("U3")->pszGroupList = new char[4]{"G1;"};
  m_users.RemoveOnlineUser("U1");
  for (const int withGroups : {0, 1}) {
    EXPECT_EQ(m_users.GetOnlineUsers(out, withGroups), 2);
    const std::unique_ptr<tagOnlineUser[]> users(out);
    EXPECT_STREQ(users[0].szUserID, "U3");
    EXPECT_STREQ(users[1].szUserID, "U2");
    EXPECT_STREQ(users[0].szInfo2, "info2");
    if (withGroups)
      EXPECT_STREQ(users[0].pszGroupList, "G1;");
    else
      EXPECT_EQ(users[0].pszGroupList, nullptr);
  }

  tagOnlineUser copy;
  EXPECT_EQ(m_users.FindOnlineUser("U2", &copy), 1);
  EXPECT_STREQ(copy.szUserKey, "key-U2");
  EXPECT_EQ(copy.pszGroupList, nullptr);
  EXPECT_EQ(m_users.FindOnlineUser("U404", &copy), 0);
}

TEST_F(OnlineUserTest, IndexFindsEveryUserAmongMany) {
  for (int n = 6000; n > 0; --n) LogIn(("U" + std::to_string(n)).c_str());
  EXPECT_EQ(m_users.GetOnlineUserCount(), 6000);
  for (const int n : {1, 2999, 5000, 5001, 6000}) {
    const std::string id = "U" + std::to_string(n);
    ASSERT_NE(m_users.FindOnlineUser(id.c_str()), nullptr) << id;
    EXPECT_EQ(m_users.FindOnlineUser(id.c_str())->szUserID, id);
  }
  m_users.RemoveAll();
  EXPECT_EQ(m_users.FindOnlineUser("U1"), nullptr);
  EXPECT_EQ(m_users.GetOnlineUserCount(), 0);
}

TEST_F(OnlineUserTest, GroupsComeFromTheDatabaseWithTheirAncestors) {
  m_database.SetRows("dbo.spQryUserBelong", RightsFixture::Standard().UserBelongRows("U3"));
  tagOnlineUser* user = m_users.AddOnlineUser("U3", "", "", nullptr, "", nullptr, 1);
  ASSERT_NE(user->pszGroupList, nullptr);
  EXPECT_STREQ(user->pszGroupList, "G11;G1;G0");
  EXPECT_EQ(m_database.CallsOf("dbo.spQryUserBelong").back(), (std::vector<DbValue>{std::string("U3")}));

  std::string groups;
  EXPECT_EQ(m_users.GetUserBelong("U3", groups, 0), 1);
  EXPECT_EQ(groups, "G11;G1;G0");
  EXPECT_EQ(m_users.GetUserBelong("U3", groups, 1), 1);
  EXPECT_EQ(groups, "G11;");
  EXPECT_EQ(m_users.GetUserBelong("U404", groups, 1), 0);

  // A list that could not be read is none: the groups a change took him out of never count on the list read
  // before it.  It is stale until read again.
  m_database.SetFailure("dbo.spQryUserBelong", {{"lost"}}, false);
  m_users.QryUserBelong("U3");
  m_users.QryUserBelong("U404");
  EXPECT_EQ(user->pszGroupList, nullptr);
  EXPECT_TRUE(m_users.HasStaleGroupLists());
  EXPECT_NE(ReadLog().find(Utf8("查询用户U3所属组时产生错误执行存储过程失败！")), std::string::npos) << ReadLog();
  EXPECT_EQ(m_database.CallsOf("dbo.spQryUserBelong").size(), 2u);  // nothing asked for U404
  // A try ends at the read that fails: it waits for the database once, however many lists are stale.
  m_users.AddOnlineUser("U4", "", "", nullptr, "", nullptr, 1);
  EXPECT_EQ(m_database.CallsOf("dbo.spQryUserBelong").size(), 3u);
  EXPECT_FALSE(m_users.RereadStaleGroupLists());
  EXPECT_EQ(m_database.CallsOf("dbo.spQryUserBelong").size(), 4u);

  m_database.ClearFailure("dbo.spQryUserBelong");
  EXPECT_TRUE(m_users.RereadStaleGroupLists());
  EXPECT_STREQ(user->pszGroupList, "G11;G1;G0");
  EXPECT_EQ(m_database.CallsOf("dbo.spQryUserBelong").size(), 6u);
  EXPECT_FALSE(m_users.HasStaleGroupLists());
}

TEST_F(OnlineUserTest, ReducedGroupsCompareWholeIds) {
  tagOnlineUser* user = LogIn("U1");
  // G12 covers only its parent G0: its sibling G1, whose id starts its own, stays.
  user->pszGroupList = new char[32]{";G12;;G1;G0"};
  std::string groups;
  EXPECT_EQ(m_users.GetUserBelong("U1", groups, 1), 1);
  EXPECT_EQ(groups, "G12;G1;");

  std::vector<std::string> ids;
  user->SplitGroupList(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"G12", "G1", "G0"}));
}

// Holds the first call of a procedure, once its rows are taken, until Release or for a tenth of a second: a
// step that the table runs alongside the held one releases it at once, one that the table orders after it
// cannot, and waits for it.
class HeldCall {
 public:
  HeldCall(FakeDatabase& database, std::string procedure) : m_database(database), m_procedure(std::move(procedure)) {
    m_database.SetCallHook(m_procedure, [this] {
      if (m_first.exchange(false)) {
        m_held.set_value();
        m_released.wait_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~HeldCall() { m_database.SetCallHook(m_procedure, nullptr); }
  void WaitHeld() { m_held.get_future().wait(); }
  void Release() {
    if (!m_releasedOnce.exchange(true)) m_release.set_value();
  }

 private:
  FakeDatabase& m_database;
  const std::string m_procedure;
  std::atomic<bool> m_first{true};
  std::atomic<bool> m_releasedOnce{false};
  std::promise<void> m_held;
  std::promise<void> m_release;
  std::shared_future<void> m_released = m_release.get_future().share();
};

TEST_F(OnlineUserTest, TwoLoginsOfANewUserAtOnceMakeOneRecord) {
  m_database.SetRows("dbo.spQryUserBelong", RightsFixture::Standard().UserBelongRows("U3"));
  HeldCall held(m_database, "dbo.spQryUserBelong");
  std::thread first([&] { m_users.AddOnlineUser("U3", "", "", nullptr, "", nullptr, 1); });
  held.WaitHeld();
  std::thread second([&] {
    m_users.AddOnlineUser("U3", "", "", nullptr, "", nullptr, 1);
    held.Release();
  });
  first.join();
  second.join();
  tagOnlineUser* out = nullptr;
  EXPECT_EQ(m_users.GetOnlineUsers(out, 0), 1);
  delete[] out;
  EXPECT_EQ(m_users.GetOnlineUserCount(), 1);
}

TEST_F(OnlineUserTest, AGroupListReadBeforeAChangeIsNeverStoredOverTheChangesRead) {
  RightsFixture fixture = RightsFixture::Standard();
  m_database.SetRows("dbo.spQryUserBelong", fixture.UserBelongRows("U3"));
  tagOnlineUser* user = m_users.AddOnlineUser("U3", "", "", nullptr, "", nullptr, 1);
  HeldCall held(m_database, "dbo.spQryUserBelong");
  std::thread early([&] { m_users.QryUserBelong("U3"); });
  held.WaitHeld();
  fixture.userBelong.push_back({"U3", "G12"});
  m_database.SetRows("dbo.spQryUserBelong", fixture.UserBelongRows("U3"));
  std::thread changed([&] {
    m_users.QryUserBelong("U3");
    held.Release();
  });
  early.join();
  changed.join();
  EXPECT_STREQ(user->pszGroupList, "G11;G1;G12;G0");
}

// The server program admits a login while the account exists; the account is deleted and the user removed
// while the admitted login is on its way: he stays offline, and the next login is refused.
TEST_F(OnlineUserTest, AUserRemovedWhileHisLoginIsAdmittedStaysOffline) {
  std::atomic<bool> exists{true};
  std::atomic<bool> first{true};
  std::promise<void> admitted, removed;
  std::shared_future<void> removal = removed.get_future().share();
  m_users.SetAdmission([&](const std::string&) {
    const bool admit = exists;
    if (first.exchange(false)) {
      admitted.set_value();
      removal.wait_for(std::chrono::milliseconds(100));
    }
    return admit;
  });
  std::thread login([&] { LogIn("U1"); });
  admitted.get_future().wait();
  exists = false;
  std::thread removing([&] {
    m_users.RemoveOnlineUser("U1");
    removed.set_value();
  });
  login.join();
  removing.join();
  const tagOnlineUser* user = m_users.FindOnlineUser("U1");
  EXPECT_TRUE(user == nullptr || user->bOnline == 0);
  EXPECT_EQ(m_users.GetOnlineUserCount(), 0);
  EXPECT_EQ(LogIn("U1"), nullptr);
  EXPECT_EQ(m_users.GetOnlineUserCount(), 0);
}

}  // namespace
}  // namespace keelbrin::testing
