/*
 * Exercises how CKivDBManager stores, pages, searches and rewrites a peer's messages in msg.mdb. A
 * test stores through the manager, then reads back through it, or opens msg.mdb on a connection of
 * its own for what the manager does not tell, such as table names. The fixture makes the database
 * files first, so message ids start at 1 in a new peer table and the expected values can be
 * written as plain id ranges. The tests of older files put tables named by the bare id into the
 * finished msg.mdb and expect the manager to rename them at its next access, not at
 * CreateDatabases.
 */
#include "db_test_support.h"

namespace {

constexpr char kPeer[] = "001001000002";

class DbHistoryTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Needs the user folder that DbTest::SetUp chooses, and makes the msg.mdb that OpenMessageFile
    // opens.
    manager_.CreateDatabases();
  }
  // Appends messages "m1".."mN" with the given times.
  void StoreMessages(int count, LPCSTR peer = kPeer) {
    std::vector<MSG_RECORD> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // In a new table message k gets id k, text "mk" and time 999 + k, so message 450 is "m450"
      // with time 1449. Tests count on this match of id and text.
      records[static_cast<std::size_t>(i)].nTime = 1000 + i;
      records[static_cast<std::size_t>(i)].nMine = i % 2;
      records[static_cast<std::size_t>(i)].strText.Format("m%d", i + 1);
    }
    // The -1 asks for appending. A failed assertion leaves this helper but not the test that
    // called it.
    ASSERT_EQ(manager_.SaveHistory(peer, records, -1), 1);
  }
  std::vector<int> Ids(const std::vector<MSG_RECORD>& records) {
    std::vector<int> ids;
    for (const MSG_RECORD& record : records) ids.push_back(record.nId);
    return ids;
  }
  // Both ends are included and the order follows them: Range(3, 1) gives 3, 2, 1. It cannot give
  // an empty list, so cases without a result write {} instead.
  static std::vector<int> Range(int from, int to) {
    std::vector<int> ids;
    for (int id = from; from <= to ? id <= to : id >= to; id += from <= to ? 1 : -1) ids.push_back(id);
    return ids;
  }
  static std::vector<std::string> Texts(const std::vector<MSG_RECORD>& records) {
    std::vector<std::string> texts;
    for (const MSG_RECORD& record : records) texts.emplace_back(record.strText.GetString());
    return texts;
  }
  AdoConnectionPtr OpenMessageFile() {
    AdoConnectionPtr connection;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_EQ(AdoOpenDatabase(connection, UserFile("msg.mdb"), ""), 1);
    return connection;
  }
  // Looks for the name that PeerTableName builds, so a table named by the bare id does not count.
  bool HasTable(LPCSTR peer) { return AdoTableExists(OpenMessageFile(), murmelo::PeerTableName(peer).c_str()) == 1; }
  std::vector<std::string> Tables() {
    CStringArray names;
    AdoListTables(OpenMessageFile(), names);
    std::vector<std::string> tables;
    for (int i = 0; i < names.GetSize(); ++i) tables.emplace_back(names[i].GetString());
    return tables;
  }
  // Stores messages as earlier versions did: in a table named by the bare id, made unless the engine takes the
  // name for a table the file has.
  void StoreInBareIdTable(LPCSTR peer, std::initializer_list<const char*> texts) {
    AdoConnectionPtr connection = OpenMessageFile();
    // The result is not checked: after "Abc", the name "abc" means the same table to the engine,
    // and the inserts below go into that one.
    AdoExecute(connection, murmelo::TableStatement(peer, murmelo::MessageColumns()));
    // The quotes are needed because an id made of digits is no plain SQL name. The message text is
    // bound as a value.
    const CString insert = CString("INSERT INTO \"") + peer + "\"(MSG_BMINE,MSG_TIME,MSG_INFO) VALUES(0,1,?)";
    for (const char* text : texts) ASSERT_EQ(AdoExecute(connection, insert, {std::string(text)}), 1) << peer;
  }
  void AddAContactNote() {
    ASSERT_EQ(AdoExecute(OpenMessageFile(), "INSERT INTO AddContent(ADD_ID,USER_ID,ADD_CONTENT) VALUES('1','u','c')"), 1);
  }
  // AddContent lies in the same file as the peer tables, so a wrong rename or a peer of that name
  // could damage it. One unchanged row shows that neither happened.
  void ExpectTheContactNoteAlone() {
    AdoRecordsetPtr notes = AdoOpenRecordset(OpenMessageFile(), "SELECT ADD_ID,USER_ID,ADD_CONTENT FROM AddContent");
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->RecordCount(), 1);
    EXPECT_EQ(AdoGetFieldString(notes, "ADD_CONTENT", false), "c");
  }

  CKivDBManager manager_;
};

