// The workroom's server on its own PostgreSQL: the requests of the workroom module answered from the database
// through the kernel's request road, the rights checks of moves and categories, the online check.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WorkroomDeals.h"
#include "WorkroomServerTest.h"
#include "keelbrin/XmlDocument.h"
#include "qorserver/QorServer.h"
#include "qorserver/WorkroomDatabase.h"
#include "win/gbk.h"

namespace qorserver {
namespace {

using namespace qorserver::testing;
using keelbrin::testing::LoadAnswer;

// Asks as the administrator and checks one answer field by field. In these tests an answer that
// carries data has Head/Code "1", a change without data has "0", a failure "-1" and a refusal by
// the rights check "-100". Flags travel as the texts "Tr" and "Fa".
TEST_F(WorkroomServerTest, TheLoginAndTheGroupTreeComeFromTheDatabase) {
  const auto login = Ask("Workroom!Login", "<Workroom><WorkroomID>001001W00001</WorkroomID><UserID>001001000001</UserID></Workroom>");
  EXPECT_EQ(Text(*login, "Head/Code"), "1");
  EXPECT_EQ(Text(*login, "Business/Workroom/AdminUserID"), kAdmin);
  EXPECT_EQ(Text(*login, "Business/Workroom/Name"), "龙岗工作室");
  EXPECT_EQ(Text(*login, "Business/Workroom/GroupID"), kRoot);
  EXPECT_EQ(Text(*login, "Business/Workroom/MemberGroupID"), kMembers);
  // The three flags are joined so that one comparison covers them. A failure shows the joined
  // text, so "TrFaTr" would point at AllowApply.
  EXPECT_EQ(Text(*login, "Business/Workroom/AllowJoin") + Text(*login, "Business/Workroom/AllowApply") +
                Text(*login, "Business/Workroom/HasInfoSort"),
            "TrTrTr");
  const auto unknown = Ask("Workroom!Login", "<Workroom><WorkroomID>001001W99999</WorkroomID></Workroom>");
  EXPECT_EQ(Text(*unknown, "Head/Code"), "-1");
  EXPECT_EQ(Text(*unknown, "Head/Msg"), "证券营业部或工作室不存在");

  const auto children = Ask("QryChildGroup", "<Group><GroupID>001001G00001</GroupID></Group>");
  std::vector<std::string> rows;
  // The text of a Group row is the text of its child elements run together: id, name, number,
  // flag. The expected strings therefore fix the order of those elements as well as their values,
  // and an element added to the row would change them. The order of the rows is compared too.
  for (const CXmlNode& row : children->SelectNodes("Response/Business/Groups/Group"))
    rows.push_back(row.GetText());
  EXPECT_EQ(rows, (std::vector<std::string>{"001001G00002用户组0Fa", "001001G00003成员组0Tr", "001001G00004大客户组1Fa",
                                            "001001G00006服务组0Fa"}));
}

// The group holds 250 members, so with 100 to a page the third page has 250 - 2 * 100 = 50 rows
// and begins with the 201st id. Page 4 lies past the end and answers with no rows and the total
// "0", not "250", so a total read from such a page does not tell the size of the group.
TEST_F(WorkroomServerTest, TheMembersComeInPagesOfAHundredWithTheirTotal) {
  const struct {
    int page;
    std::size_t rows;
    const char* first;
  } pages[] = {{1, 100, "001001000001"}, {3, 50, "001001000201"}, {4, 0, ""}};
  for (const auto& page : pages) {
    const auto answer = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID></Group><Page><PageNo>" +
                                                std::to_string(page.page) + "</PageNo><PageSize>100</PageSize></Page>");
    const std::vector<CXmlNode> users = answer->SelectNodes("Response/Business/Users/User");
    EXPECT_EQ(users.size(), page.rows) << "page " << page.page;
    // A path that matches several users gives the text of the first one, which is how the start of
    // the page is checked. On the empty page it matches nothing and the text is "".
    EXPECT_EQ(Text(*answer, "Business/Users/User/UserID"), page.first) << "page " << page.page;
    EXPECT_EQ(Text(*answer, "Business/Page/Total"), page.rows > 0 ? "250" : "0") << "page " << page.page;
  }
  // The page size is left out here and the request is still answered. The checks look at the first
  // row alone, so they do not fix how many rows such a page has.
  const auto first = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID></Group><Page><PageNo>1</PageNo></Page>");
  EXPECT_EQ(Text(*first, "Business/Users/User/Belong"), "成员组");
  EXPECT_EQ(Text(*first, "Business/Users/User/BelongGroupID"), kMembers);
}

// Gives the member one right at a time and repeats the same move, so that each refusal shows which
// right is still needed. After a refusal the tree is read again, because the code alone does not
// prove that the database was left as it was.
TEST_F(WorkroomServerTest, MovingAGroupNeedsTheRightToManageTheGroupAndItsNewParent) {
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  // Sends the move over the member's connection. The MoveGroup calls further down, by contrast,
  // act for the administrator, whose rights do not depend on the records set here.
  const auto moveAsMember = [&](const char* group, const char* parent) {
    return AskAs(*member, "MoveGroup", "<Group><GroupID>" + std::string(group) + "</GroupID></Group><SupGroup><GroupID>" +
                                           parent + "</GroupID></SupGroup>");
  };
  // The member has no record over either group yet. "-100" marks the rights check; a move that
  // passes it and then fails in the operation gives "-1", as the move into the group's own subtree
  // does below.
  const auto refused = moveAsMember(kVip, kService);
  EXPECT_EQ(Text(*refused, "Head/Code"), "-100");
  EXPECT_EQ(Text(*refused, "Head/Msg"), "您无法进行进行MoveGroup操作:\n您没有权限！！");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kService, kCanManage));
  EXPECT_EQ(Text(*moveAsMember(kVip, kService), "Head/Code"), "-100") << "the new parent's right alone";
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{kVip}) << "nothing moved";

  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, kCanManage));  // and so over its child
  // Manage now covers both sides, over kVip through its parent kCustomers and over kService
  // directly, and the move is still refused. Moving a group changes which rights records reach it,
  // so it counts as assigning rights too.
  EXPECT_EQ(Text(*moveAsMember(kVip, kService), "Head/Code"), "-100")
      << "the move takes it from under the records over G00004 and puts it under those over G00006";
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{kVip}) << "nothing moved";
  // The right to assign is added over the old parent, with manage named again beside it in the
  // mask. Over kService the member still has manage alone, and that is enough for the new parent's
  // side.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, kCanManage | kCanAssignRight));
  EXPECT_EQ(Text(*moveAsMember(kVip, kService), "Head/Code"), "0");
  EXPECT_EQ(ChildGroups(kService), std::vector<std::string>{kVip});
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{});
  // At this point kVip lies under kService, so this move would close a circle between the two
  // groups.
  EXPECT_EQ(MoveGroup(kService, kVip), "-1") << "not under its own subtree";
  EXPECT_EQ(MoveGroup(kVip, kCustomers), "0") << "the administrator's";
  // A mask of 0 takes back what the test granted. Together with the move back to kCustomers this
  // restores the tree and the rights that the test started from.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kService, 0));
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kCustomers, 0));
  EXPECT_EQ(ChildGroups(kCustomers), std::vector<std::string>{kVip});
  m_server.Disconnect(std::move(member));
}

// A group moved under one made after it stays in the rights model: the rights over its new ancestors reach it.
TEST_F(WorkroomServerTest, AGroupMovedUnderALaterGroupIsReachedByTheRightsOverItsNewAncestors) {
  // The browse right over kService is set before the member connects, and no right is changed
  // until the end. What he may list therefore changes through the moves of kUsers alone.
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kService, kCanBrowse));
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  const std::string list = "<Group><GroupID>" + std::string(kUsers) + "</GroupID></Group>";
  // The starting point: kUsers is not yet under kService, so the member's browse right does not
  // reach it. Without this refusal the success after the move would prove nothing.
  EXPECT_EQ(Text(*AskAs(*member, "QryGroupUser", list), "Head/Code"), "-100");
  ASSERT_EQ(MoveGroup(kUsers, kService), "0");
  // The same request over the same connection, with no new login in between. It passes only if the
  // move has also reached the rights that the kernel checks, not just the stored parent.
  const auto listed = AskAs(*member, "QryGroupUser", list);
  EXPECT_EQ(Text(*listed, "Head/Code"), "1") << Text(*listed, "Head/Msg");
  EXPECT_EQ(MoveGroup(kUsers, kRoot), "0");
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kService, 0));
  m_server.Disconnect(std::move(member));
}

