// The base-data update against a change log and server files of the test's own: which files are fetched,
// their stamps, the purge of synchronised tables, stopping, the link, names that are no plain names, and
// logs that are no tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/TextTrim.h"
#include "view_test_support.h"
#include "win/path.h"
#include "win/sound.h"
#include "zylfc/ZfcFile.h"
#include "zylfcex/BdhTableText.h"

namespace {

using namespace sifterra_test;

constexpr char kBaseDataCategory[] = "S00002";
constexpr int kLogDate = 20060102;
// Packed like the list's times: 30405 is 03:04:05.
constexpr int kLogTime = 30405;
constexpr char kServerBytes[] = "server";  // 6 bytes, as the log says
// With equal length and equal stamps a local copy looks up to date by the log, while its content
// still shows whether the server's file replaced it.
constexpr char kLocalBytes[] = "local!";   // the same length

// The server's files by "route/category/name"; a read may run a hook first (to stop the run midway).
class ServerFiles : public zylfc::ServerFileStore {
 public:
  std::optional<zylfc::StampedFile> Read(const zylfc::ServerFileName& file) override {
    const std::string key = file.route + "/" + file.category + "/" + file.name;
    // Noted before the hook and the look-up, so reads also lists files the server lacks.
    reads.push_back(file.name);
    if (onRead) onRead(file.name);
    const auto found = files.find(key);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool Write(const zylfc::ServerFileName&, const zylfc::StampedFile&) override { return false; }
  void Put(const std::string& name, std::string bytes) {
    // Files carry the stamps that ChangeLog writes into its records, so a fetched copy agrees with
    // the log.
    files[std::string(kRoute) + "/" + kBaseDataCategory + "/" + name] = {std::move(bytes), {kLogDate, kLogTime}};
  }

  std::map<std::string, zylfc::StampedFile> files;
  std::vector<std::string> reads;
  std::function<void(const std::string&)> onRead;
};

// One record of the change log: the code and, per file, its length (the stamps are the log's).
struct LogRecord {
  std::string code;
  std::vector<std::string> lengths;
};

// The change log with the fields of `files` file numbers.
std::string ChangeLog(int files, const std::vector<LogRecord>& records) {
  // Each file number adds three fields in the order length, date, time: two files give COMCODE,
  // LEN_HC1, DATE_HC1, TIME_HC1, LEN_HC2, DATE_HC2, TIME_HC2. The rows below must fill them in the
  // same order.
  std::vector<zylfcex::BdhField> fields{{"COMCODE", 64}};
  for (int number = 1; number <= files; ++number)
    for (const auto& [format, width] : {std::pair{"LEN_HC", 10}, {"DATE_HC", 8}, {"TIME_HC", 6}})
      fields.push_back({format + std::to_string(number), width});
  std::vector<std::vector<std::string>> rows;
  for (const LogRecord& record : records) {
    std::vector<std::string> row{record.code};
    for (const std::string& length : record.lengths)
      row.insert(row.end(), {length, std::to_string(kLogDate), std::to_string(kLogTime)});
    rows.push_back(row);
  }
  return zylfcex::BdhTableText(fields, rows);
}

class BaseDataTest : public SifterraViewTest {
 protected:
  void SetUp() override {
    // Leaves SetUp when the base fixture failed, as the lines below use the resource object it
    // prepares.
    ASSERT_NO_FATAL_FAILURE(SifterraViewTest::SetUp());
    // The store is registered by address and server_ dies with the fixture, so TearDown has to
    // take it out again.
    zylfc::SetServerFileStore(&server_);
    View::RegisterBaseDataUpdate();
    resource_->m_arrChildSort = {{"Zylmar信息资讯", "S00001"}, {"基本资料", "S00002"}};
    // Index 1 picks the second category above, whose id S00002 is the one ServerFiles::Put files
    // under.
    resource_->m_nBaseDataSortIndex = 1;
    for (const char* name : {"name.hzb", "s1.syc", "plain", "d.txt"}) server_.Put(name, kServerBytes);
    // The server keeps company files under flat names: company0_600000.co0 there becomes
    // basedata\company0\600000.co0 at home.
    for (int file = 0; file < 5; ++file)
      server_.Put("company" + std::to_string(file) + "_600000.co" + std::to_string(file), kServerBytes);
    row_ = KeepOnly(1);
    // The detail list fills only while the view shows the details, so they are switched on before
    // a run can report.
    Command(View::kCmdDetails);
  }
  void TearDown() override {
    zylfc::SetServerFileStore(nullptr);
    SifterraViewTest::TearDown();
  }

