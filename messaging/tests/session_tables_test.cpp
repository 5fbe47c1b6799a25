/*
 * Drives the session's tables directly, without a network. Each test fills contacts through
 * AppendContacts or hands a built answer tree to a Read method, then looks at rows, hits, notices
 * and labels. Contacts are addressed by row number, and the sorted index leads from a user id to
 * the rows holding it, so a user listed in several groups has several rows. Many expected numbers
 * rest on the seven rows of FillContacts, and changing their order or count shifts those
 * expectations.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ZylQorQQResource.h"
#include "murmelo_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "win/clock.h"
#include "win/profile.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"

namespace {

class SessionTablesTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    MurmeloRootTest::SetUp();
    session_.m_myInfo.strUserID = "me";
    // Groups 0 to 2 exist; a test below relies on 3 being the first number outside the table.
    session_.m_groups.Replace(std::vector<GROUP_INFO>(3));
  }
  // Users listed in several groups: "li" in groups 0, 1 and 2, "wang" in 0 and 2.
  void FillContacts() {
    // The order fixes the row numbers the tests expect: li is in rows 0, 3 and 5, wang in 1 and 4,
    // zhao in 2 and 张三 in 6. The next row appended gets number 7.
    const std::vector<FRIEND_INFO> rows = {ContactRow("li", 0, "10.0.0.1:1"), ContactRow("wang", 0),
                                           ContactRow("zhao", 1),  ContactRow("li", 1, "10.0.0.1:1"),
                                           ContactRow("wang", 2),  ContactRow("li", 2, "10.0.0.1:1"),
                                           ContactRow("张三", 2)};
    session_.AppendContacts(rows);
  }
  std::unique_ptr<CResponse> Answer(LPCSTR name, int group, std::unique_ptr<CQorNode> tree) {
    auto answer = CResponse::CreateSucceeded(name, std::move(tree));
    // The context carries the group that was asked about; ReadGroupUsers puts the users it adds
    // into that group.
    answer->m_dwContext = static_cast<DWORD_PTR>(group);
    return answer;
  }

  TestSession session_;
};

// The result is the user's lowest row, or -1. With collect 1 the hits list all his rows in
// ascending order; with 0 they end up empty, even right after a search that filled them. Ids match
// whole and by case: neither "Li" nor "lii" finds "li".
TEST_F(SessionTablesTest, FindUserIndexFindsEveryRowOfAUser) {
  FillContacts();
  const struct {
    const char* id;
    int collect;
    int row;
    std::vector<int> hits;
  } cases[] = {
      {"li", 1, 0, {0, 3, 5}},  {"li", 0, 0, {}},      {"wang", 1, 1, {1, 4}}, {"zhao", 1, 2, {2}},
      {"张三", 1, 6, {6}},      {"Li", 1, -1, {}},     {"", 1, -1, {}},       {"lii", 1, -1, {}},
      {"a", 1, -1, {}},         {"zzzz", 1, -1, {}},   {"li-but-far-too-long-id", 1, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CQQDisplayLock lock;
    EXPECT_EQ(session_.FindUserIndex(c.id, c.collect), c.row);
    EXPECT_EQ(session_.m_userIndex.Hits(), c.hits);
  }
  EXPECT_EQ(session_.FindUser("zhao", 0), session_.GetUser(2));
  EXPECT_EQ(session_.FindUser("nobody", 0), nullptr);
  EXPECT_EQ(session_.GetUser(7), nullptr);
  EXPECT_EQ(session_.GetUser(-1), nullptr);
  // Rows 0, 3 and 5 share this address, and the first of them is returned.
  EXPECT_EQ(session_.FindUserByAddress("10.0.0.1:1"), session_.GetUser(0));
}

// Searches of parts of the index stay inside the index and inside the range asked.
TEST_F(SessionTablesTest, SearchStaysInsideTheIndex) {
  FillContacts();
  // Positions here count along the sorted index and are not row numbers: li takes 0 to 2, wang 3
  // and 4, zhao 5 and 张三 6. So 0..2 can't find 张三, while 6..6 finds it.
  CUserSortIndex& index = session_.m_userIndex;
  const struct {
    int low, high;
    const char* id;
    bool found;
  } cases[] = {{-5, 100, "zhao", true}, {0, 0, "li", true}, {6, 6, "张三", true}, {3, 2, "li", false},
               {7, 9, "li", false},     {-9, -1, "li", false}, {0, 2, "张三", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " " + c.id);
    // Search is called directly here with collecting on, so each case starts from an empty hit
    // list.
    index.ClearHits();
    const int position = index.Search(c.low, c.high, c.id, 1);
    EXPECT_EQ(position >= 0, c.found);
    if (c.found) {
      // A low end below zero counts as 0: for -5..100 the position found must be at least 0.
      EXPECT_GE(position, std::max(c.low, 0));
    }
  }
}

TEST_F(SessionTablesTest, OneRowIsSearchedLinearly) {
  const FRIEND_INFO row = ContactRow("solo");
  session_.AppendContacts({&row, 1});
  EXPECT_EQ(session_.FindUserIndex("solo", 1), 0);
  EXPECT_EQ(session_.m_userIndex.Hits(), std::vector<int>{0});
}

TEST_F(SessionTablesTest, AppendingKeepsTheTableUnderItsCap) {
  // The table takes at most kMaxRows - 1 rows. With kMaxRows - 2 filled, one of the next three
  // fits, and a further try adds none; AppendContacts returns how many went in.
  const std::vector<FRIEND_INFO> many(CRowTable<FRIEND_INFO>::kMaxRows - 2, ContactRow("x"));
  EXPECT_EQ(session_.AppendContacts(many), CRowTable<FRIEND_INFO>::kMaxRows - 2);
  const std::vector<FRIEND_INFO> three = {ContactRow("a"), ContactRow("b"), ContactRow("c")};
  EXPECT_EQ(session_.AppendContacts(three), 1);
  EXPECT_EQ(session_.m_contacts.GetCount(), CRowTable<FRIEND_INFO>::kMaxRows - 1);
  EXPECT_EQ(session_.AppendContacts(three), 0);
  // Rows are taken from the front of the batch, so the one that fitted is "a", in the last row.
  EXPECT_EQ(session_.FindUserIndex("a", 0), CRowTable<FRIEND_INFO>::kMaxRows - 2);
}

TEST_F(SessionTablesTest, GroupUsersAddRowsAndSkipTheOwnUser) {
  FillContacts();
  auto tree = std::make_unique<CQorNode>("Answer");
  // Of these three, "me" is the logged-in user and gets no row. The other two follow the seven
  // contacts as rows 7 and 8, which makes nine.
  for (const char* id : {"me", "sun", "一个很长的用户编号超过字段"}) {
    CQorNode* user = tree->AddMultiLevelNode("Users/User");
    user->AddNode("UserID", id);
    user->AddNode("UserAccount", (std::string(id) + "@srv").c_str());
    user->AddNode("Face", "12");
    user->AddNode("Job", "经理");
  }
  auto answer = Answer("QryGroupUser", 2, std::move(tree));
  EXPECT_EQ(session_.ReadGroupUsers(answer.get()), 1);
  EXPECT_EQ(session_.m_myInfo.bGroupMember, 1);
  ASSERT_EQ(session_.m_contacts.GetCount(), 9);
  const FRIEND_INFO* sun = session_.FindUser("sun", 0);
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->nGroup, 2);
  EXPECT_EQ(sun->nFace, 12);
  EXPECT_EQ(sun->nStatus, kFriendOffline);
  EXPECT_EQ(sun->nListed, 1);
  // The answer has no nickname node, yet the row has one: "sun", which is both the id and the
  // account's part before the @.
  EXPECT_EQ(sun->strNickname, "sun");
  // Cut to the 15 bytes of the field at a character boundary: seven characters.
  EXPECT_EQ(win::FieldText(session_.GetUser(8)->szUserID), "一个很长的用户");
}

TEST_F(SessionTablesTest, EachUserIdHasAMessageNumberOfItsOwn) {
  // Only the plain decimal spelling of a value from 0 to 2147483647 stands for itself.
  for (const auto& [id, number] : {std::pair{"1001", 1001}, {"0", 0}, {"2147483647", 2147483647}})
    EXPECT_EQ(session_.UserMessageNumber(id), number) << id << ": a plain number is its own value";
  // Leading zeros, a value one above the int range, a sign, an empty id and letters all fall
  // outside that rule. Their numbers are negative, so they can't meet a plain id's number.
  const std::vector<const char*> others = {"003001000001", "004002000007", "01001", "2147483648", "-5", "", "u1"};
  std::map<int, const char*> idOfNumber;
  for (const char* id : others) {
    const int number = session_.UserMessageNumber(id);
    EXPECT_LT(number, 0) << id;
    // emplace keeps the first id under a number, so a shared number would leave the map smaller
    // than the list.
    idOfNumber.emplace(number, id);
  }
  EXPECT_EQ(idOfNumber.size(), others.size()) << "no two ids share a number";
  for (const auto& [number, id] : idOfNumber) EXPECT_EQ(session_.UserMessageNumber(id), number) << id << " keeps it";
}

// Faces 0 to 85 are kept and anything else becomes 0, including 86, -1 and a number too long for
// an int. Reading skips a leading blank and stops at the first non-digit, so " 7x" gives 7.
TEST_F(SessionTablesTest, AGroupUsersFaceIsOneTheFaceListsHold) {
  const struct {
    const char* text;
    int face;
  } cases[] = {{"0", 0}, {"12", 12}, {"85", 85}, {" 7x", 7}, {"", 0}, {"86", 0}, {"-1", 0}, {"2147483647", 0},
               {"99999999999", 0}};
  for (const auto& c : cases) {
    CQorNode user("User");
    user.AddNode("UserID", "sun");
    user.AddNode("Face", c.text);
    EXPECT_EQ(CKivNetSession::GroupUserRow(user, 1).nFace, c.face) << '"' << c.text << '"';
  }
}

TEST_F(SessionTablesTest, AnswersThatDontFitChangeNothing) {
  auto noUsers = Answer("QryGroupUser", 0, std::make_unique<CQorNode>("Answer"));
  EXPECT_EQ(session_.ReadGroupUsers(noUsers.get()), 0);
  ASSERT_EQ(session_.m_lstNotices.size(), 1u);
  EXPECT_EQ(session_.m_lstNotices.back(), "查询组用户列表失败：\n无法找到用户节点！！");
  // This tree lacks users too, but group 3 doesn't exist: the answer is passed over with result 1
  // and no second notice, where the one for group 0 gave 0 and a notice.
  auto otherGroup = Answer("QryGroupUser", 3, std::make_unique<CQorNode>("Answer"));
  EXPECT_EQ(session_.ReadGroupUsers(otherGroup.get()), 1);
  auto failed = CResponse::CreateFailed("QryGroupUser", "x");
  EXPECT_EQ(session_.ReadOnlineUsers(failed.get()), 1);
  EXPECT_EQ(session_.m_contacts.GetCount(), 0);
  EXPECT_EQ(session_.m_lstNotices.size(), 1u);
}

TEST_F(SessionTablesTest, OnlineUsersReachEveryRowOfTheUser) {
  FillContacts();
  auto tree = std::make_unique<CQorNode>("Answer");
  // Each entry is id, address and login status. "me" has no contact row, and zhao comes without an
  // address.
  const char* online[][3] = {{"wang", "10.0.0.2:1", "0"}, {"me", "10.0.0.3:1", "0"}, {"zhao", "", "0"}};
  for (const auto& user : online) {
    CQorNode* node = tree->AddMultiLevelNode("OnlineUsers/OnlineUser");
    node->AddNode("Id", user[0]);
    node->AddNode("DN", user[1]);
    node->AddNode("LoginStatus", user[2]);
  }
  auto answer = Answer("OnlineUser!GetList", 0, std::move(tree));
  EXPECT_EQ(session_.ReadOnlineUsers(answer.get()), 1);
  // Both of wang's rows must change, since each group shows its own row.
  for (int row : {1, 4}) {
    EXPECT_EQ(session_.GetUser(row)->strNetAddress, "10.0.0.2:1");
    EXPECT_EQ(session_.GetUser(row)->nStatus, kFriendOnline);
  }
  // Being in the online list is not enough: with an empty address zhao stays offline.
  EXPECT_EQ(session_.GetUser(2)->nStatus, kFriendOffline);
}

TEST_F(SessionTablesTest, ContactLabels) {
  session_.m_strConfigFile = "C:\\ZylQor\\kivconfig.ini";
  ::WritePrivateProfileStringA("UserConfigInfo", "li", "老朋友", session_.m_strConfigFile);
  FRIEND_INFO online = ContactRow("li", 0, "10.0.0.1:1");
  online.nStatus = kFriendOnline;
  online.nFace = 4;
  online.strJob = "经理";
  FRIEND_INFO blocked = online;
  // Only the id changes, so the label below still shows li's nickname; being blocked replaces the
  // online state in it.
  win::CopyToField(blocked.szUserID, "wang");
  blocked.dwOptions = kFriendOptionBlocked;
  FRIEND_INFO noAddress = ContactRow("zhao");
  noAddress.nStatus = kFriendOnline;
  int image = 0;
  DWORD order = 0;
  EXPECT_EQ(session_.GetContactLabel(online, image, order), "昵称li ： 经理 （在线） - 老朋友");
  // Online images start at 2, so face 4 gives 2 + 4 = 6.
  EXPECT_EQ(image, 6);
  EXPECT_EQ(order, CKivNetSession::kOrderShown);
  EXPECT_EQ(session_.GetContactLabel(blocked, image, order), "昵称li ： 经理（阻止）");
  EXPECT_EQ(session_.GetContactLabel(noAddress, image, order), "昵称zhao");
  EXPECT_EQ(order, CKivNetSession::kOrderOffline);
  // GetContactLabel writes to the row it is given: an online contact without an address is set to
  // offline.
  EXPECT_EQ(noAddress.nStatus, kFriendOffline);
  EXPECT_EQ(image, 2);  // the image of the status it had
  FRIEND_INFO customFace = online;  // no resource object, so no custom picture: face 0 of its state
  customFace.nFace = 85;
  customFace.nStatus = kFriendAway;
  session_.GetContactLabel(customFace, image, order);
  // The away images start at 2 + 2 * 85 = 172, and face 0 adds nothing to that.
  EXPECT_EQ(image, 2 + 2 * 85);
}

TEST_F(SessionTablesTest, Notices) {
  session_.AddNotice("");
  EXPECT_TRUE(session_.m_lstNotices.empty());
  session_.AddNotice("一");
  session_.AddNotice("二");
  // This notice of the lost connection drops the ones before it, so one of three remains; the
  // empty text above was never added.
  session_.AddNotice("服务器已断开连接!请重新登录");
  ASSERT_EQ(session_.m_lstNotices.size(), 1u);
  EXPECT_EQ(session_.m_lstNotices.front(), "服务器已断开连接!请重新登录");
}

// The number decides where a bit is stored: 1 goes to m_nOptionBits, 129 to m_nRefGroupFlags, and
// 40 to the first option word as bit 40 - 32 = 8. Numbers 130 and -1 are refused with false.
TEST_F(SessionTablesTest, OptionBitsByNumber) {
  EXPECT_TRUE(session_.SetOptionBit(1, true));
  EXPECT_TRUE(session_.SetOptionBit(129, true));
  EXPECT_TRUE(session_.SetOptionBit(40, true));
  EXPECT_EQ(session_.m_nOptionBits, CKivNetSession::kOptionOfflineRecords);
  EXPECT_EQ(session_.m_nRefGroupFlags, CKivNetSession::kRefGroupMember);
  EXPECT_EQ(session_.m_nOptionWords[0], 1u << 8);
  EXPECT_FALSE(session_.SetOptionBit(130, true));
  EXPECT_FALSE(session_.SetOptionBit(-1, true));
  EXPECT_TRUE(session_.SetOptionBit(129, false));
  EXPECT_FALSE(session_.IsOptionBitSet(129));
  EXPECT_TRUE(session_.IsOptionBitSet(40));
}

TEST_F(SessionTablesTest, AccountsGetTheOwnServerPart) {
  session_.m_myInfo.strAccount = "me@branch";
  // The part from the @ on is taken from the user's own account and added only where the account
  // has no @ yet; even an empty one becomes "@branch".
  const struct {
    const char* account;
    const char* completed;
  } cases[] = {{"li", "li@branch"}, {"li@other", "li@other"}, {"", "@branch"}};
  for (const auto& c : cases) {
    CString account = c.account;
    session_.CompleteAccount(account);
    EXPECT_EQ(account, c.completed);
  }
  // With nothing before the @ in the own account, there is no completion and "li" stays as it is.
  session_.m_myInfo.strAccount = "@branch";
  CString account = "li";
  session_.CompleteAccount(account);
  EXPECT_EQ(account, "li");
}

TEST_F(SessionTablesTest, NewUserListIsKeptOnlyOnTheDayItWasWritten) {
  // The clock starts at the real time because the file written below gets its date from the real
  // system.
  win::ManualClock& clock = win::UseManualClock(std::time(nullptr));
  zylfc::SetSystemInformation(zylfc::kSystemInfoUserData, "C:\\ZylQor\\users\\me");
  const std::filesystem::path folder = root_ / "c/zylqor/users/me";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "NewUserList.txt") << "li;wang;";
  session_.LoadNewUserLists();
  EXPECT_EQ(session_.m_strNewUserList, "li;wang;");

  // A full day in milliseconds, 86,400,000, reaches the next date whatever the time of day; the
  // list is then emptied and its file deleted.
  clock.Advance(24ull * 3600 * 1000);
  session_.LoadNewUserLists();
  EXPECT_TRUE(session_.m_strNewUserList.IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(folder / "NewUserList.txt"));
  win::UseRealClock();
}

TEST_F(SessionTablesTest, EnsureContactOpensKnownUsersAndAddsStrangers) {
  CZylQorQQResource resource;
  FillContacts();
  session_.EnsureContact("zhao");
  session_.EnsureContact("me");
  session_.EnsureContact("stranger");
  // zhao is known and opens as row 2, "me" opens nothing, and the stranger is queried, then added
  // and opened as row 7.
  EXPECT_EQ(session_.m_openedRows, (std::vector<int>{2, 7}));
  EXPECT_EQ(session_.m_strTreeGroup, "陌生人");
  // From here a query brings no answer, so the message waiting for the unknown user is dropped.
  session_.m_queryAnswers = false;
  session_.m_strPendingHtml = "<p>hi</p>";
  session_.EnsureContact("unknown");
  EXPECT_TRUE(session_.m_strPendingHtml.IsEmpty());
  EXPECT_EQ(session_.m_queried, (std::vector<std::string>{"stranger", "unknown"}));
}

}  // namespace
