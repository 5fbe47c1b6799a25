/*
 * Drives the mail store through its public calls and checks the results through those calls and
 * through separate connections that read the schema and row counts from the file itself. The
 * fixture logs a user in and makes the data folder but leaves the file to Open, so a test calls
 * Open before it stores anything unless the absent or odd file is its subject. A mail passes
 * through as a record: the header save writes the row's id into it, the body save files the text
 * under that id, and queries hand back headers whose bodies are loaded separately. Later tests
 * cover folder chains, files that can't be used, and paging downwards by id.
 */
#include "store/MailDatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ado/AdoDatabase.h"
#include "store/MailQuery.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

// One id serves as the user whose folders are set, as the store's password argument and as the
// sample mails' recipient.
constexpr char kStoreUserId[] = "001001000001";

struct Column {
  std::string name;
  std::string type;  // as the engine keeps the declaration's type
  bool key = false;
};

// A logged-in user whose data folder exists, and the user's store (not yet opened).
class MailStoreTest : public zyltest::ClientHomeRootTest {
 protected:
  MailStoreTest() : ClientHomeRootTest("mail_store") {}

  // The order matters: the user's folders must be set before the data folder's path can be asked
  // for, and the folder must exist because Open makes the file but not the folder. The driver is
  // reset last, so the message boxes a test counts are its own.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders("route1", kStoreUserId));
    std::filesystem::create_directories(
        win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)));
    store_.SetPassword(kStoreUserId);
    win::UiDriver::Instance().Reset();
  }

  // The store names its file by a client path; std::filesystem and stat need the mapped Linux one.
  std::string StoreFile() const { return win::MapPath(store_.Path().GetString()); }

  // A connection of the test's own to the store's file.
  AdoConnectionPtr Connect() const {
    // The helpers use the connection briefly and let it go. One that stays open makes the store's
    // own calls fail, as the "held by another connection" case below shows.
    AdoConnectionPtr connection;
    // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(AdoOpenDatabase(connection, store_.Path(), ""), 1);
    return connection;
  }

  // Names keep the order the listing gives them, and the schema test compares that order too.
  std::vector<std::string> Tables() const {
    CStringArray names;
    AdoListTables(Connect(), names);
    std::vector<std::string> tables;
    for (int i = 0; i < names.GetSize(); ++i) tables.emplace_back(names[i].GetString());
    return tables;
  }

  std::vector<Column> Columns(const char* table) const {
    AdoRowReader reader(Connect(), CString("PRAGMA table_info(") + table + ")");
    std::vector<Column> columns;
    while (reader.MoveNext()) {
      columns.push_back({reader.GetString(1).GetString(), reader.GetString(2).GetString(), reader.GetInt(5) != 0});
    }
    return columns;
  }

  int RowCount(const char* table) const {
    AdoRowReader reader(Connect(), CString("SELECT COUNT(*) FROM ") + table);
    // A count query that yields no row answers -1, so a failed read can't pass for an empty table.
    return reader.MoveNext() ? reader.GetInt(0) : -1;
  }

  // A mail as the receive loop stores it.
  static MailRecord ReceivedMail(int serverId, LPCSTR subject) {
    // The server's id is kept as decimal text in strMsgId, and nMailId is left unset: the store
    // finds an earlier copy by the former and fills in the latter.
    MailRecord mail;
    mail.strMsgId.Format("%d", serverId);
    mail.strOwner = mail.strAccount = "张三";
    mail.strSender = "001001000002";
    mail.strSubject = subject;
    mail.strDate = "2026-12-15 09:30:00";
    mail.strTo = kStoreUserId;
    mail.strStatus = "未读";
    mail.strContent = "<p>正文</p>";
    mail.strText = "正文";
    mail.nSize = 120;
    return mail;
  }

  // Saves one mail the way callers do: its header (update) and then its content; answers its MAIL_ID.
  int Store(MailRecord& mail) {
    // The header must go first: saving it writes the row's id into the mail, and the body is filed
    // under that id. This is also why the mail is taken by non-const reference.
    EXPECT_TRUE(store_.SaveMails(&mail, 1, false));
    EXPECT_TRUE(store_.SaveContents(&mail, 1, false));
    return mail.nMailId;
  }

  // Without a bound this reads the newest page; with one it reads the page of ids smaller than the
  // bound. Either way it gives at most one page, newest first.
  std::vector<MailRecord> Query(const MailQuery& query, std::optional<int> below = std::nullopt) {
    const auto [select, params] = MailPageSelect(query, below);
    return store_.QueryMails(select, params);
  }

  MailDatabase store_;
};