TEST_F(WorkroomServerTest, AUserWhoIsNotOnlineIsAnsweredThatHeIsNotLoggedIn) {
  // Takes the administrator off the online list without closing his connection. The request after
  // it is refused by the list, so an open connection is not enough to be served.
  m_server.OnlineUsers().RemoveOnlineUser(kAdmin);
  const auto answer = Ask("QryChildGroup", "<Group><GroupID>001001G00001</GroupID></Group>");
  EXPECT_EQ(Text(*answer, "Head/Code"), "-1");
  EXPECT_EQ(Text(*answer, "Head/Msg"), "您没有登录！");

  // Connect hands back null for an id it does not take, here an empty one and one of 13
  // characters, where the user ids in these tests have 12. Callers have to test the pointer before
  // using the connection, as the other tests do with ASSERT_NE.
  EXPECT_EQ(m_server.Connect(""), nullptr);
  EXPECT_EQ(m_server.Connect("0010010000011"), nullptr) << "longer than a user id";
  // The administrator is still off the online list here, and yet the answer is about the unknown
  // operation and not about the login. The name of the operation is thus looked up before the
  // online check.
  const auto unknown = Ask("Group!Explode", "");
  EXPECT_EQ(Text(*unknown, "Head/Msg"), "服务器不能处理请求：Group!Explode");
}

// The condition arrives as text in the form of SQL, and the cases fix which forms are accepted and
// that the keyword stays a plain value. 'user00%' finds the nine accounts numbered 001 to 009. The
// doubled quotes belong to the keyword, so that case finds nobody instead of every member, and an
// escaped % or _ stands for itself.
TEST_F(WorkroomServerTest, ASearchComparesTheKeywordAsText) {
  const struct {
    const char* name;
    const char* operation;
    std::string condition;
    // There is a difference between 0 and -1: with 0 the condition is accepted and matches no
    // user, with -1 it is turned down as a whole. An underscore without its escape and a column
    // outside the search belong to the second kind.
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
    // The two operations carry the condition in different elements. QryGroupUser has it inside
    // Group beside the id of the group searched, while QryUser!ByCondition has it inside User and
    // names the group, if at all, in the condition itself.
    const std::string element = std::string(c.operation) == "QryGroupUser" ? "Group" : "User";
    const std::string group = element == "Group" ? "<GroupID>001001G00003</GroupID>" : "";
    std::string condition;
    // Only '<' is escaped on the way into the XML. A new case whose condition contains '&' would
    // need that escaped as well, or the request would not be well-formed.
    for (const char ch : c.condition) condition += ch == '<' ? std::string("&lt;") : std::string(1, ch);
    const auto answer = Ask(c.operation, "<" + element + ">" + group + "<Condition>" + condition + "</Condition></" +
                                             element + ">");
    if (c.found < 0) {
      // A refused condition leaves no users to count, so the case ends with the check of its
      // message.
      EXPECT_EQ(Text(*answer, "Head/Msg"), "无效的查询条件") << c.name;
      continue;
    }
    EXPECT_EQ(answer->SelectNodes("Response/Business/Users/User").size(), static_cast<std::size_t>(c.found)) << c.name;
  }
}

// Takes one user through members, service, customers and back to members, so each step starts from
// the membership the step before it left. "Fa" keeps him in the group he came from, "Tr" takes him
// out of it.
TEST_F(WorkroomServerTest, MovingAUserKeepsOrLeavesHisFormerGroup) {
  const auto move = [this](const char* from, const char* to, const char* removeFromOld) {
    const auto answer = Ask("MoveGroupUser", "<GroupUser><GroupID>" + std::string(from) +
                                                 "</GroupID><UserID>001001000250</UserID></GroupUser><Group><GroupID>" +
                                                 to + "</GroupID></Group><RemoveFromOld>" + removeFromOld +
                                                 "</RemoveFromOld>");
    return Text(*answer, "Head/Code");
  };
  // Counts the third page only. That works for the member group, whose 250 rows leave 50 there, so
  // one member lost would show as 49. For a group of 200 or fewer it would return 0 whatever
  // happened.
  const auto members = [this](const char* group) {
    const auto answer = Ask("QryGroupUser", "<Group><GroupID>" + std::string(group) +
                                                "</GroupID></Group><Page><PageNo>3</PageNo><PageSize>100</PageSize></Page>");
    return answer->SelectNodes("Response/Business/Users/User").size();
  };
  ASSERT_EQ(move(kMembers, kService, "Fa"), "0");
  EXPECT_EQ(members(kMembers), 50u) << "kept";
  ASSERT_EQ(move(kService, kCustomers, "Tr"), "0");
  const auto customers = Ask("QryGroupUser", "<Group><GroupID>001001G00004</GroupID></Group>");
  // The predicate picks the moved user by his id, so the check does not depend on where he stands
  // in the list.
  EXPECT_EQ(Text(*customers, "Business/Users/User[UserID='001001000250']/UserAccount"), "user250");
  // The step before removed him from the service group, so there is no membership left to move.
  // The administrator has the right, hence "-1" and not "-100".
  EXPECT_EQ(move(kService, kCustomers, "Tr"), "-1") << "no longer in the service group";
  // The first move kept him among the members, so this one ends in a group he already belongs to.
  // It has to succeed, and the count of 50 after it shows that he was not entered twice.
  ASSERT_EQ(move(kCustomers, kMembers, "Tr"), "0");
  EXPECT_EQ(members(kMembers), 50u);
}

// "AddUser" and "ModUser" bodies in the order the user dialog sends them; the password as its MD5 text.
std::string UserBody(const std::string& userID, const std::string& password, const std::string& isMd5) {
  // The account is fixed as "newbie", so two users cannot be added from this body at the same
  // time. The id is a parameter because an addition sends a waiting text there and a change sends
  // the real id.
  std::string user = "<User><UserAccount>newbie</UserAccount><UserID>" + userID +
                     "</UserID><Name>新用户</Name><Nickname/><Job>个人用户</Job><Sex>女</Sex>"
                     "<Birthday>1990-02-28</Birthday><CardType>身份证</CardType><CardID>440300199002280000</CardID>"
                     "<Tel/><Fax/><Email>new@example.com</Email><MobileTel/><Country>中国</Country><State>广东</State>"
                     "<City>深圳</City><Address/><PostCode/><TrustCapital>20000.0</TrustCapital>"
                     "<ContributeIncome>0.0</ContributeIncome><Version>5.3.31.3070515</Version>";
  // With an empty argument the element is left out altogether, not sent empty. ModUser relies on
  // that: without a Password element the stored password stays.
  if (!password.empty()) user += "<Password>" + password + "</Password>";
  if (!isMd5.empty()) user += "<IsMD5>" + isMd5 + "</IsMD5>";
  return user + "<HasUserDoc>Fa</HasUserDoc><Group><GroupID>001001G00003</GroupID></Group></User>";
}

