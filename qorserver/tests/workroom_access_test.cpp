// Who may ask the workroom's server what: a connection proves its user before any request, and every request
// is answered as that user may have it, over the server's own socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "WorkroomDeals.h"
#include "WorkroomServerTest.h"
#include "qorframes/QorFrames.h"
#include "qorserver/QorSocketServer.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace qorserver {
namespace {

using namespace qorserver::testing;
using keelbrin::testing::Utf8;

// The one verdict expected for a wrong password, an unknown user, a user without a password and a
// request sent before the login, so a client cannot tell from the text which of them failed.
constexpr char kRefusal[] = "用户或密码错误";

// A connection to the server's socket as the host's server connection makes it.
class SocketClient {
 public:
  explicit SocketClient(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed above and at most one byte less than the field is copied, so the path
    // always ends in a null. A path longer than that is cut and names another file.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor. The object therefore exists even when the connection failed.
    EXPECT_EQ(connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  // The destructor closes the descriptor, so a copy would close the same number twice, and the
  // second time it might already belong to another connection.
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;
  ~SocketClient() { ::close(m_socket); }

  // The challenge answered with the password's proof; the server's verdict, nullopt when it ended the connection.
  std::optional<std::string> LogIn(const std::string& userID, const std::string& password) {
    // The server speaks first. Its nonce has to be taken off the stream before anything else is
    // read, or the verdict read below would be the nonce.
    const std::optional<std::string> nonce = qorframes::ReadFrame(m_socket);
    EXPECT_TRUE(nonce && nonce->size() == qorframes::kNonceBytes);
    if (!nonce) return std::nullopt;
    // The digest is the client's side of what the database stores, md5 of the password. The proof
    // is made from it with the nonce and the user id, and only the proof and the user id are sent.
    const std::string digest = CZylDataChannelCtrl::GetMD5(password.c_str()).GetString();
    const std::string proof = qorframes::LoginProof(*nonce, userID, digest);
    // A failed write counts as an ended connection and gives the same nullopt as a missing
    // verdict.
    if (!qorframes::WriteFrame(m_socket, qorframes::EncodeLogin({userID, proof}))) return std::nullopt;
    return qorframes::ReadFrame(m_socket);
  }
  bool Send(const std::string& frame) { return qorframes::WriteFrame(m_socket, frame); }
  std::optional<std::string> Receive() { return qorframes::ReadFrame(m_socket); }
  // A request's answer, loaded; null when the connection ended.
  std::unique_ptr<CXmlDocument> Ask(const char* operation, const std::string& business, std::uint32_t id = 1) {
    // One request is written and one frame read, with no look at the id that comes back. A request
    // sent earlier with Send and not yet received would have its answer taken for this one's.
    if (!Send(qorframes::EncodeRequest({id, operation, Body(business)}))) return nullptr;
    const std::optional<std::string> answer = Receive();
    return answer ? LoadAnswer(*answer) : nullptr;
  }

 private:
  int m_socket = -1;
};

// Every user's password is his account: "user" and the last three digits of his id.
std::string PasswordOf(const std::string& userID) { return "user" + userID.substr(9); }

// Puts a socket server in front of the base fixture's m_server, so that a test can make requests
// over the socket and still look into m_server or the database directly to see what they did.
class WorkroomAccessTest : public WorkroomServerTest {
 protected:
  void SetUp() override {
    WorkroomServerTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here. Otherwise the socket would be opened on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    std::string whyNot;
    ASSERT_TRUE(m_front.Listen(SocketPath(), whyNot)) << whyNot;
  }
  void TearDown() override {
    // The socket server works on m_server, so it stops before the base fixture is taken down.
    // TearDown also runs after a skipped or failed SetUp, so Stop is reached even when Listen was
    // not.
    m_front.Stop();
    WorkroomServerTest::TearDown();
  }
  // The socket lies in the test's own folder. The whole path has to fit into sun_path, which
  // SocketClient cuts it to.
  std::string SocketPath() const { return (Folder() / "qorserver.sock").string(); }
  // A client logged in as the user with his password.
  std::unique_ptr<SocketClient> LoggedIn(const std::string& userID) {
    // A refused login is recorded as a failure with the user's id, but the client is returned all
    // the same, so the pointer itself is never null.
    auto client = std::make_unique<SocketClient>(SocketPath());
    EXPECT_EQ(client->LogIn(userID, PasswordOf(userID)), std::string(qorframes::kLoginAccepted)) << userID;
    return client;
  }

  // As a member of the derived class it is built after the base's m_server, which it is given, and
  // destroyed before it.
  CQorSocketServer m_front{m_server};
};

// Goes from the failed logins to a request sent in place of a login, and then to one good
// connection with two requests under way. Stopping the server at the end shows that the user's
// online mark goes with his connection.
TEST_F(WorkroomAccessTest, AConnectionServesOnlyTheUserItProvesAndAnswersInOrder) {
  // Each row is a login to be refused with the same text. The second gives a password that is
  // right for another user, so a check that only looked for some matching user would let it pass.
  const struct {
    const char* name;
    const char* user;
    const char* password;
  } refused[] = {
      {"a wrong password", kCustomer, "wrong"},
      {"another user's password", kCustomer, "user003"},
      {"a user without a password", "001001000006", ""},
      {"no such user", "001001999999", "user999"},
  };
  // Takes away the stored password of the third row's user, who must then be refused. After the
  // loop it is put back as md5 of his account, which is what PasswordOf and LogIn count on.
  s_server->Execute("UPDATE dbo.Users SET password = '' WHERE user_id = '001001000006'");
  for (const auto& c : refused) {
    SocketClient client(SocketPath());
    EXPECT_EQ(client.LogIn(c.user, c.password), std::string(kRefusal)) << c.name;
    // A refused connection gets no second try: the read after the verdict finds the stream ended
    // instead of a new nonce.
    EXPECT_EQ(client.Receive(), std::nullopt) << c.name << ": the connection ends";
  }
  s_server->Execute("UPDATE dbo.Users SET password = md5(account) WHERE user_id = '001001000006'");
  const std::string log = ReadLog();
  EXPECT_NE(log.find(Utf8("用户001001000002的连接未通过身份验证")), std::string::npos) << log;
  // No login above names user003 as its user; the text was only tried as a password. Finding it in
  // the log would therefore mean that the password had been written there.
  EXPECT_EQ(log.find("user003"), std::string::npos) << "no password in the log";

  {
    SocketClient client(SocketPath());
    // Takes the nonce off the stream, so that the next frame read is the server's reply to the
    // request, which stands where the login should be.
    ASSERT_TRUE(client.Receive());
    EXPECT_TRUE(client.Send(qorframes::EncodeRequest({1, "QryChildGroup", Body("")})));
    EXPECT_EQ(client.Receive(), std::string(kRefusal)) << "a request before the login is no login";
    EXPECT_EQ(client.Receive(), std::nullopt);
  }

  const std::unique_ptr<SocketClient> client = LoggedIn(kCustomer);
  // Both requests are written before either answer is read. The first answer must be the one to 41
  // and carry that id, and the second the group list asked for by 42.
  ASSERT_TRUE(client->Send(qorframes::EncodeRequest({41, "QryUser", Body("<User><UserID>001001000002</UserID></User>")})));
  ASSERT_TRUE(client->Send(qorframes::EncodeRequest({42, "QryChildGroup", Body("<Group><GroupID>001001G00004</GroupID></Group>")})));
  const std::optional<std::string> user = client->Receive();
  const std::optional<std::string> groups = client->Receive();
  ASSERT_TRUE(user && groups);
  EXPECT_EQ(LoadAnswer(*user)->SelectSingleNode("Response/Business/User/UserAccount").GetText(), "user002");
  EXPECT_EQ(LoadAnswer(*user)->SelectSingleNode("Response").GetAttribute("id"), "41");
  EXPECT_EQ(LoadAnswer(*groups)->SelectSingleNode("Response/Business/Groups/Group/GroupID").GetText(), kVip);
  // The client is still open here, so it is the server's Stop that ends the connection, and the
  // record can be read right after it. TearDown calls Stop a second time.
  m_front.Stop();
  EXPECT_FALSE(m_server.OnlineUsers().FindOnlineUser(kCustomer)->bOnline) << "offline when the connection ends";
}

// Uses m_server's own connections, without the socket. The later of two connections of one user is
// closed first, so the online record must not stay with a connection that is gone.
TEST_F(WorkroomAccessTest, AUserStaysOnlineWhileAnyOfHisConnectionsIsOpen) {
  std::unique_ptr<QorConnection> first = m_server.Connect(kCustomer);
  std::unique_ptr<QorConnection> second = m_server.Connect(kCustomer);
  ASSERT_TRUE(first && second);
  m_server.Disconnect(std::move(second));
  const std::string groups = "<Group><GroupID>001001G00004</GroupID></Group>";
  // The request is made after the second connection has closed, to show that the first is still
  // served.
  EXPECT_EQ(Text(*AskAs(*first, "QryChildGroup", groups), "Head/Code"), "1");
  const tagOnlineUser* record = m_server.OnlineUsers().FindOnlineUser(kCustomer);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->bOnline);
  // Compared while first still owns its connection; the next statement moves it into Disconnect.
  EXPECT_EQ(record->pProcessor, first->processor) << "the record moves to the connection left open";
  m_server.Disconnect(std::move(first));
  // The record is still found after the last connection closes; only its online mark is cleared.
  EXPECT_FALSE(m_server.OnlineUsers().FindOnlineUser(kCustomer)->bOnline);
}

// Who a request is allowed to: the workroom's administrator, a member holding the operation right over the
// group concerned, a member without it, and the user the request is about.
enum Role { kAdministrator, kWithTheRight, kWithoutIt, kHimself };
// Indexed by Role, as is the users array in the test below, so the enum and both arrays have to
// keep the same order.
constexpr const char* kRoleNames[] = {"the administrator", "a member with the right", "a member without it",
                                      "the user himself"};

// A user who administers a workroom of his own (over the service group), and a pending application of user
// 001001000100: what the requests below would take away, put back.
constexpr char kOtherAdministrator[] = "001001000901";
// Each insert does nothing when its row is there, so the text can run before and after a request
// whether or not the request removed anything. The user's password is md5 of his account, as
// LoggedIn needs.
constexpr char kRestoreOtherAdministrator[] =
    "INSERT INTO dbo.Users (user_id, account, name, belong_group_id, password) SELECT '001001000901', 'user901', "
    "'管理员', '001001G00003', md5('user901') WHERE NOT EXISTS (SELECT 1 FROM dbo.Users WHERE user_id = '001001000901');"
    "INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, serv_group_id, admin_user_id, "
    "info_sort_id, table_name, allow_join, allow_apply, has_info_sort) VALUES ('009001W00001', '服务工作室', "
    "'001001G00006', '001001G00006', '001001G00006', '001001G00006', '001001000901', '001001C00001', 'WR_009001', "
    "0, 0, 0) ON CONFLICT DO NOTHING";
// Leaves accept unset, which is how a pending application is told below. It asks only whether a
// row with id 1 exists, so it brings back a deleted application but does not reopen an answered
// one. The time is yesterday at 09:30:15.123, whatever the hour of the run.
constexpr char kRestorePendingApplication[] =
    "INSERT INTO dbo.JoinRequest (id, workroom_id, user_id, op, remark, answer, request_time) SELECT 1, "
    "'001001W00001', '001001000100', '申请加入', '希望加入工作室', '', date_trunc('day', localtimestamp) - interval "
    "'1 day' + interval '09:30:15.123' WHERE NOT EXISTS (SELECT 1 FROM dbo.JoinRequest WHERE id = 1)";

// Makes each request once in each role and expects the code -100 exactly where the row does not
// allow it. The member is given the row's right before each row, and the outsider none.
TEST_F(WorkroomAccessTest, EachRequestIsAnsweredOnlyToThoseWhoMayMakeIt) {
  // The bodies are chosen so that a request let through changes nothing: it fails on its data, or stores
  // what is stored.  restore puts back what one that succeeds takes away.
  const std::string target = kTarget;
  const std::string administrator = kAdmin;
  const std::string taken = "<UserAccount>user006</UserAccount><Name>用户</Name>";  // another user's account
  const struct {
    const char* operation;
    std::string body;
    unsigned right;         // the operation right over the group concerned that allows it; 0: none does
    const char* himself;    // the user the request is about; null when it is about none
    bool himselfMay;        // whether he may make it
    std::string restore;
    // False only for the withdrawal by the id "01", which nobody may make, not even the
    // administrator.
    bool administratorMay = true;
  } cases[] = {
      {"AddGroup", "<Group><Name>" + std::string(40, 'x') + "</Name><Desc/><SupGroupID>001001G00005</SupGroupID>"
                   "<Alias/><IsSortGroup>Fa</IsSortGroup><IsWorkroom>Fa</IsWorkroom></Group>", kCanCommit, nullptr, false, ""},
      {"ModGroup", "<Group><Name>VIP组</Name><Desc/><GroupID>001001G00005</GroupID><Alias/><IsSortGroup>Fa</IsSortGroup>"
                   "<IsWorkroom>Fa</IsWorkroom></Group>", kCanModify, nullptr, false, ""},
      {"DelGroup", "<Group><GroupID>001001G00004</GroupID></Group>", kCanDelete, nullptr, false, ""},
      {"MoveGroup", "<Group><GroupID>001001G00005</GroupID></Group><SupGroup><GroupID>001001G00004</GroupID></SupGroup>",
       kCanManage, nullptr, false, ""},
      {"QryGroupUser", "<Group><GroupID>001001G00004</GroupID></Group>", kCanBrowse, nullptr, false, ""},
      {"QryUser!ByCondition", "<User><Condition>UserAccount = 'user005' AND U.BelongGroupID = '001001G00003'</Condition></User>",
       kCanBrowse, nullptr, false, ""},
      {"StatUser!ByBelongGroup", "<StatUser><GroupID>001001G00003</GroupID></StatUser>", kCanStat, nullptr, false, ""},
      {"QryUser", "<User><UserID>" + target + "</UserID></User>", kCanRead, kTarget, true, ""},
      {"AddUser", "<User><UserAccount>user006</UserAccount><Name>重名</Name><Group><GroupID>001001G00005</GroupID></Group></User>",
       kCanCommit, nullptr, false, ""},
      {"ModUser", "<User><UserAccount>user006</UserAccount><UserID>" + target + "</UserID><Name>用户5</Name></User>",
       kCanModify, kTarget, true, ""},
      {"DelUser", "<User><UserID>001001000900</UserID></User>", kCanDelete, "001001000900", false,
       "INSERT INTO dbo.Users (user_id, account, name, belong_group_id, password) SELECT '001001000900', 'user900', "
       "'临时', '001001G00003', md5('user900') WHERE NOT EXISTS (SELECT 1 FROM dbo.Users WHERE user_id = '001001000900')"},
      {"DelGroupUser", "<GroupUser><GroupID>001001G00004</GroupID><UserID>" + target + "</UserID></GroupUser>",
       kCanManage, nullptr, false, ""},
      {"ModGroupUser", "<GroupUser><GroupID>001001G00004</GroupID><UserID>" + target + "</UserID><Job/><Level>1</Level>"
                       "<Remark/></GroupUser>", kCanModify, nullptr, false, ""},
      {"MoveGroupUser", "<GroupUser><GroupID>001001G00004</GroupID><UserID>" + target + "</UserID></GroupUser>"
                        "<Group><GroupID>001001G00005</GroupID></Group><RemoveFromOld>Tr</RemoveFromOld>",
       kCanManage, nullptr, false, ""},
      {"JoinWorkroom", "<JoinWorkroom><WorkroomID>003001W00001</WorkroomID><UserID>" + target + "</UserID>"
                       "<Op>退出</Op><Remark/></JoinWorkroom>", 0, kTarget, true, ""},
      {"JoinWorkroom!Deal", "<JoinWorkroom><ID>2</ID><Accept>Tr</Accept><Answer/></JoinWorkroom>", 0, nullptr, false, ""},
      {"JoinWorkroom!Cancel", "<JoinWorkroom><ID>2</ID></JoinWorkroom>", 0, "001001000101", true, ""},
      {"Workroom!ModSettings", "<Workroom><WorkroomID>001001W00001</WorkroomID><Name/></Workroom>", 0, nullptr, false, ""},
      {"Service!Insert", "<Service><ServiceID/><WorkroomID>001001W00001</WorkroomID></Service>", 0, nullptr, false, ""},
      {"Service!Modify", "<Service><ServiceID>WT002</ServiceID><Name/><WorkroomID>001001W00001</WorkroomID></Service>",
       0, nullptr, false, ""},
      {"Service!Delete", "<Service><ServiceID>WT002</ServiceID></Service>", 0, nullptr, false,
       "INSERT INTO dbo.Service (id, workroom_id, name, type, ip, port, set_info_sort_id, limit_group_id, password, level) "
       "VALUES ('WT002', '001001W00001', '委托处理二', '委托处理', '', 0, '001001C00002', '', '', 2) ON CONFLICT DO NOTHING"},
      // A right over a user's group reaches neither a workroom administrator's record nor anyone's password.
      {"ModUser", "<User><UserID>" + administrator + "</UserID>" + taken + "</User>", 0, kAdmin, true, ""},
      {"DelUser", "<User><UserID>" + std::string(kOtherAdministrator) + "</UserID></User>", 0, kOtherAdministrator,
       false, kRestoreOtherAdministrator},
      {"ModUser", "<User><UserID>" + target + "</UserID>" + taken + "<Password>" + std::string(32, 'a') +
                  "</Password><IsMD5>Tr</IsMD5></User>", 0, kTarget, true, ""},
      // A join request's id spelled otherwise than the lists write it names none: nobody may withdraw by it.
      {"JoinWorkroom!Cancel", "<JoinWorkroom><ID>01</ID></JoinWorkroom>", 0, "001001000100", false,
       kRestorePendingApplication, false},
      // "CanBrowse" lets one list a group's users, not search them by what he may not read.
      {"QryUser!ByCondition", "<User><Condition>CardID LIKE '4403001980010100%' AND U.BelongGroupID = '001001G00003'"
                              "</Condition></User>", 0, nullptr, false, ""},
      {"QryGroupUser", "<Group><GroupID>001001G00003</GroupID><Condition>U.MobileTel LIKE '138%'</Condition></Group>",
       0, nullptr, false, ""},
      {"QryGroupUser", "<Group><GroupID>001001G00003</GroupID><Condition>u.tel = ''</Condition></Group>", 0, nullptr,
       false, ""},
  };
  // Given to the member for rows whose right is 0. They then show that no set of operation rights
  // opens the request, where a member without rights would prove nothing.
  constexpr unsigned kEveryRight = 0x2FFFF;
  // Searched for within the message, which may say more around it. Answers are compared with
  // literals as they stand, and Utf8 converts them only for printing.
  const std::string refusalOf = "操作:\n您没有权限！！";
  // The users taken out of a group keep the member group's rights on the announcements: the member may give them.
  ASSERT_NO_FATAL_FAILURE(SetInfoRight(kMember, kAnnouncements, kCanAssignRight));
  for (const auto& c : cases) {
    // Has to come before the logins, because some rows log in as the very user the statement
    // creates, such as 001001000900 for DelUser.
    if (!c.restore.empty()) s_server->Execute(c.restore);
    // The member holds just the row's right, over the root group, so a request that gets through
    // shows that this one right is enough there.
    ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, c.right != 0 ? c.right : kEveryRight));
    // In the order of Role. The last entry is null when the request is about no particular user,
    // and the loop then skips that role.
    const char* users[] = {kAdmin, kMember, kOutsider, c.himself};
    for (int role = kAdministrator; role <= kHimself; ++role) {
      if (users[role] == nullptr) continue;
      // QryUser has the right kCanRead and its user may make it, so the administrator, the member
      // and the user are allowed and the outsider is refused. JoinWorkroom!Cancel of "2" has the
      // right 0, so the member is refused even with every right, while the administrator and the
      // applicant are allowed.
      const bool allowed = (role == kAdministrator && c.administratorMay) || (role == kWithTheRight && c.right != 0) ||
                           (role == kHimself && c.himselfMay);
      const std::unique_ptr<SocketClient> client = LoggedIn(users[role]);
      const std::unique_ptr<CXmlDocument> answer = client->Ask(c.operation, c.body);
      ASSERT_NE(answer, nullptr) << c.operation << " as " << kRoleNames[role];
      const std::string code = Text(*answer, "Head/Code");
      if (allowed) {
        // An allowed request need not succeed. AddUser with the taken account user006 is let
        // through and then fails on its data, so the test asks only that the code is not the
        // refusal's.
        EXPECT_NE(code, "-100") << c.operation << " as " << kRoleNames[role] << ": " << Utf8(Text(*answer, "Head/Msg"));
      } else {
        EXPECT_EQ(code, "-100") << c.operation << " as " << kRoleNames[role];
        EXPECT_NE(Text(*answer, "Head/Msg").find(refusalOf), std::string::npos) << c.operation;
      }
      // Repeated after each role, because an allowed request may have taken the row away. Once the
      // administrator has deleted 001001000900, the member needs him there to delete, and the last
      // role logs in as him.
      if (!c.restore.empty()) s_server->Execute(c.restore);
    }
  }
  // The database outlives the test, so the rights go back to none, and the users and the workroom
  // that the last restore left in place are removed.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, 0));
  ASSERT_NO_FATAL_FAILURE(SetInfoRight(kMember, kAnnouncements, 0));
  s_server->Execute("DELETE FROM dbo.UserBelong WHERE user_id IN ('001001000900', '001001000901')");
  s_server->Execute("DELETE FROM dbo.Users WHERE user_id IN ('001001000900', '001001000901')");
  s_server->Execute("DELETE FROM dbo.Workroom WHERE id = '009001W00001'");
  // The rows that name the administrator must leave his stored password as it was, since other
  // tests log in with it.
  EXPECT_EQ(s_server->Execute("SELECT password = md5('user001') FROM dbo.Users WHERE user_id = '001001000001'"), "t");
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.JoinRequest WHERE id = 1 AND accept IS NULL"), "1");
}

