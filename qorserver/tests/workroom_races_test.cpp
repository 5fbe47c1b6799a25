// Two changes of the workroom at once: one held open in a database session of the test's own, the other asked
// of the server meanwhile; the held one commits once the server's request has finished or waits for it.  Each
// pair must end as if the two had run one after the other.  Beside them: what leaving a group uncovers, what
// a deleted user still counts for, and which names and figures the lists answer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeldTransaction.h"
#include "WorkroomDeals.h"
#include "WorkroomServerTest.h"

namespace qorserver {
namespace {

using namespace qorserver::testing;
using keelbrin::testing::Utf8;

// A user of the tests' own, in G00004 and sorted there, with his account as his password.
constexpr char kTemporary[] = "001001000901";
constexpr char kTemporaryAccount[] = "user901";
// A group of the tests' own under the root.
constexpr char kScratchGroup[] = "001001G90001";
// The groups of the tests' own, the scratch group first, as a pattern of LIKE.
constexpr char kOwnGroups[] = "001001G9000_";

class WorkroomRacesTest : public WorkroomServerTest {
 protected:
  WorkroomRacesTest() { m_deadlines = kHeldDeadlines; }
  void SetUp() override {
    WorkroomServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeTemporaries();
  }
  void TearDown() override {
    if (s_server) RemoveTemporaries();
    WorkroomServerTest::TearDown();
  }

  void MakeTemporaries() {
    s_server->Execute(std::string("INSERT INTO dbo.Users (user_id, account, name, belong_group_id, password) VALUES ('") +
                      kTemporary + "', '" + kTemporaryAccount + "', 'temp', '001001G00004', md5('" +
                      kTemporaryAccount + "')); INSERT INTO dbo.UserBelong (user_id, group_id) VALUES ('" + kTemporary +
                      "', '001001G00004'); INSERT INTO dbo.UserGroup (id, name, parent_id, has_children, level) "
                      "VALUES ('" + kScratchGroup + "', 'scratch', '001001G00001', 0, 1)");
    ASSERT_EQ(m_server.Rights().QryAllGroup(), 1);
  }
  void RemoveTemporaries() {
    s_server->Execute(std::string("DELETE FROM dbo.UserBelong WHERE user_id IN (SELECT user_id FROM dbo.Users WHERE "
                                    "account LIKE 'race%') OR user_id = '") + kTemporary + "';"
                        "DELETE FROM dbo.Users WHERE account LIKE 'race%' OR user_id = '" + kTemporary + "';"
                        "DELETE FROM dbo.OpRight WHERE principal_id = '" + kTemporary + "';"
                        "DELETE FROM dbo.JoinRequest WHERE user_id = '" + kTemporary + "' OR workroom_id = '009001W00001';"
                        "DELETE FROM dbo.Workroom WHERE id = '009001W00001';"
                        "DELETE FROM dbo.OpRight WHERE target_code LIKE '" + kOwnGroups + "';"
                        "DELETE FROM dbo.UserGroup WHERE parent_id = '" + kScratchGroup + "' OR id LIKE '" + kOwnGroups +
                        "'; SELECT dbo.MarkChildren('001001G00001')");
    m_server.Rights().QryAllGroup();
    m_server.Rights().QryAllOpRight();
  }

  // The server's answer to a request of the connection's user (by default the administrator's), asked while the
  // held transaction is open: it commits once the request has been answered or waits for the held transaction.
  std::unique_ptr<CXmlDocument> AskBeside(HeldTransaction& held, const char* operation, const std::string& business,
                                          QorConnection* connection = nullptr) {
    QorConnection& asker = connection != nullptr ? *connection : *m_connection;
    std::future<std::unique_ptr<CXmlDocument>> answer =
        std::async(std::launch::async, [&] { return AskAs(asker, operation, business); });
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready && s_server->Execute(held.Waiting()) == "0")
      std::this_thread::yield();
    held.Commit();
    return answer.get();
  }
  // A request asked on a thread of its own, once it waits for the held transaction (or has been answered).
  std::future<std::unique_ptr<CXmlDocument>> AskWaiting(HeldTransaction& held, QorConnection& asker,
                                                        const char* operation, const std::string& business) {
    const std::string waiters = held.Waiting();
    const std::string before = s_server->Execute(waiters);
    std::future<std::unique_ptr<CXmlDocument>> answer =
        std::async(std::launch::async, [&asker, operation, business, this] { return AskAs(asker, operation, business); });
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready && s_server->Execute(waiters) == before)
      std::this_thread::yield();
    return answer;
  }
  std::string PendingRequest() {
    return s_server->Execute(std::string("INSERT INTO dbo.JoinRequest (workroom_id, user_id, op, request_time) VALUES "
                                         "('001001W00001', '") + kTemporary + "', '申请加入', localtimestamp) RETURNING id");
  }
};

// One element of every row of a list, in order.
std::vector<std::string> Column(const CXmlDocument& answer, const std::string& rows, const char* element) {
  std::vector<std::string> texts;
  for (const CXmlNode& node : answer.SelectNodes("Response/Business/" + rows + "/" + element)) texts.push_back(node.GetText());
  return texts;
}

std::string OpRightBody(const std::string& userID) {
  return "<IsUserRight>Tr</IsUserRight><OpRight><CodeDefineID>G</CodeDefineID><UserID>" + userID +
         "</UserID><CanBrowse>Tr</CanBrowse><RightGroupID>001001G00004</RightGroupID></OpRight>";
}

