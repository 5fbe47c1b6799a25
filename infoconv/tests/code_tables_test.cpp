// Market code files, code matching, the search of a text and the code list of a conversion.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/CodeTables.h"
#include "sifterra_test_support.h"
#include "vandcore/ZylVandData.h"

namespace {

using namespace sifterra_test;
using sifterra::CodeRecord;

// The head of a code file: the text with its notice, NUL-padded to 92 bytes, the signature, then count,
// record size and first-record offset.
std::string CodeFileHead(int count, int recordSize, int firstRecordAt, std::string_view signature) {
  // The parts add up to 92 + 16 + 3 * 4 = 120 bytes, which is why most callers pass 120 as the
  // first-record offset. Another offset or record size needs matching filler bytes between the
  // head and the records.
  return Field("Zylmar品种代码库，仅供本系统行情分析软件读取使用", 92) + Hex(signature) + Le32(count) +
         Le32(recordSize) + Le32(firstRecordAt);
}

// Four words of four bytes each, written as hex in file order. The refusal case below changes a
// single digit of the second word, so a loader that compared less than the whole signature would
// be caught.
constexpr char kSignature[] =
    "05c90700"
    "83dc2929"
    "dbae0a00"
    "7cf80e00";

// A file record of 32 bytes: code at 0, name at 8, kind at 28.
std::string CodeFileRecord(std::string_view code, std::string_view name, int kind = 0) {
  // The widths 8 + 20 + 4 give the 32 bytes the head announces. A code of seven characters or a
  // name of twenty bytes still fits, which the full-width record below relies on.
  return Field(code, 8) + Field(name, 20) + Le32(kind);
}

CodeRecord Code(const char* code, const char* name, int kind = 0) {
  // Zeroing the record first matters twice: fields not set here compare as zero, and the name
  // keeps its final NUL because the copy below stops one byte short of the field.
  CodeRecord record{};
  // The whole field is offered to the copy, so a code as long as the field ends up without a NUL,
  // just as a loaded record may. Such a code must be read with its length and not as a C string.
  std::strncpy(record.code, code, sizeof record.code);
  std::strncpy(record.name, name, sizeof record.name - 1);
  record.kind = kind;
  return record;
}

std::vector<std::string> CodesOf(const std::vector<CodeRecord>& records) {
  std::vector<std::string> codes;
  // This reads each code up to its NUL, so it suits the six-digit codes of the search tests but
  // not a code that fills its field.
  for (const CodeRecord& record : records) codes.emplace_back(record.code);
  return codes;
}

class CodeTablesTest : public SifterraFilesTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base class only returns from that function. The macro makes this one
    // return as well, before the slots are touched.
    ASSERT_NO_FATAL_FAILURE(SifterraFilesTest::SetUp());
    slots_.SetStandardNames();
  }

  // Writes the bytes as the code file of slot 1 and loads that slot at once. The slot must already
  // have its standard name from SetUp, since SH appears in both the file name and the loaded
  // records.
  sifterra::CodeTable LoadSh(const std::string& bytes) {
    WriteBytes("C:\\ZylQor\\data\\SHcode.cod", bytes);
    return sifterra::LoadCodeTable("C:\\ZylQor", slots_, 1);
  }

  sifterra::MarketSlots slots_;
};

TEST_F(CodeTablesTest, CodeFileGivesItsRecordsWithTheSlotsMarket) {
  const sifterra::CodeTable table =
      LoadSh(CodeFileHead(2, 32, 120, kSignature) + CodeFileRecord("600000", "浦发银行", 0x10) +
             CodeFileRecord("6000011", "一二三四五六七八九十"));
  ASSERT_EQ(table.size(), 2u);
  const auto* bytes = reinterpret_cast<const char*>(&table[0]);
  // The expected 136 bytes put the code at 4, the name at 11, the kind at 44 and the market at 76,
  // with zeros in between. Comparing raw bytes also shows that the loader leaves nothing undefined
  // in the unused parts.
  EXPECT_EQ(std::string(bytes, 136), Zeros(4) + Field("600000", 7) + Field("浦发银行", 33) + Le32(0x10) + Zeros(28) +
                                         Field("SH", 4) + Zeros(56));
  EXPECT_EQ(std::string(table[1].code, 7), "6000011") << "seven bytes, without a NUL";
  EXPECT_STREQ(table[1].name, "一二三四五六七八九十") << "twenty bytes and the NUL the field adds";
}