TEST_F(DbHistoryTest, PagesAroundAnIdComeNewestFirstBelowAndOldestFirstAbove) {
  StoreMessages(450);
  // fromId itself is left out: 251 and older gives 250 down to 51, a full page of 200. An id of 0
  // starts at the newest message, and a maxCount of 0 or less gives nothing.
  struct Case {
    int fromId;
    bool older;
    int maxCount;
    std::vector<int> ids;
  } cases[] = {
      {0, true, 200, Range(450, 251)},
      {251, true, 200, Range(250, 51)},
      {51, true, 200, Range(50, 1)},
      {250, false, 200, Range(251, 450)},
      {449, false, 200, {450}},
      {1, true, 200, {}},
      {0, true, 0, {}},
      {0, true, -1, {}},
      {251, true, -1, {}},
      {250, false, -200, {}},
  };
  for (const Case& c : cases) {
    std::vector<MSG_RECORD> records;
    manager_.ReadHistoryPage(kPeer, records, c.fromId, c.older, c.maxCount);
    EXPECT_EQ(Ids(records), c.ids) << c.fromId << (c.older ? " older, at most " : " newer, at most ") << c.maxCount;
  }
  std::vector<MSG_RECORD> newest;
  manager_.ReadHistoryPage(kPeer, newest, 0, true, 1);
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].strText, "m450");
  EXPECT_EQ(newest[0].nTime, 1449);
  // Message 450 was stored with i = 449, an odd number, so nMine was 1.
  EXPECT_NE(newest[0].nMine, 0);
}

TEST_F(DbHistoryTest, QueriesCountPagesAndReadOnePage) {
  // The page count is stored / 200 + 1 unless nothing is stored, so an exact multiple counts one
  // page more: 199 gives 1, 200 gives 2 and 400 gives 3.
  for (auto [stored, pages] : {std::pair{0, 0}, {199, 1}, {200, 2}, {400, 3}}) {
    CString peer;
    // A peer of its own for each count, or the messages of earlier rounds would be counted too.
    peer.Format("00100100%04d", stored);
    StoreMessages(stored, peer);
    std::vector<MSG_RECORD> records;
    EXPECT_EQ(manager_.QueryHistory(peer, CKivDBManager::HistoryQuery::OldestPage, "", records, 200), pages)
        << stored;
    EXPECT_EQ(records.size(), static_cast<std::size_t>(std::min(stored, 200)));
    if (!records.empty()) {
      // The oldest page runs upwards from id 1, unlike the pages that ReadHistoryPage reads
      // downwards.
      EXPECT_EQ(records.front().nId, 1);
      EXPECT_EQ(records.back().nId, static_cast<int>(records.size()));
    }
    // A page size of 0 gives 0 pages even when messages are stored.
    EXPECT_EQ(manager_.QueryHistory(peer, CKivDBManager::HistoryQuery::OldestPage, "", records, 0), 0);
  }
}