// What is left over when two changes were not ordered: a user, membership, group or right of nothing, or a join
// request dealt with after its withdrawal or twice.
constexpr char kOrphans[] =
    "SELECT (SELECT count(*) FROM dbo.Users u WHERE NOT EXISTS (SELECT 1 FROM dbo.UserGroup g WHERE g.id = u.belong_group_id))"
    " + (SELECT count(*) FROM dbo.UserBelong b WHERE NOT EXISTS (SELECT 1 FROM dbo.Users u WHERE u.user_id = b.user_id)"
    "    OR NOT EXISTS (SELECT 1 FROM dbo.UserGroup g WHERE g.id = b.group_id))"
    " + (SELECT count(*) FROM dbo.UserGroup c WHERE c.parent_id IS NOT NULL"
    "    AND NOT EXISTS (SELECT 1 FROM dbo.UserGroup p WHERE p.id = c.parent_id))"
    " + (SELECT count(*) FROM dbo.OpRight r WHERE r.principal_type = 1"
    "    AND NOT EXISTS (SELECT 1 FROM dbo.Users u WHERE u.user_id = r.principal_id))"
    " + (SELECT count(*) FROM dbo.UserBelong WHERE user_id = '001001000901' AND group_id = '001001G00003')";

TEST_F(WorkroomRacesTest, TwoChangesAtOnceEndAsOneAfterTheOther) {
  const std::string addUser = "SELECT * FROM dbo.spAddUser('race02', '', 'x', '', '', '', '', '', '', '', '', '', '', '', "
                              "'', '', '', '', '', '', '', '', '', '" + std::string(kScratchGroup) + "')";
  const std::string deleteGroup = "SELECT * FROM dbo.spDelGroup('" + std::string(kScratchGroup) + "')";
  const std::string deleteUser = "SELECT * FROM dbo.spDelUser('001001000001', '" + std::string(kTemporary) + "')";
  const struct {
    const char* name;
    std::string held;  // "$R" stands for a pending join request of the temporary user
    const char* operation;
    std::string business;
  } cases[] = {
      {"a user added into a group being deleted", deleteGroup, "AddUser",
       "<User><UserAccount>race01</UserAccount><Name>x</Name><Group><GroupID>" + std::string(kScratchGroup) +
           "</GroupID></Group></User>"},
      {"a group deleted while a user is added into it", addUser, "DelGroup",
       "<Group><GroupID>" + std::string(kScratchGroup) + "</GroupID></Group>"},
      {"a group added under a group being deleted", deleteGroup, "AddGroup",
       "<Group><Name>race</Name><SupGroupID>" + std::string(kScratchGroup) + "</SupGroupID></Group>"},
      {"a membership given to a user being deleted", deleteUser, "MoveGroupUser",
       "<GroupUser><GroupID>001001G00004</GroupID><UserID>" + std::string(kTemporary) +
           "</UserID></GroupUser><Group><GroupID>001001G00005</GroupID></Group><RemoveFromOld>Fa</RemoveFromOld>"},
      {"a right given to a user being deleted", deleteUser, "OpRight!Insert", OpRightBody(kTemporary)},
      {"a join request accepted while it is rejected", "SELECT * FROM dbo.spDealJoinRequest('001001000001', '$R', 'Fa', '')",
       "JoinWorkroom!Deal", "<JoinWorkroom><ID>$R</ID><Accept>Tr</Accept><Answer/></JoinWorkroom>"},
      {"a join request accepted while it is withdrawn", "SELECT * FROM dbo.spCancelJoinRequest('001001000001', '$R')",
       "JoinWorkroom!Deal", "<JoinWorkroom><ID>$R</ID><Accept>Tr</Accept><Answer/></JoinWorkroom>"},
  };
  for (const auto& c : cases) {
    const std::string request = PendingRequest();
    const auto filled = [&](std::string text) {
      if (const std::size_t at = text.find("$R"); at != std::string::npos) text.replace(at, 2, request);
      return text;
    };
    HeldTransaction held(s_server->ConnectionString(), filled(c.held));
    const auto answer = AskBeside(held, c.operation, filled(c.business));
    EXPECT_EQ(Text(*answer, "Head/Code"), "-1") << c.name << ": " << Utf8(Text(*answer, "Head/Msg"));
    EXPECT_EQ(s_server->Execute(kOrphans), "0") << c.name;
    RemoveTemporaries();
    MakeTemporaries();
  }
}

// An accepted request makes its user a member of the workroom's member group, which must still exist: deleted
// meanwhile (or before), the acceptance would leave a membership of nothing.
TEST_F(WorkroomRacesTest, AJoinRequestIsNotAcceptedIntoADeletedMemberGroup) {
  s_server->Execute(std::string("INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, "
                                "serv_group_id, admin_user_id, info_sort_id, table_name, allow_join, allow_apply, "
                                "has_info_sort) VALUES ('009001W00001', 'temp', '001001G00001', '001001G00002', '") +
                    kScratchGroup + "', '001001G00006', '" + kAdmin + "', '001001C00001', 'WR_009001', 1, 1, 0)");
  const std::string request =
      s_server->Execute(std::string("INSERT INTO dbo.JoinRequest (workroom_id, user_id, op, request_time) VALUES "
                                    "('009001W00001', '") + kTemporary + "', '申请加入', localtimestamp) RETURNING id");
  HeldTransaction held(s_server->ConnectionString(),
                       "SELECT * FROM dbo.spDelGroup('" + std::string(kScratchGroup) + "')");
  const auto answer =
      AskBeside(held, "JoinWorkroom!Deal", "<JoinWorkroom><ID>" + request + "</ID><Accept>Tr</Accept><Answer/></JoinWorkroom>");
  EXPECT_EQ(Text(*answer, "Head/Code"), "-1") << Utf8(Text(*answer, "Head/Msg"));
  EXPECT_EQ(s_server->Execute(kOrphans), "0");
}