// Only the permission bits are kept. A failed stat gives -1, which no real mode equals.
int FileMode(const std::string& linuxPath) {
  struct stat status {};
  return ::stat(linuxPath.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

std::vector<int> MailIds(const std::vector<MailRecord>& mails) {
  std::vector<int> ids;
  for (const MailRecord& mail : mails) ids.push_back(mail.nMailId);
  return ids;
}

// ---- the file and its schema ----

TEST_F(MailStoreTest, OpenMakesThePrivateFileWithExactlyTheTablesAndColumns) {
  // The file must be absent here, or the checks below would not show that Open made it.
  ASSERT_FALSE(std::filesystem::exists(StoreFile()));
  ASSERT_TRUE(store_.Open());

  // 0600 lets the owner read and write and gives group and others nothing.
  EXPECT_EQ(FileMode(StoreFile()), 0600);
  EXPECT_EQ(std::filesystem::path(StoreFile()).filename(), "pmail.mdb");
  // Whole vectors are compared, so an extra table fails the test just as a lost one does.
  EXPECT_EQ(Tables(), (std::vector<std::string>{"MailInfo", "MailContent", "MailGroup"}));
  struct Case {
    const char* table;
    std::vector<Column> columns;
  };
  const std::string kText = "TEXT(255)";
  const Case cases[] = {
      {"MailInfo",
       {{"MAIL_ID", "INTEGER", true}, {"MAIL_BREAD", "BIT"},       {"MAIL_TYPE", "INTEGER"},
        {"POP3_ID", "INTEGER"},       {"MAIL_MSGID", kText},       {"MAIL_OWNER", kText},
        {"MAIL_ACCOUNT", kText},      {"MAIL_SUBJECT", kText},     {"MAIL_DATE", "TEXT(20)"},
        {"MAIL_RETO", kText},         {"MAIL_RECC", kText},        {"MAIL_RESC", kText},
        {"MAIL_REPLY", kText},        {"MAIL_SENDER", kText},      {"MAIL_PRIORITY", "INTEGER"},
        {"MAIL_SIZE", "INTEGER"},     {"MAIL_STATUS", "TEXT(64)"}, {"MAIL_GROUP", "INTEGER"},
        {"MAIL_DTCOUNT", "INTEGER"},  {"RESERVED1", kText},        {"RESERVED2", kText},
        {"RESERVED3", kText}}},
      {"MailContent",
       {{"MAIL_ID", "INTEGER"},
        {"MAIL_DATE", "TEXT(20)"},
        {"MAIL_CONTENT", "TEXT"},
        {"MAIL_TXT", "TEXT"},
        {"RESERVED1", kText},
        {"RESERVED2", kText}}},
      {"MailGroup",
       {{"GROUP_ID", "INTEGER", true}, {"GROUP_NAME", "TEXT(64)"}, {"GROUP_PARENTID", kText}, {"GROUP_ABOUT", kText}}},
  };
  for (const Case& c : cases) {
    const std::vector<Column> columns = Columns(c.table);
    // This must stop the test on a difference, because the loop indexes both lists by the same i.
    ASSERT_EQ(columns.size(), c.columns.size()) << c.table;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].name, c.columns[i].name) << c.table << " column " << i;
      EXPECT_EQ(columns[i].type, c.columns[i].type) << c.table << " " << c.columns[i].name;
      EXPECT_EQ(columns[i].key, c.columns[i].key) << c.table << " " << c.columns[i].name;
    }
  }
}

TEST_F(MailStoreTest, OpenMakesTheFileOnceAndKeepsWhatItHolds) {
  ASSERT_TRUE(store_.Open());
  MailRecord mail = ReceivedMail(1001, "第一封");
  Store(mail);

  // A second store object for the same user reaches the same file. Opening it, and opening the
  // first one again, must neither remake the tables nor empty them, and each must see what the
  // other stored.
  MailDatabase secondWindow;
  secondWindow.SetPassword(kStoreUserId);
  EXPECT_TRUE(secondWindow.Open());
  EXPECT_TRUE(store_.Open());
  EXPECT_EQ(RowCount("MailInfo"), 1);
  EXPECT_TRUE(secondWindow.MailExists(1001));
}

TEST_F(MailStoreTest, NoFolderOrNoUserMakesNoFile) {
  // Open doesn't make a missing folder: it answers false and leaves the disk as it was.
  std::filesystem::remove_all(std::filesystem::path(StoreFile()).parent_path());
  EXPECT_FALSE(store_.Open());
  EXPECT_FALSE(std::filesystem::exists(StoreFile()));

  // With no user logged in there is no path at all, which is a different way to fail from the
  // missing folder above.
  zylfc::ClearUserFolders();
  EXPECT_TRUE(store_.Path().IsEmpty());
  EXPECT_FALSE(store_.Open());
}

// ---- mails ----

TEST_F(MailStoreTest, AMailReceivedAgainUpdatesItsRowAndGetsItsId) {
  ASSERT_TRUE(store_.Open());
  // The bystander mail shows that the update touches just the matching row: a save that hit the
  // wrong row or added one would change the counts or the id.
  MailRecord other = ReceivedMail(1000, "另一封");
  Store(other);
  MailRecord first = ReceivedMail(1001, "旧主题");
  const int rowId = Store(first);

  // This record carries no row id, so only the server id 1001 can lead to the old row. The save
  // then writes that row's id into it, which is what Store answers.
  MailRecord again = ReceivedMail(1001, "新主题");
  again.strContent = "<p>新正文</p>";
  EXPECT_EQ(Store(again), rowId);

  EXPECT_EQ(RowCount("MailInfo"), 2);
  EXPECT_EQ(RowCount("MailContent"), 2);
  const auto mails = store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_MSGID = ?", {std::string("1001")});
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].nMailId, rowId);
  EXPECT_EQ(mails[0].strSubject, "新主题");
  MailRecord loaded = mails[0];
  store_.LoadContent(loaded);
  EXPECT_EQ(loaded.strContent, "<p>新正文</p>");
  EXPECT_EQ(loaded.strText, "正文");
}