  void SetLog(const std::string& table) { server_.Put("hcupdate.log", table); }
  // A scheduled run (force 0) or the user's convert-now (force 1).
  void Run(int force) {
    if (force) {
      // Convert-now works on the cursor's row. The cursor takes a display line, so the record
      // number is translated first.
      view_->ItemList().SetCursorLine(view_->ItemList().GetRecordLine(row_));
      Command(View::kCmdConvertNow);
      return;
    }
    // The direct call goes round the command, so the stop flag is cleared by hand for the run and
    // set again afterwards.
    resource_->m_bStopped = 0;
    view_->UpdateBaseData(row_, 0);
    resource_->m_bStopped = 1;
  }
  // The reports of the run, oldest first.
  std::vector<std::string> Reports() { return ReportTexts(*view_); }
  bool Reported(const std::string& text) {
    const std::vector<std::string> texts = Reports();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  static std::string Home(const std::string& relative) { return "C:\\ZylQor\\" + relative; }
  static void PutLocal(const std::string& relative, const char* bytes) {
    // Writes 6 bytes with the log's date and time, which makes the file look current to the
    // update.
    CZylDataChannelCtrl::write_ZfcFile(Home(relative).c_str(), bytes, -1, 6, kLogDate, kLogTime, "", 0);
  }
  // "server" with the log's stamps, "local!", or "" when missing.
  static std::string Local(const std::string& relative) {
    int length = 0, date = 0, time = 0;
    // The reader returns a buffer that the caller must release, hence the unique_ptr; null means
    // there is no such file.
    std::unique_ptr<char[]> bytes(CZylDataChannelCtrl::read_ZfcFile(Home(relative).c_str(), -1, &length, &date, &time));
    if (!bytes) return "";
    // A wrong stamp yields a text that equals none of the expected contents, so comparing contents
    // checks the stamps as well.
    if (date != kLogDate || time != kLogTime) return "stamped otherwise";
    return std::string(bytes.get(), static_cast<std::size_t>(length));
  }

  ServerFiles server_;
  int row_ = -1;
};

// The first character of a code picks the file: !Name means name.hzb, @S1 means s1.syc, and # or $
// takes the rest of the code as the file name, in lower case. A code without such a mark is a
// company, whose file number n lies at company(n-1) with the extension .co(n-1).
TEST_F(BaseDataTest, FetchesTheFilesWhoseLocalCopyDiffers) {
  const std::vector<std::string> all{"basedata\\name.hzb",
                                     "basedata\\s1.syc",
                                     "basedata\\plain",
                                     "basedata\\d.txt",
                                     "basedata\\company0\\600000.co0",
                                     "basedata\\company1\\600000.co1",
                                     "basedata\\company2\\600000.co2",
                                     "basedata\\company3\\600000.co3",
                                     "basedata\\company4\\600000.co4"};
  const struct {
    const char* name;
    int fileFields;
    std::vector<LogRecord> log;
    bool localCopies;  // every file there already, up to date
    int force;
    std::vector<std::string> fetched;
  } cases[] = {
      {"a table file by its trimmed, lower-cased name", 1, {{"  !Name  ", {"6"}}}, false, 0, {"basedata\\name.hzb"}},
      {"each kind of table file",
       1,
       {{"@S1", {"6"}}, {"#plain", {"6"}}, {"$D.txt", {"6"}}},
       false,
       0,
       {"basedata\\s1.syc", "basedata\\plain", "basedata\\d.txt"}},
      {"a company with the fields of files 1 and 2",
       2,
       {{"600000", {"6", "6"}}},
       false,
       0,
       {"basedata\\company0\\600000.co0", "basedata\\company1\\600000.co1"}},
      {"length 0 skips a company file and goes on",
       5,
       {{"600000", {"6", "6", "0", "6", ""}}},
       false,
       0,
       {"basedata\\company0\\600000.co0", "basedata\\company1\\600000.co1", "basedata\\company3\\600000.co3"}},
      {"up to date", 1, {{"!name", {"6"}}, {"600000", {"6"}}}, true, 0, {}},
      {"force fetches table files, not company files",
       1,
       {{"!name", {"6"}}, {"@s1", {"6"}}, {"#plain", {"6"}}, {"$d.txt", {"6"}}, {"600000", {"6"}}},
       true,
       1,
       {"basedata\\name.hzb", "basedata\\s1.syc", "basedata\\plain", "basedata\\d.txt"}},
  };
  for (const auto& c : cases) {
    // Starts each case without the files of the case before, so what is found afterwards comes
    // from this run or from PutLocal.
    for (const std::string& file : all) std::filesystem::remove(win::MapPath(Home(file)));
    if (c.localCopies)
      for (const std::string& file : all) PutLocal(file, kLocalBytes);
    SetLog(ChangeLog(c.fileFields, c.log));
    Run(c.force);
    for (const std::string& file : all) {
      const bool fetched = std::find(c.fetched.begin(), c.fetched.end(), file) != c.fetched.end();
      // Each of the nine files is checked, not just the expected ones: fetched files hold the
      // server's bytes, others the local bytes or nothing, so one fetch too many fails too.
      EXPECT_EQ(Local(file), fetched ? kServerBytes : c.localCopies ? kLocalBytes : "") << c.name << ": " << file;
    }
    // The log itself is kept at home after the run, while the working copy hcupdate.qor, checked
    // next, must be gone.
    EXPECT_EQ(Local("basedata\\hcupdate.log").size(),
              server_.files.at(std::string(kRoute) + "/" + kBaseDataCategory + "/hcupdate.log").bytes.size())
        << c.name;
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(Home("basedata\\hcupdate.qor")))) << c.name;
    EXPECT_EQ(Reports().back(), "完成更新!!!") << c.name;
  }
  EXPECT_TRUE(Reported("正在比较更新:!name"));
}

TEST_F(BaseDataTest, DeletesUnnamedSynchronisedTablesOnlyWhenTheLogNamesOne) {
  // With its @ mark the name takes 46 of the 64 bytes of COMCODE; it must come through uncut, or
  // the file would be missed.
  const std::string longName(45, 'x');
  server_.Put(longName + ".syc", kServerBytes);
  const struct {
    const char* name;
    std::vector<LogRecord> log;
    bool oldKept;
  } cases[] = {
      {"no synchronised table named", {{"!name", {"6"}}}, true},
      {"another one named", {{"@S1", {"6"}}, {"@" + longName, {"6"}}}, false},
  };
  for (const auto& c : cases) {
    // Put back for each case, as a purge may have removed it. The capitals show that the purge
    // finds .SYC files whatever their case.
    PutLocal("basedata\\Old.SYC", kLocalBytes);
    SetLog(ChangeLog(1, c.log));
    Run(0);
    EXPECT_EQ(Local("basedata\\Old.SYC") == kLocalBytes, c.oldKept) << c.name;
  }
  EXPECT_EQ(Local("basedata\\s1.syc"), kServerBytes);
  EXPECT_EQ(Local("basedata\\" + longName + ".syc"), kServerBytes);
}

TEST_F(BaseDataTest, AStopEndsTheRunWithoutPurgeOrCompletion) {
  PutLocal("basedata\\old.syc", kLocalBytes);
  SetLog(ChangeLog(1, {{"@s1", {"6"}}, {"!name", {"6"}}}));
  // The stop arrives while s1.syc is being read, after the log has been read and before the second
  // record. That file is still written, but name.hzb is not fetched.
  server_.onRead = [this](const std::string& name) {
    if (name == "s1.syc") Command(View::kCmdStop);
  };
  Run(1);
  EXPECT_EQ(Local("basedata\\s1.syc"), kServerBytes);
  EXPECT_EQ(Local("basedata\\name.hzb"), "");
  // The log names a synchronised table, so a complete run would have deleted old.syc; a stopped
  // one must not.
  EXPECT_EQ(Local("basedata\\old.syc"), kLocalBytes);
  EXPECT_EQ(Reports().back(), "中断转换?");
  EXPECT_FALSE(Reported("完成更新!!!"));
  // Reported as the run's end: the row is stamped now.
  EXPECT_EQ(view_->ItemList().Item(row_)->lastDate, 20260316);
  EXPECT_FALSE(std::filesystem::exists(win::MapPath(Home("basedata\\hcupdate.qor"))));
}

TEST_F(BaseDataTest, WithTheLinkDownNothingIsReadOrReported) {
  SetLog(ChangeLog(1, {{"!name", {"6"}}}));
  client_->linkUp = false;
  Run(0);
  // Not even the change log is asked for.
  EXPECT_TRUE(server_.reads.empty());
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BaseDataTest, WithoutABaseDataCategoryItSaysSo) {
  // -1 means that no category serves the base data.
  resource_->m_nBaseDataSortIndex = -1;
  Run(0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"QOR上没有设置基本资料服务"});
  EXPECT_TRUE(server_.reads.empty());
}

