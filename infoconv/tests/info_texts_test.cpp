// The information texts and links: runs over canned answers, the time windows of the list query, the
// objects text and the link index.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include <string>
#include <vector>

#include "data/LinkIndex.h"
#include "info_run_support.h"
#include "views/InfoConversion.h"
#include "zyltest/StoppedAtSystemCall.h"

namespace {

using namespace sifterra_test;
using sifterra::tagInfoIndex;

TEST(InfoListWindowTest, WindowsByMode) {
  using Window = std::vector<std::pair<const char*, std::string>>;
  // Expected elements in order. A last date of 0 becomes 1991-01-01 10:00:00, and an end date of 0
  // or -1 leaves the end elements out. Going 180 days back from 2006-07-14 gives 2006-01-15, and
  // from 2005-06-01 gives 2004-12-03. For that last date mode 1 starts in 1991 instead, while mode
  // 2 still counts the days.
  const struct {
    const char* name;
    int mode, lastDate, lastTime, endDate;
    Window window;
  } cases[] = {
      {"by change, from the last time", 0, 20060714, 93000, 20060716,
       {{"Interval/StartTime", "2006-07-14 09:30:00"}, {"Interval/EndTime", "2006-07-16 23:59:59"}}},
      {"by change, no last date, an end before it", 0, 0, 0, -1, {{"Interval/StartTime", "1991-01-01 10:00:00"}}},
      {"by input, 180 days back", 1, 20060714, 93000, 20060716,
       {{"Interval/StartTime", "2006-01-15 00:00:01"},
        {"Interval/EndTime", "2006-07-16 23:59:59"},
        {"Interval/InputStartTime", "2006-07-14 09:30:00"},
        {"Interval/InputEndTime", "2006-07-16 23:59:59"}}},
      {"by input before June 2005", 1, 20050601, 0, 0,
       {{"Interval/StartTime", "1991-01-01 10:00:00"}, {"Interval/InputStartTime", "2005-06-01 00:00:00"}}},
      {"mode 2 from any last date", 2, 20050601, 0, 0,
       {{"Interval/StartTime", "2004-12-03 00:00:01"}, {"Interval/InputStartTime", "2005-06-01 00:00:00"}}},
  };
  for (const auto& c : cases) {
    const Window window = sifterra::InfoListWindow(c.mode, c.lastDate, c.lastTime, c.endDate);
    // Fatal on purpose: the loop below indexes both lists by the size of one.
    ASSERT_EQ(window.size(), c.window.size()) << c.name;
    for (std::size_t i = 0; i < window.size(); ++i) {
      EXPECT_STREQ(window[i].first, c.window[i].first) << c.name;
      EXPECT_EQ(window[i].second, c.window[i].second) << c.name;
    }
  }
}

// A code counts when a separator follows it, so the text behind the last separator is dropped:
// "600000@SH;600036@SH" gives just the first code. A text without a separator is taken whole,
// which makes the empty text one empty code, while an empty piece before a separator gives none.
TEST(ObjectCodesTest, TheElementsAreTheTextsBeforeEachSeparator) {
  using Codes = std::vector<std::string>;
  const struct {
    const char* text;
    Codes codes;
  } cases[] = {{"600000@SH", {"600000@SH"}},
               {"600000@SH;600036@SH", {"600000@SH"}},
               {"600000@SH;600036@SH;", {"600000@SH", "600036@SH"}},
               {";600000@SH", {}},
               {"", {""}}};
  for (const auto& c : cases) EXPECT_EQ(sifterra::ObjectCodes(c.text), c.codes) << c.text;
}

class InfoTextsTest : public InfoRunTest {
 protected:
  // Runs the texts item from the resume point; the item's row keeps the end's stamp.
  void Run(int& date, int& time) { view_->ConvertInfoText(RowOf(202), date, time); }
  sifterra::SifterraItem& Row() { return *view_->ItemList().Item(RowOf(202)); }
  // A distinct, rising time for record i, counted in seconds from 09:00:00: 799 gives 09:13:19 and
  // 800 gives 09:13:20. The last record's stamp therefore tells which record a run ended on.
  static std::string Stamp(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "2006-07-15 %02d:%02d:%02d", 9 + i / 3600, i / 60 % 60, i % 60);
    return text;
  }
};