TEST_F(DbHistoryTest, KeywordSearchGivesTheNewestMatchesAndTakesTheKeywordAsAValue) {
  MSG_RECORD records[] = {{1, 1, "价格 up", 0}, {0, 2, "it's 价格", 0}, {0, 3, "nothing", 0}, {1, 4, "'; DROP", 0}};
  ASSERT_EQ(manager_.SaveHistory(kPeer, records, -1), 1);
  std::vector<MSG_RECORD> found;
  EXPECT_EQ(manager_.QueryHistory(kPeer, CKivDBManager::HistoryQuery::TextSearch, "价格", found, 200), 1);
  EXPECT_EQ(Ids(found), (std::vector<int>{2, 1}));
  // A quote pasted into the statement would end its string literal. Bound as a value it is an
  // ordinary character, found in messages 4 and 2.
  EXPECT_EQ(manager_.QueryHistory(kPeer, CKivDBManager::HistoryQuery::TextSearch, "'", found, 200), 1);
  EXPECT_EQ(Ids(found), (std::vector<int>{4, 2}));
  EXPECT_EQ(manager_.QueryHistory(kPeer, CKivDBManager::HistoryQuery::TextSearch, "absent", found, 200), 0);
  // A search without a match empties the vector, which still held messages 4 and 2.
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(HasTable(kPeer));
}

TEST_F(DbHistoryTest, ReadingMakesAMissingPeerTableAndQueryingDoesNot) {
  std::vector<MSG_RECORD> records;
  EXPECT_EQ(manager_.QueryHistory("001001000003", CKivDBManager::HistoryQuery::OldestPage, "", records, 200), 0);
  EXPECT_FALSE(HasTable("001001000003"));
  // Same peer as above: the query left the file without a table for it, and this read makes one
  // although there is nothing to read.
  manager_.ReadHistoryPage("001001000003", records, 0, true, 200);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(HasTable("001001000003"));
  // Saving an empty list succeeds and still makes the table.
  EXPECT_EQ(manager_.SaveHistory("001001000004", {}, -1), 1);
  EXPECT_TRUE(HasTable("001001000004"));
}

TEST_F(DbHistoryTest, SavingAtAnIdOverwritesThatMessageOrAppends) {
  StoreMessages(10);
  MSG_RECORD changed{1, 99, "changed", 0};
  // Id 7 exists and is overwritten. Id 70 does not, so the second save appends, and the message
  // gets the next id, 11, instead of 70.
  EXPECT_EQ(manager_.SaveHistory(kPeer, std::span(&changed, 1), 7), 1);
  EXPECT_EQ(manager_.SaveHistory(kPeer, std::span(&changed, 1), 70), 1);
  std::vector<MSG_RECORD> records;
  manager_.ReadHistoryPage(kPeer, records, 0, true, 200);
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records[0].nId, 11);
  EXPECT_EQ(records[0].strText, "changed");
  // Newest first from id 11, index 4 is 11 - 4 = 7.
  EXPECT_EQ(records[4].nId, 7);
  EXPECT_EQ(records[4].strText, "changed");
  EXPECT_EQ(records[4].nTime, 99);
}

TEST_F(DbHistoryTest, FileLinksAreRewrittenInTheNewestMessageThatHasThem) {
  const char* texts[] = {"app:hfile(UserID:1)[a.doc] old", "app:hfile(UserID:1)[a.doc] and app:hfile(UserID:1)[a.doc]",
                         "app:hfile(UserID:1)[b.doc]", "no link"};
  std::vector<MSG_RECORD> records;
  for (const char* text : texts) records.push_back({0, 1, text, 0});
  ASSERT_EQ(manager_.SaveHistory(kPeer, records, -1), 1);
  EXPECT_EQ(manager_.ReplaceFileLink(kPeer, "app:hfile(UserID:1)[a.doc]", "app:lfile(UserID:1)[a.doc][/x/a.doc]"), 1);
  // Starting from id 0 the page comes newest first even with older set to false, so index 3 is
  // message 1 and index 2 is message 2. Message 1 holds the same link but is older, so it stays;
  // in message 2 both occurrences change.
  manager_.ReadHistoryPage(kPeer, records, 0, false, 200);
  EXPECT_EQ(records[3].strText, "app:hfile(UserID:1)[a.doc] old");
  EXPECT_EQ(records[2].strText,
            "app:lfile(UserID:1)[a.doc][/x/a.doc] and app:lfile(UserID:1)[a.doc][/x/a.doc]");
  // Message 4 consists of this very text, yet nothing is replaced, because it is not a file link.
  EXPECT_EQ(manager_.ReplaceFileLink(kPeer, "no link", "x"), 0);
  EXPECT_EQ(manager_.ReplaceFileLink(kPeer, "", "x"), 0);
  EXPECT_EQ(manager_.ReplaceFileLink("001001000009", "app:hfile", "x"), 0);
}