TEST_F(BaseDataTest, NamesThatAreNoPlainNamesAreSkipped) {
  // The server really holds files under such names, so a request that slipped through would show
  // up in reads.
  for (const char* name : {"..\\x.hzb", "a\\b.syc", "c:x", "..", "x..y", "中.txt", "co0_..\\..\\x.co0"})
    server_.Put(name, kServerBytes);
  SetLog(ChangeLog(1, {{"!..\\x", {"6"}},
                       {"@a\\b", {"6"}},
                       {"#c:x", {"6"}},
                       {"$..", {"6"}},
                       {"#.", {"6"}},
                       {"#x..y", {"6"}},
                       {"#中.txt", {"6"}},
                       {"..\\..\\x", {"6"}},
                       {"!name", {"6"}}}));
  Run(0);
  // An exact comparison: after the log only the last record's file is read, which also proves that
  // the refused names before it don't end the run.
  EXPECT_EQ(server_.reads, (std::vector<std::string>{"hcupdate.log", "name.hzb"}));
  EXPECT_TRUE(Reported("文件名不合法:#c:x"));
  EXPECT_TRUE(Reported("文件名不合法:..\\..\\x"));
  EXPECT_EQ(Local("basedata\\name.hzb"), kServerBytes);
  // ..\x.hzb, taken from basedata, would have landed here, one folder up.
  EXPECT_EQ(Local("x.hzb"), "");
}