// The texts of all but the first record are stored already, so the runs go quickly.
TEST_F(InfoTextsTest, AFullAnswerEndsAtItsLastRecordAShorterOneNow) {
  view_->SendMessage(WM_COMMAND, CZylSifterra_View::kCmdDetails);
  content_.clear();
  // Writes the text files of records 2 to 800 and dates them with their records' stamps. A stored
  // text whose file time matches is not requested again, so the content "x" does not matter.
  for (int i = 2; i <= 800; ++i) {
    int date = 0, time = 0;
    sifterra::ReadPackedStamp(Stamp(i), date, time);
    const std::string path =
        win::MapPathForCreate(Home("basedata\\info\\10012006\\id000000\\" + std::to_string(i) + ".htt"));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
    std::tm local{};
    // Takes the packed numbers apart again: 20060715 / 10000 - 1900 is 106, and 20060715 / 100 %
    // 100 - 1 is 6, as tm counts years from 1900 and months from 0. The -1 in tm_isdst lets mktime
    // decide on summer time, so the file time is right in local time.
    local.tm_year = date / 10000 - 1900;
    local.tm_mon = date / 100 % 100 - 1;
    local.tm_mday = date % 100;
    local.tm_hour = time / 10000;
    local.tm_min = time / 100 % 100;
    local.tm_sec = time % 100;
    local.tm_isdst = -1;
    const timespec stamps[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);
  }
  // An answer of 800 records counts as full, so more may follow and the item's row has to keep the
  // last record's stamp. With 799 the list is exhausted and the row is stamped with the current
  // time. The resume point passed by reference ends at the last record in both runs.
  for (const int count : {800, 799}) {
    std::vector<ListedInfo> infos;
    for (int i = 1; i <= count; ++i) infos.push_back({i, Stamp(i)});
    List("QryInfoList", infos);
    int date = 20060701, time = 0;
    Run(date, time);
    int lastDate = 0, lastTime = 0;
    sifterra::ReadPackedStamp(Stamp(count), lastDate, lastTime);
    EXPECT_EQ(date, lastDate) << count;
    EXPECT_EQ(time, lastTime) << count;
    EXPECT_EQ(Row().lastTime == lastTime, count == 800) << count << ": stamped at the record, else now";
  }
  // Record 1 had no file beforehand, so its id is the one id requested over both runs.
  EXPECT_EQ(textQueries_.size(), 1u);
}

TEST_F(InfoTextsTest, ObjectsFileTheirCodesAndAnExpiredRecordTakesItsIndexRecordsOut) {
  // The order of the cases matters: the first expects no index file for 600036, and the second
  // then creates it through the final separator.
  const struct {
    const char* name;
    std::string objects;
    bool secondFiled;
  } cases[] = {{"two codes without a final separator", "600000@SH;600036@SH", false},
               {"two codes with a final separator", "600000@SH;600036@SH;", true}};
  // Under mode 0 the stored text of record 7 is fetched again, so the second case sees its changed
  // objects.
  resource_->m_Settings.m_nInfoMode = 0;
  for (const auto& c : cases) {
    objects_ = c.objects;
    List("QryInfoList", {{7}});
    int date = 0, time = 0;
    Run(date, time);
    // Still 1 after the second case, although the same record was filed twice: filing replaces a
    // record and does not add a copy.
    EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), 1) << c.name;
    EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600036.hti"), c.secondFiled ? 1 : -1) << c.name;
  }
  // The record expires: its index records go, and its text, which another run wrote, with them; a record that
  // was never downloaded deletes no other file.
  List("QryInfoList", {{7, "2006-07-14 09:30:00", "已过期"}, {8, "2006-07-14 09:30:00", "已过期"}});
  int date = 0, time = 0;
  Run(date, time);
  // The index file itself goes once its last record is taken out, which Records shows as -1 and
  // not as 0.
  EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), -1);
  EXPECT_EQ(Records("basedata\\info\\info_011.hti"), -1);
  EXPECT_FALSE(Exists("basedata\\info\\10012006\\id000000\\7.htt"));
  EXPECT_FALSE(Exists("basedata\\info\\10012006\\id000000\\8.htt"));
  EXPECT_TRUE(Exists("basedata\\info\\10012006\\id000000")) << "nothing but the text goes";
}

