// ExportToExcel: the splitting rule, the workbook as Debian's python3-openpyxl reads it back, and the failures
// with the lines written before them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportToExcel.h"
#include "read_workbook.h"
#include "join/JoinWorkroomItem.h"
#include "stats/UserStatistics.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/uidriver.h"
#include "zylfc/QorNode.h"
#include "zyltest/TempFolder.h"

namespace {

using atelion::SplitList;

// Copies the views into strings so that they compare with the expected lists and print when a case
// fails.
std::vector<std::string> Pieces(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (std::string_view piece : SplitList(text, separator)) pieces.emplace_back(piece);
  return pieces;
}

// A separator closes the piece before it, even an empty one, while text after the last separator
// counts only if there is some. So "a;;b" gives "a", "" and "b", but "a;b;" gives just "a" and
// "b".
TEST(ExportSplitTest, EveryPieceBeforeASeparatorCountsTheLastOnlyWhenNotEmpty) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"empty", "", {}},
      {"two names each followed by a separator", "a;b;", {"a", "b"}},
      {"two names one separator", "a;b", {"a", "b"}},
      {"two separators between", "a;;b", {"a", "", "b"}},
      {"a lone separator", ";", {""}},
      {"a leading separator", ";a", {"", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pieces(c.text, ';'), c.pieces) << c.name;
  EXPECT_EQ(Pieces("1\t2\t", '\t'), (std::vector<std::string>{"1", "2"})) << "a line ending in a tab loses nothing";
  EXPECT_EQ(Pieces("x\n\ny\n", '\n'), (std::vector<std::string>{"x", "", "y"})) << "a final line feed adds no line";
}

TEST(ExportSplitTest, SheetNamesLoseTheFormatsForbiddenCharactersAndStopAt31Characters) {
  EXPECT_EQ(atelion::SheetName("a[b]c:d*e?f/g\\h"), "a_b_c_d_e_f_g_h");
  // Literals are GBK; the sheet name is UTF-8.
  EXPECT_EQ(atelion::SheetName("组“一组”用户统计"), win::GbkToUtf8("组“一组”用户统计"));
  EXPECT_EQ(atelion::SheetName(std::string(40, 'x') + "用户"), std::string(31, 'x'));
  // The limit counts characters, not bytes: 30 letters and "用" make 31, although "用" takes two
  // bytes in GBK and three in UTF-8.
  EXPECT_EQ(atelion::SheetName(std::string(30, 'x') + "用户"), std::string(30, 'x') + win::GbkToUtf8("用"));
}

// Gives each test a folder of its own and a reset UI driver. TearDown fails the test if an
// expected message box never came.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { driver_.Reset(); }
  void TearDown() override { EXPECT_EQ(driver_.Finish(), std::vector<std::string>{}); }

  static std::vector<std::string> ReadBack(const std::string& path) { return atelion_test::ReadWorkbook(path); }

  // Runs the export expecting one message box with the text; its result.
  BOOL ExportExpectingMessage(const std::string& rows, const char* names, const char* types, const std::string& path,
                              const std::string& message) {
    // The answer is registered before the export, because the message box appears while
    // ExportToExcel is still running.
    driver_.ExpectMessageBox(IDOK);
    const BOOL result = ExportToExcel(rows.c_str(), "表", names, types, path.c_str());
    const std::vector<win::UiRecord> records = driver_.Records();
    // With no record the text compares as empty, so a missing message fails the check instead of
    // calling back() on an empty vector.
    EXPECT_EQ(records.empty() ? std::string() : records.back().text, message);
    return result;
  }

  zyltest::TempFolder folder_{"atelion-export"};
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// Column types match by exact case: "int" and "double" give numbers, while "INT" stays text and so
// keeps the leading zero of "07". The second row ends in two tabs, the first closing "07" and the
// second closing an empty sixth cell, which reads back as "-". With one tab fewer the row would
// have five cells for six columns.
TEST_F(ExportTest, WritesTheSheetHeaderAndEveryValueNumbersOnlyInIntAndDoubleColumns) {
  const std::string path = (folder_.Path() / "users.xls").string();
  EXPECT_TRUE(ExportToExcel("1\t2.5\t3\t4\t5\t张三\t\n-1\t1e3\t'q'\t[b]\t07\t\t\n", "用户[统计]",
                            "整数;小数;文本;Text;INT;姓名", "int;double;TEXT;Text;INT;TEXT", path.c_str()));
  EXPECT_EQ(ReadBack(path), (std::vector<std::string>{
                                "sheet\t用户_统计_",
                                "s:整数\ts:小数\ts:文本\ts:Text\ts:INT\ts:姓名",
                                "n:1.0\tn:2.5\ts:3\ts:4\ts:5\ts:张三",
                                "n:-1.0\tn:1000.0\ts:'q'\ts:[b]\ts:07\t-",
                            }));
}