// A category edited while the tree around it changes: the tree change holds the category table and then writes
// the edited row (a parent's has-children flag, a sibling's place), the edit held the row before it wrote.  Held
// by a third session first, both queue for the table; neither may end as the other's deadlock.
TEST_F(WorkroomRacesTest, ACategoryEditedWhileTheTreeAroundItChangesWaitsItsTurn) {
  constexpr char kParent[] = "001001C90001";
  constexpr char kFirst[] = "001001C90002";
  constexpr char kSecond[] = "001001C90003";
  const auto category = [](const std::string& id, const std::string& parent, const char* extra = "") {
    return "<InfoSort><InfoSortID>" + id + "</InfoSortID><Name>race</Name><ParentSortID>" + parent +
           "</ParentSortID><StoredBy>T</StoredBy>" + extra + "</InfoSort>";
  };
  std::unique_ptr<QorConnection> second = m_server.Connect(kAdmin);
  ASSERT_NE(second, nullptr);
  const struct {
    const char* name;
    const char* change;
    std::string changed;
    std::string edited;
  } cases[] = {
      {"a category added under the one edited", "AddInfoSort", category("", kParent), kParent},
      {"a child of the one edited deleted", "DelInfoSort", category(kFirst, kParent), kParent},
      {"a sibling of the one edited moved in front of it", "ModInfoSortOrder",
       category(kFirst, kParent, "<NextInfoSortID>001001C90003</NextInfoSortID>"), kSecond},
  };
  for (const auto& c : cases) {
    s_server->Execute(std::string("INSERT INTO dbo.InfoSort (code, name, parent_code, has_children, sort_no) VALUES "
                                  "('") + kParent + "', 'race', '001001C00001', 1, 90), ('" + kFirst + "', 'race', '" +
                      kParent + "', 0, 1), ('" + kSecond + "', 'race', '" + kParent + "', 0, 2)");
    ASSERT_EQ(m_server.Rights().QryAllInfoSort(), 1);
    std::unique_ptr<CXmlDocument> changeAnswer, editAnswer;
    {
      HeldTransaction held(s_server->ConnectionString(), "LOCK TABLE dbo.InfoSort IN SHARE ROW EXCLUSIVE MODE");
      auto change = AskWaiting(held, *m_connection, c.change, c.changed);
      auto edit = AskWaiting(held, *second, "ModInfoSort", category(c.edited, ""));
      held.Commit();
      changeAnswer = change.get();
      editAnswer = edit.get();
    }
    EXPECT_EQ(Text(*changeAnswer, "Head/Code"), std::string(c.change) == "AddInfoSort" ? "1" : "0")
        << c.name << ": " << Utf8(Text(*changeAnswer, "Head/Msg"));
    EXPECT_EQ(Text(*editAnswer, "Head/Code"), "0") << c.name << ": " << Utf8(Text(*editAnswer, "Head/Msg"));
    s_server->Execute(std::string("DELETE FROM dbo.InfoSort WHERE parent_code = '") + kParent + "' OR code = '" +
                      kParent + "'");
    ASSERT_EQ(m_server.Rights().QryAllInfoSort(), 1);
  }
  m_server.Disconnect(std::move(second));
}

// Moving or deleting a group holds its users' memberships still with one lock, however many they are: a lock
// for each would fill the database's table of locks, and fail this and every other request meanwhile.
TEST_F(WorkroomRacesTest, AGroupOfManyUsersIsMovedAndDeleted) {
  s_server->Execute(std::string("INSERT INTO dbo.Users (user_id, account, name, belong_group_id) SELECT '009001' || "
                                "lpad(n::text, 6, '0'), 'race' || n, 'x', '001001G00004' FROM generate_series(1, 20000) n;"
                                "INSERT INTO dbo.UserBelong (user_id, group_id) SELECT user_id, '") +
                    kScratchGroup + "' FROM dbo.Users WHERE account LIKE 'race%'");
  const std::string group = "<Group><GroupID>" + std::string(kScratchGroup) + "</GroupID></Group>";
  const auto moved = Ask("MoveGroup", group + "<SupGroup><GroupID>001001G00004</GroupID></SupGroup>");
  EXPECT_EQ(Text(*moved, "Head/Code"), "0") << Utf8(Text(*moved, "Head/Msg"));
  const auto deleted = Ask("DelGroup", group);
  EXPECT_EQ(Text(*deleted, "Head/Code"), "0") << Utf8(Text(*deleted, "Head/Msg"));
}