// Follows one user from addition to deletion. The id that the server assigns on addition is used
// in all later requests, so the test stops with an ASSERT if the addition fails.
TEST_F(WorkroomServerTest, UsersAreAddedEditedAndRemovedWithTheirPasswordsAsMd5Text) {
  const char* md5 = "E10ADC3949BA59ABBE56E057F20F883E";
  const auto plain = Ask("AddUser", UserBody("待添加成功后返回", "123456", ""));
  EXPECT_EQ(Text(*plain, "Head/Code"), "-1") << "a password that is not MD5 text";
  const auto added = Ask("AddUser", UserBody("待添加成功后返回", md5, "Tr"));
  ASSERT_EQ(Text(*added, "Head/Code"), "1") << Text(*added, "Head/Msg");
  // The id sent in the body was only a waiting text; the real one comes in the answer. Its first
  // six digits are fixed by the test and the rest is left to the server.
  const std::string id = Text(*added, "Business/User/UserID");
  EXPECT_EQ(id.substr(0, 6), "001001");
  // Reads the table itself, since the question is how the password is stored: sent in capitals, it
  // is kept as MD5 text in small letters.
  EXPECT_EQ(s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + id + "'"),
            "e10adc3949ba59abbe56e057f20f883e");

  // Sends the query again on each call, so the checks after a change see the stored state and not
  // an earlier answer. The same call shows at the end that the user is gone.
  const auto user = [&] { return Ask("QryUser", "<User><UserID>" + id + "</UserID><AllInfo>Tr</AllInfo></User>"); };
  EXPECT_EQ(Text(*user(), "Business/User/Birthday"), "1990-02-28");
  // Sent as "20000.0" and given back as "20000": the amount is returned as a number without its
  // empty decimals, not as the text that came in.
  EXPECT_EQ(Text(*user(), "Business/User/TrustCapital"), "20000");
  ASSERT_EQ(Text(*Ask("ModUser", UserBody(id, "", "")), "Head/Code"), "0");
  EXPECT_EQ(s_server->Execute("SELECT password FROM dbo.Users WHERE user_id = '" + id + "'"),
            "e10adc3949ba59abbe56e057f20f883e")
      << "no password element keeps the password";
  std::string taken = UserBody(id, "", "");
  // The 6 is the length of "newbie", whose first occurrence in the body is the account. The rest
  // of the body stays valid, so the refusal can come only from the account that user007 already
  // has.
  taken.replace(taken.find("newbie"), 6, "user007");
  EXPECT_NE(Text(*Ask("ModUser", taken), "Head/Msg").find("用户帐号已存在"), std::string::npos) << "one account, one user";
  EXPECT_EQ(Text(*user(), "Business/User/UserAccount"), "newbie");

  // The GroupUser element is left open on purpose. ModGroupUser adds its fields before closing it,
  // and DelGroupUser closes it at once.
  const std::string membership = "<GroupUser><GroupID>001001G00003</GroupID><UserID>" + id + "</UserID>";
  ASSERT_EQ(Text(*Ask("ModGroupUser", membership + "<Job>顾问</Job><Level>3</Level><Remark>新</Remark></GroupUser>"),
                 "Head/Code"),
            "0");
  const auto row = Ask("QryGroupUser", "<Group><GroupID>001001G00003</GroupID><Condition>U.UserID = '" + id +
                                           "'</Condition></Group>");
  EXPECT_EQ(Text(*row, "Business/Users/User/Job") + Text(*row, "Business/Users/User/Level") +
                Text(*row, "Business/Users/User/Remark"),
            "顾问3新");
  EXPECT_EQ(Text(*Ask("DelGroupUser", membership + "</GroupUser>"), "Head/Code"), "0");
  EXPECT_EQ(Text(*Ask("DelGroupUser", membership + "</GroupUser>"), "Head/Code"), "-1") << "no longer a member";
  // The membership is deleted before the user, and the user's own row still exists then. Once that
  // is gone, a query about him gives "-100", because the rights check finds no user to decide
  // about.
  EXPECT_EQ(Text(*Ask("DelUser", "<User><UserID>" + id + "</UserID></User>"), "Head/Code"), "0");
  EXPECT_EQ(Text(*user(), "Head/Code"), "-100") << "a request about no user is refused";
}

// Categories of the test's database: kResearch and kHidden lie directly under kInfoRoot, and
// kMorning lies under kResearch. The listings below depend on that tree.
constexpr char kInfoRoot[] = "001001C00001";
constexpr char kResearch[] = "001001C00003";
constexpr char kHidden[] = "001001C00005";
constexpr char kMorning[] = "001001C00004";

std::string SortBody(const std::string& id) { return "<InfoSort><InfoSortID>" + id + "</InfoSortID></InfoSort>"; }

// The "InfoSort" element as the category dialog sends it.
std::string InfoSortBody(const std::string& id, const std::string& name, const std::string& parent,
                         const std::string& storedBy) {
  // Most fields are fixed, and IsHidden is "Tr", so a category added with this body appears in a
  // listing only with ShowHidden "Tr". The manager goes in as a user id and is read back as that
  // user's account, "user002".
  return "<InfoSort><InfoSortID>" + id + "</InfoSortID><Name>" + name + "</Name><ParentSortID>" + parent +
         "</ParentSortID><IsPublic>Tr</IsPublic><MustCheckup>Fa</MustCheckup><CanRevert>Tr</CanRevert>"
         "<CanSaveFile>Fa</CanSaveFile><SaveToFS>Fa</SaveToFS><CanHasChild>Tr</CanHasChild><IsHidden>Tr</IsHidden>"
         "<IsFaq>Fa</IsFaq><IsAutoNotify>Tr</IsAutoNotify><Brief>简介</Brief><TableName>WR_001001</TableName>"
         "<StoredBy>" + storedBy + "</StoredBy><Manager1UserID>001001000002</Manager1UserID><Manager2UserID/>"
         "<Manager3UserID/><HomePage/></InfoSort>";
}

// The "InfoRight" body of the rights dialog: the holder, then the flags, "Tr" for each ticked one.
std::string InfoRightBody(const std::string& sort, const std::set<std::string>& ticked, const std::string& rightID) {
  // Every name listed here is sent, ticked or not. A name in the ticked set that is not in this
  // list is passed over silently, so a misspelt right would simply arrive as not given.
  static const char* const kFlags[] = {"CanSee",     "CanRead",        "CanCommit",          "CanReply",
                                       "CanDelete",  "CanModify",      "Accessory",          "CanBrowse",
                                       "CanCheckup", "CanAssignRight", "CanCreateChildSort", "Reserved1",
                                       "Reserved2",  "CanModNoteStatus", "CanQryDraft",      "CanQryChildList"};
  // IsUserRight "Tr" says that the holder is a user, named by UserID. In this body the holder is
  // fixed as kCustomer, so tests of these rights ask over his connection.
  std::string body = "<InfoSort><InfoSortID>" + sort + "</InfoSortID></InfoSort><IsUserRight>Tr</IsUserRight>"
                     "<InfoRight><UserID>" + std::string(kCustomer) + "</UserID>";
  for (const char* flag : kFlags) body += "<" + std::string(flag) + ">" + (ticked.count(flag) ? "Tr" : "Fa") + "</" + flag + ">";
  // A new right has no id yet, so the element is left out for an insertion. A modification passes
  // the RightID that the query list gave.
  if (!rightID.empty()) body += "<RightID>" + rightID + "</RightID>";
  return body + "</InfoRight>";
}

// The rights that are "Tr" in an answer's element (a "<Rights>" body or a rights row).
std::set<std::string> TickedIn(const CXmlDocument& answer, const std::string& path) {
  // The path starts at the root of the document, unlike that of Column, which adds
  // "Response/Business/" itself. Any child with the text "Tr" counts, so a flag that is no right,
  // such as IsUserRight, is returned too. If the path matches several rows, their rights come back
  // merged in one set.
  std::set<std::string> ticked;
  for (const CXmlNode& flag : answer.SelectNodes(path + "/*"))
    if (flag.GetText() == "Tr") ticked.insert(flag.GetName());
  return ticked;
}

std::vector<std::string> Column(const CXmlDocument& answer, const std::string& path) {
  std::vector<std::string> texts;
  // An empty element gives "" in its place, but a row without the element gives no entry at all.
  // The vector is then shorter than the list of rows, which a comparison with the expected texts
  // brings to light.
  for (const CXmlNode& node : answer.SelectNodes("Response/Business/" + path)) texts.push_back(node.GetText());
  return texts;
}

// The server log's last line (UTF-8), in the current folder where the kernel writes it.
std::string LastLogLine() {
  // The path is relative, so the test has to run in the same folder as the server. If the file
  // cannot be opened, the loop does not run and the result is "". A line end at the close of the
  // file does not count as another, empty line.
  std::ifstream log("qorsvr.log");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  return last;
}

// The text of a failure answer: a database failure's text comes after its number.
bool Says(const CXmlDocument& answer, const std::string& text) {
  return answer.SelectSingleNode("Response/Head/Msg").GetText().find(text) != std::string::npos;
}

