// The rights model and its checks against the fixture rows, served by the fake database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "FakeDatabase.h"
#include "ServerHarness.h"
#include "KernelTest.h"
#include "RightsFixture.h"
#include "RightsKernel.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "keelbrin/OnlineUserMgr.h"
#include "keelbrin/UserRightMgr.h"
#include "keelbrin/VersionMgr.h"
#include "win/path.h"

namespace keelbrin::testing {
namespace {

constexpr DWORD kCanRead = 0x10;
constexpr DWORD kCanBrowse = 0x8;
constexpr DWORD kCanManage = 0x20000;

// Exposes the protected steps the tests look at.
class RightMgr : public CUserRightMgr {
 public:
  using CUserRightMgr::MergeFuncAssign;
};

class UserRightsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    m_fixture.Serve(m_database);
    ASSERT_NO_FATAL_FAILURE(WireRightsKernel(m_pool, "fake", m_users, m_versions, m_rights));
  }
  void TearDown() override {
    CDealBase::SetUserRightMgr(nullptr);
    KernelTest::TearDown();
  }

  // Logs the user in with the fixture's groups (and their ancestors).
  void LogIn(const std::string& userID) {
    m_database.SetRows("dbo.spQryUserBelong", m_fixture.UserBelongRows(userID));
    m_users.AddOnlineUser(userID.c_str(), "", "", nullptr, userID.c_str(), nullptr, 1);
  }

  RightsFixture m_fixture = RightsFixture::Standard();
  FakeDatabase m_database;
  CDataConnectionPool m_pool{m_database.Connector()};
  COnlineUserMgr m_users;
  CVersionMgr m_versions;
  RightMgr m_rights;
};

TEST_F(UserRightsTest, TreesHoldTheFlaggedRowsAndFindByKey) {
  m_rights.LockGroup();
  ASSERT_NE(m_rights.GetRootGroup(), nullptr);
  EXPECT_EQ(m_rights.GetRootGroup()->Id(), "G0");
  ASSERT_NE(m_rights.FindGroup("G111"), nullptr);
  EXPECT_EQ(m_rights.FindGroup("G111")->GetParent(), m_rights.FindGroup("G11"));
  EXPECT_NE(m_rights.FindGroup("G3"), nullptr);
  EXPECT_EQ(m_rights.FindGroup("G31"), nullptr);  // its parent row lacks the has-children flag
  EXPECT_EQ(m_rights.FindGroup("g11"), nullptr);
  EXPECT_EQ(m_rights.FindGroup("11G"), m_rights.FindGroup("G11"));  // the key ignores the letter
  EXPECT_EQ(m_rights.FindGroup("nonsense"), nullptr);
  EXPECT_EQ(m_rights.GetRootGroup()->FindGroup("G21"), m_rights.FindGroup("G21"));
  m_rights.UnlockGroup();

  m_rights.LockInfoSort();
  ASSERT_NE(m_rights.FindInfoSort("C111"), nullptr);
  EXPECT_EQ(m_rights.FindInfoSort("C111")->GetParent()->GetParent(), m_rights.FindInfoSort("C1"));
  EXPECT_EQ(m_rights.FindInfoSort("100001000123")->GetParent(), m_rights.GetRootInfoSort());
  EXPECT_EQ(m_rights.GetRootInfoSort()->FindInfoSort("C91")->GetParent()->Id(), "U9");
  m_rights.UnlockInfoSort();

  EXPECT_NE(ReadLog().find(Utf8("QOR分类信息个数:7(8)")), std::string::npos) << ReadLog();  // U9 has no key
}