TEST_F(DbHistoryTest, PeerIdsOutsideTheIdSyntaxNameNoTable) {
  MSG_RECORD record{0, 1, "hi", 0};
  // Empty, with a quote, with SQL in it, 16 characters long, a path, and not ASCII: each breaks
  // the id syntax in its own way.
  for (const char* peer : {"", "a\"b", "x]; DROP TABLE AddContent", "0010010000001234", "../x", "中文"}) {
    EXPECT_EQ(manager_.SaveHistory(peer, std::span(&record, 1), -1), 0) << peer;
    // Filled beforehand to show that a refused read leaves the caller's vector alone.
    std::vector<MSG_RECORD> records{record};
    manager_.ReadHistoryPage(peer, records, 0, true, 200);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(manager_.QueryHistory(peer, CKivDBManager::HistoryQuery::TextSearch, "hi", records, 200), 0);
  }
  CStringArray peers;
  manager_.GetHistoryUserList(peers);
  EXPECT_EQ(peers.GetSize(), 0);
  // No peer table was made, and AddContent survived the id that holds a DROP statement.
  EXPECT_EQ(Tables(), std::vector<std::string>{"AddContent"});
}

TEST_F(DbHistoryTest, IdsThatDifferInCaseOnlyOrNameTheFilesTablesKeepTheirOwnMessages) {
  AddAContactNote();
  // The engine ignores case in table names, so the first three would share a table if named by the
  // bare id, and AddContent would meet the table of that name. Each message's text is its own id,
  // so a shared table would show a second text.
  const char* peers[] = {"Abc", "abc", "ABC", "AddContent", "addcontent", "QuickInfo"};
  for (const char* peer : peers) {
    MSG_RECORD record{0, 1, peer, 0};
    ASSERT_EQ(manager_.SaveHistory(peer, std::span(&record, 1), -1), 1) << peer;
  }
  for (const char* peer : peers) {
    std::vector<MSG_RECORD> records;
    manager_.ReadHistoryPage(peer, records, 0, true, 200);
    EXPECT_EQ(Texts(records), std::vector<std::string>{peer}) << peer;
  }
  ExpectTheContactNoteAlone();
}

