// The fund report files against bytes worked out by hand: the history records, the holdings of a stock, and
// the names files get.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/FundHoldings.h"
#include "sifterra_test_support.h"
#include "zyltest/StoppedAtSystemCall.h"

namespace {

using namespace sifterra_test;
namespace fs = std::filesystem;

// The tests write through these mixed-case names while the path functions return lower-case ones.
// Both spellings have to reach the same file under the test's root, which the merge test relies on
// when it writes kStockFile and then merges into the path it has built.
constexpr char kHome[] = "C:\\ZylQor";
constexpr char kHistoryFile[] = "C:\\ZylQor\\basedata\\fund\\hold_tz.rep";
constexpr char kStockFile[] = "C:\\ZylQor\\basedata\\fund\\fund_sz\\sz000001.rep";

TEST(FundFileNames, ArePlainPartsUnderTheFundFolderInLowerCase) {
  EXPECT_EQ(sifterra::ReportListPath(kHome, "ABC1"), "c:\\zylqor\\basedata\\fund\\fund_hj\\hjabc1.rid");
  EXPECT_EQ(sifterra::FundHoldingsPath(kHome, "500001"), "c:\\zylqor\\basedata\\fund\\fund_hj\\hj500001.rep");
  EXPECT_EQ(sifterra::StockHoldersPath(kHome, "SZ", "000001"), "c:\\zylqor\\basedata\\fund\\fund_sz\\sz000001.rep");
  EXPECT_EQ(sifterra::FundHistoryPath(kHome), "c:\\zylqor\\basedata\\fund\\hold_tz.rep");

  struct Part {
    const char* name;
    std::string field;
    bool plain;
  };
  // The full-width case fills all 8 bytes and so has no NUL: the check has to stop at the length
  // it is given. The refused fields are those that would change the path they are put into, by
  // climbing out of the folder or adding a level, or that are empty or hold a space.
  const Part parts[] = {
      {"digits", Field("500001", 8), true},
      {"full width", "12345678", true},
      {"empty", Zeros(8), false},
      {"climbing", Field("..\\..\\x", 8), false},
      {"separator", Field("a/b", 8), false},
      {"space", Field("50 01", 8), false},
  };
  for (const Part& p : parts) EXPECT_EQ(sifterra::IsPlainField(p.field.data(), 8), p.plain) << p.name;
}

// A 104-byte detail: report, table, market, code and value as given.
std::string Detail(int reportId, const char* table, const char* market, const char* code, const std::string& value) {
  // By offset: table at 4, fund code at 8, date at 16, market at 20, stock code at 24, name at 36,
  // value at 80 and report id at 100. The widths add up to 104, so records built here can be
  // joined into a file body as they are.
  return Le32(1) + Field(table, 4) + Field("500001", 8) + Le32(20030630) + Field(market, 4) + Field(code, 12) +
         Field("name", 36) + kD4 + value + Le32(0) + kF0 + Le32(1) + Le32(reportId);
}

TEST(FundStockHoldings, OnlyStocksOfTableTenReachAStockFile) {
  struct Case {
    const char* name;
    std::string detail;
    bool reaches;
  };
  // Table 101 passes although its text is not "10", while 11 does not. Each refused row differs
  // from an accepted one in its market, its table or its code, which shows what turned it away;
  // the last has both an empty code and another market.
  const Case cases[] = {
      {"Shenzhen", Detail(1, "10", "SZ", "000001", kD1), true},
      {"Shanghai, table 101", Detail(1, "101", "SH", "600000", kD1), true},
      {"Hong Kong", Detail(1, "10", "HK", "00001", kD1), false},
      {"table 11", Detail(1, "11", "SZ", "000001", kD1), false},
      {"no code", Detail(1, "10", "PT", "", kD1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(sifterra::IsStockHolding(c.detail.data()), c.reaches) << c.name;
}

class FundFilesTest : public SifterraFilesTest {
 protected:
  // A fatal failure inside the base SetUp only returns from that function, so the wrapper is
  // needed to stop here too, before root_ is used. Creating fund_sz also creates the fund folder
  // above it, where the history file goes.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SifterraFilesTest::SetUp());
    fs::create_directories(root_ / "c/zylqor/basedata/fund/fund_sz");
  }
};

TEST_F(FundFilesTest, AStockFileKeepsEqualHoldingsAndReplacesChangedOnes) {
  const std::string stored = Detail(1, "10", "SZ", "000001", kD1) + Detail(2, "10", "SZ", "000001", kD1);
  struct Case {
    const char* name;
    std::string detail;
    bool written;
    std::string records;
  };
  // A holding is found again by its report id: report 2 is replaced in place and report 3 is
  // appended. The replacing row spells its table "010" against the stored "10", so the table's
  // text takes no part in finding the record to replace.
  const Case cases[] = {
      {"equal", Detail(2, "10", "SZ", "000001", kD1), false, stored},
      {"other value", Detail(2, "010", "SZ", "000001", kD2), true,
       Detail(1, "10", "SZ", "000001", kD1) + Detail(2, "010", "SZ", "000001", kD2)},
      {"new report", Detail(3, "10", "SZ", "000001", kD1), true, stored + Detail(3, "10", "SZ", "000001", kD1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = TitleHeaderBytes(1, 104, 2, "", "", 0, 0, 0) + stored;
    WriteBytes(kStockFile, before);
    const std::string path = sifterra::StockHoldersPath(kHome, "SZ", "000001");
    // The stored records are passed along with their count, so the merge compares against those
    // two. The hold is a temporary of this statement and is gone before the file is read back
    // below.
    EXPECT_EQ(sifterra::MergeStockHolding(sifterra::TitleFileHold(path.c_str()), stored.data(), 2, c.detail.data()), c.written);
    const int count = static_cast<int>(c.records.size() / 104);
    // An unwritten file must be byte for byte the old one. A written one carries the new count in
    // its header: 2 after a replacement, 3 after an addition.
    EXPECT_EQ(Bytes(kStockFile), c.written ? TitleHeaderBytes(1, 104, count, "", "", 0, 0, 0) + c.records : before);
  }
}

// A 512-byte fund record: its code at 8, short name at 16 and market code at 138.
std::string Fund(const char* code, const char* marketId) {
  // The parts add up to 8 + 8 + 20 + 102 + 8 + 366 = 512, which puts the market code at 138.
  // Changing one width moves every field after it.
  return Zeros(8) + Field(code, 8) + Field("基金金泰", 20) + Zeros(102) + Field(marketId, 8) + Zeros(366);
}

struct Report {
  int date;
  int published;
  double netValue, share, stockInvest, buySum, sellSum, apply, redeem;
};

std::string F64(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

std::string ReportRecord(const Report& r) {
  // A report record is 152 bytes: code at 0, date at 12, publication date at 20, then seven
  // doubles from 32 to 87. The zeros behind them include offset 124, where the update writes the
  // net value per share.
  return Field("500001", 8) + Zeros(4) + Le32(r.date) + Zeros(4) + Le32(r.published) + Le32(r.date) + Zeros(4) +
         F64(r.netValue) + F64(r.share) + F64(r.stockInvest) + F64(r.buySum) + F64(r.sellSum) + F64(r.apply) +
         F64(r.redeem) + Zeros(64);
}

// The fund's stored records go whether the file then grows (one of them) or not (three).
TEST_F(FundFilesTest, TheHistoryReplacesTheFundsRecordsLatestFirst) {
  const std::string fund = Fund("500001", "510050");
  // History records are 168 bytes with the fund code at 40, the field that tells whose record it
  // is. The 'o' and 'x' filling makes a kept record and a leftover one easy to tell apart.
  const std::string otherFund = Zeros(40) + Field("500002", 8) + std::string(120, 'o');
  const std::string oldRecord = Zeros(40) + Field("500001", 8) + std::string(120, 'x');
  const std::string head = Field("510050", 8) + Field("基金金泰", 20);
  // The earliest report has nothing before it, so its changes in net value and share are the full
  // 100 and its change ratios are 0. Its own ratios are still worked out: stock 50 of 100 is 50
  // percent, and sales 25 of 100 are 25 percent.
  const std::string first = Le32(20021231) + head + Le32(20030120) + Field("SH", 4) + Field("500001", 8) + kD100 +
                            kD100 + kD100 + kD100 + kD3 + kD1 + kD2 + kD50 + kD4 + kD25 + kD0 + kF1 + kF0 + kF0 + kF0 +
                            kF0 + kF50 + kF25 + Zeros(4);
  // Against the report before it, net value goes from 100 to 200, a change of 100 and 100 percent,
  // and per share from 1 to 2. Stock goes from 50 to 100, again 100 percent, and 100 of 200 gives
  // the 50 percent share of net value.
  const std::string second = Le32(20030630) + head + Le32(20030720) + Field("SH", 4) + Field("500001", 8) + kD200 +
                             kD100 + kD100 + kD0 + kD8 + kD4 + kD4 + kD100 + kD10 + kD50 + kD0 + kF2 + kF1 + kF100 +
                             kF0 + kF100 + kF50 + kF25 + Zeros(4);
  for (const int oldRecords : {1, 3}) {
    std::string stored;
    for (int i = 0; i < oldRecords; ++i) stored += oldRecord;
    WriteBytes(kHistoryFile, TitleHeaderBytes(1, 168, oldRecords + 1, "", "", 0, 0, 0) + stored + otherFund);
    // The reports go in latest first, so the update has to sort them before it can compare each
    // with the one before. It does so in this buffer, which is why the string is not const.
    std::string reports = ReportRecord({20030630, 20030720, 200, 100, 100, 10, 50, 8, 4}) +
                          ReportRecord({20021231, 20030120, 100, 100, 50, 4, 25, 3, 1});

    ASSERT_EQ(sifterra::UpdateFundHistory(sifterra::FundHistoryPath(kHome), fund.data(), reports.data(), 2), 1);

    const std::string written = Bytes(kHistoryFile);
    // Only the header and the three records it counts are compared. With three old records the
    // file held four before the update, so the new content is shorter than the old.
    EXPECT_EQ(written.substr(0, 108 + 3 * 168),
              TitleHeaderBytes(1, 168, 3, "", "", 0, 0, 0) + otherFund + second + first)
        << oldRecords;
    EXPECT_EQ(ReadLe32(reports, 12), 20021231) << "the reports are left sorted earliest first";
    EXPECT_EQ(reports.substr(124, 4) + reports.substr(152 + 124, 4), kF1 + kF2) << "each report's net value per share";
  }
}

TEST_F(FundFilesTest, APreviousNetValueOfZeroLeavesNoChangeRatio) {
  const std::string fund = Fund("500001", "160001");
  std::string reports = ReportRecord({20030630, 0, 200, 100, 0, 0, 0, 0, 0}) +
                        ReportRecord({20021231, 0, 0, 100, 0, 0, 0, 0, 0});
  // Content that is no title file counts as no history: the result below is a header and the two
  // new records, with nothing kept from it.
  WriteBytes(kHistoryFile, "not a title file");

  ASSERT_EQ(sifterra::UpdateFundHistory(sifterra::FundHistoryPath(kHome), fund.data(), reports.data(), 2), 1);

  const std::string file = Bytes(kHistoryFile);
  ASSERT_EQ(file.size(), 108u + 2 * 168);
  const std::string newer = file.substr(108, 168);
  // The market follows from the fund's market code: 160001 gives SZ here, while 510050 gives SH in
  // the test above.
  EXPECT_EQ(newer.substr(36, 4), Field("SZ", 4));
  EXPECT_EQ(newer.substr(64, 8), kD200);
  // The change of 200 is still stored at 64, but its ratio at 144 would divide by the earlier net
  // value of 0, so it stays 0.
  EXPECT_EQ(newer.substr(144, 4), kF0);
}

TEST_F(FundFilesTest, ReportsOfOneDateKeepTheirOrderInTheHistory) {
  const std::string fund = Fund("500001", "510050");
  std::string reports = ReportRecord({20030630, 0, 1, 1, 0, 0, 0, 0, 0}) +
                        ReportRecord({20021231, 0, 2, 1, 0, 0, 0, 0, 0}) +
                        ReportRecord({20030630, 0, 3, 1, 0, 0, 0, 0, 0});

  ASSERT_EQ(sifterra::UpdateFundHistory(sifterra::FundHistoryPath(kHome), fund.data(), reports.data(), 3), 1);

  const std::string file = Bytes(kHistoryFile);
  ASSERT_EQ(file.size(), 108u + 3 * 168);
  // Net values 1 and 3 share the later date and 2 has the earlier one. The file runs 1, 3, 2:
  // latest date first, but input order within a date, so it is not simply the ascending order
  // turned round.
  EXPECT_EQ(file.substr(108 + 48, 8), kD1);
  EXPECT_EQ(file.substr(108 + 168 + 48, 8), kD3);
  EXPECT_EQ(file.substr(108 + 2 * 168 + 48, 8), kD2);
  EXPECT_EQ(file.substr(108 + 168 + 64, 8), kD2) << "3 after 1";
}

// Another copy of the program updates another fund's history while this one updates its own, this one stopped as
// it first locks the file: it reads the file only once it holds it, so the other fund's records stay.
TEST_F(FundFilesTest, AnotherFundsHistoryWrittenMeanwhileStays) {
  const std::string path = sifterra::FundHistoryPath(kHome);
  const std::string ours = Fund("500001", "510050");
  const std::string others = Fund("500002", "160001");
  std::string ourReports = ReportRecord({20030630, 0, 1, 1, 0, 0, 0, 0, 0});
  std::string otherReports = ReportRecord({20030630, 0, 2, 1, 0, 0, 0, 0, 0});
  otherReports.replace(0, 8, Field("500002", 8));  // the other fund's code

  zyltest::TracedChild copy([&] {
    return std::to_string(sifterra::UpdateFundHistory(path, ours.data(), ourReports.data(), 1));
  });
  // The child is held at its first flock while the parent runs a whole update. Had it read the
  // file before locking, it would write back a history without the parent's record, and the size
  // check below would find one record instead of two.
  ASSERT_TRUE(copy.RunUntil([](long call) { return call == SYS_flock; }));
  EXPECT_EQ(sifterra::UpdateFundHistory(path, others.data(), otherReports.data(), 1), 1);
  EXPECT_EQ(copy.Answer(), "1");
  EXPECT_EQ(Bytes(kHistoryFile).size(), 108u + 2 * 168) << "both funds' records";
}

TEST_F(FundFilesTest, NoFundOrNoReportWritesNoHistory) {
  const std::string fund = Fund("500001", "510050");
  std::string report = ReportRecord({20030630, 0, 1, 1, 0, 0, 0, 0, 0});
  const std::string path = sifterra::FundHistoryPath(kHome);
  // Both calls return 0 before any file is created. The count of reports decides, not the pointer:
  // the second call passes a valid report with a count of 0.
  EXPECT_EQ(sifterra::UpdateFundHistory(path, nullptr, report.data(), 1), 0);
  EXPECT_EQ(sifterra::UpdateFundHistory(path, fund.data(), report.data(), 0), 0);
  EXPECT_FALSE(Exists(kHistoryFile));
}

}  // namespace