// A group moved under one made after it comes before its parent in the rows: the trees hold it all the same.
TEST_F(UserRightsTest, TreesAreTheSameWhateverTheOrderOfTheRows) {
  std::reverse(m_fixture.groups.begin(), m_fixture.groups.end());
  std::reverse(m_fixture.infoSorts.begin(), m_fixture.infoSorts.end());
  m_fixture.Serve(m_database);
  m_rights.Init();
  m_rights.LockGroup();
  for (const GroupRow& row : m_fixture.groups) {
    const CUserGroup* group = m_rights.FindGroup(row.id);
    if (row.id == "G31") {
      EXPECT_EQ(group, nullptr) << "its parent row lacks the has-children flag";
      continue;
    }
    ASSERT_NE(group, nullptr) << row.id;
    EXPECT_EQ(group->GetParent(), row.parent.empty() ? nullptr : m_rights.FindGroup(row.parent)) << row.id;
  }
  const auto& rootChildren = m_rights.GetRootGroup()->GetChildren();
  ASSERT_EQ(rootChildren.size(), 4u);
  EXPECT_EQ(rootChildren.front()->Id(), "G3") << "siblings keep the order of their rows";
  m_rights.UnlockGroup();
  m_rights.LockInfoSort();
  EXPECT_EQ(m_rights.FindInfoSort("C111")->GetParent()->GetParent(), m_rights.FindInfoSort("C1"));
  m_rights.UnlockInfoSort();
  EXPECT_EQ(m_rights.IsHasOpRight("U6", {"G21"}, 'G', kCanManage, "G111"), kCanManage);
}

TEST_F(UserRightsTest, UserBelongListsAncestorsOnceDeepestFirst) {
  EXPECT_EQ(m_rights.GetUserBelong({"G111", "G12"}), "G111;G11;G1;G12;G0");
  EXPECT_EQ(m_rights.GetUserBelong({"G11", "G12", "G21"}), "G11;G21;G1;G12;G2;G0");
  EXPECT_EQ(m_rights.GetUserBelong({"G99"}), "");
}

struct InfoCase {
  const char* name;
  const char* user;
  std::vector<std::string> groups;
  const char* sortCode;
  DWORD mask;
  int expected;
};

class InfoRightTest : public UserRightsTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoRightTest, DecidesAsTheFixtureSays) {
  const InfoCase& c = GetParam();
  EXPECT_EQ(m_rights.IsHasInfoRight(c.user, c.groups, c.mask, c.sortCode, ""), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoRightTest,
    ::testing::Values(
        InfoCase{"personal record on the category", "U1", {"G11"}, "C11", kCanRead | kCanBrowse, 0x10},
        InfoCase{"personal record below inherits", "U1", {}, "C111", kCanRead, 0x10},
        InfoCase{"group record on the category beats personal on parent", "U2", {"G2"}, "C11", 0x18, 0x8},
        InfoCase{"deeper category decides", "U3", {"G1", "G11"}, "C11", 0x18, 0x8},
        InfoCase{"deeper category decides, other order", "U3", {"G11", "G1"}, "C11", 0x18, 0x8},
        InfoCase{"group on parent category", "U3", {"G1"}, "C111", 0x18, 0x10},
        InfoCase{"unrelated groups add up", "U4", {"G12", "G21"}, "C2", 0x18, 0x18},
        InfoCase{"child group granting nothing decides", "U5", {"G2", "G21"}, "C111", kCanRead, 0},
        InfoCase{"child group granting nothing decides, other order", "U5", {"G21", "G2"}, "C111", kCanRead, 0},
        InfoCase{"inherited from the parent group", "U6", {"G21"}, "C11", kCanBrowse, 0x8},
        InfoCase{"own category", "U9", {}, "U9", kCanRead, CUserRightMgr::kAllRights},
        InfoCase{"below the own category", "U9", {}, "C91", kCanRead, CUserRightMgr::kAllRights},
        InfoCase{"no record", "U8", {"G12"}, "C1", kCanRead, -1},
        InfoCase{"unknown category", "U8", {"G1"}, "C777", kCanRead, -1},
        InfoCase{"unknown group", "U8", {"G99"}, "C11", kCanRead, -1}));

struct OpCase {
  const char* name;
  const char* user;
  std::vector<std::string> groups;
  char opType;
  const char* target;
  DWORD mask;
  int expected;
};

class OpRightTest : public UserRightsTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(OpRightTest, DecidesAsTheFixtureSays) {
  const OpCase& c = GetParam();
  EXPECT_EQ(m_rights.IsHasOpRight(c.user, c.groups, c.opType, c.mask, c.target), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpRightTest,
    ::testing::Values(OpCase{"group record on the target", "U6", {"G2"}, 'G', "G1", kCanManage, kCanManage},
                      OpCase{"group record on an ancestor of the target", "U6", {"G21"}, 'G', "G111", kCanManage,
                             kCanManage},
                      OpCase{"no record for a sibling target", "U6", {"G2"}, 'G', "G12", kCanManage, -1},
                      OpCase{"personal record on the target's grandparent", "U7", {}, 'G', "G111", kCanRead, 0x10},
                      OpCase{"nearest personal record decides even granting nothing", "U17", {}, 'G', "G111",
                             kCanRead, 0},
                      OpCase{"without target the groups add up", "U8", {"G1", "G2"}, 'F', "", 0xFF, 0x5},
                      OpCase{"without target a child inherits", "U8", {"G11"}, 'F', nullptr, 0xFF, 0x1},
                      OpCase{"other operation type", "U8", {"G1"}, 'X', nullptr, 0xFF, -1},
                      OpCase{"a group's record on a target answers no check without one", "U6", {"G2"}, 'G', nullptr,
                             kCanManage, -1},
                      OpCase{"a personal record on a target answers no check without one", "U7", {}, 'G', "",
                             kCanRead, -1}));

TEST_F(UserRightsTest, DeleteParentGroupKeepsTheDeepestGroupsInOrder) {
  std::vector<std::string> ids = {"G1", "G99", "G111", "G12", "G11", "G0"};
  m_rights.DeleteParentGroup(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"G99", "G111", "G12"}));
}