TEST_F(ExportTest, AnEmptyListMakesTheHeaderAloneAndAnExistingFileIsReplaced) {
  const std::string path = (folder_.Path() / "empty.xlsx").string();
  // The old content is deliberately not a workbook, so the export can only pass by replacing the
  // file, not by opening and extending it.
  std::FILE* old = std::fopen(path.c_str(), "wb");
  std::fputs("not a workbook", old);
  std::fclose(old);
  // The trailing semicolons add no third column, and the empty list has no lines, so the header is
  // the whole sheet.
  EXPECT_TRUE(ExportToExcel("", "t", "a;b;", "TEXT;int;", path.c_str()));
  EXPECT_EQ(ReadBack(path), (std::vector<std::string>{"sheet\tt", "s:a\ts:b"}));
}

// Line three, "c", has one cell for two columns. The export stops there with FALSE, but the
// workbook is still saved with the header and the two lines before it.
TEST_F(ExportTest, ACountMismatchOnLineThreeKeepsLinesOneAndTwo) {
  const std::string path = (folder_.Path() / "partial.xlsx").string();
  EXPECT_FALSE(ExportExpectingMessage("a\t1\nb\t2\nc\n", "n;v", "TEXT;int", path,
                                      "Excel驱动没有安装: 记录的数目与列的数目不一致！"));
  EXPECT_EQ(ReadBack(path), (std::vector<std::string>{"sheet\t表", "s:n\ts:v", "s:a\tn:1.0", "s:b\tn:2.0"}));
}

TEST_F(ExportTest, FailuresShowTheirMessageAndGiveFalse) {
  const std::string path = (folder_.Path() / "f.xlsx").string();
  // Two names against one type is found before any workbook is made. The check for the file has to
  // come before the next export, which uses the same path and can leave a partial workbook there.
  EXPECT_FALSE(ExportExpectingMessage("a\n", "a;b", "TEXT", path, "Excel驱动没有安装: 列表与列类型数目不一致！"));
  EXPECT_FALSE(std::filesystem::exists(path)) << "a workbook that was never made leaves no file";
  // The blank second line splits into no cells, which does not match the single column.
  EXPECT_FALSE(ExportExpectingMessage("a\n\nb\n", "a", "TEXT", path, "Excel驱动没有安装: 记录的数目与列的数目不一致！"))
      << "a blank line in the middle has no cells";
  const std::string unwritable = (folder_.Path() / "no-such-folder" / "f.xlsx").string();
  EXPECT_FALSE(ExportExpectingMessage("a\n", "a", "TEXT", unwritable, "Excel驱动没有安装: 无法打开Excel链接!"));
}