TEST_F(WorkroomServerTest, CategoriesAreListedAddedReorderedEditedAndDeleted) {
  // Returns the ids in the order the server lists them, which lets the same call check both the
  // members of a category and their order.
  const auto children = [this](const char* sort, const char* showHidden) {
    return Column(*Ask("QryChildInfoSort", SortBody(sort) + "<ShowHidden>" + showHidden + "</ShowHidden>"),
                  "InfoSorts/InfoSort/InfoSortID");
  };
  // The three lists below come from one answer and run side by side: the second category has one
  // child, and the third is the hidden one. Without ShowHidden the count drops from 3 to 2.
  const auto root = Ask("QryChildInfoSort", SortBody(kInfoRoot) + "<ShowHidden>Tr</ShowHidden>");
  EXPECT_EQ(Column(*root, "InfoSorts/InfoSort/Name"), (std::vector<std::string>{"公告", "研究报告", "内部资料"}));
  EXPECT_EQ(Column(*root, "InfoSorts/InfoSort/ChildNum"), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(Column(*root, "InfoSorts/InfoSort/IsHidden"), (std::vector<std::string>{"Fa", "Fa", "Tr"}));
  EXPECT_EQ(children(kInfoRoot, "Fa").size(), 2u) << "hidden ones only on request";

  // A name of blanks alone counts as no name. The body is otherwise the same as the one that
  // succeeds below, and the next request likewise differs from it only in the storage mode "X".
  EXPECT_TRUE(Says(*Ask("AddInfoSort", InfoSortBody("待添加后返回", "  ", kResearch, "T")), "请输入信息分类名称！"));
  EXPECT_TRUE(Says(*Ask("AddInfoSort", InfoSortBody("待添加后返回", "周报", kResearch, "X")), "存储方式错误！"));
  const auto added = Ask("AddInfoSort", InfoSortBody("待添加后返回", "周报", kResearch, "T"));
  ASSERT_EQ(Text(*added, "Head/Code"), "1") << Text(*added, "Head/Msg");
  const std::string id = Text(*added, "Business/InfoSort/InfoSortID");
  EXPECT_EQ(id.substr(0, 7), "001001C");
  // A new category is placed behind its siblings, so kMorning comes first. It has to be asked for
  // with "Tr", because the body marks it as hidden.
  EXPECT_EQ(children(kResearch, "Tr"), (std::vector<std::string>{kMorning, id}));

  const struct {
    const char* name;
    std::string next;
    const char* code;
    std::vector<std::string> order;
  } moves[] = {{"in front of its sibling", kMorning, "0", {id, kMorning}},
               {"to the end", "", "0", {kMorning, id}},
               {"in front of a category elsewhere", "001001C00002", "-1", {kMorning, id}}};
  // The moves build on one another, so their order matters. From {kMorning, id} the first puts id
  // in front, the second, with an empty next id, sends it back to the end, and the third names a
  // category under another parent, fails with "-1" and leaves the order alone.
  for (const auto& move : moves) {
    EXPECT_EQ(Code("ModInfoSortOrder", "<InfoSort><InfoSortID>" + id + "</InfoSortID><NextInfoSortID>" + move.next +
                                           "</NextInfoSortID></InfoSort>"),
              move.code)
        << move.name;
    EXPECT_EQ(children(kResearch, "Tr"), move.order) << move.name;
  }

  // Sends "0" as the storage mode along with the new name. The change is accepted, and the query
  // after it shows that the name was taken and the mode was not: it remains the "T" of the
  // addition.
  ASSERT_EQ(Code("ModInfoSort", InfoSortBody(id, "周报汇编", "", "0")), "0");
  const auto stored = Ask("QryInfoSort", SortBody(id));
  EXPECT_EQ(Text(*stored, "Business/InfoSort/Name"), "周报汇编");
  EXPECT_EQ(Text(*stored, "Business/InfoSort/StoredBy"), "T") << "the storage mode stays as added";
  EXPECT_EQ(Text(*stored, "Business/InfoSort/IsHidden") + Text(*stored, "Business/InfoSort/IsAutoNotify"), "TrTr");
  EXPECT_EQ(Text(*stored, "Business/InfoSort/Manager1Account"), "user002");

  EXPECT_TRUE(Says(*Ask("DelInfoSort", SortBody(kInfoRoot)), "不能删除根分类"));
  ASSERT_EQ(Code("DelInfoSort", SortBody(id)), "0");
  EXPECT_EQ(children(kResearch, "Tr"), std::vector<std::string>{kMorning});
  // Counts the rows in the table, because a category could also drop out of a listing without
  // having been deleted.
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.InfoSort WHERE code = '" + id + "'"), "0");
}

// A category's fields, files and notification list go to those its information rights let read them, and a
// hidden category is listed only to one who may see it.  The member group may see and read the announcements
// only; the administrator holds every right on the root category (the announcements' record of the member group,
// his too, overrides it there).
TEST_F(WorkroomServerTest, ACategorysFieldsFilesAndNotificationListGoOnlyToThoseItsRightsLet) {
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  const struct {
    const char* operation;
    std::string body;
    const char* customerCode;
  } cases[] = {
      {"QryInfoSort", SortBody(kAnnouncements), "1"},
      {"QryInfoSort", SortBody(kResearch), "-100"},
      {"QryFileList", SortBody(kInfoRoot), "-100"},
      {"AutoNotify!QueryList", "<AutoNotify><InfoSortID>" + std::string(kMorning) + "</InfoSortID></AutoNotify>", "-100"},
  };
  // Both users send the same body. The administrator's "1" shows that the request itself is in
  // order, so the customer's "-100" can be put down to his rights.
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.operation, c.body), "1") << c.operation << " of the administrator";
    EXPECT_EQ(Text(*AskAs(*customer, c.operation, c.body), "Head/Code"), c.customerCode) << c.operation;
  }
  // Both askers set ShowHidden to "Tr". The customer is not refused for it; the hidden category is
  // just left out of his list. kResearch is in it although its fields were refused to him above,
  // so being listed takes less than being read.
  const auto listed = [&](QorConnection& asker) {
    const auto answer = AskAs(asker, "QryChildInfoSort", SortBody(kInfoRoot) + "<ShowHidden>Tr</ShowHidden>");
    return Column(*answer, "InfoSorts/InfoSort/InfoSortID");
  };
  EXPECT_EQ(listed(*m_connection), (std::vector<std::string>{kAnnouncements, kResearch, kHidden}));
  EXPECT_EQ(listed(*customer), (std::vector<std::string>{kAnnouncements, kResearch}));
  m_server.Disconnect(std::move(customer));
}

// Follows one rights record through insertion, modification and deletion. After each change the
// customer's effective rights are read over a connection that stays open, so the kernel has to
// apply a stored change without a new login.
TEST_F(WorkroomServerTest, TheRightsTheDialogStoresAreTheRightsTheKernelChecks) {
  const auto added = Ask("AddInfoSort", InfoSortBody("待添加后返回", "客户专区", kInfoRoot, "T"));
  ASSERT_EQ(Text(*added, "Head/Code"), "1") << Text(*added, "Head/Msg");
  const std::string sort = Text(*added, "Business/InfoSort/InfoSortID");
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  // With CheckRight the answer carries the asker's own rights on the category. An empty set does
  // not say why it is empty: an answer without a Rights element gives the same result as one in
  // which each flag is "Fa".
  const auto rightsOf = [&] {
    return TickedIn(*AskAs(*customer, "QryInfoSort", SortBody(sort) + "<CheckRight>Tr</CheckRight>"),
                    "Response/Business/Rights");
  };
  // This is a real deletion, not a trial. It may be called early only where a refusal is expected,
  // since a success ends the life of the category that the rest of the test uses.
  const auto deleteAsCustomer = [&] { return Text(*AskAs(*customer, "DelInfoSort", SortBody(sort)), "Head/Code"); };
  EXPECT_EQ(rightsOf(), std::set<std::string>{}) << "no record: nothing";

  const std::set<std::string> ticked = {"CanSee", "CanRead", "CanBrowse", "CanModify"};
  ASSERT_EQ(Code("InfoRight!Insert", InfoRightBody(sort, ticked, "")), "0");
  // Has to follow the insertion directly, because only the last line of the log is read and a
  // later request may write another. The expected text is converted from GBK, as the log is in
  // UTF-8.
  EXPECT_NE(LastLogLine().find(win::GbkToUtf8("用户001001000001保存权限InfoRight!Insert: " + sort + " Tr 001001000002 60")),
            std::string::npos)
      << LastLogLine();
  EXPECT_EQ(Code("InfoRight!Insert", InfoRightBody(sort, ticked, "")), "-1") << "one record per holder";
  const auto list = Ask("InfoRight!QueryList", "<IsInfoSort>Tr</IsInfoSort>" + SortBody(sort));
  ASSERT_EQ(Column(*list, "InfoRights/InfoRight/UserAccount"), std::vector<std::string>{"user002"});
  EXPECT_EQ(Text(*list, "Business/InfoRights/InfoRight/IsUserRight"), "Tr");
  EXPECT_EQ(Text(*list, "Business/InfoRights/InfoRight/Name"), "用户2");
  std::set<std::string> listed = TickedIn(*list, "Response/Business/InfoRights/InfoRight");
  // IsUserRight is "Tr" in the row because the holder is a user. It is not one of the rights, so
  // it is taken out before the comparison with the ticked set.
  listed.erase("IsUserRight");
  EXPECT_EQ(listed, ticked);
  const std::string rightID = Text(*list, "Business/InfoRights/InfoRight/RightID");

  EXPECT_EQ(rightsOf(), ticked);
  // The record gives four rights, and CanDelete is not among them. The next check is of the same
  // kind: without CanAssignRight the customer cannot extend his own record.
  EXPECT_EQ(deleteAsCustomer(), "-100");
  EXPECT_EQ(Text(*AskAs(*customer, "InfoRight!Insert", InfoRightBody(sort, {"CanAssignRight"}, "")), "Head/Code"),
            "-100")
      << "assigning rights needs the right to";

  // The administrator sends both, so the rights check lets them through and the operation itself
  // answers "-1". In the first the id is real but belongs to the new category, while the body
  // names kMorning.
  const struct {
    const char* name;
    std::string sort, rightID;
    const char* code;
  } foreign[] = {{"another category's right", kMorning, rightID, "-1"}, {"not a number", sort, "x1", "-1"}};
  for (const auto& modify : foreign)
    EXPECT_EQ(Code("InfoRight!Modify", InfoRightBody(modify.sort, {"CanDelete"}, modify.rightID)), modify.code)
        << modify.name;
  std::string trueIsNotTr = InfoRightBody(sort, ticked, rightID);
  // The 13 is the length of "<CanDelete>Fa", 11 for the tag and 2 for the value. The request
  // succeeds, but "true" is read as not given, so the customer's rights stay as they were.
  trueIsNotTr.replace(trueIsNotTr.find("<CanDelete>Fa"), 13, "<CanDelete>true");
  EXPECT_EQ(Code("InfoRight!Modify", trueIsNotTr), "0");
  EXPECT_EQ(rightsOf(), ticked) << "only \"Tr\" sets a right";

  std::set<std::string> withDelete = ticked;
  withDelete.insert("CanDelete");
  ASSERT_EQ(Code("InfoRight!Modify", InfoRightBody(sort, withDelete, rightID)), "0");
  EXPECT_EQ(rightsOf(), withDelete);
  // The body names the category as well as the right's id, and the two have to belong together.
  // The same id with kMorning fails and leaves the record in place for the next call.
  const auto deleteRight = [&](const std::string& of, const std::string& id) {
    return Code("InfoRight!Delete", SortBody(of) + "<Info><InfoID/></Info><IsUserRight>Tr</IsUserRight><InfoRight>"
                                    "<RightID>" + id + "</RightID></InfoRight>");
  };
  EXPECT_EQ(deleteRight(kMorning, rightID), "-1") << "the right belongs to another category";
  ASSERT_EQ(deleteRight(sort, rightID), "0");
  EXPECT_EQ(rightsOf(), std::set<std::string>{});
  EXPECT_EQ(deleteAsCustomer(), "-100");

  // The earlier record was deleted, so the holder may have a new one; while it existed, a second
  // insertion gave "-1". This time CanDelete is ticked, and the customer's own deletion goes
  // through.
  ASSERT_EQ(Code("InfoRight!Insert", InfoRightBody(sort, withDelete, "")), "0");
  ASSERT_EQ(deleteAsCustomer(), "0");
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.InfoSort WHERE code = '" + sort + "'"), "0");
  EXPECT_EQ(s_server->Execute("SELECT count(*) FROM dbo.InfoRight WHERE sort_code = '" + sort + "'"), "0")
      << "the category's rights go with it";
  m_server.Disconnect(std::move(customer));
}