struct MergeCase {
  const char* base;
  const char* add;
  int override;
  const char* expected;
};

TEST_F(UserRightsTest, MergeFuncAssignRanksMarkersAndComparesWholeIds) {
  const MergeCase cases[] = {
      {"A;#B;", "B;!C;", 0, "A;B;!C;"}, {"A;#B;", "B;!C;", 1, "A;B;!C;"}, {"!A;", "#A;", 0, "#A;"},
      {"#A;", "!A;", 0, "#A;"},         {"#A;", "!A;", 1, "!A;"},         {"A;", "#A", 0, "A;"},
      {"F12;", "F1;", 0, "F12;F1;"},    {"!F12;", "F1;", 1, "!F12;F1;"},  {"", " ;X; ;Y", 0, "X;Y;"},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(RightMgr::MergeFuncAssign(c.base, c.add, c.override), c.expected) << c.base << " + " << c.add;
  }
}

TEST_F(UserRightsTest, FunctionsComeFromTheUsersGroupsAndTheirVersions) {
  EXPECT_EQ(m_versions.GetVerFuncIDs("V1"), "!F1;#F5;");
  EXPECT_EQ(m_versions.GetVerFuncIDs(" V2 "), "F6;");
  EXPECT_EQ(m_versions.GetVerFuncIDs("V9"), "");

  LogIn("U10");  // in G12 only: G1's functions are not the user's
  EXPECT_EQ(m_rights.GetFuncAssign("U10"), "F12;");
  LogIn("U11");  // in G11, so also in G1 with its version V1
  EXPECT_EQ(m_rights.GetFuncAssign("U11"), "F1;#F5;F2;#F4;");
  EXPECT_EQ(m_rights.GetFuncAssign("U404"), "");
}

