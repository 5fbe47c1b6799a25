// The server's steps that another request may meet at the same moment: a login and the deletion of its user or
// the change of his password, a connection's end and a request thread holding the processor registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldTransaction.h"
#include "KernelTest.h"
#include "WorkroomDeals.h"
#include "WorkroomServerTest.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUser.h"
#include "keelbrin/UserRightMgr.h"
#include "qorframes/QorFrames.h"
#include "qorserver/QorSocketServer.h"
#include "qorserver/RequestOrder.h"
#include "win/clock.h"

namespace qorserver::testing {
namespace {

using keelbrin::testing::ClockTicker;
using keelbrin::testing::Utf8;

class ServerOrderTest : public WorkroomServerTest {
 protected:
  ServerOrderTest() { m_deadlines = kHeldDeadlines; }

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
  // The id of the user's operation right (he holds one), and the body of its deletion.
  static std::string RightOf(const char* user) {
    return s_server->Execute("SELECT ord FROM dbo.OpRight WHERE principal_type = 1 AND principal_id = '" +
                             std::string(user) + "'");
  }
  static std::string Deleting(const std::string& right) {
    return "<IsUserRight>Tr</IsUserRight><OpRight><RightID>" + right + "</RightID></OpRight>";
  }
  // Puts the member into kUsers and gives him the right to modify any group: a record over the root held by
  // `holder`, himself or kUsers.  The record's id.
  std::string GiveTheMemberModifyOverTheRoot(const char* holder) {
    const bool userHolder = holder == std::string(kMember);
    s_server->Execute("INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES ('G', '" +
                      std::string(holder) + "', '" + kRoot + "', " + (userHolder ? "1" : "0") + ", " +
                      std::to_string(kCanModify) + ");"
                      "INSERT INTO dbo.UserBelong (user_id, group_id) VALUES ('" + kMember + "', '" + kUsers + "')");
    EXPECT_EQ(m_server.Rights().QryAllOpRight(), 1);
    return s_server->Execute("SELECT ord FROM dbo.OpRight WHERE principal_id = '" + std::string(holder) +
                             "' AND target_code = '" + kRoot + "'");
  }
  // The body of a change of the service group's name to `name`.
  static std::string Renaming(const char* name) {
    return "<Group><Name>" + std::string(name) + "</Name><Desc/><GroupID>" + std::string(kService) +
           "</GroupID><Alias/><IsSortGroup>Fa</IsSortGroup><IsWorkroom>Fa</IsWorkroom></Group>";
  }
  // A transaction of the test's own holding the service group's row, which its changes wait for.
  static HeldTransaction HoldingTheServiceGroupRow() {
    return HeldTransaction(s_server->ConnectionString(),
                           "SELECT 1 FROM dbo.UserGroup WHERE id = '" + std::string(kService) + "' FOR UPDATE");
  }
  // The text with its "$R" replaced by the record's id.
  static std::string WithRight(std::string text, const std::string& right) {
    if (const std::size_t at = text.find("$R"); at != std::string::npos) text.replace(at, 2, right);
    return text;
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

// Two users who may assign the rights over a group each delete the other's right at the same moment: whichever
// comes second has lost the right he needs and is refused.  The table is held so that both would pass their
// checks before either change reloads the rights; it is let go once the second waits for its turn.
TEST_F(ServerOrderTest, TwoRevokersOfEachOthersRightAreNotBothObeyed) {
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, kCanAssignRight));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTarget, kCustomers, kCanAssignRight));
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  std::unique_ptr<QorConnection> target = m_server.Connect(kTarget);
  ASSERT_TRUE(member && target);

