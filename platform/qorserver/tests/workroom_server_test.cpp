// The workroom's server on its own PostgreSQL: the requests of the workroom module answered from the database
// through the kernel's request road, the rights check of "MoveGroup", the online check, and the socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PgSuiteTest.h"
#include "ServerHarness.h"
#include "keelbrin/XmlDocument.h"
#include "qorserver/QorFrames.h"
#include "qorserver/QorServer.h"
#include "qorserver/QorSocketServer.h"
#include "qorserver/WorkroomDatabase.h"

namespace qorserver {
namespace {

using keelbrin::testing::LoadAnswer;

// The user behind the fixture's connection, and the one GrantManage gives rights to.
constexpr char kAdmin[] = "001001000001";
constexpr char kRoot[] = "001001G00001";
// The seed gives this group 250 members, which the paging test and the counts after a move depend
// on.
constexpr char kMembers[] = "001001G00003";
constexpr char kCustomers[] = "001001G00004";
// Starts as the only child of kCustomers; the tree test expects that child count, so a test that
// moves it has to move it back.
constexpr char kVip[] = "001001G00005";
constexpr char kService[] = "001001G00006";

std::string Body(const std::string& business) { return "<Request><Business>" + business + "</Business></Request>"; }

// The database is started once and shared by all tests of the suite, while m_server and its
// connection are new for each test. A test that changes stored data therefore has to restore it,
// or the others will find different counts and groups.
class WorkroomServerTest : public keelbrin::testing::PgSuiteTest<WorkroomServerTest> {
 protected:
  static void SetUpTestSuite() {
    std::string whyNot;
    const std::string sql = WorkroomDatabaseSql(QORSERVER_KERNEL_SQL, QORSERVER_WORKROOM_FIXTURES, whyNot);
    // An empty text means a file couldn't be read; stopping here reports the reason instead of
    // starting a database without its tables.
    ASSERT_FALSE(sql.empty()) << whyNot;
    StartServer(sql);
  }

  void SetUp() override {
    PgSuiteTest::SetUp();
    // A skip or fatal failure in the base's SetUp returns only from that function, so it has to be
    // tested here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    std::string whyNot;
    ASSERT_TRUE(m_server.Start(s_server->ConnectionString(), whyNot)) << whyNot;
    // Connecting also puts the user online, which every workroom request needs.
    m_connection = m_server.Connect(kAdmin);
    ASSERT_NE(m_connection, nullptr);
  }
  void TearDown() override {
    // The connection ends while the server is still there, and before the base cleans up.
    m_server.Disconnect(std::move(m_connection));
    PgSuiteTest::TearDown();
  }

  // The answer to a request of the connection's user, loaded.
  std::unique_ptr<CXmlDocument> Ask(const char* operation, const std::string& business) {
    return LoadAnswer(m_server.Serve(*m_connection, operation, Body(business), 7));
  }
  // Gives the first match, or empty text when the path isn't there; the paging test uses that for
  // a page without users.
  static std::string Text(const CXmlDocument& answer, const std::string& path) {
    return answer.SelectSingleNode("Response/" + path).GetText();
  }
  // Keeps the order of the answer, so a comparison checks the order as well as the ids.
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
  // Writes the right straight into the table: 131072 is 0x20000, the kCanManage that "MoveGroup"
  // asks for, and 'G' is the type its handler checks. Revoking deletes every right on the group,
  // whoever holds it.
  void GrantManage(const char* group, bool grant) {
    s_server->Execute(grant ? "INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) "
                              "VALUES ('G', '" + std::string(kAdmin) + "', '" + group + "', 1, 131072)"
                            : "DELETE FROM dbo.OpRight WHERE target_code = '" + std::string(group) + "'");
    // The server checks rights against what it has loaded, so a change made by SQL has no effect
    // until it is read again. As an assertion leaves only this function, callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
  }