// G00004 holds "CanBrowse" over G00002; its child G00005 holds a record over G00002 without it.  A member of both
// is refused G00002 by the deeper record: taking him out of G00005, or G00005 away from him, gives it back, so
// it is for G00005's administrator, or one who may give G00004's rights.
TEST_F(WorkroomRacesTest, LeavingAGroupUncoversNoRightTheRequesterCouldNotGive) {
  s_server->Execute("INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES "
                    "('G', '001001G00004', '001001G00002', 0, 8), ('G', '001001G00005', '001001G00002', 0, 0);"
                    "INSERT INTO dbo.UserBelong (user_id, group_id) VALUES ('001001000003', '001001G00004'), "
                    "('001001000003', '001001G00005')");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, kCanManage | kCanDelete));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kScratchGroup, kCanManage));
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  const std::string listUsers = "<Group><GroupID>001001G00002</GroupID></Group>";
  const std::string leaveVip = "<GroupUser><GroupID>001001G00005</GroupID><UserID>001001000003</UserID></GroupUser>";
  const std::string scratch = "<GroupID>" + std::string(kScratchGroup) + "</GroupID>";
  EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", listUsers), "Head/Code"), "-100");

  const struct {
    const char* name;
    const char* operation;
    std::string business;
  } leavings[] = {
      {"taking himself out", "DelGroupUser", leaveVip},
      {"moving himself out", "MoveGroupUser", leaveVip + "<Group>" + scratch + "</Group><RemoveFromOld>Tr</RemoveFromOld>"},
      {"deleting the group", "DelGroup", "<Group><GroupID>001001G00005</GroupID></Group>"},
      {"moving the group away", "MoveGroup", "<Group><GroupID>001001G00005</GroupID></Group><SupGroup>" + scratch + "</SupGroup>"},
  };
  for (const auto& leaving : leavings) {
    EXPECT_EQ(Text(*AskAs(*member, leaving.operation, leaving.business), "Head/Code"), "-100")
        << leaving.name << ": he may not give G00004's rights";
    EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", listUsers), "Head/Code"), "-100") << leaving.name;
  }
  EXPECT_EQ(Text(*Ask("DelGroupUser", leaveVip), "Head/Code"), "0") << "the administrator's to decide";
  EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", listUsers), "Head/Code"), "1");

  m_server.Disconnect(std::move(member));
  s_server->Execute("DELETE FROM dbo.OpRight WHERE principal_type = 0 AND target_code = '001001G00002';"
                    "DELETE FROM dbo.UserBelong WHERE user_id = '001001000003' AND group_id IN ('001001G00004', "
                    "'001001G00005', '001001G90001');"
                    "UPDATE dbo.UserGroup SET parent_id = '001001G00004' WHERE id = '001001G00005'");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, 0));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kScratchGroup, 0));
}

// The same, when the member is given G00004 by the administrator while he takes himself out of G00005, or takes
// G00005 away: his request was allowed for the groups he kept then, so it is refused once he keeps another.
TEST_F(WorkroomRacesTest, AMembershipGivenWhileAUserLeavesAGroupIsNotOverlooked) {
  s_server->Execute("INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES "
                    "('G', '001001G00004', '001001G00002', 0, 8), ('G', '001001G00005', '001001G00002', 0, 0);"
                    "INSERT INTO dbo.UserBelong (user_id, group_id) VALUES ('001001000003', '001001G00005')");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, kCanManage | kCanDelete));
  // He keeps the member group's rights on the announcements, which he may give.
  ASSERT_NO_FATAL_FAILURE(SetInfoRight(kMember, kAnnouncements, kCanAssignRight));
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  const struct {
    const char* name;
    const char* operation;
    const char* business;
  } leavings[] = {
      {"taking himself out", "DelGroupUser",
       "<GroupUser><GroupID>001001G00005</GroupID><UserID>001001000003</UserID></GroupUser>"},
      {"deleting the group", "DelGroup", "<Group><GroupID>001001G00005</GroupID></Group>"},
  };
  for (const auto& leaving : leavings) {
    {
      HeldTransaction held(s_server->ConnectionString(), "SELECT * FROM dbo.spMoveGroupUser('001001000003', "
                                                         "'001001G00003', '001001G00004', 'Fa', '')");
      const auto answer = AskBeside(held, leaving.operation, leaving.business, member.get());
      EXPECT_EQ(Text(*answer, "Head/Code"), "-1") << leaving.name << ": " << Utf8(Text(*answer, "Head/Msg"));
    }
    m_server.OnlineUsers().QryUserBelong(kMember);
    EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", "<Group><GroupID>001001G00002</GroupID></Group>"), "Head/Code"),
              "-100")
        << leaving.name;
    s_server->Execute("DELETE FROM dbo.UserBelong WHERE user_id = '001001000003' AND group_id = '001001G00004'");
    m_server.OnlineUsers().QryUserBelong(kMember);
  }

  m_server.Disconnect(std::move(member));
  s_server->Execute("DELETE FROM dbo.OpRight WHERE principal_type = 0 AND target_code = '001001G00002';"
                    "DELETE FROM dbo.UserBelong WHERE user_id = '001001000003' AND group_id = '001001G00005'");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, 0));
  ASSERT_NO_FATAL_FAILURE(SetInfoRight(kMember, kAnnouncements, 0));
}

