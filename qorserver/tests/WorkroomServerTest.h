// The workroom server's tests share one PostgreSQL of their own with the workroom's database: the server
// started on it for each test with the administrator's connection, and helpers to ask it and read answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PgSuiteTest.h"
#include "ServerHarness.h"
#include "keelbrin/XmlDocument.h"
#include "qorserver/QorServer.h"
#include "qorserver/WorkroomDatabase.h"
#include "zyltest/BuildFolder.h"

namespace qorserver::testing {

using keelbrin::testing::LoadAnswer;

inline constexpr char kAdmin[] = "001001000001";
inline constexpr char kRoot[] = "001001G00001";
inline constexpr char kUsers[] = "001001G00002";
inline constexpr char kMembers[] = "001001G00003";
inline constexpr char kCustomers[] = "001001G00004";
inline constexpr char kVip[] = "001001G00005";
inline constexpr char kService[] = "001001G00006";
// The announcements, on which the member group's members may see and read.
inline constexpr char kAnnouncements[] = "001001C00002";
inline constexpr char kCustomer[] = "001001000002";  // a member of the member group and of G00004
// Members of the member group, each with his account as his password: one given rights by the tests that need
// him to, one who holds none, and one whose record the requests are about.
inline constexpr char kMember[] = "001001000003";
inline constexpr char kOutsider[] = "001001000004";
inline constexpr char kTarget[] = "001001000005";

// Bounds for tests that hold a transaction on purpose while a request waits for it: so long that no request
// gives up before the test lets the transaction go.
inline constexpr Deadlines kHeldDeadlines{600000, 600000, 600000};

inline std::string Body(const std::string& business) { return "<Request><Business>" + business + "</Business></Request>"; }

class WorkroomServerTest : public keelbrin::testing::PgSuiteTest<WorkroomServerTest> {
 protected:
  static void SetUpTestSuite() {
    std::string whyNot;
    const std::string sql =
        WorkroomDatabaseSql({zyltest::InBuildFolder(QORSERVER_KERNEL_SQL), zyltest::InBuildFolder(QORSERVER_WORKROOM_SQL),
                             zyltest::InBuildFolder(QORSERVER_WORKROOM_FIXTURES)},
                            whyNot);
    ASSERT_FALSE(sql.empty()) << whyNot;
    StartServer(sql);
  }

  void SetUp() override {
    PgSuiteTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string whyNot;
    ASSERT_TRUE(m_server.Start(s_server->ConnectionString(), whyNot, m_deadlines)) << whyNot;
    m_connection = m_server.Connect(kAdmin);
    ASSERT_NE(m_connection, nullptr);
  }
  void TearDown() override {
    m_server.Disconnect(std::move(m_connection));
    PgSuiteTest::TearDown();
  }

  // The answer to a request of the connection's user (or of another connection), loaded.
  std::unique_ptr<CXmlDocument> Ask(const char* operation, const std::string& business) {
    return AskAs(*m_connection, operation, business);
  }
  std::unique_ptr<CXmlDocument> AskAs(QorConnection& connection, const char* operation, const std::string& business) {
    return LoadAnswer(m_server.Serve(connection, operation, Body(business), 7));
  }
  std::string Code(const char* operation, const std::string& business) {
    return Text(*Ask(operation, business), "Head/Code");
  }
  static std::string Text(const CXmlDocument& answer, const std::string& path) {
    return answer.SelectSingleNode("Response/" + path).GetText();
  }
  std::vector<std::string> ChildGroups(const char* group) {
    const auto answer = Ask("QryChildGroup", "<Group><GroupID>" + std::string(group) + "</GroupID></Group>");
    std::vector<std::string> children;
    for (const CXmlNode& id : answer->SelectNodes("Response/Business/Groups/Group/GroupID")) children.push_back(id.GetText());
    return children;
  }
  std::string MoveGroup(const char* group, const char* parent) {
    const auto answer = Ask("MoveGroup", "<Group><GroupID>" + std::string(group) + "</GroupID></Group><SupGroup><GroupID>" +
                                             parent + "</GroupID></SupGroup>");
    return Text(*answer, "Head/Code");
  }
  // Gives the user the operation rights word over the group (kind "G"), or none with 0, and has the rights
  // model read the rights again.
  void SetOpRight(const std::string& user, const std::string& group, unsigned rights) {
    s_server->Execute("DELETE FROM dbo.OpRight WHERE principal_type = 1 AND principal_id = '" + user +
                      "' AND target_code = '" + group + "'");
    if (rights != 0)
      s_server->Execute("INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) "
                        "VALUES ('G', '" + user + "', '" + group + "', 1, " + std::to_string(rights) + ")");
    ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
  }

  // The same of the user's information rights word on the category (none with 0).
  void SetInfoRight(const std::string& user, const std::string& sort, unsigned rights) {
    s_server->Execute("DELETE FROM dbo.InfoRight WHERE principal_type = 1 AND principal_id = '" + user +
                      "' AND sort_code = '" + sort + "'");
    if (rights != 0)
      s_server->Execute("INSERT INTO dbo.InfoRight (sort_code, principal_id, principal_type, rights) VALUES ('" + sort +
                        "', '" + user + "', 1, " + std::to_string(rights) + ")");
    ASSERT_EQ(m_server.Rights().QryAllInfoRight(), 1);
  }

  Deadlines m_deadlines;  // the server's, set before SetUp by the fixtures that need others
  CQorServer m_server;
  std::unique_ptr<QorConnection> m_connection;
};

}  // namespace qorserver::testing