  HeldTransaction held(s_server->ConnectionString(), "LOCK TABLE dbo.OpRight IN EXCLUSIVE MODE");
  auto first = std::async(std::launch::async, [&, right = RightOf(kTarget)] {
    return AskAs(*member, "OpRight!Delete", Deleting(right));
  });
  while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
  auto second = std::async(std::launch::async, [&, right = RightOf(kMember)] {
    return AskAs(*target, "OpRight!Delete", Deleting(right));
  });
  while (m_server.Order().ChangesWaiting() == 0 && m_server.Order().RequestsWaiting() == 0 &&
         s_server->Execute(held.Waiting()) == "1")
    std::this_thread::yield();
  held.Commit();
  const std::string codes = Text(*first.get(), "Head/Code") + " " + Text(*second.get(), "Head/Code");
  EXPECT_EQ(codes, "0 -100");
  m_server.Disconnect(std::move(member));
  m_server.Disconnect(std::move(target));
}

// A member renames a group by his right to modify it, given by his own record or by a group he belongs to; the
// administrator takes that right away meanwhile, by deleting the record or by taking him out of the group.  Once
// the administrator is answered, nothing the right allowed is written any more: the name written before the
// answer, or refused.  The group table is held so that the member's request has passed its check and waits to
// write when the revocation comes; it is let go once the revocation is answered or waits for its turn.
TEST_F(ServerOrderTest, NoRequestAllowedByARevokedRightWritesAfterTheRevokerIsAnswered) {
  const std::string renaming = Renaming("race");
  const auto renamed = [&] {
    return s_server->Execute("SELECT count(*) FROM dbo.UserGroup WHERE id = '" + std::string(kService) +
                             "' AND name = 'race'");
  };
  const std::string leaving = "<GroupUser><GroupID>" + std::string(kUsers) + "</GroupID><UserID>" + kMember +
                              "</UserID></GroupUser>";
  const struct {
    const char* name;
    const char* holder;  // of the record over the root that lets him modify any group
    const char* operation;
    std::string business;  // "$R": the record's id
  } cases[] = {
      {"his record deleted", kMember, "OpRight!Delete", Deleting("$R")},
      {"taken out of the group whose record it is", kUsers, "DelGroupUser", leaving},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string right = GiveTheMemberModifyOverTheRoot(c.holder);
    std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
    ASSERT_NE(member, nullptr);
    const std::string business = WithRight(c.business, right);

    std::future<std::unique_ptr<CXmlDocument>> rename, revocation;
    std::string renamedWhenRevoked;
    {
      HeldTransaction held(s_server->ConnectionString(), "LOCK TABLE dbo.UserGroup IN EXCLUSIVE MODE");
      rename = std::async(std::launch::async, [&] { return AskAs(*member, "ModGroup", renaming); });
      while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
      revocation = std::async(std::launch::async, [&] { return Ask(c.operation, business); });
      while (revocation.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
             m_server.Order().ChangesWaiting() == 0)
        std::this_thread::yield();
      if (revocation.wait_for(std::chrono::seconds(0)) == std::future_status::ready) renamedWhenRevoked = renamed();
      held.Commit();
    }
    const std::string renameCode = Text(*rename.get(), "Head/Code");
    EXPECT_EQ(Text(*revocation.get(), "Head/Code"), "0");
    if (!renamedWhenRevoked.empty()) {
      EXPECT_EQ(renamedWhenRevoked, renamed()) << "the group was renamed after the revoker was answered";
    }
    EXPECT_EQ(renameCode, renamed() == "1" ? "0" : "-100");

    m_server.Disconnect(std::move(member));
    s_server->Execute("UPDATE dbo.UserGroup SET name = '服务组' WHERE id = '" + std::string(kService) + "';"
                      "DELETE FROM dbo.OpRight WHERE target_code = '" + kRoot + "' AND principal_id = '" + c.holder + "';"
                      "DELETE FROM dbo.UserBelong WHERE user_id = '" + kMember + "' AND group_id = '" + kUsers + "'");
    ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
  }
}