// The records over a group's ancestors reach it: a move that takes a group from under some or puts it under
// others may give anyone what they withheld or never gave.  Under the scratch group S, T, and T2 under T; X
// under the root.  The member manages T2 (by a record over T or S) and the new parent, and moves T2.
TEST_F(WorkroomRacesTest, MovingAGroupUncoversNoRightTheRequesterCouldNotGive) {
  const std::string s = kScratchGroup, t = "001001G90002", t2 = "001001G90003", x = "001001G90004";
  s_server->Execute("UPDATE dbo.UserGroup SET has_children = 1 WHERE id = '" + s + "';"
                    "INSERT INTO dbo.UserGroup (id, name, parent_id, has_children, level) VALUES ('" + t + "', 't', '" +
                    s + "', 1, 2), ('" + t2 + "', 't2', '" + t + "', 0, 3), ('" + x + "', 'x', '001001G00001', 0, 1)");
  ASSERT_EQ(m_server.Rights().QryAllGroup(), 1);
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);  // a member of G00003, without records
  ASSERT_NE(member, nullptr);
  ASSERT_NE(customer, nullptr);
  struct Record {
    std::string holder;  // a user, or G00003
    std::string target;
    unsigned bits;
  };
  const unsigned manage = kCanManage;
  const struct {
    const char* name;
    std::vector<Record> records;
    std::string parent;
    QorConnection* lister;  // who lists T2's users: refused before the move, and after it when it is refused
    const char* code;
  } moves[] = {
      {"out from under his record over T, which withheld CanBrowse",
       {{kMember, s, kCanBrowse | manage}, {kMember, t, manage}}, s, member.get(), "-100"},
      {"under his record over X, which gives CanBrowse",
       {{kMember, t, manage}, {kMember, x, kCanBrowse | manage}}, x, member.get(), "-100"},
      {"under G00003's record over X, which gives every member CanBrowse",
       {{kMember, t, manage}, {kMember, x, manage}, {kMembers, x, kCanBrowse}}, x, customer.get(), "-100"},
      {"out from under T's record by one who may assign rights over T2",
       {{kMember, s, kCanBrowse | manage}, {kMember, t, kCanAssignRight | manage}}, s, member.get(), "0"},
      {"from under T, over which no record is, to S", {{kMember, s, manage}}, s, customer.get(), "0"},
  };
  const std::string listT2 = "<Group><GroupID>" + t2 + "</GroupID></Group>";
  for (const auto& move : moves) {
    for (const Record& record : move.records) {
      s_server->Execute("INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES "
                        "('G', '" + record.holder + "', '" + record.target + "', " +
                        (record.holder == kMembers ? "0" : "1") + ", " + std::to_string(record.bits) + ")");
    }
    ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
    EXPECT_EQ(Text(*AskAs(*move.lister, "QryGroupUser", listT2), "Head/Code"), "-100") << move.name;
    const auto answer = AskAs(*member, "MoveGroup", "<Group><GroupID>" + t2 + "</GroupID></Group><SupGroup><GroupID>" +
                                                        move.parent + "</GroupID></SupGroup>");
    EXPECT_EQ(Text(*answer, "Head/Code"), move.code) << move.name << ": " << Utf8(Text(*answer, "Head/Msg"));
    if (Text(*answer, "Head/Code") == "0") {
      EXPECT_EQ(MoveGroup(t2.c_str(), t.c_str()), "0") << move.name << ": the administrator's";
    } else {
      EXPECT_EQ(Text(*AskAs(*move.lister, "QryGroupUser", listT2), "Head/Code"), "-100") << move.name;
    }
    s_server->Execute("DELETE FROM dbo.OpRight WHERE target_code LIKE '" + std::string(kOwnGroups) + "'");
  }
  EXPECT_EQ(MoveGroup(t2.c_str(), x.c_str()), "0") << "the administrator's";
  m_server.Disconnect(std::move(member));
  m_server.Disconnect(std::move(customer));
}

// A move is checked against the tree as it stands: when a change of the tree commits between the check and the
// move, so that the group would leave records it was not checked against, the move is refused.  The member sees
// T2 under S and moves it under Y, S's child, which no record is over; meanwhile the administrator has put T2
// under T, whose record withholds "CanBrowse" from him.
TEST_F(WorkroomRacesTest, AMoveIsRefusedWhenTheTreeItWasCheckedAgainstHasChanged) {
  const std::string s = kScratchGroup, t = "001001G90002", t2 = "001001G90003", y = "001001G90004";
  s_server->Execute("UPDATE dbo.UserGroup SET has_children = 1 WHERE id = '" + s + "';"
                    "INSERT INTO dbo.UserGroup (id, name, parent_id, has_children, level) VALUES ('" + t + "', 't', '" +
                    s + "', 0, 2), ('" + t2 + "', 't2', '" + s + "', 0, 2), ('" + y + "', 'y', '" + s + "', 0, 2)");
  ASSERT_EQ(m_server.Rights().QryAllGroup(), 1);
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, s, kCanBrowse | kCanManage));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, t, kCanManage));
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  const std::string listT2 = "<Group><GroupID>" + t2 + "</GroupID></Group>";
  {
    HeldTransaction held(s_server->ConnectionString(),
                         "SELECT * FROM dbo.spMoveGroup('" + std::string(kAdmin) + "', '" + t2 + "', '" + t + "')");
    const auto answer = AskBeside(held, "MoveGroup", "<Group><GroupID>" + t2 + "</GroupID></Group><SupGroup><GroupID>" +
                                                         y + "</GroupID></SupGroup>", member.get());
    EXPECT_EQ(Text(*answer, "Head/Code"), "-1") << Utf8(Text(*answer, "Head/Msg"));
  }
  ASSERT_EQ(m_server.Rights().QryAllGroup(), 1);
  EXPECT_EQ(s_server->Execute("SELECT parent_id FROM dbo.UserGroup WHERE id = '" + t2 + "'"), t);
  EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", listT2), "Head/Code"), "-100");
  m_server.Disconnect(std::move(member));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, s, 0));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, t, 0));
}