TEST_F(WorkroomServerTest, AGroupGivenManageOverAGroupGrantsItToItsMembersUntilTheRowIsDeleted) {
  const std::vector<std::string> customerGroups = {kMembers, kCustomers};
  // Asks the kernel's rights model directly, with the groups the customer belongs to, whether he
  // has manage over kService. Comparing it before the grant, after it and after the deletion shows
  // that the model follows the stored rows.
  const auto manages = [&] {
    return m_server.Rights().IsHasOpRight(kCustomer, customerGroups, 'G', kCanManage, kService) > 0;
  };
  EXPECT_EQ(Column(*Ask("QryCodeDefineList", ""), "CodeDefines/CodeDefine/CodeDefineID"),
            (std::vector<std::string>{"G", "U", "I", "F", "S"}));
  ASSERT_FALSE(manages());

  // Two groups appear in this body: GroupID is the holder, kCustomers, because IsUserRight is
  // "Fa", and RightGroupID is the group the right is over, kService.
  const std::string grant = "<IsUserRight>Fa</IsUserRight><OpRight><CodeDefineID>G</CodeDefineID><GroupID>" +
                            std::string(kCustomers) + "</GroupID><CanRead>Fa</CanRead><CanCommit>Fa</CanCommit>"
                            "<CanDelete>Fa</CanDelete><CanModify>Fa</CanModify><CanBrowse>Tr</CanBrowse><CanStat>Fa</CanStat>"
                            "<CanManage>Tr</CanManage><Reserved1>Fa</Reserved1><Reserved2>Fa</Reserved2>"
                            "<CanAssignRight>Fa</CanAssignRight><RightGroupID>" + kService + "</RightGroupID></OpRight>";
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  const auto customerAsks = [&](const char* operation, const std::string& body) {
    return Text(*AskAs(*customer, operation, body), "Head/Code");
  };
  // Comes before the administrator's insertion, so the refusal is about the customer's rights.
  // Once the row exists, a repeated insertion fails with "-1" for another reason, that the pair of
  // holder and group is taken.
  EXPECT_EQ(customerAsks("OpRight!Insert", grant), "-100") << "a member may not give his group rights";
  ASSERT_EQ(Code("OpRight!Insert", grant), "0");
  EXPECT_EQ(Code("OpRight!Insert", grant), "-1") << "one row per holder and group";
  const auto rows = Ask("OpRight!QryGroupRights", "<RightGroup><GroupID>001001G00006</GroupID></RightGroup>");
  EXPECT_EQ(Column(*rows, "OpRights/OpRight/UserOrGroupName"), std::vector<std::string>{"大客户组"});
  EXPECT_EQ(Text(*rows, "Business/OpRights/OpRight/IsUserRight"), "Fa");
  EXPECT_EQ(TickedIn(*rows, "Response/Business/OpRights/OpRight"), (std::set<std::string>{"CanBrowse", "CanManage"}));
  EXPECT_TRUE(manages());
  EXPECT_EQ(Column(*Ask("OpRight!QueryList", "<IsUserRight>Fa</IsUserRight><Group><GroupID>001001G00004</GroupID></Group>"),
                   "OpRights/OpRight/RightID"),
            std::vector<std::string>{})
      << "a holder's list leaves out rights over one group";
  // Turns the grant into a right of kind "I" over no group: the 15 is the length of
  // "<CodeDefineID>G", and the erasure runs from the RightGroupID element up to the closing tag.
  // Such a right does appear in the holder's list, where the one over kService does not.
  std::string ownRight = grant;
  ownRight.replace(ownRight.find("<CodeDefineID>G"), 15, "<CodeDefineID>I");
  ownRight.erase(ownRight.find("<RightGroupID>"), ownRight.find("</OpRight>") - ownRight.find("<RightGroupID>"));
  ASSERT_EQ(Code("OpRight!Insert", ownRight), "0");
  const auto holderRows = Ask("OpRight!QueryList", "<IsUserRight>Fa</IsUserRight><Group><GroupID>001001G00004</GroupID></Group>");
  EXPECT_EQ(Column(*holderRows, "OpRights/OpRight/Name"), std::vector<std::string>{"信息"});
  EXPECT_EQ(Code("OpRight!Delete", "<IsUserRight>Fa</IsUserRight><OpRight><RightID>" +
                                       Text(*holderRows, "Business/OpRights/OpRight/RightID") + "</RightID></OpRight>"),
            "0");

  const std::string deleteRow =
      "<IsUserRight>Fa</IsUserRight><OpRight><RightID>" + Text(*rows, "Business/OpRights/OpRight/RightID") +
      "</RightID></OpRight>";
  // Through his group the customer has manage over kService at this point, and the deletion is
  // refused all the same. The grant left CanAssignRight at "Fa".
  EXPECT_EQ(customerAsks("OpRight!Delete", deleteRow), "-100");
  ASSERT_EQ(Code("OpRight!Delete", deleteRow), "0");
  EXPECT_FALSE(manages());
  m_server.Disconnect(std::move(customer));
}