// A failed load leaves its part empty and marked failed until a load of it succeeds.
TEST_F(UserRightsTest, FailedLoadsLeaveTheirPartEmptyUntilLoadedAgain) {
  EXPECT_EQ(m_rights.FailedParts(), 0u);
  m_database.SetFailure("dbo.spQryAllInfoRight", {{"lost"}}, false);
  EXPECT_EQ(m_rights.QryAllInfoRight(), 0);
  EXPECT_EQ(m_rights.IsHasInfoRight("U1", {"G11"}, kCanRead, "C11", ""), -1);
  EXPECT_EQ(m_rights.IsHasInfoRight("U9", {}, kCanRead, "C91", ""), CUserRightMgr::kAllRights);

  m_database.SetFailure("dbo.spQryAllGroup", {{"lost"}}, false);
  EXPECT_EQ(m_rights.QryAllGroup(), 0);
  EXPECT_EQ(m_rights.GetRootGroup(), nullptr);
  EXPECT_EQ(m_rights.IsHasOpRight("U6", {"G2"}, 'G', kCanManage, "G1"), -1);
  EXPECT_EQ(m_rights.FailedParts(), unsigned{CUserRightMgr::kInfoRightsPart | CUserRightMgr::kGroupsPart});
  // A try ends at the load that fails: it waits for the database once, however many parts failed.
  const auto loads = [&] {
    return m_database.CallsOf("dbo.spQryAllGroup").size() + m_database.CallsOf("dbo.spQryAllInfoRight").size();
  };
  const std::size_t before = loads();
  EXPECT_FALSE(m_rights.ReloadFailedParts());
  EXPECT_EQ(loads(), before + 1);

  m_database.ClearFailure("dbo.spQryAllGroup");
  EXPECT_FALSE(m_rights.ReloadFailedParts());
  EXPECT_EQ(m_rights.FailedParts(), unsigned{CUserRightMgr::kInfoRightsPart});
  EXPECT_EQ(m_rights.IsHasOpRight("U6", {"G2"}, 'G', kCanManage, "G1"), int{kCanManage});
  m_database.ClearFailure("dbo.spQryAllInfoRight");
  EXPECT_TRUE(m_rights.ReloadFailedParts());
  EXPECT_EQ(m_rights.IsHasInfoRight("U1", {"G11"}, kCanRead, "C11", ""), 0x10);
}

// A check whose decision a reload of one part of the model changes.
struct ReloadCase {
  const char* name;
  std::function<int(CUserRightMgr&)> check;
  std::function<void(RightsFixture&)> change;  // the rows the reload then reads
  int (CUserRightMgr::*reload)();
  int before;
  int after;
};

// Changes of every part, each with a check it decides otherwise.
std::vector<ReloadCase> ReloadCases() {
  return {
      {"information rights", [](CUserRightMgr& r) { return r.IsHasInfoRight("U1", {}, kCanRead, "C11", ""); },
       [](RightsFixture& f) { f.infoRights.front().bits = 0; }, &CUserRightMgr::QryAllInfoRight, 0x10, 0},
      {"an information right added", [](CUserRightMgr& r) { return r.IsHasInfoRight("U1", {}, kCanRead, "C2", ""); },
       [](RightsFixture& f) { f.infoRights.push_back({1, "U1", "C2", kCanRead}); }, &CUserRightMgr::QryAllInfoRight,
       -1, kCanRead},
      {"the same information rights", [](CUserRightMgr& r) { return r.IsHasInfoRight("U1", {}, kCanRead, "C11", ""); },
       [](RightsFixture&) {}, &CUserRightMgr::QryAllInfoRight, 0x10, 0x10},
      {"operation rights", [](CUserRightMgr& r) { return r.IsHasOpRight("U6", {"G2"}, 'G', kCanManage, "G1"); },
       [](RightsFixture& f) { f.opRights.front().bits = 0; }, &CUserRightMgr::QryAllOpRight, kCanManage, 0},
      {"an operation right's target",
       [](CUserRightMgr& r) { return r.IsHasOpRight("U6", {"G2"}, 'G', kCanManage, "G1"); },
       [](RightsFixture& f) { f.opRights.front().target = "G3"; }, &CUserRightMgr::QryAllOpRight, kCanManage, -1},
      {"groups", [](CUserRightMgr& r) { return r.IsHasOpRight("U6", {"G21"}, 'G', kCanManage, "G111"); },
       [](RightsFixture& f) { std::erase_if(f.groups, [](const GroupRow& g) { return g.id == "G21"; }); },
       &CUserRightMgr::QryAllGroup, kCanManage, -1},
      {"categories", [](CUserRightMgr& r) { return r.IsHasInfoRight("U9", {}, kCanRead, "C91", ""); },
       [](RightsFixture& f) { std::erase_if(f.infoSorts, [](const InfoSortRow& s) { return s.code == "C91"; }); },
       &CUserRightMgr::QryAllInfoSort, CUserRightMgr::kAllRights, -1},
  };
}