// A user who no longer exists holds nothing: neither his rights rows nor the workroom naming him as its
// administrator count, even for a connection that outlived his deletion.
TEST_F(WorkroomRacesTest, ADeletedUserHoldsNoRightAndAdministersNothing) {
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTemporary, kUsers, kCanBrowse));
  s_server->Execute(std::string("INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, "
                                "serv_group_id, admin_user_id, info_sort_id, table_name, allow_join, allow_apply, "
                                "has_info_sort) VALUES ('009001W00001', 'temp', '") + kScratchGroup + "', '" +
                    kScratchGroup + "', '" + kScratchGroup + "', '" + kScratchGroup + "', '" + kTemporary +
                    "', '001001C00001', 'WR_009001', 1, 1, 0)");
  std::unique_ptr<QorConnection> temporary = m_server.Connect(kTemporary);
  ASSERT_NE(temporary, nullptr);
  const std::string listUsers = "<Group><GroupID>001001G00002</GroupID></Group>";
  const std::string listScratch = "<Group><GroupID>" + std::string(kScratchGroup) + "</GroupID></Group>";
  EXPECT_EQ(Text(*AskAs(*temporary, "QryGroupUser", listUsers), "Head/Code"), "1");
  EXPECT_EQ(Text(*AskAs(*temporary, "QryGroupUser", listScratch), "Head/Code"), "1");

  s_server->Execute(std::string("DELETE FROM dbo.Users WHERE user_id = '") + kTemporary + "'");
  ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
  EXPECT_EQ(Text(*AskAs(*temporary, "QryGroupUser", listUsers), "Head/Code"), "-100") << "his right";
  EXPECT_EQ(Text(*AskAs(*temporary, "QryGroupUser", listScratch), "Head/Code"), "-100") << "his workroom";

  m_server.Disconnect(std::move(temporary));
}

// Ids are a route and a number of fixed width: past the width a new id is refused, never cut to an old one.
TEST_F(WorkroomRacesTest, NumbersPastTheirWidthAreRefused) {
  const struct {
    const char* kind;
    const char* last;  // the last number given
    const char* operation;
    std::string business;
    const char* answered;
    const char* made;
  } cases[] = {
      {"user", "999998", "AddUser",
       "<User><UserAccount>race%d</UserAccount><Name>x</Name><Group><GroupID>001001G00004</GroupID></Group></User>",
       "Business/User/UserID", "001001999999"},
      {"group", "99998", "AddGroup", "<Group><Name>race%d</Name><SupGroupID>" + std::string(kScratchGroup) +
                                                   "</SupGroupID></Group>",
       "Business/Group/GroupID", "001001G99999"},
  };
  for (const auto& c : cases) {
    const std::string ofKind = std::string(" WHERE kind = '") + c.kind + "'";
    const std::string saved = s_server->Execute("SELECT last FROM dbo.IdNumber" + ofKind);
    s_server->Execute("UPDATE dbo.IdNumber SET last = " + std::string(c.last) + ofKind);
    const auto numbered = [&](int n) {
      std::string business = c.business;
      business.replace(business.find("%d"), 2, std::to_string(n));
      return business;
    };
    const auto last = Ask(c.operation, numbered(1));
    EXPECT_EQ(Text(*last, c.answered), c.made) << c.kind;
    const auto beyond = Ask(c.operation, numbered(2));
    EXPECT_EQ(Text(*beyond, "Head/Code"), "-1") << c.kind << ": " << Text(*beyond, c.answered);
    EXPECT_NE(Text(*beyond, "Head/Msg").find("编号已经用完"), std::string::npos) << Utf8(Text(*beyond, "Head/Msg"));
    s_server->Execute("UPDATE dbo.IdNumber SET last = " + saved + ofKind);
  }
}

