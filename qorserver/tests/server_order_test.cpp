// The server's steps that another request may meet at the same moment: a login and the deletion of its user,
// a connection's end and a request thread holding the processor registry.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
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
  std::string AddUser() {
    const auto added = Ask("AddUser", "<User><UserAccount>leaving</UserAccount><UserID>待添加成功后返回</UserID>"
                                      "<Name>将删除</Name><Password>E10ADC3949BA59ABBE56E057F20F883E</Password>"
                                      "<IsMD5>Tr</IsMD5><Group><GroupID>" + std::string(kMembers) +
                                      "</GroupID></Group></User>");
    return Text(*added, "Business/User/UserID");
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

// A request thread holds the registry past the server's wait while a connection ends: the processor is
// destroyed only once it has left the registry.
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
    while (ReadLog().find(Utf8("写加锁等待超时: 5秒")) == std::string::npos) std::this_thread::yield();
  }
  CDealBase::UnlockProcessor();
  ending.join();
  EXPECT_EQ(CDealBase::LockProcessor(processor), 0) << "a destroyed processor is still registered";
}

}  // namespace
}  // namespace qorserver::testing
