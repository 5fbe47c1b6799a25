/*
 * Opens tables built by BdhTableText or written out byte by byte, and checks the record walk, the
 * field texts and the refusal of malformed input. Most tests hand the bytes straight to
 * CZylFoxBase; TableFileTest writes them to a file first and opens it through CZylBDHBase.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zylfcex/BdhTableText.h"
#include "zylfcex/ZylBDHBase.h"
#include "zyltest/TempRoot.h"

namespace {

using zylfcex::BdhTableText;

// Each record takes 12 + 8 + 1 = 21 bytes. The first text begins with spaces, which must survive
// reading just as the padding does.
const std::string kTwoRecords =
    BdhTableText({{"COMCODE", 12}, {"LEN_HC1", 8}}, {{"  !Name", "1024"}, {"600000", "77"}});

// The field's text, or "<missing>" for -1.
std::string Field(const CZylFoxBase& table, const char* name) {
  CString text;
  int width = 0, position = 0;
  const int length = table.Get_Field_Var(name, text, width, position);
  if (length < 0) return "<missing>";
  EXPECT_EQ(length, text.GetLength());
  return std::string(text);
}

TEST(TableReaderTest, WalksTheRecordsAndReadsFieldsByName) {
  CZylFoxBase table;
  ASSERT_TRUE(table.OpenTable(kTwoRecords)) << table.GetErrorText();
  EXPECT_EQ(table.m_nRecordCount, 2);
  EXPECT_EQ(table.m_nRecNo, 1);
  EXPECT_EQ(Field(table, "COMCODE"), "  !Name     ");
  EXPECT_EQ(Field(table, "len_hc1"), "1024    ");
  EXPECT_EQ(Field(table, "DATE_HC1"), "<missing>");

  // Called directly because Field drops the width and position.
  CString text;
  int width = 0, position = 0;
  table.Get_Field_Var("LEN_HC1", text, width, position);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(position, 1);

  EXPECT_EQ(table.Skip(1), 0);
  EXPECT_EQ(table.m_nRecNo, 2);
  EXPECT_EQ(Field(table, "COMCODE"), "600000      ");
  // A refused move leaves the current record where it was, at either end of the table.
  EXPECT_EQ(table.Skip(1), -1);
  EXPECT_EQ(table.m_nRecNo, 2);
  EXPECT_EQ(table.Skip(-1), 0);
  EXPECT_EQ(table.m_nRecNo, 1);
  EXPECT_EQ(table.Skip(-1), -1);
}

TEST(TableReaderTest, ATextEndsAtItsFirstNul) {
  std::string bytes = BdhTableText({{"A", 4}, {"B", 2}}, {{"ab", "cd"}});
  // The record is "ab  cd\n", so the fourth byte from the end is A's last. B still reads "cd"
  // because fields are found by width, not by the NUL.
  bytes[bytes.size() - 4] = '\0';  // the fourth byte of A
  CZylFoxBase table;
  ASSERT_TRUE(table.OpenTable(bytes));
  EXPECT_EQ(Field(table, "A"), "ab ");
  EXPECT_EQ(Field(table, "B"), "cd");
}

TEST(TableReaderTest, AnEmptyTableHasNoCurrentRecord) {
  CZylFoxBase table;
  // A header with no records is a valid table, so opening succeeds.
  ASSERT_TRUE(table.OpenTable(BdhTableText({{"COMCODE", 4}}, {})));
  EXPECT_EQ(table.m_nRecordCount, 0);
  EXPECT_EQ(table.m_nRecNo, 0);
  EXPECT_EQ(Field(table, "COMCODE"), "<missing>");
  EXPECT_EQ(table.Skip(1), -1);
}

TEST(TableReaderTest, BytesThatAreNoTableOpenNothing) {
  const std::string header = "ZYLBDH\nA 2\n\n";
  std::string manyFields = "ZYLBDH\n";
  // The loop includes kMaxFields itself and so writes 129 fields, one too many.
  for (int i = 0; i <= CZylFoxBase::kMaxFields; ++i) manyFields += "F" + std::to_string(i) + " 1\n";
  // The header's records are 3 bytes long. "ab\na" has 4 bytes and "a\nbc\n" has 5, so neither is
  // whole; "abc" has the right length but no line break at its end.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another signature", "ZYLBDX\nA 2\n\nab\n"},
      {"no empty line", "ZYLBDH\nA 2\n"},
      {"no field", "ZYLBDH\n\n"},
      {"width 0", "ZYLBDH\nA 0\n\n\n"},
      {"width too large", "ZYLBDH\nA 255\n\n"},
      {"width not a number", "ZYLBDH\nA 2x\n\n"},
      {"no width", "ZYLBDH\nA\n\n"},
      {"name with a space", "ZYLBDH\nA B 2\n\n"},
      {"name too long", "ZYLBDH\n" + std::string(32, 'N') + " 2\n\n"},
      {"a name twice", "ZYLBDH\nA 1\na 1\n\n"},
      {"too many fields", manyFields + "\n"},
      {"a part of a record", header + "ab\na"},
      {"a record without its line break", header + "abc"},
      {"records out of step", header + "a\nbc\n"},
  };
  for (const auto& c : cases) {
    CZylFoxBase table;
    // A good table is opened first, so the failed open must also drop its two records.
    ASSERT_TRUE(table.OpenTable(kTwoRecords));
    EXPECT_FALSE(table.OpenTable(c.bytes)) << c.name;
    EXPECT_STRNE(table.GetErrorText(), "") << c.name;
    EXPECT_EQ(table.m_nRecordCount, 0) << c.name;
    EXPECT_EQ(Field(table, "A"), "<missing>") << c.name;
  }
}

class TableFileTest : public zyltest::TempRootTest {
 protected:
  TableFileTest() : TempRootTest("zylfcex_table") {}
};

TEST_F(TableFileTest, OpensATableFileByItsWindowsPath) {
  std::filesystem::create_directories(root_ / "c/ZylQor/basedata");
  // Binary mode keeps '\n' as one byte, which the record size depends on. The temporary stream
  // closes at the end of the statement, before the table is opened.
  std::ofstream(root_ / "c/ZylQor/basedata/hcupdate.qor", std::ios::binary) << kTwoRecords;
  CZylBDHBase table;
  // The path says BaseData while the directory was created as basedata, so the spelling differs in
  // case.
  ASSERT_NE(table.OpenBDH("C:\\ZylQor\\BaseData\\hcupdate.qor", 0), 0) << table.GetErrorText();
  EXPECT_EQ(table.m_nRecordCount, 2);
  // The same object is used again: a missing file must close the table that was open.
  EXPECT_EQ(table.OpenBDH("C:\\ZylQor\\basedata\\missing.qor", 0), 0);
  EXPECT_STRNE(table.GetErrorText(), "");
  EXPECT_EQ(table.m_nRecordCount, 0);
}

}  // namespace