// The numbers of group, user and category ids are shared by every workroom and never given back: a member allowed
// to add in a workroom (the scratch group's and category's, nested in the root's, of two numbers of each kind)
// uses up its numbers only, and the other workrooms still add.  An addition refused on its data takes no number.
TEST_F(WorkroomRacesTest, AMemberUsesUpOnlyHisWorkroomsNumbers) {
  constexpr char kScratchSort[] = "001001C90001";
  s_server->Execute("INSERT INTO dbo.InfoSort (code, name, parent_code, has_children, sort_no) VALUES ('" +
                    std::string(kScratchSort) + "', 'scratch', '001001C00001', 0, 90);"
                    "INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, serv_group_id, "
                    "admin_user_id, info_sort_id, table_name, allow_join, allow_apply, has_info_sort, group_numbers, "
                    "user_numbers, sort_numbers) VALUES ('009001W00001', 'scratch', '" + kScratchGroup + "', '" +
                    kScratchGroup + "', '" + kScratchGroup + "', '" + kScratchGroup + "', '" + kAdmin + "', '" +
                    kScratchSort + "', 'WR_009001', 0, 0, 0, 2, 2, 2)");
  ASSERT_EQ(m_server.Rights().QryAllInfoSort(), 1);
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kTemporary, kScratchGroup, kCanCommit));
  ASSERT_NO_FATAL_FAILURE(SetInfoRight(kTemporary, kScratchSort, kCanCreateChildSort));
  std::unique_ptr<QorConnection> temporary = m_server.Connect(kTemporary);
  ASSERT_NE(temporary, nullptr);

  const auto group = [](const std::string& name, const std::string& parent, const std::string& extra) {
    return "<Group><Name>race" + name + extra + "</Name><Desc/><SupGroupID>" + parent + "</SupGroupID><Alias/></Group>";
  };
  const auto user = [](const std::string& name, const std::string& parent, const std::string& extra) {
    return "<User><UserAccount>race" + name + "</UserAccount><Name>x</Name>" + extra + "<Group><GroupID>" + parent +
           "</GroupID></Group></User>";
  };
  const auto category = [](const std::string& name, const std::string& parent, const std::string& extra) {
    return "<InfoSort><Name>race" + name + "</Name><ParentSortID>" + parent + "</ParentSortID><StoredBy>T</StoredBy>" +
           extra + "</InfoSort>";
  };
  const struct {
    const char* kind;
    const char* operation;
    std::function<std::string(const std::string&, const std::string&, const std::string&)> body;
    std::string scratch;    // where the member adds
    std::string elsewhere;  // where the administrator adds, in the root's workroom
    std::string badData;    // refused once the addition is under way
    const char* answered;
    const char* usedUp;
  } cases[] = {
      {"group", "AddGroup", group, kScratchGroup, kService, std::string(40, 'x'), "Business/Group/GroupID",
       "工作室的组编号已经用完"},
      {"user", "AddUser", user, kScratchGroup, kService, "<Password>plain</Password>", "Business/User/UserID",
       "工作室的用户编号已经用完"},
      {"sort", "AddInfoSort", category, kScratchSort, "001001C00001",
       "<TableName>" + std::string(40, 'x') + "</TableName>", "Business/InfoSort/InfoSortID", "工作室的信息分类编号已经用完"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string lastNumber = std::string("SELECT last FROM dbo.IdNumber WHERE kind = '") + c.kind + "'";
    const std::string before = s_server->Execute(lastNumber);
    EXPECT_EQ(Text(*AskAs(*temporary, c.operation, c.body("bad", c.scratch, c.badData)), "Head/Code"), "-1");
    EXPECT_EQ(s_server->Execute(lastNumber), before) << "a refused addition took a number";
    for (const char* name : {"one", "two"}) {
      const auto added = AskAs(*temporary, c.operation, c.body(name, c.scratch, ""));
      EXPECT_FALSE(Text(*added, c.answered).empty()) << name << ": " << Utf8(Text(*added, "Head/Msg"));
    }
    const auto refused = AskAs(*temporary, c.operation, c.body("three", c.scratch, ""));
    EXPECT_EQ(Text(*refused, "Head/Code"), "-1");
    EXPECT_NE(Text(*refused, "Head/Msg").find(c.usedUp), std::string::npos) << Utf8(Text(*refused, "Head/Msg"));
    const auto elsewhere = AskAs(*m_connection, c.operation, c.body("else", c.elsewhere, ""));
    EXPECT_FALSE(Text(*elsewhere, c.answered).empty()) << Utf8(Text(*elsewhere, "Head/Msg"));
  }

  m_server.Disconnect(std::move(temporary));
  s_server->Execute("DELETE FROM dbo.UserGroup WHERE name = 'raceelse'; SELECT dbo.MarkChildren('" +
                    std::string(kService) + "'); DELETE FROM dbo.InfoRight WHERE sort_code LIKE '001001C9%' OR "
                    "principal_id = '" + kTemporary + "'; DELETE FROM dbo.InfoSort WHERE name LIKE 'race%' OR code = '" +
                    kScratchSort + "'; SELECT dbo.MarkSortChildren('001001C00001')");
  ASSERT_EQ(m_server.Rights().QryAllInfoSort(), 1);
  ASSERT_EQ(m_server.Rights().QryAllInfoRight(), 1);
}

// A new password ends what the old one opened: the user's connections are answered "您没有登录！" until they log in
// again.
TEST_F(WorkroomRacesTest, ANewPasswordTakesItsUserOffline) {
  std::unique_ptr<QorConnection> temporary = m_server.Connect(kTemporary);
  ASSERT_NE(temporary, nullptr);
  const std::string tree = "<Group><GroupID>001001G00001</GroupID></Group>";
  EXPECT_EQ(Text(*AskAs(*temporary, "QryChildGroup", tree), "Head/Code"), "1");
  const std::string renamed = "<User><UserAccount>" + std::string(kTemporaryAccount) + "</UserAccount><UserID>" +
                              kTemporary + "</UserID><Name>temp</Name>";
  EXPECT_EQ(Code("ModUser", renamed + "</User>"), "0");
  EXPECT_EQ(Text(*AskAs(*temporary, "QryChildGroup", tree), "Head/Code"), "1") << "the record changed, not the login";

  EXPECT_EQ(Code("ModUser", renamed + "<Password>" + std::string(32, 'b') + "</Password><IsMD5>Tr</IsMD5></User>"), "0");
  const auto cut = AskAs(*temporary, "QryChildGroup", tree);
  EXPECT_EQ(Text(*cut, "Head/Msg"), "您没有登录！");
  m_server.Disconnect(std::move(temporary));
}