// Who administers a user follows the group tree: a move that changes it is for the administrators of the trees
// concerned, and none gives a workroom administrator's record an administrator it did not have.
TEST_F(WorkroomAccessTest, AMoveHandsNoUserToAnotherWorkroomsAdministrator) {
  s_server->Execute(kRestoreOtherAdministrator);  // he administers the service group's workroom
  // Both users hold kCanManage, the right that allowed MoveGroup in the test above. A refusal
  // below therefore comes from where the group would go and not from a missing right.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kOtherAdministrator, kMembers, kCanManage));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, kCanManage));
  // Each row starts from the same tree, because an allowed move is undone before the next row. The
  // last row is refused even to kAdmin, who may make the one with kVip into the same parent.
  const struct {
    const char* name;
    const char* user;
    const char* group;
    const char* parent;
    bool allowed;
  } moves[] = {
      {"the member group into his own workroom, by its administrator with the right over it", kOtherAdministrator,
       kMembers, kService, false},
      {"the member group into the nested workroom, by a member with the right", kMember, kMembers, kService, false},
      {"a group into the nested workroom, by a member with the right", kMember, kVip, kService, false},
      {"the workroom administrators' sort group within the workroom, by a member with the right", kMember, kMembers,
       kUsers, false},
      {"a group within the workroom, by a member with the right", kMember, kVip, kUsers, true},
      {"a group into the nested workroom, by the administrator of both", kAdmin, kVip, kService, true},
      {"the workroom administrators' sort group within the workroom, by its administrator", kAdmin, kMembers, kUsers,
       true},
      {"the workroom administrators' sort group into the nested workroom, by anyone", kAdmin, kMembers, kService, false},
  };
  // Reads the parent from the table itself, so a row checks what the move did as well as what the
  // answer said.
  const auto parentOf = [](const char* group) {
    return s_server->Execute("SELECT parent_id FROM dbo.UserGroup WHERE id = '" + std::string(group) + "'");
  };
  for (const auto& c : moves) {
    const std::string before = parentOf(c.group);
    const auto answer = LoggedIn(c.user)->Ask("MoveGroup", "<Group><GroupID>" + std::string(c.group) +
                                                               "</GroupID></Group><SupGroup><GroupID>" + c.parent +
                                                               "</GroupID></SupGroup>");
    ASSERT_NE(answer, nullptr) << c.name;
    EXPECT_EQ(Text(*answer, "Head/Code"), c.allowed ? "0" : "-100") << c.name << ": " << Utf8(Text(*answer, "Head/Msg"));
    // After a refusal the parent must be the one read before the request, so a move that was made
    // and then answered with -100 would fail here.
    EXPECT_EQ(parentOf(c.group), c.allowed ? c.parent : before) << c.name;
    if (c.allowed) {
      // Puts the group back under its former parent. The rows after it name the same groups and
      // would otherwise start from a changed tree.
      EXPECT_EQ(MoveGroup(c.group, before.c_str()), "0") << c.name;
    }
  }
  // Goes to the database directly, past the server's check. The refusal then has to come from the
  // procedure, and Execute passes it on as an exception.
  EXPECT_THROW(s_server->Execute("SELECT * FROM dbo.spMoveGroup('001001000901', '001001G00003', '001001G00006')"),
               std::runtime_error)
      << "the procedure checks the requesting user itself";
  EXPECT_EQ(parentOf(kMembers), kRoot);

  // The rights are cleared while the user still exists; his group entries, his record and his
  // workroom follow.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kOtherAdministrator, kMembers, 0));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, 0));
  s_server->Execute("DELETE FROM dbo.UserBelong WHERE user_id = '001001000901'");
  s_server->Execute("DELETE FROM dbo.Users WHERE user_id = '001001000901'");
  s_server->Execute("DELETE FROM dbo.Workroom WHERE id = '009001W00001'");
}