TEST_F(InfoTextsTest, AStoredTextIsFetchedAgainOnlyUnderModeZero) {
  List("QryInfoList", {{5}});
  // The query counts add up over the cases, so the order matters: the first run fetches the text,
  // the second finds it stored and stays at 1, and mode 0 raises the count to 2.
  const struct {
    const char* name;
    int infoMode;
    int queries;
  } cases[] = {{"first run", 1, 1}, {"stored with the record's stamp", 1, 1}, {"every record", 0, 2}};
  for (const auto& c : cases) {
    resource_->m_Settings.m_nInfoMode = c.infoMode;
    int date = 0, time = 0;
    Run(date, time);
    EXPECT_EQ(textQueries_["5 10012006"], c.queries) << c.name;
  }
}

TEST_F(InfoTextsTest, AFailedTextEndsTheRunOnThePreviousRecord) {
  // The records are one second apart, so the resume time names the last one converted: 90001 is
  // the first. When the first itself fails, the point handed in, 20060701 and 0, comes back
  // unchanged.
  List("QryInfoList", {{1, "2006-07-14 09:00:01"}, {2, "2006-07-14 09:00:02"}, {3, "2006-07-14 09:00:03"}});
  const struct {
    const char* name;
    const char* failing;
    bool linkDown;
    // How often the failed-response report appears. A refusal by the server is not tried again and
    // gives none; a lost link gives ten before the run gives up.
    int retries;
    int date, time;
  } cases[] = {
      {"the server refuses the second", "2 10012006", false, 0, 20060714, 90001},
      {"the link goes down after the first", "", true, 10, 20060714, 90001},
      {"the first fails: no resume point", "1 10012006", false, 0, 20060701, 0},
  };
  for (const auto& c : cases) {
    resource_->m_Settings.m_nInfoMode = 0;
    failing_.clear();
    if (*c.failing) failing_[c.failing] = "拒绝";
    // The index query, which the run makes between the first text and the second, serves as the
    // moment to take the link down. The case is captured by value because the handler stays
    // registered after the loop has moved on.
    client_->SetHandler("InfoIndex!QueryList", [this, c](const CClntRequest&) -> zylhost::QorAnswer {
      if (c.linkDown) client_->SetLinkUp(kInfoRoute, false);
      return ElementsAnswer("InfoIndexs/Idx", {});
    });
    // The reports of earlier cases are removed, since Reported counts what is in the list and
    // would add them up.
    view_->DetailList().DeleteAllItems();
    int date = 20060701, time = 0;
    Run(date, time);
    // The link is restored for the next case.
    client_->SetLinkUp(kInfoRoute, true);
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
    EXPECT_EQ(Reported("QOR响应失败..."), c.retries) << c.name;
    EXPECT_EQ(Reports().back(), "请求正文失败,中断转换...") << c.name;
  }
}

// An index file that cannot be written (a folder in its place): the record is not converted (its text goes, so
// the next run fetches it again), the file is not trimmed as if it held the record, and the run ends saying why.
TEST_F(InfoTextsTest, AnIndexFileThatCannotBeWrittenEndsTheRunBeforeTheRecord) {
  const char kCodeIndex[] = "basedata\\info\\info_sh\\sh600000.hti";
  const std::filesystem::path blocked = win::MapPathForCreate(Home(kCodeIndex));
  // A folder under the index file's name makes the write fail without changing permissions. It
  // stays empty, so the plain remove further down can take it away again.
  std::filesystem::create_directories(blocked);
  List("QryInfoList", {{1, "2006-07-14 09:00:01"}, {2, "2006-07-14 09:00:02"}});
  int date = 20060701, time = 0;
  Run(date, time);
  EXPECT_EQ(Reports().back(), "写入索引文件失败,中断转换...");
  EXPECT_EQ(date, 20060701);
  EXPECT_EQ(time, 0);
  EXPECT_TRUE(std::filesystem::is_directory(blocked)) << "the failed file was trimmed away";
  EXPECT_FALSE(Exists("basedata\\info\\10012006\\id000000\\1.htt"));
  EXPECT_EQ(TextsIndexedButMissing(), std::vector<std::string>{}) << "the indexes written before keep the record";
  // The run stopped at the first record, so the second was not requested.
  EXPECT_EQ(textQueries_["2 10012006"], 0);

  std::filesystem::remove(blocked);
  Run(date, time);
  // The first text is requested a second time, since its file was taken back along with the failed
  // filing. Had the file stayed, the next run would have passed over the record and the code index
  // would lack it.
  EXPECT_EQ(textQueries_["1 10012006"], 2);
  EXPECT_EQ(Records(kCodeIndex), 2);
  EXPECT_EQ(time, 90002);
}