TEST_F(MailStoreTest, ADraftIsAddedThenUpdatedByItsId) {
  ASSERT_TRUE(store_.Open());
  // A draft has no server id, so nMailId alone decides: 0 adds a row, while the id from an earlier
  // save updates that row.
  MailRecord draft;
  draft.nType = kMailTypeDraft;
  draft.nGroup = -4;
  draft.nRead = 1;
  draft.strSubject = "草稿";
  draft.strContent = "<p>一</p>";
  const int draftId = Store(draft);
  EXPECT_GT(draftId, 0);

  MailRecord secondDraft = draft;
  // The copy brought the first draft's id along. Left in place, it would make this save overwrite
  // that draft instead of adding a second one.
  secondDraft.nMailId = 0;
  EXPECT_NE(Store(secondDraft), draftId);

  draft.strSubject = "草稿（改）";
  draft.strContent = "<p>二</p>";
  EXPECT_EQ(Store(draft), draftId);
  EXPECT_EQ(RowCount("MailInfo"), 2);
  EXPECT_EQ(RowCount("MailContent"), 2);
  const auto drafts = Query(FolderQuery(postwick::kFolderDrafts));
  ASSERT_EQ(drafts.size(), 2u);
  // Pages run newest first, so the older draft is at index 1 although it was changed last: the
  // order follows the id, not the time of the save.
  EXPECT_EQ(drafts[1].nMailId, draftId);
  EXPECT_EQ(drafts[1].strSubject, "草稿（改）");
  EXPECT_EQ(drafts[1].nGroup, -4);
  EXPECT_EQ(drafts[1].nRead, 1);
}

TEST_F(MailStoreTest, EveryFieldComesBackButReplyToAndBodies) {
  ASSERT_TRUE(store_.Open());
  MailRecord mail = ReceivedMail(77, "主题");
  mail.nRead = 1;
  mail.nPop3Id = 5;
  mail.nPriority = 1;
  mail.nAttachCount = 2;
  mail.nGroup = 9;
  mail.nType = 1;
  mail.strCc = "001001000003";
  mail.strBcc = "001001000004";
  mail.strReplyTo = "reply";
  Store(mail);

  const auto mails = store_.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(mails.size(), 1u);
  const MailRecord& read = mails[0];
  EXPECT_EQ(read.nMailId, mail.nMailId);
  EXPECT_EQ(std::make_tuple(read.nRead, read.nPop3Id, read.nPriority, read.nSize, read.nAttachCount, read.nGroup,
                            read.nType),
            std::make_tuple(1, 5, 1, 120, 2, 9, 1));
  // Pointers to members let one comparison serve all the listed texts. A new text field of the
  // record has to be added here by hand to be covered.
  for (auto member : {&MailRecord::strMsgId, &MailRecord::strOwner, &MailRecord::strAccount, &MailRecord::strSubject,
                      &MailRecord::strDate, &MailRecord::strTo, &MailRecord::strCc, &MailRecord::strBcc,
                      &MailRecord::strSender, &MailRecord::strStatus}) {
    EXPECT_EQ(read.*member, mail.*member);
  }
  // The reply address was set before saving, yet a header query gives it back empty. The two body
  // texts are empty as well until LoadContent is called.
  EXPECT_TRUE(read.strReplyTo.IsEmpty());
  EXPECT_TRUE(read.strContent.IsEmpty());
  EXPECT_TRUE(read.strText.IsEmpty());
}

TEST_F(MailStoreTest, OverlongTextsAreCutAtACharacterBoundary) {
  ASSERT_TRUE(store_.Open());
  CString subject;
  for (int i = 0; i < 150; ++i) subject += "中";  // 300 bytes; 255 would split a character
  MailRecord mail = ReceivedMail(1, subject);
  mail.strDate = "2026-12-15 09:30:00 and more";
  Store(mail);

  // In GBK each of these characters takes two bytes, so the 255-byte column holds 127 whole ones,
  // 254 bytes.
  const CString expected = subject.Left(254);
  // The caller's own record is shortened too, so after a save it agrees with the row.
  EXPECT_EQ(mail.strSubject, expected);
  // The column takes 20 bytes: the 19 of the date and time and the space after them.
  EXPECT_EQ(mail.strDate, "2026-12-15 09:30:00 ");
  const auto mails = store_.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].strSubject, expected);
}

TEST_F(MailStoreTest, EmptyTextsAndQueriesWithoutRowsGiveNoMails) {
  ASSERT_TRUE(store_.Open());
  EXPECT_TRUE(store_.QueryMails("").empty());
  EXPECT_TRUE(store_.QueryMails("SELECT * FROM MailInfo").empty());
  MailRecord mail = ReceivedMail(1, "一");
  Store(mail);
  EXPECT_TRUE(store_.QueryMails("SELECT * FROM MailInfo WHERE MAIL_ID > ?", {10LL}).empty());
  // A refused statement and one without matches both give an empty list, so callers can't tell
  // them apart by the result.
  EXPECT_TRUE(store_.QueryMails("SELECT * FROM NoSuchTable").empty());

  MailRecord unknown;
  unknown.nMailId = 99;
  unknown.strContent = "kept";
  // When no body row has the id, the record's texts are left as they were rather than cleared.
  store_.LoadContent(unknown);
  EXPECT_EQ(unknown.strContent, "kept");
}