// Tries other spellings of the id 1, each with withdrawal and with an answer, and then the plain
// "1" to show that the request itself was there to be withdrawn.
TEST_F(WorkroomAccessTest, AJoinRequestIsNamedOnlyByItsIdAsTheListsWriteIt) {
  // Several of these equal 1 once read as a number: "1.0" and "1e0" as decimals, "0x1" as
  // hexadecimal, "00000001" without its zeros. A check that converted the id before comparing it
  // would let them through.
  const char* spellings[] = {"01", " 1", "1 ", "1.0", "+1", "1e0", "0x1", "00000001", "１", "-1", "", "1;2"};
  // The administrator, the applicant himself and a stranger. The applicant may withdraw the
  // request under its proper id, so his refusals can only come from the spelling.
  const char* users[] = {kAdmin, "001001000100", kOutsider};
  for (const char* user : users) {
    const std::unique_ptr<SocketClient> client = LoggedIn(user);
    for (const char* id : spellings) {
      const std::string request = "<JoinWorkroom><ID>" + std::string(id) + "</ID>";
      const std::string cancel = request + "</JoinWorkroom>";
      const std::string deal = request + "<Accept>Fa</Accept><Answer/></JoinWorkroom>";
      // Twelve spellings, three users and two operations make 72 requests, each to be refused.
      for (const auto& [operation, body] : {std::pair{"JoinWorkroom!Cancel", cancel}, std::pair{"JoinWorkroom!Deal", deal}})
        EXPECT_EQ(Text(*client->Ask(operation, body), "Head/Code"), "-100") << operation << " '" << id << "' as " << user;
    }
  }
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.JoinRequest WHERE id = 1 AND accept IS NULL"), "1");
  // The check above does not stop the test when it fails, so the application is put right for what
  // follows. The update reopens it if it was answered, which the insert after it cannot do, and
  // the insert brings it back if it was deleted.
  s_server->Execute("UPDATE dbo.JoinRequest SET accept = NULL, answer = '', reply_time = NULL WHERE id = 1");
  s_server->Execute(kRestorePendingApplication);

  // Written as the lists write it, the request is its user's to withdraw, and not another member's.
  const std::string request = "<JoinWorkroom><ID>1</ID></JoinWorkroom>";
  // The stranger tries first, while the request is still there, so his refusal is not just a
  // missing row. The applicant then withdraws it, and it is put back for the other tests.
  EXPECT_EQ(Text(*LoggedIn(kOutsider)->Ask("JoinWorkroom!Cancel", request), "Head/Code"), "-100");
  EXPECT_EQ(Text(*LoggedIn("001001000100")->Ask("JoinWorkroom!Cancel", request), "Head/Code"), "0");
  s_server->Execute(kRestorePendingApplication);
}