// A text file that cannot be written (a file-size limit below the second text's length, as on a nearly full
// disk): the run ends before the record, nothing of it is filed, and the next run converts it.
TEST_F(InfoTextsTest, ATextThatCannotBeWrittenEndsTheRunBeforeTheRecord) {
  // Chosen above the limit of 64 * 1024 = 65536 bytes. The longer content answers the other two
  // requests as well, but their listed length of 12 cuts them, so the second text alone runs into
  // the limit.
  constexpr int kLongText = 70000;
  content_ += std::string(kLongText, 'x');
  List("QryInfoList", {{1, "2006-07-14 09:00:01"},
                       {2, "2006-07-14 09:00:02", "正常", "gg", kLongText},
                       {3, "2006-07-14 09:00:03"}});
  // The run happens in a child process, so the limit does not hold for the test itself. Files it
  // writes remain, but its variables are lost, which is why the report and the resume point come
  // back as one string.
  const std::string outcome = zyltest::InChildUnderFileSizeLimit(64 * 1024, [this] {
    int date = 20060701, time = 0;
    Run(date, time);
    return Reports().back() + " " + std::to_string(date) + " " + std::to_string(time);
  });
  EXPECT_EQ(outcome, "写入正文失败,中断转换... 20060714 90001");
  EXPECT_TRUE(Exists("basedata\\info\\10012006\\id000000\\1.htt"));
  EXPECT_FALSE(Exists("basedata\\info\\10012006\\id000000\\2.htt"));
  EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), 1);
  EXPECT_EQ(TextsIndexedButMissing(), std::vector<std::string>{});

  // Set by hand to the resume point the child reported, since the parent's members saw nothing of
  // that run.
  int date = 20060714, time = 90001;
  Run(date, time);
  EXPECT_EQ(Bytes("basedata\\info\\10012006\\id000000\\2.htt").size(), static_cast<std::size_t>(kLongText));
  EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), 3);
  EXPECT_EQ(time, 90003);
}

// An update of a stored text whose filing fails (its code index cannot be written: a folder in its place): the
// older version's text stays, and so do the records the other indexes hold of it; the next run files the update.
TEST_F(InfoTextsTest, AnUpdateThatCannotBeFiledKeepsTheOlderVersion) {
  const std::string text = "basedata\\info\\10012006\\id000000\\1.htt";
  const char kCodeIndex[] = "basedata\\info\\info_sh\\sh600000.hti";
  List("QryInfoList", {{1, "2006-07-14 09:00:01"}});
  int date = 20060701, time = 0;
  Run(date, time);
  const std::string older = Bytes(text);
  ASSERT_EQ(Records("basedata\\info\\info_011.hti"), 1);

  // The index file written by the first run makes way for a folder of the same name. The code's
  // own record is lost with it, so the other index, info_011.hti, is the one that has to keep the
  // older version.
  const std::filesystem::path blocked = win::MapPath(Home(kCodeIndex));
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  // Different bytes of the same length, so an overwritten text would show in the comparison with
  // the older one, and a later change time makes the record an update of the stored text.
  content_ = "更新600000内容";
  List("QryInfoList", {{1, "2006-07-14 09:00:05"}});
  Run(date, time);
  EXPECT_EQ(Reports().back(), "写入索引文件失败,中断转换...");
  // The resume point stays at the older version's time, so the next run lists the update again.
  EXPECT_EQ(time, 90001);
  EXPECT_EQ(Bytes(text), older);
  EXPECT_EQ(Records("basedata\\info\\info_011.hti"), 1);
  EXPECT_EQ(TextsIndexedButMissing(), std::vector<std::string>{});

  std::filesystem::remove(blocked);
  Run(date, time);
  EXPECT_EQ(Bytes(text), content_.substr(0, 12)) << "as long as the listed length";
  EXPECT_EQ(Records(kCodeIndex), 1);
  EXPECT_EQ(time, 90005);
}