TEST_F(MailStoreTest, MailExistsByServerId) {
  ASSERT_TRUE(store_.Open());
  MailRecord mail = ReceivedMail(4321, "一");
  Store(mail);
  EXPECT_TRUE(store_.MailExists(4321));
  // 432 is the beginning of the stored 4321, so this fails if ids are matched by prefix instead of
  // as a whole.
  EXPECT_FALSE(store_.MailExists(432));
  EXPECT_FALSE(store_.MailExists(0));
  // Unknown ids drop out and the repeated 4321 is answered once.
  EXPECT_EQ(store_.StoredServerIds({432, 4321, 0, 4321}), std::set<int>{4321});
}

TEST_F(MailStoreTest, LookUpsByServerIdAndBodiesByMailIdUseIndexesAlsoInOlderStores) {
  // SQLite's query plan has its description in field 3, and it contains the word INDEX when the
  // lookup goes through one; a full scan of the table doesn't mention it. The bound "1" only fills
  // the single parameter of each query.
  const auto plan = [this](const char* query) {
    AdoRowReader reader(Connect(), CString("EXPLAIN QUERY PLAN ") + query, {std::string("1")});
    std::string details;
    while (reader.MoveNext()) details += std::string(reader.GetString(3)) + ";";
    return details;
  };
  const auto expectIndexed = [&plan] {
    EXPECT_NE(plan("SELECT COUNT(*) FROM MailInfo WHERE MAIL_MSGID = ?").find("INDEX"), std::string::npos);
    EXPECT_NE(plan("SELECT * FROM MailContent WHERE MAIL_ID = ?").find("INDEX"), std::string::npos);
  };
  ASSERT_TRUE(store_.Open());
  expectIndexed();
  // A store made before the indexes.
  for (const char* index : {"MailInfo_MsgId", "MailContent_MailId"})
    ASSERT_EQ(AdoExecute(Connect(), CString("DROP INDEX ") + index), 1);
  // Proves that the drop took effect; otherwise the last check could pass without Open having
  // remade anything.
  ASSERT_EQ(plan("SELECT COUNT(*) FROM MailInfo WHERE MAIL_MSGID = ?").find("INDEX"), std::string::npos);
  ASSERT_TRUE(store_.Open());
  expectIndexed();
}

TEST_F(MailStoreTest, AMailReceivedAgainKeepsItsRowFolderAndReadMark) {
  struct State {
    int group;
    int read;
    const char* status;
  };
  // The folder comes from the stored row, while the read mark is kept if either copy has it, with
  // the status text following the mark. In the third case the row in folder 3 is unread and the
  // new copy is read in folder 0, so the result is folder 3, read.
  const struct {
    const char* name;
    State stored, received, kept;
  } cases[] = {
      {"filed and read: the service's inbox and unread are not taken", {7, 1, "已读"}, {0, 0, "未读"}, {7, 1, "已读"}},
      {"unread in the inbox stays so", {0, 0, "未读"}, {0, 0, "未读"}, {0, 0, "未读"}},
      {"a read mark of the new copy stays", {3, 0, "未读"}, {0, 1, "已读"}, {3, 1, "已读"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store_.Open());
    MailRecord first = ReceivedMail(55, "旧标题");
    first.nGroup = c.stored.group;
    first.nRead = c.stored.read;
    first.strStatus = c.stored.status;
    const int mailId = Store(first);

    MailRecord again = ReceivedMail(55, "新标题");
    again.nGroup = c.received.group;
    again.nRead = c.received.read;
    again.strStatus = c.received.status;
    again.strContent = "<p>又一次</p>";
    // Unlike Store, this one call saves header and body together and merges with the existing row.
    // Subject and content are taken from the new copy.
    ASSERT_TRUE(store_.SaveReceivedMail(again));
    EXPECT_EQ(again.nMailId, mailId);
    const std::vector<MailRecord> rows = store_.QueryMails("SELECT * FROM MailInfo");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strSubject, "新标题");
    EXPECT_EQ(rows[0].nGroup, c.kept.group);
    // Compared as true or false, so any nonzero value counts as read.
    EXPECT_EQ(rows[0].nRead != 0, c.kept.read != 0);
    EXPECT_EQ(rows[0].strStatus, c.kept.status);
    MailRecord body = rows[0];
    store_.LoadContent(body);
    EXPECT_EQ(body.strContent, "<p>又一次</p>");
    EXPECT_EQ(RowCount("MailContent"), 1);
    // The cases share server id 55, so the row must go before the next case stores its own; the
    // checks for a single row rely on it as well.
    ASSERT_TRUE(store_.DeleteMails({mailId}));
  }
}