// The procedures take the requesting user and check him themselves, whatever let the request through.
TEST_F(WorkroomAccessTest, TheProceduresCheckTheRequestingUserThemselves) {
  // Calls a procedure as a table and gives the number of its rows as text. A refusal arrives as
  // the exception that Execute throws.
  const auto call = [](const std::string& call) { return s_server->Execute("SELECT count(*) FROM dbo." + call); };
  EXPECT_THROW(call("spCancelJoinRequest('001001000004', '1')"), std::runtime_error) << "another member's request";
  EXPECT_EQ(call("spCancelJoinRequest('001001000100', '1')"), "1") << "his own";
  s_server->Execute(kRestorePendingApplication);

  // The requesting user is fixed as 001001000003. The three places marked %s take the account, the
  // user's id and the password, in that order.
  const std::string modify = "spModUser('001001000003', '%s', '%s', '用户', '', '', '', '', '', '', '', '', '', '', '', "
                             "'', '', '', '', '', '', '%s', 'Tr', 'Fa')";
  const auto modUser = [&](const char* account, const char* user, const char* password) {
    std::string text = modify;
    // Each pass fills the first %s still left, so the order of the values decides where they go:
    // the account first, then the user, then the password.
    for (const char* value : {account, user, password}) text.replace(text.find("%s"), 2, value);
    return call(text);
  };
  const std::string digest(32, 'a');
  // Each of the three calls breaks one rule only. The first keeps the account and sets a password,
  // the second changes the account and sets none, and the third keeps both but names the
  // administrator's record.
  EXPECT_THROW(modUser("user005", kTarget, digest.c_str()), std::runtime_error) << "a password set by a right";
  EXPECT_THROW(modUser("renamed", kTarget, ""), std::runtime_error) << "an account changed by a right";
  EXPECT_THROW(modUser("user001", kAdmin, ""), std::runtime_error) << "a workroom administrator's record";
  EXPECT_THROW(call("spDelUser('001001000003', '001001000001')"), std::runtime_error) << "a workroom administrator";
  // Joins the account and the password into one value, so a single comparison shows that the
  // refused calls changed neither.
  EXPECT_EQ(s_server->Execute("SELECT account || password FROM dbo.Users WHERE user_id = '001001000005'"),
            "user005" + s_server->Execute("SELECT md5('user005')"));

  // Gives the number of users found by a search on the field. By account the outsider finds the
  // same 250 as the administrator, but by card or mobile number only one, so the procedure narrows
  // its rows to the asker and the field.
  const auto found = [&](const char* requester, const char* field) {
    return call("spSearchGroupUser('" + std::string(requester) + "', '001001G00003', '" + field + "', '', 'Tr', 'Fa')");
  };
  EXPECT_EQ(found(kAdmin, "CardID"), "250");
  EXPECT_EQ(found(kOutsider, "CardID"), "1") << "only his own card number";
  EXPECT_EQ(found(kOutsider, "MobileTel"), "1");
  EXPECT_EQ(found(kOutsider, "UserAccount"), "250");
}