// A new right is checked against the group it will be over, whatever else the body carries, and a change of a
// right whose group is unknown is refused.
TEST_F(WorkroomServerTest, ARightIsChangedOnlyOverAGroupItsChangerMayAssignRightsOver) {
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, kCanAssignRight));
  // The id of the member's own record, which is over kVip, the one group he may assign rights
  // over. A case below puts it into a body aimed at another group.
  const std::string own =
      s_server->Execute("SELECT ord FROM dbo.OpRight WHERE principal_id = '" + std::string(kMember) + "'");
  std::unique_ptr<QorConnection> member = m_server.Connect(kMember);
  ASSERT_NE(member, nullptr);
  // Every right of kind "G", for a holder; inside: the right's id and target.
  const auto every = [](const std::string& holder, const std::string& inside) {
    return "<IsUserRight>Tr</IsUserRight><OpRight><CodeDefineID>G</CodeDefineID><UserID>" + holder + "</UserID>"
           "<CanRead>Tr</CanRead><CanCommit>Tr</CanCommit><CanDelete>Tr</CanDelete><CanModify>Tr</CanModify>"
           "<CanBrowse>Tr</CanBrowse><CanStat>Tr</CanStat><CanManage>Tr</CanManage><Reserved1>Tr</Reserved1>"
           "<Reserved2>Tr</Reserved2><CanAssignRight>Tr</CanAssignRight>" + inside + "</OpRight>";
  };
  const auto over = [](const char* group) { return "<RightGroupID>" + std::string(group) + "</RightGroupID>"; };
  const auto id = [](const std::string& rightID) { return "<RightID>" + rightID + "</RightID>"; };
  // The first case is the permitted one; in the others the target is out of the member's reach or
  // cannot be found. In the second, the id names a record over kVip while the target is kService:
  // a check that went by the id would let it pass, one that goes by the target refuses it.
  const struct {
    const char* name;
    const char* operation;
    std::string body;
    bool allowed;
  } cases[] = {
      {"a right over his group", "OpRight!Insert", every(kOutsider, over(kVip)), true},
      {"over another group, carrying his own right's id", "OpRight!Insert", every(kOutsider, id(own) + over(kService)),
       false},
      {"over the root, carrying an id that names no right", "OpRight!Insert",
       every(kOutsider, id("999999") + over(kRoot)), false},
      {"over a group that does not exist", "OpRight!Insert", every(kOutsider, over("001001G99999")), false},
      {"without a target, for a holder who does not exist", "OpRight!Insert", every("001001999999", ""), false},
      {"a right that does not exist", "OpRight!Modify", every(kOutsider, id("999999")), false},
      {"a right that does not exist", "OpRight!Delete",
       "<IsUserRight>Tr</IsUserRight><OpRight>" + id("999999") + "</OpRight>", false},
  };
  const std::string outsidersRights = "SELECT count(*) FROM dbo.OpRight WHERE principal_id = '" +
                                      std::string(kOutsider) + "'";
  // Each answer is checked twice, by its code and by the number of rows the outsider has in the
  // table. The deletion at the end of the round brings that number back to 0, so a row from one
  // case is not counted in the next.
  for (const auto& c : cases) {
    const auto answer = AskAs(*member, c.operation, c.body);
    EXPECT_EQ(Text(*answer, "Head/Code"), c.allowed ? "0" : "-100") << c.operation << ": " << c.name << ": "
                                                                    << Text(*answer, "Head/Msg");
    EXPECT_EQ(s_server->Execute(outsidersRights), c.allowed ? "1" : "0") << c.name;
    s_server->Execute("DELETE FROM dbo.OpRight WHERE principal_id = '" + std::string(kOutsider) + "'");
  }
  ASSERT_NO_FATAL_FAILURE(SetOpRight(kMember, kVip, 0));
  m_server.Disconnect(std::move(member));
}

TEST_F(WorkroomServerTest, ANotificationListKeepsUsersAndGroupsOfItsCategory) {
  // One body serves both kinds of entry: ToUser decides whether the holder is sent as UserID or as
  // GroupID, and the two have to agree.
  const auto insert = [this](const char* toUser, const std::string& holder, const char* reply) {
    const std::string element = std::string(toUser) == "Tr" ? "UserID" : "GroupID";
    return Ask("AutoNotify!Insert", "<AutoNotify><InfoSortID>001001C00004</InfoSortID><ToUser>" + std::string(toUser) +
                                        "</ToUser><" + element + ">" + holder + "</" + element + "><IsReplyNotify>" +
                                        reply + "</IsReplyNotify></AutoNotify>");
  };
  const std::string user = Text(*insert("Tr", kCustomer, "Tr"), "Business/AutoNotify/ID");
  const std::string group = Text(*insert("Fa", kService, "Fa"), "Business/AutoNotify/ID");
  ASSERT_FALSE(user.empty() || group.empty());
  EXPECT_TRUE(Says(*insert("Tr", "001001999999", "Fa"), "用户不存在"));
  const auto list = Ask("AutoNotify!QueryList", "<AutoNotify><InfoSortID>001001C00004</InfoSortID></AutoNotify>");
  // The entries come in the order they were inserted. Each row has both a UserAccount and a
  // GroupName, and the one that does not apply is empty, which is why the lists below have two
  // entries with "" in one place.
  EXPECT_EQ(Column(*list, "AutoNotifies/AutoNotify/ID"), (std::vector<std::string>{user, group}));
  EXPECT_EQ(Column(*list, "AutoNotifies/AutoNotify/UserAccount"), (std::vector<std::string>{"user002", ""}));
  EXPECT_EQ(Column(*list, "AutoNotifies/AutoNotify/GroupName"), (std::vector<std::string>{"", "服务组"}));
  EXPECT_EQ(Column(*list, "AutoNotifies/AutoNotify/IsReplyNotify"), (std::vector<std::string>{"Tr", "Fa"}));

  const auto remove = [this](const char* sort, const std::string& id) {
    return Code("AutoNotify!Delete", "<AutoNotify><InfoSortID>" + std::string(sort) + "</InfoSortID><ID>" + id +
                                         "</ID></AutoNotify>");
  };
  // The id exists, but under kMorning, so naming kResearch fails and the entry is still there for
  // the next call. Deleting an entry a second time gives the same "-1".
  EXPECT_EQ(remove(kResearch, user), "-1") << "an entry of another category";
  EXPECT_EQ(remove(kMorning, user), "0");
  EXPECT_EQ(remove(kMorning, group), "0");
  EXPECT_EQ(remove(kMorning, group), "-1");
}

std::string JoinBody(const std::string& filters) {
  // The span of a hundred years leaves the dates without influence, so the result of a query
  // depends on the filters passed in.
  return "<JoinWorkroom><StartTime>2000-01-01</StartTime><EndTime>2100-01-01 23:59:59</EndTime>" + filters +
         "</JoinWorkroom>";
}
constexpr char kOwnWorkroom[] = "<WorkroomID>001001W00001</WorkroomID>";

TEST_F(WorkroomServerTest, JoinRequestsAreListedByTheFiltersTheListSends) {
  // Each expected list is in order, newest request first. User 100 has a capital of 12000000 and a
  // contribution of 150000, so he passes the lower bounds of 10000000 and 100000. The last case
  // names no workroom and therefore also finds a request by user 002 that the lists of this
  // workroom do not have.
  const struct {
    const char* name;
    std::string filters;
    std::vector<std::string> users;
  } cases[] = {
      {"every record, newest first", kOwnWorkroom, {"001001000100", "001001000101", "001001000102"}},
      {"not dealt with", std::string(kOwnWorkroom) + "<Dealed>Fa</Dealed>", {"001001000100"}},
      {"rejected", std::string(kOwnWorkroom) + "<Dealed>Tr</Dealed><Accept>Fa</Accept>", {"001001000102"}},
      {"accepted", std::string(kOwnWorkroom) + "<Dealed>Tr</Dealed><Accept>Tr</Accept>", {"001001000101"}},
      {"invitations", std::string(kOwnWorkroom) + "<Op>邀请加入</Op>", {"001001000102"}},
      {"ten million and more, sent as a double", std::string(kOwnWorkroom) +
                                                     "<MinTrustCapital>10000000.000000</MinTrustCapital>",
       {"001001000100"}},
      {"below a million", std::string(kOwnWorkroom) + "<MinTrustCapital>0</MinTrustCapital>"
                                                      "<MaxTrustCapital>1000000</MaxTrustCapital>",
       {"001001000101", "001001000102"}},
      {"contribution from 100,000", std::string(kOwnWorkroom) + "<MinContributeIncome>100000</MinContributeIncome>",
       {"001001000100"}},
      {"the members' applications to any workroom", "<BelongGroupID>001001G00003</BelongGroupID><Op>申请加入</Op>",
       {"001001000100", "001001000002", "001001000101"}},
  };
  for (const auto& c : cases) {
    const auto answer = Ask("JoinWorkroom!QueryList", JoinBody(c.filters));
    EXPECT_EQ(Column(*answer, "JoinWorkrooms/JoinWorkroom/UserID"), c.users) << c.name << Text(*answer, "Head/Msg");
  }
  const auto pending = Ask("JoinWorkroom!QueryList", JoinBody(std::string(kOwnWorkroom) + "<Dealed>Fa</Dealed>"));
  const std::string row = "Business/JoinWorkrooms/JoinWorkroom/";
  // Cuts off the ten characters of the date, so the check covers the time of day down to the
  // milliseconds and does not depend on the day. On a text shorter than that, substr throws, which
  // ends the test as a failure.
  EXPECT_EQ(Text(*pending, row + "Time").substr(10), " 09:30:15.123");
  // Accept has three states: "" while the request is pending, then "Tr" or "Fa". An answer time
  // goes with the last two only.
  EXPECT_EQ(Text(*pending, row + "ReplyTime") + Text(*pending, row + "Accept"), "") << "pending";
  EXPECT_EQ(Text(*pending, row + "Name") + Text(*pending, row + "UserAccount") + Text(*pending, row + "UserBelong"),
            "龙岗工作室user100成员组");
  EXPECT_EQ(Text(*pending, row + "TrustCapital") + "/" + Text(*pending, row + "ContributeIncome"), "12000000/150000");
  EXPECT_TRUE(Says(*Ask("JoinWorkroom!QueryList", JoinBody("<MinTrustCapital>many</MinTrustCapital>")), "numeric"))
      << "a bound that is no number is refused with its reason";
}

