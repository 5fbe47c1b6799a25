/*
 * Tests how the manager stores quick reply categories, phrases and contacts in quick.mdb and
 * user.mdb. The save methods take a flag: true appends the records, false first looks for a stored
 * one with the same key and overwrites it. The key is the id for categories and contacts but the
 * time for phrases. Some saves also change the caller's records, which the tests check beside the
 * stored rows.
 */
#include "db_test_support.h"

namespace {

class DbQuickTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    manager_.CreateDatabases();
  }
  std::vector<QUICK_INFO> Phrases(int typeId) {
    std::vector<QUICK_INFO> phrases;
    manager_.ReadQuickInfos(phrases, typeId);
    return phrases;
  }
  std::vector<QUICK_TYPE> Types() {
    std::vector<QUICK_TYPE> types;
    manager_.ReadQuickTypes(types);
    return types;
  }

  CKivDBManager manager_;
};

TEST_F(DbQuickTest, CategoriesAreStoredOverwrittenByIdAndReadInStoredOrder) {
  EXPECT_TRUE(Types().empty());
  QUICK_TYPE defaults[] = {{0, "历史"}, {1, "常用"}, {2, "问候"}};
  ASSERT_EQ(manager_.SaveQuickTypes(defaults, false), 1);
  QUICK_TYPE changes[] = {{1, "工作"}, {7, "新"}};
  // Id 1 is overwritten in its place and id 7 is appended, so 3 + 2 records make 4 rows.
  ASSERT_EQ(manager_.SaveQuickTypes(changes, false), 1);
  const std::vector<QUICK_TYPE> types = Types();
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(types[1].nTypeId, 1);
  EXPECT_EQ(types[1].strName, "工作");
  EXPECT_EQ(types[3].nTypeId, 7);
}

TEST_F(DbQuickTest, ACategoryIdOutsideZeroTo255FailsWithANoticeAndTheOthersAreStored) {
  // 256 is one past the range. The call reports failure as a whole, yet goes on to store the
  // category after it.
  QUICK_TYPE types[] = {{1, "a"}, {256, "b"}, {2, "c"}};
  EXPECT_EQ(manager_.SaveQuickTypes(types, true), 0);
  EXPECT_EQ(Types().size(), 2u);
  const auto notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests the beginning of the notice.
  EXPECT_EQ(notices[0].text.rfind("添加快捷回复分组记录错误：", 0), 0u);
}

TEST_F(DbQuickTest, SavingReportsFailureWhenQuickMdbCannotBeOpened) {
  ASSERT_EQ(DeleteFile(manager_.DatabasePath("quick.mdb")), TRUE);
  QUICK_TYPE type{1, "a"};
  QUICK_INFO phrase{1, 0, 5, "p"};
  for (bool appendAll : {true, false}) {
    EXPECT_EQ(manager_.SaveQuickTypes(std::span(&type, 1), appendAll), 0);
    EXPECT_EQ(manager_.SaveQuickInfos(std::span(&phrase, 1), appendAll), 0);
  }
  // Filled beforehand: a read that cannot open the file leaves the vector as it was.
  std::vector<QUICK_TYPE> untouched{type};
  manager_.ReadQuickTypes(untouched);
  EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(DbQuickTest, LongNamesAreCutInTheRecordAtACharacterBoundary) {
  // At two bytes a character, 130 characters take 260 bytes. The 254 that remain are 127 whole
  // characters.
  std::string name;
  for (int i = 0; i < 130; ++i) name += "长";
  QUICK_TYPE type{3, name};
  ASSERT_EQ(manager_.SaveQuickTypes(std::span(&type, 1), true), 1);
  // The cut is made in the caller's record too, so it equals what is stored.
  EXPECT_EQ(type.strName.GetLength(), 254);
  EXPECT_EQ(Types().at(0).strName, type.strName);
}

TEST_F(DbQuickTest, CategoryZeroGivesThePhrasesInUseOfEveryCategory) {
  // The second number is nCount. Category 0 gives the phrases of both categories whose count is
  // above 0, while category 3 gives its own, including the one with count 0.
  QUICK_INFO phrases[] = {{3, 0, 10, "unused"}, {3, 2, 11, "used"}, {4, 1, 12, "other"}};
  ASSERT_EQ(manager_.SaveQuickInfos(phrases, true), 1);
  std::vector<std::string> inUse, ofThree;
  for (const QUICK_INFO& phrase : Phrases(0)) inUse.push_back(phrase.strText.GetString());
  for (const QUICK_INFO& phrase : Phrases(3)) ofThree.push_back(phrase.strText.GetString());
  EXPECT_EQ(inUse, (std::vector<std::string>{"used", "other"}));
  EXPECT_EQ(ofThree, (std::vector<std::string>{"unused", "used"}));
}

TEST_F(DbQuickTest, UpdatingAPhraseByItsTimeMovesItsTimeToNow) {
  // Two phrases share the time that serves as key, so an update by 100 fits both. The first stored
  // one must change and the other stay.
  QUICK_INFO phrases[] = {{1, 0, 100, "first"}, {1, 0, 100, "same second"}};
  ASSERT_EQ(manager_.SaveQuickInfos(phrases, true), 1);
  QUICK_INFO edited{1, 1, 100, "edited"};
  ASSERT_EQ(manager_.SaveQuickInfos(std::span(&edited, 1), false), 1);
  // The new time is written back to the caller's record. Without it the second save would look for
  // 100 again and overwrite "same second".
  EXPECT_EQ(edited.nTime, static_cast<int>(kNow));
  edited.nCount = 2;
  ASSERT_EQ(manager_.SaveQuickInfos(std::span(&edited, 1), false), 1);
  const std::vector<QUICK_INFO> stored = Phrases(1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].strText, "edited");
  EXPECT_EQ(stored[0].nCount, 2);
  EXPECT_EQ(stored[0].nTime, static_cast<int>(kNow));
  EXPECT_EQ(stored[1].strText, "same second");
  // No phrase has the time 555, so this one is appended and keeps its time.
  QUICK_INFO fresh{1, 0, 555, "new"};
  ASSERT_EQ(manager_.SaveQuickInfos(std::span(&fresh, 1), false), 1);
  EXPECT_EQ(fresh.nTime, 555);
  EXPECT_EQ(Phrases(1).size(), 3u);
}