TEST_F(WorkroomAccessTest, CardNumbersPhonesAndServicePasswordsGoOnlyToThoseWhoMaySeeThem) {
  // Reading and modifying are both granted over the root, to show that even together they do not
  // uncover the private fields.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, kCanRead | kCanModify));
  const std::string query = "<User><UserID>" + std::string(kTarget) + "</UserID></User>";
  // Joins the three fields with bars, so a blank one still shows its place. The stored value has
  // nothing between its two bars because the user has no Tel, and "||" alone means that all three
  // came back blank.
  const auto privateFields = [](const CXmlDocument& answer) {
    return Text(answer, "Business/User/CardID") + "|" + Text(answer, "Business/User/Tel") + "|" +
           Text(answer, "Business/User/MobileTel");
  };
  const std::string stored = "440300198001010005||13800000005";
  EXPECT_EQ(privateFields(*LoggedIn(kAdmin)->Ask("QryUser", query)), stored);
  EXPECT_EQ(privateFields(*LoggedIn(kTarget)->Ask("QryUser", query)), stored);
  const std::unique_ptr<SocketClient> member = LoggedIn(kMember);
  const auto read = member->Ask("QryUser", query);
  EXPECT_EQ(Text(*read, "Business/User/UserAccount"), "user005");
  EXPECT_EQ(privateFields(*read), "||");

  // What the member saves back of the record he was given keeps what he was not.
  const std::string saved = "<User><UserAccount>user005</UserAccount><UserID>" + std::string(kTarget) +
                            "</UserID><Name>用户5</Name><Sex>男</Sex><CardID/><Tel/><MobileTel/><State>北京</State>"
                            "<City>北京</City><Email>user5@example.com</Email><Birthday>1980-01-06</Birthday>"
                            "<CardType>身份证</CardType></User>";
  EXPECT_EQ(Text(*member->Ask("ModUser", saved), "Head/Code"), "0");
  // Read as the administrator, because the member's own view is blank whether or not the fields
  // were kept.
  EXPECT_EQ(privateFields(*LoggedIn(kAdmin)->Ask("QryUser", query)), stored);
  // Only the first match is replaced, which is the one in UserAccount, and the e-mail address is
  // spelled user5 and stays. Both names are seven characters long.
  std::string renamed = saved;
  renamed.replace(renamed.find("user005"), 7, "renamed");
  const auto refused = member->Ask("ModUser", renamed);
  EXPECT_NE(Text(*refused, "Head/Msg").find("只有管理员或用户本人可以修改用户帐号和密码"), std::string::npos)
      << "the account is the user's and his administrator's: " << Utf8(Text(*refused, "Head/Msg"));
  EXPECT_EQ(Text(*LoggedIn(kAdmin)->Ask("QryUser", query), "Business/User/UserAccount"), "user005");
  // The member's connection stays open and asks for the service below without any of these rights.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kRoot, 0));

  const std::string service = "<Service><ServiceID>WT001</ServiceID></Service>";
  EXPECT_EQ(Text(*LoggedIn(kAdmin)->Ask("Service!Query", service), "Business/Service/Password").size(), 32u);
  // The request is answered and not refused: the port is there and only the password is blank.
  const auto asMember = member->Ask("Service!Query", service);
  EXPECT_EQ(Text(*asMember, "Business/Service/Port"), "7001");
  EXPECT_EQ(Text(*asMember, "Business/Service/Password"), "");
}