TEST_F(WorkroomServerTest, OnlyTheAdministratorDealsWithARequestAndOnlyOnce) {
  const auto deal = [this](QorConnection& connection, const std::string& id, const char* accept) {
    return AskAs(connection, "JoinWorkroom!Deal", "<JoinWorkroom><ID>" + id + "</ID><Accept>" + accept +
                                                      "</Accept><Answer>资料齐全</Answer></JoinWorkroom>");
  };
  // Finds the one pending request by the filter and not by a fixed id. With at(0) an empty list
  // throws and the test fails here, instead of reading past the end.
  const std::string pending =
      Column(*Ask("JoinWorkroom!QueryList", JoinBody(std::string(kOwnWorkroom) + "<Dealed>Fa</Dealed>")),
             "JoinWorkrooms/JoinWorkroom/ID")
          .at(0);
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  // The refused attempt has to come first and must not touch the request, since the administrator
  // then deals with the same one while it is still pending.
  EXPECT_EQ(Text(*deal(*customer, pending, "Tr"), "Head/Code"), "-100");
  m_server.Disconnect(std::move(customer));
  EXPECT_EQ(Text(*deal(*m_connection, pending, "Tr"), "Head/Code"), "0");
  EXPECT_TRUE(Says(*deal(*m_connection, pending, "Fa"), "该请求已经处理"));
  EXPECT_EQ(Text(*deal(*m_connection, "x", "Tr"), "Head/Code"), "-100") << "an id that is no number names no request";
  // The applications are listed newest first, and the request just dealt with, that of user 100,
  // is the newest. The checks below read the first row, so they are about that request.
  const auto dealt = Ask("JoinWorkroom!QueryList", JoinBody(std::string(kOwnWorkroom) + "<Op>申请加入</Op>"));
  EXPECT_EQ(Text(*dealt, "Business/JoinWorkrooms/JoinWorkroom/Accept"), "Tr");
  EXPECT_EQ(Text(*dealt, "Business/JoinWorkrooms/JoinWorkroom/Answer"), "资料齐全");
  EXPECT_FALSE(Text(*dealt, "Business/JoinWorkrooms/JoinWorkroom/ReplyTime").empty());
  // Puts the request back to pending directly in the table, because a dealt one cannot be dealt
  // with again. The filter for pending requests finds its one row through this.
  s_server->Execute("UPDATE dbo.JoinRequest SET accept = NULL, answer = '', reply_time = NULL WHERE id = " + pending);
}

TEST_F(WorkroomServerTest, AnInvitationNamesItsUserByIdOrAccountAndCanBeWithdrawnWhilePending) {
  const auto invite = [this](const std::string& user) {
    return Ask("JoinWorkroom", "<JoinWorkroom>" + std::string(kOwnWorkroom) + "<UserID>" + user +
                                   "</UserID><Op>邀请加入</Op><Remark>欢迎</Remark></JoinWorkroom>");
  };
  // The same UserID element takes an account here and an id in the next call. A text that is
  // neither is answered with a message that the user does not exist.
  const std::string byAccount = Text(*invite("user007"), "Business/JoinWorkroom/ID");
  const std::string byID = Text(*invite("001001000008"), "Business/JoinWorkroom/ID");
  ASSERT_FALSE(byAccount.empty() || byID.empty());
  EXPECT_TRUE(Says(*invite("nobody"), "用户不存在"));
  const auto invited = Ask("JoinWorkroom!QueryList", JoinBody(std::string(kOwnWorkroom) + "<Op>邀请加入</Op>"));
  // Both new invitations stand in front of the stored one, and the later of the two comes first.
  // The last entry is thus the old invitation to user 102, which has already been rejected.
  EXPECT_EQ(Column(*invited, "JoinWorkrooms/JoinWorkroom/UserID"),
            (std::vector<std::string>{"001001000008", "001001000007", "001001000102"}));
  const auto cancel = [this](const std::string& id) {
    return Code("JoinWorkroom!Cancel", "<JoinWorkroom><ID>" + id + "</ID></JoinWorkroom>");
  };
  EXPECT_EQ(cancel(byAccount), "0");
  EXPECT_EQ(cancel(byID), "0");
  // "-100" means here that the id no longer names a request. The rejected one below still exists,
  // so it passes that point and is turned down by its state with "-1".
  EXPECT_EQ(cancel(byID), "-100") << "gone";
  const std::string rejected =
      Column(*invited, "JoinWorkrooms/JoinWorkroom/ID").back();
  EXPECT_EQ(cancel(rejected), "-1") << "a request dealt with stays";
}

TEST_F(WorkroomServerTest, TheWorkroomsAndTheUserCategoriesAreListedForTheChoosers) {
  const auto workrooms = Ask("Workroom!QueryList", "");
  EXPECT_EQ(Column(*workrooms, "Workrooms/Workroom/WorkroomID"),
            (std::vector<std::string>{"001001W00001", "002001W00001", "003001W00001"}));
  // A workroom that does not allow joining is listed as well, with "Fa"; whoever shows the list
  // has to look at the flag.
  EXPECT_EQ(Column(*workrooms, "Workrooms/Workroom/AllowJoin"), (std::vector<std::string>{"Tr", "Fa", "Tr"}));
  // With IsSortGroup the list shrinks to the member group, the one row that ends in "Tr" in the
  // group tree checked at the start.
  EXPECT_EQ(Column(*Ask("QryAllGroup", "<IsSortGroup>Tr</IsSortGroup>"), "Groups/Group/GroupID"),
            std::vector<std::string>{kMembers});
}

TEST_F(WorkroomServerTest, TheSettingsComeWithTheIconInHexAndGoBackWithItInBase64) {
  const std::string body = "<Workroom>" + std::string(kOwnWorkroom) + "</Workroom>";
  const auto stored = Ask("Workroom!Query", body);
  EXPECT_EQ(Text(*stored, "Business/Workroom/Remark"), "龙岗工作室\n服务深圳客户\n欢迎加入");
  EXPECT_EQ(Text(*stored, "Business/Workroom/ServUserID"), "001001000003");
  EXPECT_EQ(Text(*stored, "Business/Workroom/AllowBrowse"), "Tr");
  // Kept for the end of the test, where it is written back to the table. Two hex digits stand for
  // one byte, so 70 bytes give 140 characters.
  const std::string icon = Text(*stored, "Business/Workroom/Icon");
  EXPECT_EQ(icon.substr(0, 8), "424D4600") << "a bitmap of 70 bytes";
  EXPECT_EQ(icon.size(), 140u);

  // The sequence "]]>" would end a CDATA section, so the remark is split inside it: the first
  // section holds "a]]" and the second starts with ">b". The icon is passed as a whole element, or
  // as "" to leave the element out.
  const auto modify = [this](QorConnection& connection, const std::string& icon) {
    return AskAs(connection, "Workroom!ModSettings",
                 "<Workroom>" + std::string(kOwnWorkroom) +
                     "<Name>龙岗工作室</Name><Remark><![CDATA[a]]]]><![CDATA[>b\r\nc]]></Remark>"
                     "<AllowBrowse>Fa</AllowBrowse><ServUserID></ServUserID><MainPath></MainPath>" + icon +
                     "</Workroom>");
  };
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(Text(*modify(*customer, ""), "Head/Code"), "-100");
  m_server.Disconnect(std::move(customer));
  // The '*' is not in the Base64 alphabet, so the request is turned down. The accepted text after
  // it, "Qk0=", stands for the bytes 42 4D, and the line break behind it does no harm.
  EXPECT_TRUE(Says(*modify(*m_connection, "<Icon><![CDATA[Q*k=]]></Icon>"), "图标不是有效的Base64文本"));
  const auto saved = modify(*m_connection, "<Icon><![CDATA[Qk0=\r\n]]></Icon>");
  EXPECT_EQ(Text(*saved, "Head/Code"), "0") << Text(*saved, "Head/Msg");
  const auto changed = Ask("Workroom!Query", body);
  EXPECT_EQ(Text(*changed, "Business/Workroom/Remark"), "a]]>b\nc") << "the split sections joined, CR LF read as LF";
  EXPECT_EQ(Text(*changed, "Business/Workroom/Icon"), "424D");
  // AllowBrowse gives "Fa" and the emptied ServUserID gives "", so the joined text is "Fa". An
  // element sent empty clears its field, while an Icon element left out keeps the stored icon.
  EXPECT_EQ(Text(*changed, "Business/Workroom/AllowBrowse") + Text(*changed, "Business/Workroom/ServUserID"), "Fa");
  EXPECT_EQ(Text(*modify(*m_connection, ""), "Head/Code"), "0");
  EXPECT_EQ(Text(*Ask("Workroom!Query", body), "Business/Workroom/Icon"), "424D") << "no icon keeps the stored one";

  // Restores the row as the first query found it. The main path is among the columns because the
  // modification sent it empty, and the icon is decoded from the hex text saved above.
  s_server->Execute("UPDATE dbo.Workroom SET remark = E'龙岗工作室\\n服务深圳客户\\n欢迎加入', allow_browse = 1, "
                    "serv_user_id = '001001000003', main_path = 'http://127.0.0.1/workroom/', icon = decode('" +
                    icon + "', 'hex') WHERE id = '001001W00001'");
}