// A revocation's write commits, but the reload after it cannot read what it changed: a session of the test's own
// takes the table between the two (it waits for the write, which waits for a row the test holds), and every read
// that waits for it is cancelled, as its statement deadline would end it.  The member's revoked right is never in
// force again, the answer tells that the change was saved, and once the table is free the server's state is a
// fresh load's.
TEST_F(ServerOrderTest, ARevocationWhoseReloadFailsLeavesNoRevokedRightInForce) {
  const std::string renaming = Renaming("after");
  const struct {
    const char* name;
    const char* holder;  // of the record over the root that lets him modify any group
    const char* operation;
    const char* business;  // "$R": the record's id
    const char* table;     // the table the revocation writes and its reload reads
    const char* row;       // the condition of the row it deletes
  } cases[] = {
      {"his record deleted", kMember, "OpRight!Delete",
       "<IsUserRight>Tr</IsUserRight><OpRight><RightID>$R</RightID></OpRight>", "dbo.OpRight", "ord = $R"},
      {"taken out of the group whose record it is", kUsers, "DelGroupUser",
       "<GroupUser><GroupID>001001G00002</GroupID><UserID>001001000003</UserID></GroupUser>", "dbo.UserBelong",
       "user_id = '001001000003' AND group_id = '001001G00002'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string right = GiveTheMemberModifyOverTheRoot(c.holder);
    std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
    ASSERT_NE(member, nullptr);
    const auto filled = [&](const std::string& text) { return WithRight(text, right); };

    std::unique_ptr<CXmlDocument> revoked, renamed;
    {
      HeldTransaction row(s_server->ConnectionString(),
                          "SELECT 1 FROM " + std::string(c.table) + " WHERE " + filled(c.row) + " FOR UPDATE");
      auto revocation = std::async(std::launch::async, [&] { return Ask(c.operation, filled(c.business)); });
      while (s_server->Execute(row.Waiting()) == "0") std::this_thread::yield();
      auto taking = std::async(std::launch::async, [&] {
        return std::make_unique<HeldTransaction>(s_server->ConnectionString(),
                                                 "LOCK TABLE " + std::string(c.table) + " IN ACCESS EXCLUSIVE MODE");
      });
      while (s_server->Execute(row.Waiting()) != "2") std::this_thread::yield();
      row.Commit();
      const std::unique_ptr<HeldTransaction> table = taking.get();
      const auto answered = [&](std::future<std::unique_ptr<CXmlDocument>>& asked) {
        while (asked.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
          s_server->Execute(table->CancelWaiting());
        return asked.get();
      };
      revoked = answered(revocation);
      auto rename = std::async(std::launch::async, [&] { return AskAs(*member, "ModGroup", renaming); });
      renamed = answered(rename);
      table->Commit();
    }
    // The change was saved, and is answered so.
    EXPECT_EQ(s_server->Execute("SELECT count(*) FROM " + std::string(c.table) + " WHERE " + filled(c.row)), "0");
    EXPECT_EQ(Text(*revoked, "Head/Code"), "0") << Utf8(Text(*revoked, "Head/Msg"));
    EXPECT_NE(Text(*renamed, "Head/Code"), "0") << "the revoked right was in force after the failed reload";
    EXPECT_EQ(Text(*AskAs(*member, "ModGroup", renaming), "Head/Code"), "-100") << "the revoked right is in force";
    EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.UserGroup WHERE name = 'after'"), "0");
    // What failed was read again: the model and the member's groups are a fresh load's, the administrator's
    // record over the root (kept all along) counts again.
    CUserRightMgr fresh;
    fresh.Init();
    tagOnlineUser record;
    ASSERT_TRUE(m_server.OnlineUsers().FindOnlineUser(kMember, &record));
    std::vector<std::string> memberships;
    std::istringstream rows(s_server->Execute("SELECT string_agg(group_id, ' ' ORDER BY group_id) FROM dbo.UserBelong WHERE user_id = '" +
                                              std::string(kMember) + "'"));
    for (std::string group; rows >> group;) memberships.push_back(group);
    EXPECT_EQ(record.pszGroupList != nullptr ? std::string(record.pszGroupList) : "", fresh.GetUserBelong(memberships))
        << "the member's groups are not read again";
    EXPECT_EQ(m_server.Rights().FailedParts(), 0u);
    EXPECT_GT(m_server.Rights().IsHasOpRight(kAdmin, {kRoot}, 'G', kCanAssignRight, kRoot), 0);

    m_server.Disconnect(std::move(member));
    s_server->Execute("DELETE FROM dbo.OpRight WHERE target_code = '" + std::string(kRoot) + "' AND principal_id = '" +
                      c.holder + "';"
                      "DELETE FROM dbo.UserBelong WHERE user_id = '" + kMember + "' AND group_id = '" + kUsers + "'");
    m_server.Rights().Init();
  }
}

// A member's group list cannot be read: a session of the test's own keeps the memberships' table, and his login's
// read is cancelled, as its statement deadline would end it.  The next request reads it again and waits for the
// table; a request beside it is served meanwhile (what is stale grants nothing, so nobody needs to wait for it),
// and once the table is free his list is read again.
TEST_F(ServerOrderTest, WhileOneRequestReadsAStaleGroupListAgainTheOthersAreServed) {
  const std::string children = "<Group><GroupID>" + std::string(kRoot) + "</GroupID></Group>";
  std::unique_ptr<QorConnection> second = m_server.Connect(kAdmin);
  ASSERT_NE(second, nullptr);
  HeldTransaction table(s_server->ConnectionString(), "LOCK TABLE dbo.UserBelong IN ACCESS EXCLUSIVE MODE");
  const auto ready = [](auto& asked) { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  const auto cancelledUntilAnswered = [&](auto& asked) {
    while (!ready(asked)) s_server->Execute(table.CancelWaiting());
    return asked.get();
  };
  auto login = std::async(std::launch::async, [&] { return m_server.Connect(kMember); });
  std::unique_ptr<QorConnection> member = cancelledUntilAnswered(login);
  ASSERT_NE(member, nullptr);
  ASSERT_TRUE(m_server.OnlineUsers().HasStaleGroupList(kMember));

  auto reading = std::async(std::launch::async, [&] { return Ask("QryChildGroup", children); });
  while (s_server->Execute(table.Waiting()) == "0") std::this_thread::yield();
  auto beside = std::async(std::launch::async, [&] { return AskAs(*second, "QryChildGroup", children); });
  while (!ready(beside) && m_server.Order().ChangesWaiting() == 0) std::this_thread::yield();
  EXPECT_TRUE(ready(beside)) << "a request waits for another's reading again";
  EXPECT_EQ(s_server->Execute(table.Waiting()), "1") << "more than one request reads again at once";
  EXPECT_EQ(Text(*cancelledUntilAnswered(beside), "Head/Code"), "1");
  EXPECT_EQ(Text(*cancelledUntilAnswered(reading), "Head/Code"), "1");
  EXPECT_TRUE(m_server.OnlineUsers().HasStaleGroupList(kMember));
  table.Commit();

  EXPECT_EQ(Code("QryChildGroup", children), "1");
  EXPECT_FALSE(m_server.OnlineUsers().HasStaleGroupLists());
  m_server.Disconnect(std::move(member));
  m_server.Disconnect(std::move(second));
}

// A member who holds no right sends every change that runs alone, from every connection he may hold, while a
// request of the administrator's holds its turn (it waits for a row the test holds).  Each change is refused
// beside that request: none waits for the turn that runs alone, which would hold back every other request, and
// another user's read is answered meanwhile.
TEST_F(ServerOrderTest, ChangesRefusedToTheirUserWaitForNoTurnAndHoldNoOneBack) {
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTarget, kCustomers, kCanRead));
  const std::string right = RightOf(kTarget);
  const std::string application = s_server->Execute(
      "INSERT INTO dbo.JoinRequest (workroom_id, user_id, op, request_time) VALUES ('001001W00001', '" +
      std::string(kTarget) + "', '申请加入', localtimestamp) RETURNING id");
  const std::string onTheAnnouncements = "<InfoSort><InfoSortID>" + std::string(kAnnouncements) +
                                         "</InfoSortID></InfoSort><IsUserRight>Tr</IsUserRight><InfoRight><UserID>" +
                                         kOutsider + "</UserID><RightID>1</RightID><CanSee>Tr</CanSee></InfoRight>";
  const std::string opRight = "<IsUserRight>Tr</IsUserRight><OpRight><RightID>" + right + "</RightID><CodeDefineID>G"
                              "</CodeDefineID><UserID>" + kOutsider + "</UserID><RightGroupID>" + kCustomers +
                              "</RightGroupID><CanRead>Tr</CanRead></OpRight>";
  const std::map<std::string_view, std::string> bodies = {
      {"OpRight!Insert", opRight},
      {"OpRight!Modify", opRight},
      {"OpRight!Delete", Deleting(right)},
      {"InfoRight!Insert", onTheAnnouncements},
      {"InfoRight!Modify", onTheAnnouncements},
      {"InfoRight!Delete", onTheAnnouncements},
      {"DelGroupUser", "<GroupUser><GroupID>" + std::string(kCustomers) + "</GroupID><UserID>" + kCustomer +
                           "</UserID></GroupUser>"},
      {"MoveGroupUser", "<GroupUser><GroupID>" + std::string(kCustomers) + "</GroupID><UserID>" + kCustomer +
                            "</UserID></GroupUser><Group><GroupID>" + kVip + "</GroupID></Group>"},
      {"JoinWorkroom!Deal", "<JoinWorkroom><ID>" + application + "</ID><Accept>Tr</Accept><Answer/></JoinWorkroom>"},
      {"DelGroup", "<Group><GroupID>" + std::string(kVip) + "</GroupID></Group>"},
      {"MoveGroup", "<Group><GroupID>" + std::string(kVip) + "</GroupID></Group><SupGroup><GroupID>" + kService +
                        "</GroupID></SupGroup>"},
      {"DelUser", "<User><UserID>" + std::string(kTarget) + "</UserID></User>"},
      {"ModUser", "<User><UserAccount>user005</UserAccount><UserID>" + std::string(kTarget) +
                      "</UserID><Name>x</Name></User>"},
  };
  std::vector<std::unique_ptr<QorConnection>> outsider;
  for (std::size_t n = 0; n < SessionLimits{}.perUser; ++n) {
    outsider.push_back(m_server.Connect(kOutsider));
    ASSERT_NE(outsider.back(), nullptr);
  }
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  const std::string renaming = Renaming("held");

  HeldTransaction held = HoldingTheServiceGroupRow();
  auto holding = std::async(std::launch::async, [&] { return Ask("ModGroup", renaming); });
  while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
  for (const std::string_view operation : OperationsRunningAlone())
    ASSERT_TRUE(bodies.contains(operation)) << operation << " runs alone: give it a body here";
  // Each connection asks every change in turn (a connection asks one request at a time): the answers, a line
  // per operation, "-100" for a refusal of the right and "claimed" for one of a change his other connection claimed.
  const auto askEveryChange = [&](QorConnection& asker) {
    std::string answers;
    for (const std::string_view operation : OperationsRunningAlone()) {
      const auto answer = AskAs(asker, std::string(operation).c_str(), bodies.at(operation));
      const bool claimed = Text(*answer, "Head/Msg") == CQorServer::kChangeUnderWayText;
      answers += std::string(operation) + " " + (claimed ? "claimed" : Text(*answer, "Head/Code")) + "\n";
    }
    return answers;
  };
  std::string refused;
  for (const std::string_view operation : OperationsRunningAlone()) refused += std::string(operation) + " -100\n";
  // Whether the answers came before any change waited for its turn.
  bool waited = false;
  const auto answeredFirst = [&](std::future<std::string>& answers) {
    while (answers.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           !(waited = m_server.Order().ChangesWaiting() > 0))
      std::this_thread::yield();
    return !waited;
  };
  // One connection first, alone: each change is refused for its right.  Then every connection at once.
  auto alone = std::async(std::launch::async, [&] { return askEveryChange(*outsider.front()); });
  std::vector<std::future<std::string>> flood;
  if (answeredFirst(alone)) {
    EXPECT_EQ(alone.get(), refused);
    for (const auto& connection : outsider)
      flood.push_back(std::async(std::launch::async, [&, asker = connection.get()] { return askEveryChange(*asker); }));
    for (auto& answers : flood) {
      if (!answeredFirst(answers)) break;
    }
  }
  EXPECT_FALSE(waited) << "a change its user may not make waited for the turn that runs alone";
  if (!waited) {
    EXPECT_EQ(Text(*AskAs(*customer, "QryChildGroup", "<Group><GroupID>" + std::string(kRoot) + "</GroupID></Group>"),
                   "Head/Code"),
              "1");
    EXPECT_EQ(holding.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the held request ended";
  }
  held.Commit();
  EXPECT_EQ(Text(*holding.get(), "Head/Code"), "0");
  if (alone.valid()) alone.get();
  for (auto& answers : flood) {
    std::istringstream lines(answers.get());
    for (std::string operation, answer; lines >> operation >> answer;)
      EXPECT_TRUE(answer == "-100" || answer == "claimed") << operation << " answered " << answer;
  }

  EXPECT_EQ(RightOf(kTarget), right);
  for (auto& connection : outsider) m_server.Disconnect(std::move(connection));
  m_server.Disconnect(std::move(customer));
  s_server->Execute("UPDATE dbo.UserGroup SET name = '服务组' WHERE id = '" + std::string(kService) + "';"
                    "DELETE FROM dbo.JoinRequest WHERE id = " + application);
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTarget, kCustomers, 0));
}