// Every reloaded part drops the decisions cached from the model before it, on the thread that reloads and on
// one that cached the decision earlier and asks again only once the reload has returned; rights reloaded as
// they were decide as before.
TEST_F(UserRightsTest, ReloadedPartsDropTheCachedDecisionsOnEveryThread) {
  for (const ReloadCase& c : ReloadCases()) {
    m_fixture.Serve(m_database);
    m_rights.Init();
    std::promise<int> otherBefore;
    std::promise<void> reloaded;
    int otherAfter = 0;
    std::thread other([&] {
      otherBefore.set_value(c.check(m_rights));
      reloaded.get_future().wait();
      otherAfter = c.check(m_rights);
    });
    EXPECT_EQ(otherBefore.get_future().get(), c.before) << c.name;
    EXPECT_EQ(c.check(m_rights), c.before) << c.name;

    RightsFixture changed = RightsFixture::Standard();
    c.change(changed);
    changed.Serve(m_database);
    EXPECT_EQ((m_rights.*c.reload)(), 1) << c.name;
    reloaded.set_value();
    other.join();
    EXPECT_EQ(c.check(m_rights), c.after) << c.name;
    EXPECT_EQ(otherAfter, c.after) << c.name;
  }
}

// A reload whose read was taken before a change (it holds its rows while the change commits and the change's
// own reload runs to its end) never swaps them in over the change, nor when a load between them failed (that
// failure leaves the part empty, and the change's reload still swaps in after it).
TEST_F(UserRightsTest, AReadTakenBeforeAChangeNeverReplacesTheChangesReload) {
  const auto procedureOf = [](int (CUserRightMgr::*reload)()) {
    if (reload == &CUserRightMgr::QryAllInfoRight) return "dbo.spQryAllInfoRight";
    if (reload == &CUserRightMgr::QryAllOpRight) return "dbo.spQryAllOpRight";
    if (reload == &CUserRightMgr::QryAllGroup) return "dbo.spQryAllGroup";
    return "dbo.spQryAllInfoSort";
  };
  for (const bool failedBetween : {false, true}) {
    for (const ReloadCase& c : ReloadCases()) {
      SCOPED_TRACE(failedBetween ? "a load failed between them" : "no load between them");
      m_fixture.Serve(m_database);
      m_rights.Init();
      const std::string procedure = procedureOf(c.reload);
      std::promise<void> read, changed;
      std::shared_future<void> changeDone = changed.get_future().share();
      std::atomic<bool> first{true};
      m_database.SetCallHook(procedure, [&] {
        if (!first.exchange(false)) return;
        read.set_value();
        changeDone.wait();
      });
      std::thread early([&] { (m_rights.*c.reload)(); });
      read.get_future().wait();

      if (failedBetween) {
        m_database.SetFailure(procedure, {{"lost"}}, false);
        EXPECT_EQ((m_rights.*c.reload)(), 0) << c.name;
        m_database.ClearFailure(procedure);
      }
      RightsFixture change = RightsFixture::Standard();
      c.change(change);
      change.Serve(m_database);
      EXPECT_EQ((m_rights.*c.reload)(), 1) << c.name;
      changed.set_value();
      early.join();
      m_database.SetCallHook(procedure, nullptr);
      EXPECT_EQ(c.check(m_rights), c.after) << c.name;
    }
  }
}