std::string ServiceBody(const std::string& id, const std::string& port, const std::string& password) {
  // The workroom is fixed, so a service added with this body appears in the list of that workroom.
  // Port and password are parameters because the test varies them.
  return "<Service><ServiceID>" + id + "</ServiceID><Name>行情服务</Name><Type>委托处理</Type><IP>127.0.0.1</IP><Port>" +
         port + "</Port><ReplyToClient>Tr</ReplyToClient><NeedSaveSet>Fa</NeedSaveSet><LimitGroupID></LimitGroupID>"
         "<Password>" + password + "</Password><Level>3</Level><Reserved></Reserved>" + kOwnWorkroom +
         "<IsStaticIP>Tr</IsStaticIP></Service>";
}

TEST_F(WorkroomServerTest, ServicesAreListedQueriedAddedChangedAndDeleted) {
  const auto list = [this] {
    return Column(*Ask("Service!QueryList", "<Service>" + std::string(kOwnWorkroom) + "</Service>"),
                  "Services/Service/ServiceID");
  };
  EXPECT_EQ(list(), (std::vector<std::string>{"WT001", "WT002"}));
  // The news viewer asks by type alone, and takes its category file's address from "Reserved".
  s_server->Execute("INSERT INTO dbo.Service (id, workroom_id, name, type, reserved) VALUES ('ZX001', '002001W00001', "
                    "'资讯', '指定资讯', 'http://127.0.0.1/news/Tyrn_NEWS.ini')");
  // No workroom is named, and the service found belongs to 002001W00001: the type alone selects
  // it, across workrooms.
  const auto news = Ask("Service!QueryList", "<Service><Type>指定资讯</Type><CheckLevel>true</CheckLevel></Service>");
  EXPECT_EQ(Column(*news, "Services/Service/ServiceID"), std::vector<std::string>{"ZX001"});
  EXPECT_EQ(Column(*news, "Services/Service/Reserved"), std::vector<std::string>{"http://127.0.0.1/news/Tyrn_NEWS.ini"});
  s_server->Execute("DELETE FROM dbo.Service WHERE id = 'ZX001'");
  const auto first = Ask("Service!Query", "<Service><ServiceID>WT001</ServiceID></Service>");
  EXPECT_EQ(Text(*first, "Business/Service/LimitGroupID"), kCustomers);
  EXPECT_EQ(Text(*first, "Business/Service/Port"), "7001");
  EXPECT_EQ(Text(*first, "Business/Service/ReplyToClient") + Text(*first, "Business/Service/IsStaticIP"), "TrFa");
  EXPECT_EQ(Text(*first, "Business/Service/Password").size(), 32u);
  EXPECT_EQ(Text(*Ask("Service!Query", "<Service><ServiceID>WT002</ServiceID></Service>"),
                 "Business/Service/SetInfoSortID"),
            "001001C00002");

  EXPECT_EQ(Code("Service!Insert", ServiceBody("WT003", "7003", "secret")), "0");
  // The three refusals are told apart by their messages: a code already in use, no code at all,
  // and a port of 70000, which is above the highest possible port of 65535.
  EXPECT_TRUE(Says(*Ask("Service!Insert", ServiceBody("WT003", "7003", "")), "服务代码已存在"));
  EXPECT_TRUE(Says(*Ask("Service!Insert", ServiceBody("", "7003", "")), "请输入服务代码"));
  EXPECT_TRUE(Says(*Ask("Service!Modify", ServiceBody("WT003", "70000", "")), "无效的端口"));
  EXPECT_EQ(Code("Service!Modify", ServiceBody("WT003", "7004", "secret")), "0");
  const auto changed = Ask("Service!Query", "<Service><ServiceID>WT003</ServiceID></Service>");
  // The two values are joined without a separator, so "70043" is port 7004 followed by level 3.
  EXPECT_EQ(Text(*changed, "Business/Service/Port") + Text(*changed, "Business/Service/Level"), "70043");
  EXPECT_EQ(list(), (std::vector<std::string>{"WT001", "WT002", "WT003"}));
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  const std::string deleteBody = "<Service><ServiceID>WT003</ServiceID></Service>";
  // The bodies are ones the administrator could send with success: WT004 is a new code and WT003
  // exists. The refusals therefore come from the customer's rights, and WT003 is still there for
  // the deletion below.
  for (const auto& [operation, body] : {std::pair{"Service!Insert", ServiceBody("WT004", "7004", "")},
                                        std::pair{"Service!Modify", ServiceBody("WT003", "7004", "")},
                                        std::pair{"Service!Delete", deleteBody}})
    EXPECT_EQ(Text(*AskAs(*customer, operation, body), "Head/Code"), "-100") << operation;
  m_server.Disconnect(std::move(customer));
  EXPECT_EQ(Code("Service!Delete", "<Service><ServiceID>WT003</ServiceID></Service>"), "0");
  // The service no longer exists, so the rights check has nothing to decide about and answers
  // "-100". A file deleted twice gives "-1" in the next test, because the right is checked on its
  // category, which is still there.
  EXPECT_EQ(Code("Service!Delete", "<Service><ServiceID>WT003</ServiceID></Service>"), "-100") << "gone";
  EXPECT_EQ(list(), (std::vector<std::string>{"WT001", "WT002"}));
}

TEST_F(WorkroomServerTest, TheFilesOfACategoryAreListedAndDeletedAndUsersCountedByCategory) {
  const std::string sort = "<InfoSort><InfoSortID>001001C00001</InfoSortID></InfoSort>";
  const auto files = Ask("QryFileList", sort);
  EXPECT_EQ(Column(*files, "Files/File/FileName"), (std::vector<std::string>{"needchkfile.xml", "营业部简介.doc"}));
  EXPECT_EQ(Column(*files, "Files/File/Size"), (std::vector<std::string>{"82", "2048"}));
  EXPECT_EQ(Text(*files, "Business/Files/File/ModifyTime"), "2010-08-13 09:30:00");
  std::unique_ptr<QorConnection> customer = m_server.Connect(kCustomer);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(Text(*AskAs(*customer, "DelFile", "<File><FileName>营业部简介.doc</FileName></File>" + sort), "Head/Code"),
            "-100")
      << "deleting a file needs the right to delete in its category";
  m_server.Disconnect(std::move(customer));
  EXPECT_EQ(Code("DelFile", "<File><FileName>营业部简介.doc</FileName></File>" + sort), "0");
  EXPECT_EQ(Code("DelFile", "<File><FileName>营业部简介.doc</FileName></File>" + sort), "-1");
  EXPECT_EQ(Column(*Ask("QryFileList", sort), "Files/File/FileName"), std::vector<std::string>{"needchkfile.xml"});
  // Inserts the deleted file's row again with its former name and size, so that the category has
  // both files as before.
  s_server->Execute("INSERT INTO dbo.WorkroomFile (sort_code, name, size, modify_time) VALUES ('001001C00001', "
                    "'营业部简介.doc', 2048, TIMESTAMP '2010-08-12 16:05:00')");

  const auto stat = [this](const char* group) {
    return Ask("StatUser!ByBelongGroup", "<StatUser><GroupID>" + std::string(group) + "</GroupID></StatUser>");
  };
  const auto members = stat(kMembers);
  EXPECT_EQ(Column(*members, "StatUsers/StatUser/BelongGroupID"), std::vector<std::string>{kMembers});
  const std::string row = "Business/StatUsers/StatUser/";
  EXPECT_EQ(Text(*members, row + "UserBelong") + Text(*members, row + "Total"), "成员组250");
  // A group id that does not exist gives an empty list, not a row with the total 0.
  EXPECT_EQ(Column(*stat("001001G09999"), "StatUsers/StatUser/Total"), std::vector<std::string>{});
}

}  // namespace
}  // namespace qorserver