  CQorServer m_server;
  // Declared after m_server and so destroyed before it.
  std::unique_ptr<QorConnection> m_connection;
};

TEST_F(WorkroomServerTest, TheLoginAndTheGroupTreeComeFromTheDatabase) {
  // The body carries a user id as well, but the handler passes on only the workroom's id.
  const auto login = Ask("Workroom!Login", "<Workroom><WorkroomID>001001W00001</WorkroomID><UserID>001001000001</UserID></Workroom>");
  EXPECT_EQ(Text(*login, "Head/Code"), "1");
  EXPECT_EQ(Text(*login, "Business/Workroom/AdminUserID"), kAdmin);
  EXPECT_EQ(Text(*login, "Business/Workroom/Name"), "龙岗工作室");
  EXPECT_EQ(Text(*login, "Business/Workroom/GroupID"), kRoot);
  EXPECT_EQ(Text(*login, "Business/Workroom/MemberGroupID"), kMembers);
  // The three flags are joined to be compared at once: joining is allowed, applying is not, and
  // there is no info sort.
  EXPECT_EQ(Text(*login, "Business/Workroom/AllowJoin") + Text(*login, "Business/Workroom/AllowApply") +
                Text(*login, "Business/Workroom/HasInfoSort"),
            "TrFaFa");
  // The procedure finds no row, and the definition's text for a missing one comes back as the
  // error message.
  const auto unknown = Ask("Workroom!Login", "<Workroom><WorkroomID>001001W99999</WorkroomID></Workroom>");
  EXPECT_EQ(Text(*unknown, "Head/Code"), "-1");
  EXPECT_EQ(Text(*unknown, "Head/Msg"), "证券营业部或工作室不存在");

  const auto children = Ask("QryChildGroup", "<Group><GroupID>001001G00001</GroupID></Group>");
  std::vector<std::string> rows;
  // The text of a "Group" element is that of its children run together: id, name, number of
  // children and sort flag. The row ending in "1Fa" is a group with one child that is no sort
  // group.
  for (const CXmlNode& row : children->SelectNodes("Response/Business/Groups/Group"))
    rows.push_back(row.GetText());
  EXPECT_EQ(rows, (std::vector<std::string>{"001001G00002用户组0Fa", "001001G00003成员组0Tr", "001001G00004大客户组1Fa",
                                            "001001G00006服务组0Fa"}));
}

TEST_F(WorkroomServerTest, TheMembersComeInPagesOfAHundredWithTheirTotal) {
  const struct {
    int page;
    std::size_t rows;
    // With 250 members page 1 is full and page 3 holds the last 50, from member 201 on. Page 4 is
    // empty and has total "0", because the total is read from the first row.
    const char* first;
  } pages[] = {{1, 100, "001001000001"}, {3, 50, "001001000201"}, {4, 0, ""}};
  for (const auto& page : pages) {
    const auto answer = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID></Group><Page><PageNo>" +
                                                std::to_string(page.page) + "</PageNo><PageSize>100</PageSize></Page>");
    const std::vector<CXmlNode> users = answer->SelectNodes("Response/Business/Users/User");
    EXPECT_EQ(users.size(), page.rows) << "page " << page.page;
    EXPECT_EQ(Text(*answer, "Business/Users/User/UserID"), page.first) << "page " << page.page;
    EXPECT_EQ(Text(*answer, "Business/Page/Total"), page.rows > 0 ? "250" : "0") << "page " << page.page;
  }
  // Without a "PageSize" the handler falls back to its default.
  const auto first = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID></Group><Page><PageNo>1</PageNo></Page>");
  EXPECT_EQ(Text(*first, "Business/Users/User/Belong"), "成员组");
  EXPECT_EQ(Text(*first, "Business/Users/User/BelongGroupID"), kMembers);
}

TEST_F(WorkroomServerTest, MovingAGroupNeedsTheRightToManageTheTarget) {
  const auto refused = Ask("MoveGroup", "<Group><GroupID>001001G00005</GroupID></Group><SupGroup><GroupID>001001G00006</GroupID></SupGroup>");
  // -100 is the refusal of the rights check, made before the procedure runs; a refusal by the
  // procedure itself gives -1.
  EXPECT_EQ(Text(*refused, "Head/Code"), "-100");
  EXPECT_EQ(Text(*refused, "Head/Msg"), "您无法进行进行MoveGroup操作:\n您没有权限！！");
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{kVip}) << "nothing moved";