TEST_F(BaseDataTest, TheWorkingCopyIsReadAtTheHomeWhereverTheCurrentFolderIs) {
  std::filesystem::create_directories(root_ / "c" / "elsewhere" / "deeper");
  // Another current folder would break the run if the working copy were opened by a relative path.
  win::SetCurrentFolder("C:\\elsewhere\\deeper");
  SetLog(ChangeLog(1, {{"!name", {"6"}}}));
  Run(0);
  win::SetCurrentFolder("C:\\ZylQor\\bin");
  EXPECT_EQ(Local("basedata\\name.hzb"), kServerBytes);
}

TEST_F(BaseDataTest, BadLogsAndMissingFilesLoseNothing) {
  // Stands for the tables a purge could delete. The first two logs contain @s1 but can't be used,
  // so they must not count as naming a synchronised table.
  PutLocal("basedata\\old.syc", kLocalBytes);
  const struct {
    const char* name;
    std::string log;
    std::string reported;
  } cases[] = {
      {"no table", "COMCODE,LEN_HC1\n@s1,6\n", "完成更新!!!"},
      {"a table without COMCODE", zylfcex::BdhTableText({{"CODE", 8}, {"LEN_HC1", 4}}, {{"@s1", "6"}}), "完成更新!!!"},
      {"times that are no times", ChangeLog(1, {{"!name", {"six"}}}), "完成更新!!!"},
      {"a file the server lacks", ChangeLog(1, {{"!gone", {"6"}}, {"!name", {"6"}}}), "读取qor原文:!gone失败"},
  };
  for (const auto& c : cases) {
    // Removed before each case, so the check after the loop speaks for the last one: the file
    // missing on the server didn't keep the next record from being fetched.
    std::filesystem::remove(win::MapPath(Home("basedata\\name.hzb")));
    SetLog(c.log);
    Run(0);
    EXPECT_TRUE(Reported(c.reported)) << c.name;
    EXPECT_EQ(Local("basedata\\old.syc"), kLocalBytes) << c.name;
  }
  EXPECT_EQ(Local("basedata\\name.hzb"), kServerBytes);
}