// A full disk may take the header and refuse the body: a mail is stored whole or not at all.
TEST_F(MailStoreTest, AMailWhoseBodyIsRefusedLeavesNoHeader) {
  ASSERT_TRUE(store_.Open());
  // The trigger lives in the file, so it also acts on the store's own connection. It refuses
  // inserts into MailContent only: the header can still be written, and has to be taken back once
  // the body fails.
  ASSERT_EQ(AdoExecute(Connect(), "CREATE TRIGGER full BEFORE INSERT ON MailContent "
                                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
            1);
  const struct {
    const char* name;
    bool (MailDatabase::*save)(MailRecord&);
  } cases[] = {{"a mail of the user's", &MailDatabase::SaveMail},
               {"a mail the service handed", &MailDatabase::SaveReceivedMail}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MailRecord mail = ReceivedMail(7, "一");
    EXPECT_FALSE((store_.*c.save)(mail));
    // A nonzero id means "update this row" to a later save, so an id left over from the failed one
    // would mislead a retry.
    EXPECT_EQ(mail.nMailId, 0) << "no id of a row that is not there";
    EXPECT_EQ(RowCount("MailInfo"), 0);
    EXPECT_EQ(RowCount("MailContent"), 0);
  }
}

TEST_F(MailStoreTest, DeleteMailsTakesHeadersAndBodiesTogether) {
  ASSERT_TRUE(store_.Open());
  std::vector<int> ids;
  for (int serverId = 1; serverId <= 4; ++serverId) {
    MailRecord mail = ReceivedMail(serverId, "一");
    ids.push_back(Store(mail));
  }
  // The ids leave a gap at the second mail, so deleting a range from first to last would be
  // caught.
  EXPECT_TRUE(store_.DeleteMails({ids[0], ids[2], ids[3]}));
  EXPECT_EQ(RowCount("MailInfo"), 1);
  EXPECT_EQ(RowCount("MailContent"), 1);
  EXPECT_EQ(MailIds(store_.QueryMails("SELECT * FROM MailInfo")), std::vector<int>{ids[1]});
  MailRecord kept;
  kept.nMailId = ids[1];
  store_.LoadContent(kept);
  EXPECT_EQ(kept.strText, "正文");
  // An empty list is a success with nothing to do, not a failure.
  EXPECT_TRUE(store_.DeleteMails({}));
}

TEST_F(MailStoreTest, DeleteRowsDeletesWhatTheSelectSelects) {
  ASSERT_TRUE(store_.Open());
  for (int serverId = 1; serverId <= 3; ++serverId) {
    MailRecord mail = ReceivedMail(serverId, "一");
    Store(mail);
  }
  // The caller passes a select, not a delete, and its parameters are bound as in a query. Of
  // server ids 1, 2 and 3 this one selects 1 and 3.
  EXPECT_TRUE(store_.DeleteRows("SELECT * FROM MailInfo WHERE MAIL_MSGID <> ?", {std::string("2")}));
  EXPECT_EQ(RowCount("MailInfo"), 1);
  EXPECT_TRUE(store_.MailExists(2));
  EXPECT_FALSE(store_.DeleteRows("SELECT * FROM NoSuchTable"));
}

TEST_F(MailStoreTest, ExecuteSqlRunsAStatementAndReportsARefusal) {
  ASSERT_TRUE(store_.Open());
  MailRecord mail = ReceivedMail(1, "一");
  mail.nGroup = 3;
  Store(mail);
  EXPECT_TRUE(store_.ExecuteSql("UPDATE MailInfo SET MAIL_GROUP=0 WHERE MAIL_GROUP=?", {3LL}));
  EXPECT_EQ(store_.QueryMails("SELECT * FROM MailInfo")[0].nGroup, 0);

  // A refused statement is reported in a message box, so the answer has to be queued before the
  // call that raises it.
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_FALSE(store_.ExecuteSql("UPDATE NoSuchTable SET A=1"));
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests for a prefix; the size check after it demands that some detail
  // follows the fixed text.
  EXPECT_EQ(boxes[0].text.rfind("执行SQL操作错误：", 0), 0u) << boxes[0].text;
  EXPECT_GT(boxes[0].text.size(), std::string("执行SQL操作错误：").size());
}

// ---- folders ----

TEST_F(MailStoreTest, FoldersLoadParentsFirstAndANewFolderEndsItsChainWithItsId) {
  ASSERT_TRUE(store_.Open());
  // The subfolder's row comes first in the table.
  ASSERT_TRUE(store_.ExecuteSql("INSERT INTO MailGroup(GROUP_ID,GROUP_NAME,GROUP_PARENTID) VALUES(?,?,?)",
                                {7LL, std::string("子"), std::string("0000300007")}));
  ASSERT_TRUE(store_.ExecuteSql("INSERT INTO MailGroup(GROUP_ID,GROUP_NAME,GROUP_PARENTID,GROUP_ABOUT) VALUES(?,?,?,?)",
                                {3LL, std::string("父"), std::string("00003"), std::string("说明")}));

  // A chain is made of five-digit folder ids from the top down, so "0000300007" is folder 7 within
  // folder 3. The caller puts the parent's chain in strParentId; the save takes the next id, 8,
  // appends "00008" and writes both back.
  MailGroupRecord created;
  created.strParentId = "00003";
  created.strName = "新";
  EXPECT_TRUE(store_.SaveGroups(&created, 1, true));
  EXPECT_EQ(created.nGroupId, 8);
  EXPECT_EQ(created.strParentId, "0000300008");

  const auto groups = store_.LoadGroups();
  ASSERT_EQ(groups.size(), 3u);
  // Folder 3 comes first although 7 was inserted before it: whoever builds a tree from this list
  // needs each parent ahead of its children.
  EXPECT_EQ(groups[0].nGroupId, 3);
  EXPECT_EQ(groups[0].strParentId, "00003");
  EXPECT_EQ(groups[0].strName, "父");
  EXPECT_EQ(groups[0].strAbout, "说明");
  EXPECT_EQ(groups[1].nGroupId, 7);
  EXPECT_EQ(groups[1].strParentId, "0000300007");
  EXPECT_EQ(groups[2].nGroupId, 8);
  EXPECT_EQ(groups[2].strParentId, "0000300008");
  // MailGroup has no column for this field, so it is 0 after loading.
  EXPECT_EQ(groups[2].nTreeValue, 0);
}

TEST_F(MailStoreTest, AFolderIsRenamedInItsRow) {
  ASSERT_TRUE(store_.Open());
  MailGroupRecord folder;
  folder.strParentId = "00001";
  folder.strName = "旧名";
  ASSERT_TRUE(store_.SaveGroups(&folder, 1, true));

  // After the first save the record holds its own id and full chain. An update must use the chain
  // as it is; appending the id again would move the folder below itself.
  folder.strName = "新名";
  EXPECT_TRUE(store_.SaveGroups(&folder, 1, false));
  const auto groups = store_.LoadGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].strName, "新名");
  EXPECT_EQ(groups[0].strParentId, folder.strParentId);
}