TEST_F(CodeTablesTest, CodeFilesRefusedOrCut) {
  const std::string two = CodeFileRecord("600000", "浦发银行") + CodeFileRecord("600001", "邯郸钢铁");
  const struct {
    const char* name;
    std::string bytes;
    std::size_t records;
  } cases[] = {
      {"the second signature word differs",
       CodeFileHead(2, 32, 120,
                    "05c90700"
                    "84dc2929"
                    "dbae0a00"
                    "7cf80e00") +
           two,
       0},
      {"another text", Field("Zylmar品种代码库，", 92) + Hex(kSignature) + Le32(2) + Le32(32) + Le32(120) + two, 0},
      {"no records announced", CodeFileHead(0, 32, 120, kSignature) + two, 0},
      {"records shorter than 32 bytes", CodeFileHead(2, 31, 120, kSignature) + two, 0},
      {"a header cut short", CodeFileHead(2, 32, 120, kSignature).substr(0, 110), 0},
      {"a first record past the end", CodeFileHead(2, 32, 9000, kSignature) + two, 0},
      {"a short file gives its whole records", CodeFileHead(3, 32, 120, kSignature) + two + "6000", 2},
      {"records of 40 bytes from offset 130",
       CodeFileHead(2, 40, 130, kSignature) + Zeros(10) + CodeFileRecord("600000", "A") + Zeros(8) +
           CodeFileRecord("600001", "B") + Zeros(8),
       2},
  };
  // Every case goes through the same path, so only the bytes decide. The announced count is an
  // upper limit: three records announced with two whole ones and four stray bytes give 2. The
  // 40-byte case starts at 120 + 10 = 130 and pads each 32-byte record by 8, so it passes only if
  // the loader steps by the sizes in the head.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSh(c.bytes).size(), c.records);
  }
  // A slot that cannot be loaded gives an empty table, the same answer as a refused file, so
  // callers need only one check.
  EXPECT_TRUE(sifterra::LoadCodeTable("C:\\ZylQor", slots_, 12).empty());
  EXPECT_TRUE(sifterra::LoadCodeTable("C:\\ZylQor", slots_, 0).empty()) << "no SZcode.cod";
}

TEST_F(CodeTablesTest, AFileOfSeventyThousandRecordsGivesTheFirst65536) {
  std::string bytes = CodeFileHead(70000, 32, 120, kSignature);
  // Six-digit codes that rise by one make the position of a record readable from its code: index
  // 65535 carries 100000 + 65535 = 165535, the value expected of the last record kept.
  for (int i = 0; i < 70000; ++i) bytes += CodeFileRecord(std::to_string(100000 + i), "N");
  const sifterra::CodeTable table = LoadSh(bytes);
  ASSERT_EQ(table.size(), 65536u);
  EXPECT_STREQ(table.back().code, "165535");
}