// A user may make changes that run alone, from two connections at once: while one waits for its turn (behind a
// request the test holds in the database), the other is refused at once, so no user keeps a change always
// waiting in front of everyone else's requests.
TEST_F(ServerOrderTest, AUserHasOneChangeWaitingAtATime) {
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, kCanAssignRight));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTarget, kCustomers, kCanRead));
  const std::string revoking = Deleting(RightOf(kTarget));
  std::unique_ptr<QorConnection> first = m_server.Connect(kMember);
  std::unique_ptr<QorConnection> second = m_server.Connect(kMember);
  ASSERT_TRUE(first && second);
  const std::string renaming = Renaming("held");
  {
    HeldTransaction held = HoldingTheServiceGroupRow();
    auto holding = std::async(std::launch::async, [&] { return Ask("ModGroup", renaming); });
    while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
    auto waiting = std::async(std::launch::async, [&] { return AskAs(*first, "OpRight!Delete", revoking); });
    while (m_server.Order().ChangesWaiting() == 0) std::this_thread::yield();
    auto another = std::async(std::launch::async, [&] { return AskAs(*second, "OpRight!Delete", revoking); });
    while (another.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           m_server.Order().ChangesWaiting() < 2)
      std::this_thread::yield();
    EXPECT_EQ(another.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "his second change waits too";
    held.Commit();
    EXPECT_EQ(Text(*holding.get(), "Head/Code"), "0");
    EXPECT_EQ(Text(*waiting.get(), "Head/Code"), "0");
    const auto refused = another.get();
    EXPECT_EQ(Text(*refused, "Head/Code") + " " + Text(*refused, "Head/Msg"),
              "-1 " + std::string(CQorServer::kChangeUnderWayText));
  }
  EXPECT_EQ(RightOf(kTarget), "");
  m_server.Disconnect(std::move(first));
  m_server.Disconnect(std::move(second));
  s_server->Execute("UPDATE dbo.UserGroup SET name = '服务组' WHERE id = '" + std::string(kService) + "'");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, 0));
}