TEST_F(MailStoreTest, AFolderNameWithAnApostropheIsFoundAsItIs) {
  ASSERT_TRUE(store_.Open());
  MailGroupRecord folder;
  folder.strName = "Bob's 邮件";
  ASSERT_TRUE(store_.SaveGroups(&folder, 1, true));

  // The name is matched whole and as plain data: an apostrophe in it neither ends the text nor
  // changes the condition, so the three lookups below find nothing.
  EXPECT_TRUE(store_.GroupNameExists("Bob's 邮件"));
  EXPECT_FALSE(store_.GroupNameExists("Bob"));
  EXPECT_FALSE(store_.GroupNameExists("x' OR '1'='1"));
  EXPECT_FALSE(store_.GroupNameExists("Bob's 邮件' --"));
  EXPECT_EQ(RowCount("MailGroup"), 1);
}

// ---- a file that can't be opened ----

struct UnopenableCase {
  // Each case brings the store's file into a state in which no operation can work. The holder
  // belongs to the test body, so a connection opened in make stays open after make returns.
  const char* name;
  void (*make)(const std::string& linuxPath, MailDatabase& store, AdoConnectionPtr& holder);
};

const UnopenableCase kUnopenableCases[] = {
    {"held by another connection",
     [](const std::string&, MailDatabase& store, AdoConnectionPtr& holder) {
       // The store must make its file first, since the holder needs an existing one to hold.
       ASSERT_TRUE(store.Open());
       ASSERT_EQ(AdoOpenDatabase(holder, store.Path(), ""), 1);
     }},
    {"not a database",
     [](const std::string& linuxPath, MailDatabase& store, AdoConnectionPtr&) {
       // Written without the store's help. Open then answers true, so its success doesn't prove
       // that the file is a database; the operations after it have to cope with that.
       std::ofstream(linuxPath, std::ios::binary) << std::string(4096, 'x');
       EXPECT_TRUE(store.Open());  // an existing file is used as it is
     }},
    {"missing", [](const std::string&, MailDatabase&, AdoConnectionPtr&) {}},
};

class UnopenableStoreTest : public MailStoreTest, public testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableStoreTest, EveryOperationFailsCleanlyAndNoneMakesAFile) {
  AdoConnectionPtr holder;
  // A fatal failure inside make only leaves make itself; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(GetParam().make(StoreFile(), store_, holder));
  // Taken after make, so the checks at the end compare with the state the case prepared. In the
  // "missing" case they show that no operation created the file.
  const bool existed = std::filesystem::exists(StoreFile());
  const auto sizeBefore = existed ? std::filesystem::file_size(StoreFile()) : 0;

  MailRecord mail = ReceivedMail(1, "一");
  MailGroupRecord folder;
  folder.strName = "夹";
  EXPECT_FALSE(store_.SaveMails(&mail, 1, false));
  EXPECT_FALSE(store_.SaveMails(&mail, 1, true));
  EXPECT_FALSE(store_.SaveContents(&mail, 1, false));
  EXPECT_FALSE(store_.SaveGroups(&folder, 1, true));
  EXPECT_FALSE(store_.ExecuteSql("UPDATE MailInfo SET MAIL_GROUP=0 WHERE MAIL_GROUP=?", {3LL}));
  EXPECT_FALSE(store_.DeleteMails({1}));
  EXPECT_FALSE(store_.DeleteRows("SELECT * FROM MailInfo"));
  EXPECT_TRUE(store_.QueryMails("SELECT * FROM MailInfo").empty());
  EXPECT_TRUE(store_.LoadGroups().empty());
  EXPECT_FALSE(store_.GroupNameExists("夹"));
  EXPECT_FALSE(store_.MailExists(1));
  store_.LoadContent(mail);
  // The failed load keeps the text the record already had.
  EXPECT_EQ(mail.strContent, "<p>正文</p>");

