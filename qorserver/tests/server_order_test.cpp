// The server's steps that another request may meet at the same moment: a login and the deletion of its user or
// the change of his password, a connection's end and a request thread holding the processor registry.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "KernelTest.h"
#include "WorkroomServerTest.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUser.h"
#include "qorframes/QorFrames.h"
#include "win/clock.h"

namespace qorserver::testing {
namespace {

using keelbrin::testing::ClockTicker;
using keelbrin::testing::Utf8;

class ServerOrderTest : public WorkroomServerTest {
 protected:
  // A new user of the member group with a password, added by the administrator; his id.
  std::string AddUser(const std::string& account = "leaving") {
    const auto added = Ask("AddUser", "<User><UserAccount>" + account + "</UserAccount><UserID>待添加成功后返回</UserID>"
                                      "<Name>将删除</Name><Password>E10ADC3949BA59ABBE56E057F20F883E</Password>"
                                      "<IsMD5>Tr</IsMD5><Group><GroupID>" + std::string(kMembers) +
                                      "</GroupID></Group></User>");
    return Text(*added, "Business/User/UserID");
  }
  // The administrator's change of the user's password.
  static std::string NewPassword(const std::string& user, const std::string& account) {
    return "<User><UserAccount>" + account + "</UserAccount><UserID>" + user + "</UserID><Name>将删除</Name><Password>" +
           std::string(32, 'B') + "</Password><IsMD5>Tr</IsMD5></User>";
  }
};

// His program proved his password; the administrator deletes him before his connection is put online: the
// connection is refused, and he is not online.
TEST_F(ServerOrderTest, ALoginProvedBeforeTheUsersDeletionDoesNotPutHimOnline) {
  const std::string user = AddUser();
  ASSERT_FALSE(user.empty());
  const std::string nonce(qorframes::kNonceBytes, 'n');
  const std::string digest = s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + user + "'");
  ASSERT_TRUE(m_server.Authenticate(user, nonce, qorframes::LoginProof(nonce, user, digest)));

  ASSERT_EQ(Text(*Ask("DelUser", "<User><UserID>" + user + "</UserID></User>"), "Head/Code"), "0");
  std::unique_ptr<QorConnection> connection = m_server.Connect(user);
  EXPECT_EQ(connection, nullptr);
  if (connection) {
    EXPECT_EQ(Text(*AskAs(*connection, "QryChildGroup", "<Group><GroupID>" + std::string(kRoot) + "</GroupID></Group>"),
                   "Head/Msg"),
              "您没有登录！");
    m_server.Disconnect(std::move(connection));
  }
  const tagOnlineUser* record = m_server.OnlineUsers().FindOnlineUser(user.c_str());
  EXPECT_TRUE(record == nullptr || record->bOnline == 0);
}

// An administrator gives the user a new password: a login proved with the old one before the change is not
// put online after it.
TEST_F(ServerOrderTest, ALoginProvedWithTheOldPasswordIsRefusedOnceItChanged) {
  const std::string user = AddUser("changed");
  ASSERT_FALSE(user.empty());
  const std::string nonce(qorframes::kNonceBytes, 'n');
  const std::string digest = s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + user + "'");
  const std::optional<std::string> proven = m_server.Authenticate(user, nonce, qorframes::LoginProof(nonce, user, digest));
  ASSERT_TRUE(proven);

  ASSERT_EQ(Code("ModUser", NewPassword(user, "changed")), "0");
  std::unique_ptr<QorConnection> connection = m_server.Connect(user, *proven);
  EXPECT_EQ(connection, nullptr);
  if (connection) m_server.Disconnect(std::move(connection));
  const tagOnlineUser* record = m_server.OnlineUsers().FindOnlineUser(user.c_str());
  EXPECT_TRUE(record == nullptr || record->bOnline == 0);
}

// An intruder's connection is cut by a new password (or the account's deletion); it stays cut when the user
// logs in again, and its end does not take the new login offline.
TEST_F(ServerOrderTest, AConnectionCutByANewPasswordStaysCutAfterTheNextLogin) {
  const std::string user = AddUser("stolen");
  ASSERT_FALSE(user.empty());
  std::unique_ptr<QorConnection> intruder = m_server.Connect(user);
  ASSERT_NE(intruder, nullptr);
  const std::string tree = "<Group><GroupID>" + std::string(kRoot) + "</GroupID></Group>";
  ASSERT_EQ(Text(*AskAs(*intruder, "QryChildGroup", tree), "Head/Code"), "1");

  ASSERT_EQ(Code("ModUser", NewPassword(user, "stolen")), "0");
  const std::string digest = s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + user + "'");
  std::unique_ptr<QorConnection> owner = m_server.Connect(user, digest);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(Text(*AskAs(*intruder, "QryChildGroup", tree), "Head/Msg"), "您没有登录！");
  EXPECT_EQ(Text(*AskAs(*owner, "QryChildGroup", tree), "Head/Code"), "1");
  m_server.Disconnect(std::move(intruder));
  EXPECT_EQ(Text(*AskAs(*owner, "QryChildGroup", tree), "Head/Code"), "1");
  m_server.Disconnect(std::move(owner));
}

// A request thread holds the registry past the server's wait while a connection ends: its processor stays
// registered and alive (the thread that ended the connection goes on), and leaves the registry and is destroyed
// with the next connection's end once the registry is free.
TEST_F(ServerOrderTest, AnEndedConnectionsProcessorLeavesTheRegistryBeforeItIsDestroyed) {
  win::ManualClock& clock = win::UseManualClock();
  CDealBase::SetProcessorMaxWaitSeconds(3, 5);
  std::unique_ptr<QorConnection> connection = m_server.Connect(kAdmin);
  ASSERT_NE(connection, nullptr);
  CQorProcessor* processor = connection->processor;

  ASSERT_EQ(CDealBase::LockProcessor(nullptr), 1);
  std::thread ending([&] { m_server.Disconnect(std::move(connection)); });
  {
    ClockTicker ticker(clock, 50);
    ending.join();
  }
  EXPECT_NE(ReadLog().find(Utf8("写加锁等待超时: 5秒")), std::string::npos);
  CDealBase::UnlockProcessor();
  ASSERT_EQ(CDealBase::LockProcessor(processor), 1) << "a processor the registry kept is no longer registered";
  CDealBase::UnlockProcessor();

  m_server.Disconnect(m_server.Connect(kAdmin));
  const int registered = CDealBase::LockProcessor(processor);
  if (registered) CDealBase::UnlockProcessor();
  EXPECT_EQ(registered, 0) << "the kept processor is still registered";
}

}  // namespace
}  // namespace qorserver::testing