// A user's request waits for its turn while the administrator deletes him, or gives him a new password (the
// user's row held by a session of the test's own, as a slow database would): once the administrator is
// answered, the request is answered as one not logged in and writes nothing.
TEST_F(ServerOrderTest, ARequestWaitingThroughItsUsersRemovalIsRefused) {
  const struct {
    const char* name;
    const char* operation;
    std::string (*business)(const std::string& user, const std::string& account);
  } cases[] = {
      {"deleted", "DelUser",
       [](const std::string& user, const std::string&) { return "<User><UserID>" + user + "</UserID></User>"; }},
      {"given a new password", "ModUser", &NewPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string account = std::string("late") + c.operation;
    const std::string user = AddUser(account);
    ASSERT_FALSE(user.empty());
    ASSERT_NO_FATAL_FAILURE(SetOpRight(user, kCustomers, kCanCommit));
    std::unique_ptr<QorConnection> connection = m_server.Connect(user);
    ASSERT_NE(connection, nullptr);
    std::future<std::unique_ptr<CXmlDocument>> removal, adding;
    {
      HeldTransaction held(s_server->ConnectionString(),
                           "SELECT 1 FROM dbo.Users WHERE user_id = '" + user + "' FOR UPDATE");
      removal = std::async(std::launch::async, [&] { return Ask(c.operation, c.business(user, account)); });
      while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
      adding = std::async(std::launch::async, [&] {
        return AskAs(*connection, "AddGroup", "<Group><Name>late</Name><Desc/><SupGroupID>" + std::string(kCustomers) +
                                                  "</SupGroupID><Alias/></Group>");
      });
      while (m_server.Order().RequestsWaiting() == 0) std::this_thread::yield();
      held.Commit();
    }
    EXPECT_EQ(Text(*removal.get(), "Head/Code"), "0");
    EXPECT_EQ(Text(*adding.get(), "Head/Msg"), "您没有登录！");
    EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.UserGroup WHERE name = 'late'"), "0");
    m_server.Disconnect(std::move(connection));
    s_server->Execute("DELETE FROM dbo.UserGroup WHERE name = 'late'; SELECT dbo.MarkChildren('" +
                      std::string(kCustomers) + "')");
    ASSERT_NO_FATAL_FAILURE(SetOpRight(user, kCustomers, 0));
    ASSERT_EQ(m_server.Rights().QryAllGroup(), 1);
  }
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

// The server on short database bounds: of a lock wait, or of a statement (waiting for a lock too, here).
template <DWORD kLock, DWORD kStatement>
class DatabaseDeadlineTest : public ServerOrderTest {
 protected:
  DatabaseDeadlineTest() { m_deadlines = {kHeldDeadlines.turn, kLock, kStatement}; }

  // A rename of the service group waits for a session of the test's own that holds the group table: it is
  // refused at its bound, having written nothing, and the server answers the next request; once the session
  // lets go, the rename asked again is done.
  void RenameIsRefusedWhileTheTableIsHeld() {
    const std::string renaming = Renaming("busy");
    const std::string renamed =
        "SELECT count(*) FROM dbo.UserGroup WHERE id = '" + std::string(kService) + "' AND name = 'busy'";
    {
      HeldTransaction held(s_server->ConnectionString(), "LOCK TABLE dbo.UserGroup IN EXCLUSIVE MODE");
      const auto refused = Ask("ModGroup", renaming);
      EXPECT_EQ(Text(*refused, "Head/Code"), "-1");
      EXPECT_EQ(Text(*refused, "Head/Msg"), CDealBase::kBusyText);
      EXPECT_FALSE(ChildGroups(kRoot).empty()) << "the server does not answer others";
      held.Commit();
    }
    EXPECT_EQ(s_server->Execute(renamed), "0");
    EXPECT_EQ(Code("ModGroup", renaming), "0");
    EXPECT_EQ(s_server->Execute(renamed), "1");
    s_server->Execute("UPDATE dbo.UserGroup SET name = '服务组' WHERE id = '" + std::string(kService) + "'");
  }
};
using LockDeadlineTest = DatabaseDeadlineTest<100, kHeldDeadlines.statement>;
using StatementDeadlineTest = DatabaseDeadlineTest<kHeldDeadlines.lock, 500>;

TEST_F(LockDeadlineTest, ARequestWaitingForALockIsRefusedAtItsBoundAndDoneOnceTheLockIsGone) {
  RenameIsRefusedWhileTheTableIsHeld();
}

TEST_F(StatementDeadlineTest, ARequestWhoseStatementRunsPastItsBoundIsRefusedAndDoneOnceItCanRun) {
  RenameIsRefusedWhileTheTableIsHeld();
}

// A request is stuck in the database; a change that runs alone waits for it, and is refused once its bound has
// passed on the platform clock instead of holding up the requests after it.  The server serves others
// meanwhile, and once the stuck request is let go it is done, and the change asked again too.
TEST_F(ServerOrderTest, AChangeWaitingBehindAStuckRequestIsRefusedAtItsBoundAndTheServerServesOthers) {
  win::ManualClock& clock = win::UseManualClock();
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, kCanAssignRight));
  const std::string renaming = Renaming("stuck");
  const std::string right = RightOf(kMember);
  const std::string revoking = Deleting(right);
  std::unique_ptr<QorConnection> other = m_server.Connect(kAdmin);
  ASSERT_NE(other, nullptr);

  HeldTransaction held(s_server->ConnectionString(), "LOCK TABLE dbo.UserGroup IN EXCLUSIVE MODE");
  auto stuck = std::async(std::launch::async, [&] { return AskAs(*other, "ModGroup", renaming); });
  while (s_server->Execute(held.Waiting()) == "0") std::this_thread::yield();
  auto change = std::async(std::launch::async, [&] { return Ask("OpRight!Delete", revoking); });
  while (m_server.Order().ChangesWaiting() == 0) std::this_thread::yield();
  // Once more while the change's thread had not started to sleep yet: a whole bound from then on.
  while (change.wait_for(std::chrono::seconds(0)) != std::future_status::ready) clock.Advance(m_deadlines.turn);
  const auto refused = change.get();
  EXPECT_EQ(Text(*refused, "Head/Code"), "-1");
  EXPECT_EQ(Text(*refused, "Head/Msg"), CDealBase::kBusyText);
  EXPECT_EQ(RightOf(kMember), right) << "the refused change deleted the right";
  EXPECT_FALSE(ChildGroups(kRoot).empty()) << "the server does not answer others";
  EXPECT_EQ(stuck.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the request was not stuck";

  held.Commit();
  EXPECT_EQ(Text(*stuck.get(), "Head/Code"), "0");
  EXPECT_EQ(Code("OpRight!Delete", revoking), "0");
  EXPECT_EQ(RightOf(kMember), "");
  s_server->Execute("UPDATE dbo.UserGroup SET name = '服务组' WHERE id = '" + std::string(kService) + "'");
  m_server.Disconnect(std::move(other));
}

// Changes of several users follow one another: a request waiting when one ends goes before the next, so however
// many changes come, a request waits for one of them at most.
TEST(RequestOrderTest, ARequestWaitingWhenAChangeEndsGoesBeforeTheNextChange) {
  RequestOrder order;
  std::mutex mutex;
  std::vector<std::string> served;
  const auto serve = [&](RequestOrder::Kind kind, const char* name) {
    return std::async(std::launch::async, [&order, &mutex, &served, kind, name] {
      const RequestOrder::Turn turn(order, kind, INFINITE);
      const std::lock_guard lock(mutex);
      served.emplace_back(turn.Taken() ? name : "refused");
    });
  };
  auto running = std::make_unique<RequestOrder::Turn>(order, RequestOrder::Kind::kRightsChange, INFINITE);
  ASSERT_TRUE(running->Taken());
  auto request = serve(RequestOrder::Kind::kRequest, "request");
  while (order.RequestsWaiting() == 0) std::this_thread::yield();
  auto next = serve(RequestOrder::Kind::kRightsChange, "next change");
  while (order.ChangesWaiting() == 0) std::this_thread::yield();
  running.reset();
  request.get();
  next.get();
  EXPECT_EQ(served, (std::vector<std::string>{"request", "next change"}));
}

}  // namespace
}  // namespace qorserver::testing