// A record whose input time is no time cannot stamp its text: it is skipped (and logged), the run goes on past
// it, and the resume point is never taken from it.
TEST_F(InfoTextsTest, ARecordWithoutAnInputTimeIsSkippedAndTheRunGoesOn) {
  const struct {
    const char* name;
    std::vector<ListedInfo> infos;
    // The time of the last record with a readable input time. In the second case this is the first
    // record, as 25:00:00 has the form of a time but no such hour exists.
    int resumeTime;  // on 2006-07-14
  } cases[] = {
      {"between two records", {{1, "2006-07-14 09:00:01"}, {2, "不详"}, {3, "2006-07-14 09:00:03"}}, 90003},
      {"the last one", {{1, "2006-07-14 09:00:01"}, {2, "2006-07-14 25:00:00"}}, 90001},
  };
  for (const auto& c : cases) {
    List("QryInfoList", c.infos);
    // Cleared because the check below asks whether the id was requested in this case. It uses
    // count, which does not insert the id as [] would.
    textQueries_.clear();
    int date = 20060701, time = 0;
    Run(date, time);
    // rfind from position 0 tests for a prefix; the report goes on behind these words.
    EXPECT_EQ(Reports().back().rfind("此次查询转换完毕", 0), 0u) << c.name << ": " << Reports().back();
    EXPECT_EQ(date, 20060714) << c.name;
    EXPECT_EQ(time, c.resumeTime) << c.name;
    EXPECT_EQ(textQueries_.count("2 10012006"), 0u) << c.name;
    EXPECT_FALSE(Exists("basedata\\info\\10012006\\id000000\\2.htt")) << c.name;
  }
}

TEST_F(InfoTextsTest, AListLackingAnElementConvertsTheRecordsBeforeIt) {
  std::vector<Fields> rows = {ListRow({1, "2006-07-14 09:00:01"}), ListRow({2, "2006-07-14 09:00:02"}),
                              ListRow({3, "2006-07-14 09:00:03"})};
  // Drops NoteStatus, the row's last field, from the second record. The list is read up to there,
  // so the third record is not converted although it is complete, and the resume point stays on
  // the first. The next run then continues with the second.
  rows[1].pop_back();
  Answer("QryInfoList", "Infos/Info", rows);
  int date = 20060701, time = 0;
  Run(date, time);
  EXPECT_EQ(textQueries_.size(), 1u);
  EXPECT_EQ(time, 90001);
  // A first element lacking a field: no record, and the resume point stays.
  Answer("QryInfoList", "Infos/Info", {{{"InfoID", "9 10012006"}}});
  Run(date, time);
  EXPECT_EQ(Reports().back(), "没有新的信息...");
  EXPECT_EQ(time, 90001);
}

TEST_F(InfoTextsTest, AnIdThatIsNoFolderNameIsSkipped) {
  std::vector<Fields> rows = {ListRow({4})};
  // The first field of a row is its InfoID. The sequence 4 is valid, but the part behind it would
  // lead out of the information folder, so the text is neither requested nor written.
  rows[0][0].second = "4 ..\\..\\zz";
  Answer("QryInfoList", "Infos/Info", rows);
  int date = 0, time = 0;
  Run(date, time);
  EXPECT_TRUE(textQueries_.empty());
  EXPECT_FALSE(Exists("zz"));
}