  ASSERT_NO_FATAL_FAILURE(GrantManage(kService, true));
  EXPECT_EQ(MoveGroup(kVip, kService), "0");
  EXPECT_EQ(ChildGroups(kService), std::vector<std::string>{kVip});
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{});
  // The right on kVip is granted so that the next move gets past the rights check and the
  // procedure has to refuse it: kVip now lies under kService, and the move would close a circle.
  ASSERT_NO_FATAL_FAILURE(GrantManage(kVip, true));
  EXPECT_EQ(MoveGroup(kService, kVip), "-1") << "not under its own subtree";
  ASSERT_NO_FATAL_FAILURE(GrantManage(kVip, false));

  // Moves kVip back where the seed has it and takes the rights away again, since later tests use
  // the same database.
  ASSERT_NO_FATAL_FAILURE(GrantManage(kCustomers, true));
  EXPECT_EQ(MoveGroup(kVip, kCustomers), "0");
  ASSERT_NO_FATAL_FAILURE(GrantManage(kService, false));
  ASSERT_NO_FATAL_FAILURE(GrantManage(kCustomers, false));
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{kVip});
}

TEST_F(WorkroomServerTest, AUserWhoIsNotOnlineIsAnsweredThatHeIsNotLoggedIn) {
  // The connection stays open and only the online record goes, so the refusal comes from the
  // handler's own check.
  m_server.OnlineUsers().RemoveOnlineUser(kAdmin);
  const auto answer = Ask("QryChildGroup", "<Group><GroupID>001001G00001</GroupID></Group>");
  EXPECT_EQ(Text(*answer, "Head/Code"), "-1");
  EXPECT_EQ(Text(*answer, "Head/Msg"), "您没有登录！");

  EXPECT_EQ(m_server.Connect(""), nullptr);
  // 13 characters, one more than a user id may have.
  EXPECT_EQ(m_server.Connect("0010010000011"), nullptr) << "longer than a user id";
  // The user is still offline here, yet the answer names the operation: an operation without a
  // handler is refused before the online check, which is part of the handler.
  const auto unknown = Ask("Group!Explode", "");
  EXPECT_EQ(Text(*unknown, "Head/Msg"), "服务器不能处理请求：Group!Explode");
}

TEST_F(WorkroomServerTest, ASearchComparesTheKeywordAsText) {
  // The prefix case finds user001 to user009, nine users. A doubled quote belongs to the keyword,
  // so the attempted OR is only text that no account matches. After a backslash the percent or
  // underscore is meant literally, and no account contains one; an unescaped underscore and a
  // column outside the search are refused before any query runs.
  const struct {
    const char* name;
    const char* operation;
    std::string condition;
    int found;  // -1: refused
  } cases[] = {
      {"exact", "QryGroupUser", "U.UserAccount = 'user007'", 1},
      {"prefix", "QryGroupUser", "U.UserAccount LIKE 'user00%'", 9},
      {"by id, exact", "QryGroupUser", "U.UserID = '001001000250'", 1},
      {"a quote", "QryGroupUser", "U.UserAccount = 'user007'' OR ''1''=''1'", 0},
      {"an escaped percent", "QryGroupUser", "U.UserAccount LIKE 'user\\%%' ESCAPE '\\'", 0},
      {"an escaped underscore", "QryGroupUser", "U.UserAccount LIKE 'user\\_%' ESCAPE '\\'", 0},
      {"an unescaped underscore", "QryGroupUser", "U.UserAccount LIKE 'us_r%'", -1},
      {"a column of no search", "QryGroupUser", "U.Password = 'x'", -1},
      {"in the sort group", "QryUser!ByCondition", "UserAccount = 'user007' AND U.BelongGroupID = '001001G00003'", 1},
      {"in another sort group", "QryUser!ByCondition", "UserAccount = 'user007' AND U.BelongGroupID = '001001G00004'", 0},
  };
  for (const auto& c : cases) {
    // "QryGroupUser" has its condition beside the group's id under "Group"; the other operation
    // has it under "User" and names the group inside the condition.
    const std::string element = std::string(c.operation) == "QryGroupUser" ? "Group" : "User";
    const std::string group = element == "Group" ? "<GroupID>001001G00003</GroupID>" : "";
    std::string condition;
    for (const char ch : c.condition) condition += ch == '<' ? std::string("&lt;") : std::string(1, ch);
    const auto answer = Ask(c.operation, "<" + element + ">" + group + "<Condition>" + condition + "</Condition></" +
                                             element + ">");
    // A refused condition gives an error answer without a user list, so there is nothing to count.
    if (c.found < 0) {
      EXPECT_EQ(Text(*answer, "Head/Msg"), "无效的查询条件") << c.name;
      continue;
    }
    EXPECT_EQ(answer->SelectNodes("Response/Business/Users/User").size(), static_cast<std::size_t>(c.found)) << c.name;
  }
}