// A search may use only what its asker may read: the list shows accounts and ids, not names or e-mail addresses,
// which are found only among the users whose records he may read.
TEST_F(WorkroomAccessTest, ASearchFindsUsersOnlyByWhatItsAskerMayRead) {
  // The users' addresses are numbered without leading zeros, so 'user1%' matches user1, user10 to
  // user19 and user100 to user199, which makes 1 + 10 + 100 = 111. With browsing alone only the
  // member's own record counts. He is user3, so that search finds 0 and the one for his own
  // address finds 1.
  const struct {
    const char* condition;
    unsigned rights;
    std::size_t found;
  } searches[] = {
      {"U.UserAccount LIKE 'user%'", kCanBrowse, 250},
      {"U.Name LIKE '用户%'", kCanBrowse, 1},  // he himself
      {"U.Email LIKE 'user1%'", kCanBrowse, 0},
      {"U.Email = 'user3@example.com'", kCanBrowse, 1},
      {"U.Name LIKE '用户%'", kCanBrowse | kCanRead, 250},
      {"U.Email LIKE 'user1%'", kCanBrowse | kCanRead, 111},
  };
  const std::unique_ptr<SocketClient> member = LoggedIn(kMember);
  for (const auto& search : searches) {
    // The rights change while the member's connection stays open, so each search has to go by the
    // rights of that moment and not by those he logged in with.
    ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kMembers, search.rights));
    const auto answer = member->Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID><Condition>" +
                                                        std::string(search.condition) + "</Condition></Group>");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->SelectNodes("Response/Business/Users/User").size(), search.found)
        << search.condition << " with the rights " << search.rights;
  }
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kMembers, 0));
}