// Without the information-service category neither item asks its list: the run reports why and keeps its
// resume point.
TEST_F(InfoRunTest, WithoutTheInformationServiceTextsAndLinksAskNothing) {
  // The two items differ in their type, method and list query; the method is called through its
  // pointer so that one loop serves for both.
  const struct {
    int type;
    void (CZylSifterra_View::*convert)(int, int&, int&);
    const char* listQuery;
    const char* path;
  } cases[] = {{202, &CZylSifterra_View::ConvertInfoText, "QryInfoList", "Infos/Info"},
               {203, &CZylSifterra_View::ConvertLinks, "InfoIndex!QueryList", "InfoIndexs/Idx"}};
  // An index of -1 stands for an information-service category that was not found among the
  // children.
  resource_->m_nInfoSortIndex = -1;
  for (const auto& c : cases) {
    // The handler overwrites this text on a request, even with an empty body, so the text
    // surviving proves that nothing was asked.
    std::string asked = "not asked";
    Answer(c.listQuery, c.path, {}, &asked);
    int date = 20060701, time = 0;
    (view_->*c.convert)(RowOf(c.type), date, time);
    EXPECT_EQ(asked, "not asked") << c.type;
    ASSERT_FALSE(Reports().empty()) << c.type;
    EXPECT_EQ(Reports().back(), "QOR上没有设置Zylmar信息") << c.type;
    EXPECT_EQ(date, 20060701) << c.type;
  }
}

class InfoLinksTest : public InfoRunTest {
 protected:
  void Links(const std::vector<Fields>& rows) { Answer("InfoIndex!QueryList", "InfoIndexs/Idx", rows); }
  // A link for one code with the same time as link time and input time. The id also forms the
  // InfoID, so links with different ids are different records.
  static Fields Link(const char* codeType, const char* code, int id, const char* time = "2006-07-15 09:30:00",
                     const char* subtype = "2") {
    return {{"ID", std::to_string(id)}, {"InfoID", std::to_string(id) + " 10012006"},
            {"SubType", subtype},       {"Reserved", "研究报告"},
            {"OnK", "Fa"},              {"CodeType", codeType},
            {"Code", code},             {"Title", "标题"},
            {"Offset", "0"},            {"Length", "0"},
            {"LinkTime", time},         {"InputTime", time},
            {"Status", "正常"}};
  }
  std::vector<sifterra::tagLinkIndex> LinkIndex() {
    int count = 0;
    const std::unique_ptr<char[]> bytes =
        sifterra::ReadTitleRecords(Home("news\\ZylQorLink.Idx").c_str(), count, sizeof(sifterra::tagLinkIndex));
    const auto* entries = reinterpret_cast<const sifterra::tagLinkIndex*>(bytes.get());
    // A file that cannot be read gives an empty list, so tests may compare the result directly
    // with an expected list.
    return bytes ? std::vector<sifterra::tagLinkIndex>(entries, entries + count) : std::vector<sifterra::tagLinkIndex>{};
  }
  void Run() {
    int date = 20060701, time = 0;
    view_->ConvertLinks(RowOf(203), date, time);
  }
  std::vector<std::string> LinkIndexCodes() {
    std::vector<std::string> codes;
    for (const sifterra::tagLinkIndex& entry : LinkIndex()) codes.push_back(win::FieldText(entry.Code));
    return codes;
  }
};

TEST_F(InfoLinksTest, CodeTypesOfOneOrTwoLettersAreConverted) {
  const struct {
    const char* name;
    const char* codeType;
    const char* code;
    const char* file;  // "" when skipped
  } cases[] = {{"one letter", "H", "00700", "basedata\\info\\link_h\\h00700.hlk"},
               {"two letters", "SH", "600000", "basedata\\info\\link_sh\\sh600000.hlk"},
               {"three characters", "SHA", "600000", ""},
               {"a leading digit", "1S", "600000", ""},
               {"empty", "", "600000", ""},
               {"a code that climbs out", "SZ", "..\\x", ""}};
  for (const auto& c : cases) {
    // The folder is cleared first, so the single record expected below is the one this case wrote.
    // Folder and file names use the code type in lower case: SH and 600000 give
    // link_sh\sh600000.hlk.
    std::filesystem::remove_all(win::MapPath(Home("basedata\\info\\link_" + sifterra::LowerPath(c.codeType))));
    Links({Link(c.codeType, c.code, 1)});
    Run();
    if (*c.file) {
      EXPECT_EQ(Records(c.file), 1) << c.name;
    } else {
      EXPECT_FALSE(Exists(std::string("basedata\\info\\link_") + sifterra::LowerPath(c.codeType) + "\\" +
                          sifterra::LowerPath(c.codeType) + c.code + ".hlk"))
          << c.name;
    }
  }
}

