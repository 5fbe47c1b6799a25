/*
 * Runs the Ado functions, a layer of connections, record sets and row readers over SQLite, against
 * a database file made anew for each test. A connection from Open goes to AdoExecute for
 * statements, to AdoOpenRecordset for rows that can be walked and changed, or to AdoRowReader for
 * a single forward pass. Failures come back as values, such as 0, -1 or a null record set, and the
 * tests check exactly these. An open connection shuts out a second one on the same file, so a test
 * must release the first before it opens another.
 */
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db_test_support.h"

namespace {

class DbAccessTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    path_ = UserFile("t.mdb");
    // The columns differ in what they limit: NAME holds at most 255 bytes, KIND is a small
    // integer, and NOTE has no size.
    MakeDatabase(path_, {"CREATE TABLE T(NAME TEXT(255), KIND TINYINT, NOTE TEXT)"});
  }
  // The file is opened with a password although none was set, and that must succeed. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value. The file stays taken
  // until the last copy of the returned pointer is gone.
  AdoConnectionPtr Open() {
    AdoConnectionPtr connection;
    EXPECT_EQ(AdoOpenDatabase(connection, path_, "any"), 1);
    return connection;
  }
  CString path_;
};

TEST_F(DbAccessTest, CreatesPrivateFilesOnlyWhereNoneIsAndTheFolderExists) {
  // Mode 0600 lets only the owner read and write the file.
  EXPECT_EQ(FileMode(LinuxPath(path_)), 0600);
  // The file from SetUp is already there, so creating it again must give 0 and not replace it. A
  // missing folder is not made either.
  EXPECT_EQ(AdoCreateDatabase(path_), 0);
  EXPECT_EQ(AdoCreateDatabase(UserFile("missing\\x.mdb")), 0);
}

TEST_F(DbAccessTest, FilesThatCannotBeOpenedGiveAClosedConnection) {
  // The stream is a temporary and closes at the end of the statement, so the 4096 bytes are on
  // disk before the file is opened as a database.
  std::ofstream(LinuxPath(UserFile("junk.mdb"))) << std::string(4096, 'x');
  AdoConnectionPtr held = Open();
  // Three causes with the same outcome: no file, a file that is no database, and one that another
  // connection holds.
  for (const CString& path : {UserFile("none.mdb"), UserFile("junk.mdb"), path_}) {
    AdoConnectionPtr connection;
    EXPECT_EQ(AdoOpenDatabase(connection, path, ""), -1) << path.GetString();
    // The caller gets an object even after a failure. It reports state 0, and the calls made with
    // it fail by their return values.
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->State(), 0);
    EXPECT_EQ(AdoExecute(connection, "DELETE FROM T"), 0);
    EXPECT_EQ(AdoOpenRecordset(connection, "SELECT * FROM T"), nullptr);
    EXPECT_EQ(AdoTableExists(connection, "T"), 0);
  }
  // Shows that the third failure came from the held connection alone.
  held.reset();
  EXPECT_NE(Open(), nullptr);
}

TEST_F(DbAccessTest, EmptyHandlesAndTextsFailQuietly) {
  AdoConnectionPtr connection = Open();
  EXPECT_EQ(AdoExecute(connection, ""), 0);
  EXPECT_EQ(AdoExecute(nullptr, "DELETE FROM T"), 0);
  EXPECT_EQ(AdoOpenRecordset(connection, ""), nullptr);
  EXPECT_EQ(AdoOpenRecordset(connection, "SELECT * FROM Nowhere"), nullptr);
  // Even without a record set the last argument picks the default, here "0" for a number.
  EXPECT_EQ(AdoGetFieldString(nullptr, "NAME", true), "0");
  CString text = "x";
  EXPECT_EQ(AdoPutFieldString(nullptr, "NAME", text), -1);
}

TEST_F(DbAccessTest, ValuesAreBoundSoQuotesAndSqlInTextsAreStoredAsGiven) {
  AdoConnectionPtr connection = Open();
  // Pasted into the statement, the quotes would end the text early and the rest would run as SQL.
  // Bound to the question mark, it comes back byte for byte.
  const std::string text = "O'Brien\"; DROP TABLE T; --中文";
  ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME, KIND) VALUES(?, ?)", {text, 7LL}), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM T WHERE NAME=?", {text});
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(AdoGetFieldString(rows, "NAME", false), text.c_str());
  // The column was made as KIND, so field names are matched without regard to letter case.
  EXPECT_EQ(AdoGetFieldString(rows, "kind", true), "7");
}

