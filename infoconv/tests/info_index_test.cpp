// Information categories and index files: the view's first activation with the child categories and their
// server index files, the category conversion and "infodef.rep", and the writers that file a record into the
// kind, subject, code, code-news and latest-news index files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/TitleFile.h"
#include "zyltest/FileSizeLimit.h"
#include "info_test_support.h"
#include "sifterra_test_support.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"

namespace {

namespace fs = std::filesystem;
using namespace sifterra_test;
using sifterra::tagInfoIndex;
using sifterra::tagSortDef;

// The tray texts are matched whole by TrayMessages, so they must equal the module's wording
// character for character.
constexpr char kNoBaseData[] = "QOR上没设置基本资料下载服务";
constexpr char kNoInfoService[] = "QOR上没设置Zylmar资讯服务";
constexpr int kCategoryColumn = 2;  // "类型"

// Opened in binary so that the bytes compare exactly with the expected headers and records. A file
// that cannot be opened reads as an empty string, not as an error.
std::string FileBytes(const std::string& windowsPath) {
  std::ifstream in(win::MapPath(windowsPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts tray notices whose whole text equals the one given, among those recorded since the last
// ClearNotices. Notices of another kind with the same text do not count.
int TrayMessages(const std::string& text) {
  int count = 0;
  for (const zylfc::HostNotice& notice : zylfc::RecordedNotices())
    if (notice.kind == zylfc::HostNotice::Kind::Tray && notice.text == text) ++count;
  return count;
}

// Leaves the view inactive after SetUp, because the activation is what these tests examine: each
// one sets the server's answer through ChildCategories first and calls ActivateView afterwards.
class InfoFirstActivationTest : public InfoServiceTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; the macro makes this one
    // stop too. The notices are cleared after the base set-up, so whatever it recorded is not
    // counted.
    ASSERT_NO_FATAL_FAILURE(InfoServiceTest::SetUp());
    zylfc::ClearNotices();
  }
  void TearDown() override {
    zylfc::ClearNotices();
    InfoServiceTest::TearDown();
  }
  // Must run before ActivateView, which sends this query. The request's body ends up in body_,
  // where the test can compare it.
  void ChildCategories(const std::vector<Fields>& children) {
    Answer("QryChildInfoSort", "InfoSorts/InfoSort", children, &body_);
  }
  std::string body_;
};

TEST_F(InfoFirstActivationTest, MarksTheServiceAndBaseDataCategoriesAndReadsTheirIndexFiles) {
  // The first two children are expected to be recognised as service and base data, at positions 0
  // and 1. The third is an ordinary category, whose id "zqxx" is needed for the broker item below.
  ChildCategories({{{"Name", "Zylmar信息资讯"}, {"InfoSortID", "S00001"}},
                   {{"Name", "基本资料"}, {"InfoSortID", "S00002"}},
                   {{"Name", "上交所信息"}, {"InfoSortID", "zqxx"}}});
  // The file name is "Zyl", the category's InfoSortID and ".IDX". The content is a count of 2,
  // then a name and a code of 40 bytes each per entry: 4 + 2 * 80 = 164 bytes. The code of entry 1
  // is therefore the fourth field, "htzq".
  server_.Put(kRootCategory, "ZylS00001.IDX",
              Le32(2) + Field("国泰君安", 40) + Field("gtja", 40) + Field("华泰证券", 40) + Field("htzq", 40));
  CZylSifterra_View* view = ActivateView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(body_, "<Business><InfoSort><InfoSortID>2001</InfoSortID></InfoSort></Business>");
  EXPECT_EQ(resource_->m_nInfoSortIndex, 0);
  EXPECT_EQ(resource_->m_nBaseDataSortIndex, 1);
  ASSERT_EQ(resource_->m_arrChildSort.size(), 3u);
  ASSERT_EQ(resource_->m_arrChildSort[0].IndexEntries.size(), 2u);
  EXPECT_EQ(win::FieldText(resource_->m_arrChildSort[0].IndexEntries[1].Code), "htzq");
  // No index file was put on the server for S00002, so its category stays in the list with no
  // entries.
  EXPECT_TRUE(resource_->m_arrChildSort[1].IndexEntries.empty());
  EXPECT_EQ(TrayMessages(kNoInfoService), 0);
  EXPECT_EQ(TrayMessages(kNoBaseData), 0);

  // A broker item is named by the category its name holds the id of; another keeps the general text.
  CZylList_Sifterra& list = view->ItemList();
  // "zqxx" is the id of the third child category, while "szse" matches none of the three, which
  // gives one item of each sort.
  const sifterra::SifterraItem named = sifterra::NewBrokerItem("zqxx", 15, 20060601);
  const sifterra::SifterraItem unnamed = sifterra::NewBrokerItem("szse", 16, 20060601);
  const int namedRow = list.InsertItem(&named);
  const int unnamedRow = list.InsertItem(&unnamed);
  // InsertItem answers a record's row, but cells are read by display line, hence the translation
  // through GetRecordLine.
  EXPECT_EQ(list.GetCellText(kCategoryColumn, list.GetRecordLine(namedRow)), "上交所信息");
  EXPECT_EQ(list.GetCellText(kCategoryColumn, list.GetRecordLine(unnamedRow)), "交易所/营业部信息");
}

TEST_F(InfoFirstActivationTest, WithoutABaseDataCategoryItsTrayMessageShowsOnce) {
  ChildCategories({{{"Name", "Zylmar信息资讯"}, {"InfoSortID", "S00001"}}});
  ASSERT_NE(ActivateView(), nullptr);
  EXPECT_EQ(resource_->m_nInfoSortIndex, 0);
  // -1 stands for a category that was not among the children.
  EXPECT_EQ(resource_->m_nBaseDataSortIndex, -1);
  EXPECT_EQ(TrayMessages(kNoInfoService), 0);
  // The view is already active from ActivateView; activating it again must not add a second
  // message, so the count below stays at 1.
  CZylDataChannelCtrl::ActiveZylView(4034);
  EXPECT_EQ(TrayMessages(kNoBaseData), 1);
}

// The view activated, with the category-definition table of the writers' cases.
class InfoIndexTest : public InfoServiceTest {
 protected:
  // Activates the view before the test body runs, so a test fills m_arrSortDef or sets its query
  // answers after the first activation is over.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InfoServiceTest::SetUp());
    view_ = ActivateView();
    ASSERT_NE(view_, nullptr);
  }

  // The stored form of one definition: 4 + 12 + 4 + 32 + 4 + 20 = 76 bytes, the record size the
  // expected file headers carry. A change to the layout has to be made here and in those headers
  // together.
  static std::string DefBytes(int parent, const char* type, int id, const char* name, int flag) {
    return Le32(parent) + Field(type, 12) + Le32(id) + Field(name, 32) + Le32(flag) + Zeros(20);
  }
  // Builds the structure from the stored bytes, so the file form and the memory form share one
  // description. The copy reads sizeof def bytes, so tagSortDef must not be larger than the 76
  // bytes DefBytes makes.
  static tagSortDef Def(int parent, const char* type, int id, const char* name, int flag) {
    tagSortDef def{};
    const std::string bytes = DefBytes(parent, type, id, name, flag);
    std::memcpy(&def, bytes.data(), sizeof def);
    return def;
  }
  // A record of the information "1234567 10012006" changed on date, of the kind, titled naming 600000.
  static tagInfoIndex Record(int date, const char* kind = "研究报告") {
    // Fields not set below stay zero. Input and change times are equal, so a test that passes an
    // old date makes the record old by either of them.
    tagInfoIndex record{};
    record.InputDate = record.ChangeDate = date;
    record.InputTime = record.ChangeTime = 93000;
    record.InfoKey = sifterra::InfoKeyOf("1234567 10012006");
    win::CopyToField(record.Title, "浦发银行600000公告");
    win::CopyToField(record.TextFile, "1234567.htt");
    win::CopyToField(record.Kind, kind);
    return record;
  }
  // The result is dereferenced unchecked, which holds only while the fixed key is one that
  // TextDirectoryPrefix accepts. It is the same key Record uses.
  static std::string Prefix() { return *sifterra::TextDirectoryPrefix("1234567 10012006"); }
  static std::string Home(const std::string& relative) { return "C:\\ZylQor\\" + relative; }
  // How many records the index file holds; -1 when there is none.
  static int Records(const std::string& relative) {
    // The count comes from the reader, and a read that fails for whatever reason gives -1, so an
    // empty but readable file (0) stays distinct from no file.
    int count = 0;
    sifterra::TitleFileHeader header{};
    std::unique_ptr<sifterra::NameIndexEntry[]> index;
    return sifterra::ReadIndexedTitleFile(Home(relative).c_str(), count, &header, index) ? count : -1;
  }
  // Takes only the ".hti" files below the home directory, so each case starts without index files
  // from the one before, while infodef.rep and other files stay.
  void RemoveIndexFiles() {
    for (const auto& entry : fs::recursive_directory_iterator(win::MapPath(Home(""))))
      if (entry.path().extension() == ".hti") fs::remove(entry.path());
  }

  CZylSifterra_View* view_ = nullptr;
};

TEST_F(InfoIndexTest, TheDefinitionsFileIsRewrittenOnlyWhenTheDefinitionsChange) {
  const Fields research{{"ID", "11"}, {"Name", "研究报告"}, {"Type", "门类"}, {"ParentID", "0"}, {"ExportFlag", "1"}};
  const Fields energy{{"ID", "21"}, {"Name", "新能源"}, {"Type", "专题"}, {"ParentID", "0"}, {"ExportFlag", "0"}};
  const std::string path = Home("basedata\\info\\infodef.rep");
  // Replaces the server's answer, runs the conversion and returns its report. The first argument 1
  // asks for the file to be written; 4 is the row that the report then carries.
  const auto convert = [&](const std::vector<Fields>& defs) {
    Answer("SortDef!QueryList", "SortDefs/SortDef", defs);
    view_->ConvertSortDefs(1, 4);
    return win::FieldText(view_->m_Progress.text);
  };

  EXPECT_EQ(convert({research, energy}), "转换信息分类,共有:2");
  EXPECT_EQ(view_->m_Progress.row, 4);
  // A header with record size 76 and count 2, followed by the definitions in the order the server
  // sent them.
  const std::string written = TitleHeaderBytes(1, 76, 2, "", "", 0, 0, 0) + DefBytes(0, "门类", 11, "研究报告", 1) +
                              DefBytes(0, "专题", 21, "新能源", 0);
  ASSERT_EQ(FileBytes(path), written);
  ASSERT_EQ(resource_->m_arrSortDef.size(), 2u);

  // A mark in the header's zero bytes tells whether the file was written again.
  const auto mark = [&] {
    // Opening for both reading and writing keeps the existing content, so only byte 16 changes. A
    // rewrite would put a zero back there, and the x would be gone.
    std::fstream file(win::MapPath(path), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(16);
    file.put('x');
  };
  mark();
  // The comparison ignores order: the report still counts 2, but the file is left alone and keeps
  // its mark.
  EXPECT_EQ(convert({energy, research}), "转换信息分类,共有:2");
  EXPECT_EQ(FileBytes(path)[16], 'x') << "the same definitions in another order";

  // The new set has two definitions again and both carry the id 21, which the old set also held.
  // Comparing counts or looking up ids would miss the change; the name has to be compared too.
  Fields renamed = energy;
  renamed[1].second = "新能源车";
  EXPECT_EQ(convert({energy, renamed}), "转换信息分类,共有:2");
  EXPECT_EQ(FileBytes(path), TitleHeaderBytes(1, 76, 2, "", "", 0, 0, 0) + DefBytes(0, "专题", 21, "新能源", 0) +
                             DefBytes(0, "专题", 21, "新能源车", 0));

  mark();
  // Taken after the mark, so a rewrite with identical definitions would also show as a difference.
  const std::string before = FileBytes(path);
  Fail("SortDef!QueryList", "服务不可用");
  view_->ConvertSortDefs(1, 4);
  EXPECT_EQ(win::FieldText(view_->m_Progress.text), "转换信息分类,没有更新");
  EXPECT_EQ(FileBytes(path), before);
  // A failed query must not empty the table either: the two definitions of the last successful run
  // remain in use.
  ASSERT_EQ(resource_->m_arrSortDef.size(), 2u);
  EXPECT_EQ(win::FieldText(resource_->m_arrSortDef[1].Name), "新能源车");

  // Without writing (a converter that needs the table): the table only, no report.
  Answer("SortDef!QueryList", "SortDefs/SortDef", {research});
  // Cleared so that the report of the previous run cannot be mistaken for one made by this call.
  view_->m_Progress = {};
  view_->ConvertSortDefs(0, 4);
  EXPECT_EQ(resource_->m_arrSortDef.size(), 1u);
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(win::FieldText(view_->m_Progress.text), "");
}

// Definitions the disk cannot take (a file-size limit below the new file's size, as on a nearly full disk): the
// run says the file was not written instead of counting them, and the stored file stays as it was.
TEST_F(InfoIndexTest, DefinitionsTheDiskCannotTakeLeaveTheFileAndAreNotCounted) {
  const Fields research{{"ID", "11"}, {"Name", "研究报告"}, {"Type", "门类"}, {"ParentID", "0"}, {"ExportFlag", "1"}};
  const Fields energy{{"ID", "21"}, {"Name", "新能源"}, {"Type", "专题"}, {"ParentID", "0"}, {"ExportFlag", "0"}};
  const std::string path = Home("basedata\\info\\infodef.rep");
  Answer("SortDef!QueryList", "SortDefs/SortDef", {research});
  view_->ConvertSortDefs(1, 4);
  const std::string stored = FileBytes(path);
  ASSERT_EQ(stored.size(), 108u + 76u);

  // The limit of 200 bytes lies between the two sizes: one definition takes 108 + 76 = 184 bytes
  // and fits, two take 108 + 152 = 260 and do not.
  Answer("SortDef!QueryList", "SortDefs/SortDef", {research, energy});
  const std::string outcome = zyltest::InChildUnderFileSizeLimit(200, [this] {
    view_->ConvertSortDefs(1, 4);
    return win::FieldText(view_->m_Progress.text);
  });
  EXPECT_EQ(outcome, "写入infodef.rep失败...");
  EXPECT_EQ(FileBytes(path), stored);
}

TEST_F(InfoIndexTest, TheCategoryItemRunsTheConversion) {
  // An empty answer is a success, unlike a failed query: the run reports 0 definitions and the
  // file is still created.
  Answer("SortDef!QueryList", "SortDefs/SortDef", {});
  CZylList_Sifterra& list = view_->ItemList();
  // Finds the category item by its type 201. The loop has no other end, so the list must contain
  // that item.
  int row = 0;
  while (list.Item(row)->type != 201) ++row;
  // The item is both checked and under the cursor before the command is sent.
  list.SetCheck(list.GetRecordLine(row), TRUE);
  list.SetCursorLine(list.GetRecordLine(row));
  view_->SendMessage(WM_COMMAND, CZylSifterra_View::kCmdConvertNow);
  // The report is read from the list item here, not from m_Progress, so the test also covers its
  // way from the conversion to the item's row.
  EXPECT_EQ(win::FieldText(list.Item(row)->progressText), "转换信息分类,共有:0");
  EXPECT_TRUE(fs::exists(win::MapPath(Home("basedata\\info\\infodef.rep"))));
}

TEST_F(InfoIndexTest, WritersFileIntoTheFilesOfKindsSubjectsAndCodes) {
  // The order matters. 11 and 12 share a name, so only the first may be filed. 22 stands before
  // 21, so for "新能源汽车" the table's order decides, not the lower id or the position in the text. 14
  // is not exported, 15 has a parent, and 1000 does not fit the three digits of "info_011.hti".
  resource_->m_arrSortDef = {Def(0, "门类", 11, "研究报告", 1), Def(0, "门类", 12, "研究报告", 1),
                             Def(0, "门类", 14, "公告", 0),      Def(11, "门类", 15, "晨报", 1),
                             Def(0, "专题", 22, "汽车", 1),      Def(0, "专题", 21, "新能源", 1),
                             Def(0, "门类", 1000, "宏观", 1)};
  const std::string prefix = Prefix();
  // Each helper makes a fresh record per call, so no case sees changes a writer made to an earlier
  // one. The last argument 0 files the record; 1 takes it out.
  const auto kind = [&](const char* name) {
    tagInfoIndex record = Record(20060715, name);
    return view_->AddToKindIndex(prefix.c_str(), record, 0);
  };
  const auto subject = [&](const char* subjects) {
    tagInfoIndex record = Record(20060715);
    return view_->AddToSubjectIndex(subjects, prefix.c_str(), record, 0);
  };
  const auto code = [&](const char* text) {
    tagInfoIndex record = Record(20060715);
    return view_->AddToCodeIndex(text, prefix.c_str(), record, 0);
  };
  // The answer and the file are checked separately because they can differ: the kind with id 1000
  // is answered with 1 although no file appears.
  const struct {
    const char* name;
    std::function<int()> file;
    int answer;
    const char* filed;  // "" for nothing
  } cases[] = {
      {"a kind naming two exported kinds: the first", [&] { return kind("研究报告"); }, 1, "basedata\\info\\info_011.hti"},
      {"a kind not exported", [&] { return kind("公告"); }, 0, ""},
      {"a kind under another category", [&] { return kind("晨报"); }, 0, ""},
      {"a kind whose id names no file", [&] { return kind("宏观"); }, 1, ""},
      {"two subjects: the first in the table", [&] { return subject("新能源汽车"); }, 1, "basedata\\info\\info_022.hti"},
      {"no subjects", [&] { return subject(""); }, 0, ""},
      {"a code and its market", [&] { return code("600000@SH"); }, 1, "basedata\\info\\info_sh\\sh600000.hti"},
      {"no code", [&] { return code("@SH"); }, 0, ""},
      {"a code of 7 characters", [&] { return code("1234567@SH"); }, 0, ""},
      {"a market of 3 characters", [&] { return code("600000@SHA"); }, 0, ""},
      {"a market starting with a digit", [&] { return code("600000@1A"); }, 0, ""},
      {"a space after the separator", [&] { return code("600000@ SH"); }, 0, ""},
      {"a code that climbs out", [&] { return code("..\\1@SH"); }, 0, ""},
  };
  for (const auto& c : cases) {
    RemoveIndexFiles();
    EXPECT_EQ(c.file(), c.answer) << c.name;
    if (*c.filed) {
      EXPECT_EQ(Records(c.filed), 1) << c.name;
    }
    // Counting the index files in the whole tree catches a record filed in an additional or
    // unexpected place, which looking at the named file alone would not show.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(win::MapPath(Home(""))))
      files += entry.path().extension() == ".hti" ? 1 : 0;
    EXPECT_EQ(files, *c.filed ? 1 : 0) << c.name;
  }

  // The code list takes the codes filed, not the codes removed.
  view_->m_CodeList.Clear();
  tagInfoIndex record = Record(20060715);
  EXPECT_EQ(view_->AddToCodeIndex("600000@SH", prefix.c_str(), record, 1), 1);
  EXPECT_EQ(view_->m_CodeList.Count(), 0);
  EXPECT_EQ(Records("basedata\\info\\info_sh\\sh600000.hti"), -1) << "removed, the file went with its last record";
  // The market is given in lower case here, yet the code list holds it as "SH"; the file names use
  // the lower-case form.
  EXPECT_EQ(view_->AddToCodeIndex("600000@sh", prefix.c_str(), record, 0), 1);
  ASSERT_EQ(view_->m_CodeList.Count(), 1);
  EXPECT_EQ(win::FieldText(view_->m_CodeList.Entries()[0].market), "SH");
  EXPECT_EQ(win::FieldText(view_->m_CodeList.Entries()[0].code), "600000");
}

TEST_F(InfoIndexTest, NewsFilesHoldTheLastThirtyDays) {
  // The news cases pass an empty code text, so 600000 can come only from the record's title. The
  // security is therefore put into an enabled market's table before the writers run.
  sifterra::CodeRecord security{};
  win::CopyToField(security.code, "600000");
  win::CopyToField(security.name, "浦发银行");
  win::CopyToField(security.market, "SH");
  resource_->m_Markets.SetStandardNames();
  resource_->m_Markets.SetEnabled(1, 1);
  resource_->m_Markets.Replace(1, std::make_shared<const sifterra::CodeTable>(1, security));
  // Latin kind names let the cases differ from the table in letter case alone.
  resource_->m_arrSortDef = {Def(0, "门类", 11, "Research", 1), Def(0, "门类", 14, "公告", 0)};
  const std::string prefix = Prefix();
  const char* news = "news\\nidx_sh\\600000.hti";
  const char* latest = "news\\lastnews.hti";
  // June has 30 days, so 15 June is exactly 30 days before 15 July and is the last date still
  // filed; 14 June is the first one refused.
  const int today = 20060715, thirtyDaysAgo = 20060615, thirtyOneDaysAgo = 20060614;

  // The two files follow different rules: both refuse a record that is too old, but only the
  // latest-news file also demands an exported kind. -1 means that no file was made.
  const struct {
    const char* name;
    int date;
    const char* kind;
    int newsRecords, latestRecords;
  } cases[] = {
      {"today, a kind in other case", today, "RESEARCH", 1, 1},
      {"30 days old", thirtyDaysAgo, "research", 1, 1},
      {"31 days old", thirtyOneDaysAgo, "Research", -1, -1},
      {"a kind not exported", today, "公告", 1, -1},
  };
  for (const auto& c : cases) {
    RemoveIndexFiles();
    view_->m_CodeList.Clear();
    tagInfoIndex record = Record(c.date, c.kind);
    view_->AddToCodeNewsIndex("", prefix.c_str(), record, 0);
    view_->AddToLatestNews(prefix.c_str(), record, 0);
    EXPECT_EQ(Records(news), c.newsRecords) << c.name;
    EXPECT_EQ(Records(latest), c.latestRecords) << c.name;
    // A code enters the code list only when its news record was filed, so the expired record
    // leaves the list empty.
    EXPECT_EQ(view_->m_CodeList.Count(), c.newsRecords > 0 ? 1 : 0) << c.name;
  }

  // Filed while new, taken out once expired.
  RemoveIndexFiles();
  tagInfoIndex record = Record(today);
  view_->AddToCodeNewsIndex("", prefix.c_str(), record, 0);
  ASSERT_EQ(Records(news), 1);
  // The same information with an expired date: the age limit must stop filing but not removal, or
  // old records would stay in the file for good. The file disappears with its only record, hence
  // -1.
  record = Record(thirtyOneDaysAgo);
  view_->AddToCodeNewsIndex("", prefix.c_str(), record, 1);
  EXPECT_EQ(Records(news), -1);
}

}  // namespace