// Three links of 600000 are filed, but the index entry counts those of the latest day: two on
// 2006-07-15, with the later time of 93000 kept although the earlier link comes second. The link
// of 2006-07-14 changes neither the count nor the class, yet it is in the link file, which holds
// three records.
TEST_F(InfoLinksTest, TheLinkIndexCountsTheLinksOfTheCodesLatestDay) {
  Links({Link("SH", "600000", 1, "2006-07-15 09:30:00"), Link("SH", "600000", 2, "2006-07-15 09:10:00"),
         Link("SH", "600000", 3, "2006-07-14 15:00:00", "8889"), Link("SZ", "000001", 4, "2006-07-14 15:00:00")});
  Run();
  const std::vector<sifterra::tagLinkIndex> entries = LinkIndex();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(win::FieldText(entries[0].Code), "600000");
  EXPECT_EQ(entries[0].Date, 20060715);
  EXPECT_EQ(entries[0].Time, 93000) << "the later time kept";
  EXPECT_EQ(entries[0].Count, 2) << "yesterday's link left today's entry alone";
  EXPECT_EQ(entries[0].Class, 2);
  EXPECT_EQ(entries[1].Count, 1);
  EXPECT_EQ(Records("basedata\\info\\link_sh\\sh600000.hlk"), 3);
  // The same links again change nothing.
  Run();
  EXPECT_EQ(LinkIndex()[0].Count, 2);
}

// A link file or the link index that cannot be written (a folder in its place): the run ends before the link, which is in neither file
// (a link file written before the link index failed loses the link again), and the next run converts it.
TEST_F(InfoLinksTest, ALinkThatCannotBeWrittenEndsTheRunBeforeIt) {
  // The links are SZ at 09:10 and SH at 09:20. With the SH file blocked, the first link is
  // complete and the resume point moves to 91000. With the index blocked, the first link itself
  // fails: its link file is taken back, which Records shows as -1, and the resume point stays.
  const struct {
    const char* name;
    const char* blocked;
    int resumeTime;  // on 2006-07-15; 0: the resume point stays
    std::vector<std::string> indexed;
  } cases[] = {
      {"the second link's file", "basedata\\info\\link_sh\\sh600000.hlk", 91000, {"000001"}},
      {"the link index", "news\\ZylQorLink.Idx", 0, {}},
  };
  Links({Link("SZ", "000001", 1, "2006-07-15 09:10:00"), Link("SH", "600000", 2, "2006-07-15 09:20:00")});
  for (const auto& c : cases) {
    // Both link folders and the index are removed, since files from the case before would make
    // links look filed already.
    for (const char* folder : {"basedata\\info\\link_sh", "basedata\\info\\link_sz"})
      std::filesystem::remove_all(win::MapPath(Home(folder)));
    std::filesystem::remove(win::MapPathForCreate(Home("news\\ZylQorLink.Idx")));
    const std::filesystem::path blocked = win::MapPathForCreate(Home(c.blocked));
    std::filesystem::create_directories(blocked);
    int date = 20060701, time = 0;
    view_->ConvertLinks(RowOf(203), date, time);
    EXPECT_EQ(Reports().back(), "写入链接文件失败,中断转换...") << c.name;
    EXPECT_EQ(date, c.resumeTime ? 20060715 : 20060701) << c.name;
    EXPECT_EQ(time, c.resumeTime) << c.name;
    EXPECT_EQ(Records("basedata\\info\\link_sz\\sz000001.hlk"), c.resumeTime ? 1 : -1) << c.name;
    EXPECT_EQ(LinkIndexCodes(), c.indexed) << c.name;

    std::filesystem::remove(blocked);
    // Continues from the resume point the failed run left. The canned answer holds both links
    // again, so the count of 1 in the entries shows that a link already filed is not counted
    // twice.
    view_->ConvertLinks(RowOf(203), date, time);
    EXPECT_EQ(LinkIndexCodes(), (std::vector<std::string>{"000001", "600000"})) << c.name;
    for (const sifterra::tagLinkIndex& entry : LinkIndex()) EXPECT_EQ(entry.Count, 1) << c.name;
  }
}