TEST_F(DbQuickTest, ContactsAreAppendedOrOverwrittenByTheirId) {
  FRIEND_INFO contacts[2];
  win::CopyToField(contacts[0].szUserID, "001001000002");
  // Both kinds of quotes, to show that finding a contact by id works with characters that have a
  // meaning in SQL.
  win::CopyToField(contacts[1].szUserID, "it's\"odd");
  contacts[0].strNickname = "张三";
  contacts[1].strSex = "男人";  // longer than its two-byte field
  ASSERT_EQ(manager_.SaveUserInfo(contacts, true), 1);
  // Unlike a category name, the caller's value stays whole; the stored one is cut to its first
  // character.
  EXPECT_EQ(contacts[1].strSex, "男人");
  contacts[1].nGroup = 4;
  ASSERT_EQ(manager_.SaveUserInfo(std::span(&contacts[1], 1), false), 1);

  AdoConnectionPtr connection;
  ASSERT_EQ(AdoOpenDatabase(connection, manager_.DatabasePath("user.mdb"), ""), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM UserInfo WHERE USER_ID=?", {"it's\"odd"});
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(AdoGetFieldString(rows, "USER_GROUP", true), "4");
  EXPECT_EQ(AdoGetFieldString(rows, "USER_SEX", false), "男");
  // Still two rows, so the second save overwrote the contact.
  EXPECT_EQ(AdoOpenRecordset(connection, "SELECT * FROM UserInfo")->RecordCount(), 2);
}

TEST_F(DbQuickTest, OptionWordsAreStoredAsSigned32BitValuesAndReadBackWhole) {
  struct Case {
    DWORD options;
    const char* stored;
  } cases[] = {
      {0, "0"},
      {kFriendOptionBlocked, "32"},
      {0x7FFFFFFF, "2147483647"},
      {0x80000000, "-2147483648"},
      {0xFFFFFFFF, "-1"},
  };
  for (const Case& c : cases) {
    FRIEND_INFO contact;
    win::CopyToField(contact.szUserID, "001001000002");
    contact.dwOptions = c.options;
    // The first round appends the contact and the later ones overwrite it by id, so one row is
    // expected throughout.
    EXPECT_EQ(manager_.SaveUserInfo(std::span(&contact, 1), false), 1) << c.stored;
    EXPECT_TRUE(zylfc::RecordedNotices().empty()) << c.stored;

    AdoConnectionPtr connection;
    ASSERT_EQ(AdoOpenDatabase(connection, manager_.DatabasePath("user.mdb"), ""), 1);
    AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT USER_OPTION FROM UserInfo");
    ASSERT_EQ(rows->RecordCount(), 1) << c.stored;
    EXPECT_EQ(AdoGetFieldString(rows, "USER_OPTION", true), c.stored);
    EXPECT_EQ(static_cast<DWORD>(AdoGetFieldInt(rows, "USER_OPTION")), c.options);
  }
}

TEST_F(DbQuickTest, ContactsAreNotStoredWithoutUserMdb) {
  ASSERT_EQ(DeleteFile(manager_.DatabasePath("user.mdb")), TRUE);
  FRIEND_INFO contact;
  EXPECT_EQ(manager_.SaveUserInfo(std::span(&contact, 1), false), 0);
}

}  // namespace