// One thread reloads the information rights over and over, each time with another grant of U1's record; a
// check that starts after a reload has returned never gets the decision of the model before it.
TEST_F(UserRightsTest, ReloadRacingCachedDecisionsNeverServesTheOldModel) {
  constexpr int kReloads = 300;
  const auto grantOf = [](long reload) { return 1 << (reload % 3); };
  const auto serveGrant = [this](int grant) {
    RightsFixture fixture = RightsFixture::Standard();
    fixture.infoRights.front().bits = static_cast<std::uint32_t>(grant);
    fixture.Serve(m_database);
  };
  serveGrant(grantOf(0));
  ASSERT_EQ(m_rights.QryAllInfoRight(), 1);
  std::atomic<long> reloadsDone{0};
  std::thread reloader([&] {
    for (long reload = 1; reload <= kReloads; ++reload) {
      serveGrant(grantOf(reload));
      m_rights.QryAllInfoRight();
      reloadsDone = reload;
    }
  });
  long checks = 0;
  for (long done = 0; done < kReloads; ++checks) {
    done = reloadsDone;
    const int decision = m_rights.IsHasInfoRight("U1", {}, 0xFF, "C11", "");
    // A reload may be swapping in while the check runs: then the next model's grant is right too.
    if (reloadsDone == done && decision != grantOf(done) && decision != grantOf(done + 1)) {
      ADD_FAILURE() << "after reload " << done << " the check decided " << decision;
      break;
    }
  }
  reloader.join();
  EXPECT_GT(checks, kReloads / 10);
}

TEST_F(UserRightsTest, CategoryFileAtTheDriveRootReplacesTheRowsAndIsLogged) {
  win::SetFileSystemRoot(Folder().string());
  std::ofstream(win::MapPathForCreate("\\InfoSortData.txt"), std::ios::binary)
      << "heading\r\n\"C70\"|\"\"|x\r\n\"C71\"|\"C70\"|x\r\n\"C72\"|\"C71\"|x";
  EXPECT_EQ(m_rights.QryAllInfoSort(), 1);
  m_rights.LockInfoSort();
  EXPECT_EQ(m_rights.FindInfoSort("C11"), nullptr);
  ASSERT_NE(m_rights.FindInfoSort("C72"), nullptr);
  EXPECT_EQ(m_rights.FindInfoSort("C72")->GetParent()->Id(), "C71");
  m_rights.UnlockInfoSort();
  EXPECT_NE(ReadLog().find("InfoSortData.txt"), std::string::npos);
  EXPECT_NE(ReadLog().find(Utf8("QOR分类信息个数:3(3)")), std::string::npos) << ReadLog();
}

}  // namespace
}  // namespace keelbrin::testing

namespace keelbrin::testing {
namespace {

// A handler that asks for an information-right or operation-right check as its fields say.
class RightsHandler : public CDealBase {
 public:
  RightsHandler(DWORD right, std::string sortCode, std::string infoCode) {
    m_bNeedCheckRight = 1;
    m_dwRight = right;
    m_sInfoSortCode = std::move(sortCode);
    m_sInfoCode = std::move(infoCode);
  }
  int DealReq(int*) override {
    ResponseUserReq(m_pRequest, "<Done/>", 0, 1);
    return 1;
  }
};

class RightsRoadTest : public UserRightsTest {
 protected:
  void SetUp() override {
    UserRightsTest::SetUp();
    CDealBase::SetQorID("100001XYZ");
    m_processor = m_server.Connect();
  }

  // The one answer to a request of the user through a handler checking right on a category or code.
  std::unique_ptr<CXmlDocument> Answer(const char* userID, RightsHandler& handler, bool rightsOnly = false) {
    ClientRequest request;
    request.userID = userID;
    request.xml = rightsOnly ? "<Request><Business><CheckRight>Tr</CheckRight></Business></Request>"
                             : "<Request><Business/></Request>";
    request.onlineUser = m_users.FindOnlineUser(userID);
    m_server.Submit(handler, m_processor, request);
    const std::vector<FrameBlock> answers = m_server.PullAll(m_processor);
    EXPECT_EQ(answers.size(), 1u);
    return LoadAnswer(answers.empty() ? std::string("<none/>") : answers.front().bytes);
  }