TEST_F(CodeTablesTest, TablesFromTheCodeFilesOfEnabledSlotsOnly) {
  WriteBytes("C:\\ZylQor\\data\\SZcode.cod",
             CodeFileHead(1, 32, 120, kSignature) + CodeFileRecord("000001", "平安银行"));
  WriteBytes("C:\\ZylQor\\data\\SHcode.cod",
             CodeFileHead(1, 32, 120, kSignature) + CodeFileRecord("600000", "浦发银行"));
  // Both code files exist but only slot 0 is enabled, so an empty slot 1 can come only from its
  // disabled state and not from a missing file.
  slots_.SetEnabled(0, 1);
  // The constructor takes a count and a value, so this is a table of one record. It gives the
  // disabled slot something to lose.
  slots_.Replace(1, std::make_shared<const sifterra::CodeTable>(1, Code("999999", "old")));
  sifterra::LoadCodeTablesFromFiles(slots_, "C:\\ZylQor");
  EXPECT_EQ(slots_.Count(0), 1);
  EXPECT_STREQ(slots_.Table(0)->front().market, "SZ");
  EXPECT_EQ(slots_.Count(1), 0) << "disabled: the old table is dropped and none loaded";
}

TEST_F(CodeTablesTest, AReloadKeepsEachTableUntilItsNewOneIsWhole) {
  WriteBytes("C:\\ZylQor\\data\\SHcode.cod",
             CodeFileHead(1, 32, 120, kSignature) + CodeFileRecord("600000", "浦发银行"));
  slots_.SetEnabled(1, 1);
  sifterra::LoadCodeTablesFromFiles(slots_, "C:\\ZylQor");
  // The table has to stand before the second thread starts. Otherwise searches ahead of the first
  // reload would count as misses without any fault in the reload.
  ASSERT_EQ(slots_.Count(1), 1);

  std::atomic<bool> done{false};
  std::thread reloader([&] {
    // Each pass loads the same file again, so a search may meet the old or the new table and must
    // find the code in either. An empty slot between the two would show up as a miss.
    for (int i = 0; i < 200; ++i) sifterra::LoadCodeTablesFromFiles(slots_, "C:\\ZylQor");
    done = true;
  });
  // Only the test's own thread writes this counter, so it needs no atomic; the flag is the one
  // local that both threads use.
  int missed = 0;
  while (!done) missed += sifterra::FindCodesInText(slots_, "600000", 0).empty() ? 1 : 0;
  reloader.join();
  EXPECT_EQ(missed, 0) << "a text searched during a reload found no codes";
}

// The market-data stand-in hands out its records per slot: they are copied byte for byte, and a slot it has
// none for (both codes answer 0) is left disabled without a table.
TEST_F(CodeTablesTest, TablesFromTheMarketDataModule) {
  vandcore::CZylVandData marketData;
  ASSERT_TRUE(marketData.AddSecurity("SH", "600000", "浦发银行", 0x10));
  ASSERT_TRUE(marketData.AddSecurity("SH", "600001", "邯郸钢铁"));
  ASSERT_TRUE(marketData.AddSecurity("SZ", "000001", "平安银行"));
  // Slot 4 is enabled and filled beforehand, so the last two expectations show that the load
  // clears both the flag and the table, and does not merely leave an untouched slot alone.
  slots_.SetEnabled(4, 1);
  slots_.Replace(4, std::make_shared<const sifterra::CodeTable>(1, Code("999999", "old")));

  sifterra::LoadCodeTablesFromMarketData(slots_, marketData);

  ASSERT_EQ(slots_.Count(1), 2);
  // The reference stays good because slot 1 goes on holding the table. Replacing the slot before
  // the comparison would need a held pointer instead.
  const CodeRecord& first = slots_.Table(1)->front();
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(&first), 136),
      Zeros(4) + Field("600000", 7) + Field("浦发银行", 33) + Le32(0x10) + Zeros(28) + Field("SH", 4) + Zeros(56));
  EXPECT_EQ(slots_.Enabled(1), 1);
  EXPECT_EQ(slots_.Count(0), 1);
  EXPECT_EQ(slots_.Enabled(4), 0);
  EXPECT_EQ(slots_.Table(4), nullptr);
}