// A link file that cannot grow past the file-size limit, as on a nearly full disk: the same.
TEST_F(InfoLinksTest, ALinkFileThatCannotGrowEndsTheRunBeforeTheLink) {
  Links({Link("SH", "600000", 9, "2006-07-15 09:00:00")});
  Run();
  Links({Link("SZ", "000001", 1, "2006-07-15 09:10:00"), Link("SH", "600000", 2, "2006-07-15 09:20:00")});
  // The limit leaves room for a link file with one record but not with two. The new SZ file is
  // therefore written, while the SH file, which holds a record from the run before, cannot grow.
  // The child returns its results as a string because its variables do not reach the parent.
  const std::string outcome = zyltest::InChildUnderFileSizeLimit(400, [this] {
    int date = 20060701, time = 0;
    view_->ConvertLinks(RowOf(203), date, time);
    return Reports().back() + " " + std::to_string(date) + " " + std::to_string(time);
  });
  EXPECT_EQ(outcome, "写入链接文件失败,中断转换... 20060715 91000");
  EXPECT_EQ(Records("basedata\\info\\link_sh\\sh600000.hlk"), 1);
  EXPECT_EQ(Records("basedata\\info\\link_sz\\sz000001.hlk"), 1);
  ASSERT_EQ(LinkIndexCodes(), (std::vector<std::string>{"600000", "000001"}));
  EXPECT_EQ(LinkIndex()[0].Count, 1) << "the link that was not filed is not counted";
}

// Another copy of the program files a link of the same code while this one converts, this one stopped as it first
// locks the file: it reads the file only once it holds it, so the other's link is in what it writes.
TEST_F(InfoLinksTest, ALinkAnotherCopyFilesMeanwhileStays) {
  constexpr char kFile[] = "basedata\\info\\link_sh\\sh600000.hlk";
  Links({Link("SH", "600000", 1)});
  // The other copy's record has its own id, text file and name key, so it cannot be taken for the
  // converter's link and replaced by it.
  sifterra::tagInfoIndex others{};
  others.InputDate = others.ChangeDate = 20060715;
  others.InputTime = 100000;
  others.ID = 7;
  win::CopyToField(others.TextFile, "7.htt");
  sifterra::NameIndexEntry othersName{7, "id7"};
  const auto fileOthers = [&] {
    return sifterra::UpdateTitleFile(Home(kFile).c_str(), reinterpret_cast<const char*>(&others), 1, sizeof others, 0,
                                     &others, &othersName, 0);
  };

  zyltest::TracedChild converter([this] {
    Run();
    return std::string("done");
  });
  // The child stops at its first flock call, before it holds the lock, so the parent can file its
  // link without waiting. Had the converter read the file before locking, it would write back a
  // list without that link and one record would remain.
  ASSERT_TRUE(converter.RunUntil([](long call) { return call == SYS_flock; }));
  EXPECT_EQ(fileOthers(), 0);
  // Lets the stopped child run to its end and returns its string.
  EXPECT_EQ(converter.Answer(), "done");
  EXPECT_EQ(Records(kFile), 2);
}

TEST(LinkIndexEntryTest, ALinkMovesTheEntryByItsDate) {
  const struct {
    const char* name;
    int date, time, linkClass;
    bool changed;
    int afterDate, afterTime, afterCount;
  } cases[] = {
      {"a later day starts anew", 20060716, 80000, 3, true, 20060716, 80000, 1},
      {"the same day counts, the later time kept", 20060715, 80000, 3, true, 20060715, 93000, 3},
      {"an earlier day", 20060714, 80000, 3, false, 20060715, 93000, 2},
      {"an earlier day that is today, same class", 20060714, 80000, 2, false, 20060715, 93000, 2},
  };
  for (const auto& c : cases) {
    sifterra::tagLinkIndex entry{};
    entry.Date = 20060715;
    entry.Time = 93000;
    entry.Count = 2;
    entry.Class = 2;
    const int today = c.linkClass == 2 ? c.date : 20060715;
    EXPECT_EQ(sifterra::UpdateLinkIndexEntry(entry, c.date, c.time, static_cast<std::uint8_t>(c.linkClass), today),
              c.changed)
        << c.name;
    EXPECT_EQ(entry.Date, c.afterDate) << c.name;
    EXPECT_EQ(entry.Time, c.afterTime) << c.name;
    EXPECT_EQ(entry.Count, c.afterCount) << c.name;
  }
}

}  // namespace