  ServerHarness m_server;
  CQorProcessor* m_processor = nullptr;
};

TEST_F(RightsRoadTest, RequestsAreAnsweredOrRefusedAsTheRightsSay) {
  LogIn("U4");
  RightsHandler granted(0x10, "C2", "");
  EXPECT_EQ(Answer("U4", granted)->SelectSingleNode("Response/Head/Code").GetText(), "1");

  LogIn("U5");
  RightsHandler refused(0x10, "C111", "");
  const auto refusal = Answer("U5", refused);
  EXPECT_EQ(refusal->SelectSingleNode("Response/Head/Code").GetText(), "-100");
  EXPECT_EQ(refusal->SelectSingleNode("Response/Head/Msg").GetText(), "您无法进行进行User操作:\n您没有权限！！");

  RightsHandler byInfoCode(0x10, "", "ab@XY000123rest");  // category 100001 + 000123, granted to G2
  EXPECT_EQ(Answer("U5", byInfoCode)->SelectSingleNode("Response/Head/Code").GetText(), "1");

  RightsHandler badInfoCode(0x10, "", "ab@XY0001");
  const auto bad = Answer("U5", badInfoCode);
  EXPECT_EQ(bad->SelectSingleNode("Response/Head/Code").GetText(), "-1");
  EXPECT_EQ(bad->SelectSingleNode("Response/Head/Msg").GetText(), "您无法进行进行User操作:\n无效的信息代码！！");

  RightsHandler notLoggedIn(0x10, "C111", "");
  EXPECT_EQ(Answer("U404", notLoggedIn)->SelectSingleNode("Response/Head/Msg").GetText(),
            "您无法进行进行User操作:\n您没有登录！！");
}

// U2's personal record on C1 grants reading; his group G2's record on C11 below it withholds it.  While his groups
// cannot be told, what they withhold is not known: the personal record above grants nothing there.  A stale list
// refuses him everything; a failed group tree leaves the personal records on the category itself deciding, and a
// list read meanwhile is stale (it could not be completed), so it is read again once the tree loads.
TEST_F(RightsRoadTest, WhileTheGroupsCannotBeToldAPersonalRecordAboveGrantsNothing) {
  struct Case {
    const char* name;
    const char* failing;  // the procedure whose read fails
    std::function<void()> fail;
    const char* ownOnTheCategory;  // the answer to a check his own record on C1 decides
  };
  const Case cases[] = {
      {"his group list could not be read", "dbo.spQryUserBelong", [this] { LogIn("U2"); }, "-100"},
      {"the group tree could not be loaded", "dbo.spQryAllGroup", [this] { m_rights.QryAllGroup(); }, "1"},
  };
  const auto answer = [this](DWORD mask, const char* sort) {
    RightsHandler handler(mask, sort, "");
    return Answer("U2", handler)->SelectSingleNode("Response/Head/Code").GetText();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_fixture.Serve(m_database);
    m_rights.Init();
    LogIn("U2");
    EXPECT_EQ(answer(0x10, "C11"), "-100");
    EXPECT_EQ(answer(0x8, "C11"), "1");  // given by G2's record

    m_database.SetFailure(c.failing, {{"lost"}}, false);
    c.fail();
    EXPECT_EQ(answer(0x10, "C11"), "-100");
    EXPECT_EQ(answer(0x8, "C11"), "-100") << "a decision made before the failure is answered";
    EXPECT_EQ(answer(0x10, "C1"), c.ownOnTheCategory);
    LogIn("U2");  // his program logs in again meanwhile
    EXPECT_EQ(answer(0x10, "C11"), "-100");

    m_database.ClearFailure(c.failing);
    EXPECT_TRUE(m_rights.ReloadFailedParts());
    EXPECT_TRUE(m_users.RereadStaleGroupLists());
    EXPECT_EQ(answer(0x8, "C11"), "1");
    EXPECT_EQ(answer(0x10, "C11"), "-100");
    m_users.RemoveOnlineUser("U2");
  }
}

TEST_F(RightsRoadTest, RightsOnlyRequestsAnswerTheCheckedRights) {
  LogIn("U9");
  RightsHandler own(0x10, "C91", "");
  const auto all = Answer("U9", own, true);
  EXPECT_EQ(all->SelectNodes("Response/Business/Rights/*").size(), 18u);
  for (const auto& right : all->SelectNodes("Response/Business/Rights/*")) EXPECT_EQ(right.GetText(), "Tr");

  LogIn("U5");
  RightsHandler refused(0x10, "C111", "");
  const auto none = Answer("U5", refused, true);
  EXPECT_EQ(none->SelectSingleNode("Response/Business/Rights/CanRead").GetText(), "Fa");
}

}  // namespace
}  // namespace keelbrin::testing