  EXPECT_EQ(std::filesystem::exists(StoreFile()), existed);
  if (existed) {
    EXPECT_EQ(std::filesystem::file_size(StoreFile()), sizeBefore);
  }
  // This holds for ExecuteSql too: it shows a box when a statement is refused, but not when the
  // file can't be used at all.
  EXPECT_TRUE(win::UiDriver::Instance().Records(win::UiKind::MessageBox).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, UnopenableStoreTest, testing::ValuesIn(kUnopenableCases),
                         [](const testing::TestParamInfo<UnopenableCase>& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // "not a database" becomes "not_a_database". A case name with other
                           // punctuation would need more than the spaces replaced.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST_F(MailStoreTest, AFileOfAnotherLayoutFailsCleanlyAndLosesNothing) {
  // The file is made directly rather than by Open, so it holds only the foreign table added next.
  ASSERT_EQ(AdoCreateDatabase(store_.Path()), 1);
  {
    // The block ends the connection before the store starts to work; held longer, it would make
    // the calls below fail for another reason than the layout.
    const AdoConnectionPtr connection = Connect();
    ASSERT_EQ(AdoExecute(connection, "CREATE TABLE MailInfo(MAIL_ID TEXT, MAIL_SUBJECT BLOB)"), 1);
    ASSERT_EQ(AdoExecute(connection, "INSERT INTO MailInfo VALUES('abc', X'6869')"), 1);
  }
  EXPECT_TRUE(store_.Open());

  const auto mails = store_.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(mails.size(), 1u);
  // 'abc' is no number and reads as 0, the blob's bytes 68 and 69 read as "hi", and a column the
  // table lacks gives an empty text.
  EXPECT_EQ(mails[0].nMailId, 0);
  EXPECT_EQ(mails[0].strSubject, "hi");
  EXPECT_TRUE(mails[0].strOwner.IsEmpty());

  MailRecord mail = ReceivedMail(1, "一");
  EXPECT_FALSE(store_.SaveMails(&mail, 1, false));
  EXPECT_FALSE(store_.SaveContents(&mail, 1, false));
  // 0 is the id the row was read with, so a delete by that id must fail without taking the row;
  // the count at the end confirms it.
  EXPECT_FALSE(store_.DeleteMails({0}));
  EXPECT_FALSE(store_.MailExists(1));
  EXPECT_TRUE(store_.LoadGroups().empty());
  EXPECT_EQ(RowCount("MailInfo"), 1);
}

// ---- folders and pages ----

TEST_F(MailStoreTest, FolderQueriesSelectTheirMails) {
  ASSERT_TRUE(store_.Open());
  struct Mail {
    int type;
    int read;
    int group;
  };
  // Mails 4 and 5 lie in folder 12 and still belong to the inbox, while the sent mail and the
  // draft don't: filing a mail doesn't take it out of the inbox query.
  const Mail mails[] = {{0, 0, 0}, {0, 1, 0}, {kMailTypeSent, 1, -3}, {kMailTypeDraft, 1, -4}, {0, 1, 12}, {1, 0, 12}};
  std::vector<MailRecord> records;
  for (const Mail& mail : mails) {
    MailRecord record;
    record.nType = mail.type;
    record.nRead = mail.read;
    record.nGroup = mail.group;
    records.push_back(record);
  }
  // Saved as new in one call, which writes an id into each record; idsOf depends on those ids.
  ASSERT_TRUE(store_.SaveMails(records.data(), static_cast<int>(records.size()), true));
  const auto idsOf = [&](std::initializer_list<int> indexes) {
    std::vector<int> ids;
    // Inserting at the front reverses the order: indexes 0, 1, 4, 5 give the ids of 5, 4, 1, 0,
    // newest first as the queries answer.
    for (int index : indexes) ids.insert(ids.begin(), records[static_cast<std::size_t>(index)].nMailId);
    return ids;
  };

  struct Case {
    const char* name;
    MailQuery query;
    std::vector<int> ids;  // newest first
  };
  const Case cases[] = {
      {"inbox", FolderQuery(postwick::kFolderInbox), idsOf({0, 1, 4, 5})},
      {"unread", FolderQuery(postwick::kFolderUnread), idsOf({0, 5})},
      {"sent", FolderQuery(postwick::kFolderSent), idsOf({2})},
      {"drafts", FolderQuery(postwick::kFolderDrafts), idsOf({3})},
      {"user folder", FolderQuery(12, 12), idsOf({4, 5})},
      {"empty user folder", FolderQuery(13, 13), {}},
      {"no condition", MailQuery{}, idsOf({0, 1, 2, 3, 4, 5})},
  };
  for (const Case& c : cases) EXPECT_EQ(MailIds(Query(c.query)), c.ids) << c.name;
}

class MailPagingTest : public MailStoreTest {
 protected:
  // Mails as stored in one call; texts given per mail.
  void StoreMails(int count, CString (*subject)(int), int type = 0) {
    std::vector<MailRecord> mails(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      mails[static_cast<std::size_t>(i)].strSubject = subject(i);
      mails[static_cast<std::size_t>(i)].nType = type;
    }
    ASSERT_TRUE(store_.SaveMails(mails.data(), count, true));
    // Ids add up over several calls in the order of storing, so a test can tell its batches apart
    // by position.
    for (const MailRecord& mail : mails) stored_.push_back(mail.nMailId);
  }

  // Reads every page of the query; answers the page sizes and all ids in the order the pages gave them.
  std::pair<std::vector<std::size_t>, std::vector<int>> ReadAllPages(const MailQuery& query) {
    std::vector<std::size_t> sizes;
    std::vector<int> ids;
    std::optional<int> below;
    for (;;) {
      const auto page = Query(query, below);
      // When the count is an exact multiple of the page size, the last full page is followed by an
      // empty one, which ends the loop and isn't counted in the sizes.
      if (page.empty()) break;
      sizes.push_back(page.size());
      for (const MailRecord& mail : page) ids.push_back(mail.nMailId);
      // The last id of a page is its smallest, and the next page takes only ids below it. 250
      // mails thus give 100, 100 and 50, and the short page ends the loop.
      below = page.back().nMailId;
      if (page.size() < static_cast<std::size_t>(kMailPageSize)) break;
    }
    return {sizes, ids};
  }

  std::vector<int> stored_;
};

TEST_F(MailPagingTest, An250MailInboxPagesBy100WithoutGapOrRepeat) {
  ASSERT_TRUE(store_.Open());
  StoreMails(3, [](int) { return CString("草稿"); }, kMailTypeDraft);
  const std::size_t drafts = stored_.size();
  StoreMails(250, [](int i) {
    CString subject;
    subject.Format("邮件 %d", i);
    return subject;
  });

  const auto [sizes, ids] = ReadAllPages(FolderQuery(postwick::kFolderInbox));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  // The three drafts were stored first, so they come last in reverse order; stopping three short
  // of the end leaves the 250 inbox mails, newest first.
  const std::vector<int> expected(stored_.rbegin(), stored_.rend() - static_cast<std::ptrdiff_t>(drafts));
  EXPECT_EQ(ids, expected);
}

TEST_F(MailPagingTest, ASearchPagesTheSameWay) {
  ASSERT_TRUE(store_.Open());
  StoreMails(500, [](int i) {
    CString subject;
    // Every second subject matches, 250 of 500, so a page is full only if the limit counts matches
    // rather than rows passed over.
    subject.Format(i % 2 == 0 ? "Bob's 周报 %d" : "其他 %d", i);
    return subject;
  });
  const MailQuery search{"MailInfo", "MailInfo.MAIL_SUBJECT LIKE ?", {std::string("%Bob's 周报%")}};

  const auto [sizes, ids] = ReadAllPages(search);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  std::vector<int> expected;
  // The test comes before the decrement takes effect in the body, so the unsigned index runs from
  // 499 to 0 without wrapping.
  for (std::size_t i = stored_.size(); i-- > 0;) {
    if (i % 2 == 0) expected.push_back(stored_[i]);
  }
  EXPECT_EQ(ids, expected);
  // A set drops repeats, so equal sizes mean that no mail came twice.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(MailPageSelectTest, KeepsTheConditionWholeAndBindsTheBound) {
  const MailQuery query{"MailInfo", "MailInfo.MAIL_RETO LIKE ? OR MailInfo.MAIL_RECC LIKE ?",
                        {std::string("%a%"), std::string("%a%")}};
  const auto [first, firstParams] = MailPageSelect(query, std::nullopt);
  EXPECT_EQ(first,
            "SELECT MailInfo.* FROM MailInfo WHERE (MailInfo.MAIL_RETO LIKE ? OR MailInfo.MAIL_RECC LIKE ?) "
            "ORDER BY MailInfo.MAIL_ID DESC LIMIT 100");
  EXPECT_EQ(firstParams.size(), 2u);

  // The parentheses are needed because AND binds tighter than OR. Without them the bound would
  // limit only the MAIL_RECC half, and mails matching by MAIL_RETO would come again on later
  // pages.
  const auto [next, nextParams] = MailPageSelect(query, 42);
  EXPECT_EQ(next,
            "SELECT MailInfo.* FROM MailInfo WHERE (MailInfo.MAIL_RETO LIKE ? OR MailInfo.MAIL_RECC LIKE ?) "
            "AND MailInfo.MAIL_ID < ? ORDER BY MailInfo.MAIL_ID DESC LIMIT 100");
  ASSERT_EQ(nextParams.size(), 3u);
  // Parameters are matched by position, so the bound goes last, like its question mark.
  EXPECT_EQ(nextParams[2], AdoValue(42LL));

  // With no condition the bound stands alone after WHERE, without empty parentheses or a leading
  // AND.
  const auto [all, allParams] = MailPageSelect(MailQuery{}, 7);
  EXPECT_EQ(all, "SELECT MailInfo.* FROM MailInfo WHERE MailInfo.MAIL_ID < ? ORDER BY MailInfo.MAIL_ID DESC LIMIT 100");
  EXPECT_EQ(allParams, AdoParams{AdoValue(7LL)});
}

}  // namespace