TEST_F(DbAccessTest, NullAndMissingFieldsGiveTheDefaults) {
  AdoConnectionPtr connection = Open();
  ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME) VALUES('a')"), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM T");
  // A null in a number column, a null in a text column and a column that does not exist are told
  // apart by nothing: they read as "" or, with the last argument true, as "0".
  for (const char* field : {"KIND", "NOTE", "NOSUCH"}) {
    EXPECT_EQ(AdoGetFieldString(rows, field, false), "") << field;
    EXPECT_EQ(AdoGetFieldString(rows, field, true), "0") << field;
  }
  // The stored text "a" is no number, so reading it as one gives the default as well.
  EXPECT_EQ(AdoGetFieldString(rows, "NAME", true), "0");
  rows->MoveNext();
  EXPECT_TRUE(rows->IsEOF());
  EXPECT_EQ(AdoGetFieldString(rows, "NAME", false), "");
}

TEST_F(DbAccessTest, TheRowReaderGivesTheValuesTheRowSetGives) {
  AdoConnectionPtr connection = Open();
  // The three rows mix nulls, a number put into a text column and a text that looks like a
  // fraction, the cases in which two ways of converting could disagree.
  ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME, KIND, NOTE) VALUES('名字', 7, NULL)"), 1);
  ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME, KIND, NOTE) VALUES(NULL, NULL, 42)"), 1);
  ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME, KIND, NOTE) VALUES('x', 1, '3.5')"), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT NAME, KIND, NOTE FROM T");
  ASSERT_NE(rows, nullptr);
  std::vector<std::string> fromRowSet;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    for (const char* field : {"NAME", "KIND", "NOTE"}) {
      // Each field is taken once as text and once as an integer, so both conversions are compared.
      fromRowSet.push_back(AdoGetFieldString(rows, field, false).GetString());
      fromRowSet.push_back(std::to_string(AdoGetFieldInt(rows, field)));
    }
  }
  rows.reset();

  AdoRowReader reader(connection, "SELECT NAME, KIND, NOTE FROM T");
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.Field("nosuch"), std::nullopt);
  std::vector<std::string> fromReader;
  // The reader starts before the first row, so MoveNext must come first; the record set above
  // already stands on its first row.
  while (reader.MoveNext()) {
    for (const char* field : {"name", "KIND", "Note"}) {
      fromReader.push_back(reader.GetString(reader.Field(field)).GetString());
      fromReader.push_back(std::to_string(reader.GetInt(reader.Field(field))));
    }
  }
  // MoveNext gives false at the end of the rows, so this check makes sure that the loop did not
  // stop on an error.
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(fromReader, fromRowSet);

  EXPECT_FALSE(AdoRowReader(connection, "SELECT * FROM Nowhere").IsOpen());
  EXPECT_FALSE(AdoRowReader(connection, "").IsOpen());
  EXPECT_FALSE(AdoRowReader(nullptr, "SELECT * FROM T").IsOpen());
}

TEST_F(DbAccessTest, LongTextsAreCutToTheFieldSizeAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {std::string(300, 'a'), std::string(255, 'a')},
      {"", ""},  // 150 double-byte characters, set below
      {std::string(255, 'b'), std::string(255, 'b')},
  };
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "中";
  // 150 characters of two bytes make 300. The limit of 255 is odd, so the cut falls back to 254
  // bytes, which are 127 whole characters.
  cases[1] = {wide, wide.substr(0, 254)};  // a 255th byte would split the 128th character
  AdoConnectionPtr connection = Open();
  for (const Case& c : cases) {
    // The condition matches no row, yet the empty record set knows the table's columns, which is
    // all AddNew needs.
    AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM T WHERE 0");
    ASSERT_TRUE(rows->AddNew());
    CString text = c.text;
    // The text is cut in the caller's variable too, so the caller can see what was really stored.
    ASSERT_EQ(AdoPutFieldString(rows, "NAME", text), 0);
    EXPECT_EQ(std::string(text.GetString()), c.stored);
    ASSERT_TRUE(rows->Update());
    AdoRecordsetPtr stored = AdoOpenRecordset(connection, "SELECT * FROM T WHERE NAME=?", {c.stored});
    EXPECT_EQ(stored->RecordCount(), 1);
  }
  CString note(std::string(100000, 'n'));
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM T WHERE 0");
  ASSERT_TRUE(rows->AddNew());
  // NOTE was declared without a size, so nothing is cut.
  EXPECT_EQ(AdoPutFieldString(rows, "NOTE", note), 0);
  EXPECT_EQ(note.GetLength(), 100000);
}