// One request from three users: the administrator gets all four entries, an applicant only his
// own, and the outsider an empty list.
TEST_F(WorkroomAccessTest, JoinRequestsAreListedToTheirAdministratorsAndTheirOwnUsers) {
  // Logs in anew for each call and returns the user ids of the entries, in the order of the
  // answer.
  const auto listed = [this](const char* user) {
    std::vector<std::string> ids;
    const auto answer = LoggedIn(user)->Ask("JoinWorkroom!QueryList", "<JoinWorkroom/>");
    for (const CXmlNode& id : answer->SelectNodes("Response/Business/JoinWorkrooms/JoinWorkroom/UserID"))
      ids.push_back(id.GetText());
    return ids;
  };
  EXPECT_EQ(listed(kAdmin).size(), 4u);
  EXPECT_EQ(listed("001001000100"), std::vector<std::string>{"001001000100"}) << "his own";
  EXPECT_EQ(listed(kOutsider), std::vector<std::string>{});
}

// Follows an invitation from who may send it to who may accept it, and checks in the database that
// only an accepted one makes the user a member.
TEST_F(WorkroomAccessTest, AnInvitationIsTheInvitingWorkroomsAdministratorsAndAnsweredByTheInvited) {
  constexpr char kInvited[] = "001001000007";
  // A workroom of the service group's, administered by a member: he invites a user who is not his.
  s_server->Execute("INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, serv_group_id, "
                    "admin_user_id, info_sort_id, table_name, allow_join, allow_apply, has_info_sort) VALUES "
                    "('004001W00001', '服务工作室', '001001G00006', '001001G00006', '001001G00006', '001001G00006', '" +
                    std::string(kMember) + "', '001001C00001', 'WR_004001', 1, 0, 0)");
  // UserID carries the account here, such as user007, while the user logs in by his id
  // 001001000007.
  const auto invitation = [](const char* workroom, const char* user = "user007") {
    return "<JoinWorkroom><WorkroomID>" + std::string(workroom) + "</WorkroomID><UserID>" + user + "</UserID>"
           "<Op>邀请加入</Op><Remark/></JoinWorkroom>";
  };
  const std::unique_ptr<SocketClient> member = LoggedIn(kMember);
  // The same invitation is refused to a stranger and to the invited user, and the member is
  // refused for a workroom he does not administer. Only the sender and the workroom differ from
  // the one that succeeds below.
  EXPECT_EQ(Text(*LoggedIn(kOutsider)->Ask("JoinWorkroom", invitation("004001W00001")), "Head/Code"), "-100");
  EXPECT_EQ(Text(*member->Ask("JoinWorkroom", invitation("001001W00001")), "Head/Code"), "-100") << "not his workroom";
  EXPECT_EQ(Text(*LoggedIn(kInvited)->Ask("JoinWorkroom", invitation("004001W00001")), "Head/Code"), "-100")
      << "a user invites himself";
  // An invitation that is stored answers with the code 1 and brings its record along, from which
  // the id is taken below. Accepting one answers with 0.
  const auto invited = member->Ask("JoinWorkroom", invitation("004001W00001"));
  EXPECT_EQ(Text(*invited, "Head/Code"), "1") << Utf8(Text(*invited, "Head/Msg"));
  std::string application = invitation("004001W00001");
  // The length is taken from the literal, because the number of bytes in these characters depends
  // on their encoding.
  application.replace(application.find("邀请加入"), std::string("邀请加入").size(), "申请加入");
  EXPECT_EQ(Text(*member->Ask("JoinWorkroom", application), "Head/Code"), "-100") << "an application is the user's";

  // The invitation is a question to the user: the inviter cannot accept it for him, nor can anyone but him or his
  // own group's administrator.  Each answer's code, and whether the user is then in the member group.
  const auto accepting = [&](const char* dealer, const std::string& id) {
    // Each answer is given over a new connection of the dealer's own, so the server judges the
    // user that the login proved.
    const auto answer = LoggedIn(dealer)->Ask("JoinWorkroom!Deal", "<JoinWorkroom><ID>" + id + "</ID><Accept>Tr"
                                                                   "</Accept><Answer/></JoinWorkroom>");
    return Text(*answer, "Head/Code");
  };
  // Counts the user's entries in 001001G00006, the member group of the inviting workroom: "0"
  // before he accepts and "1" after.
  const auto joined = [](const char* user) {
    return s_server->Execute("SELECT count(*) FROM dbo.UserBelong WHERE user_id = '" + std::string(user) +
                             "' AND group_id = '001001G00006'");
  };
  const std::string toHim = Text(*invited, "Business/JoinWorkroom/ID");
  // The refusals come first, while the invitation is still open, and the count after them shows
  // that they added nobody. An invitation already accepted could be refused for that reason alone.
  EXPECT_EQ(accepting(kMember, toHim), "-100") << "the inviter";
  EXPECT_EQ(accepting(kOutsider, toHim), "-100");
  EXPECT_EQ(joined(kInvited), "0");
  EXPECT_EQ(accepting(kInvited, toHim), "0");
  EXPECT_EQ(joined(kInvited), "1");
  // The first invitation is settled, so the administrator's answer needs a new one, to another
  // user.
  const std::string toAnother =
      Text(*member->Ask("JoinWorkroom", invitation("004001W00001", "user008")), "Business/JoinWorkroom/ID");
  EXPECT_EQ(accepting(kAdmin, toAnother), "0") << "his group's administrator";
  EXPECT_EQ(joined("001001000008"), "1");

  // Another workroom of his, whose member group (the big customers') may list the root's users, which is not his
  // to give: the user's yes would give it him, so the member invites no one into it.
  s_server->Execute("INSERT INTO dbo.Workroom (id, name, group_id, user_group_id, member_group_id, serv_group_id, "
                    "admin_user_id, info_sort_id, table_name, allow_join, allow_apply, has_info_sort) VALUES "
                    "('005001W00001', '客户工作室', '001001G00006', '001001G00006', '001001G00004', '001001G00006', '" +
                    std::string(kMember) + "', '001001C00001', 'WR_005001', 1, 0, 0);"
                    "INSERT INTO dbo.OpRight (op_type, principal_id, target_code, principal_type, rights) VALUES "
                    "('G', '001001G00004', '001001G00001', 0, " + std::to_string(kCanBrowse) + ")");
  // The right was written with plain SQL and not through SetOpRight, so the server is made to read
  // its rights again before the invitation is judged. The call returns 1 when it succeeded.
  ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
  EXPECT_EQ(Text(*member->Ask("JoinWorkroom", invitation("005001W00001")), "Head/Code"), "-100")
      << "the member group's rights are not his to give";

  // Removes the memberships that the two acceptances made, then the right, the requests and the
  // two workrooms, so that the tests that follow find the groups as they were.
  s_server->Execute("DELETE FROM dbo.UserBelong WHERE group_id = '001001G00006' AND user_id IN ('" +
                    std::string(kInvited) + "', '001001000008')");
  s_server->Execute("DELETE FROM dbo.OpRight WHERE principal_id = '001001G00004'");
  s_server->Execute("DELETE FROM dbo.JoinRequest WHERE workroom_id IN ('004001W00001', '005001W00001')");
  s_server->Execute("DELETE FROM dbo.Workroom WHERE id IN ('004001W00001', '005001W00001')");
  // Reads the rights once more, so that the server does not go on with the one just deleted.
  ASSERT_EQ(m_server.Rights().QryAllOpRight(), 1);
}

}  // namespace
}  // namespace qorserver