// The rights on a category are listed to one who may assign them, a holding user's name only to one who may
// read his record; an invitation's user shows his name and figures only to one who may read his record, an
// application to whoever sees it.
TEST_F(WorkroomRacesTest, ListsAnswerNoNameOrFigureOfARecordTheReaderMayNotRead) {
  s_server->Execute(std::string("INSERT INTO dbo.InfoRight (sort_code, principal_id, principal_type, rights) VALUES "
                                "('001001C00003', '") + kTarget + "', 1, 48), ('001001C00003', '" + kMember +
                    "', 1, 128), ('001001C00003', '" + kCustomers + "', 0, 48)");
  ASSERT_EQ(m_server.Rights().QryAllInfoRight(), 1);
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  std::unique_ptr<QorConnection> outsider = m_server.Connect(kOutsider);
  const std::string category = "<IsInfoSort>Tr</IsInfoSort><InfoSort><InfoSortID>001001C00003</InfoSortID></InfoSort>";
  const auto nameOf = [](const CXmlDocument& answer, const std::string& holder) {
    const std::vector<std::string> holders = Column(answer, "InfoRights/InfoRight", "UserOrGroupID");
    const std::vector<std::string> names = Column(answer, "InfoRights/InfoRight", "Name");
    const std::vector<std::string> accounts = Column(answer, "InfoRights/InfoRight", "UserAccount");
    for (std::size_t row = 0; row < holders.size(); ++row) {
      if (holders[row] == holder) return names[row] + "|" + accounts[row];
    }
    return std::string("none");
  };
  EXPECT_EQ(Text(*AskAs(*outsider, "InfoRight!QueryList", category), "Head/Code"), "-100");
  const std::string readName = nameOf(*Ask("InfoRight!QueryList", category), kTarget);
  EXPECT_EQ(readName.find("|user005"), readName.size() - 8) << Utf8(readName);
  EXPECT_GT(readName.find('|'), 0u) << "the administrator reads the name";
  EXPECT_EQ(nameOf(*AskAs(*member, "InfoRight!QueryList", category), kTarget), "|user005");
  EXPECT_EQ(nameOf(*AskAs(*member, "InfoRight!QueryList", category), kCustomers), nameOf(*Ask("InfoRight!QueryList", category), kCustomers))
      << "a group's name is the tree's";
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kMembers, kCanRead));
  EXPECT_EQ(nameOf(*AskAs(*member, "InfoRight!QueryList", category), kTarget), readName);
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kMembers, 0));
  s_server->Execute("DELETE FROM dbo.InfoRight WHERE sort_code = '001001C00003' AND principal_id <> '001001000001'");
  ASSERT_EQ(m_server.Rights().QryAllInfoRight(), 1);

  // The member administers a workroom of his own, outside which the target's record lies.
  s_server->Execute(std::string("INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, "
                                "serv_group_id, admin_user_id, info_sort_id, table_name, allow_join, allow_apply, "
                                "has_info_sort) VALUES ('009001W00001', 'temp', '") + kScratchGroup + "', '" +
                    kScratchGroup + "', '" + kScratchGroup + "', '" + kScratchGroup + "', '" + kMember +
                    "', '001001C00001', 'WR_009001', 1, 1, 0)");
  std::unique_ptr<QorConnection> target = m_server.Connect(kTarget);
  const auto joinRequest = [&](QorConnection& asker, const char* op) {
    return Text(*AskAs(asker, "JoinWorkroom", "<JoinWorkroom><WorkroomID>009001W00001</WorkroomID><UserID>" +
                                                  std::string(kTarget) + "</UserID><Op>" + op + "</Op><Remark/></JoinWorkroom>"),
                "Head/Code");
  };
  const auto listed = [&](QorConnection& asker, const std::string& filter) {
    const auto answer = AskAs(asker, "JoinWorkroom!QueryList",
                              "<JoinWorkroom><WorkroomID>009001W00001</WorkroomID>" + filter + "</JoinWorkroom>");
    std::string rows;
    const char* kRows = "JoinWorkrooms/JoinWorkroom";
    const std::vector<std::string> accounts = Column(*answer, kRows, "UserAccount");
    const std::vector<std::string> names = Column(*answer, kRows, "UserName");
    const std::vector<std::string> figures = Column(*answer, kRows, "TrustCapital");
    const std::vector<std::string> belongs = Column(*answer, kRows, "UserBelong");
    for (std::size_t row = 0; row < accounts.size(); ++row)
      rows += accounts[row] + ":" + names[row] + ":" + figures[row] + ":" + belongs[row] + ";";
    return rows;
  };
  ASSERT_EQ(joinRequest(*member, "邀请加入"), "1");
  const std::string figures = "<MinTrustCapital>0</MinTrustCapital>";
  EXPECT_EQ(listed(*member, ""), "user005:::;") << "the invitation's user is not the member's to read";
  EXPECT_EQ(listed(*member, figures), "") << "nor to find by his figures";
  const std::string administrators = listed(*m_connection, figures);
  EXPECT_EQ(administrators.rfind("user005::", 0), std::string::npos) << Utf8(administrators);
  ASSERT_EQ(joinRequest(*target, "申请加入"), "1");
  EXPECT_EQ(listed(*member, figures), administrators) << "his application shows what the invitation did not";

  for (auto* connection : {&member, &outsider, &target}) m_server.Disconnect(std::move(*connection));
}

}  // namespace
}  // namespace qorserver