TEST_F(DbAccessTest, RowSetsWalkBothWaysAndChangeAddAndDeleteRows) {
  AdoConnectionPtr connection = Open();
  for (const char* name : {"a", "b", "b", "c"}) {
    ASSERT_EQ(AdoExecute(connection, "INSERT INTO T(NAME, KIND) VALUES(?, 1)", {std::string(name)}), 1);
  }
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM T ORDER BY NAME");
  ASSERT_EQ(rows->RecordCount(), 4);
  rows->MoveLast();
  EXPECT_EQ(AdoGetFieldString(rows, "NAME", false), "c");
  // From c this goes back to the second b. Its KIND becomes 9 while the equal row before it has to
  // keep 1, so the change must reach the current row and not all rows with the same values.
  rows->MovePrevious();
  ASSERT_TRUE(rows->PutCollect("KIND", 9LL));  // one of two equal rows
  ASSERT_TRUE(rows->Update());
  rows->MoveFirst();
  ASSERT_TRUE(rows->Delete());
  // After a is deleted, the next row is the first b. Going back from there hits the start, as the
  // deleted row is no longer part of the set, and 3 of 4 rows are left.
  rows->MoveNext();
  EXPECT_EQ(AdoGetFieldString(rows, "NAME", false), "b");
  rows->MovePrevious();
  EXPECT_TRUE(rows->IsBOF());
  EXPECT_EQ(rows->RecordCount(), 3);
  ASSERT_TRUE(rows->AddNew());
  ASSERT_TRUE(rows->PutCollect("NAME", std::string("d")));
  ASSERT_TRUE(rows->Update());

  AdoRecordsetPtr after = AdoOpenRecordset(connection, "SELECT NAME, KIND FROM T ORDER BY NAME, KIND");
  std::string seen;
  for (after->MoveFirst(); !after->IsEOF(); after->MoveNext()) {
    seen += std::string(AdoGetFieldString(after, "NAME", false)) + AdoGetFieldString(after, "KIND", true).GetString() + " ";
  }
  // The new row d was given no KIND, so its null reads as 0.
  EXPECT_EQ(seen, "b1 b9 c1 d0 ");
}

TEST_F(DbAccessTest, ValuesOutOfAnIntegerTypesRangeAreRefused) {
  AdoConnectionPtr connection = Open();
  constexpr murmelo::KivColumn kTypeId[] = {{"QUICK_TYPEID", "TINYINT"}};
  ASSERT_EQ(AdoExecute(connection, murmelo::TableStatement("Q", kTypeId)), 1);
  // The values lie just outside 0 to 255 on either side. SQLite by itself would store any integer
  // in a TINYINT column, so the refusal has to come from the layer above it.
  for (long long id : {-1LL, 256LL}) {
    EXPECT_EQ(AdoExecute(connection, "INSERT INTO Q(QUICK_TYPEID) VALUES(?)", {id}), 0) << id;
  }
  EXPECT_EQ(AdoExecute(connection, "INSERT INTO Q(QUICK_TYPEID) VALUES(255)"), 1);
}

TEST_F(DbAccessTest, TableExistsComparesNamesAsTheEngineDoes) {
  AdoConnectionPtr connection = Open();
  ASSERT_EQ(AdoExecute(connection, "CREATE TABLE \"Abc中\"(A)"), 1);
  ASSERT_EQ(AdoExecute(connection, "CREATE VIEW V AS SELECT * FROM T"), 1);
  // Letter case is ignored for the ASCII letters, and the Chinese character must match as it is.
  for (const char* name : {"T", "t", "Abc中", "ABC中", "abc中"}) {
    EXPECT_EQ(AdoTableExists(connection, name), 1) << name;
    // The engine refuses to make a table it takes for an existing one.
    EXPECT_EQ(AdoExecute(connection, CString("CREATE TABLE \"") + name + "\"(A)"), 0) << name;
  }
  // None of these is a user table of that exact name: an empty name, a trailing space, a mere
  // beginning, a view, and the engine's own tables.
  for (const char* name : {"", "T ", "Abc", "V", "sqlite_sequence", "sqlite_master", "SQLITE_MASTER"}) {
    EXPECT_EQ(AdoTableExists(connection, name), 0) << name;
  }
}