// An export that the disk cannot take (a file-size limit stands for a full disk or a kill midway) leaves the
// workbook already there as it was, and nothing beside it.
TEST_F(ExportTest, AnExportCutShortLeavesTheExistingWorkbookWhole) {
  const std::string path = (folder_.Path() / "kept.xlsx").string();
  ASSERT_TRUE(ExportToExcel("a\t1\n", "t", "n;v", "TEXT;int", path.c_str()));
  const std::vector<std::string> kept = ReadBack(path);
  // The size limit applies to a whole process and cannot be raised again without privilege, so the
  // export runs in a child and the parent's own writes stay unrestricted.
  const pid_t exporter = ::fork();
  if (exporter == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are 512 bytes, less than a workbook needs. With SIGXFSZ
    // ignored, a write past the limit fails with an error instead of killing the child, so the
    // export reaches its own failure handling.
    const rlimit small{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The expectation is set in the child, whose copy of the driver is separate from the parent's.
    // The child leaves by _exit, which skips the test framework's teardown and reports, and its
    // status is 0 when the export answered FALSE.
    driver_.ExpectMessageBox(IDOK);
    ::_exit(ExportToExcel(std::string(2000, 'x').c_str(), "t", "n", "TEXT", path.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(exporter, &status, 0), exporter);
  // WIFEXITED is tested first because the exit status means something only after a normal exit; a
  // child ended by a signal also fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut-short export answered TRUE";
  EXPECT_EQ(ReadBack(path), kept);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    names.push_back(entry.path().filename().string());
  // A leftover temporary file would appear as a second name in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"kept.xlsx"});
}

// Follows two applications from the answer to the sheet. The first has no Accept and no ReplyTime,
// so it reads as pending with an empty time cell; the second has both. Absent texts such as the
// second row's UserAccount come back as a single space, and an absent amount as 0.
TEST_F(ExportTest, JoinApplicationsReadBackWithPendingReplyTimesEmpty) {
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML(
      "<Answer><JoinWorkrooms><JoinWorkroom><UserID>001001000104</UserID><UserAccount>zhang</UserAccount>"
      "<Op>申请加入</Op><Remark>第一行\t第二行</Remark><TrustCapital>35000000</TrustCapital>"
      "<Time>2010-08-13 09:30:15.123</Time></JoinWorkroom><JoinWorkroom><UserID>001001000105</UserID>"
      "<Op>邀请加入</Op><Accept>Tr</Accept><Answer>欢迎</Answer><Time>2010-08-12 08:00:00</Time>"
      "<ReplyTime>2010-08-13 10:00:00</ReplyTime></JoinWorkroom></JoinWorkrooms></Answer>"));
  CNodeList rows;
  answer.SelectNodes("JoinWorkrooms/JoinWorkroom", &rows);
  const std::vector<ZylLISTCTRL_HEAD> columns = atelion::JoinColumns(atelion::JoinList::Applications, false);
  CString lines;
  int number = 0;
  // The columns that build each line also give the names and types below, so the cell count of a
  // line matches the header. In the first row 35000000 is exported as 3500, the time loses its
  // ".123", and the tab inside the remark becomes a space that cannot start a new cell.
  for (POSITION position = rows.GetHeadPosition(); position;)
    lines += atelion::ExportLine(atelion::JoinItemOf(*rows.GetNext(position)), columns, ++number);
  const std::string path = (folder_.Path() / "applications.xlsx").string();
  EXPECT_TRUE(ExportToExcel(lines, "从20100806到20100813申请列表", atelion::ExportNames(columns),
                            atelion::ExportTypes(columns), path.c_str()));
  EXPECT_EQ(ReadBack(path),
            (std::vector<std::string>{
                "sheet\t从20100806到20100813申请列表",
                "s:操作\ts:申报时间\ts:用户ID\ts:用户名/资金帐号\ts:托管资产\ts:贡献度\ts:用户类别\ts:申请记述\ts:审批结果"
                "\ts:审批时间\ts:审批意见",
                "s:申请加入\ts:2010-08-13 09:30:15\ts:001001000104\ts:zhang\tn:3500.0\tn:0.0\ts: \ts:第一行 第二行\ts:待审"
                "\t-\ts: ",
                "s:邀请加入\ts:2010-08-12 08:00:00\ts:001001000105\ts: \tn:0.0\tn:0.0\ts: \ts: \ts:通过"
                "\ts:2010-08-13 10:00:00\ts:欢迎",
            }));
}

// Runs the whole path from answer to sheet. The line break inside "个人\r\n用户" has to become one
// space, or the row would break in two and fail the column count. The total is held as text and
// becomes the number 12 through the "int" column type.
TEST_F(ExportTest, UserStatisticsReadBackAndAnEmptyTableGivesTheHeaderAlone) {
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML(
      "<Answer><StatUsers><StatUser><BelongGroupID>G01</BelongGroupID><UserBelong>个人\r\n用户</UserBelong>"
      "<Total>12</Total></StatUser></StatUsers></Answer>"));
  EXPECT_EQ(atelion::WorkbookFileName(atelion::StatTitle("营业部").GetString()), "组“营业部”用户统计.xlsx");
  const std::string path = (folder_.Path() / "statistics.xlsx").string();
  EXPECT_TRUE(ExportToExcel(atelion::StatExportRows(atelion::StatRowsOf(answer)), atelion::StatTitle("营业部"),
                            atelion::kStatNames, atelion::kStatTypes, path.c_str()));
  EXPECT_EQ(ReadBack(path), (std::vector<std::string>{"sheet\t组“营业部”用户统计", "s:代码\ts:类别\ts:总数",
                                                      "s:G01\ts:个人 用户\tn:12.0"}));

  CQorNode none;
  ASSERT_TRUE(none.LoadXML("<Answer/>"));
  // Writes to the same path again, so reading the header alone also shows that the earlier row is
  // gone.
  EXPECT_TRUE(ExportToExcel(atelion::StatExportRows(atelion::StatRowsOf(none)), "t", atelion::kStatNames,
                            atelion::kStatTypes, path.c_str()));
  EXPECT_EQ(ReadBack(path), (std::vector<std::string>{"sheet\tt", "s:代码\ts:类别\ts:总数"}));
  EXPECT_EQ(atelion::StatGroupLine("营业部", "G01"), "营业部(组代码：G01)");
}

}  // namespace