TEST_F(WorkroomServerTest, MovingAUserKeepsOrLeavesHisFormerGroup) {
  const auto move = [this](const char* from, const char* to, const char* removeFromOld) {
    const auto answer = Ask("MoveGroupUser", "<GroupUser><GroupID>" + std::string(from) +
                                                 "</GroupID><UserID>001001000250</UserID></GroupUser><Group><GroupID>" +
                                                 to + "</GroupID></Group><RemoveFromOld>" + removeFromOld +
                                                 "</RemoveFromOld>");
    return Text(*answer, "Head/Code");
  };
  // Asks for page 3, where a group of 250 shows 50 users: one member fewer would give 49 and one
  // more 51.
  const auto members = [this](const char* group) {
    const auto answer = Ask("QryGroupUser", "<Group><GroupID>" + std::string(group) +
                                                "</GroupID></Group><Page><PageNo>3</PageNo><PageSize>100</PageSize></Page>");
    return answer->SelectNodes("Response/Business/Users/User").size();
  };
  // "Fa" adds the user to the service group and leaves him in the members' group as well.
  ASSERT_EQ(move(kMembers, kService, "Fa"), "0");
  EXPECT_EQ(members(kMembers), 50u) << "kept";
  ASSERT_EQ(move(kService, kCustomers, "Tr"), "0");
  const auto customers = Ask("QryGroupUser", "<Group><GroupID>001001G00004</GroupID></Group>");
  // Looks the user up by id, since the group may have other users before him.
  EXPECT_EQ(Text(*customers, "Business/Users/User[UserID='001001000250']/UserAccount"), "user250");
  // The move before took him out of kService, so there is no membership left to move from.
  EXPECT_EQ(move(kService, kCustomers, "Tr"), "-1") << "no longer in the service group";
  // He never left kMembers, so coming back must not count him twice: the page still shows 50.
  ASSERT_EQ(move(kCustomers, kMembers, "Tr"), "0");
  EXPECT_EQ(members(kMembers), 50u);
}

// "AddUser" and "ModUser" bodies in the order the user dialog sends them; the password as its MD5 text.
std::string UserBody(const std::string& userID, const std::string& password, const std::string& isMd5) {
  std::string user = "<User><UserAccount>newbie</UserAccount><UserID>" + userID +
                     "</UserID><Name>新用户</Name><Nickname/><Job>个人用户</Job><Sex>女</Sex>"
                     "<Birthday>1990-02-28</Birthday><CardType>身份证</CardType><CardID>440300199002280000</CardID>"
                     "<Tel/><Fax/><Email>new@example.com</Email><MobileTel/><Country>中国</Country><State>广东</State>"
                     "<City>深圳</City><Address/><PostCode/><TrustCapital>20000.0</TrustCapital>"
                     "<ContributeIncome>0.0</ContributeIncome><Version>5.3.31.3070515</Version>";
  if (!password.empty()) user += "<Password>" + password + "</Password>";
  if (!isMd5.empty()) user += "<IsMD5>" + isMd5 + "</IsMD5>";
  return user + "<HasUserDoc>Fa</HasUserDoc><Group><GroupID>001001G00003</GroupID></Group></User>";
}