TEST_F(DbAccessTest, PeerTablesAreListedByTheirIdsInTheOrderTheyWereMade) {
  AdoConnectionPtr connection = Open();
  // Three of the seven are listed in the end. The others differ from them in length, with 11 or 13
  // characters, in having a W among the digits, or in lacking the 001001.
  for (const char* peer : {"X001001ABCDE", "001001W00001", "123456789012", "00100100001", "0010010000012",
                           "001001000009", "001001abcdef"}) {
    const std::string table = murmelo::TableStatement(murmelo::PeerTableName(peer), murmelo::MessageColumns());
    ASSERT_EQ(AdoExecute(connection, table), 1) << peer;
  }
  // Tables that are no peer tables, whatever their names hold.
  for (const char* name : {"001001000003", "Peer_001001000004", "peer_001001000005 ", "peer_X001001ABCDE"}) {
    // The last name can be created beside the table of peer X001001ABCDE, so the two names differ,
    // and that id must not be listed a second time.
    ASSERT_EQ(AdoExecute(connection, CString("CREATE TABLE \"") + name + "\"(A)"), 1) << name;
  }
  CStringArray names;
  // The function appends to the array, so the earlier entry stays first and 1 + 3 names make 4.
  // X001001ABCDE leads the rest because it was made first, not because of its spelling.
  names.Add("kept");
  AdoListUserTables(connection, names);
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[1], "X001001ABCDE");
  EXPECT_EQ(names[2], "001001000009");
  EXPECT_EQ(names[3], "001001abcdef");
}

TEST_F(DbAccessTest, RowSetsWriteTablesAndColumnsWithChineseNames) {
  AdoConnectionPtr connection = Open();
  ASSERT_EQ(AdoExecute(connection, "CREATE TABLE 历史(名字 TEXT(4), 编号 INTEGER PRIMARY KEY AUTOINCREMENT)"), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM 历史");
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(rows->AddNew());
  CString name = "张三丰";
  ASSERT_EQ(AdoPutFieldString(rows, "名字", name), 0);
  // TEXT(4) counts bytes, and three characters of two bytes take 6, so two characters remain.
  EXPECT_EQ(name, "张三");
  ASSERT_TRUE(rows->Update()) << rows->ErrorText();
  // The number was never set by the test: after Update the record set stands on the new row and
  // knows the key the engine gave it. The second Update therefore changes this row and adds no
  // other.
  EXPECT_EQ(AdoGetFieldInt(rows, "编号"), 1);
  ASSERT_TRUE(rows->PutCollect("名字", std::string("李四")));
  ASSERT_TRUE(rows->Update()) << rows->ErrorText();
  AdoRecordsetPtr stored = AdoOpenRecordset(connection, "SELECT * FROM 历史");
  ASSERT_EQ(stored->RecordCount(), 1);
  EXPECT_EQ(AdoGetFieldString(stored, "名字", false), "李四");
  ASSERT_TRUE(stored->Delete()) << stored->ErrorText();
  EXPECT_EQ(AdoOpenRecordset(connection, "SELECT * FROM 历史")->RecordCount(), 0);
}

TEST_F(DbAccessTest, RowSetsOnATableWhoseNameIsNoUtf8CannotWrite) {
  AdoConnectionPtr connection = Open();
  // Only the engine itself can make such a name; ours would read it as the table "?".
  ASSERT_EQ(sqlite3_exec(connection->Handle(), "CREATE TABLE \"\xff\"(A); CREATE VIEW V AS SELECT * FROM \"\xff\"",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // A real table of that name exists, so a misread name would find something to write to. The
  // empty count at the end shows that nothing landed there.
  ASSERT_EQ(AdoExecute(connection, "CREATE TABLE \"?\"(A)"), 1);
  AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT * FROM V");
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(rows->AddNew());
  EXPECT_EQ(AdoOpenRecordset(connection, "SELECT * FROM \"?\"")->RecordCount(), 0);
}

TEST_F(DbAccessTest, APasswordChangeTouchesNothingWhateverThePasswords) {
  // The old password is given as empty in each round, although the round before has set another
  // one, and still the change reports 1. Open then reaches the table as before.
  for (const char* password : {"", "pw]; DROP TABLE T; --", "a'b\"c"}) {
    EXPECT_EQ(AdoSetDatabasePassword(path_, "", password), 1);
    EXPECT_EQ(AdoTableExists(Open(), "T"), 1);
  }
  // The change fails while another connection holds the file, just as it does for a file that is
  // not there.
  AdoConnectionPtr held = Open();
  EXPECT_EQ(AdoSetDatabasePassword(path_, "", "x"), 0);
  EXPECT_EQ(AdoSetDatabasePassword(UserFile("none.mdb"), "", "x"), 0);
}

}  // namespace