// A file that cannot be written (a folder in its place): the run says which and goes on, is not reported
// complete, and the next run fetches the file again.
TEST_F(BaseDataTest, AFileThatCantBeWrittenIsReportedAndTheRunIsNotComplete) {
  const struct {
    const char* name;
    const char* file;
    // Only a failure to write the working copy is expected to sound the 2000 Hz, 50 ms beep.
    bool beeps;
  } cases[] = {
      {"the working copy", "basedata\\hcupdate.qor", true},
      {"the kept log", "basedata\\hcupdate.log", false},
      {"a table file", "basedata\\name.hzb", false},
      {"a company file", "basedata\\company0\\600000.co0", false},
  };
  SetLog(ChangeLog(1, {{"!name", {"6"}}, {"600000", {"6"}}}));
  for (const auto& c : cases) {
    // Both files must be absent, or the run would find them current and not try to write them.
    for (const char* file : {"basedata\\name.hzb", "basedata\\company0\\600000.co0"})
      std::filesystem::remove(win::MapPath(Home(file)));
    const std::filesystem::path blocked = win::MapPathForCreate(Home(c.file));
    std::filesystem::remove(blocked);
    // A folder of the same name makes writing the file fail.
    std::filesystem::create_directories(blocked);
    // Drops the sounds of earlier cases, which would otherwise count as this one's beep.
    win::ClearSounds();
    Run(0);
    EXPECT_TRUE(Reported(std::string("写入失败 ") + c.file)) << c.name;
    const std::vector<win::SoundRecord> sounds = win::RecordedSounds();
    const bool beeped = std::any_of(sounds.begin(), sounds.end(), [](const win::SoundRecord& sound) {
      return sound.frequency == 2000 && sound.durationMs == 50;
    });
    EXPECT_EQ(beeped, c.beeps) << c.name;
    EXPECT_EQ(Reports().back(), "写入失败,未完成更新...") << c.name;

    // With the folder gone, the second run must fetch both files, so the failed run may not have
    // left anything that marks them as done.
    std::filesystem::remove(blocked);
    Run(0);
    EXPECT_EQ(Local("basedata\\name.hzb"), kServerBytes) << c.name;
    EXPECT_EQ(Local("basedata\\company0\\600000.co0"), kServerBytes) << c.name;
    EXPECT_EQ(Reports().back(), "完成更新!!!") << c.name;
  }
  win::ClearSounds();
}

TEST(TextTrimTest, RemovesSpacesOnly) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {"  !Name  ", "!Name  ", "  !Name", "!Name"},
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"\ta b\t", "\ta b\t", "\ta b\t", "\ta b\t"},
      {" 中 ", "中 ", " 中", "中"},
  };
  for (const auto& c : cases) {
    // The functions trim in place through a char pointer and leave the string's size as it was, so
    // the results are compared as C strings, up to the NUL.
    std::string left = c.text, right = c.text, both = c.text;
    sifterra::TrimLeft(left.data());
    sifterra::TrimRight(right.data());
    sifterra::TrimSpaces(both.data());
    EXPECT_STREQ(left.c_str(), c.left) << c.text;
    EXPECT_STREQ(right.c_str(), c.right) << c.text;
    EXPECT_STREQ(both.c_str(), c.both) << c.text;
  }
}

}  // namespace