TEST_F(WorkroomServerTest, UsersAreAddedEditedAndRemovedWithTheirPasswordsAsMd5Text) {
  const char* md5 = "E10ADC3949BA59ABBE56E057F20F883E";
  const auto plain = Ask("AddUser", UserBody("待添加成功后返回", "123456", ""));
  EXPECT_EQ(Text(*plain, "Head/Code"), "-1") << "a password that is not MD5 text";
  // The id sent is only a placeholder text; the server makes the real one and returns it.
  const auto added = Ask("AddUser", UserBody("待添加成功后返回", md5, "Tr"));
  ASSERT_EQ(Text(*added, "Head/Code"), "1") << Text(*added, "Head/Msg");
  const std::string id = Text(*added, "Business/User/UserID");
  EXPECT_EQ(id.substr(0, 6), "001001");
  // Sent in capitals but stored in lower case, the form in which the users table keeps the digest.
  EXPECT_EQ(s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + id + "'"),
            "e10adc3949ba59abbe56e057f20f883e");

  // Asks again at each call, so every check sees the user as stored at that moment.
  const auto user = [&] { return Ask("QryUser", "<User><UserID>" + id + "</UserID><AllInfo>Tr</AllInfo></User>"); };
  EXPECT_EQ(Text(*user(), "Business/User/Birthday"), "1990-02-28");
  // Sent as "20000.0": the value is stored as a number and comes back without the empty decimals.
  EXPECT_EQ(Text(*user(), "Business/User/TrustCapital"), "20000");
  ASSERT_EQ(Text(*Ask("ModUser", UserBody(id, "", "")), "Head/Code"), "0");
  EXPECT_EQ(s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + id + "'"),
            "e10adc3949ba59abbe56e057f20f883e")
      << "no password element keeps the password";

  // Left without its closing tag so that each request can add its own fields before closing it.
  const std::string membership = "<GroupUser><GroupID>001001G00003</GroupID><UserID>" + id + "</UserID>";
  ASSERT_EQ(Text(*Ask("ModGroupUser", membership + "<Job>顾问</Job><Level>3</Level><Remark>新</Remark></GroupUser>"),
                 "Head/Code"),
            "0");
  // Job, level and remark belong to the membership, so they are read through the group's users and
  // not through "QryUser".
  const auto row = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID><Condition>U.UserID = '" + id +
                                           "'</Condition></Group>");
  EXPECT_EQ(Text(*row, "Business/Users/User/Job") + Text(*row, "Business/Users/User/Level") +
                Text(*row, "Business/Users/User/Remark"),
            "顾问3新");
  // The membership goes first and the user after it; the repeated request fails because there is
  // nothing left to remove.
  EXPECT_EQ(Text(*Ask("DelGroupUser", membership + "</GroupUser>"), "Head/Code"), "0");
  EXPECT_EQ(Text(*Ask("DelGroupUser", membership + "</GroupUser>"), "Head/Code"), "-1") << "no longer a member";
  EXPECT_EQ(Text(*Ask("DelUser", "<User><UserID>" + id + "</UserID></User>"), "Head/Code"), "0");
  EXPECT_EQ(Text(*user(), "Head/Msg"), "用户不存在");
}

TEST_F(WorkroomServerTest, TheSocketPutsTheUserOnlineAndAnswersInOrder) {
  CQorSocketServer front(m_server);
  const std::string path = (Folder() / "qorserver.sock").string();
  std::string whyNot;
  ASSERT_TRUE(front.Listen(path, whyNot)) << whyNot;
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; as the address starts out zeroed, the path
  // always ends in a NUL.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(WriteFrame(client, "001001000002"));
  // Both requests are sent before any answer is read, so the answers have to come back in the
  // order of the requests.
  ASSERT_TRUE(WriteFrame(client, EncodeRequest({41, "QryUser", Body("<User><UserID>001001000002</UserID></User>")})));
  ASSERT_TRUE(WriteFrame(client, EncodeRequest({42, "QryChildGroup", Body("<Group><GroupID>001001G00004</GroupID></Group>")})));
  const std::optional<std::string> user = ReadFrame(client);
  const std::optional<std::string> groups = ReadFrame(client);
  ASSERT_TRUE(user && groups);
  EXPECT_EQ(LoadAnswer(*user)->SelectSingleNode("Response/Business/User/UserAccount").GetText(), "user002");
  // The request's id comes back as an attribute of its answer, which lets a client match the two.
  EXPECT_EQ(LoadAnswer(*user)->SelectSingleNode("Response").GetAttribute("id"), "41");
  EXPECT_EQ(LoadAnswer(*groups)->SelectSingleNode("Response/Business/Groups/Group/GroupID").GetText(), kVip);
  ::close(client);
  // Stopping comes before the check, which would otherwise race with the server noticing the
  // closed socket.
  front.Stop();
  // The user's record stays and only its flag is cleared, unlike after RemoveOnlineUser.
  EXPECT_FALSE(m_server.OnlineUsers().FindOnlineUser("001001000002")->bOnline) << "offline when the connection ends";
}

}  // namespace
}  // namespace qorserver
