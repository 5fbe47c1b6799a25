// The rights model, the online users and the version functions over the procedures of
// sql/rights_procedures.sql on a PostgreSQL server of this test program's own, and the whole request road
// with its rights check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PgSuiteTest.h"
#include "RightsFixture.h"
#include "RightsKernel.h"
#include "ServerHarness.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"
#include "zyltest/BuildFolder.h"

namespace keelbrin::testing {
namespace {

// Binary mode keeps the SQL text byte for byte. A file that can't be opened gives an empty string,
// not an error.
std::string ReadText(const char* path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// A handler whose only demand is the read right on one information category. Its DealReq answers
// with code 1, so any other code in the response shows that the request was refused before it got
// there.
class InfoReadHandler : public CDealBase {
 public:
  explicit InfoReadHandler(std::string sortCode) {
    m_bNeedCheckRight = 1;
    m_dwRight = 0x10;  // CanRead
    m_sInfoSortCode = std::move(sortCode);
  }
  int DealReq(int*) override {
    ResponseUserReq(m_pRequest, "<Read>Tr</Read>", 0, 1);
    return 1;
  }
};

class RightsPostgresTest : public PgSuiteTest<RightsPostgresTest> {
 protected:
  static void SetUpTestSuite() {
    // The schema text comes first because the INSERT statements need its tables.
    StartServer(ReadText(zyltest::InBuildFolder(KEELBRIN_RIGHTS_SQL).c_str()) + RightsFixture::Standard().InsertStatements());
  }

  void SetUp() override {
    PgSuiteTest::SetUp();
    // A skip or a failed assertion in the base SetUp only returns from that function, so it must
    // be checked here before a server that may not exist is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(WireRightsKernel(m_pool, s_server->ConnectionString().c_str(), m_users, m_versions, m_rights));
  }
  void TearDown() override {
    // The kernel holds a pointer to m_rights, a member of this fixture, so it is withdrawn before
    // the fixture is destroyed.
    CDealBase::SetUserRightMgr(nullptr);
    KernelTest::TearDown();
  }

  CDataConnectionPool m_pool;
  COnlineUserMgr m_users;
  CVersionMgr m_versions;
  CUserRightMgr m_rights;
};

TEST_F(RightsPostgresTest, ProceduresLoadTheModelAndTheUsersGroups) {
  EXPECT_EQ(m_versions.GetVerFuncIDs("V1"), "!F1;#F5;");
  EXPECT_EQ(m_versions.GetVerFuncIDs("V2"), "F6;");
  tagOnlineUser* user = m_users.AddOnlineUser("U11", "", "", nullptr, "U11", nullptr, 1);
  ASSERT_NE(user->pszGroupList, nullptr);
  // The list starts with the user's own group and climbs through the parents to the root.
  EXPECT_STREQ(user->pszGroupList, "G11;G1;G0");
  // V1, the version of G1, gives F1 and #F5, then G1 adds F2 and G11 adds #F4. F1 appears once,
  // although both V1 and G1 list it.
  EXPECT_EQ(m_rights.GetFuncAssign("U11"), "F1;#F5;F2;#F4;");

  // G2's record on C11 itself (0x8) wins over U2's personal 0x18 on the parent C1.
  EXPECT_EQ(m_rights.IsHasInfoRight("U2", {"G2"}, 0x18, "C11", ""), 0x8);
  // G12 and G21 are unrelated, so their rights combine: 0x10 | 0x8 = 0x18.
  EXPECT_EQ(m_rights.IsHasInfoRight("U4", {"G12", "G21"}, 0x18, "C2", ""), 0x18);
  EXPECT_EQ(m_rights.IsHasInfoRight("U9", {}, 0x10, "C91", ""), CUserRightMgr::kAllRights);
  // The grant is found through both trees: G21 is a child of G2, which may manage G1, and G111
  // lies below G1.
  EXPECT_EQ(m_rights.IsHasOpRight("U6", {"G21"}, 'G', 0x20000, "G111"), 0x20000);
  EXPECT_EQ(m_rights.IsHasOpRight("U8", {"G1", "G2"}, 'F', 0xFF, ""), 0x5);
  m_rights.LockGroup();
  EXPECT_EQ(m_rights.FindGroup("G31"), nullptr);
  m_rights.UnlockGroup();
}

TEST_F(RightsPostgresTest, RoadAnswersOrRefusesLoggedInUsersAsTheRowsSay) {
  ServerHarness server;
  CQorProcessor* processor = server.Connect();
  struct Case {
    const char* user;
    const char* sortCode;
    const char* code;
  };
  // The handler asks for 0x10. U4 has it on C2 through G12; for U5 the empty record of G21
  // overrides that of its parent G2; U2 has only 0x8 on C11.
  for (const Case& c : {Case{"U4", "C2", "1"}, Case{"U5", "C111", "-100"}, Case{"U2", "C11", "-100"}}) {
    ClientRequest request;
    request.xml = "<Request><Business/></Request>";
    request.userID = c.user;
    request.onlineUser = m_users.AddOnlineUser(c.user, "", "", processor, c.user, nullptr, 1);
    InfoReadHandler handler(c.sortCode);
    server.Submit(handler, processor, request);
    const std::vector<FrameBlock> answers = server.PullAll(processor);
    ASSERT_EQ(answers.size(), 1u) << c.user;
    EXPECT_EQ(LoadAnswer(answers[0].bytes)->SelectSingleNode("Response/Head/Code").GetText(), c.code) << c.user;
  }
}

}  // namespace
}  // namespace keelbrin::testing