TEST(CodeMatchTest, Modes) {
  // Offsets count bytes, two for each Chinese character, so the code after four characters and a
  // parenthesis is at 4 * 2 + 1 = 9. Offset and found are separate answers: a code with a digit
  // beside it reports where it stands but is not found. In "16000002 600000" the first occurrence
  // at 1 is refused and the good one at 9 is not tried.
  const struct {
    const char* name;
    const char* code;
    const char* security;
    const char* text;
    int mode;
    int offset;
    int found;
  } cases[] = {
      {"code in parentheses after the name", "600000", "", "浦发银行(600000)公告", 0, 9, 1},
      {"code at the very end", "600000", "", "代码600000", 0, 4, 1},
      {"digit before the code", "600000", "", "1600000 公告", 0, 1, 0},
      {"digit after the code", "600000", "", "6000001 公告", 0, 0, 0},
      {"a refused first occurrence ends the search", "600000", "", "16000002 600000", 0, 1, 0},
      {"code absent", "600000", "", "公告", 0, -1, 0},
      {"empty code", "", "", "公告", 0, -1, 0},
      {"name as given", "", "浦发银行", "关于浦发银行的公告", 1, 4, 1},
      {"blank name", "", "  ", "关于  公告", 1, -1, 0},
      {"name absent", "", "浦发银行", "公告", 1, -1, 0},
      {"two letters and two characters at the start", "", "ST中国", "中国石化", 2, 0, 0},
      {"two letters and two characters after a letter", "", "ST中国", "*ST中国公告", 2, 3, 1},
      {"two letters and two characters after a space", "", "ST中国", "关于 中国", 2, 5, 0},
      {"a full-width A at the end is left out", "", "深发展Ａ", "深发展公告", 2, 0, 1},
      {"a full-width B at the end is left out", "", "深发展Ｂ", "关于深发展", 2, 4, 1},
      {"three characters without spaces are no short name", "", "万科企", "万科企业", 2, -1, 0},
      {"three characters padded with spaces", "", "万 科企 ", "关于万科企业", 2, 4, 1},
      {"eight bytes without spaces are no short name", "", "浦发银行", "浦发银行", 2, -1, 0},
      {"blank short name", "", " ", "公告", 2, -1, 0},
      {"unknown mode", "600000", "浦发银行", "600000", 3, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from -1, which no case expects, shows that the call sets the result on every path,
    // including the empty and unknown-mode ones.
    int found = -1;
    EXPECT_EQ(sifterra::MatchCode(c.code, c.security, c.text, c.mode, found), c.offset);
    EXPECT_EQ(found, c.found);
  }
}

class CodeSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    slots_.SetStandardNames();
    // The records differ in one respect each: the kinds 0x10 and 0x30 decide whether a short name
    // may match, and the last two lack a code or a name.
    slots_.Replace(0, std::make_shared<const sifterra::CodeTable>(sifterra::CodeTable{
                          Code("000001", "深发展Ａ"), Code("000002", "万科Ａ"), Code("000003", "深发展Ａ", 0x10),
                          Code("000004", "深发展Ｂ", 0x30), Code("", "深发展"), Code("000005", "")}));
    slots_.Replace(1, std::make_shared<const sifterra::CodeTable>(sifterra::CodeTable{Code("600000", "浦发银行")}));
    // This slot has a table but is never enabled. Its code 000001 occurs in the searched text, so
    // a search that ignored the flag would list that code twice.
    slots_.Replace(6, std::make_shared<const sifterra::CodeTable>(sifterra::CodeTable{Code("000001", "长江实业")}));
    slots_.SetEnabled(0, 1);
    slots_.SetEnabled(1, 1);
  }

  sifterra::MarketSlots slots_;
};

