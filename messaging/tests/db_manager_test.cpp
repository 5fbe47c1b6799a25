/*
 * Checks how CKivDBManager makes the user's database files, builds the password and deletes
 * records by a selection. Tests call CreateDatabases, change the files through the manager or from
 * outside, and count rows over a connection of their own. Calling CreateDatabases again stands for
 * a later login.
 */
#include <fstream>

#include "db_test_support.h"
#include "win/profile.h"

namespace {

class DbManagerTest : public DbTest {
 protected:
  CString Quick() const { return manager_.DatabasePath("quick.mdb"); }
  // Gives -1 if the file cannot be opened or the table is missing, and 0 for a table that is there
  // but empty, so tests can tell the two apart.
  int CountRows(const CString& path, LPCSTR table) {
    AdoConnectionPtr connection;
    if (AdoOpenDatabase(connection, path, "") != 1) return -1;
    AdoRecordsetPtr rows = AdoOpenRecordset(connection, CString("SELECT * FROM ") + table);
    return rows != nullptr ? static_cast<int>(rows->RecordCount()) : -1;
  }

  CKivDBManager manager_;
};

TEST_F(DbManagerTest, FirstLoginMakesTheFiveFilesWithTheirTables) {
  manager_.SetPassword("001001000001");
  manager_.CreateDatabases();
  const std::pair<const char*, std::vector<const char*>> expected[] = {
      {"user.mdb", {"UserInfo", "GroupInfo"}},
      {"quick.mdb", {"AddContent", "QuickType", "QuickInfo"}},
      {"msg.mdb", {"AddContent"}},
      {"mail.mdb", {"AddContent", "MailInfo", "MailContent", "SysMailInfo", "SysMailContent"}},
      {"file.mdb", {"MyReciveFile"}},
  };
  for (const auto& [file, tables] : expected) {
    // Readable and writable by the owner alone.
    EXPECT_EQ(FileMode(LinuxPath(UserFile(file))), 0600) << file;
    for (const char* table : tables) EXPECT_EQ(CountRows(UserFile(file), table), 0) << file << " " << table;
  }
}

TEST_F(DbManagerTest, LaterLoginsMakeOnlyTheMissingFiles) {
  manager_.CreateDatabases();
  QUICK_TYPE type{1, "常用"};
  ASSERT_EQ(manager_.SaveQuickTypes(std::span(&type, 1), true), 1);
  FRIEND_INFO contact;
  ASSERT_EQ(manager_.SaveUserInfo(std::span(&contact, 1), true), 1);

  manager_.CreateDatabases();
  EXPECT_EQ(CountRows(Quick(), "QuickType"), 1);
  // Only quick.mdb goes, so the next call must make it again, empty, while the contact in user.mdb
  // stays.
  ASSERT_EQ(DeleteFile(Quick()), TRUE);
  manager_.CreateDatabases();
  EXPECT_EQ(CountRows(Quick(), "QuickType"), 0);
  EXPECT_EQ(CountRows(Quick(), "QuickInfo"), 0);
  EXPECT_EQ(CountRows(UserFile("user.mdb"), "UserInfo"), 1);
}

TEST_F(DbManagerTest, AnExistingFileIsUsedAsItIsEvenWithoutTables) {
  // An empty file made before the first login. CreateDatabases finds it present and adds no
  // tables, so the save fails and the count is -1.
  std::ofstream(LinuxPath(Quick())).flush();
  manager_.CreateDatabases();
  QUICK_TYPE type{1, "常用"};
  EXPECT_EQ(manager_.SaveQuickTypes(std::span(&type, 1), true), 0);
  EXPECT_EQ(CountRows(Quick(), "QuickType"), -1);
}

TEST_F(DbManagerTest, ThePasswordIsTheUserIdAndTheSuffixSetting) {
  manager_.SetPassword("001001000001");
  EXPECT_EQ(manager_.GetPassword(), "001001000001@qzv.$kw");
  manager_.SetPassword("");
  // Without a user id the password is the suffix alone.
  EXPECT_EQ(manager_.GetPassword(), kDefaultPasswordSuffix);
  ASSERT_TRUE(WritePrivateProfileString("ConfigInfo", "DBPasswordSuffix", "#own",
                                        "C:\\ZylQor\\zylconfig\\qqconfig\\config.ini"));
  manager_.SetPassword("u1");
  EXPECT_EQ(manager_.GetPassword(), "u1#own");
}

TEST_F(DbManagerTest, DeleteRecordsDeletesWhatTheSelectionFinds) {
  manager_.CreateDatabases();
  QUICK_INFO phrases[] = {{1, 0, 10, "a"}, {2, 0, 11, "b"}, {1, 3, 12, "c"}};
  ASSERT_EQ(manager_.SaveQuickInfos(phrases, true), 1);
  // No phrase has category 9, so three rows stay. Category 1 then takes "a" and "c" and leaves "b"
  // of category 2.
  manager_.DeleteRecords(Quick(), "SELECT * FROM QuickInfo WHERE QUICK_TYPEID=?", {9LL});
  EXPECT_EQ(CountRows(Quick(), "QuickInfo"), 3);
  manager_.DeleteRecords(Quick(), "SELECT * FROM QuickInfo WHERE QUICK_TYPEID=?", {1LL});
  std::vector<QUICK_INFO> left;
  manager_.ReadQuickInfos(left, 2);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].strText, "b");
  EXPECT_EQ(CountRows(Quick(), "QuickInfo"), 1);
}

}  // namespace