TEST_F(DbHistoryTest, PeerTableNamesKeepTheIdsCaseAndReadBack) {
  // An upper-case letter becomes an underscore and its lower-case form: "ABC" gives "peer_" +
  // "_a_b_c". An id with an underscore, like "a_b", is refused, since it could not be told from an
  // encoded capital.
  struct Case {
    const char* peer;
    const char* table;
  } cases[] = {
      {"001001000002", "peer_001001000002"}, {"Abc", "peer__abc"}, {"ABC", "peer__a_b_c"},
      {"AddContent", "peer__add_content"},   {"", ""},             {"a_b", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(murmelo::PeerTableName(c.peer), c.table) << c.peer;
    // An empty name means the id was refused, so there is nothing to read back.
    if (*c.table != '\0') {
      EXPECT_EQ(murmelo::PeerIdOfTable(c.table), c.peer) << c.table;
    }
  }
  // Names the encoding cannot produce, such as an underscore before a digit or at the end,
  // capitals, or an id of 16 characters. They must not be taken for peer tables.
  for (const char* table : {"peer_", "peer_A", "Peer_abc", "PEER_ABC", "peer__1", "peer_a_", "peer_a b", "peer_a__b",
                            "abc", "peer_0123456789012345"}) {
    EXPECT_EQ(murmelo::PeerIdOfTable(table), "") << table;
  }
}

TEST_F(DbHistoryTest, AFileFromEarlierVersionsKeepsEveryMessage) {
  AddAContactNote();
  StoreInBareIdTable("001001000002", {"m1", "m2"});
  StoreInBareIdTable("Abc", {"A1"});
  StoreInBareIdTable("abc", {"a1"});  // earlier versions put these into the table of "Abc"
  StoreInBareIdTable("001001000005", {"n1"});
  const struct {
    const char* peer;
    std::vector<std::string> texts;
  } expected[] = {
      {"001001000002", {"m2", "m1"}},
      {"Abc", {"a1", "A1"}},
      {"abc", {}},
      {"001001000005", {"n1"}},
  };
  // The first read meets a file that still has the old names. "Abc" ends up with both messages of
  // the shared table, newest first, and "abc" starts empty.
  for (const auto& [peer, texts] : expected) {
    std::vector<MSG_RECORD> records;
    manager_.ReadHistoryPage(peer, records, 0, true, 200);
    EXPECT_EQ(Texts(records), texts) << peer;
  }
  CStringArray peers;
  manager_.GetHistoryUserList(peers);
  // "Abc" and "abc" have three characters and are not listed.
  ASSERT_EQ(peers.GetSize(), 2);
  EXPECT_EQ(peers[0], "001001000002");
  EXPECT_EQ(peers[1], "001001000005");
  StoreMessages(1);
  std::vector<MSG_RECORD> newest;
  manager_.ReadHistoryPage(kPeer, newest, 0, true, 1);
  // The renamed table keeps its ids 1 and 2, so the new message gets 3.
  EXPECT_EQ(Ids(newest), std::vector<int>{3});
  ExpectTheContactNoteAlone();
}

TEST_F(DbHistoryTest, AFileWhosePeerTablesCannotAllBeRenamedIsLeftAsItWas) {
  StoreInBareIdTable("001001000002", {"m1"});
  StoreInBareIdTable("Abc", {"A1"});
  ASSERT_EQ(AdoExecute(OpenMessageFile(), "CREATE TABLE peer__abc(A)"), 1);  // in the way of "Abc"
  MSG_RECORD record{0, 1, "hi", 7};
  // The save is for a peer whose own new name is free. It fails all the same, because the renaming
  // is done for the whole file or not at all.
  EXPECT_EQ(manager_.SaveHistory(kPeer, std::span(&record, 1), -1), 0);
  std::vector<MSG_RECORD> records{record};
  manager_.ReadHistoryPage(kPeer, records, 0, true, 200);
  // Id 7 is the mark of the record put in beforehand, so the failed read changed nothing.
  EXPECT_EQ(Ids(records), std::vector<int>{7});
  EXPECT_EQ(Tables(), (std::vector<std::string>{"AddContent", "001001000002", "Abc", "peer__abc"}));
}

TEST_F(DbHistoryTest, ThePeerListHoldsTwelveCharacterIdsOnly) {
  // The second id has 11 characters. The third has 12 but contains a W, and it is left out as
  // well.
  for (const char* peer : {"001001000002", "00100100002", "001001W00002", "001001000005"}) StoreMessages(1, peer);
  CStringArray peers;
  manager_.GetHistoryUserList(peers);
  ASSERT_EQ(peers.GetSize(), 2);
  EXPECT_EQ(peers[0], "001001000002");
  EXPECT_EQ(peers[1], "001001000005");
}

TEST_F(DbHistoryTest, WithoutMsgMdbNothingIsStoredOrRead) {
  ASSERT_EQ(DeleteFile(UserFile("msg.mdb")), TRUE);
  MSG_RECORD record{0, 1, "hi", 7};
  // Saving does not make the missing file again; that is left to CreateDatabases.
  EXPECT_EQ(manager_.SaveHistory(kPeer, std::span(&record, 1), -1), 0);
  std::vector<MSG_RECORD> records{record};
  manager_.ReadHistoryPage(kPeer, records, 0, true, 200);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].nId, 7);
}

}  // namespace