TEST_F(CodeSearchTest, FirstByCodePerMarketOrEveryMatch) {
  const char text[] = "浦发银行与深发展公告，万科Ａ(000002)，000001";
  // Results follow slot and record order, not the text: 000002 stands earlier in the text, but
  // 000001 comes first in the table and ends the search of that market. Slot 1 gives nothing here
  // because 600000 is present only by name.
  EXPECT_EQ(CodesOf(sifterra::FindCodesInText(slots_, text, 0)), (std::vector<std::string>{"000001"}));
  // 000003 by its short name (its kind allows it), not 000004 (its kind does not), 600000 by its name; the
  // record without a code or name and the disabled slot 6 are passed over.
  EXPECT_EQ(CodesOf(sifterra::FindCodesInText(slots_, text, 1)),
            (std::vector<std::string>{"000001", "000002", "000003", "600000"}));
  EXPECT_TRUE(sifterra::FindCodesInText(slots_, "没有代码", 1).empty());
  EXPECT_TRUE(sifterra::FindCodesInText(slots_, nullptr, 1).empty());
}

TEST_F(CodeSearchTest, ATableReplacedWhileSearchedStaysWithItsReaders) {
  // The copied pointer shares ownership, so the records stay readable after the slot lets go of
  // them. A search relies on the same rule while another thread replaces the table.
  const std::shared_ptr<const sifterra::CodeTable> held = slots_.Table(1);
  slots_.Replace(1, nullptr);
  EXPECT_STREQ(held->front().code, "600000");
  EXPECT_EQ(slots_.Count(1), 0);

  std::atomic<bool> done{false};
  std::thread reloader([&] {
    for (int i = 0; i < 300; ++i) {
      slots_.Replace(1, std::make_shared<const sifterra::CodeTable>(sifterra::CodeTable{Code("600000", "浦发银行")}));
    }
    done = true;
  });
  int searches = 0;
  // The second condition guarantees at least one search even when the other thread has finished
  // before this loop begins.
  while (!done || searches == 0) {
    const auto found = sifterra::FindCodesInText(slots_, "600000", 0);
    // With the last argument 0 a search gives at most one record per market, and two slots are
    // enabled.
    ASSERT_LE(found.size(), 2u);
    ++searches;
  }
  reloader.join();
}

TEST(CodeListTest, AddsUpperCasePairsOnceAndCountsOnlyItsMarkets) {
  sifterra::CodeList list;
  // The arguments are writable arrays because Add changes the caller's text; a string literal must
  // not be passed.
  char code[] = "600000";
  char market[] = "sh";
  EXPECT_EQ(list.Add(code, market), 1);
  EXPECT_STREQ(market, "SH") << "upper-cased in the caller's buffer";
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.Entries()), 12), Field("SH", 4) + Field("600000", 8));

  char again[] = "600000";
  char sh[] = "SH";
  EXPECT_EQ(list.Add(again, sh), 0);
  char hzCode[] = "a00001";
  char hz[] = "HZ";
  // The HZ pair lands at index 1 while the count stays 1, so it lies just past the counted entries
  // and the next accepted pair takes its place.
  EXPECT_EQ(list.Add(hzCode, hz), 1);
  EXPECT_EQ(list.Count(), 1) << "HZ is written but not counted";
  EXPECT_STREQ(list.Entries()[1].code, "A00001");
  char szCode[] = "000001";
  char sz[] = "sz";
  EXPECT_EQ(list.Add(szCode, sz), 1);
  EXPECT_STREQ(list.Entries()[1].market, "SZ") << "over the HZ entry";
  EXPECT_EQ(list.Add(nullptr, sz), 0);
  EXPECT_EQ(list.Add(szCode, nullptr), 0);

  list.Clear();
  for (int i = 0; i < sifterra::CodeList::kCapacity; ++i) {
    // Each code is new because a repeated pair is refused with 0, and SZ is a counted market, so
    // the count reaches the capacity exactly.
    std::string number = std::to_string(100000 + i);
    char m[] = "SZ";
    ASSERT_EQ(list.Add(number.data(), m), 1) << i;
  }
  char last[] = "999999";
  char m[] = "SZ";
  EXPECT_EQ(list.Add(last, m), 0) << "the 2001st";
  EXPECT_EQ(list.Count(), 2000);
}

}  // namespace
